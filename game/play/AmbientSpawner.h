// The stream of moving decoration while a course is played, chosen by the
// internal id of the course's level and scaled by the effects level:
// drifters, arc flyers, fountain sparks and glints, streaks, and the storm
// with its bolts, flashes and thunder.
#pragma once

// One step of `ms` milliseconds; the new actors join `Game.AmbientList`.
void SpawnAmbientActors(int ms);

// The arc flyers' rule alone, which also fills the sky at a course start.
void SpawnArcFlyers(int ms);

// Restarts the countdowns and clears the flash at every course start; the
// last thunder time runs on.
void ResetAmbientSpawner();
