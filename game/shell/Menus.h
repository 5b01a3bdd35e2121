// The title screen and the menu screen with its main and options pages, and
// the cursor movement the menu shares with the course selection and the
// initials entry.
#pragma once

void ShowMainMenu(bool show);
// The maker logo is gone once the title has been shown.
void DeleteLogoEffect();
void ShowOptionsMenu(bool show);

// Per-step functions of the title and menu screens.
void PulseOverlayAlpha(int ms);
void AnimateTitleLetters(int ms);
void ColourMenuRows(int ms);

// d = 0 chooses the highlighted row, -1 and +1 adjust it.
void ActivateMenuItem(int d);
// Direction 0 left, 1 right, 2 up, 3 down.
void MoveMenuCursor(int direction);
void RepeatHeldDirections(int ms);

// The title letter's height at `time` on the letters' clock.
double TitleLetterY(int letter, int time);
// The title text's alpha at `time` on the title screen.
int TitlePulseAlpha(int time);

// A changed option at d = -1 or +1 stops at 0 and `last`; "The Button"
// (d = 0) steps up and wraps past `last` to 0.
int StepOption(int value, int d, int step, int last);

// Consecutive changes of "Accessible Menus" that arm the unlimited-time mode.
inline constexpr int kHiddenModeArmingCount = 5;
