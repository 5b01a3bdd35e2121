// The program-wide state of the game: every variable that more than one part
// of the shell, the gameplay or the effects reads, under one object so that a
// test can put the whole game back to its start values. The members carry the
// names the rest of the game uses; the start values are the program's own.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/templates/KTLinkedP.h"
#include "engine/templates/KTVectorP.h"
#include "game/shell/HighScoresData.h"
#include "platform/win_types.h"

class KGraphicsEngine;
class KInputEngine;
class KAudioEngine;
class KGDirect3DVertexBuffer;
class KTileCollisionManager;
class Hero;
class Actor;
class BonePickup;
class Enemy;
class EffectSprite;
class AmbientActor;
class KGOverlay;
class KGCustomObject;

// The ambient spawner's countdowns (ms) and the engine time of the storm's
// last thunder; all run for the whole program, a course start restarts the
// countdowns only.
struct AmbientSpawnerState {
  int drifterCountdown = 0;
  int flyerCountdown = 0;
  int sparkCountdown = 0;
  int glintCountdown = 0;
  int streakCountdown = 0;
  int lightningCountdown = 0;
  std::uint32_t lastThunderTime = 0;
};

class KHighScoreRow;

// The motion of one letter of the run-end display, pixels and ms.
struct LetterMotion {
  float y = 0.0f;
  float speed = 0.0f;
  float acceleration = 0.0f;
  float limit = 0.0f;
};

struct GameState {
  static constexpr int kSmoothingSamples = 20;

  // Program and window.
  HINSTANCE ModuleInstance = nullptr;
  HWND MainWindow = nullptr;
  char WindowTitle[100] = {};
  char WindowClassName[100] = {};
  FILE* LogFile = nullptr;
  std::uint32_t StartTime = 0;
  bool AppActive = true;
  int MuteDepth = 0;

  // Engines and managers, owned by the game.
  KGraphicsEngine* Engine = nullptr;
  KInputEngine* InputEngine = nullptr;
  KAudioEngine* AudioEngine = nullptr;
  KTileCollisionManager* TileCollisionManager = nullptr;
  Hero* CurrentHero = nullptr;
  Actor* ScreenHero = nullptr;
  KTLinkedP<BonePickup*>* BoneList = nullptr;
  KTVectorP<Enemy*>* EnemyList = nullptr;
  KTLinkedP<EffectSprite*>* EffectList = nullptr;
  KTLinkedP<EffectSprite*>* TileEffectList = nullptr;
  KTLinkedP<AmbientActor*>* AmbientList = nullptr;
  // The engine's sphere, shared by the effects; the frame driver keeps it alive.
  KGDirect3DVertexBuffer* SphereBuffer = nullptr;

  // Options saved in "config.dat".
  bool AccessibleMenus = false;
  bool Acceleration3DOption = true;
  std::uint32_t RefreshRate = 0;
  int MusicVolume = 100;
  int SoundVolume = 100;
  int EffectsLevel = 3;
  bool SmoothScrolling = true;
  int FramerateCap = 0;
  bool FullScreen = true;

  // Run-time switches, not saved.
  bool Acceleration3D = true;
  bool VerticalSync = true;
  bool AntiAliasing = true;
  bool SoundOff = false;
  bool BumpMappingSupported = false;
  int SelectedMusicTrack = 0;

  // Game flow.
  int ScreenMode = 0;
  int TransitionState = -1;
  int TransitionTime = 0;
  int ScreenTime = 0;
  bool Paused = false;
  bool AltHeld = false;
  bool EnterHeld = false;
  bool FullScreenToggleRequested = false;
  int Difficulty = 1;
  bool MarathonMode = false;
  bool UnlimitedTime = false;
  int CourseIndex = 0;
  int TimeLimit = 60;
  bool RunOver = false;
  bool RunTimedOut = false;
  int CourseRow = 1;
  // Play-instance id of the thunder ambience (sound 401), -1 for none.
  int ThunderInstance = -1;
  int TallyTime = 0;
  // The route map of the run: an icon and a frame per position, one marker.
  KGOverlay* RouteMapIcons[15] = {};
  KGOverlay* RouteMapFrames[15] = {};
  KGOverlay* RouteMapMarker = nullptr;
  LetterMotion CompletionLetters[9];
  // The two rows of the time-over display, moved by the run-end tally.
  LetterMotion TimeOverLetters[8];
  // The summary of the ended run.
  int RunBones = 0;
  int RunSeconds = 0;
  std::uint32_t RunRoute = 0;
  int RunCoursesDone = 0;

