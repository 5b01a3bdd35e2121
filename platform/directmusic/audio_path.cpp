// Audio paths and their graphs.
#include "platform/directmusic/audio_path.h"

namespace platform::directmusic {

// Exposes one mixer path as a reference-counted object, and a graph that stamps messages for it.
// The path registers with the mixer on construction, passes its id with each later call and
// removes it on destruction. Each graph holds a reference on its path, and each stamped message
// one on its graph, so a pending message keeps the path in the mixer.
AudioPath::AudioPath(std::shared_ptr<Mixer> mixer, bool active)
    : mixer_(std::move(mixer)), id_(mixer_->AddPath(active)) {}

AudioPath::~AudioPath() { mixer_->RemovePath(id_); }

HRESULT AudioPath::QueryInterface(REFIID interfaceId, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!(interfaceId == IID_IUnknown || interfaceId == IID_IDirectMusicAudioPath)) {
    return E_NOINTERFACE;
  }
  *object = static_cast<IDirectMusicAudioPath*>(this);
  AddRef();
  return S_OK;
}

HRESULT AudioPath::GetObjectInPath(DWORD, DWORD stage, DWORD, REFGUID, DWORD index,
                                   REFGUID interfaceId, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (stage != DMUS_PATH_AUDIOPATH_GRAPH || index != 0) return E_NOTIMPL;
  auto* graph = new Graph(this);
  const HRESULT result = graph->QueryInterface(interfaceId, object);
  // Drops the creator's reference: on success the caller's remains, on failure the graph is
  // destroyed and lets go of the path.
  graph->Release();
  return result;
}

HRESULT AudioPath::Activate(BOOL activate) {
  mixer_->ActivatePath(id_, activate != FALSE);
  return S_OK;
}

HRESULT AudioPath::SetVolume(LONG volume, DWORD fadeMilliseconds) {
  mixer_->SetPathVolume(id_, volume, fadeMilliseconds);
  return S_OK;
}

Graph::Graph(AudioPath* path) : path_(path) { path_->AddRef(); }

Graph::~Graph() { path_->Release(); }

HRESULT Graph::QueryInterface(REFIID interfaceId, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!(interfaceId == IID_IUnknown || interfaceId == IID_IDirectMusicGraph)) {
    return E_NOINTERFACE;
  }
  *object = static_cast<IDirectMusicGraph*>(this);
  AddRef();
  return S_OK;
}

HRESULT Graph::StampPMsg(DMUS_PMSG* message) {
  if (message == nullptr) return E_POINTER;
  // Taking the new reference before releasing the old one keeps the count above zero when a
  // message is stamped again with the same graph.
  AddRef();
  if (message->pGraph != nullptr) message->pGraph->Release();
  message->pGraph = this;
  return S_OK;
}

}  // namespace platform::directmusic
