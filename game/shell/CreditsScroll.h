// The credits screen's step: the credits text rises over the title
// background until it has passed the top, then the menu fades back in.
#pragma once

void UpdateCreditsScroll(int ms);
