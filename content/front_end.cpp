// Pictures of the front-end screens, the play view's HUD and banners.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "content/courses.h"
#include "content/palette.h"
#include "content/pictures.h"
#include "content/scenery.h"

namespace content {

namespace {

using namespace palette;

constexpr Rgba kKey{1, 0, 1, 1};  // background of pictures keyed on their top-left pixel

// Keyed pictures have no alpha: every pixel is either art or the key colour.
Canvas flattenOnKey(const Canvas& art) {
    // Starting from the key colour leaves it wherever the art covers less than half a pixel, so
    // soft edges turn hard. Callers must leave the top-left pixel unpainted, because that is where
    // the key is read.
    Canvas out(art.width(), art.height(), kKey);
    for (int y = 0; y < art.height(); ++y)
        for (int x = 0; x < art.width(); ++x) {
            const Rgba c = art.at(x, y);
            if (c.a >= 0.5f) out.set(x, y, withAlpha(c, 1));
        }
    return out;
}

// A box in canvas pixels, padding included: paintBoxWord takes 7 pixels off each side before it
// fits the letter.
struct LetterBox {
    int x, y, width, height;
};

// A word of big letters in the title style, one in each box. They share one
// scale, the largest at which every letter fits its box, so each keeps its
// proportions and all stand equally tall.
void paintBoxWord(Canvas& canvas, Lettering& lettering, std::string_view word, const std::vector<LetterBox>& boxes) {
    // The padding holds the outline plus three spare pixels, so a box 64 wide leaves 50 for the
    // letter. There must be at least as many boxes as letters, since the index is not checked.
    constexpr int kOutline = 4, kPad = kOutline + 3, kGlyphSize = 160;
    std::vector<GlyphInk> inks;
    float scale = std::numeric_limits<float>::max();
    for (std::size_t k = 0; k < word.size(); ++k) {
        inks.push_back(lettering.glyph(Face::SansBold, kGlyphSize, static_cast<unsigned char>(word[k])));
        scale = std::min(scale, fitScale(inks.back(), boxes[k].width - 2 * kPad, boxes[k].height - 2 * kPad));
    }
    // A second pass is needed because the common scale is known only after the last letter has
    // been measured; the tightest box decides it for the whole word.
    for (std::size_t k = 0; k < word.size(); ++k) {
        const LetterBox& b = boxes[k];
        const int w = b.width - 2 * kPad, h = b.height - 2 * kPad;
        Mask padded(b.width, b.height);
        padded.unite(centredInBox(inks[k], scale, w, h), kPad - 1, kPad - 1);
        // The gradient's limits are canvas rows, not rows of the box, hence the added b.y.
        paintLettering(canvas, padded, b.x, b.y, goldTitleStyle(float(b.y + kPad), float(b.y + kPad + h), kOutline));
    }
}

// A row of equal boxes side by side, one for each letter of a word.
std::vector<LetterBox> boxRow(std::size_t letters, int x, int y, int width, int height) {
    // The boxes touch; the gaps between letters come from paintBoxWord's padding. Nine boxes of 64
    // from x = 16 end at 592, the full width of the congratulations sheet.
    std::vector<LetterBox> boxes;
    for (std::size_t k = 0; k < letters; ++k) boxes.push_back({x + width * int(k), y, width, height});
    return boxes;
}

// (cx, cy) is the middle of the paw and s scales a 64-pixel design: s = 0.86 gives a 55-pixel
// mask, so centre (540, 84) puts its corner at (512, 56).
void paintPaw(Canvas& canvas, float cx, float cy, float s, Rgba fill) {
    const int size = int(64 * s);
    const float o = size / 2.0f;
    const auto paw = [=](float x, float y) {
        // Tests one ellipse whose centre and radii are given in design units from the paw's
        // middle, with y pointing down. The first call below is the pad, the other four the toes.
        const auto in = [&](float px, float py, float rx, float ry) {
            const float dx = (x - o - px * s) / (rx * s), dy = (y - o - py * s) / (ry * s);
            return dx * dx + dy * dy <= 1;
        };
        return in(0, 8, 13, 11) || in(-15, -8, 5.5f, 7) || in(-5.5f, -17, 5.5f, 7) || in(5.5f, -17, 5.5f, 7) ||
               in(15, -8, 5.5f, 7);
    };
    const Mask mask = shapeMask(size, size, paw);
    const int ox = int(cx - o), oy = int(cy - o);
    TextStyle style = goldTitleStyle(float(oy + 6 * s), float(oy + size - 6 * s), 3);
    // The title style supplies the outline and the shadow; its gold fill alone is replaced, so the
    // paw can take another colour.
    style.fill = verticalGradient(float(oy), float(oy + size), mix(fill, kWhite, 0.4f), fill);
    paintLettering(canvas, mask, ox, oy, style);
}

void paintWing(Canvas& canvas, float x, float y, float w, float h) {
    const int iw = int(w), ih = int(h);
    // Works in fractions of the wing's size. The filled part hangs between a rising upper edge,
    // notched by three scallops, and v = 0.92: at u = 0.5 the edge is 0.63 and the notch 0.05, so
    // filling starts at v = 0.42.
    const auto feather = [=](float px, float py) {
        const float u = px / w, v = py / h;
        if (v < 0.12f || v > 0.92f || u < 0.08f || u > 0.94f) return false;
        const float edge = 0.2f + 0.7f * std::pow(u, 0.7f);
        const float scallop = 0.05f * std::abs(std::sin(u * 3.14159f * 3.0f));
        return v > 1.0f - edge + scallop;
    };
    const Mask mask = shapeMask(iw, ih, feather);
    TextStyle style = creamLabelStyle(y, y + h, 3);
    style.shadowOffset = 1;
    style.shadowAlpha = 0.4f;
    paintLettering(canvas, mask, int(x), int(y), style);
}

// Layers go on from back to front, so the order matters: sky, stars, glow, clouds, then the two
// ridges. Positions are fractions of w and h, and the seeded layers use seed to seed + 4, so
// callers should keep their seeds at least five apart to avoid sharing one.
Canvas titleBackdrop(int w, int h, std::uint32_t seed) {
    Canvas c(w, h);
    paintSky(c, 0, 0, w, h,
             {{0.0f, kNight}, {0.35f, kIndigo}, {0.62f, kViolet}, {0.8f, kRose}, {0.95f, kPeach}});
    paintStars(c, 0, 0, w, h * 2 / 5, w / 4, seed);
    paintGlow(c, w * 0.5f, h * 0.97f, h * 0.6f, kGold, 0.55f);
    paintCloudBank(c, h * 0.55f, h * 0.05f, withAlpha(kRose, 0.35f), seed + 1, 5);
    paintCloudBank(c, h * 0.72f, h * 0.075f, withAlpha(kPeach, 0.55f), seed + 2, 4);
    paintRidge(c, h * 0.86f, h * 0.05f, w * 0.35f, mix(kViolet, kIndigo, 0.3f), kNight, seed + 3);
    paintRidge(c, h * 0.93f, h * 0.03f, w * 0.2f, mix(kForest, kIndigo, 0.55f), mix(kForest, kNight, 0.7f),
               seed + 4);
    return c;
}

Canvas titleScreen(Lettering&) {
    Canvas c = titleBackdrop(640, 480, 11);
    paintCloud(c, 90, 120, 26, withAlpha(kCream, 0.5f), 5);
    paintCloud(c, 560, 90, 22, withAlpha(kCream, 0.45f), 6);
    // Comes last so that it works on the finished picture, as in the other two full-screen
    // backdrops.
    liftBlack(c);
    return c;
}

Canvas titleText(Lettering& lettering) {
    Canvas c(447, 78);
    writeLine(c, lettering, Face::SansBold, 34, "Press Spacebar to Play", 0, 447, 52, creamLabelStyle(24, 54, 3));
    return c;
}

Canvas logoLetters(Lettering& lettering) {
    Canvas c(568, 184);
    // The boxes differ in size, yet the letters share one scale, so enlarging one box changes
    // nothing unless it was the tightest.
    paintBoxWord(c, lettering, "WIND", {{32, 32, 97, 152}, {160, 32, 64, 131}, {256, 32, 73, 136}, {352, 32, 76, 145}});
    paintWing(c, 448, 32, 47, 65);
    paintPaw(c, 540, 84, 0.86f, kGold);
    return c;
}

Canvas makerLogo(Lettering& lettering) {
    Canvas c(512, 128);
    // Letters: the maker's name over a small lark in flight.
    const TextStyle style{verticalGradient(40, 92, kWhite, kSkyPale), kInk, 3, 2, 0.5f};
    writeLine(c, lettering, Face::SerifBold, 62, "Larkmoor", 0, 448, 90, style, true, 2);
    const Mask lark = shapeMask(448, 128, polygon({{330, 30}, {352, 20}, {362, 28}, {378, 12}, {372, 32},
                                                  {356, 38}, {344, 34}}));
    // The widened shape goes down first and the gold one over it, which leaves a two-pixel ink
    // rim; in the other order the ink would hide the bird.
    c.paint(lark.dilated(2), 0, 0, kInk);
    c.paint(lark, 0, 0, kGold);
    writeLine(c, lettering, Face::Sans, 14, "G A M E   W O R K S", 0, 448, 114, creamLabelStyle(100, 116, 1));
    // Background strip, tileable every 64 pixels: diagonal light bands on
    // indigo, opaque through the middle and soft at the edges.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 64; ++x) {
            // The phase makes one full turn in 64 columns, so the column after the last would
            // equal the first. The vertical blend depends on y alone and leaves the tiling intact.
            const float band = 0.5f + 0.5f * std::sin((x + y) * 2 * 3.14159265f / 64.0f);
            const Rgba colour = mix(mix(kNight, kIndigo, y / 127.0f), kViolet, band * 0.45f);
            // Alpha climbs from 0 on the outermost rows over 14 rows: y = 7 gives 0.5, and rows 14
            // to 113 are opaque.
            const float edge = std::min(y, 127 - y) / 14.0f;
            c.set(448 + x, y, withAlpha(colour, clamp01(edge)));
        }
    return c;
}

// level indexes the name and tint tables unchecked, so it must be 0, 1 or 2. The chosen look mixes
// in white at the top and a cream border; the other is drawn towards indigo and night.
void paintDifficultyPanel(Canvas& c, Lettering& lettering, int x, int y, int w, int h, int level, bool chosen) {
    static const std::array<const char*, 3> kNames{"Easy", "Normal", "Hard"};
    static const std::array<Rgba, 3> kTints{kLeaf, kGold, kCrimson};
    const Rgba tint = kTints[level];
    const Rgba top = chosen ? mix(tint, kWhite, 0.25f) : mix(tint, kIndigo, 0.55f);
    const Rgba bottom = chosen ? mix(tint, kIndigo, 0.35f) : mix(tint, kNight, 0.7f);
    paintPanel(c, x, y, w, h, top, bottom, chosen ? kCream : mix(kStone, kIndigo, 0.4f), 14);
    paintHound(c, x + w / 2.0f, y + h * 0.42f, chosen ? 1.0f : 0.9f, level != 1);
    // Draws level + 1 bones, 18 pixels apart and centred as a group: level 1 puts them at -9 and
    // +9, level 2 at -18, 0 and +18.
    for (int star = 0; star <= level; ++star) {
        const float sx = x + w / 2.0f + (star - level / 2.0f) * 18;
        paintBone(c, sx, y + h * 0.68f, 14, -0.5f, chosen ? kCream : kStone);
    }
    const int size = chosen ? 24 : 21;
    writeLine(c, lettering, Face::SansBold, size, kNames[level], x, w, y + h - 14,
              chosen ? goldTitleStyle(float(y + h - 14 - size), float(y + h - 12), 2)
                     : creamLabelStyle(float(y + h - 14 - size), float(y + h - 12), 2));
}

// track counts from 0, while the printed number counts from 1.
void paintTrackButton(Canvas& c, Lettering& lettering, int x, int y, int w, int h, int track, bool chosen) {
    const Rgba top = chosen ? mix(kTeal, kWhite, 0.3f) : mix(kTeal, kIndigo, 0.6f);
    const Rgba bottom = chosen ? mix(kTeal, kIndigo, 0.3f) : mix(kTeal, kNight, 0.75f);
    paintPanel(c, x, y, w, h, top, bottom, chosen ? kCream : mix(kStone, kIndigo, 0.4f), 10);
    // A quaver above the track number.
    const float nx = x + w / 2.0f - 4, ny = y + h * 0.42f;
    // The mask is sampled in button coordinates, so x and y are added to compare with the canvas
    // position (nx, ny) of the note head. The tests that follow are the head, the stem and the
    // flag, whose lower edge slopes from 5 to about 10 pixels deep.
    const Mask note = shapeMask(w, h, [=](float px, float py) {
        const float lx = px + x, ly = py + y;
        const float dx = (lx - nx) / 6.5f, dy = (ly - ny) / 5.0f;
        if (dx * dx + dy * dy <= 1) return true;
        if (lx >= nx + 4 && lx <= nx + 7 && ly >= ny - 22 && ly <= ny) return true;
        return lx >= nx + 4 && lx <= nx + 13 && ly >= ny - 22 && ly <= ny - 17 + (lx - nx - 4) * 0.6f;
    });
    TextStyle noteStyle = chosen ? goldTitleStyle(ny - 22, ny + 5, 2) : creamLabelStyle(ny - 22, ny + 5, 2);
    paintLettering(c, note, x, y, noteStyle);
    const std::string number = std::to_string(track + 1);
    writeLine(c, lettering, Face::SansBold, 18, number, x, w, y + h - 9,
              chosen ? goldTitleStyle(float(y + h - 25), float(y + h - 8), 2)
                     : creamLabelStyle(float(y + h - 25), float(y + h - 8), 2));
}

void paintHighlightRing(Canvas& c, int x, int y, int w, int h, float radius, float thickness) {
    // The ring is an outer shape minus an inner one. The inner radius shrinks by the thickness so
    // the band keeps its width round the corners: 52 wide, radius 10 and thickness 3 leave a hole
    // 44 wide with radius 7.
    const Mask outer = shapeMask(w, h, roundedRect(1, 1, w - 2.0f, h - 2.0f, radius));
    Mask ring = outer;
    ring.subtract(shapeMask(w, h, roundedRect(1 + thickness, 1 + thickness, w - 2 - 2 * thickness,
                                              h - 2 - 2 * thickness, std::max(1.0f, radius - thickness))));
    const Mask glow = ring.blurred(2);
    // The glow is painted before the ring so that the ring's own edge stays crisp on top.
    c.paint(glow, x, y, withAlpha(kWhite, 0.6f));
    c.paint(ring, x, y, kWhite);
}

void paintArrow(Canvas& c, int x, int y, int w, int h, bool left) {
    // Swapping tip and back mirrors the triangle; both stay one pixel inside the mask.
    const float tip = left ? 1.0f : w - 1.0f, back = left ? w - 1.0f : 1.0f;
    const Mask mask = shapeMask(w, h, polygon({{back, 1}, {tip, h / 2.0f}, {back, h - 1.0f}}));
    c.paint(mask, x, y, kWhite);
}

Canvas courseMenu(Lettering& lettering) {
    Canvas c(626, 424);
    // One index serves as difficulty and as track. The chosen variants fill the top row of panels
    // and the right-hand buttons, the others the row below and the left-hand buttons. The pieces
    // sit on fixed spots without overlapping, so a larger size needs a check against its
    // neighbours.
    for (int level = 0; level < 3; ++level) {
        paintDifficultyPanel(c, lettering, 32 + 160 * level, 32, 140, 158, level, true);
        paintDifficultyPanel(c, lettering, 32 + 160 * level, 192, 128, 146, level, false);
        paintTrackButton(c, lettering, 288 + 64 * level, 352, 62, 72, level, true);
        paintTrackButton(c, lettering, 32 + 64 * level, 352, 62, 69, level, false);
    }
    paintHighlightRing(c, 512, 96, 114, 132, 16, 4);
    paintHighlightRing(c, 512, 256, 52, 43, 10, 3);
    paintArrow(c, 512, 32, 13, 38, true);
    paintArrow(c, 544, 32, 13, 38, false);
    paintArrow(c, 576, 32, 9, 22, true);
    paintArrow(c, 608, 32, 9, 22, false);
    return c;
}

Canvas loadingScreen(Lettering& lettering) {
    Canvas c = titleBackdrop(640, 480, 23);
    // The glow and the hound share nearly the same centre, so the glow must come first to lie
    // behind it.
    paintGlow(c, 320, 220, 140, kCream, 0.25f);
    paintHound(c, 320, 215, 2.2f, true);
    writeLine(c, lettering, Face::SansBold, 40, "Loading...", 0, 640, 340, goldTitleStyle(308, 342, 3));
    liftBlack(c);
    return c;
}

Canvas highScoresBackdrop(Lettering&) {
    Canvas c(640, 960);
    paintSky(c, 0, 0, 640, 960,
             {{0.0f, kNight}, {0.3f, kIndigo}, {0.6f, kViolet}, {0.82f, kRose}, {1.0f, kPeach}});
    paintStars(c, 0, 0, 640, 520, 260, 41);
    paintGlow(c, 320, 960, 420, kGold, 0.5f);
    paintCloudBank(c, 640, 30, withAlpha(kRose, 0.3f), 42, 5);
    paintCloudBank(c, 820, 40, withAlpha(kPeach, 0.5f), 43, 4);
    paintRidge(c, 915, 22, 220, mix(kViolet, kIndigo, 0.3f), kNight, 44);
    // A darker band behind the table rows keeps the small text readable.
    for (int page = 0; page < 2; ++page) {
        // The picture is two 480-row pages in one: the same band is laid at row 36 of each, thus
        // at 36 and 516.
        const Mask band = shapeMask(600, 400, roundedRect(0, 0, 600, 400, 18));
        c.paint(band, 20, 480 * page + 36, withAlpha(kNight, 0.45f));
    }
    liftBlack(c);
    return c;
}

Canvas tintedTitle(Lettering& lettering, int w, int h, const char* text, int size) {
    Canvas c(w, h);
    // Centres the capitals by taking their height as three quarters of the size. For h = 20 and
    // size 17 that is 12 rows, a margin of 4 and a baseline at 20 - 4 - 1 = 15.
    writeLine(c, lettering, Face::SansBold, size, text, 0, w, h - (h - size * 3 / 4) / 2 - 1, whiteTintStyle(1));
    return c;
}

Canvas columnHead(Lettering& lettering, int w, const char* text) {
    Canvas c(w, 20);
    // Height, size and baseline are fixed so that the five heads line up when placed side by side;
    // the width alone varies.
    writeLine(c, lettering, Face::SansBold, 14, text, 0, w, 15, goldTitleStyle(4, 16, 2));
    return c;
}

Canvas instructions(Lettering& lettering) {
    Canvas c(388, 241);
    // y and w place a panel whose left edge and height are fixed at 32 and 61. Panels follow every
    // 64 rows, which leaves 3 rows between them, and w has to be wide enough for the longer text.
    struct Panel {
        int y, w;
        const char* first;
        const char* second;
    };
    static const std::array<Panel, 3> kPanels{{
        {32, 240, "Tap Spacebar", "to flap and fly up!"},
        {96, 356, "Fetch bones for points and", "race the clock to the top."},
        {160, 308, "Leave left or right to", "choose your next course."},
    }};
    for (const Panel& p : kPanels) {
        paintPanel(c, 32, p.y, p.w, 61, withAlpha(kIndigo, 0.9f), withAlpha(kNight, 0.9f), kCream, 12);
        writeLine(c, lettering, Face::SansBold, 18, p.first, 32, p.w, p.y + 26, goldTitleStyle(p.y + 10.0f, p.y + 27.0f, 2));
        writeLine(c, lettering, Face::SansBold, 17, p.second, 32, p.w, p.y + 50, creamLabelStyle(p.y + 35.0f, p.y + 51.0f, 2));
    }
    writeLine(c, lettering, Face::SansBold, 14, "Press Spacebar to return", 32, 212, 237, whiteTintStyle(1));
    return c;
}

Canvas hudOverlay(Lettering&) {
    Canvas c(344, 78);
    paintPanel(c, 16, 32, 209, 46, withAlpha(kIndigo, 0.85f), withAlpha(kNight, 0.85f), kCream, 12);
    paintPanel(c, 240, 32, 104, 46, withAlpha(kIndigo, 0.85f), withAlpha(kNight, 0.85f), kCream, 12);
    paintBone(c, 34, 55, 20, -0.6f, kCream);
    // A small clock face on the right-hand panel.
    paintDisc(c, 258, 55, 10, kInk);
    // The cream disc is two pixels smaller, so the ink one shows as a rim. The two hands overlap
    // in a 2 x 2 block at (257, 54), which joins them at the centre.
    paintDisc(c, 258, 55, 8, kCream);
    c.fillRect(257, 48, 2, 8, kInk);
    c.fillRect(257, 54, 6, 2, kInk);
    return c;
}

Canvas checkpointBanner(Lettering& lettering) {
    Canvas art(196, 50);
    // The panel starts at (2, 4), clear of the corner that flattenOnKey's result is keyed on.
    paintPanel(art, 2, 4, 192, 42, kCrimson, mix(kCrimson, kNight, 0.45f), kCream, 14);
    writeLine(art, lettering, Face::SansBold, 24, "CHECKPOINT", 2, 192, 34, goldTitleStyle(15, 35, 2), true, 1);
    return flattenOnKey(art);
}

Canvas routeIcons(Lettering&) {
    Canvas art(96, 64);
    // Five icons to a row, 13 columns and 20 rows apart: course 7 lands at x = 4 + 13 * 2 = 30, y
    // = 3 + 20 * 1 = 23.
    for (int course = 0; course < 15; ++course) paintCourseIcon(art, course, 4 + 13 * (course % 5), 3 + 20 * (course / 5));
    // Route frame: a gold ring around an icon position.
    const Mask frame = shapeMask(17, 19, roundedRect(0, 0, 17, 19, 4));
    Mask ring = frame;
    ring.subtract(shapeMask(17, 19, roundedRect(2, 2, 13, 15, 3)));
    // The ring's 13 x 15 hole starts at (72, 3). The marker and the dash below use cells of that
    // size at rows 23 and 43, so the three keep the icons' 20-row spacing.
    art.paint(ring, 70, 1, kGold);
    // Route marker: a bright arrow pointing down at the current course.
    const Mask marker = shapeMask(13, 15, polygon({{1, 2}, {12, 2}, {6.5f, 13}}));
    art.paint(marker.dilated(1), 72, 23, kInk);
    art.paint(marker, 72, 23, verticalGradient(25, 36, kLemon, kAmber));
    // No record: a grey dash in a frame.
    const Mask none = shapeMask(13, 15, roundedRect(0.5f, 0.5f, 12, 14, 3));
    art.paint(none, 72, 43, mix(kStone, kIndigo, 0.4f));
    art.fillRect(75, 49, 7, 3, kCream);
    return flattenOnKey(art);
}

Canvas congratulations(Lettering& lettering) {
    Canvas art(592, 193);
    // The two words are fitted separately, so their letters may differ in scale. The second row
    // starts at 112, ten rows under the first one's boxes.
    paintBoxWord(art, lettering, "EXCELLENT", boxRow(9, 16, 16, 64, 86));
    paintBoxWord(art, lettering, "TIMEOVER", boxRow(8, 16, 112, 64, 81));
    return flattenOnKey(art);
}

}  // namespace

