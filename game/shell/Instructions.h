// The instructions screen: four picture strips slide in over a live
// demonstration on the front-end level (the hound bobbing, bones, two
// enemies, two sparkles and two wind arrows), until a button returns to the
// menu.
#pragma once

// Hiding acts only while the instructions are the screen shown; it also
// makes the next run set its course levels up afresh, since every wind
// arrow goes with the demonstration's.
void ShowInstructions(bool show);
void UpdateInstructions(int ms);
