// Registers the performance and segment classes with the COM registry when
// the platform library loads.
#include <new>

#include "platform/directmusic/dmusic.h"
#include "platform/directmusic/performance.h"
#include "platform/directmusic/segment.h"

namespace platform::directmusic {
namespace {

template <class Object>
HRESULT Create(REFIID interfaceId, void** object) {
  auto* created = new (std::nothrow) Object();
  if (created == nullptr) return E_OUTOFMEMORY;
  const HRESULT result = created->QueryInterface(interfaceId, object);
  created->Release();
  return result;
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterComClass(CLSID_DirectMusicPerformance, &Create<Performance>);
  RegisterComClass(CLSID_DirectMusicSegment, &Create<Segment>);
  return true;
}();

}  // namespace
}  // namespace platform::directmusic
