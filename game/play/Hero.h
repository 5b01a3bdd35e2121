// The winged dog the player steers, one object per course. Besides its
// sprite and its moves through the tile map it carries the state of the
// whole run: the clock, the bone score, the route through the pyramid, the
// results of the finished courses and the HUD's two rolling numbers. The
// hero of the next course takes the run over from this one.
#pragma once

#include <cstdint>

#include "engine/templates/KTVector.h"
#include "game/play/Actor.h"
#include "game/play/HeroMotionRules.h"

class KGTextArea;

class Hero : public Actor {
 public:
  static constexpr int kObjectTemplate = 0;

  // A new run without a previous hero; else the run goes on and the
  // previous hero is deleted.
  Hero(Hero* previous, int levelId);
  ~Hero() override;

  void BeforeMove() override { pushedThisUnitStep_ = false; }
  void AfterMove() override;
  void OnTileCollision(KTileCollisionInfo* info) override;

  void Update(int ms);
  void SetButtonDown(bool down);
  void RecordCourseResult(bool exitRight);

  double* OnTileContact(KTileContactInfo* info);
  void CheckPickups();
  void CheckEnemyHits();

  int GetTimeLeft() const { return timeLeft_; }
  int GetTimeLeftSeconds() const;
  int GetPlaySeconds() const { return playTime_ / 1000; }
  int GetBones() const;
  std::uint32_t GetRouteBits() const { return routeBits_; }
  int GetCoursesDone() const { return coursesDone_; }
  int GetCourseIndex(int i) const;
  int GetCourseTime(int i) const { return courseTimes_.Get(i); }
  std::uint32_t GetCourseBones(int i) const { return static_cast<std::uint32_t>(courseBones_.Get(i)); }

  // State the screens and the tests read.
  double GetVx() const { return vx_; }
  double GetVy() const { return vy_; }
  void SetVx(double vx) { vx_ = vx; }
  int GetFlapTimer() const { return flapTimer_; }
  int GetFacing() const { return facing_; }
  bool IsClockStarted() const { return clockStarted_; }
  int GetShownSeconds() const { return shownSeconds_; }
  int GetShownBones() const { return shownBoneScore_; }
  int GetProtectionTimer() const { return protectionTimer_; }
  int GetBonesCollected() const { return bonesCollected_; }
  int GetBonesAvailable() const { return bonesAvailable_; }
  KGTextArea* GetBonesText() const { return bonesText_; }
  KGTextArea* GetSecondsText() const { return secondsText_; }

 private:
  void StartNewRun(int levelId);
  void TakeOverRun(Hero* previous);
  void SetUpColliderAndHud();
  void StartFlap();
  hero_motion::Thrust ThrustState() const;
  void KeepThrust(const hero_motion::Thrust& thrust);
  void ApplyThrust(int ms);
  void TakeOff();
  void Land();
  void UpdateHorizontalSpeed(int ms, float vxBeforeMove);
  void KeepAnimationsUp();
  void RunIdleAnimations(int ms);
  void FollowWithCamera(int ms);
  void RunClock(int ms);
  void RollHud(int ms);
  void WriteHud();
  void SetItemFlip(int itemId, bool flip, bool children);
  bool GetItemFlip(int itemId);
  void ToggleItemFlip(int itemId);
  void SpawnSparkle(const KTileContactInfo& info, int direction);
  void HighlightPushCell(const KTileContactInfo& info, int direction);
  void SpawnBoneEffects(Actor* bone);
  void SpawnHitEffects(Actor* enemy);
  static void PlaySound(unsigned int soundId, bool ownPath = false);
  void AddEffect(int templateId, int levelId, float x, float y, double heading);

  KGTextArea* bonesText_ = nullptr;
  KGTextArea* secondsText_ = nullptr;
  KTVector<int> courseTimes_{4};
  KTVector<int> courseBones_{4};
  int timeLeft_ = 0;
  int playTime_ = 0;
  int boneScore_ = 0;
  std::uint32_t routeBits_ = 0;
  int coursesDone_ = 0;
  int shownSeconds_ = 0;
  int secondsRollTimer_ = -1;
  int shownBoneScore_ = 0;
  int boneRollTimer_ = -1;
  int lastStepLength_ = 0;
  bool buttonHeld_ = false;
  double vx_ = 0.0;
  double vy_ = 0.0;
  int flapTimer_ = 1000;
  bool pushedThisUnitStep_ = false;
  int pushRow_ = 0;
  bool contactThisUpdate_ = false;
  int facing_ = 0;
  int item1Side_ = 0;
  int item1Timer_ = 1000;
  int longItem1Timer_ = 15000;
  int item0TurnTimer_ = 1000;
  int item0LookTimer_ = 1000;
  bool turnedAtLook_ = false;
  int protectionTimer_ = 0;
  double sparkleTimer_ = 0.0;
  bool clockStarted_ = false;
  int fallAwayTimer_ = -1;
  int bonesAvailable_ = 0;
  int bonesCollected_ = 0;
  int courseTime_ = 0;
};