std::vector<PictureJob> frontEndPictures() {
    using P = PixelFormat;
    // A job's painter receives nothing but the lettering, so painters that need a size or a text
    // are wrapped in lambdas. The P::Rgb entries are full backdrops or pictures that went through
    // flattenOnKey, so they do not rely on alpha.
    return {
        {"source/titlescreen.png", P::Rgb, titleScreen},
        {"source/titlescreentext.png", P::Rgba, titleText},
        {"source/larkmoor.png", P::Rgba, makerLogo},
        {"source/logoletters.png", P::Rgba, logoLetters},
        {"source/coursemenu.png", P::Rgba, courseMenu},
        {"source/loading.png", P::Rgb, loadingScreen},
        {"source/highscores.png", P::Rgb, highScoresBackdrop},
        {"source/highscorestitle.png", P::Rgba, [](Lettering& l) { return tintedTitle(l, 147, 20, "HIGH SCORES", 17); }},
        {"source/highscoresnewest.png", P::Rgba, [](Lettering& l) { return tintedTitle(l, 148, 20, "NEWEST SCORE", 15); }},
        {"source/highscoresname.png", P::Rgba, [](Lettering& l) { return columnHead(l, 68, "NAME"); }},
        {"source/highscoresscore.png", P::Rgba, [](Lettering& l) { return columnHead(l, 59, "SCORE"); }},
        {"source/highscorestime.png", P::Rgba, [](Lettering& l) { return columnHead(l, 56, "TIME"); }},
        {"source/highscoresdate.png", P::Rgba, [](Lettering& l) { return columnHead(l, 56, "DATE"); }},
        {"source/highscoresroute.png", P::Rgba, [](Lettering& l) { return columnHead(l, 68, "ROUTE"); }},
        {"source/instructions.png", P::Rgba, instructions},
        {"source/overlay.png", P::Rgba, hudOverlay},
        {"source/statisticstitle.png", P::Rgba, [](Lettering& l) { return tintedTitle(l, 151, 18, "STATISTICS", 15); }},
        {"source/checkpoint.png", P::Rgb, checkpointBanner},
        {"source/icons.png", P::Rgb, routeIcons},
        {"source/congrats.pcx", P::Rgb, congratulations},
        {"source/highscorestitle-easy.png", P::Rgba, [](Lettering& l) { return tintedTitle(l, 75, 26, "EASY", 22); }},
        {"source/highscorestitle-normal.png", P::Rgba, [](Lettering& l) { return tintedTitle(l, 122, 26, "NORMAL", 22); }},
        {"source/highscorestitle-hard.png", P::Rgba, [](Lettering& l) { return tintedTitle(l, 86, 26, "HARD", 22); }},
    };
}

}  // namespace content
