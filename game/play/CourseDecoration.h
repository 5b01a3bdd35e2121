// The moving decoration a course gets at its start by the tile set of its
// layer 0 (snow, drifting scenery and bubble emitters, a sky already full
// of flyers), and its removal when the course ends.
#pragma once

// Decorates the course `Game.CourseIndex`; nothing at effects level 0.
void DecorateCourse();

// Empties `Game.AmbientList` and deletes the course's snowfall.
void ClearCourseDecoration();
