// The game's own loader: creates each requested object by class id, lets it
// load from the game's stream (which turns ".ogg" files into wave data),
// caches the object kinds that are shared, and keeps the decoded sounds
// shared by the streams on the same file.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "engine/templates/KTVectorP.h"
#include "game/audio/KADMWavBuffer.h"
#include "platform/directmusic/dmusic.h"

struct KADMObjectCacheItem {
  KADMObjectCacheItem* next;
  std::optional<std::u16string> fileName;  // none when the request named no file
  GUID objectGuid;
  IUnknown* object;  // one reference
};

class KADirectMusicLoader final : public IDirectMusicLoader8 {
 public:
  KADirectMusicLoader();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetObject(DMUS_OBJECTDESC* descriptor, REFIID interfaceId,
                                      void** object) override;
  HRESULT STDMETHODCALLTYPE SetObject(DMUS_OBJECTDESC* descriptor) override;
  // Directories of MAX_PATH characters or more are refused.
  HRESULT STDMETHODCALLTYPE SetSearchDirectory(REFGUID objectClass, WCHAR* directory,
                                               BOOL clear) override;
  HRESULT STDMETHODCALLTYPE ScanDirectory(REFGUID objectClass, WCHAR* extension,
                                          WCHAR* cacheFile) override;
  HRESULT STDMETHODCALLTYPE CacheObject(IDirectMusicObject* object) override;
  HRESULT STDMETHODCALLTYPE ReleaseObject(IDirectMusicObject* object) override;
  HRESULT STDMETHODCALLTYPE ClearCache(REFGUID objectClass) override;
  HRESULT STDMETHODCALLTYPE EnableCache(REFGUID objectClass, BOOL enable) override;
  HRESULT STDMETHODCALLTYPE EnumObject(REFGUID objectClass, DWORD index,
                                       DMUS_OBJECTDESC* descriptor) override;
  void STDMETHODCALLTYPE CollectGarbage() override;
  HRESULT STDMETHODCALLTYPE ReleaseObjectByUnknown(IUnknown* object) override;
  HRESULT STDMETHODCALLTYPE LoadObjectFromFile(REFGUID objectClass, REFIID interfaceId,
                                               WCHAR* filePath, void** object) override;

  // Names compare ignoring ASCII case.
  KADMWavBuffer* FindWaveBuffer(const char* name);
  // Null when a buffer of that name exists already or memory is short.
  KADMWavBuffer* CreateWaveBuffer(const char* name, unsigned int headerSize,
                                  unsigned int totalSize, bool streaming);
  void ReleaseWaveBuffer(KADMWavBuffer* buffer);
  int NumWaveBuffers() const { return waveBuffers->NumItems(); }

 private:
  ~KADirectMusicLoader();

  KADMObjectCacheItem* FindCached(const DMUS_OBJECTDESC& descriptor) const;
  HRESULT LoadFromFile(IUnknown* object, const WCHAR* fileName);
  HRESULT LoadFromStream(IUnknown* object, IStream* stream);
  HRESULT LoadFromCloneOf(IUnknown* object, IStream* stream);
  void CacheIfShared(const DMUS_OBJECTDESC& request, IDirectMusicObject* object);

  std::atomic<LONG> refCount{1};
  WCHAR searchDirectory[MAX_PATH];
  KADMObjectCacheItem* cache = nullptr;
  KTVectorP<KADMWavBuffer*>* waveBuffers;
};
