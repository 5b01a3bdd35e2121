// Per-thread initialisation counts and the class registry.
#include "platform/com.h"

#include <cstring>
#include <map>

namespace platform {
namespace {

// Any consistent order will do for the map. Comparing raw bytes works because GUID's fields leave
// no padding between them.
struct GuidLess {
  bool operator()(const GUID& left, const GUID& right) const {
    return std::memcmp(&left, &right, sizeof(GUID)) < 0;
  }
};

// Built on first use, so classes can be registered from other files' static initialisers.
std::map<GUID, ComClassFactory, GuidLess>& Classes() {
  static std::map<GUID, ComClassFactory, GuidLess> classes;
  return classes;
}

// Each thread counts its own CoInitialize calls, so one thread's call does not enable creation on
// another.
thread_local int initializations = 0;

}  // namespace

void RegisterComClass(REFCLSID classId, ComClassFactory factory) {
  Classes()[classId] = std::move(factory);
}

}  // namespace platform

bool operator==(const GUID& left, const GUID& right) {
  return std::memcmp(&left, &right, sizeof(GUID)) == 0;
}

HRESULT CoInitialize(LPVOID) { return platform::initializations++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (platform::initializations > 0) {
    --platform::initializations;
  }
}

HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD, REFIID interfaceId,
                         LPVOID* object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  *object = nullptr;
  if (platform::initializations == 0) {
    return CO_E_NOTINITIALIZED;
  }
  if (outer != nullptr) {
    return CLASS_E_NOAGGREGATION;
  }
  const auto& classes = platform::Classes();
  const auto found = classes.find(classId);
  if (found == classes.end()) {
    return REGDB_E_CLASSNOTREG;
  }
  // The factory's own result is passed on, and a failure clears whatever it may have left in
  // *object.
  const HRESULT result = found->second(interfaceId, object);
  if (FAILED(result)) {
    *object = nullptr;
  }
  return result;
}
