// The shared reference counting of the mixer's COM objects: they start with
// the creator's reference and delete themselves at the last release.
#pragma once

#include <atomic>

#include "platform/win_types.h"

namespace platform::directmusic {

class ReferenceCount {
 public:
  ULONG Increment() { return ++count_; }
  ULONG Decrement() { return --count_; }

 private:
  std::atomic<ULONG> count_{1};
};

}  // namespace platform::directmusic

// AddRef and Release for a class with a ReferenceCount member `references_`.
#define PLATFORM_DM_REFERENCE_COUNTING                       \
  ULONG STDMETHODCALLTYPE AddRef() override { return references_.Increment(); } \
  ULONG STDMETHODCALLTYPE Release() override {               \
    const ULONG left = references_.Decrement();              \
    if (left == 0) delete this;                              \
    return left;                                             \
  }
