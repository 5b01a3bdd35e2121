// The component object model as far as the programs use it: per-thread
// initialisation and object creation by class id from a registry in which
// the platform's own objects register their classes. Initialisation is
// counted; CoUninitialize past the count does nothing, and uninitialising
// never touches objects that exist: their owners release them.
#pragma once

#include <functional>

#include "platform/win_types.h"

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

bool operator==(const GUID& left, const GUID& right);

#define STDMETHODCALLTYPE

class IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

 protected:
  ~IUnknown() = default;
};

inline constexpr IID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0);

constexpr bool SUCCEEDED(HRESULT result) { return result >= 0; }
constexpr bool FAILED(HRESULT result) { return result < 0; }

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;

// S_OK for the thread's first initialisation, S_FALSE for every further one.
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();

// A new object of the class, asked for the interface. Fails while the thread
// has not initialised the model, for aggregation, and for unregistered classes;
// *object is null after any failure.
HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID interfaceId,
                         LPVOID* object);

namespace platform {

// Makes a new object and answers it for the interface, as QueryInterface does.
using ComClassFactory = std::function<HRESULT(REFIID interfaceId, void** object)>;

// Replaces an earlier registration of the class.
void RegisterComClass(REFCLSID classId, ComClassFactory factory);

}  // namespace platform