  // Frame driver.
  std::uint32_t LastFrameTime = 0;
  std::uint32_t MinFrameInterval = 1;
  int ElapsedSamples[kSmoothingSamples] = {};
  int SampleWriteIndex = 0;
  int SampleReadIndex = 0;
  int SampleCount = 0;
  int SampleSum = 0;
  std::uint32_t PreviousElapsed = 1;
  std::uint32_t StepAccumulator = 0;
  int StepTime = 20;
  double InterpolationFraction = 0.0;
  std::uint32_t GameTime = 0;
  int AutoAdvanceDelay = 0;
  bool ButtonHeld = false;
  int ButtonHeldTime = 0;
  int AppliedRefreshRate = 0;
  int CourseIntroTime = 0;
  int BannerPhase = 0;
  float BannerX = 0.0f;
  float BannerSpeed = 0.0f;

  // Input held across steps; cleared whenever the input engine is made anew.
  bool DirectionHeld[4] = {};
  int DirectionRepeatTime[4] = {};
  int LastHorizontalAxis = 0;
  int LastVerticalAxis = 0;
  int ScreenshotCount = 0;

  // Title screen, menus and course selection.
  int MenuPage = 0;
  int MenuCursor = 0;
  int AutoAdvanceTime = 0;
  int HiddenModeCounter = 0;
  int TitleLetterTime = 0;
  unsigned int CurrentMusicInstance = 0xFFFFFFFFu;
  bool BrowseAllTables = false;
  int HighScoreTime = 0;
  int CreditsTime = 0;
  int InitialsCharacter = 0;
  int InitialsCount = 0;
  // The choice the course selection last drew its highlights for.
  int ShownDifficulty = 1;
  int ShownMusicTrack = 0;
  // Per difficulty: a run of it has been completed.
  bool CompletionFlags[3] = {};

  // Ambient decoration of the course being played.
  AmbientSpawnerState AmbientSpawner;
  // The storm's flash, 0 to 1; the draw-tile hooks light layer 10 with it.
  float LightningFlash = 0.0f;
  // The snowfall of the current course, null when it has none.
  KGCustomObject* CourseSnowfall = nullptr;

  // High-score records and their screens, per difficulty.
  KTVector<KHighScoreEntry>* HighScoreTables[kDifficultyCount] = {};
  KTVectorP<KHighScoreRow*>* HighScoreRows[kDifficultyCount] = {};
  KHighScoreRow* LatestRunRows[kDifficultyCount] = {};
  CourseRecord CourseRecords[kDifficultyCount][kCourseRecordCount] = {};
  // The latest finished run of each difficulty, shown without initials.
  KHighScoreEntry LatestRunEntries[kDifficultyCount];
  // The ended run's place in its table, -1 when it does not enter it.
  int NewEntryIndex = -1;
  bool TableAfterRun = false;
  // The table screen's page shown last, -1 right after showing.
  int HighScorePageShown = -1;
  KGOverlay* CourseRecordIcons[kDifficultyCount][15] = {};
  int InitialsAdvanceTime = 0;
  // Where `ScreenHero` was when the finished initials sent it off.
  float HeroFlightX = 0.0f;
  float HeroFlightY = 0.0f;
  // Instructions and ending credits.
  unsigned int InstructionsTime = 0;
  // The ending's pictures of the run's courses, null when not made.
  KGOverlay* EndingPictures[5] = {};
  // The ending's figure on Normal and Hard; on Easy it is `ScreenHero`.
  Actor* EndingActor = nullptr;

  // The run-end display: 0 count not started, 1 counting, 2 done; the
  // critters sent in; the falling pieces' clock (ms); the glitter.
  int TallyCountState = 0;
  bool TallyCrittersSpawned = false;
  int TallyFallerTime = 0;
  KGCustomObject* TallyGlitter = nullptr;
};

extern GameState Game;

// Puts every member of `Game` back to its start value; owned objects are not
// freed, so callers shut the game down first.
void ResetGameState();
