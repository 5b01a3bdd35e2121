/*
 * Draws every sprite from simple shapes and packs the results into sheets. Writing a sheet looks
 * up its size, paints each layout row of that surface on a small canvas of its own, copies it into
 * place, and turns the whole into bytes for a PNG or PCX file. A central dispatcher picks the
 * painter from the sprite id, and the painters take pose, frame and colour from the id's digits.
 * Painters use coordinates local to the sprite and keep no state between calls, so fixed positions
 * must agree with the sizes in the layout table. Within a painter the order of calls is the
 * stacking order, later shapes covering earlier ones.
 */
#include "content/sprite_sheets.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "content/palette.h"
#include "content/scenery.h"
#include "game/play/SpriteSheetLayout.h"

namespace content {

namespace {

using namespace palette;
using sprite_layout::SpriteLayoutRow;
constexpr float kPi = 3.14159265f;

// Alternates outer and inner radius in steps of half a point: 5 points give 10 corners, 36 degrees
// apart. `turn` is in radians, and at 0 the first ray points right.
InsideTest star(float cx, float cy, float outer, float inner, int points, float turn) {
    std::vector<Point> outline;
    for (int i = 0; i < points * 2; ++i) {
        const float a = turn + i * kPi / points, r = i % 2 == 0 ? outer : inner;
        outline.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
    }
    return polygon(outline);
}

// ---- the hound -------------------------------------------------------------

void paintLowerBody(Canvas& c, int id) {
    // Origin (14, 2) is the hound's position; the paws stand on row 24.
    const int frame = id % 10, family = id / 10;
    // Families not named below keep all three at zero, the neutral pose. In family 2 the swing
    // runs 0, 5, 0, -5 over frames 0 to 3.
    float swing = 0, lift = 0, lean = 0;
    if (family == 2) swing = std::sin(frame * kPi / 2) * 5;
    if (family == 1) lift = frame == 1 ? 2 : 0;
    if (family == 3) lean = frame == 0 ? -4 : 4;  // looking about shifts the weight
    // The tail flips between -3 and 3 in family 1 and follows the legs at 0.4 of their swing in
    // family 2, so by 2 pixels at most.
    const float wag = family == 1 ? (frame == 0 ? -3.0f : 3.0f) : family == 2 ? swing * 0.4f : 0.0f;
    // Painted first so that the body covers the tail's base.
    paintShape(c, polygon({{5 + lean, 5 + lift}, {1 + wag, -1.0f + lift}, {3 + wag, 4 + lift}, {7 + lean, 9 + lift}}), kFurDark);
    for (float side : {-1.0f, 1.0f}) {
        // Multiplying by `side` moves the paws in opposite directions: at swing 5 they stand at
        // 2.5 and 25.5, at swing -5 at 12.5 and 15.5.
        const float hip = 14 + lean + side * 5, paw = hip + side * 1.5f + swing * side;
        // Only the hips take `lift`, and y grows downwards, so a lift of 2 lowers the body while
        // the paws stay on their row.
        paintShape(c, polygon({{hip - 3, 6 + lift}, {hip + 3, 6 + lift}, {paw + 2.5f, 22}, {paw - 2.5f, 22}}),
                   side < 0 ? kFurDark : kFur);
        paintShape(c, ellipse(paw + 1.5f, 22.5f, 4, 2), kCream);
    }
    // Comes after the legs to hide their upper ends.
    paintShape(c, ellipse(14 + lean, 5 + lift, 10, 6), kFur);
    if (family == 4) paintShape(c, star(14, 10, 7, 3, 5, 0.3f), kGold);
}

void paintUpperBody(Canvas& c, int id) {
    // Origin (15, 42): the body rises from the position, the head on top.
    const bool turned = id == 101 || (id >= 110 && id <= 116) || id == 130;
    // Every sideways offset is multiplied by this, which mirrors the figure about x = 15: the head
    // sits at 17 or at 13.
    const float d = turned ? -1.0f : 1.0f;
    // -1 means the id is not in the sequence; 0 is a real first frame, so the tests below must be
    // >= 0.
    const int munch = id >= 110 && id <= 116 ? id - 110 : -1;
    const int yawn = id >= 120 && id <= 124 ? id - 120 : -1;
    paintShape(c, ellipse(15, 33, 9, 12), kFur);
    paintShape(c, ellipse(15 + 2 * d, 34, 5, 8), kCream, 0);
    paintShape(c, ellipse(15 + 7 * d, 36, 3, 4), kFurDark);  // a fore paw
    paintShape(c, rectangle(8, 21, 14, 3), kCrimson, 0);       // the collar
    paintDisc(c, 15 + 2 * d, 24.5f, 1.5f, kGold);
    // The max keeps the -1 marker from lowering the head of sprites that don't yawn. At yawn 4 the
    // head is at 13 - 6 = 7.
    const float headX = 15 + 2 * d, headY = 13 - std::max(0, yawn) * 1.5f;  // the head tips back as the yawn grows
    paintShape(c, ellipse(headX, headY, 9, 8), kFur);
    paintShape(c, polygon({{headX - 5 * d, headY - 6}, {headX - 9 * d, headY + 7}, {headX - 2 * d, headY + 1}}), kFurDark);
    // Chewing alternates between 1 and 4, and the yawn opens from 0 to 8.8. At 0 the mouth's
    // inside is not painted at all.
    const float mouth = munch >= 0 ? (munch % 2) * 3.0f + 1 : yawn >= 0 ? yawn * 2.2f : 0;
    paintShape(c, ellipse(headX + 8 * d, headY + 3, 5, 3.5f + mouth * 0.5f), kCream);
    if (mouth > 0) paintShape(c, ellipse(headX + 9 * d, headY + 5, 3, mouth * 0.6f), kCrimson, 0);
    paintDisc(c, headX + 12 * d, headY + 1, 1.8f, kInk);
    // A closed eye is a bar, wider for 130 than for the last two yawn frames; otherwise the eye is
    // a disc with a glint.
    if (id == 130) {
        paintShape(c, rectangle(headX + 2 * d - 2, headY - 4, 5, 2), kInk, 0);
    } else if (yawn >= 3) {
        paintShape(c, rectangle(headX + 3 * d - 2, headY - 3, 4, 1), kInk, 0);
    } else {
        paintDisc(c, headX + 3 * d, headY - 2, 1.6f, kInk);
        paintDisc(c, headX + 3.5f * d, headY - 2.6f, 0.6f, kWhite);
    }
    // The bone turns by half a radian per chewing frame and is painted last, in front of the
    // muzzle.
    if (munch >= 0) paintBone(c, headX + 11 * d, headY + 7, 10, munch * 0.5f, kCream);
}

void paintWings(Canvas& c, int id) {
    // Origin (33, 37): the shoulders; 200 folded, 201-205 one beat from
    // raised to level and back.
    const float degrees[] = {70, 82, 55, 28, 6, 40};
    // The table has six entries and the index is not checked, so only ids 200 to 205 may reach
    // this function. The folded wing is also about half as long.
    const float a = degrees[id - 200] * kPi / 180, length = id == 200 ? 16.0f : 30.0f;
    for (float side : {-1.0f, 1.0f}) {
        const Point root{33 + side * 3, 36};
        // The sine is subtracted because y grows downwards. Folded, at 70 degrees and length 16,
        // the tip lies about 5 pixels out and 15 up.
        const Point tip{root.x + side * length * std::cos(a), root.y - length * std::sin(a)};
        // The trailing edge: three feather tips between the tip and the root.
        const Point normal{side * std::sin(a), std::cos(a)};
        // The outline runs from root to tip and then back towards the root, which keeps it from
        // crossing itself.
        std::vector<Point> outline = {root, tip};
        for (int f = 1; f <= 3; ++f) {
            // Tips sit at 0.75, 0.5 and 0.25 of the wing with depths 11, 9 and 7, so the feathers
            // shorten towards the body; after each comes a notch of depth 6.
            const float t = 1 - f * 0.25f, depth = 13.0f - 2 * f;
            outline.push_back({root.x + (tip.x - root.x) * t + normal.x * depth, root.y + (tip.y - root.y) * t + normal.y * depth});
            outline.push_back({root.x + (tip.x - root.x) * (t - 0.12f) + normal.x * 6, root.y + (tip.y - root.y) * (t - 0.12f) + normal.y * 6});
        }
        paintShape(c, polygon(outline), mix(kWhite, kSkyPale, 0.35f));
    }
}

// ---- enemies and critters ---------------------------------------------------

void paintSpiky(Canvas& c, int id) {
    const float w = float(c.width()), h = float(c.height());
    // Half the shorter side less 2 pixels, which leaves room for the outline inside the canvas.
    const float outer = std::min(w, h) / 2 - 2;
    paintShape(c, star(w / 2, h / 2, outer, outer * 0.62f, id == 2000 ? 9 : 11, id == 2000 ? 0.0f : 0.3f), kViolet);
    paintShape(c, ellipse(w / 2, h / 2, 10, 10), kRose);
    paintDisc(c, w / 2 - 4, h / 2 - 2, 2, kInk);
    paintDisc(c, w / 2 + 4, h / 2 - 2, 2, kInk);
}

void paintSaucer(Canvas& c, int frame) {
    paintShape(c, ellipse(28, 12, 13, 9), mix(kSkyPale, kWhite, 0.4f));
    // Must be painted before the bands, which recolour only pixels that are already opaque and so
    // stay within the hull. The pattern repeats every 18 pixels and moves 6 per frame, so three
    // frames make a full cycle.
    paintShape(c, ellipse(28, 17, 26, 7), kStone);
    // The rim's bands turn from frame to frame.
    for (int x = 3; x < 54; ++x)
        for (int y = 13; y < 22; ++y)
            if (c.at(x, y).a > 0.9f && (x + frame * 6) % 18 < 6 && std::abs(y - 17) < 4) c.set(x, y, kIndigo);
    // Every third lamp is gold: lamps 0 and 3 in frame 0, lamp 2 in frame 1, lamp 1 in frame 2, so
    // the light runs to the left.
    for (int i = 0; i < 4; ++i) paintDisc(c, 10.0f + i * 12, 18, 2.5f, (i + frame) % 3 == 0 ? kGold : kCrimson);
}

void paintBird(Canvas& c, int variant, int frame) {
    const Rgba bodies[] = {hex(0xA0704A), kSky, kLeaf, hex(0x3A2F50)};
    // Unchecked index into four colours, so the layout may only use variants 0 to 3.
    const Rgba body = bodies[variant];
    // Origin (14, 23): the feet.
    const bool flying = frame >= 4 && frame <= 6;
    // Frame 1 puts the head 4 pixels down and frame 2 leaves it 1 pixel down, on its way back up.
    const float peck = frame == 1 ? 4 : frame == 2 ? 1 : 0;
    paintShape(c, ellipse(14, 16 - (flying ? 4 : 0), 7, 5), body);
    paintShape(c, ellipse(19, 11 + peck - (flying ? 4 : 0), 4, 4), body);
    paintShape(c, polygon({{22, 10 + peck}, {26, 12 + peck}, {22, 13 + peck}}), kGold, 0);
    if (flying || frame == 8) {
        // Height of the wing tip against its joint: 8 above, level, then 6 below in frames 4 to 6,
        // and 3 above in frame 8, which has no legs but keeps the body low.
        const float up = frame == 4 ? -8 : frame == 5 ? 0 : frame == 6 ? 6 : -3;
        paintShape(c, polygon({{12, 12}, {4, 12 + up}, {16, 14}}), mix(body, kInk, 0.2f));
    } else {
        paintShape(c, rectangle(12, 20, 1.5f, 4), kInk, 0);
        paintShape(c, rectangle(16, 20, 1.5f, 4), kInk, 0);
        // In frame 3 a second, lower body shape covers most of the legs, so the bird appears to
        // sit.
        if (frame == 3) paintShape(c, ellipse(14, 20, 6, 3), body);
        if (frame == 2 || frame == 7) paintShape(c, polygon({{8, 18}, {3, 21 + frame % 2 * 2.0f}, {9, 21}}), mix(body, kInk, 0.3f));
    }
}

void paintDropper(Canvas& c, int frame) {
    // Origin (24, 20): a small rider on its cloud.
    paintCloud(c, 24, 46, 13 + frame % 2, kWhite, 5 + frame);
    paintShape(c, ellipse(24, 22 - (frame == 2 ? 3 : 0), 8, 8), kTeal);
    paintDisc(c, 27, 20, 1.6f, kInk);
    // The arm gets thicker through frames 1 to 3, at 4, 5 and 6 pixels, and is missing in the
    // others.
    if (frame >= 1 && frame <= 3) paintShape(c, rectangle(30, 22, 10, 3 + frame), kTeal);
}

void paintFallingObject(Canvas& c, bool hit) {
    paintShape(c, ellipse(12, 12, 9, 9), hit ? kStone : kGold);
    if (hit) paintShape(c, polygon({{6, 6}, {12, 13}, {8, 18}, {13, 12}}), kInk, 0);
    else paintDisc(c, 9, 9, 2.5f, kLemon);
}

void paintTrail(Canvas& c, int frame, bool hit) {
    for (int i = 0; i < 5; ++i) {
        // Blobs are 6 pixels apart and frame 1 moves them by half of that; the sideways offset
        // flips as well, so two frames read as a steady flicker.
        const float y = 4.0f + i * 6 + frame * 3;
        paintShape(c, ellipse(8 + (i % 2 ? 2.0f : -2.0f) * (frame ? -1 : 1), y, 3 - i * 0.3f, 2.5f),
             withAlpha(hit ? kStone : kLemon, 1.0f), 0);
    }
}

// ---- effects -------------------------------------------------------------------

void paintSparkle(Canvas& c, int frame, Rgba colour) {
    const float w = float(c.width()), h = float(c.height());
    // Each frame takes a pixel off the rays and turns them by 0.4 radians, while the inner radius
    // stays fixed.
    paintShape(c, star(w / 2, h / 2, w / 2 - 1 - frame, w / 6, 4, frame * 0.4f), colour, 0);
    paintDisc(c, w / 2, h / 2, 2, kWhite);
}

void paintConfetti(Canvas& c, int colourIndex, int frame) {
    const Rgba colours[] = {kCrimson, kGold, kTeal};
    // The flake turns 30 degrees per frame while its half-width shrinks with the cosine, 6 in
    // frame 0 and 1 in frame 3; the added 1 keeps it visible edge-on.
    const float a = frame * kPi / 6, sx = std::abs(std::cos(a)) * 5 + 1;
    paintShape(c, [=](float x, float y) {
        // Rotates the pixel into the flake's own axes, so the test is that of an upright
        // rectangle.
        const float u = (x - 6) * std::cos(a) + (y - 6) * std::sin(a), v = -(x - 6) * std::sin(a) + (y - 6) * std::cos(a);
        return std::abs(u) <= sx && std::abs(v) <= 3;
    }, colours[colourIndex], 0);
}

void paintRing(Canvas& c, float radius, float thickness, Rgba colour) {
    const float cx = c.width() / 2.0f, cy = c.height() / 2.0f;
    paintShape(c, [=](float x, float y) {
        const float d = std::hypot(x - cx, y - cy);
        return d <= radius && d >= radius - thickness;
    }, colour, 0);
}

void paintFish(Canvas& c, int kind) {
    const Rgba colours[] = {kAmber, kGold, kRose, kTeal};
    // Body height cycles through 3 values and colour through 4, so twelve kinds pass before a
    // combination repeats.
    paintShape(c, ellipse(14, 12, 10, 6 + kind % 3), colours[kind % 4]);
    paintShape(c, polygon({{23, 12}, {31, 5}, {31, 19}}), colours[(kind + 1) % 4]);
    paintDisc(c, 9, 11, 1.5f, kInk);
}

void paintLightning(Canvas& c, int segment) {
    // Each segment starts and ends on the centre line so the three join.
    const float w = float(c.width()), h = float(c.height());
    const float mid = w / 2, swing = 10.0f + segment * 3;
    std::vector<Point> left;
    const float ys[] = {0, h * 0.3f, h * 0.55f, h * 0.8f, h};
    const float xs[] = {mid, mid - swing, mid + swing * 0.6f, mid - swing * 0.5f, mid};
    // Down the left edge and then back up the right, 6 pixels apart; listing both sides downwards
    // would make the polygon cross itself.
    for (int i = 0; i < 5; ++i) left.push_back({xs[i] - 3, ys[i]});
    for (int i = 4; i >= 0; --i) left.push_back({xs[i] + 3, ys[i]});
    paintGlow(c, mid, h / 2, w / 2, kSkyPale, 0.4f);
    paintShape(c, polygon(left), kLemon, 0);
}

void paintStreak(Canvas& c, int frame) {
    const float w = float(c.width()), h = float(c.height());
    for (int x = 0; x < c.width(); ++x)
        for (int y = 0; y < c.height(); ++y) {
            // Strength grows from left to right and peaks on the middle row. The half pixel
            // measures from pixel centres, so the outer rows stay faintly visible: at height 8,
            // row 0 gets 0.125.
            const float along = float(x) / w, across = 1 - std::abs(y + 0.5f - h / 2) / (h / 2);
            const float flicker = 0.75f + 0.25f * std::sin(along * 20 + frame * 2.1f);
            c.set(x, y, withAlpha(mix(kSky, kWhite, across), clamp01(along * across * flicker * 1.6f)));
        }
}

void paintBoard(Canvas& c) {
    paintShape(c, roundedRect(2, 2, c.width() - 4.0f, c.height() - 4.0f, 6), kEarth);
    paintShape(c, roundedRect(8, 8, c.width() - 16.0f, c.height() - 20.0f, 3), hex(0x2A2A3A));
}

// The first matching test wins. Below 8000 most tests have only an upper bound and rely on the
// earlier returns, so a new range must go in at its place in the order; an unused id there goes to
// the next painter up. From 8000 on most ranges have both bounds, and ids between them reach the
// throw.
void paintSprite(Canvas& c, int id) {
    if (id == sprite_layout::kEmptySpriteId) return;
    if (id < 100) return paintLowerBody(c, id);
    if (id < 200) return paintUpperBody(c, id);
    if (id < 300) return paintWings(c, id);
    if (id < 1100) return paintBone(c, 19, 20, 26, (id - 1000) * kPi / 6, kCream);
    if (id < 2100) return paintSpiky(c, id);
    if (id < 3100) return paintSaucer(c, id - 3000);
    if (id == 3100) {
        paintShape(c, rectangle(4, 6, 26, 6), kInk, 0);
        paintShape(c, ellipse(22, 9, 8, 8), kStone);
        return;
    }
    if (id < 3300) {
        paintShape(c, ellipse(3, 6, 2.5f, 5.5f - (id - 3200)), id == 3201 ? kLemon : kCrimson, 0);
        return;
    }
    if (id < 5000) return paintBird(c, (id - 4000) / 10, id % 10);
    if (id < 5100) return paintDropper(c, id - 5000);
    // Has to precede the trail test, which would otherwise take 5100 and 5200 too. The ids after
    // them are trails: 5201 is frame 1 of the hit version.
    if (id == 5100 || id == 5200) return paintFallingObject(c, id == 5200);
    if (id < 5300) return paintTrail(c, id % 10, id >= 5200);
    if (id < 6200) return paintSparkle(c, id % 10, id < 6100 ? kGold : kLemon);
    if (id < 7400) return paintSparkle(c, id % 10, id < 7300 ? kLemon : kAmber);
    if (id >= 8000 && id < 8400) {
        // The id is also the cloud's seed, so sprites of the same size still differ in shape.
        paintCloud(c, c.width() / 2.0f, c.height() * 0.8f, c.width() / 3.5f, withAlpha(kCream, 0.9f), id);
        return;
    }
    if (id >= 9000 && id < 9100) return paintRing(c, c.width() / 2.0f - 0.5f, std::max(1.0f, c.width() / 6.0f), kSkyPale);
    if (id >= 9100 && id < 9200) return paintFish(c, id - 9100);
    if (id == 9200) {
        paintShape(c, ellipse(16, 22, 14, 9), kRose);
        paintShape(c, ellipse(16, 14, 12, 8), mix(kRose, kWhite, 0.3f));
        return;
    }
    if (id >= 10000 && id < 10400) {
        paintShape(c, ellipse(c.width() / 2.0f, c.height() / 2.0f, c.width() / 2.0f - 1, c.height() / 3.0f + (id % 10) * 0.3f),
             kCream, 1);
        return;
    }
    if (id >= 11000 && id < 11100) {
        const int frame = id % 10;
        // A glinting flyer: its rays grow and turn through the five frames.
        paintGlow(c, 12, 12, 12, kSkyPale, 0.5f + frame * 0.1f);
        // The tens digit picks the colour: 11010 gives 1101 % 3 = 0 and is lemon, while 11000 and
        // 11020 are pale.
        paintShape(c, star(12, 12, 5 + frame * 1.4f, 2.5f, 4, frame * 0.35f), (id / 10) % 3 == 0 ? kLemon : kSkyPale, 0);
        return;
    }
    if (id >= 12000 && id < 12100) return paintSparkle(c, id % 10, id < 12010 ? kSkyPale : kWhite);
    if (id == 13000 || id == 13001) {
        // Opacity is 0.8 on the middle row and falls to 0.2 at the top. Sprite 13000 also fades to
        // the right, 13001 keeps its strength along the whole width.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                c.set(x, y, withAlpha(kLemon, 0.2f + 0.6f * (1 - std::abs(y - 16) / 16.0f) * (id == 13000 ? 1 - x / 32.0f : 1)));
        return;
    }
    if (id >= 14000 && id < 14100) {
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x) c.set(x, y, x + y == c.width() - 1 ? kWhite : kLemon);
        return;
    }
    if (id >= 14100 && id < 14200) return paintRing(c, 6.0f + (id - 14100) * 4.2f, 2.5f, withAlpha(kSkyPale, 0.9f));
    if (id >= 15000 && id < 15100) return paintLightning(c, id - 15000);
    if (id >= 16000 && id < 16100) return paintStreak(c, id % 3);
    if (id == 17000) return paintBoard(c);
    if (id >= 17001 && id <= 17004) {
        paintShape(c, rectangle(22, 0, 4, 10), kStone, 0);
        // The bar turns about an upright axis and shows as its projected width: 45 pixels at 0
        // degrees, about 32 at 45, 1 at 90, then 32 again.
        const float a = (id - 17001) * kPi / 4;
        paintShape(c, rectangle(24 - 22 * std::abs(std::cos(a)), 3, 44 * std::abs(std::cos(a)) + 1, 4), kStone);
        return;
    }
    if (id == 17005 || id == 17006) {
        // Mirrors the arrow about x = 30: the tip is at 58 for 17005 and at 2 for 17006.
        const float d = id == 17005 ? 1.0f : -1.0f;
        paintShape(c, polygon({{30 - 26 * d, 8}, {30 + 10 * d, 8}, {30 + 10 * d, 2}, {30 + 28 * d, 11}, {30 + 10 * d, 20},
                         {30 + 10 * d, 14}, {30 - 26 * d, 14}}),
             kGold);
        return;
    }
    if (id >= 17007 && id <= 17009) {
        const Rgba lamps[] = {kCrimson, kGold, kLeaf};
        paintShape(c, ellipse(5, 5, 4, 4), lamps[id - 17007]);
        return;
    }
    if (id >= 18000 && id < 18300) return paintConfetti(c, (id - 18000) / 100, id % 100);
    if (id >= 20000) {
        // Odd ids are the raised-wing frames and sit 6 pixels higher; from 20100 the hound is
        // slightly larger and gets a bone.
        paintHound(c, 48, 56 - (id % 2) * 6.0f, 0.95f + (id >= 20100 ? 0.05f : 0.0f), id % 2 == 1);
        if (id >= 20100) paintBone(c, 70, 28, 18, 0.6f, kCream);
        return;
    }
    // Stops the build of a sheet when a layout row has no painter, rather than leaving a blank
    // rectangle.
    throw std::runtime_error("no art for sprite " + std::to_string(id));
}

// The comparison is case-sensitive: a name ending in ".PNG" counts as PCX.
bool isPng(const char* fileName) { return std::string(fileName).ends_with(".png"); }

}  // namespace

