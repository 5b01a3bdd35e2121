// Object creation and loading, the object cache and the wave-buffer list.
#include "game/audio/KADirectMusicLoader.h"

#include <cstring>
#include <new>

#include "game/audio/KADMLoaderIStream.h"
#include "platform/text_case.h"

namespace {

// GetObject is the centre: it looks in the cache, otherwise creates the object by class id, loads
// it from a file or a cloned stream, and caches it if its class is shared. File loads run through
// KADMLoaderIStream, which calls back here to find, create and release wave buffers. Cached
// objects hold a reference until the loader is destroyed, whereas a wave buffer stays listed only
// while its count is above zero. Open streams hold references on the loader, so it outlives them.
std::size_t WideLength(const WCHAR* text) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

bool IsSeparator(WCHAR c) { return c == u'\\' || c == u'/'; }

// Directory and name with a separator between them unless the directory
// ends in one; false when the result would not fit in MAX_PATH characters.
bool JoinPath(const WCHAR* directory, const WCHAR* name, WCHAR (&joined)[MAX_PATH]) {
  std::u16string path(directory, WideLength(directory));
  // ".\" plus "a.sty" gives ".\a.sty", while "snd" plus "a.sty" gets a backslash in between. An
  // empty directory adds none.
  if (!path.empty() && !IsSeparator(path.back())) path += u'\\';
  path.append(name, WideLength(name));
  // Equality is refused too, because the terminator needs the last place.
  if (path.size() >= MAX_PATH) return false;
  std::copy(path.begin(), path.end(), joined);
  joined[path.size()] = 0;
  return true;
}

// Objects of other classes are never cached, so each request for them creates a new one.
bool IsSharedClass(REFGUID objectClass) {
  return objectClass == CLSID_DirectMusicStyle || objectClass == CLSID_DirectSoundWave ||
         objectClass == CLSID_DirectMusicCollection;
}

}  // namespace

// Names are resolved against the current directory until SetSearchDirectory replaces it.
KADirectMusicLoader::KADirectMusicLoader()
    : waveBuffers(new KTVectorP<KADMWavBuffer*>(4, DefaultDeleteObject, VectorSortNone)) {
  const std::u16string start = u".\\";
  std::copy(start.begin(), start.end(), searchDirectory);
  searchDirectory[start.size()] = 0;
}

KADirectMusicLoader::~KADirectMusicLoader() {
  while (cache != nullptr) {
    KADMObjectCacheItem* item = cache;
    // The next pointer must be read before the item is deleted.
    cache = item->next;
    if (item->object != nullptr) item->object->Release();
    delete item;
  }
  delete waveBuffers;
}

HRESULT KADirectMusicLoader::QueryInterface(REFIID interfaceId, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!(interfaceId == IID_IUnknown || interfaceId == IID_IDirectMusicLoader8)) {
    return E_NOINTERFACE;
  }
  *object = static_cast<IDirectMusicLoader8*>(this);
  AddRef();
  return S_OK;
}

ULONG KADirectMusicLoader::AddRef() { return ULONG(++refCount); }

ULONG KADirectMusicLoader::Release() {
  const LONG left = --refCount;
  if (left <= 0) {
    delete this;
    return 0;
  }
  return ULONG(left);
}

// One directory serves all classes; the class and the clear flag are ignored.
HRESULT KADirectMusicLoader::SetSearchDirectory(REFGUID, WCHAR* directory, BOOL) {
  if (directory == nullptr) return E_POINTER;
  const std::size_t length = WideLength(directory);
  if (length >= MAX_PATH) return E_FAIL;
  std::copy(directory, directory + length + 1, searchDirectory);
  return S_OK;
}

// Packs the name and class into a descriptor and leaves the rest, including the check of object,
// to GetObject.
HRESULT KADirectMusicLoader::LoadObjectFromFile(REFGUID objectClass, REFIID interfaceId,
                                                WCHAR* filePath, void** object) {
  if (filePath == nullptr) return E_POINTER;
  const std::size_t length = WideLength(filePath);
  if (length >= DMUS_MAX_FILENAME) return E_FAIL;
  DMUS_OBJECTDESC descriptor{};
  descriptor.dwSize = sizeof descriptor;
  descriptor.dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_FILENAME;
  descriptor.guidClass = objectClass;
  // The extra element copies the terminator, for which the length check above left room.
  std::copy(filePath, filePath + length + 1, descriptor.wszFileName);
  return GetObject(&descriptor, interfaceId, object);
}

