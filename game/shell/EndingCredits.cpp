/*
 * Plays the ending as a function of one clock, `Game.CreditsTime`. `ShowEndingCredits(true)`
 * resets the clock, loads the pictures, makes the figure and starts the music; each update then
 * sets text, positions and alphas anew from the time alone. The page timing and the faded text
 * come from the EndingCreditsPages functions. `ShowEndingCredits(false)` deletes the pictures and
 * figures and must follow, since they are held by raw pointers in `Game`.
 */
#include "game/shell/EndingCredits.h"

#include <climits>
#include <cstdio>

#include "engine/core/KGOverlay.h"
#include "engine/core/KGSpriteInstances.h"
#include "engine/core/KGTextArea.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/audio/KAudioEngine.h"
#include "game/play/Actor.h"
#include "game/play/CourseFlow.h"
#include "game/play/TileSets.h"
#include "game/shell/EndingCreditsPages.h"
#include "game/shell/GameState.h"
#include "game/shell/ScreenModes.h"
#include "game/shell/ScreenObjects.h"

namespace {

constexpr int kPictureCount = 5;
// The pictures use surfaces 10000 to 10004; loading and removal both count from here and must
// agree.
constexpr int kFirstPictureSurface = 10000;
constexpr int kPictureWidth = 300;
constexpr int kPictureHeight = 200;
constexpr std::uint32_t kNoColourKey = 0xFFFFFFFFu;
constexpr unsigned int kCreditsMusicSound = 1;
constexpr unsigned int kNoInstance = 0xFFFFFFFFu;
constexpr float kFigureX = 320.0f;
constexpr float kFigureY = 320.0f;
constexpr int kHeroTemplate = 0;
constexpr int kNormalFigureTemplate = 2000;
constexpr int kHardFigureTemplate = 2001;
constexpr int kEasy = 0;
constexpr int kNormal = 1;
constexpr int kTitleFadeStart = 1500;
constexpr int kTitleFade = 500;

// Takes the pointer by reference so that the owner's copy becomes null; a second call then deletes
// nothing.
template <typename T>
void DeleteAndClear(T*& object) {
  delete object;
  object = nullptr;
}

// The route's course index picks the letter, so index 2 loads "stageC.png". The picture is stored
// only once both the surface and the overlay exist; a surface left without an overlay is still
// removed by `HideEndingObjects`.
bool LoadEndingPicture(int k) {
  char path[48];
  std::snprintf(path, sizeof path, "Data\\Source\\Credits\\stage%c.png", 'A' + RouteCourseIndex(Game.RunRoute, k));
  const int surface = kFirstPictureSurface + k;
  if (Game.Engine->LoadBitmapToSurface(path, surface, 0, 0, kNoColourKey).IsError()) return false;
  KGOverlay* picture = nullptr;
  if (Game.Engine->CreateOverlay(&picture, 0, KGBindNoneOnTop, KGBindNoneOnTop, surface, 0, 0, kPictureWidth,
                                 kPictureHeight, INT_MAX, true).IsError()) {
    return false;
  }
  picture->SetVisibility(false);
  Game.EndingPictures[k] = picture;
  return true;
}

// A picture that cannot be had ends the loading; its pages show none.
void LoadEndingPictures() {
  for (int k = 0; k < kPictureCount; ++k) {
    if (!LoadEndingPicture(k)) return;
  }
}

// The figure starts at alpha 0 and stays unseen until `ShowPictureOf` fades it in on the last
// page.
Actor* MakeFigure(int objectTemplate) {
  auto* figure = new Actor(objectTemplate, kPlaceholderLevel, -1);
  figure->SetPosition(kFigureX, kFigureY);
  if (figure->GetSpriteInstance() != nullptr) figure->GetSpriteInstance()->SetAlpha(0);
  return figure;
}

// The hound on Easy; the harder runs end beside a figure of their own.
void MakeEndingFigure() {
  // On Easy the figure takes the place of `ScreenHero` and `EndingActor` is left alone;
  // `EndingFigure` relies on that one being null here.
  if (Game.Difficulty == kEasy) {
    DeleteAndClear(Game.ScreenHero);
    Actor* hound = MakeFigure(kHeroTemplate);
    for (int item : {0, 1, 2}) hound->UseAnimSequence(item, 1);
    hound->RunAnimSequence(0, 0);
    hound->RunAnimSequence(2, 0);
    Game.ScreenHero = hound;
    return;
  }
  DeleteAndClear(Game.EndingActor);
  Game.EndingActor = MakeFigure(Game.Difficulty == kNormal ? kNormalFigureTemplate : kHardFigureTemplate);
  Game.EndingActor->RunAnimSequence(0, 0);
}

// A failure to play is logged and the credits run on without music. Without an audio engine the
// current instance id stays as it was.
void StartCreditsMusic() {
  if (Game.AudioEngine == nullptr) return;
  unsigned int instance = kNoInstance;
  if (!Game.AudioEngine->Play(kCreditsMusicSound, &instance, true, 1.0f)) LogAudioFailure();
  Game.CurrentMusicInstance = instance;
}

// The overlays go before the surfaces they were created from. `ScreenHero` is deleted on every
// difficulty, not just on Easy.
void HideEndingObjects() {
  for (KGOverlay*& picture : Game.EndingPictures) Game.Engine->DeleteOverlay(&picture);
  for (int k = 0; k < kPictureCount; ++k) Game.Engine->RemoveUserSurface(kFirstPictureSurface + k);
  DeleteAndClear(Game.ScreenHero);
  DeleteAndClear(Game.EndingActor);
  Screens.EndingText->SetVisibility(false);
}

void ShowOpeningTitle(int t) {
  KGTextArea* text = Screens.EndingText;
  text->ClearText();
  text->SetTextUnformatted(0, "^CB0D0FF^Credits");
  text->SetLocation(KGPointReal(320, 240));
  text->SetVertAlign(KGTextAreaAlignCenter);
  // Full until 1500 ms, then falling: at 1750 ms it is 250 / 500 * 255 = 127.5, cut to 127. The
  // caller passes only times below 2000, which keeps the value within a byte.
  const double alpha = t < kTitleFadeStart ? 255.0 : (kEndingPagesStart - t) / static_cast<double>(kTitleFade) * 255.0;
  text->SetDefaultAlpha(static_cast<std::uint8_t>(alpha));
}

Actor* EndingFigure() { return Game.EndingActor != nullptr ? Game.EndingActor : Game.ScreenHero; }

// Picture k belongs to page k, so on the last page, 5, no index matches and all pictures are
// hidden. Pictures that failed to load are null and skipped.
void ShowPictureOf(const EndingMoment& at) {
  const std::uint8_t alpha = EndingPictureAlpha(at);
  for (int k = 0; k < kPictureCount; ++k) {
    KGOverlay* picture = Game.EndingPictures[k];
    if (picture == nullptr) continue;
    picture->SetVisibility(k == at.page);
    if (k != at.page) continue;
    picture->SetLocation(EndingPageAt(at.page).pictureX, EndingPageAt(at.page).pictureY);
    picture->SetAlpha(alpha);
  }
  Actor* figure = EndingFigure();
  if (at.page == kEndingFigurePage && figure != nullptr && figure->GetSpriteInstance() != nullptr) {
    figure->GetSpriteInstance()->SetAlpha(alpha);
  }
}

void ShowPage(const EndingMoment& at) {
  const EndingPage& page = EndingPageAt(at.page);
  ShowPictureOf(at);
  KGTextArea* text = Screens.EndingText;
  text->SetVertAlign(page.vertical);
  text->ClearText();
  text->SetLocation(KGPointReal(page.textX, page.textY));
  // Undoes the fade of the opening title, which leaves a low default alpha behind; the page's own
  // fades are written into its text as escapes.
  text->SetDefaultAlpha(255);
  text->SetTextUnformatted(0, EndingPageText(at).c_str());
}

}  // namespace

void ShowEndingCredits(bool show) {
  Game.Engine->SetBackBufferColor(0);
  if (!show) {
    HideEndingObjects();
    return;
  }
  Game.ScreenMode = kScreenEnding;
  // `UpdateCreditsScroll` counts on the same clock, so it may hold an old time here.
  Game.CreditsTime = 0;
  LoadEndingPictures();
  MakeEndingFigure();
  StartCreditsMusic();
  Screens.EndingText->SetVisibility(true);
}

void UpdateEndingCredits(int ms) {
  Game.CreditsTime += ms;
  const int t = Game.CreditsTime;
  if (t < kEndingPagesStart) {
    ShowOpeningTitle(t);
  } else if (t < kEndingPagesEnd) {
    // At 15000 ms the pages have run for 13000 ms, which is page 2, 334 ms in, with pages of 6333
    // ms.
    ShowPage(EndingMomentAt(t - kEndingPagesStart));
  } else if (TransitionIdle()) {
    StartTransition(kTransitionEndingDone);
  }
}
