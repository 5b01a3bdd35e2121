// The sound-system independent bookkeeping of the audio engine.
#include "game/audio/KAudioEngine.h"

#include <cstring>
#include <string>

namespace {

// Keeps audio resources by id, each with its list of play instances, and routes play, stop and
// volume requests to them. Initialize creates the resource list; until then the volume setters,
// AddResource, Play and the stop methods return true without acting. Lookups build a temporary key
// object that carries only the id, which the sorted vectors compare through the CompareByID
// functions. Errors with a text go through Fail to errorSink, which starts out as the engine
// itself.
int CompareIds(unsigned int a, unsigned int b) { return a < b ? -1 : (a > b ? 1 : 0); }

// NaN fails both comparisons and is therefore refused.
bool IsVolume(float volume) { return volume >= 0.0f && volume <= 1.0f; }

}  // namespace

// Records the volume after checking it; the fade time has no effect here. A refused value leaves
// the old one in place.
bool KAPlayInstance::SetVolume(KAResource* resource, float newVolume, unsigned int) {
  if (resource == nullptr || !IsVolume(newVolume)) return false;
  volume = newVolume;
  return true;
}

// Sends the stored volume through SetVolume again, which is how SetGroupVolume reaches instances
// after their group changes.
bool KAPlayInstance::ApplyVolume(KAResource* resource, unsigned int fadeMilliseconds) {
  return SetVolume(resource, volume, fadeMilliseconds);
}

// Takes void pointers to suit the vector's sort callback. A null on either side compares as equal.
int KAPlayInstance::CompareByID(void* a, void* b) {
  if (a == nullptr || b == nullptr) return 0;
  return CompareIds(static_cast<KAPlayInstance*>(a)->instanceId,
                    static_cast<KAPlayInstance*>(b)->instanceId);
}

KAResource::KAResource(KAudioEngine* owner, unsigned int resourceId, int volumeGroup)
    : engine(owner),
      id(resourceId),
      group(volumeGroup),
      instances(new KTVectorP<KAPlayInstance*>(8, DefaultDeleteObject, VectorSortAscending)) {
  // The list is sorted by instance id, and FindInstance relies on that order.
  instances->RegisterSortFunc(&KAPlayInstance::CompareByID);
}

KAResource::~KAResource() { delete instances; }

// Load, Play and Stop report failure here, so with this Load, AddResource deletes the resource
// again.
bool KAResource::Load(const char*, int, int, unsigned int) { return false; }

bool KAResource::Play(unsigned int*, bool, float) { return false; }

bool KAResource::Stop(unsigned int, bool) { return false; }

int KAResource::CompareByID(void* a, void* b) {
  if (a == nullptr || b == nullptr) return 0;
  return CompareIds(static_cast<KAResource*>(a)->id, static_cast<KAResource*>(b)->id);
}

// The vector searches by comparing items, so a throwaway instance with the wanted id serves as the
// key. SetInstanceVolume treats a negative index as not found.
int KAResource::FindInstance(unsigned int instance) const {
  auto* key = new KAPlayInstance(instance);
  const int index = instances->FindExactItem(key);
  delete key;
  return index;
}

KAudioEngine::KAudioEngine()
    : errorSink(this), groupVolumes(new KTVector<float>(4, VectorSortNone)) {
  // Each group gets an entry at full volume, so valid group numbers run from 0 to kAudioGroupCount
  // - 1.
  for (int group = 0; group < kAudioGroupCount; ++group) groupVolumes->Add(1.0f);
  groupVolumes->SetJunk(0.0f);
}

// With this body AddResource stops at its null check and reports the error.
KAResource* KAudioEngine::CreateResource(unsigned int, int) { return nullptr; }

KAudioEngine::~KAudioEngine() {
  delete groupVolumes;
  delete[] errorText;
  delete resources;
}

// A second Initialize keeps the resource list it has.
bool KAudioEngine::Initialize() {
  if (initialised) return Fail("Audio Engine Already Initialized");
  // Shutdown empties the list without deleting it, so after a restart it is already there.
  if (resources == nullptr) {
    resources = new KTVectorP<KAResource*>(20, DefaultDeleteObject, VectorSortAscending);
    resources->RegisterSortFunc(&KAResource::CompareByID);
  }
  initialised = true;
  return true;
}

// Also works before Initialize, when there is no list yet. Master and group volumes keep their
// values.
bool KAudioEngine::Shutdown() {
  if (resources != nullptr) resources->Clear();
  initialised = false;
  return true;
}

void KAudioEngine::Update() {}