HRESULT KADirectMusicLoader::GetObject(DMUS_OBJECTDESC* descriptor, REFIID interfaceId,
                                       void** object) {
  if (descriptor == nullptr || object == nullptr) return E_POINTER;
  *object = nullptr;
  if (const KADMObjectCacheItem* hit = FindCached(*descriptor)) {
    if (hit->object == nullptr) return E_FAIL;
    // QueryInterface gives the caller its own reference; the cache keeps the one it holds.
    return hit->object->QueryInterface(interfaceId, object);
  }
  IDirectMusicObject* created = nullptr;
  // The reference in created belongs to this method and is released on both the failure and the
  // success path.
  HRESULT result = CoCreateInstance(descriptor->guidClass, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IDirectMusicObject, reinterpret_cast<void**>(&created));
  if (FAILED(result)) return result;
  // A file name takes precedence when the descriptor also carries a stream.
  if ((descriptor->dwValidData & DMUS_OBJ_FILENAME) != 0) {
    result = LoadFromFile(created, descriptor->wszFileName);
  } else if ((descriptor->dwValidData & DMUS_OBJ_STREAM) != 0 && descriptor->pStream != nullptr) {
    result = LoadFromCloneOf(created, descriptor->pStream);
  } else {
    result = E_FAIL;
  }
  if (FAILED(result)) {
    created->Release();
    return result;
  }
  // CacheIfShared takes its own reference, so the object stays cached even if the query for the
  // requested interface fails.
  if (IsSharedClass(descriptor->guidClass)) CacheIfShared(*descriptor, created);
  result = created->QueryInterface(interfaceId, object);
  created->Release();
  return result;
}

// A request carrying an object GUID is matched by GUID alone; the file name is compared only
// without one, and exactly, including case. A request with just a stream never matches.
KADMObjectCacheItem* KADirectMusicLoader::FindCached(const DMUS_OBJECTDESC& descriptor) const {
  for (KADMObjectCacheItem* item = cache; item != nullptr; item = item->next) {
    if ((descriptor.dwValidData & DMUS_OBJ_OBJECT) != 0) {
      if (item->objectGuid == descriptor.guidObject) return item;
    } else if ((descriptor.dwValidData & DMUS_OBJ_FILENAME) != 0) {
      if (item->fileName && *item->fileName == descriptor.wszFileName) return item;
    }
  }
  return nullptr;
}

HRESULT KADirectMusicLoader::LoadFromFile(IUnknown* object, const WCHAR* fileName) {
  WCHAR fullPath[MAX_PATH];
  if (!JoinPath(searchDirectory, fileName, fullPath)) return E_FAIL;
  char ansiPath[MAX_PATH];
  // The length of -1 converts the terminator as well. A result of 0 covers failed conversion and a
  // path that does not fit.
  if (WideCharToMultiByte(CP_ACP, 0, fullPath, -1, ansiPath, MAX_PATH, nullptr, nullptr) == 0) {
    return E_FAIL;
  }
  auto* stream = new (std::nothrow) KADMLoaderIStream();
  if (stream == nullptr) return E_OUTOFMEMORY;
  HRESULT result = stream->Open(ansiPath, this);
  if (SUCCEEDED(result)) result = LoadFromStream(object, stream);
  // Gives up this method's reference; the stream lives on only if the object took one while
  // loading.
  stream->Release();
  return result;
}

// The object must support IPersistStream, whose Load does the actual reading.
HRESULT KADirectMusicLoader::LoadFromStream(IUnknown* object, IStream* stream) {
  IPersistStream* persist = nullptr;
  HRESULT result = object->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
  if (FAILED(result)) return result;
  result = persist->Load(stream);
  persist->Release();
  return result;
}

