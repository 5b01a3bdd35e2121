/*
 * Runs the screen where one button spells three initials. The text line of the prompt is the
 * entry's only store: ReadEntry takes it out, a press or the blink changes it, and WriteEntry puts
 * it back, while Game.InitialsCount marks the position and Game.InitialsCharacter the choice.
 * ShowInitialsEntry must reset all three before updates and presses arrive. The third character
 * commits the entry and starts the transition away.
 */
#include "game/shell/InitialsEntry.h"

#include <cstring>

#include "engine/core/KGOverlay.h"
#include "engine/core/KGTextArea.h"
#include "game/audio/KAudioEngine.h"
#include "game/play/Actor.h"
#include "game/shell/EndingCredits.h"
#include "game/shell/GameState.h"
#include "game/shell/HighScoreTable.h"
#include "game/shell/HighScores.h"
#include "game/shell/Menus.h"
#include "game/shell/ScreenModes.h"
#include "game/shell/ScreenObjects.h"

namespace {

constexpr int kEntryLine = 1;
constexpr int kInitials = 3;
constexpr int kDeleteSign = 36;
constexpr int kCharacters = 37;
constexpr int kLetters = 26;
constexpr int kAdvanceEvery = 400;
constexpr int kBlinkPeriod = 400;
constexpr unsigned int kHighScoreMusic = 2;
constexpr int kFrontEndLevel = 99;
constexpr int kHeroItem = 2;
constexpr int kHeroSequence = 3;

// The three characters of the entry line, "___" while it has fewer.
void ReadEntry(char entry[kInitials]) {
  std::memcpy(entry, "___", kInitials);
  const char* line = Screens.InitialsPrompt->GetText(kEntryLine);
  if (line != nullptr && std::strlen(line) == kInitials) std::memcpy(entry, line, kInitials);
}

void WriteEntry(const char entry[kInitials]) { Screens.InitialsPrompt->SetText(kEntryLine, "%.3s", entry); }

void StartHighScoreMusic() {
  if (Game.RunTimedOut || Game.AudioEngine == nullptr) return;
  unsigned int instance = 0xFFFFFFFFu;
  if (!Game.AudioEngine->Play(kHighScoreMusic, &instance, true, 1.0f)) LogAudioFailure();
  // The current music instance changes only when Play handed one back, so a failed start keeps the
  // old value.
  if (instance != 0xFFFFFFFFu) Game.CurrentMusicInstance = instance;
}

void CreateScreenHero() {
  delete Game.ScreenHero;
  Game.ScreenHero = new Actor(0, kFrontEndLevel, -1);
  Game.ScreenHero->UseAnimSequence(kHeroItem, kHeroSequence);
  Game.ScreenHero->RunAnimSequence(kHeroItem, 0);
}

void BlinkEntryPosition() {
  const char* line = Screens.InitialsPrompt->GetText(kEntryLine);
  if (Game.InitialsCount >= kInitials || line == nullptr || std::strlen(line) != kInitials) return;
  char entry[kInitials];
  ReadEntry(entry);
  // One period is 400 ms: at ScreenTime 650 the remainder is 250, past the half, so '`' shows
  // instead of '_'.
  entry[Game.InitialsCount] = Game.ScreenTime % kBlinkPeriod < kBlinkPeriod / 2 ? '_' : '`';
  WriteEntry(entry);
}

void AdvanceAccessibleSelection(int ms) {
  if (!Game.AccessibleMenus || Game.AutoAdvanceDelay != 0) return;
  Game.InitialsAdvanceTime += ms;
  // Leftover time carries over: 900 ms from zero gives two steps and keeps 100.
  while (Game.InitialsAdvanceTime >= kAdvanceEvery) {
    Game.InitialsAdvanceTime -= kAdvanceEvery;
    Game.InitialsCharacter = (Game.InitialsCharacter + 1) % kCharacters;
    PlayGameSound(kMenuChangeSound);
  }
}

void CommitEntry(const char entry[kInitials]) {
  EnterNewTableEntry(entry);
  if (Game.ScreenHero != nullptr) {
    Game.HeroFlightX = Game.ScreenHero->GetX();
    Game.HeroFlightY = Game.ScreenHero->GetY();
  }
  StartTransition(kTransitionInitialsDone);
}

}  // namespace

