// The stream the game's loader hands to the objects it loads: a plain file
// read straight from disk, or an ".ogg" file presented as a RIFF WAVE image
// of 16-bit PCM, served from a shared decoded buffer or, for long sounds,
// decoded as it is read. Also reaches the loader back for the object.
#pragma once

#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstdio>

#include "platform/directmusic/dmusic.h"

class KADirectMusicLoader;
struct KADMWavBuffer;

class KADMLoaderIStream final : public IStream, public IDirectMusicGetLoader {
 public:
  KADMLoaderIStream();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // Fewer bytes than asked (the count is still reported): E_FAIL.
  HRESULT STDMETHODCALLTYPE Read(void* destination, ULONG byteCount, ULONG* bytesRead) override;
  HRESULT STDMETHODCALLTYPE Write(const void* source, ULONG byteCount,
                                  ULONG* bytesWritten) override;
  // On the wave image, STREAM_SEEK_END lands on the last byte plus the
  // displacement, and only positions inside the image are accepted.
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER displacement, DWORD origin,
                                 ULARGE_INTEGER* newPosition) override;
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER newSize) override;
  HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER byteCount,
                                   ULARGE_INTEGER* bytesRead,
                                   ULARGE_INTEGER* bytesWritten) override;
  HRESULT STDMETHODCALLTYPE Commit(DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Revert() override;
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER byteCount,
                                       DWORD lockType) override;
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER byteCount,
                                         DWORD lockType) override;
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* statistics, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Clone(IStream** clone) override;

  HRESULT STDMETHODCALLTYPE GetLoader(IDirectMusicLoader** loader) override;

  // Paths of MAX_PATH bytes or more are refused rather than cut short.
  HRESULT Open(const char* filePath, KADirectMusicLoader* owner);
  void Close();

 private:
  ~KADMLoaderIStream();

  bool OpenDecoder();
  bool BuildWaveBuffer();
  bool DecodeWhole();
  HRESULT ReadPlainFile(void* destination, ULONG byteCount, ULONG* bytesRead);
  HRESULT ReadWaveImage(BYTE* destination, ULONG byteCount, ULONG* bytesRead);
  HRESULT SeekPlainFile(LARGE_INTEGER displacement, DWORD origin, ULARGE_INTEGER* newPosition);
  HRESULT SeekWaveImage(LARGE_INTEGER displacement, DWORD origin, ULARGE_INTEGER* newPosition);
  bool MoveDecoderTo(unsigned int newPosition);

  std::atomic<LONG> refCount{1};
  KADirectMusicLoader* loader = nullptr;
  FILE* file = nullptr;  // the plain file, when one is open
  char path[MAX_PATH] = {};
  KADMWavBuffer* waveBuffer = nullptr;
  unsigned int position = 0;
  OggVorbis_File* decoder = nullptr;
  vorbis_info* decoderInfo = nullptr;
  bool decoderOpen = false;
  unsigned int frameBytes = 0;
  // Decoded bytes not yet delivered, after a seek inside a frame.
  BYTE carry[512];
  unsigned int carryBytes = 0;
};
