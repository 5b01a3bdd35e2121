// A stereo audio path (one mix bus of the mixer, removed with the last
// reference) and its graph, through which messages are addressed to it.
#pragma once

#include <memory>

#include "platform/directmusic/dmusic.h"
#include "platform/directmusic/mixer.h"
#include "platform/directmusic/reference_count.h"

namespace platform::directmusic {

class AudioPath final : public IDirectMusicAudioPath {
 public:
  AudioPath(std::shared_ptr<Mixer> mixer, bool active);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override;
  PLATFORM_DM_REFERENCE_COUNTING

  HRESULT STDMETHODCALLTYPE GetObjectInPath(DWORD pChannel, DWORD stage, DWORD buffer,
                                            REFGUID objectClass, DWORD index, REFGUID interfaceId,
                                            void** object) override;
  HRESULT STDMETHODCALLTYPE Activate(BOOL activate) override;
  HRESULT STDMETHODCALLTYPE SetVolume(LONG volume, DWORD fadeMilliseconds) override;

  const Mixer* Owner() const { return mixer_.get(); }
  PathId Id() const { return id_; }

 private:
  ~AudioPath();

  ReferenceCount references_;
  std::shared_ptr<Mixer> mixer_;
  PathId id_;
};

class Graph final : public IDirectMusicGraph {
 public:
  // Holds a reference on the path.
  explicit Graph(AudioPath* path);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override;
  PLATFORM_DM_REFERENCE_COUNTING

  HRESULT STDMETHODCALLTYPE StampPMsg(DMUS_PMSG* message) override;

  AudioPath& Path() const { return *path_; }

 private:
  ~Graph();

  ReferenceCount references_;
  AudioPath* path_;
};

}  // namespace platform::directmusic
