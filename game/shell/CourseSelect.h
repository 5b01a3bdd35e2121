// The course selection screen: the difficulty and the music of the next run.
#pragma once

void ShowCourseSelect(bool show);
void UpdateCourseSelect(int ms);

// Left, right, up and down on this screen (from `MoveMenuCursor`).
void MoveCourseSelection(int direction);

// The difficulty `step` (+1 or -1) on from `from`, wrapping over the three.
// In a marathon only completed difficulties count: each is tried at most
// once, and `from` is kept when none is completed.
int StepDifficulty(int from, int step);
