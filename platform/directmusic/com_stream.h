// The byte-stream interfaces of the component object model (sequential and
// seekable streams, and objects that load themselves from one), with the
// general failure codes that their callers and implementers answer with.
#pragma once

#include <cstdint>

#include "platform/com.h"

inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);

union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  };
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  std::uint64_t QuadPart;
};

enum STREAM_SEEK : DWORD {
  STREAM_SEEK_SET = 0,
  STREAM_SEEK_CUR = 1,
  STREAM_SEEK_END = 2,
};

// Only named by IStream::Stat, which nothing here fills in.
struct STATSTG;

class ISequentialStream : public IUnknown {
 public:
  // Reports the bytes delivered through *bytesRead even when it fails.
  virtual HRESULT STDMETHODCALLTYPE Read(void* destination, ULONG byteCount, ULONG* bytesRead) = 0;
  virtual HRESULT STDMETHODCALLTYPE Write(const void* source, ULONG byteCount,
                                          ULONG* bytesWritten) = 0;

 protected:
  ~ISequentialStream() = default;
};

class IStream : public ISequentialStream {
 public:
  virtual HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER displacement, DWORD origin,
                                         ULARGE_INTEGER* newPosition) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER newSize) = 0;
  virtual HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER byteCount,
                                           ULARGE_INTEGER* bytesRead,
                                           ULARGE_INTEGER* bytesWritten) = 0;
  virtual HRESULT STDMETHODCALLTYPE Commit(DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE Revert() = 0;
  virtual HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER byteCount,
                                               DWORD lockType) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER byteCount,
                                                 DWORD lockType) = 0;
  virtual HRESULT STDMETHODCALLTYPE Stat(STATSTG* statistics, DWORD flags) = 0;
  // An independent stream over the same bytes, at the same position.
  virtual HRESULT STDMETHODCALLTYPE Clone(IStream** clone) = 0;

 protected:
  ~IStream() = default;
};

class IPersist : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetClassID(CLSID* classId) = 0;

 protected:
  ~IPersist() = default;
};

class IPersistStream : public IPersist {
 public:
  virtual HRESULT STDMETHODCALLTYPE IsDirty() = 0;
  virtual HRESULT STDMETHODCALLTYPE Load(IStream* stream) = 0;
  virtual HRESULT STDMETHODCALLTYPE Save(IStream* stream, BOOL clearDirty) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) = 0;

 protected:
  ~IPersistStream() = default;
};

inline constexpr IID IID_ISequentialStream = {
    0x7103C2BA, 0x7CDD, 0x487F, {0x8E, 0x78, 0xAB, 0xA6, 0xA8, 0x0A, 0xAA, 0xED}};
inline constexpr IID IID_IStream = {
    0x99DA7493, 0x4DD5, 0x45E4, {0x98, 0x25, 0xAB, 0x10, 0x17, 0x89, 0xE2, 0x96}};
inline constexpr IID IID_IPersistStream = {
    0x3B0BA183, 0x695F, 0x44F1, {0x9A, 0x63, 0xE8, 0xED, 0x5C, 0x15, 0xBC, 0x97}};
