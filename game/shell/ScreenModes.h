// The numbers the screens, the transitions and the input share: screen
// modes, transition states, menu pages, directions and the front-end sounds.
#pragma once

enum ScreenMode : int {
  kScreenLogo = 0,
  kScreenTitle = 1,
  kScreenMenu = 2,
  kScreenCourseSelect = 3,
  kScreenPlay = 4,
  kScreenHighScores = 5,
  kScreenInitials = 6,
  kScreenCredits = 7,
  kScreenEnding = 8,
  kScreenInstructions = 9,
  kScreenQuitting = 11,
};

enum TransitionStateId : int {
  kTransitionFadeIn = -2,
  kTransitionIdle = -1,
  kTransitionStartRun = 0,
  kTransitionToHighScores = 1,
  kTransitionToTitle = 2,
  kTransitionRunQuit = 3,
  kTransitionRunOver = 4,
  kTransitionEndingDone = 5,
  kTransitionQuit = 6,
  kTransitionMainToOptions = 10,
  kTransitionOptionsToMain = 11,
  kTransitionTitleToMenu = 12,
  kTransitionBackToMenu = 13,
  kTransitionToCredits = 14,
  kTransitionTitleToCourseSelect = 15,
  kTransitionMenuToCourseSelect = 16,
  kTransitionCourseSelectIn = 17,
  kTransitionCourseSelectOut = 18,
  kTransitionBackToTitle = 19,
  kTransitionInitialsDone = 20,
  kTransitionToInstructions = 21,
};

// `MenuPage` on the menu screen; on the course selection 0 is the difficulty
// row and 1 the music row.
inline constexpr int kMainPage = 0;
inline constexpr int kOptionsPage = 1;

enum Direction : int {
  kDirectionLeft = 0,
  kDirectionRight = 1,
  kDirectionUp = 2,
  kDirectionDown = 3,
};

inline constexpr unsigned int kTitleMusicSound = 0;
inline constexpr unsigned int kMenuChangeSound = 100;
inline constexpr unsigned int kMenuSelectSound = 101;
inline constexpr unsigned int kGameStartSound = 102;
inline constexpr unsigned int kHoundHitSound = 203;

// Plays a sound once at full volume; a failure is logged.
void PlayGameSound(unsigned int id);
// Logs the audio engine's last failure.
void LogAudioFailure();

bool TransitionIdle();
// Starts a transition from its beginning.
void StartTransition(int state);
