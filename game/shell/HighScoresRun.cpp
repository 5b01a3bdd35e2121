// The end of a run: its records, the file, the play screen taken down and
// the screen that follows.
#include <cstdint>

#include "engine/core/KGOverlay.h"
#include "engine/core/KGTextArea.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/audio/KAudioEngine.h"
#include "game/play/Actor.h"
#include "game/play/BonePickup.h"
#include "game/play/CourseDecoration.h"
#include "game/play/CourseTally.h"
#include "game/play/EffectSprite.h"
#include "game/play/Enemy.h"
#include "game/play/Hero.h"
#include "game/shell/EndingCredits.h"
#include "game/shell/GameState.h"
#include "game/shell/HighScoreTable.h"
#include "game/shell/HighScores.h"
#include "game/shell/InitialsEntry.h"
#include "game/shell/Menus.h"
#include "game/shell/ScreenModes.h"
#include "game/shell/ScreenObjects.h"

namespace {

constexpr int kSoundEffectGroup = 1;
constexpr unsigned int kThunderSound = 401;
constexpr unsigned int kEveryInstance = 0xFFFFFFFFu;
constexpr int kFrontEndLevel = 99;
constexpr int kPyramidCourses = 15;
constexpr int kWholePyramidRun = 5;

void Hide(KGOverlay* overlay) {
  if (overlay != nullptr) overlay->SetVisibility(false);
}

void Hide(KGTextArea* text) {
  if (text != nullptr) text->SetVisibility(false);
}

template <typename List>
void Empty(List* list) {
  if (list != nullptr) list->Clear();
}

// Takes the pointer by reference so the caller's own copy ends up null; a second call then asks
// nothing of the engine.
void DeleteOverlay(KGOverlay*& overlay) {
  if (overlay != nullptr) Game.Engine->DeleteOverlay(&overlay);
  overlay = nullptr;
}

void HidePlayTexts() {
  Game.ThunderInstance = -1;
  Hide(Screens.FrameRateText);
  Hide(Screens.PerformanceText);
  for (KGOverlay* letter : Screens.BannerLettersBottom) Hide(letter);
  for (KGOverlay* letter : Screens.BannerLettersTop) Hide(letter);
  Hide(Screens.CheckpointBanner);
  Game.BannerPhase = 0;
  Hide(Screens.TallyText);
}

void EmptyActorLists() {
  Empty(Game.BoneList);
  Empty(Game.EnemyList);
  Empty(Game.EffectList);
  Empty(Game.TileEffectList);
  Empty(Game.AmbientList);
}

void ShowFrontEndLevel() {
  Game.Engine->SetViewPortLevel(0, kFrontEndLevel);
  Game.Engine->SetCameraPos(0, 0.0, 0.0);
  Game.CourseIndex = 0;
  Game.CourseRow = 1;
  Game.RunOver = false;
}

void DeleteRouteMap() {
  for (KGOverlay*& icon : Game.RouteMapIcons) DeleteOverlay(icon);
  for (KGOverlay*& frame : Game.RouteMapFrames) DeleteOverlay(frame);
  DeleteOverlay(Game.RouteMapMarker);
}

void TakeDownPlayScreen() {
  HidePlayTexts();
  EmptyActorLists();
  ClearCourseDecoration();
  DeleteTallyGlitter();
  // The hero goes here, so whatever reads its course results must run first.
  delete Game.CurrentHero;
  Game.CurrentHero = nullptr;
  ShowFrontEndLevel();
  DeleteRouteMap();
  Hide(Screens.HudPanelLeft);
  Hide(Screens.HudPanelRight);
}

void StopRunSounds() {
  if (Game.AudioEngine == nullptr) return;
  Game.AudioEngine->StopGroup(kSoundEffectGroup, true);
}

void StopThunder() {
  // Passes kEveryInstance rather than Game.ThunderInstance, so it does not depend on that value,
  // which HidePlayTexts resets to -1.
  if (Game.AudioEngine != nullptr && !Game.AudioEngine->Stop(kThunderSound, kEveryInstance)) LogAudioFailure();
}

void RecordRun() {
  const Hero* hero = Game.CurrentHero;
  if (hero != nullptr) {
    // A run with unlimited time goes the marathon's way too, so it never touches the single course
    // records.
    if (Game.MarathonMode || Game.UnlimitedTime) {
      RecordMarathonResult(*hero, Game.Difficulty);
    } else {
      RecordCourseResults(*hero, Game.Difficulty);
    }
  }
  // Saved even without a hero. RankFinishedRun comes later, so this write holds the course records
  // but not yet the run's own table entry.
  SaveHighScoresOrLogFailure();
}

void RankFinishedRun() {
  // -1 stands until RankRun answers, so a marathon or a missing table leads ShowNextScreen past
  // the initials entry.
  Game.NewEntryIndex = -1;
  Game.TableAfterRun = true;
  const KTVector<KHighScoreEntry>* table = Game.HighScoreTables[Game.Difficulty];
  if (Game.MarathonMode || table == nullptr) return;
  Game.NewEntryIndex = RankRun(*table, static_cast<std::uint32_t>(Game.RunBones),
                               static_cast<std::uint32_t>(Game.RunSeconds));
}

// After the whole pyramid the ending comes first; the initials entry or the
// table follows it.
void ShowNextScreen() {
  if (Game.RunCoursesDone == kWholePyramidRun) {
    ShowEndingCredits(true);
  } else if (Game.NewEntryIndex >= 0) {
    ShowInitialsEntry(true);
  } else {
    ShowHighScoreTable(true);
  }
}

}  // namespace

