// The engine, its resources and instances over the performance.
#include "game/audio/KAudioEngineDM.h"

#include <cmath>
#include <cstring>

#include "game/audio/KADirectMusicLoader.h"
#include "platform/clock.h"

namespace {

// Reached at a volume of about 0.063, since 8000 x log10(0.063) is near -9600; quieter volumes
// share this floor.
constexpr int kMinimumMillibels = -9600;
// Indexed by volume group: CreateGroupPaths adds the paths in this order and GroupPath looks them
// up by group number.
constexpr DWORD kGroupPathChannels[kAudioGroupCount] = {2, 16, 4, 4};
constexpr DWORD kPerformanceContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
// The suffix has 12 characters, so 247 + 12 + the terminator just fill the 260 of MAX_PATH.
constexpr std::size_t kSuffixedDirectoryLimit = 248;
// Counts the terminator, so at most 255 characters convert; a longer name makes the conversion
// fail.
constexpr int kWideNameLimit = 256;
// A fade of 500 ms makes 768 ticks, whatever the tempo.
constexpr float kMusicTicksPerMillisecond = 1.536f;
// Low enough that the curve's end value truncates to 0: 127 / 251 is about 0.5.
constexpr double kMinimumCurveDecibels = -96.0;
constexpr int kStopPollLimit = 1000;

}  // namespace

int VolumeToMillibels(float volume) {
  // Tested first because log10 has no finite value at 0. Above it, 1.0 gives 0, 0.5 gives -2408,
  // and 0.05 would give -10408 and is raised to the floor.
  if (volume <= 0.0f) return kMinimumMillibels;
  const int millibels = int(8000.0 * std::log10(volume));
  return millibels < kMinimumMillibels ? kMinimumMillibels : millibels;
}

KAudioEngineDM::KAudioEngineDM(HWND mainWindow) : window(mainWindow) {}

// The casts to KAResourceDM in Update rely on the engine's resources being made here.
KAResource* KAudioEngineDM::CreateResource(unsigned int id, int group) {
  return new KAResourceDM(this, id, group);
}

// Called from this destructor because, once it has finished, a virtual call no longer reaches this
// class's Shutdown.
KAudioEngineDM::~KAudioEngineDM() { Shutdown(); }

bool KAudioEngineDM::Initialize() {
  if (!KAudioEngine::Initialize()) return false;
  // Stays false until the performance and the group paths exist, so Update and the volume setters
  // leave a half-built engine alone. What a failed step leaves behind is freed by the next
  // Initialize or by Shutdown.
  initialised = false;
  ReleaseDirectMusic();
  loader = new KADirectMusicLoader();
  if (!SetSearchDirectory()) return Fail("Failed to set Direct Audio resource search path.");
  if (FAILED(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, kPerformanceContext,
                              IID_IDirectMusicPerformance8,
                              reinterpret_cast<void**>(&performance)))) {
    return Fail("Failed to create Direct Audio performance controller.");
  }
  if (FAILED(performance->InitAudio(nullptr, nullptr, window, 0, 0, DMUS_AUDIOF_ALL, nullptr))) {
    return Fail("Failed to initialize Direct Audio controller.");
  }
  if (!CreateGroupPaths()) return Fail("Failed to create a Direct Audio audio path.");
  // Without this no segment notifications arrive, and Update would never learn that an instance
  // has ended.
  performance->AddNotificationType(GUID_NOTIFICATION_SEGMENT);
  initialised = true;
  return true;
}

// The sounds live in Data\Sounds below the current directory; a directory
// too long to take the suffix is used as it is, one too long to read fails.
bool KAudioEngineDM::SetSearchDirectory() {
  char directory[MAX_PATH];
  const DWORD length = GetCurrentDirectoryA(MAX_PATH, directory);
  // 0 means failure; MAX_PATH or more is the size needed, with no usable path in the buffer.
  if (length == 0 || length >= MAX_PATH) return false;
  if (length < kSuffixedDirectoryLimit) std::strcat(directory, "\\Data\\Sounds");
  WCHAR wide[MAX_PATH];
  if (MultiByteToWideChar(CP_ACP, 0, directory, -1, wide, kWideNameLimit) == 0) return false;
  return SUCCEEDED(loader->SetSearchDirectory(GUID_DirectMusicAllTypes, wide, FALSE));
}

