// One view per course, drawn in the shared style from the course's theme
// (its sky colours follow the back-buffer colour the course uses).
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "content/courses.h"
#include "content/palette.h"
#include "content/pictures.h"
#include "content/scenery.h"

namespace content {

namespace {

using namespace palette;
// The brushes below place most things by literal coordinates on this 300 by 200 canvas, so
// changing the size means redrawing the views.
constexpr int kW = 300, kH = 200;

// Paints the shape grown by `outline` pixels in ink, then the shape itself on top, so only the rim
// stays visible as a line. The ink also lies under the whole shape, so a translucent shader lets
// it show through; pass 0 for those and for ground strips.
void fillShape(Canvas& c, const InsideTest& inside, const Shader& shader, int outline = 1) {
    const Mask mask = shapeMask(c.width(), c.height(), inside);
    if (outline > 0) c.paint(mask.dilated(outline), 0, 0, kInk);
    c.paint(mask, 0, 0, shader);
}

void fillShape(Canvas& c, const InsideTest& inside, Rgba colour, int outline = 1) {
    fillShape(c, inside, solid(colour), outline);
}

// The right and bottom sides are exclusive, so rectangles that share an edge do not overlap.
InsideTest rect(float x, float y, float w, float h) {
    return [=](float px, float py) { return px >= x && px < x + w && py >= y && py < y + h; };
}

// `base` is the ground line and y grows downwards. The roof overhangs the wall by 4 pixels on each
// side and rises 0.55 of the width: with base 168, height 30 and width 40, the wall starts at y
// 138 and the roof peaks at 116.
void house(Canvas& c, float x, float base, float w, float h, Rgba wall, Rgba roof) {
    fillShape(c, rect(x, base - h, w, h), wall);
    fillShape(c, polygon({{x - 4, base - h}, {x + w / 2, base - h - w * 0.55f}, {x + w + 4, base - h}}), roof);
    c.fillRect(int(x + w * 0.2f), int(base - h * 0.7f), int(w * 0.22f), int(h * 0.25f), kLemon);
    c.fillRect(int(x + w * 0.6f), int(base - h * 0.55f), int(w * 0.2f), int(h * 0.55f), kEarth);
}

// The trunk goes first so the crown hides its top. For base 175 and size 24 the trunk reaches up
// to y 148.6, while the crown spans about 130.6 to 157.
void roundTree(Canvas& c, float x, float base, float size, Rgba leaf) {
    fillShape(c, rect(x - size * 0.12f, base - size * 1.1f, size * 0.24f, size * 1.1f), kEarth);
    fillShape(c, ellipse(x, base - size * 1.3f, size * 0.6f, size * 0.55f),
              verticalGradient(base - size * 1.9f, base - size * 0.8f, mix(leaf, kLemon, 0.3f), leaf));
}

// The trunk leans right by a fifth of its height, and the fronds start from that shifted top.
void palm(Canvas& c, float x, float base, float h) {
    fillShape(c, polygon({{x - 3, base}, {x + 3, base}, {x + h * 0.2f + 2, base - h}, {x + h * 0.2f - 2, base - h}}),
              kEarth);
    const float tx = x + h * 0.2f, ty = base - h;
    for (int i = 0; i < 5; ++i) {
        // Five angles from -2.7 to -0.3 radians fan the fronds from left to right; a negative sine
        // points up. The added h * 0.12 lowers the tips, so the outer ones end about level with
        // the trunk's top while the middle one still rises.
        const float a = -2.7f + i * 0.6f;
        const float ex = tx + std::cos(a) * h * 0.45f, ey = ty + std::sin(a) * h * 0.3f + h * 0.12f;
        fillShape(c, polygon({{tx, ty - 2}, {ex, ey}, {tx + (ex - tx) * 0.5f, ty + 5}}), kLeaf);
    }
}

// x is the left end of the main wall, which is 70 units wide before scaling by s. The side towers
// straddle its ends, and the roofs reach from x - 11 * s to x + 81 * s. The middle tower is
// painted after them and is the tallest, its roof ending 100 * s above the base.
void castle(Canvas& c, float x, float base, float s, Rgba stone, Rgba roof) {
    fillShape(c, rect(x, base - 40 * s, 70 * s, 40 * s), stone);
    for (float tx : {x - 8 * s, x + 62 * s}) {
        fillShape(c, rect(tx, base - 62 * s, 16 * s, 62 * s), stone);
        fillShape(c, polygon({{tx - 3 * s, base - 62 * s}, {tx + 8 * s, base - 84 * s}, {tx + 19 * s, base - 62 * s}}), roof);
    }
    fillShape(c, rect(x + 25 * s, base - 72 * s, 20 * s, 72 * s), stone);
    fillShape(c, polygon({{x + 21 * s, base - 72 * s}, {x + 35 * s, base - 100 * s}, {x + 49 * s, base - 72 * s}}), roof);
    c.fillRect(int(x + 30 * s), int(base - 58 * s), int(10 * s), int(12 * s), kLemon);
    fillShape(c, ellipse(x + 35 * s, base - 4 * s, 9 * s, 14 * s), kInk, 0);
}

void mountain(Canvas& c, float peakX, float peakY, float halfWidth, Rgba rock, bool snow) {
    // The foot lies 10 rows below the canvas, which keeps its outline out of the picture.
    // halfWidth is measured there, not at the visible bottom edge.
    const float base = kH + 10.0f;
    fillShape(c, polygon({{peakX - halfWidth, base}, {peakX, peakY}, {peakX + halfWidth, base}}),
              verticalGradient(peakY, base, mix(rock, kWhite, 0.15f), mix(rock, kNight, 0.4f)));
    if (snow) {
        // Both factors must stay equal: they put the cap's outer corners exactly on the slopes. A
        // peak at y 40 with half width 120 is 170 high, so the corners sit 47.6 down and 33.6 to
        // each side.
        const float d = (base - peakY) * 0.28f, wv = halfWidth * 0.28f;
        fillShape(c, polygon({{peakX - wv, peakY + d}, {peakX, peakY}, {peakX + wv, peakY + d},
                              {peakX + wv * 0.4f, peakY + d * 0.8f}, {peakX, peakY + d * 1.05f},
                              {peakX - wv * 0.5f, peakY + d * 0.8f}}),
                  kCream, 0);
    }
}

// The box below starts at 13 * s, one unit inside the hull's lower edge at 14 * s, so the two join
// without a gap.
void blimp(Canvas& c, float x, float y, float s, Rgba body) {
    fillShape(c, ellipse(x, y, 40 * s, 14 * s), verticalGradient(y - 14 * s, y + 14 * s, mix(body, kWhite, 0.4f), body));
    fillShape(c, polygon({{x - 36 * s, y - 2}, {x - 50 * s, y - 14 * s}, {x - 44 * s, y}, {x - 50 * s, y + 14 * s}}), body);
    fillShape(c, roundedRect(x - 10 * s, y + 13 * s, 20 * s, 7 * s, 2 * s), kStone);
}

void plane(Canvas& c, float x, float y, float s, Rgba body) {
    fillShape(c, ellipse(x, y, 22 * s, 5 * s), body);
    fillShape(c, polygon({{x - 4 * s, y}, {x + 6 * s, y}, {x - 2 * s, y + 16 * s}, {x - 10 * s, y + 16 * s}}), body);
    fillShape(c, polygon({{x - 18 * s, y}, {x - 12 * s, y}, {x - 22 * s, y - 10 * s}}), body);
}

// x and y give the top left corner, not the centre; the bolt ends 52 * s lower, at y 107.6 for the
// one call with y 40 and s 1.3.
void bolt(Canvas& c, float x, float y, float s) {
    fillShape(c, polygon({{x, y}, {x + 10 * s, y}, {x + 4 * s, y + 22 * s}, {x + 12 * s, y + 22 * s},
                          {x - 4 * s, y + 52 * s}, {x + 1 * s, y + 30 * s}, {x - 6 * s, y + 30 * s}}),
              kLemon);
}

void column(Canvas& c, float x, float base, float h, bool broken) {
    const float top = base - h;
    InsideTest shaft = rect(x, top, 14, h);
    // A broken shaft keeps the 14 pixel width but gets a ragged top, whose highest point is still
    // at base - h. It also goes without the cap.
    if (broken) shaft = polygon({{x, base}, {x, top + 6}, {x + 6, top}, {x + 9, top + 8}, {x + 14, top + 3}, {x + 14, base}});
    fillShape(c, shaft, verticalGradient(top, base, kCream, kPeach));
    if (!broken) fillShape(c, rect(x - 3, top - 5, 20, 6), kCream);
}

void bubbles(Canvas& c, int count, std::uint32_t seed) {
    Random random(seed);
    for (int i = 0; i < count; ++i) {
        // Each bubble draws x, y and radius in this order, so adding a draw in between would move
        // all later bubbles, while raising the count leaves the earlier ones in place.
        const float x = random.range(10, kW - 10), y = random.range(20, kH - 30), r = random.range(2, 6);
        const Mask ring = shapeMask(kW, kH, [=](float px, float py) {
            const float d = std::hypot(px - x, py - y);
            return d <= r && d >= r - 1.2f;
        });
        c.paint(ring, 0, 0, withAlpha(kWhite, 0.8f));
        c.blend(int(x - r * 0.4f), int(y - r * 0.4f), kWhite, 0.9f);
    }
}

void lightBeams(Canvas& c, std::uint32_t seed) {
    Random random(seed);
    for (int i = 0; i < 5; ++i) {
        const float x = random.range(20, kW - 20), spread = random.range(10, 26);
        // Each beam widens from 12 pixels at the top to 40 at the bottom, while its centre drifts
        // right by `spread`.
        const Mask beam = shapeMask(kW, kH, polygon({{x - 6, 0}, {x + 6, 0}, {x + spread + 20, kH}, {x + spread - 20, kH}}));
        c.paint(beam, 0, 0, verticalGradient(0, kH, withAlpha(kSkyPale, 0.35f), withAlpha(kSkyPale, 0.0f)));
    }
}

void frame(Canvas& c) {
    const Mask outer = shapeMask(kW, kH, rect(0, 0, kW, kH));
    // The ink ring is everything outside a rounded rectangle inset by 4, so it also fills the
    // corners. The gold band then covers the part between insets 2 and 4, leaving 2 pixels of ink
    // outside. Its outer radius of 10 is the inner 8 plus the 2 pixel band, which keeps the width
    // even around the corners.
    Mask ring = outer;
    ring.subtract(shapeMask(kW, kH, roundedRect(4, 4, kW - 8, kH - 8, 8)));
    c.paint(ring, 0, 0, kInk);
    Mask gold = shapeMask(kW, kH, roundedRect(2, 2, kW - 4, kH - 4, 10));
    gold.subtract(shapeMask(kW, kH, roundedRect(4, 4, kW - 8, kH - 8, 8)));
    c.paint(gold, 0, 0, kGold);
}

void sky(Canvas& c, Rgba top, Rgba bottom) { paintSky(c, 0, 0, kW, kH, {{0, top}, {1, bottom}}); }

using CourseBrush = void (*)(Canvas&);

void hometown(Canvas& c) {
    sky(c, hex(0x0094FF), kSkyPale);
    paintGlow(c, 240, 40, 50, kLemon, 0.8f);
    paintDisc(c, 240, 40, 14, kLemon);
    paintCloudBank(c, 60, 14, withAlpha(kWhite, 0.9f), 101, 3);
    paintRidge(c, 150, 10, 120, kLeaf, kForest, 102);
    house(c, 40, 168, 40, 30, kCream, kCrimson);
    house(c, 110, 172, 34, 26, kPeach, kIndigo);
    house(c, 200, 166, 44, 32, kSkyPale, kCrimson);
    roundTree(c, 170, 175, 24, kLeaf);
    roundTree(c, 270, 176, 20, kForest);
    // Without an outline, no ink line crosses the view along the top of the grass.
    fillShape(c, rect(0, 178, kW, 22), verticalGradient(178, 200, kLeaf, kForest), 0);
}

void tropicIsle(Canvas& c) {
    sky(c, hex(0x0185FF), kSkyPale);
    paintDisc(c, 60, 45, 16, kLemon);
    paintCloudBank(c, 50, 12, withAlpha(kWhite, 0.85f), 111, 3);
    fillShape(c, rect(0, 130, kW, 70), verticalGradient(130, 200, kTeal, kIndigo), 0);
    // The island's centre at 152 and vertical radius of 22 put its top at y 130, level with the
    // horizon. Both palms are rooted at about y 145, within the ellipse.
    fillShape(c, ellipse(170, 152, 90, 22), verticalGradient(130, 175, kPeach, kAmber));
    palm(c, 140, 145, 70);
    palm(c, 200, 146, 55);
    for (int i = 0; i < 6; ++i) c.fillRect(20 + i * 50, 182 + (i % 2) * 6, 22, 2, withAlpha(kSkyPale, 0.7f));
}

void castleHill(Canvas& c) {
    sky(c, hex(0x010149), kViolet);
    paintStars(c, 0, 0, kW, 90, 60, 121);
    // Painted after the stars so that none shine through the disc.
    paintDisc(c, 240, 45, 18, kCream);
    paintRidge(c, 150, 18, 140, mix(kForest, kIndigo, 0.4f), kNight, 122);
    castle(c, 110, 152, 1.1f, kStone, kIndigo);
    roundTree(c, 60, 185, 22, mix(kForest, kIndigo, 0.3f));
    roundTree(c, 250, 188, 26, mix(kForest, kIndigo, 0.3f));
}

void mistCanyon(Canvas& c) {
    sky(c, hex(0xA6B6AA), kCream);
    fillShape(c, polygon({{0, 0}, {90, 0}, {70, 60}, {95, 120}, {60, 200}, {0, 200}}),
              verticalGradient(0, 200, kEarth, mix(kEarth, kNight, 0.5f)));
    fillShape(c, polygon({{300, 0}, {215, 0}, {235, 70}, {205, 130}, {240, 200}, {300, 200}}),
              verticalGradient(0, 200, kAmber, mix(kEarth, kNight, 0.4f)));
    // The banks lie at y 90, 130 and 170, over both canyon walls, which still show through at this
    // opacity.
    for (int band = 0; band < 3; ++band)
        paintCloudBank(c, 90.0f + band * 40, 16, withAlpha(kCream, 0.55f), 131 + band, 4);
    roundTree(c, 75, 62, 12, kForest);
}

void dracuvania(Canvas& c) {
    sky(c, hex(0x3A1D5C), kRose);
    paintDisc(c, 215, 60, 30, kCream);
    // A slightly smaller disc in the sky's top colour, shifted right and up, shades that side of
    // the bright one.
    paintDisc(c, 226, 54, 26, withAlpha(hex(0x3A1D5C), 0.35f));
    paintRidge(c, 160, 14, 100, kNight, kInk, 141);
    castle(c, 60, 164, 1.0f, mix(kViolet, kNight, 0.5f), kCrimson);
    for (int i = 0; i < 5; ++i) {
        const float x = 160 + i * 24.0f, y = 40 + (i % 3) * 22.0f;
        fillShape(c, polygon({{x - 8, y}, {x - 3, y - 3}, {x, y + 1}, {x + 3, y - 3}, {x + 8, y}, {x, y + 4}}), kInk, 0);
    }
}

void snowPeak(Canvas& c) {
    sky(c, hex(0xE98DCE), kSkyPale);
    mountain(c, 90, 40, 120, kStone, true);
    mountain(c, 220, 70, 110, mix(kStone, kIndigo, 0.3f), true);
    // Covers the feet of both mountains, so it must follow them; the flakes come last and fall in
    // front of everything.
    fillShape(c, rect(0, 176, kW, 24), verticalGradient(176, 200, kWhite, kSkyPale), 0);
    Random random(151);
    for (int i = 0; i < 60; ++i) paintDisc(c, random.range(0, kW), random.range(0, kH), random.range(0.8f, 2.0f), kWhite);
}

void lavaChasm(Canvas& c) {
    sky(c, hex(0x2A0E1E), kCrimson);
    // The glow has to come before the walls, which cut off its sides, and the strip at y 172 after
    // them, to cover their feet.
    paintGlow(c, 150, 200, 150, kAmber, 0.8f);
    fillShape(c, polygon({{0, 0}, {80, 0}, {100, 90}, {70, 200}, {0, 200}}), verticalGradient(0, 200, kNight, hex(0x4A1E2A)));
    fillShape(c, polygon({{300, 0}, {230, 0}, {205, 110}, {235, 200}, {300, 200}}), verticalGradient(0, 200, kNight, hex(0x4A1E2A)));
    fillShape(c, rect(0, 172, kW, 28), verticalGradient(172, 200, kGold, kAmber), 0);
    Random random(161);
    for (int i = 0; i < 25; ++i) paintDisc(c, random.range(80, 220), random.range(60, 170), random.range(1, 2.5f), kGold);
}

void blimpyard(Canvas& c) {
    sky(c, hex(0x89ABE3), kCream);
    paintCloudBank(c, 150, 20, withAlpha(kWhite, 0.9f), 171, 4);
    blimp(c, 90, 60, 1.1f, kCrimson);
    blimp(c, 220, 110, 0.8f, kGold);
    blimp(c, 250, 40, 0.5f, kTeal);
    for (int i = 0; i < 3; ++i) fillShape(c, rect(40.0f + i * 100, 160, 8, 40), kStone);
}

void skyBattle(Canvas& c) {
    sky(c, hex(0x0179FF), kSkyPale);
    paintCloudBank(c, 70, 18, withAlpha(kWhite, 0.9f), 181, 3);
    paintCloudBank(c, 175, 26, withAlpha(kWhite, 0.95f), 182, 4);
    plane(c, 80, 80, 1.2f, kCrimson);
    plane(c, 210, 50, 0.9f, kStone);
    fillShape(c, ellipse(220, 130, 26, 8), verticalGradient(122, 138, kStone, kIndigo));
    // The dome overlaps the hull and is painted over it. At 0.9 alpha a little of the ink that
    // fillShape lays beneath darkens it.
    fillShape(c, ellipse(220, 124, 11, 8), withAlpha(kSkyPale, 0.9f));
}

void route12(Canvas& c) {
    sky(c, hex(0x013EE9), kPeach);
    Random random(191);
    for (int i = 0; i < 12; ++i) {
        const float x = i * 26.0f, h = random.range(40, 110);
        // Buildings are 22 wide at a spacing of 26, which leaves gaps of 4 pixels, and the last
        // one runs past the right edge. Each extends 10 rows below y 160, where the road painted
        // later hides its foot.
        fillShape(c, rect(x, 160 - h, 22, h + 10), mix(kIndigo, kNight, random.uniform() * 0.5f));
        // One window row per full 12 pixels of height: a height of 60 gives 5 rows, the last
        // ending 58 below the roof. The rounding down keeps windows clear of the road for other
        // heights too.
        for (int wy = 0; wy < int(h / 12); ++wy)
            if (random.uniform() < 0.6f) c.fillRect(int(x + 5), int(160 - h + 6 + wy * 12), 4, 4, kLemon);
    }
    fillShape(c, rect(0, 160, kW, 40), hex(0x3B3F55), 0);
    for (int i = 0; i < 8; ++i) c.fillRect(8 + i * 40, 178, 22, 3, kGold);
}

void airGarden(Canvas& c) {
    sky(c, hex(0x9DCFD9), kCream);
    // Each entry is the x, y and scale of one floating island.
    for (const auto& [x, y, s] : std::array<std::array<float, 3>, 3>{{{70, 120, 1.0f}, {200, 80, 0.8f}, {250, 160, 0.6f}}}) {
        fillShape(c, polygon({{x - 50 * s, y}, {x + 50 * s, y}, {x + 10 * s, y + 40 * s}, {x - 10 * s, y + 36 * s}}),
                  verticalGradient(y, y + 40 * s, kEarth, mix(kEarth, kNight, 0.4f)));
        // Two units wider than the rock on each side, so the grass hides the rock's flat upper
        // edge.
        fillShape(c, ellipse(x, y, 52 * s, 8 * s), kLeaf);
        roundTree(c, x - 20 * s, y, 18 * s, kLeaf);
        for (int f = 0; f < 4; ++f) paintDisc(c, x + (f - 1) * 14 * s, y - 4, 2.5f * s, f % 2 ? kRose : kGold);
    }
}

void sunsetRuin(Canvas& c) {
    sky(c, kViolet, kAmber);
    paintGlow(c, 150, 150, 110, kGold, 0.8f);
    paintDisc(c, 150, 150, 30, kLemon);
    paintRidge(c, 165, 8, 100, mix(kEarth, kViolet, 0.5f), kNight, 201);
    column(c, 40, 175, 90, false);
    column(c, 90, 172, 60, true);
    column(c, 200, 174, 80, false);
    column(c, 250, 176, 44, true);
    // The beam spans x 30 to 220, across the caps of the first and third columns. It goes last,
    // over the first cap, and passes 24 pixels above the broken column between them.
    fillShape(c, rect(30, 80, 190, 8), kCream);
}

void stormSurge(Canvas& c) {
    sky(c, hex(0x03012B), kIndigo);
    paintCloudBank(c, 40, 26, withAlpha(kStone, 0.7f), 211, 4);
    bolt(c, 200, 40, 1.3f);
    paintGlow(c, 205, 75, 60, kLemon, 0.35f);
    // Each wave starts 20 rows lower than the one before and is painted over it, so the order runs
    // from back to front. Using i as a phase keeps the crests from lining up.
    for (int i = 0; i < 3; ++i) {
        const float base = 140.0f + i * 20;
        fillShape(c, [=](float x, float y) { return y > base + 6 * std::sin(x / 14.0f + i); },
                  verticalGradient(base, 200, mix(kTeal, kIndigo, 0.3f + 0.2f * i), kNight), 0);
    }
}

void novaHound(Canvas& c) {
    sky(c, hex(0x000818), hex(0x2A1A5A));
    paintStars(c, 0, 0, kW, kH, 160, 221);
    paintDisc(c, 230, 140, 56, kAmber);
    for (int band = 0; band < 5; ++band)
        fillShape(c, [=](float x, float y) {
            // Cuts the stripe off at the disc's radius of 56. The five stripes are centred near y
            // 104, 120, 136, 152 and 168 and are 6 pixels thick; the sine bends them by up to 3
            // pixels.
            const float d = std::hypot(x - 230, y - 140);
            return d < 56 && std::abs(y - (104 + band * 16 + 3 * std::sin(x / 9.0f))) < 3;
        }, withAlpha(kCrimson, 0.6f), 0);
    paintHound(c, 90, 80, 1.1f, true);
}

void aquaPark(Canvas& c) {
    sky(c, hex(0x02E5F3), kIndigo);
    lightBeams(c, 231);
    for (int i = 0; i < 7; ++i) {
        const float x = 20 + i * 45.0f, h = 30 + (i % 3) * 18;
        // Tests the distance from a centre line that sways with height, giving an 8 pixel wide
        // strand. The strands run to the canvas bottom and are 30, 48 or 66 high in turn.
        fillShape(c, [=](float px, float py) { return py > 200 - h && std::abs(px - x - 4 * std::sin(py / 8)) < 4; },
                  kLeaf, 0);
    }
    // The sand's edge moves between y 181 and 189 and covers the feet of the strands, so it
    // follows them. The gradient starts at 180, just above the highest crest.
    fillShape(c, [](float x, float y) { return y > 185 + 4 * std::sin(x / 20); }, verticalGradient(180, 200, kPeach, kEarth), 0);
    fillShape(c, polygon({{120, 90}, {150, 80}, {165, 90}, {150, 100}}), kGold);
    fillShape(c, polygon({{165, 90}, {175, 82}, {175, 98}}), kGold);
    bubbles(c, 18, 232);
}

// Indexed by course number, so the order matters. Too few entries would still compile and leave
// null pointers at the end, so a larger kCourseCount needs a new brush here.
constexpr std::array<CourseBrush, kCourseCount> kCourseBrushes{
    hometown, tropicIsle, castleHill, mistCanyon, dracuvania, snowPeak, lavaChasm, blimpyard,
    skyBattle, route12,   airGarden,  sunsetRuin, stormSurge, novaHound, aquaPark};

}  // namespace

// `course` must lie in 0 to kCourseCount - 1, as it indexes the table directly. The view comes
// back without the frame, which coursePictures adds, so the icon shows no trace of it.
Canvas paintCourseView(int course) {
    Canvas c(kW, kH);
    kCourseBrushes[course](c);
    return c;
}

void paintCourseIcon(Canvas& canvas, int course, int x, int y) {
    // The icon is a shrunken middle slice of the course view.
    const Canvas view = paintCourseView(course);
    // 174 to 200 is close to 13 to 15, so the slice shrinks without visible distortion. It covers
    // columns 63 to 236 of the view.
    constexpr int kIconW = 13, kIconH = 15, kSliceW = 174, kSliceX = (kW - kSliceW) / 2;
    for (int iy = 0; iy < kIconH; ++iy)
        for (int ix = 0; ix < kIconW; ++ix) {
            Rgba sum{0, 0, 0, 0};
            int samples = 0;
            // Taking both bounds from the same integer formula makes the blocks meet without gaps
            // or overlaps: icon row 0 averages view rows 0 to 12, row 1 rows 13 to 25, and row 14
            // ends at 199. Each block is at least 13 by 13, so the division by `samples` below
            // cannot be by zero.
            for (int sy = iy * kH / kIconH; sy < (iy + 1) * kH / kIconH; ++sy)
                for (int sx = kSliceX + ix * kSliceW / kIconW; sx < kSliceX + (ix + 1) * kSliceW / kIconW; ++sx) {
                    const Rgba& p = view.at(sx, sy);
                    sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b, 1};
                    ++samples;
                }
            // The outermost pixels become an ink border and drop their averages, leaving 11 by 13
            // pixels of picture.
            const bool edge = ix == 0 || iy == 0 || ix == kIconW - 1 || iy == kIconH - 1;
            canvas.set(x + ix, y + iy, edge ? palette::kInk : Rgba{sum.r / samples, sum.g / samples, sum.b / samples, 1});
        }
}

std::vector<PictureJob> coursePictures() {
    std::vector<PictureJob> jobs;
    for (int course = 0; course < kCourseCount; ++course)
        jobs.push_back({"source/credits/stage" + std::string(1, char('A' + course)) + ".png", PixelFormat::Rgb,
                        [course](Lettering&) {
                            Canvas c = paintCourseView(course);
                            frame(c);
                            // Runs last so that it also takes in the frame's ink.
                            liftBlack(c);
                            return c;
                        }});
    return jobs;
}

}  // namespace content
