// Playing, stopping, timing, messages and notifications of the performance.
#include "platform/directmusic/performance.h"

#include <cstring>
#include <new>

#include "platform/directmusic/audio_path.h"

namespace platform::directmusic {
namespace {

// Carries out the performance's COM calls on top of a mixer and an audio output, which InitAudio
// creates and CloseDown drops. Each playing voice has a SegmentState in playing_, keyed by voice
// id, with one reference held there. Playback and timing calls run Service first, which lets the
// output catch up, then turns the mixer's ended-voice events into removals from playing_ and, if
// asked for, queued notifications. A state's reference moves from playing_ to its notification,
// and FreePMsg releases it.
constexpr double kMusicTicksPerMillisecond = 1.536;

CurveShape ShapeOf(BYTE curveShape) {
  switch (curveShape) {
    case DMUS_CURVES_INSTANT:
      return CurveShape::Instant;
    case DMUS_CURVES_SINE:
      return CurveShape::Sine;
    // Any other shape is played as a straight line.
    default:
      return CurveShape::Linear;
  }
}

// Returns null when memory runs out. The size must cover at least a DMUS_PMSG, since the header is
// written here; AllocPMsg checks that for its callers.
DMUS_PMSG* NewMessage(ULONG byteCount) {
  void* block = ::operator new(byteCount, std::nothrow);
  if (block == nullptr) return nullptr;
  // Zeroing leaves pGraph and punkUser null, which FreePMsg relies on to know there is nothing to
  // release.
  std::memset(block, 0, byteCount);
  auto* message = static_cast<DMUS_PMSG*>(block);
  message->dwSize = byteCount;
  return message;
}

}  // namespace

// CloseDown does nothing on a performance that is not open, so this also suits one never opened or
// already closed.
Performance::~Performance() { CloseDown(); }

HRESULT Performance::QueryInterface(REFIID interfaceId, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!(interfaceId == IID_IUnknown || interfaceId == IID_IDirectMusicPerformance8)) {
    return E_NOINTERFACE;
  }
  *object = static_cast<IDirectMusicPerformance8*>(this);
  AddRef();
  return S_OK;
}

// The device objects cannot be asked for: the performance makes none.
HRESULT Performance::InitAudio(IDirectMusic** music, IDirectSound** sound, HWND, DWORD, DWORD,
                               DWORD, DMUS_AUDIOPARAMS*) {
  if (IsOpen()) return E_FAIL;
  if (music != nullptr || sound != nullptr) return E_NOTIMPL;
  output_ = OpenAudioOutput();
  // The output is opened first because the mixer needs its rate, and started last because it needs
  // the mixer.
  mixer_ = std::make_shared<Mixer>(output_->Rate());
  output_->Start(mixer_);
  return S_OK;
}

HRESULT Performance::CloseDown() {
  if (!IsOpen()) return S_OK;
  mixer_->StopAll();
  output_.reset();
  // The events queued by StopAll are not taken, so closing sends no abort notifications; the
  // states are released directly instead.
  for (auto& [voice, state] : playing_) state->Release();
  playing_.clear();
  // Undelivered messages still hold references to their states, which FreePMsg gives back.
  for (DMUS_NOTIFICATION_PMSG* message : notifications_) FreePMsg(message);
  notifications_.clear();
  mixer_.reset();
  return S_OK;
}