// The caller's stream keeps its position.
HRESULT KADirectMusicLoader::LoadFromCloneOf(IUnknown* object, IStream* stream) {
  IStream* clone = nullptr;
  HRESULT result = stream->Clone(&clone);
  if (FAILED(result)) return result;
  result = LoadFromStream(object, clone);
  clone->Release();
  return result;
}

// Files the object under its own GUID, the requested file name, or both. New items go to the head
// of the list, so FindCached meets the latest first.
void KADirectMusicLoader::CacheIfShared(const DMUS_OBJECTDESC& request, IDirectMusicObject* object) {
  DMUS_OBJECTDESC own{};
  own.dwSize = sizeof own;
  const bool described = SUCCEEDED(object->GetDescriptor(&own));
  const bool hasGuid = described && (own.dwValidData & DMUS_OBJ_OBJECT) != 0;
  const bool namedFile = (request.dwValidData & DMUS_OBJ_FILENAME) != 0;
  // With neither key, no later request could find the item.
  if (!hasGuid && !namedFile) return;
  auto* item = new KADMObjectCacheItem{cache, std::nullopt, hasGuid ? own.guidObject : GUID_NULL,
                                       object};
  if (namedFile) item->fileName = std::u16string(request.wszFileName);
  // This is the cache's reference, which the destructor releases.
  object->AddRef();
  cache = item;
}

// Adds no reference; a caller that keeps the buffer must raise refCount itself.
KADMWavBuffer* KADirectMusicLoader::FindWaveBuffer(const char* name) {
  for (int i = 0; i < waveBuffers->NumItems(); ++i) {
    KADMWavBuffer* buffer = waveBuffers->Get(i);
    if (platform::CompareIgnoringCase(buffer->name, name) == 0) return buffer;
  }
  return nullptr;
}

// Keeps names unique so that streams on the same path share one image. The new buffer's count of 1
// belongs to the caller.
KADMWavBuffer* KADirectMusicLoader::CreateWaveBuffer(const char* name, unsigned int headerSize,
                                                     unsigned int totalSize, bool streaming) {
  if (FindWaveBuffer(name) != nullptr) return nullptr;
  auto* buffer = new (std::nothrow) KADMWavBuffer(name, headerSize, totalSize, streaming);
  if (buffer == nullptr) return nullptr;
  // The buffer's own allocation can fail while the object itself was created, so it is tested
  // separately.
  if (buffer->data == nullptr) {
    delete buffer;
    return nullptr;
  }
  waveBuffers->Add(buffer);
  return buffer;
}

// Just the last release reaches the search, which takes the buffer off the list.
void KADirectMusicLoader::ReleaseWaveBuffer(KADMWavBuffer* buffer) {
  if (buffer == nullptr || --buffer->refCount > 0) return;
  for (int i = 0; i < waveBuffers->NumItems(); ++i) {
    if (waveBuffers->Get(i) == buffer) {
      waveBuffers->Remove(i);
      // Leaving at once matters, because removal changes the list being walked.
      return;
    }
  }
}

// Caching is fixed by class, so the methods below that would manage it, register objects or list
// them refuse the call, and CollectGarbage does nothing.
HRESULT KADirectMusicLoader::SetObject(DMUS_OBJECTDESC*) { return E_NOTIMPL; }
HRESULT KADirectMusicLoader::ScanDirectory(REFGUID, WCHAR*, WCHAR*) { return E_NOTIMPL; }
HRESULT KADirectMusicLoader::CacheObject(IDirectMusicObject*) { return E_NOTIMPL; }
HRESULT KADirectMusicLoader::ReleaseObject(IDirectMusicObject*) { return E_NOTIMPL; }
HRESULT KADirectMusicLoader::ClearCache(REFGUID) { return E_NOTIMPL; }
HRESULT KADirectMusicLoader::EnableCache(REFGUID, BOOL) { return E_NOTIMPL; }
HRESULT KADirectMusicLoader::EnumObject(REFGUID, DWORD, DMUS_OBJECTDESC*) { return E_NOTIMPL; }
void KADirectMusicLoader::CollectGarbage() {}
HRESULT KADirectMusicLoader::ReleaseObjectByUnknown(IUnknown*) { return E_NOTIMPL; }