bool KAudioEngineDM::CreateGroupPaths() {
  // Unsorted, because the position of a path is its group number. If a path fails, those already
  // added stay in the vector for ReleaseDirectMusic.
  groupPaths = new KTVector<IDirectMusicAudioPath*>(4, VectorSortNone);
  for (const DWORD channels : kGroupPathChannels) {
    IDirectMusicAudioPath* path = nullptr;
    if (FAILED(performance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_STEREO, channels, TRUE,
                                                    &path))) {
      return false;
    }
    groupPaths->Add(path);
  }
  return true;
}

bool KAudioEngineDM::Shutdown() {
  // Goes before the release: a loaded KAResourceDM stops and unloads its segment through the
  // performance when destroyed, so the performance must still be there.
  KAudioEngine::Shutdown();
  ReleaseDirectMusic();
  return true;
}

// Takes things down in the reverse order of Initialize and nulls each pointer, so a second call,
// such as the destructor's after an explicit Shutdown, finds nothing to do.
void KAudioEngineDM::ReleaseDirectMusic() {
  if (groupPaths != nullptr) {
    for (int i = 0; i < groupPaths->NumItems(); ++i) groupPaths->Get(i)->Release();
    delete groupPaths;
    groupPaths = nullptr;
  }
  if (performance != nullptr) {
    performance->CloseDown();
    performance->Release();
    performance = nullptr;
  }
  if (loader != nullptr) {
    loader->Release();
    loader = nullptr;
  }
}

// The path is lent: the vector keeps its reference, and callers must not release it.
IDirectMusicAudioPath* KAudioEngineDM::GroupPath(int group) const {
  return groupPaths != nullptr ? groupPaths->Get(group) : nullptr;
}

void KAudioEngineDM::Update() {
  if (!initialised) return;
  DMUS_NOTIFICATION_PMSG* message = nullptr;
  // Drains the whole queue each time. An instance whose end or abort is reported is found by its
  // segment state and removed; a state whose instance StopInstanceAt has already removed matches
  // nothing.
  while (performance->GetNotificationPMsg(&message) == S_OK) {
    const bool ended = message->dwNotificationOption == DMUS_NOTIFICATION_SEGEND ||
                       message->dwNotificationOption == DMUS_NOTIFICATION_SEGABORT;
    if (message->guidNotificationType == GUID_NOTIFICATION_SEGMENT && ended &&
        message->punkUser != nullptr) {
      auto* state = static_cast<IDirectMusicSegmentState*>(message->punkUser);
      for (int r = 0; r < resources->NumItems(); ++r) {
        if (static_cast<KAResourceDM*>(resources->Get(r))->RemoveInstance(state)) break;
      }
    }
    // Each message fetched goes back to the performance, whether it was of use or not.
    performance->FreePMsg(message);
  }
}

bool KAudioEngineDM::SetMasterVolume(float volume) {
  if (!initialised) return true;
  if (!KAudioEngine::SetMasterVolume(volume)) return false;
  // Linear in hundredths of a decibel, unlike the logarithmic group volumes: 0.0 gives -20000, 0.5
  // gives -9000 and 1.0 gives 2000.
  LONG millibels = LONG(volume * 22000.0f - 20000.0f);
  if (performance != nullptr &&
      FAILED(performance->SetGlobalParam(GUID_PerfMasterVolume, &millibels, sizeof millibels))) {
    return false;
  }
  return true;
}

bool KAudioEngineDM::SetGroupVolume(int group, float volume, unsigned int fadeMilliseconds) {
  if (!initialised) return true;
  if (!KAudioEngine::SetGroupVolume(group, volume, fadeMilliseconds)) return false;
  if (IDirectMusicAudioPath* path = GroupPath(group)) {
    // Sends the volume read back from the base class, so the path follows what was stored.
    path->SetVolume(VolumeToMillibels(GetGroupVolume(group)), fadeMilliseconds);
  }
  return true;
}

KAPlayInstanceDM::~KAPlayInstanceDM() {
  // Null for an instance on a shared group path, whose reference belongs to the engine.
  if (ownPath != nullptr) ownPath->Release();
  // Still null when Play deletes an instance that failed to start.
  if (segmentState != nullptr) segmentState->Release();
}