HRESULT Performance::CreateStandardAudioPath(DWORD type, DWORD, BOOL activate,
                                             IDirectMusicAudioPath** path) {
  if (path == nullptr) return E_POINTER;
  *path = nullptr;
  if (!IsOpen()) return E_FAIL;
  if (type != DMUS_APATH_DYNAMIC_STEREO) return E_NOTIMPL;
  *path = new (std::nothrow) AudioPath(mixer_, activate != FALSE);
  return *path != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Every segment mixes alongside the others, primary or secondary.
HRESULT Performance::PlaySegmentEx(IUnknown* source, WCHAR*, IUnknown*, DWORD, std::int64_t,
                                   IDirectMusicSegmentState** state, IUnknown*,
                                   IUnknown* audioPath) {
  if (state != nullptr) *state = nullptr;
  if (!IsOpen()) return E_FAIL;
  Service();
  auto* segment = dynamic_cast<Segment*>(source);
  auto* path = dynamic_cast<AudioPath*>(audioPath);
  // The path must belong to this very mixer. Each mixer numbers its paths from 1, so an id from
  // another one could name the wrong path here.
  if (segment == nullptr || segment->Wave() == nullptr || path == nullptr ||
      path->Owner() != mixer_.get()) {
    return E_FAIL;
  }
  const VoiceId voice = mixer_->Play(segment->Wave(), path->Id(), segment->Repeats());
  // The mixer returns 0 when the path has been removed from it.
  if (voice == 0) return E_FAIL;
  auto* playing = new SegmentState(segment, voice);
  // The map keeps the state's first reference; a caller who asks for the state gets one of its own
  // below.
  playing_[voice] = playing;
  if (state != nullptr) {
    playing->AddRef();
    *state = playing;
  }
  return S_OK;
}

// A stop time is music time; 0 or a time already reached stops at once.
HRESULT Performance::StopEx(IUnknown* source, std::int64_t stopTime, DWORD) {
  if (!IsOpen()) return E_FAIL;
  Service();
  auto* onlyState = dynamic_cast<SegmentState*>(source);
  auto* onlySegment = dynamic_cast<Segment*>(source);
  // A source that is neither a state nor a segment of this implementation is refused, so it is not
  // mistaken for null, which means everything.
  if (source != nullptr && onlyState == nullptr && onlySegment == nullptr) return E_FAIL;
  for (const auto& [voice, state] : playing_) {
    // A state picks one voice, while a segment picks every voice playing it.
    const bool chosen = source == nullptr || state == onlyState ||
                        (onlySegment != nullptr && state->PlayedSegment() == onlySegment);
    if (!chosen) continue;
    if (stopTime == 0) {
      // Stopping only queues an event in the mixer and leaves playing_ alone, so the loop may go
      // on. The Service call after it removes the voices and reports immediate stops before
      // returning.
      mixer_->Stop(voice);
    } else {
      mixer_->StopAt(voice, MUSIC_TIME(stopTime));
    }
  }
  Service();
  return S_OK;
}

HRESULT Performance::IsPlaying(IDirectMusicSegment* segment, IDirectMusicSegmentState* state) {
  if (!IsOpen()) return S_FALSE;
  Service();
  auto* onlySegment = dynamic_cast<Segment*>(segment);
  auto* onlyState = dynamic_cast<SegmentState*>(state);
  if (onlySegment == nullptr && onlyState == nullptr) return E_POINTER;
  for (const auto& [voice, playing] : playing_) {
    // When both are given, one voice must match both.
    const bool matches = (onlyState == nullptr || playing == onlyState) &&
                         (onlySegment == nullptr || playing->PlayedSegment() == onlySegment);
    if (matches && mixer_->IsPlaying(voice)) return S_OK;
  }
  return S_FALSE;
}

HRESULT Performance::GetTime(REFERENCE_TIME* referenceTime, MUSIC_TIME* musicTime) {
  if (!IsOpen()) return E_FAIL;
  Service();
  // Either pointer may be null when the caller wants only the other time.
  if (referenceTime != nullptr) *referenceTime = mixer_->ReferenceTime();
  if (musicTime != nullptr) *musicTime = mixer_->MusicTime();
  return S_OK;
}

// Messages take effect when they are sent, so the latency is none.
HRESULT Performance::GetLatencyTime(REFERENCE_TIME* referenceTime) {
  if (referenceTime == nullptr) return E_POINTER;
  return GetTime(referenceTime, nullptr);
}

HRESULT Performance::AddNotificationType(REFGUID notificationType) {
  if (!(notificationType == GUID_NOTIFICATION_SEGMENT)) return E_NOTIMPL;
  segmentNotifications_ = true;
  return S_OK;
}

HRESULT Performance::RemoveNotificationType(REFGUID notificationType) {
  if (!(notificationType == GUID_NOTIFICATION_SEGMENT)) return S_FALSE;
  // Messages already queued stay and can still be fetched. Ends not yet serviced go by the setting
  // at the time Service runs.
  segmentNotifications_ = false;
  return S_OK;
}

HRESULT Performance::GetNotificationPMsg(DMUS_NOTIFICATION_PMSG** message) {
  if (message == nullptr) return E_POINTER;
  *message = nullptr;
  if (IsOpen()) Service();
  if (notifications_.empty()) return S_FALSE;
  *message = notifications_.front();
  // The message now belongs to the caller, who frees it with FreePMsg and so drops its reference
  // to the state.
  notifications_.pop_front();
  return S_OK;
}

HRESULT Performance::AllocPMsg(ULONG byteCount, DMUS_PMSG** message) {
  if (message == nullptr) return E_POINTER;
  *message = nullptr;
  // A smaller block could not hold the header fields that NewMessage writes and FreePMsg reads.
  if (byteCount < sizeof(DMUS_PMSG)) return E_FAIL;
  *message = NewMessage(byteCount);
  return *message != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Releases the references the message holds, then the raw block, so the message must come from
// AllocPMsg or NewMessage.
HRESULT Performance::FreePMsg(DMUS_PMSG* message) {
  if (message == nullptr) return E_POINTER;
  if (message->pGraph != nullptr) message->pGraph->Release();
  if (message->punkUser != nullptr) message->punkUser->Release();
  ::operator delete(static_cast<void*>(message));
  return S_OK;
}

// On success the message is freed here and the caller must not touch it again; on failure it still
// belongs to the caller. Types other than curves are accepted and just freed.
HRESULT Performance::SendPMsg(DMUS_PMSG* message) {
  if (message == nullptr) return E_POINTER;
  if (!IsOpen()) return E_FAIL;
  Service();
  if (message->dwType == DMUS_PMSGT_CURVE) {
    // The size must be checked before the cast, as a message may be allocated with only the base
    // header.
    if (message->dwSize < sizeof(DMUS_CURVE_PMSG)) return E_FAIL;
    const HRESULT result = ApplyCurve(*static_cast<DMUS_CURVE_PMSG*>(message));
    if (FAILED(result)) return result;
  }
  FreePMsg(message);
  return S_OK;
}

HRESULT Performance::SetGlobalParam(REFGUID type, void* value, DWORD size) {
  if (!(type == GUID_PerfMasterVolume)) return E_NOTIMPL;
  if (value == nullptr || size < sizeof(LONG) || !IsOpen()) return E_FAIL;
  LONG millibels;
  // Copied bytewise, so the caller's buffer need not be aligned.
  std::memcpy(&millibels, value, sizeof millibels);
  mixer_->SetMasterVolume(millibels);
  return S_OK;
}

HRESULT Performance::GetGlobalParam(REFGUID type, void* value, DWORD size) {
  if (!(type == GUID_PerfMasterVolume)) return E_NOTIMPL;
  if (value == nullptr || size < sizeof(LONG) || !IsOpen()) return E_FAIL;
  // Reads back the clamped value: after setting 5000 this gives 2000.
  const LONG millibels = mixer_->MasterVolume();
  std::memcpy(value, &millibels, sizeof millibels);
  return S_OK;
}

// Needs an open performance, since it uses the output and mixer unchecked.
void Performance::Service() {
  // Catching up comes first, so that voices ending during it are reported by this same call.
  output_->CatchUp();
  while (const auto event = mixer_->TakeEvent()) {
    const auto found = playing_.find(event->voice);
    if (found == playing_.end()) continue;
    SegmentState* state = found->second;
    // Erased before Notify, which takes over the reference; the map must not keep a state it no
    // longer owns.
    playing_.erase(found);
    Notify(state, event->end == VoiceEnd::Finished ? DMUS_NOTIFICATION_SEGEND
                                                   : DMUS_NOTIFICATION_SEGABORT);
  }
}

// Hands the performance's reference on the state to the message.
void Performance::Notify(SegmentState* state, DWORD option) {
  DMUS_PMSG* block = segmentNotifications_ ? NewMessage(sizeof(DMUS_NOTIFICATION_PMSG)) : nullptr;
  if (block == nullptr) {
    state->Release();
    return;
  }
  auto* message = static_cast<DMUS_NOTIFICATION_PMSG*>(block);
  // The times are those of this Service call, not of the exact frame at which the voice ended.
  message->rtTime = mixer_->ReferenceTime();
  message->mtTime = mixer_->MusicTime();
  message->dwFlags = DMUS_PMSGF_REFTIME | DMUS_PMSGF_MUSICTIME;
  message->dwType = DMUS_PMSGT_NOTIFICATION;
  message->punkUser = state;
  message->guidNotificationType = GUID_NOTIFICATION_SEGMENT;
  message->dwNotificationOption = option;
  notifications_.push_back(message);
}

// Only channel-volume curves change what is heard; other curves are taken
// and have no effect.
HRESULT Performance::ApplyCurve(const DMUS_CURVE_PMSG& curve) {
  auto* graph = dynamic_cast<Graph*>(curve.pGraph);
  // The graph tells which path the curve is for, and that path must belong to the current mixer.
  if (graph == nullptr || graph->Path().Owner() != mixer_.get()) return E_FAIL;
  if (curve.bType != DMUS_CURVET_CCCURVE || curve.bCCData != MIDI_CC_VOLUME) return S_OK;
  ChannelVolumeCurve change;
  if ((curve.bFlags & DMUS_CURVE_START_FROM_CURRENT) == 0) change.startValue = curve.nStartValue;
  change.endValue = curve.nEndValue;
  // Without this flag startFrame stays 0, which the mixer moves up to the current frame.
  if ((curve.dwFlags & DMUS_PMSGF_REFTIME) != 0) {
    change.startFrame = mixer_->FrameAtReferenceTime(curve.rtTime);
  }
  // The flag decides the unit of mtDuration: 1536 means 1536 ms with it, and 1000 ms in music
  // ticks without it.
  const bool inMilliseconds = (curve.dwFlags & DMUS_PMSGF_LOCKTOREFTIME) != 0;
  const double duration = inMilliseconds ? curve.mtDuration
                                         : curve.mtDuration / kMusicTicksPerMillisecond;
  // Zero and negative durations become 0, as converting a negative double to unsigned is
  // undefined.
  change.durationMilliseconds = duration > 0 ? std::uint32_t(duration) : 0;
  change.shape = ShapeOf(curve.bCurveShape);
  mixer_->StartChannelVolumeCurve(graph->Path().Id(), change);
  return S_OK;
}

}  // namespace platform::directmusic
