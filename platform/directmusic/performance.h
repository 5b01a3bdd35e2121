// The performance: opens the output, makes audio paths, plays segments as
// voices of its mixer, turns the voices' ends into segment notifications,
// and applies the volume curves sent to it.
#pragma once

#include <deque>
#include <map>
#include <memory>

#include "platform/directmusic/audio_output.h"
#include "platform/directmusic/dmusic.h"
#include "platform/directmusic/mixer.h"
#include "platform/directmusic/reference_count.h"
#include "platform/directmusic/segment.h"

namespace platform::directmusic {

// Ties three kinds of state together behind the COM interface: the output and mixer that make
// sound, the map from sounding voices to their segment states, and the queue of notification
// messages. PlaySegmentEx and StopEx act on voices, Service turns ended voices into notifications,
// and GetNotificationPMsg is the caller's way to read them. Callers have to run InitAudio first,
// since the mixer is null until then and again after CloseDown.
class Performance final : public IDirectMusicPerformance8 {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override;
  // Expands to AddRef and Release working on references_, so that member has to keep its name and
  // type.
  PLATFORM_DM_REFERENCE_COUNTING

  HRESULT STDMETHODCALLTYPE InitAudio(IDirectMusic** music, IDirectSound** sound, HWND window,
                                      DWORD defaultPathType, DWORD pChannelCount, DWORD flags,
                                      DMUS_AUDIOPARAMS* parameters) override;
  HRESULT STDMETHODCALLTYPE CloseDown() override;
  HRESULT STDMETHODCALLTYPE CreateStandardAudioPath(DWORD type, DWORD pChannelCount,
                                                    BOOL activate,
                                                    IDirectMusicAudioPath** path) override;
  HRESULT STDMETHODCALLTYPE PlaySegmentEx(IUnknown* source, WCHAR* segmentName,
                                          IUnknown* transition, DWORD flags,
                                          std::int64_t startTime,
                                          IDirectMusicSegmentState** state, IUnknown* from,
                                          IUnknown* audioPath) override;
  HRESULT STDMETHODCALLTYPE StopEx(IUnknown* source, std::int64_t stopTime, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE IsPlaying(IDirectMusicSegment* segment,
                                      IDirectMusicSegmentState* state) override;
  HRESULT STDMETHODCALLTYPE GetTime(REFERENCE_TIME* referenceTime, MUSIC_TIME* musicTime) override;
  HRESULT STDMETHODCALLTYPE GetLatencyTime(REFERENCE_TIME* referenceTime) override;
  HRESULT STDMETHODCALLTYPE AddNotificationType(REFGUID notificationType) override;
  HRESULT STDMETHODCALLTYPE RemoveNotificationType(REFGUID notificationType) override;
  HRESULT STDMETHODCALLTYPE GetNotificationPMsg(DMUS_NOTIFICATION_PMSG** message) override;
  HRESULT STDMETHODCALLTYPE AllocPMsg(ULONG byteCount, DMUS_PMSG** message) override;
  HRESULT STDMETHODCALLTYPE FreePMsg(DMUS_PMSG* message) override;
  HRESULT STDMETHODCALLTYPE SendPMsg(DMUS_PMSG* message) override;
  HRESULT STDMETHODCALLTYPE SetGlobalParam(REFGUID type, void* value, DWORD size) override;
  HRESULT STDMETHODCALLTYPE GetGlobalParam(REFGUID type, void* value, DWORD size) override;

  // Null before InitAudio and after CloseDown.
  Mixer* CurrentMixer() const { return mixer_.get(); }
  // False also when there is no output at all, so a false answer does not prove that a real device
  // is open.
  bool PlaysOnNullOutput() const { return output_ && output_->IsNull(); }

 private:
  // Private, so outside code cannot delete the object or put it on the stack; its life ends in
  // Release through "delete this".
  ~Performance();

  // Mixes what is due and turns ended voices into notifications.
  void Service();
  void Notify(SegmentState* state, DWORD option);
  HRESULT ApplyCurve(const DMUS_CURVE_PMSG& curve);
  // The mixer pointer doubles as the open flag, so setting or resetting mixer_ is what opens or
  // closes the performance for these checks.
  bool IsOpen() const { return mixer_ != nullptr; }

  ReferenceCount references_;
  std::unique_ptr<AudioOutput> output_;
  // Shared, so resetting it here destroys the mixer just when no one else holds it. Declared after
  // output_, it is also destroyed before it.
  std::shared_ptr<Mixer> mixer_;
  bool segmentNotifications_ = false;
  // The pointers are raw: erasing an entry releases nothing, so the code that removes one must
  // also give up its reference.
  std::map<VoiceId, SegmentState*> playing_;  // one reference each
  // The deque does not free what it points to; messages still queued have to be freed before it is
  // cleared.
  std::deque<DMUS_NOTIFICATION_PMSG*> notifications_;
};

}  // namespace platform::directmusic