bool KAPlayInstanceDM::SetVolume(KAResource* resource, float newVolume,
                                 unsigned int fadeMilliseconds) {
  if (ownPath == nullptr) return false;
  if (!KAPlayInstance::SetVolume(resource, newVolume, fadeMilliseconds)) return false;
  // Uses the volume the base call just stored: a group at 0.5 and an instance at 0.5 give 0.25.
  const float gain = resource->engine->GetGroupVolume(resource->group) * volume;
  IDirectMusicGraph* graph = nullptr;
  if (FAILED(ownPath->GetObjectInPath(0, DMUS_PATH_AUDIOPATH_GRAPH, 0, GUID_NULL, 0,
                                      IID_IDirectMusicGraph, reinterpret_cast<void**>(&graph)))) {
    return false;
  }
  static_cast<KAResourceDM*>(resource)->SendVolumeCurve(graph, gain, fadeMilliseconds);
  graph->Release();
  return true;
}

// Without a segment nothing ever played, and the error text of a failed
// load stays as the load left it.
KAResourceDM::~KAResourceDM() {
  if (segment == nullptr) return;
  // No instance normally has this id, so Stop walks the whole list, skipping fade-outs.
  Stop(kAllInstances, true);
  // Playing has to end before the segment's sounds are unloaded from the performance.
  WaitUntilStopped();
  segment->Unload(Engine().Performance());
  segment->Release();
}

// The mixer stops at once; the bound keeps a sound system that does not from
// hanging shutdown.
void KAResourceDM::WaitUntilStopped() {
  IDirectMusicPerformance8* performance = Engine().Performance();
  if (performance == nullptr) return;
  // IsPlaying answers S_FALSE, also a success code, once the segment is silent, hence the
  // comparison with S_OK. The wait ends after 1000 sleeps of at least a millisecond or so.
  for (int poll = 0; poll < kStopPollLimit && performance->IsPlaying(segment, nullptr) == S_OK;
       ++poll) {
    Sleep(1);
  }
}

bool KAResourceDM::Load(const char* fileName, int loop, int mode,
                        unsigned int fadeOutMilliseconds) {
  if (segment != nullptr) {
    segment->Release();
    segment = nullptr;
  }
  loopSetting = loop;
  playMode = mode;
  fadeOutTime = fadeOutMilliseconds;
  WCHAR wide[MAX_PATH];
  IDirectMusicLoader8* loader = Engine().Loader();
  // The order matters: the name is converted into the wide buffer before the loader reads it.
  if (fileName == nullptr || loader == nullptr ||
      MultiByteToWideChar(CP_ACP, 0, fileName, -1, wide, kWideNameLimit) == 0 ||
      FAILED(loader->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, wide,
                                        reinterpret_cast<void**>(&segment)))) {
    // Null marks the resource as not loaded for Play, Stop and the destructor.
    segment = nullptr;
    return engine->Fail("Failed to load Direct Audio resource.");
  }
  if (FAILED(segment->Download(Engine().Performance()))) {
    return engine->Fail("Failed to attach Direct Audio resource to performance object.");
  }
  // 0 plays once and 1 repeats without end; other settings leave the segment's own repeat count.
  if (loopSetting == 0) segment->SetRepeats(0);
  if (loopSetting == 1) segment->SetRepeats(DMUS_SEG_REPEAT_INFINITE);
  return true;
}

bool KAResourceDM::Play(unsigned int* outInstanceId, bool ownPath, float startVolume) {
  if (segment == nullptr) return engine->Fail("Direct Audio resource not loaded.");
  bool keepsPlaying = false;
  if (!ApplyPlayMode(keepsPlaying)) {
    return engine->Fail("Failed to stop existing Direct Audio resource from playing.");
  }
  // Succeeds without starting anything, and *outInstanceId is left unwritten.
  if (keepsPlaying) return true;
  IDirectMusicAudioPath* path = ChoosePath(ownPath);
  if (path == nullptr) return false;
  // An own path passes its reference to the instance, which releases it; a shared path is not
  // handed over.
  auto* instance = new KAPlayInstanceDM(nextInstanceId, ownPath ? path : nullptr);
  // The volume is set before the segment starts, so that its first sound is already at the right
  // level.
  if (ownPath) {
    instance->SetVolume(this, startVolume, 0);
  } else {
    engine->SetGroupVolume(group, engine->GetGroupVolume(group), 0);
  }
  IDirectMusicSegmentState* state = nullptr;
  // As a secondary segment it sounds alongside others instead of replacing the primary one.
  if (FAILED(Engine().Performance()->PlaySegmentEx(segment, nullptr, nullptr, DMUS_SEGF_SECONDARY,
                                                   0, &state, nullptr, path))) {
    // Also releases the own path, if there is one.
    delete instance;
    return engine->Fail("Failed to start playback of Direct Audio resource.");
  }
  // The instance now owns this reference, and RemoveInstance recognises it by this pointer. Ids
  // count up per resource, so two resources may both have an instance 0.
  instance->segmentState = state;
  instances->Add(instance);
  *outInstanceId = nextInstanceId++;
  return true;
}

