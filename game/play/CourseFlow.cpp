/*
 * Moves a run from course to course. StartCourse either sets up a new run or works out the next
 * course from the side the hero left by, then EnterCourse switches the view, spawns the actors and
 * makes the new hero; a step past the last course goes to EndRun instead. Nearly all state lives
 * in Game, and CourseIndex and CourseRow must name the new course before EnterCourse runs, while
 * the old primary layer is passed along for the camera. Audio failures are only logged; level,
 * overlay and hero failures return false.
 */
#include "game/play/CourseFlow.h"

#include <new>

#include "engine/core/KGLevel.h"
#include "engine/core/KGOverlay.h"
#include "engine/core/KGTextArea.h"
#include "engine/core/KGTileSets.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/audio/KAudioEngine.h"
#include "game/play/AmbientSpawner.h"
#include "game/play/CourseMarkers.h"
#include "game/play/CourseSetUp.h"
#include "game/play/CourseTable.h"
#include "game/play/CourseTally.h"
#include "game/play/Hero.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/CourseSelect.h"
#include "game/shell/GameState.h"
#include "game/shell/Menus.h"
#include "game/shell/ScreenObjects.h"
#include "game/shell/Settings.h"
#include "platform/clock.h"

namespace {

constexpr int kPlayScreen = 4;
constexpr int kThunderSound = 401;
constexpr int kThunderTileSet = 35;
constexpr int kCheckpointSound = 302;
constexpr int kIconSurface = 40;
// The top 64 rows of a course continue into the bottom of the next.
constexpr float kJoinRows = 64.0f;

void LogAudioFailure() { LogError(KGError("Audio Engine: %s", TextOrEmpty(Game.AudioEngine->GetErrorText()))); }

// Without an audio engine this does nothing, and a failed Play is logged without stopping the run.
void PlayLogged(unsigned int soundId, unsigned int* instance, bool ownPath) {
  if (Game.AudioEngine != nullptr && !Game.AudioEngine->Play(soundId, instance, ownPath, 1.0f)) LogAudioFailure();
}

// Null is accepted, so callers need not know which screen objects exist.
void SetShown(KGOverlay* overlay, bool shown) {
  if (overlay != nullptr) overlay->SetVisibility(shown);
}

void SetShown(KGTextArea* text, bool shown) {
  if (text != nullptr) text->SetVisibility(shown);
}

// The loading picture stays at full brightness while the course set loads.
bool StartRun() {
  SetShown(Screens.LoadingPicture, true);
  // Just one of the two zero fades runs: before the frame with Direct3D, after the frame and the
  // pause without it.
  if (Game.Acceleration3D) Game.Engine->CreateGammaFade(0.0f, nullptr);
  Game.Engine->DrawFrame();
  Sleep(20);
  if (!Game.Acceleration3D) Game.Engine->CreateGammaFade(0.0f, nullptr);
  // On failure the loading picture stays up and the fade back to 1 is not started.
  if (!SetUpCourseLevel()) return false;
  SetShown(Screens.LoadingPicture, false);
  Game.Engine->CreateGammaFade(1.0f, nullptr);
  // Play overwrites this marker when it starts an instance. If it is still there afterwards,
  // CurrentMusicInstance keeps its old value.
  unsigned int music = 0xFFFFFFFFu;
  PlayLogged(MusicTrack[Game.SelectedMusicTrack].soundId, &music, true);
  if (music != 0xFFFFFFFFu) Game.CurrentMusicInstance = music;
  SetShown(Screens.HudPanelLeft, true);
  SetShown(Screens.HudPanelRight, true);
  // Reset last, so that the counters start after the loading.
  Game.Engine->ResetPerformanceCounters();
  return true;
}

// Closes the run and copies its totals from the hero into Game. Without a hero the totals keep
// their old values, but the run is still marked over.
void EndRun() {
  Game.RunOver = true;
  Game.TallyTime = 0;
  Game.RunTimedOut = false;
  ResetCourseTally();
  // The letters start 200 apart to the left of the screen: -86, -286 and so on to -1686 for the
  // ninth.
  for (int i = 0; i < 9; ++i) Game.CompletionLetters[i] = LetterMotion{-86.0f - 200.0f * i, 0.36f, 0.00072f, 0.36f};
  Hero* hero = Game.CurrentHero;
  if (hero == nullptr) return;
  // The last course is recorded before the totals below are read from the hero.
  hero->RecordCourseResult(false);
  hero->SetButtonDown(false);
  // Each second left is worth 150 bones: 20 seconds and 300 bones make 3300.
  Game.RunBones = hero->GetTimeLeftSeconds() * 150 + hero->GetBones();
  Game.RunSeconds = hero->GetPlaySeconds();
  Game.RunRoute = hero->GetRouteBits();
  Game.RunCoursesDone = hero->GetCoursesDone();
}

// The camera position that shows the lowest 480 rows: 1520 for a course 2000 pixels high. The
// level and its primary layer must exist.
float BottomCameraY(KGLevel* level) { return static_cast<float>(level->GetLayerPrimary()->GetPixelHeight()) - 480.0f; }

bool ShowNewRunCourse() {
  if (CheckFatal(Game.Engine->SetViewPortLevel(0, Game.CourseIndex))) return false;
  Game.Engine->SetCameraPos(0, 0.0, BottomCameraY(Game.Engine->GetLevel(Game.CourseIndex)));
  return true;
}

// The camera's motion goes on across the change of level without a jump.
bool HandCameraOver(KGLayer* oldPrimary, int step) {
  // Both camera positions are read before SetViewPortLevel puts the new level in the view. The
  // layer's own position can differ from the view port's; without a layer state the view port's
  // serves for both.
  KGViewPort* view = Game.Engine->GetViewPort(0);
  KGLayerViewPortState* state = oldPrimary != nullptr ? oldPrimary->GetViewPortState(view) : nullptr;
  const auto layerY = static_cast<float>(state != nullptr ? state->current.cameraY : view->cameraY);
  const auto viewY = static_cast<float>(view->cameraY);
  if (CheckFatal(Game.Engine->SetViewPortLevel(0, Game.CourseIndex))) return false;
  KGLevel* level = Game.Engine->GetLevel(Game.CourseIndex);
  const float bottom = BottomCameraY(level);
  // With a bottom of 1520 and a layer position of 10 the camera goes to 1520 - 64 + 10 = 1466, the
  // same picture in the new course's rows.
  Game.Engine->SetCameraPos(0, 0.0, bottom - kJoinRows + layerY);
  level->Update(view);
  // The join cancels out and leaves viewY - layerY. With 4 and 10 the level scrolls by -6, the
  // distance the layer still had to go.
  Game.Engine->ScrollLevel(0, 0.0, (bottom - kJoinRows + viewY) - (bottom - kJoinRows + layerY));
  // The side is recorded on the old hero, which must come before EnterCourse builds the new hero
  // from it.
  if (Game.CurrentHero != nullptr) Game.CurrentHero->RecordCourseResult(step == 1);
  return true;
}

bool CreateRouteMapOverlay(KGOverlay** out, int x, int y, int width, int height, int z) {
  return !CheckFatal(Game.Engine->CreateOverlay(out, 0, 0xFFFFFFFF, 0xFFFFFFFF, kIconSurface, x, y, width, height, z, true));
}

void Place(KGOverlay* overlay, int x, int y) {
  overlay->SetAlpha(0);
  overlay->SetLocation(x, y);
}

bool AddRouteMapPosition() {
  // The slot on the map: 0 to 14 in the marathon, the row from 0 to 4 in the pyramid.
  const int n = Game.MarathonMode ? Game.CourseIndex : Game.CourseRow - 1;
  const int k = Game.CourseIndex;
  // The icons lie five to a row on the surface, so course 7 (column 2, row 1) is cut from x 30, y
  // 23.
  if (!CreateRouteMapOverlay(&Game.RouteMapIcons[n], (k % 5) * 13 + 4, (k / 5) * 20 + 3, 13, 15,
                             static_cast<int>(0x80000001u)) ||
      !CreateRouteMapOverlay(&Game.RouteMapFrames[n], 70, 1, 17, 19, 0x7FFFFFFF)) {
    return false;
  }
  // There is one marker for the whole route, created on first use and then moved; icons and frames
  // are created for each course.
  if (Game.RouteMapMarker == nullptr && !CreateRouteMapOverlay(&Game.RouteMapMarker, 72, 23, 13, 15, 0x7FFFFFFF)) {
    return false;
  }
  Place(Game.RouteMapIcons[n], 30 + 20 * n, 450);
  // The frame is 17 by 19 around a 13 by 15 icon, so it starts 2 pixels further left and up.
  Place(Game.RouteMapFrames[n], 28 + 20 * n, 448);
  Place(Game.RouteMapMarker, 30 + 20 * n, 450);
  Game.RouteMapMarker->SetVisibility(true);
  Game.CourseIntroTime = -1500;
  return true;
}

void ApplyTileSetSettings() {
  KGLayer* layer0 = Game.Engine->GetLevel(Game.CourseIndex)->GetLayer(0);
  // -1 stands for no tile set; it is not the thunder set, and it gets the default back colour.
  const int tileSet = layer0 != nullptr && layer0->GetTileSet() != nullptr ? layer0->GetTileSet()->GetInternalID() : -1;
  Game.ThunderInstance = -1;
  if (Game.AudioEngine != nullptr) {
    if (tileSet == kThunderTileSet) {
      unsigned int thunder = 0xFFFFFFFFu;
      if (!Game.AudioEngine->Play(kThunderSound, &thunder, true, 1.0f)) LogAudioFailure();
      Game.ThunderInstance = static_cast<int>(thunder);
    } else if (!Game.AudioEngine->Stop(kThunderSound, 0xFFFFFFFFu)) {
      LogAudioFailure();
    }
  }
  Game.Engine->SetBackBufferColor(CourseBackColor(tileSet));
}

void StartCheckpointBanner() {
  Game.BannerX = -196.0f;
  Game.BannerPhase = 1;
  Game.BannerSpeed = 0.5f;
  PlayLogged(kCheckpointSound, nullptr, false);
}

// The order matters: the view moves to the new level first, the actors are spawned from
// Game.CourseIndex, and only then does the new hero replace the old.
bool EnterCourse(int step, KGLayer* oldPrimary) {
  SetShown(Screens.FrameRateText, false);
  SetShown(Screens.PerformanceText, false);
  ResetAmbientSpawner();
  if (step == 0 ? !ShowNewRunCourse() : !HandCameraOver(oldPrimary, step)) return false;
  SpawnCourseActors();
  Game.ScreenMode = kPlayScreen;
  ShowMainMenu(false);
  ShowOptionsMenu(false);
  ShowCourseSelect(false);
  // The constructor receives the old hero before the assignment replaces the pointer. Plain new
  // would throw, so nothrow is what makes the null test below work.
  Game.CurrentHero = new (std::nothrow) Hero(Game.CurrentHero, Game.CourseIndex);
  if (Game.CurrentHero == nullptr) {
    FatalError("Failed To Create The Hero", "Fatal Error");
    return false;
  }
  if (!AddRouteMapPosition()) return false;
  ApplyTileSetSettings();
  if (step != 0) StartCheckpointBanner();
  return true;
}

}  // namespace