// Places the hero under a row of characters 20 apart, centred on the header: 26 letters, then ten
// digits and the delete sign. For selected = 27 the row is 1 and the column 1, so x = header x -
// 105 + 5 + 20 and y = header y + 314.
HeroSpot InitialsHeroSpot(int selected) {
  const int row = selected / kLetters;
  const int n = row == 0 ? kLetters : 11;
  const int column = selected - kLetters * row;
  const auto x = static_cast<int>(Screens.InitialsHeader->x) - (20 * n - 10) / 2 + 5 + 20 * column;
  const double y = Screens.InitialsHeader->y + 125 + 64 + 125 * row;
  return {static_cast<float>(x), static_cast<float>(y)};
}

// At t = 0 lift is -0.2 and its square cancels the 0.04, so the flight starts at x0. The hero
// first swings right, by 25.6 at about 83 ms, then left, reaching x0 - 614.4 and y0 - 128 at 500
// ms.
HeroSpot InitialsFlightSpot(float x0, float y0, int t) {
  const float u = static_cast<float>(t) / 500.0f;
  const float lift = 1.2f * u - 0.2f;
  return {x0 - 640.0f * (lift * lift - 0.04f), y0 - 128.0f * u};
}

void ShowInitialsEntry(bool show) {
  if (!show) {
    delete Game.ScreenHero;
    Game.ScreenHero = nullptr;
    Screens.HighScoreBackground->SetVisibility(false);
    Screens.InitialsHeader->SetVisibility(false);
    Screens.InitialsPrompt->SetVisibility(false);
    return;
  }
  ShowMainMenu(false);
  ShowOptionsMenu(false);
  ShowHighScoreTable(false);
  ShowEndingCredits(false);
  Game.ScreenMode = kScreenInitials;
  Game.ScreenTime = 0;
  Game.InitialsAdvanceTime = 0;
  Game.InitialsCount = 0;
  Game.InitialsCharacter = 0;
  Screens.InitialsHeader->SetDefaultAlpha(255);
  Screens.InitialsPrompt->SetDefaultAlpha(255);
  WriteEntry("___");
  CreateScreenHero();
  Screens.HighScoreBackground->SetLocation(0, 0);
  Screens.HighScoreBackground->InvalidateState();
  StartHighScoreMusic();
  Screens.HighScoreBackground->SetVisibility(true);
  Screens.InitialsHeader->SetVisibility(true);
  Screens.InitialsPrompt->SetVisibility(true);
}

void UpdateInitialsEntry(int ms) {
  Game.ScreenTime += ms;
  BlinkEntryPosition();
  AdvanceAccessibleSelection(ms);
  // Stops with the third initial, so the hero is not pulled back under the header during its
  // flight.
  if (Game.InitialsCount < kInitials && Game.ScreenHero != nullptr) {
    const HeroSpot spot = InitialsHeroSpot(Game.InitialsCharacter);
    Game.ScreenHero->SetPosition(spot.x, spot.y);
  }
}

// Letters are taken only while no fade-out runs: a commit during one would
// replace it and leave the screen dimmed.
void PressButtonOnInitialsEntry() {
  if (Game.InitialsCount >= kInitials || Game.TransitionState >= 0) return;
  PlayGameSound(kMenuSelectSound);
  char entry[kInitials];
  ReadEntry(entry);
  const int n = Game.InitialsCharacter;
  if (n == kDeleteSign) {
    if (Game.InitialsCount == 0) return;
    // The current place may hold the blink's '`', so it is reset before stepping back: "AB`" with
    // count 2 becomes "A__" with count 1.
    entry[Game.InitialsCount] = '_';
    Game.InitialsCount -= 1;
    entry[Game.InitialsCount] = '_';
    WriteEntry(entry);
    return;
  }
  // 26 gives '0' and 35 gives '9'; 36 was handled above.
  entry[Game.InitialsCount] = static_cast<char>(n < kLetters ? 'A' + n : '0' + (n - kLetters));
  Game.InitialsCount += 1;
  WriteEntry(entry);
  if (Game.InitialsCount == kInitials) CommitEntry(entry);
}