bool KAudioEngine::SetMasterVolume(float volume) {
  if (!initialised) return true;
  if (!IsVolume(volume)) return false;
  masterVolume = volume;
  return true;
}

// Stores the group's volume, then has each instance in that group apply its own volume again, so
// sounds already playing are reached too.
bool KAudioEngine::SetGroupVolume(int group, float volume, unsigned int fadeMilliseconds) {
  if (!initialised) return true;
  if (!IsVolume(volume) || group < 0 || group >= groupVolumes->NumItems()) return false;
  groupVolumes->Get(group) = volume;
  for (int r = 0; r < resources->NumItems(); ++r) {
    KAResource* resource = resources->Get(r);
    if (resource->group != group) continue;
    for (int i = 0; i < resource->instances->NumItems(); ++i) {
      resource->instances->Get(i)->ApplyVolume(resource, fadeMilliseconds);
    }
  }
  return true;
}

bool KAudioEngine::SetInstanceVolume(unsigned int resourceId, unsigned int instanceId,
                                     float volume, unsigned int fadeMilliseconds) {
  if (!initialised) return true;
  KAResource* resource = FindResource(resourceId);
  if (resource == nullptr) return Fail("Audio Resource Not Found");
  const int index = resource->FindInstance(instanceId);
  // The index is tested first, so Get is not called with a negative one.
  if (index < 0 ||
      !resource->instances->Get(index)->SetVolume(resource, volume, fadeMilliseconds)) {
    return Fail("Failed to Change Resource Instance's Volume");
  }
  return true;
}

void KAudioEngine::SetErrorText(const char* text) {
  // The old text is freed before the new one is copied, so text must not point into it. Null just
  // clears the message.
  delete[] errorText;
  errorText = nullptr;
  if (text == nullptr) return;
  errorText = new char[std::strlen(text) + 1];
  std::strcpy(errorText, text);
}

// Returns false so that callers can report and leave in one statement.
bool KAudioEngine::Fail(const char* text) {
  errorSink->SetErrorText(text);
  return false;
}

float KAudioEngine::GetGroupVolume(int group) const { return groupVolumes->Get(group); }

bool KAudioEngine::AddResource(unsigned int id, const char* fileName, int group, int loopSetting,
                               int playMode, unsigned int fadeOutMilliseconds) {
  if (!initialised) return true;
  KAResource* resource = CreateResource(id, group);
  if (resource == nullptr) return Fail("Failed to create audio resource object.");
  // Loading comes before the list is touched, so a resource that fails to load is deleted and
  // never becomes findable.
  if (!resource->Load(fileName, loopSetting, playMode, fadeOutMilliseconds)) {
    delete resource;
    return false;
  }
  resources->Add(resource);
  return true;
}

bool KAudioEngine::Play(unsigned int id, unsigned int* outInstanceId, bool ownPath, float volume) {
  if (!initialised) return true;
  unsigned int local = 0;
  // Lets the code below write the id without a test. It is preset to kAllInstances, so the caller
  // has a defined value even if the resource is not found.
  if (outInstanceId == nullptr) outInstanceId = &local;
  *outInstanceId = kAllInstances;
  KAResource* resource = FindResource(id);
  if (resource == nullptr) {
    // The temporary string lives until Fail returns.
    return Fail(("Play Failure - Audio Resource Not Found: " + std::to_string(id)).c_str());
  }
  return resource->Play(outInstanceId, ownPath, volume);
}

bool KAudioEngine::Stop(unsigned int id, unsigned int instanceId) {
  if (!initialised) return true;
  KAResource* resource = FindResource(id);
  if (resource == nullptr) {
    return Fail(("Stop Failure - Audio Resource Not Found: " + std::to_string(id)).c_str());
  }
  // A single stop passes false for the flag that StopGroup fills from its immediate argument.
  return resource->Stop(instanceId, false);
}

bool KAudioEngine::StopGroup(int group, bool immediate) {
  if (!initialised) return true;
  for (int r = 0; r < resources->NumItems(); ++r) {
    KAResource* resource = resources->Get(r);
    // Results are ignored, so one resource that fails to stop does not keep the others from being
    // asked.
    if (resource->group == group) resource->Stop(kAllInstances, immediate);
  }
  return true;
}

KAResource* KAudioEngine::FindResource(unsigned int id) const {
  if (resources == nullptr) return nullptr;
  // The key needs no engine or group, since CompareByID looks at the id alone. Its own empty
  // instance list is freed on return.
  KAResource key(nullptr, id, 0);
  return resources->RetrieveExactItem(&key);
}
