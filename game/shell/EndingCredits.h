// The ending credits after a run through the whole pyramid: the title
// "Credits", then six timed pages, five beside pictures of the run's courses
// and the last beside a figure of the run's difficulty, with the credits
// music; then the initials entry or the table follows.
#pragma once

void ShowEndingCredits(bool show);
// One step of the screen; at the end it starts the way to the records.
void UpdateEndingCredits(int ms);
