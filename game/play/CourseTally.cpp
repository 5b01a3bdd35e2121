/*
 * Runs the display at the end of a run, one step per call, on the shared clock Game.TallyTime.
 * UpdateCourseTally lets RunMusic advance the clock, then takes the completion or the time-over
 * branch by whether the hero has time left. Both branches place their letters, move them on
 * through MoveLetter and finish in HandOverAfter, which starts the transition and records the run.
 * Flags, counters, letters and the glitter live in Game, so they last from step to step, and the
 * one-time actions depend on them.
 */
#include "game/play/CourseTally.h"

#include <algorithm>

#include "engine/core/KGOverlay.h"
#include "engine/core/KGTextArea.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/audio/KAudioEngine.h"
#include "game/effects/EffectInitData.h"
#include "game/effects/EffectTypes.h"
#include "game/play/Critter.h"
#include "game/play/GameRandom.h"
#include "game/play/Hero.h"
#include "game/play/SwayingFaller.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/HighScoresData.h"
#include "game/shell/ScreenModes.h"
#include "game/shell/ScreenObjects.h"
#include "game/shell/Settings.h"

namespace {

constexpr unsigned int kNone = 0xFFFFFFFFu;
constexpr unsigned int kVictorySound = 30;
constexpr unsigned int kTimeOverSound = 31;
constexpr unsigned int kTallySound = 300;
constexpr unsigned int kThunderSound = 401;
constexpr int kJingleTime = 1500;
constexpr int kCritterTime = 1000;
constexpr int kGlitterTime = 250;
constexpr int kFallersUntil = 8000;
constexpr int kFallerInterval = 500;
constexpr int kCountTime = 3000;
constexpr int kTimeOverEnd = 5000;
constexpr int kCompletionEnd = 10000;
constexpr int kBonesPerSecond = 150;
// A floor for the letters' top speed, so that repeated division never brings the swing to a
// standstill.
constexpr float kSlowestSwing = 0.000045f;
constexpr float kLeastBounce = 0.00075f;

KAudioEngine* Audio() { return Game.AudioEngine; }

// The completion letters turn at their line and lose a fifth of their top
// speed each time.
void SwingAboutCompletionLine(LetterMotion& m) {
  constexpr float kLine = 80.0f;
  // Testing the pull's sign as well as the position makes the turn happen once per crossing, not
  // on each step spent beyond the line. A limit of 0.5 becomes 0.4, then 0.32.
  if (m.y >= kLine && m.acceleration > 0.0f) {
    m.acceleration = -m.acceleration;
    m.limit = std::max(m.limit / 1.25f, kSlowestSwing);
  }
  // The way back only turns the pull; the limit shrinks on the downward crossing alone.
  if (m.y < kLine && m.acceleration < 0.0f) m.acceleration = -m.acceleration;
}

// The time-over letters bounce off their line, never softer than a floor.
void Bounce(LetterMotion& m) {
  // The speed is left alone, so a letter overshoots the line before the turned pull brings it
  // back. A pull of 0.001 becomes -0.0008; at the next bounce 0.0008 would give -0.00064 and is
  // held at -0.00075.
  m.acceleration = -m.acceleration / 1.25f;
  if (m.acceleration > 0.0f && m.acceleration < kLeastBounce) m.acceleration = kLeastBounce;
  if (m.acceleration < 0.0f && m.acceleration > -kLeastBounce) m.acceleration = -kLeastBounce;
  m.limit = std::max(m.limit / 1.5f, kSlowestSwing);
}

void SwingAboutTimeOverLine(LetterMotion& m, bool fromAbove) {
  if (fromAbove) {
    if (m.y >= 64.0f && m.acceleration > 0.0f) Bounce(m);
    if (m.y < 64.0f && m.acceleration < 0.0f) m.acceleration = -m.acceleration;
  } else {
    // The lower row is the mirror image: it arrives from below, so it bounces while its pull
    // points up.
    if (m.y <= 256.0f && m.acceleration < 0.0f) Bounce(m);
    if (m.y > 256.0f && m.acceleration > 0.0f) m.acceleration = -m.acceleration;
  }
}

void FadeOutCourseMusic() {
  if (Audio() == nullptr) return;
  Audio()->Stop(kThunderSound, kNone);
  // The fade of 1500 is as long as kJingleTime, so the track has faded by the time the jingle is
  // due.
  if (Game.CurrentMusicInstance != kNone)
    Audio()->SetInstanceVolume(MusicTrack[Game.SelectedMusicTrack].soundId, Game.CurrentMusicInstance, 0.0f, 1500);
}

void PlayJingle(bool timeLeft) {
  if (Audio() == nullptr) return;
  if (Game.CurrentMusicInstance != kNone) {
    Audio()->Stop(MusicTrack[Game.SelectedMusicTrack].soundId, Game.CurrentMusicInstance);
    Game.CurrentMusicInstance = kNone;
  }
  Audio()->Play(timeLeft ? kVictorySound : kTimeOverSound, nullptr, false, 1.0f);
}

void RunMusic(bool timeLeft, int ms) {
  // The clock is advanced last, so the first step still sees 0 here and starts the fade, while the
  // rest of the step reads the new time.
  if (Game.TallyTime == 0) FadeOutCourseMusic();
  if (Game.TallyTime >= kJingleTime) PlayJingle(timeLeft);
  Game.TallyTime += ms;
}

void PlaceLetter(KGOverlay* letter, float x, float y) {
  if (letter == nullptr) return;
  letter->SetVisibility(true);
  letter->SetLocation(x, y);
}

// The last run of the difficulty, shown in its table without initials.
void RecordLatestRun() {
  if (Game.MarathonMode) return;
  Game.LatestRunEntries[Game.Difficulty] =
      KHighScoreEntry("   ", static_cast<std::uint32_t>(Game.RunBones), static_cast<std::uint32_t>(Game.RunSeconds),
                      Game.RunRoute, Game.RunCoursesDone);
}

void HandOverAfter(int endTime) {
  // The idle test keeps a transition already under way from being started again, and the run is
  // recorded only together with a start.
  if (Game.TallyTime < endTime || Game.TransitionState != kTransitionIdle) return;
  StartTransition(kTransitionRunOver);
  RecordLatestRun();
}

void ShowTimeOver(float dt) {
  for (int i = 0; i < 8; ++i) {
    LetterMotion& letter = Game.TimeOverLetters[i];
    // Letters 0 to 3 and 4 to 7 share the same four columns, x 192 to 384. A letter is drawn where
    // the previous step left it and moved afterwards.
    PlaceLetter(Screens.BannerLettersBottom[i], 64.0f * ((i % 4) + 3), letter.y);
    letter = MoveLetter(letter, i < 4 ? LetterRow::kTimeOverUpper : LetterRow::kTimeOverLower, dt);
  }
  HandOverAfter(kTimeOverEnd);
}

// The draws of each critter: its look, then y, then x.
void SendCritter(bool fromLeft) {
  const int variant = GameRand() % 3;
  auto* critter = new Critter(variant, Game.CourseIndex, true);
  // Starting places lie outside the 640 pixel wide screen: x -129 to -30 on the left, 670 to 769
  // on the right, with y 306 to 355.
  const int y = 306 + GameRand() % 50;
  const int x = fromLeft ? -30 - GameRand() % 100 : 670 + GameRand() % 100;
  critter->SetPosition(static_cast<float>(x), static_cast<float>(y));
  critter->SetOrigin(static_cast<float>(x), static_cast<float>(y));
  // The flip decides the direction in which Critter::TakeOff flies, so those from the left need it
  // to cross the screen.
  if (fromLeft) critter->ToggleHorzFlip();
  Game.EnemyList->Add(critter);
}

void SendCritters() {
  if (Game.TallyTime <= kCritterTime || Game.TallyCrittersSpawned) return;
  for (int k = 0; k < 10; ++k) {
    SendCritter(true);
    SendCritter(false);
  }
  Game.TallyCrittersSpawned = true;
}

void StartGlitter() {
  // The pointer doubles as the guard: while it is set, no second glitter is made. A failed
  // creation is only logged and the display goes on.
  if (Game.TallyTime <= kGlitterTime || Game.TallyGlitter != nullptr) return;
  KGlitterInitData init(0, static_cast<std::uint32_t>(Game.CourseIndex), 1, 0x7FFFFF9B, false, true);
  init.startTick = Game.Engine->GetTickCount();
  init.emissionDuration = 5000;
  init.particleLimit = 10000;
  init.emissionInterval = 0.5f;
  const KGError error = Game.Engine->CreateCustomObject(&Game.TallyGlitter, KEffectGlitter, &init);
  if (error.IsError()) LogError(error);
}

// The draws of each burst: its half range, its size, then its column.
void DropFallers(int ms) {
  if (Game.TallyTime >= kFallersUntil) return;
  Game.TallyFallerTime += ms;
  // The remainder is carried over, so the rate does not depend on the step length: a clock of 1200
  // gives two bursts and keeps 200.
  while (Game.TallyFallerTime >= kFallerInterval) {
    const int halfRange = 32 + GameRand() % 32;
    const int count = 15 + GameRand() % 35;
    const int centreX = 32 + GameRand() % 576;
    for (int k = 0; k < count; ++k) Game.AmbientList->Add(new SwayingFaller(Game.CourseIndex, halfRange, centreX));
    Game.TallyFallerTime -= kFallerInterval;
  }
}

void PlayTallySound() {
  if (Audio() != nullptr && !Audio()->Play(kTallySound, nullptr, false, 1.0f)) LogAudioFailure();
}

void StopTallySound() {
  if (Audio() != nullptr) Audio()->Stop(kTallySound, kNone);
}

// The seconds left count up into bones from 3 s on, a second every 20 ms at
// the least, a whole count in 4 s at the most.
void CountSecondsLeft(const Hero& hero) {
  KGTextArea* text = Screens.TallyText;
  if (text != nullptr) text->SetVisibility(true);
  if (Game.TallyTime < kCountTime) {
    if (text != nullptr) text->SetText(1, "0\n0");
    Game.TallyCountState = 0;
    return;
  }
  const int seconds = hero.GetTimeLeftSeconds();
  // The rate is in seconds per millisecond. Up to 200 s the floor of 0.05 applies, so 40 s are
  // counted in 800 ms; 300 s count at 0.075 and take 4000 ms. At clock 3400 with 40 s left, 20 and
  // 3000 are shown.
  const float rate = std::max(static_cast<float>(seconds) / 4000.0f, 0.05f);
  const auto counted = static_cast<int>(static_cast<float>(Game.TallyTime - kCountTime) * rate);
  // State 0 is before the count, 1 while its sound runs and 2 when it is done, so the sound is
  // started and stopped once.
  if (Game.TallyCountState == 0) {
    PlayTallySound();
    Game.TallyCountState = 1;
  }
  // The raw count keeps growing after the end, so it is held at the seconds left.
  const int shown = std::min(counted, seconds);
  if (text != nullptr) text->SetText(1, "%i\n%i", shown, shown * kBonesPerSecond);
  if (counted >= seconds && Game.TallyCountState == 1) {
    StopTallySound();
    Game.TallyCountState = 2;
  }
}

void ShowCompletion(const Hero& hero, float dt, int ms) {
  SendCritters();
  StartGlitter();
  DropFallers(ms);
  for (int i = 0; i < 9; ++i) {
    LetterMotion& letter = Game.CompletionLetters[i];
    PlaceLetter(Screens.BannerLettersTop[i], 56.0f + 64.0f * i, letter.y);
    letter = MoveLetter(letter, LetterRow::kCompletion, dt);
  }
  CountSecondsLeft(hero);
  // The count is over by about 7 s at the latest, which leaves the full total standing for some 3
  // s.
  HandOverAfter(kCompletionEnd);
}

}  // namespace

