// The audio engine on the DirectMusic-like mixer: one performance, one shared
// stereo path per volume group, one segment per resource (loaded through the
// game's own loader), one segment state per play instance, optionally on a
// path of its own for per-instance volume and fade-outs. Ends of playing are
// learnt from the performance's notifications, polled once per frame.
#pragma once

#include "game/audio/KAudioEngine.h"
#include "platform/directmusic/dmusic.h"

// -9600 for 0 and below, else 8000 x log10(volume) truncated, at least -9600.
int VolumeToMillibels(float volume);

class KAudioEngineDM : public KAudioEngine {
 public:
  explicit KAudioEngineDM(HWND mainWindow);
  KAResource* CreateResource(unsigned int id, int group) override;
  ~KAudioEngineDM() override;
  bool Initialize() override;
  bool Shutdown() override;
  void Update() override;
  bool SetMasterVolume(float volume) override;
  bool SetGroupVolume(int group, float volume, unsigned int fadeMilliseconds) override;

  IDirectMusicLoader8* Loader() const { return loader; }
  IDirectMusicPerformance8* Performance() const { return performance; }
  // Null for a group without a path.
  IDirectMusicAudioPath* GroupPath(int group) const;

 private:
  bool CreateGroupPaths();
  bool SetSearchDirectory();
  // Each may be null: Shutdown also runs for an engine never initialised.
  void ReleaseDirectMusic();

  HWND window;
  IDirectMusicLoader8* loader = nullptr;
  IDirectMusicPerformance8* performance = nullptr;
  KTVector<IDirectMusicAudioPath*>* groupPaths = nullptr;
};

class KAPlayInstanceDM : public KAPlayInstance {
 public:
  KAPlayInstanceDM(unsigned int id, IDirectMusicAudioPath* path) : KAPlayInstance(id), ownPath(path) {}
  // Releases the own path and the segment state.
  ~KAPlayInstanceDM() override;
  // Only for instances on a path of their own: sends a channel-volume curve
  // for the group volume times this volume.
  bool SetVolume(KAResource* resource, float newVolume, unsigned int fadeMilliseconds) override;

  KAPlayInstanceDM(const KAPlayInstanceDM&) = delete;
  KAPlayInstanceDM& operator=(const KAPlayInstanceDM&) = delete;

  IDirectMusicSegmentState* segmentState = nullptr;
  IDirectMusicAudioPath* ownPath;
  bool fadingOut = false;
};

class KAResourceDM : public KAResource {
 public:
  KAResourceDM(KAudioEngineDM* owner, unsigned int resourceId, int volumeGroup)
      : KAResource(owner, resourceId, volumeGroup) {}
  ~KAResourceDM() override;
  bool Load(const char* fileName, int loop, int mode, unsigned int fadeOutMilliseconds) override;
  bool Play(unsigned int* outInstanceId, bool ownPath, float startVolume) override;
  bool Stop(unsigned int instance, bool immediate) override;

  bool StopInstanceAt(int index, bool immediate);
  // Removes and deletes the instance of that state; false when none has it.
  bool RemoveInstance(IDirectMusicSegmentState* state);
  bool SendVolumeCurve(IDirectMusicGraph* graph, float gain, unsigned int fadeMilliseconds);

  IDirectMusicSegment8* segment = nullptr;

 private:
  KAudioEngineDM& Engine() const { return *static_cast<KAudioEngineDM*>(engine); }
  KAPlayInstanceDM* InstanceAt(int index) const;
  // Stops instances as the play mode asks; false when a stop failed. Sets
  // keepsPlaying when the mode keeps an instance of this resource instead.
  bool ApplyPlayMode(bool& keepsPlaying);
  bool StopEachOf(KAResource& resource, bool inspectOnly, bool& keepsPlaying);
  IDirectMusicAudioPath* ChoosePath(bool ownPath);
  void WaitUntilStopped();
};