// Only ever sets keepsPlaying to true, so the caller must start it at false.
bool KAResourceDM::ApplyPlayMode(bool& keepsPlaying) {
  switch (playMode) {
    case KAPlayModeRestart:
      return StopEachOf(*this, false, keepsPlaying);
    case KAPlayModeNoOverlap:
      return StopEachOf(*this, true, keepsPlaying);
    case KAPlayModeStopGroup:
    case KAPlayModeExclusiveGroup:
      for (int r = 0; r < engine->NumResources(); ++r) {
        KAResource& other = *engine->GetResource(r);
        if (other.group != group) continue;
        // In the exclusive mode this resource is only looked at while the rest of its group is
        // stopped.
        const bool inspectOnly = playMode == KAPlayModeExclusiveGroup && &other == this;
        if (!StopEachOf(other, inspectOnly, keepsPlaying)) return false;
      }
      return true;
    default:
      return true;
  }
}

// A stop may take the instance out of the list, so the walk then stays put.
bool KAResourceDM::StopEachOf(KAResource& resource, bool inspectOnly, bool& keepsPlaying) {
  for (int i = 0; i < resource.instances->NumItems();) {
    auto* instance = static_cast<KAPlayInstanceDM*>(resource.instances->Get(i));
    if (inspectOnly) {
      // An instance that is fading out does not count as playing, so a new one may start over its
      // tail.
      if (!instance->fadingOut) keepsPlaying = true;
      ++i;
      continue;
    }
    const int before = resource.instances->NumItems();
    if (!resource.Stop(instance->instanceId, false)) return false;
    // An unchanged count means the instance stays listed while it fades; without this step the
    // loop would never end.
    if (resource.instances->NumItems() == before) ++i;
  }
  return true;
}

// The caller owns a path made for ownPath, but only borrows the shared one. The error text is set
// here, so Play just returns false on null.
IDirectMusicAudioPath* KAResourceDM::ChoosePath(bool ownPath) {
  if (ownPath) {
    IDirectMusicAudioPath* path = nullptr;
    if (FAILED(Engine().Performance()->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_STEREO, 1, TRUE,
                                                               &path))) {
      engine->Fail("Failed to create unique Direct Audio audio path.");
      return nullptr;
    }
    return path;
  }
  IDirectMusicAudioPath* shared = Engine().GroupPath(group);
  if (shared == nullptr) engine->Fail("Failed to retrieve shared Direct Audio audio path.");
  return shared;
}

bool KAResourceDM::Stop(unsigned int instance, bool immediate) {
  if (segment == nullptr) return engine->Fail("Direct Audio resource not loaded.");
  const int found = FindInstance(instance);
  bool stopped = true;
  // An id in the list stops that instance alone; otherwise, as with kAllInstances, the walk below
  // stops them all and carries on past a failure.
  if (found >= 0) {
    stopped = StopInstanceAt(found, immediate);
  } else {
    for (int i = 0; i < instances->NumItems();) {
      const int before = instances->NumItems();
      if (!StopInstanceAt(i, immediate)) stopped = false;
      if (instances->NumItems() == before) ++i;
    }
  }
  if (!stopped) return engine->Fail("Failed to terminate Direct Audio resource playback.");
  return true;
}

KAPlayInstanceDM* KAResourceDM::InstanceAt(int index) const {
  return static_cast<KAPlayInstanceDM*>(instances->Get(index));
}

