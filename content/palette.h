// The one palette every picture draws from: a dawn sky over green hills,
// navy ink for outlines, gold and cream for lettering.
#pragma once

#include "content/canvas.h"

namespace content::palette {

inline const Rgba kInk = hex(0x161D3F);        // outlines and shadows (never pure black)
inline const Rgba kNight = hex(0x1E2A5A);
inline const Rgba kIndigo = hex(0x2F3F86);
inline const Rgba kViolet = hex(0x6A4FA3);
inline const Rgba kRose = hex(0xE0789A);
inline const Rgba kPeach = hex(0xF8B27A);
inline const Rgba kAmber = hex(0xF28A2E);
inline const Rgba kGold = hex(0xFFD447);
inline const Rgba kLemon = hex(0xFFF19A);
inline const Rgba kCream = hex(0xFFF6E2);
inline const Rgba kWhite = hex(0xFFFFFF);
inline const Rgba kSky = hex(0x5FB4F2);
inline const Rgba kSkyPale = hex(0xBFE6FF);
inline const Rgba kTeal = hex(0x2FB3A6);
inline const Rgba kLeaf = hex(0x63C24F);
inline const Rgba kForest = hex(0x2D7A3E);
inline const Rgba kEarth = hex(0x8A5A3C);
inline const Rgba kStone = hex(0x9AA3B8);
inline const Rgba kCrimson = hex(0xD8413F);
inline const Rgba kFur = hex(0xE9A35B);       // the hound's coat
inline const Rgba kFurDark = hex(0xB8713A);

}  // namespace content::palette
