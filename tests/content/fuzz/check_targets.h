// The pictures of the data folder the check harness places its input as:
// those with art rectangles, the arrow and planet-mask checks, the fonts
// and a course view.
#pragma once

namespace content_fuzz {

inline constexpr const char* kCheckTargets[] = {
    "source/arrows.png",        "source/jupiter.png",           "source/icons.png",
    "source/congrats.pcx",      "source/titlescreen.png",       "source/stars.png",
    "source/fonts/font8x8.pcx", "source/fonts/menusolid.png",   "source/credits/stageA.png",
    "source/checkpoint.png",    "source/fonts/nextareafont.png", "source/logoletters.png",
};

}  // namespace content_fuzz