bool KAResourceDM::StopInstanceAt(int index, bool immediate) {
  KAPlayInstanceDM* instance = InstanceAt(index);
  if (instance == nullptr) return false;
  IDirectMusicPerformance8* performance = Engine().Performance();
  // Only an own path can fade, as a curve on the shared path would fade the group's other sounds
  // too. The instance stays listed until Update hears of its end.
  if (fadeOutTime != 0 && instance->ownPath != nullptr && !immediate) {
    // A repeated stop leaves the running fade and its stop time as they are.
    if (instance->fadingOut) return true;
    MUSIC_TIME now = 0;
    if (FAILED(performance->GetTime(nullptr, &now))) return false;
    instance->SetVolume(this, 0.0f, fadeOutTime);
    // A fade of 1000 ms stops 1536 ticks from now, when the curve is done; the sum is 64 bits wide
    // so that it cannot overflow.
    const auto stopTime = std::int64_t(now) + std::int64_t(float(fadeOutTime) * kMusicTicksPerMillisecond);
    const HRESULT result = performance->StopEx(instance->segmentState, stopTime, 0);
    instance->fadingOut = true;
    return SUCCEEDED(result);
  }
  const HRESULT result = performance->StopEx(instance->segmentState, 0, 0);
  // Deletes the instance, so it must follow StopEx, which needs the segment state.
  instances->Remove(index);
  return SUCCEEDED(result);
}

bool KAResourceDM::RemoveInstance(IDirectMusicSegmentState* state) {
  for (int i = 0; i < instances->NumItems(); ++i) {
    if (InstanceAt(i)->segmentState == state) {
      instances->Remove(i);
      return true;
    }
  }
  return false;
}

bool KAResourceDM::SendVolumeCurve(IDirectMusicGraph* graph, float gain,
                                   unsigned int fadeMilliseconds) {
  IDirectMusicPerformance8* performance = Engine().Performance();
  REFERENCE_TIME latency = 0;
  if (FAILED(performance->GetLatencyTime(&latency))) {
    return engine->Fail("Failed to retrieve Direct Audio latency time.");
  }
  DMUS_CURVE_PMSG* curve = nullptr;
  if (FAILED(performance->AllocPMsg(sizeof(DMUS_CURVE_PMSG),
                                    reinterpret_cast<DMUS_PMSG**>(&curve)))) {
    return engine->Fail("Failed to create Direct Audio message.");
  }
  // The same scale as VolumeToMillibels, in whole decibels: a gain of 0.5 gives about -24.
  double decibels = gain <= 0.0f ? kMinimumCurveDecibels : 80.0 * std::log10(gain);
  if (decibels < kMinimumCurveDecibels) decibels = kMinimumCurveDecibels;
  curve->rtTime = latency;
  curve->dwFlags = DMUS_PMSGF_REFTIME | DMUS_PMSGF_LOCKTOREFTIME;
  curve->dwPChannel = DMUS_PCHANNEL_BROADCAST_AUDIOPATH;
  curve->dwVirtualTrackID = 0;
  curve->dwType = DMUS_PMSGT_CURVE;
  curve->dwVoiceID = 0;
  curve->dwGroupID = 0xFFFFFFFF;
  curve->punkUser = nullptr;
  curve->mtDuration = MUSIC_TIME(fadeMilliseconds);
  curve->mtOriginalStart = 0;
  curve->nStartValue = 0;
  // Works out as 127 x gain squared: 1.0 gives 127, and 0.5 gives 31.75, truncated to 31.
  curve->nEndValue = short(127.0 / std::sqrt(std::pow(10.0, decibels / -20.0)));
  curve->wMeasure = 0;
  curve->bType = DMUS_CURVET_CCCURVE;
  curve->bCurveShape = fadeMilliseconds != 0 ? DMUS_CURVES_SINE : DMUS_CURVES_INSTANT;
  curve->bCCData = MIDI_CC_VOLUME;
  // The curve starts at the controller's present value, so nStartValue does not matter.
  curve->bFlags = DMUS_CURVE_START_FROM_CURRENT;
  // Stamping addresses the message to the path's graph and has to come before sending.
  graph->StampPMsg(curve);
  if (FAILED(performance->SendPMsg(curve))) {
    // A message that was sent belongs to the performance; only a failed one is freed here.
    performance->FreePMsg(curve);
    return engine->Fail("Failed to send Direct Audio message.");
  }
  return true;
}
