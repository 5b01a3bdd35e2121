// The game's audio engine model: a registry of sounds and music (resources)
// by the game's numeric ids, each in a volume group and played any number of
// times as play instances; master and group volumes; and the error text the
// game reads after a failed call. The sound system behind it is a subclass.
#pragma once

#include "engine/templates/KTVector.h"
#include "engine/templates/KTVectorP.h"

class KAudioEngine;
class KAResource;

// What Play does about instances already playing before it starts one.
enum KAPlayModeType : int {
  KAPlayModeOverlap = 0,         // nothing: instances overlap freely
  KAPlayModeStopGroup = 1,       // stops the whole group, this resource included
  KAPlayModeExclusiveGroup = 2,  // stops the rest of the group; keeps playing itself
  KAPlayModeRestart = 3,         // stops this resource's instances
  KAPlayModeNoOverlap = 4,       // keeps playing itself, else starts
};

inline constexpr unsigned int kAllInstances = 0xFFFFFFFF;
inline constexpr int kAudioGroupCount = 4;

class KAPlayInstance {
 public:
  KAPlayInstance() = default;
  explicit KAPlayInstance(unsigned int id) : instanceId(id) {}
  virtual ~KAPlayInstance() = default;
  // Stores a volume of 0.0 .. 1.0; false for no resource or a volume outside.
  virtual bool SetVolume(KAResource* resource, float newVolume, unsigned int fadeMilliseconds);
  virtual bool ApplyVolume(KAResource* resource, unsigned int fadeMilliseconds);

  // Orders by instance id; 0 when either is null.
  static int CompareByID(void* a, void* b);

  unsigned int instanceId = 0;
  float volume = 1.0f;
};

class KAResource {
 public:
  KAResource(KAudioEngine* owner, unsigned int resourceId, int volumeGroup);
  virtual ~KAResource();
  virtual bool Load(const char* fileName, int loop, int mode, unsigned int fadeOutMilliseconds);
  virtual bool Play(unsigned int* outInstanceId, bool ownPath, float startVolume);
  virtual bool Stop(unsigned int instance, bool immediate);

  // Orders by resource id; 0 when either is null.
  static int CompareByID(void* a, void* b);

  // The index of the instance with that id, -1 when none.
  int FindInstance(unsigned int instance) const;

  KAudioEngine* engine;
  unsigned int id;
  int group;
  int loopSetting = 0;
  int playMode = 0;
  unsigned int fadeOutTime = 0;
  KTVectorP<KAPlayInstance*>* instances;
  unsigned int nextInstanceId = 0;
};

class KAudioEngine {
 public:
  KAudioEngine();
  virtual KAResource* CreateResource(unsigned int id, int group);
  virtual ~KAudioEngine();
  virtual bool Initialize();
  virtual bool Shutdown();
  virtual void Update();
  virtual bool SetMasterVolume(float volume);
  virtual bool SetGroupVolume(int group, float volume, unsigned int fadeMilliseconds);
  virtual bool SetInstanceVolume(unsigned int resourceId, unsigned int instanceId, float volume,
                                 unsigned int fadeMilliseconds);

  KAudioEngine(const KAudioEngine&) = delete;
  KAudioEngine& operator=(const KAudioEngine&) = delete;

  const char* GetErrorText() const { return errorText; }
  // Keeps a copy; null leaves no text.
  void SetErrorText(const char* text);
  // Sets the text on the error sink and answers false.
  bool Fail(const char* text);
  float GetGroupVolume(int group) const;

  bool AddResource(unsigned int id, const char* fileName, int group, int loopSetting, int playMode,
                   unsigned int fadeOutMilliseconds);
  bool Play(unsigned int id, unsigned int* outInstanceId, bool ownPath, float volume);
  bool Stop(unsigned int id, unsigned int instanceId);
  bool StopGroup(int group, bool immediate);

  // The first resource with that id, null when none.
  KAResource* FindResource(unsigned int id) const;
  int NumResources() const { return resources != nullptr ? resources->NumItems() : 0; }
  KAResource* GetResource(int index) const { return resources->Get(index); }
  bool IsInitialized() const { return initialised; }

 protected:
  bool initialised = false;
  char* errorText = nullptr;
  KAudioEngine* errorSink;
  float masterVolume = 1.0f;
  KTVector<float>* groupVolumes;
  KTVectorP<KAResource*>* resources = nullptr;
};