RawImage paintSpriteSheet(int surfaceId) {
    const sprite_layout::SpriteSheetSize* sheet = nullptr;
    for (const auto& s : sprite_layout::kSpriteSheets)
        if (s.surfaceId == surfaceId) sheet = &s;
    if (sheet == nullptr) throw std::runtime_error("no sprite surface " + std::to_string(surfaceId));
    Canvas canvas(sheet->width, sheet->height);
    for (const SpriteLayoutRow& row : sprite_layout::kSpriteLayout) {
        if (row.surfaceId != surfaceId) continue;
        // A canvas of its own clips each sprite to its rectangle, so no shape can spill into a
        // neighbour, and lets painters read the sprite's size from it.
        Canvas sprite(row.width, row.height);
        paintSprite(sprite, row.spriteId);
        canvas.copy(sprite, row.x, row.y);
    }
    const bool png = isPng(sheet->fileName);
    RawImage image{sheet->width, sheet->height, png ? 4 : 3, {}};
    const std::uint8_t key[] = {0xFF, 0x00, 0xFF};
    for (int y = 0; y < sheet->height; ++y)
        for (int x = 0; x < sheet->width; ++x) {
            const Rgba& c = canvas.at(x, y);
            // The 24-bit sheet has no partial transparency, so faint pixels below 0.2 become
            // background and all others turn solid. A pixel of alpha 0.5 is stored as 128 in a PNG
            // but as full colour in a PCX.
            const bool background = png ? c.a < 1.0f / 255 : c.a < 0.2f;
            // Clamping keeps the cast in range, and adding 0.5 rounds to the nearest value instead
            // of down.
            std::uint8_t rgb[3] = {static_cast<std::uint8_t>(clamp01(c.r) * 255 + 0.5f),
                                   static_cast<std::uint8_t>(clamp01(c.g) * 255 + 0.5f),
                                   static_cast<std::uint8_t>(clamp01(c.b) * 255 + 0.5f)};
            if (background) std::copy(key, key + 3, rgb);
            else if (rgb[0] == 0xFF && rgb[1] == 0 && rgb[2] == 0xFF) rgb[1] = 1;  // art never reads as the key
            image.pixels.insert(image.pixels.end(), rgb, rgb + 3);
            // Anything not background has an alpha of at least 1/255 and rounds to 1 or more, so a
            // stored 0 always marks a key pixel.
            if (png) image.pixels.push_back(background ? 0 : static_cast<std::uint8_t>(clamp01(c.a) * 255 + 0.5f));
        }
    return image;
}

void writeSpriteSheet(int surfaceId, const std::string& fileName, const std::string& dataFolder) {
    const std::filesystem::path path = std::filesystem::path(dataFolder) / "source" / fileName;
    std::filesystem::create_directories(path.parent_path());
    const RawImage image = paintSpriteSheet(surfaceId);
    // The channel count was chosen from the name in the sheet table, the writer from this
    // argument, so both names must have the same kind of extension.
    if (isPng(fileName.c_str()))
        writePng(path.string(), image);
    else
        writePcx(path.string(), image);
}

}  // namespace content
