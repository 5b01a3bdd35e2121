// The counted references the device holds on objects bound to it; the
// objects themselves count through platform/com_object.h.
#pragma once

#include <utility>

#include "platform/com_object.h"

namespace platform::d3d {

// A counted reference held by the device (bound textures, stream sources).
template <class Interface>
class ComRef {
 public:
  ComRef() = default;
  explicit ComRef(Interface* object) : object_(object) {
    if (object_ != nullptr) {
      object_->AddRef();
    }
  }
  ComRef(const ComRef& other) : ComRef(other.object_) {}
  ComRef(ComRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComRef& operator=(ComRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComRef() {
    if (object_ != nullptr) {
      object_->Release();
    }
  }

  Interface* get() const { return object_; }

 private:
  Interface* object_ = nullptr;
};

}  // namespace platform::d3d
