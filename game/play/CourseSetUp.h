// The course set: the fifteen levels of the chosen difficulty loaded for
// play, decorated with their background effects, their marker tiles read and
// their wind arrows made, once per change of difficulty, marathon mode or
// effects level; and the per-step drift of their decorative layers with the
// game clock.
#pragma once

#include <cstdint>

// True when the levels are ready; false after a fatal failure, reported.
bool SetUpCourseLevel();
// Makes the next set-up load the levels afresh.
void ForgetCourseSetUp();
// The step argument is not used.
void SetLevelParallax(std::uint32_t gameTime, int stepMs);
// The thunder's volume for a hero at y: it fades out over the last 4960
// pixels of the climb.
float ThunderVolume(float heroY);
