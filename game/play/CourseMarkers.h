// The marker tiles of a course's level: the wind-strip runs of the primary
// layer and the actor markers of the layer below it, read once per loaded
// level, and the course's actors made from them at every course start.
#pragma once

// Tile ids of the wind strips on the primary layer, and what their cells
// become: empty push cells, pushing left (tile 0) or right (tile 1).
inline constexpr int kWindLeftTile = 0;
inline constexpr int kWindRightTile = 1;
inline constexpr unsigned int kPushLeftCell = 0xFFFF8000u;
inline constexpr unsigned int kPushRightCell = 0xFFFFC000u;

// False when the level, its primary layer, its marker vectors or its marker
// layer is missing; the scan changes the level's cells and hides the marker
// layer, so a level is scanned once per load.
bool FindMarkerTiles(int levelId);

// Empties the actor lists (and the course's decoration), keeps the signs
// already flying off, and makes the course `Game.CourseIndex`'s bones and
// enemies from its markers, the signs naming the next courses and its
// decoration.
void SpawnCourseActors();