void RecordCourseResults(const Hero& hero, int difficulty) {
  for (int i = 0; i < hero.GetCoursesDone(); ++i) {
    const int n = hero.GetCourseIndex(i);
    // An index outside 0 to 14 is skipped, which also keeps single courses out of the marathon's
    // place 15.
    if (n < 0 || n >= kPyramidCourses) continue;
    const std::uint32_t bones = hero.GetCourseBones(i);
    const auto time = static_cast<std::uint32_t>(hero.GetCourseTime(i));
    CourseRecord& record = Game.CourseRecords[difficulty][n];
    // The packed word keeps collected above available: 0x00120014 is 18 of 20. Time and bones are
    // replaced together, so a record describes one run.
    if (BeatsCourseRecord(record, bones >> 16, time)) record = CourseRecord{time, bones};
  }
  bool everyCourse = true;
  // A nonzero time means a record exists. Since BeatsCourseRecord refuses runs without bones, a
  // course only ever finished with none collected does not count here. The flag is set below but
  // not cleared.
  for (int n = 0; n < kPyramidCourses; ++n) everyCourse = everyCourse && Game.CourseRecords[difficulty][n].time != 0;
  if (everyCourse) Game.CompletionFlags[difficulty] = true;
}

void RecordMarathonResult(const Hero& hero, int difficulty) {
  // Sums compare only over all fifteen courses, so a marathon that stopped earlier leaves the
  // record alone.
  if (hero.GetCoursesDone() != kPyramidCourses) return;
  std::uint32_t collected = 0;
  std::uint32_t available = 0;
  std::uint32_t time = 0;
  for (int i = 0; i < kPyramidCourses; ++i) {
    collected += hero.GetCourseBones(i) >> 16;
    available += hero.GetCourseBones(i) & 0xFFFFu;
    time += static_cast<std::uint32_t>(hero.GetCourseTime(i));
  }
  CourseRecord& record = Game.CourseRecords[difficulty][kMarathonRecord];
  // Both sums must fit in 16 bits: a larger available would run into the collected half.
  if (BeatsCourseRecord(record, collected, time)) record = CourseRecord{time, collected << 16 | available};
}

// Order matters: RecordRun reads the hero, which TakeDownPlayScreen deletes, and RankFinishedRun
// must set NewEntryIndex before ShowNextScreen picks a screen by it. An abandoned run skips the
// records and the ranking and goes straight to the main menu.
void RecordRunResults(bool abandoned) {
  StopRunSounds();
  if (!abandoned) RecordRun();
  StopThunder();
  TakeDownPlayScreen();
  if (abandoned) {
    ShowMainMenu(true);
    return;
  }
  RankFinishedRun();
  ShowNextScreen();
}
