// The run-end display before the records: the time-over letters, or the
// completion letters with the critters, the glitter, the falling pieces and
// the count of the seconds left into bones; it hands over to the records
// after 5 s (time over) or 10 s (completion).
#pragma once

#include "game/shell/GameState.h"

// The line a letter settles on: the completion letters at y 80 from above,
// the time-over rows at 64 from above and at 256 from below.
enum class LetterRow { kCompletion, kTimeOverUpper, kTimeOverLower };

// One step of a letter's fall and its shrinking swings about its line.
LetterMotion MoveLetter(LetterMotion letter, LetterRow row, float dt);

// A new run end: no critters sent in yet, the falling pieces' clock at 0.
void ResetCourseTally();

// One logic step of the display, called every step while the run is over.
void UpdateCourseTally(int ms);

// The completion glitter goes with the play screen.
void DeleteTallyGlitter();
