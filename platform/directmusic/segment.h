// The wave segment (a sound loaded from a RIFF WAVE stream, with its repeat
// count) and the segment state that stands for one playing of it.
#pragma once

#include <memory>

#include "platform/directmusic/dmusic.h"
#include "platform/directmusic/mixer.h"
#include "platform/directmusic/reference_count.h"
#include "platform/directmusic/wave_data.h"

namespace platform::directmusic {

class Segment final : public IDirectMusicSegment8, public IDirectMusicObject, public IPersistStream {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override;
  PLATFORM_DM_REFERENCE_COUNTING

  HRESULT STDMETHODCALLTYPE SetRepeats(DWORD repeats) override;
  HRESULT STDMETHODCALLTYPE GetRepeats(DWORD* repeats) override;
  HRESULT STDMETHODCALLTYPE GetLength(MUSIC_TIME* length) override;
  HRESULT STDMETHODCALLTYPE Download(IUnknown* audioPathOrPerformance) override;
  HRESULT STDMETHODCALLTYPE Unload(IUnknown* audioPathOrPerformance) override;

  HRESULT STDMETHODCALLTYPE GetDescriptor(DMUS_OBJECTDESC* descriptor) override;
  HRESULT STDMETHODCALLTYPE SetDescriptor(DMUS_OBJECTDESC* descriptor) override;
  HRESULT STDMETHODCALLTYPE ParseDescriptor(IStream* stream, DMUS_OBJECTDESC* descriptor) override;

  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* classId) override;
  HRESULT STDMETHODCALLTYPE IsDirty() override;
  // A plain RIFF image carries no repeat count, so loading sets it to 0.
  HRESULT STDMETHODCALLTYPE Load(IStream* stream) override;
  HRESULT STDMETHODCALLTYPE Save(IStream* stream, BOOL clearDirty) override;
  HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override;

  // Null until a load succeeded.
  std::shared_ptr<const WaveData> Wave() const { return wave_; }
  DWORD Repeats() const { return repeats_; }

 private:
  ~Segment() = default;

  ReferenceCount references_;
  std::shared_ptr<const WaveData> wave_;
  DWORD repeats_ = 0;
};

class SegmentState final : public IDirectMusicSegmentState {
 public:
  SegmentState(const Segment* segment, VoiceId voice) : segment_(segment), voice_(voice) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override;
  PLATFORM_DM_REFERENCE_COUNTING

  // For comparison only: the state holds no reference on its segment.
  const Segment* PlayedSegment() const { return segment_; }
  VoiceId Voice() const { return voice_; }

 private:
  ~SegmentState() = default;

  ReferenceCount references_;
  const Segment* segment_;
  VoiceId voice_;
};

}  // namespace platform::directmusic
