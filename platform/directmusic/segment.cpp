// Segment loading and its interface faces; the segment state's identity.
#include "platform/directmusic/segment.h"

namespace platform::directmusic {

// Answers a segment's COM calls from one pointer, wave_, which stays null until Load has parsed a
// stream. Until then GetLength gives 0 and Download fails. A successful QueryInterface adds a
// reference that the caller must release, while a failed one leaves the caller's pointer null.
HRESULT Segment::QueryInterface(REFIID interfaceId, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // The class has three interface bases, each with its own IUnknown part, so the casts pick
  // different addresses. COM compares objects by their IUnknown pointer, so that id must keep
  // giving the same base.
  if (interfaceId == IID_IUnknown || interfaceId == IID_IDirectMusicSegment8) {
    *object = static_cast<IDirectMusicSegment8*>(this);
  } else if (interfaceId == IID_IDirectMusicObject) {
    *object = static_cast<IDirectMusicObject*>(this);
  } else if (interfaceId == IID_IPersistStream) {
    *object = static_cast<IPersistStream*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

HRESULT Segment::SetRepeats(DWORD repeats) {
  repeats_ = repeats;
  return S_OK;
}

HRESULT Segment::GetRepeats(DWORD* repeats) {
  if (repeats == nullptr) return E_POINTER;
  *repeats = repeats_;
  return S_OK;
}

// Multiplies before dividing: 22050 frames at 44100 Hz give half of kMusicTicksPerSecond, where
// dividing first would give 0. Repeats are not counted in.
HRESULT Segment::GetLength(MUSIC_TIME* length) {
  if (length == nullptr) return E_POINTER;
  *length = wave_ ? MUSIC_TIME(wave_->Frames() * kMusicTicksPerSecond / wave_->rate) : 0;
  return S_OK;
}

// The samples are in memory from the load on; there is nothing to send.
HRESULT Segment::Download(IUnknown*) { return wave_ ? S_OK : E_FAIL; }

HRESULT Segment::Unload(IUnknown*) { return S_OK; }

HRESULT Segment::GetDescriptor(DMUS_OBJECTDESC* descriptor) {
  if (descriptor == nullptr) return E_POINTER;
  // Marks the class id as the one valid field; the others keep whatever the caller had in them.
  descriptor->dwValidData = DMUS_OBJ_CLASS;
  descriptor->guidClass = CLSID_DirectMusicSegment;
  return S_OK;
}

HRESULT Segment::SetDescriptor(DMUS_OBJECTDESC*) { return E_NOTIMPL; }

HRESULT Segment::ParseDescriptor(IStream*, DMUS_OBJECTDESC*) { return E_NOTIMPL; }

HRESULT Segment::GetClassID(CLSID* classId) {
  if (classId == nullptr) return E_POINTER;
  *classId = CLSID_DirectMusicSegment;
  return S_OK;
}

HRESULT Segment::IsDirty() { return S_FALSE; }

HRESULT Segment::Load(IStream* stream) {
  if (stream == nullptr) return E_POINTER;
  // Parsing fills a fresh object, so a failed load leaves the earlier sound and repeat count as
  // they were, and holders of the old wave keep it unchanged.
  auto wave = std::make_shared<WaveData>();
  const HRESULT result = ReadRiffWave(*stream, *wave);
  if (FAILED(result)) return result;
  wave_ = std::move(wave);
  repeats_ = 0;
  return S_OK;
}

HRESULT Segment::Save(IStream*, BOOL) { return E_NOTIMPL; }

HRESULT Segment::GetSizeMax(ULARGE_INTEGER*) { return E_NOTIMPL; }

HRESULT SegmentState::QueryInterface(REFIID interfaceId, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!(interfaceId == IID_IUnknown || interfaceId == IID_IDirectMusicSegmentState)) {
    return E_NOINTERFACE;
  }
  *object = static_cast<IDirectMusicSegmentState*>(this);
  AddRef();
  return S_OK;
}

}  // namespace platform::directmusic