// Row r holds r courses, so adding the row leads to the lower left one and one more to the lower
// right. Course 4 in row 3 leads to 7 or 8 in row 4; from row 5 either side gives 15 or more.
CourseStep NextCourse(int index, int row, int step, bool marathon) {
  if (marathon) return {index + 1, row};
  return {index + row + (step == 1 ? 1 : 0), row + 1};
}

// Replays the route from the summit of the pyramid. With only bit 31 set and k = 2, a right step
// leads from 0 to 2 and a left step to 4.
int RouteCourseIndex(unsigned int routeBits, int k) {
  CourseStep course{0, 1};
  for (int left = 0; left < k; ++left) {
    const bool right = ((routeBits >> (31 - left)) & 1u) != 0;
    course = NextCourse(course.courseIndex, course.courseRow, right ? 1 : -1, false);
  }
  return course.courseIndex;
}

unsigned int CourseBackColor(int tileSetId) {
  constexpr unsigned int kColors[] = {0x0094FF, 0x0185FF, 0x010149, 0xE98DCE, 0x89ABE3, 0x0179FF, 0xA6B6AA, 0x013EE9,
                                      0x9DCFD9, 0x000001, 0x000001, 0x0187F7, 0x019DFF, 0x02E5F3, 0x03012B};
  // Ids 21 to 35 match the fifteen entries in order, so 24 takes the fourth. The range test also
  // catches -1.
  return tileSetId >= 21 && tileSetId <= 35 ? kColors[tileSetId - 21] : 0x0094FF;
}

bool StartCourse(int step) {
  KGLayer* oldPrimary = nullptr;
  if (step == 0) {
    if (!StartRun()) return false;
  } else {
    KGLevel* current = Game.Engine->GetLevel(Game.CourseIndex);
    // Fetched while CourseIndex still names the course being left.
    oldPrimary = current != nullptr ? current->GetLayerPrimary() : nullptr;
    const CourseStep played{Game.CourseIndex, Game.CourseRow};
    const CourseStep next = NextCourse(Game.CourseIndex, Game.CourseRow, step, Game.MarathonMode);
    // The end of a run is a success: the played course stays current and true is returned.
    if (next.courseIndex >= kCourseCount) {
      EndRun();
      Game.CourseIndex = played.courseIndex;
      Game.CourseRow = played.courseRow;
      return true;
    }
    Game.CourseIndex = next.courseIndex;
    Game.CourseRow = next.courseRow;
  }
  return EnterCourse(step, oldPrimary);
}