LetterMotion MoveLetter(LetterMotion m, LetterRow row, float dt) {
  m.y += m.speed * dt;
  m.speed += m.acceleration * dt;
  // The limit applies only to motion along the pull. After a turn the speed still points the old
  // way, often above the reduced limit, and is braked by the pull instead of being cut at once.
  if (m.speed > m.limit && m.acceleration > 0.0f) m.speed = m.limit;
  if (m.speed < -m.limit && m.acceleration < 0.0f) m.speed = -m.limit;
  if (row == LetterRow::kCompletion) {
    SwingAboutCompletionLine(m);
  } else {
    SwingAboutTimeOverLine(m, row == LetterRow::kTimeOverUpper);
  }
  return m;
}

void ResetCourseTally() {
  // The count state needs no reset here, because CountSecondsLeft sets it to 0 throughout the
  // first 3 s.
  Game.TallyCrittersSpawned = false;
  Game.TallyFallerTime = 0;
}

void UpdateCourseTally(int ms) {
  const Hero* hero = Game.CurrentHero;
  // Without a hero the clock stands still too, so the display resumes where it stopped.
  if (hero == nullptr) return;
  const bool timeLeft = hero->GetTimeLeft() != 0;
  const auto dt = static_cast<float>(ms);
  RunMusic(timeLeft, ms);
  if (timeLeft) {
    ShowCompletion(*hero, dt, ms);
  } else {
    ShowTimeOver(dt);
  }
}

void DeleteTallyGlitter() {
  if (Game.TallyGlitter != nullptr && Game.Engine != nullptr) Game.Engine->DeleteCustomObject(&Game.TallyGlitter);
  // Cleared even without an engine, so that StartGlitter can make a new one later.
  Game.TallyGlitter = nullptr;
}
