// The machine of timed fades and slides that moves the game between its
// screens, the hold rule of the title screen, and the credits screen's show
// function.
#pragma once

// The title screen's "hold the button to open the menu" rule, once a step.
void ApplyHoldRule();

// One 20 ms step of the current transition; nothing while idle or quitting.
void StepTransition();

void ShowCredits(bool show);

// Where the course selection's pictures stand at `s` ms of its slide.
struct CourseSelectSlide {
  double panelX[6];
  double buttonX[6];
};
CourseSelectSlide CourseSelectSlideAt(int s);
