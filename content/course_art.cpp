// Paints each course's tiles in the shared outline style and lays out its
// background layers from painted stamps, so a tall layer costs only the
// tiles its stamps cut into.
#include "content/course_art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "content/course_rules.h"
#include "content/palette.h"
#include "content/scenery.h"
#include "engine/files/TSClass.h"

namespace content {

namespace {

using namespace palette;
namespace cr = course;
// Many pictures below use literal coordinates made for a 32 pixel tile, such as 32 for the bottom
// edge or 30 and 31 for the last border rows. Changing the tile side therefore means redrawing
// them, not just changing this constant.
constexpr int kT = cr::kTileSide;
constexpr float kPi = 3.14159265f;

// Steers three places: the drawing over the gradient in paintSkyPicture, the motif in
// paintFloaters, and whether buildLayer adds distant hills to the sky. A new value falls into the
// default branches there: no extra sky drawing and white clouds as floaters.
enum class Sky { Day, Dusk, Night, Space, Storm, Underwater, Fire };
enum class Scenery { Village, Palms, Castle, Canyon, Spooky, Pines, Volcano, Airships, Fleet, Road, Garden, Ruins,
                     StormTowers, Station, Reef };
enum class Decoration { Plant, Flame };

// One course's colours by use. surface, body and bodyDark paint the ground tiles, far tints ridges
// and drifting shapes, near colours the plants and much of the scenery, and accent marks ledges,
// posts and blossoms. Changing one colour shifts both the tiles and the backgrounds.
struct Theme {
    Sky sky;
    Rgba skyTop, skyBottom;
    Rgba surface, body, bodyDark;
    Rgba far, near;
    Scenery scenery;
    Decoration decoration;
    Rgba accent;
};

// Courses 0 to 13 have their own case and any other number gets the underwater theme, so an
// out-of-range course is not reported here. Course 13 gives skyTop and skyBottom the same value on
// purpose: paintSkyPicture takes that as the sign for a flat sky.
Theme themeOf(int course) {
    switch (course) {
        case 0: return {Sky::Day, hex(0x0094FF), hex(0xBFE6FF), kLeaf, kEarth, hex(0x5E3B27), hex(0x7FC8A0), kForest, Scenery::Village, Decoration::Plant, kCrimson};
        case 1: return {Sky::Day, hex(0x2D9BEA), hex(0xCFF2FF), hex(0xF2D98A), hex(0xC9A15E), hex(0x8F6C3A), hex(0x3FB8C8), kForest, Scenery::Palms, Decoration::Plant, kRose};
        case 2: return {Sky::Day, hex(0x6F98D0), hex(0xF0DCC0), kLeaf, kStone, hex(0x5C6478), hex(0x8A9AB8), hex(0x4A5670), Scenery::Castle, Decoration::Flame, kGold};
        case 3: return {Sky::Day, hex(0x8FAF9E), hex(0xDCE6D2), hex(0x9FBF7A), hex(0x7F9478), hex(0x4E5E4C), hex(0xA8B8A4), hex(0x66786A), Scenery::Canyon, Decoration::Plant, kLemon};
        case 4: return {Sky::Night, hex(0x010149), hex(0x3A2F76), hex(0x7A6FA8), hex(0x4A3F6A), hex(0x2A2246), hex(0x2A2A60), hex(0x1E1A3A), Scenery::Spooky, Decoration::Flame, kAmber};
        case 5: return {Sky::Day, hex(0x7FBCEF), hex(0xEAF6FF), kWhite, hex(0x8FA8C8), hex(0x5C6E94), hex(0xC8DCF0), hex(0x3E6A5A), Scenery::Pines, Decoration::Plant, kSky};
        case 6: return {Sky::Fire, hex(0x2A0C10), hex(0xC8481A), hex(0xB05A30), hex(0x5A3A30), hex(0x341F1A), hex(0x6A2A20), hex(0x3A1C18), Scenery::Volcano, Decoration::Flame, kAmber};
        case 7: return {Sky::Day, hex(0x6FB0E0), hex(0xF6E4C4), hex(0xB8C0CC), hex(0x8A94A8), hex(0x545E72), hex(0xA8C0D8), hex(0x6A7488), Scenery::Airships, Decoration::Plant, kCrimson};
        case 8: return {Sky::Day, hex(0x3F86DA), hex(0xD0E8FF), hex(0xD8DEE8), hex(0x7E8AA0), hex(0x4A5468), hex(0xB0CCEE), hex(0x5A6A88), Scenery::Fleet, Decoration::Flame, kAmber};
        case 9: return {Sky::Space, hex(0x04040E), hex(0x14163A), hex(0x8890A8), hex(0x505868), hex(0x2E3440), hex(0x20284A), hex(0x3A4258), Scenery::Road, Decoration::Flame, kGold};
        case 10: return {Sky::Day, hex(0x8FD0F8), hex(0xFFEAF4), hex(0x7FD06A), hex(0xB08A6A), hex(0x74563E), hex(0xBFE6D0), kForest, Scenery::Garden, Decoration::Plant, kRose};
        case 11: return {Sky::Dusk, hex(0xE98DCE), hex(0xF8B27A), hex(0xE0C090), hex(0xC8A888), hex(0x8A6A58), hex(0xB07AA8), hex(0x6A4A68), Scenery::Ruins, Decoration::Flame, kGold};
        case 12: return {Sky::Storm, hex(0x03012B), hex(0x34406A), hex(0x6A7890), hex(0x4A5468), hex(0x262C3C), hex(0x2A3458), hex(0x1A2036), Scenery::StormTowers, Decoration::Flame, kLemon};
        case 13: return {Sky::Space, hex(0x010101), hex(0x010101), hex(0xA8B0C8), hex(0x606A84), hex(0x363C52), hex(0x3A2A5A), hex(0x2A2440), Scenery::Station, Decoration::Flame, kTeal};
        default: return {Sky::Underwater, hex(0x0E5A8A), hex(0x2FB3A6), hex(0xF0D8A0), hex(0xC8A070), hex(0x86643E), hex(0x1E7AA0), hex(0x15506E), Scenery::Reef, Decoration::Plant, hex(0xFF7F6A)};
    }
}

// ---- tiles -------------------------------------------------------------

// The engine's own solidity masks, so a solid tile's art covers exactly
// what collides.
class SolidityShapes {
public:
    // The probe set is created just so its built-in masks can be read; no picture is ever stored
    // in it.
    SolidityShapes() { probe_.New(0, kT, kT, 24); }
    bool solid(int number, int x, int y) const {
        // A mask row holds one bit per pixel, padded to whole bytes, with the leftmost pixel in
        // the highest bit. For x 10, y 3 at a 32 pixel side, the byte is 3 * 4 + 1 = 13 and the
        // bit is 0x80 >> 2 = 0x20.
        return (probe_.GetSolidityMask(number)[y * ((kT + 7) / 8) + x / 8] & (0x80 >> (x % 8))) != 0;
    }

private:
    TSClass probe_;
};

// A true flag means open air lies beyond that side of the tile; false means the neighbour
// continues the ground, so no outline or surface band is drawn along that side. Callers fill it by
// position, in the order top, left, right, bottom.
struct Edges {
    bool top = false, left = false, right = false, bottom = false;
};

Canvas emptyTile() { return Canvas(kT, kT); }

// Body texture seamless across tiles, a surface band where open air lies
// above, and an ink outline on every exposed edge.
Canvas paintSolid(const Theme& theme, const std::function<bool(int, int)>& inside, Edges open, std::uint32_t seed) {
    Canvas tile = emptyTile();
    // Decides whether a pixel is air, including pixels beyond the tile, which are answered from
    // the open flags. The x tests come first, so a pixel past both the left and the top side
    // follows the left flag.
    const auto outside = [&](int x, int y) {
        if (x < 0) return open.left;
        if (x >= kT) return open.right;
        if (y < 0) return open.top;
        if (y >= kT) return open.bottom;
        return !inside(x, y);
    };
    for (int y = 0; y < kT; ++y)
        for (int x = 0; x < kT; ++x) {
            if (!inside(x, y)) continue;
            // Finds the nearest air pixel in a 17 by 17 window, which is just wide enough for the
            // surface band. If none is found, best stays 99 and the pixel gets plain body texture.
            float best = 99;
            bool fromAbove = false;
            for (int dy = -8; dy <= 8; ++dy)
                for (int dx = -8; dx <= 8; ++dx) {
                    if (!outside(x + dx, y + dy)) continue;
                    const float d = std::hypot(float(dx), float(dy));
                    // The strict comparison keeps the first of equally near pixels, and rows are
                    // searched from the top down, so air above wins a tie. At pixel (3, 3) with
                    // top and left open, both lie 4 away and the pixel joins the surface band
                    // rather than the dark side edge.
                    if (d < best) {
                        best = d;
                        // Air counts as above when it lies within 45 degrees of straight up. That
                        // lets sloped ground receive the surface band while vertical walls do not.
                        fromAbove = dy < 0 && std::abs(dx) <= -dy;
                    }
                }
            // At 8 pixels per noise cell a tile spans 32 / 8 = 4 cells, equal to the period passed
            // in, so the texture meets itself at the tile borders. Changing one of the two numbers
            // alone would show seams.
            const float n = fractalNoise(x / 8.0f, y / 8.0f, 4, 3, seed);
            Rgba colour = mix(theme.bodyDark, theme.body, 0.45f + 0.55f * n);
            // Darkens roughly one in sixteen of the 2 by 2 pixel blocks: the block number is
            // scrambled by the multiplication and the block is picked when its top four bits are
            // zero. The seed plays no part, so the specks sit in the same places in every solid
            // tile.
            if (((x / 2 + y / 2 * 7) * 2654435761u >> 28) == 0) colour = mix(colour, theme.bodyDark, 0.6f);
            // The band's lower edge wanders between about 7 and 9 pixels with the noise, and its
            // white tint fades to nothing at 7. Other exposed edges just get a darker rim 3 pixels
            // deep.
            if (fromAbove && best <= 7.0f + 2.0f * n)
                colour = mix(theme.surface, kWhite, 0.25f * clamp01((7 - best) / 7));
            else if (best <= 3.0f)
                colour = mix(colour, theme.bodyDark, 0.5f);
            // Comes last so the ink replaces whatever band was chosen. The limit of 1.5 takes in
            // direct neighbours at distance 1 and diagonal ones at 1.41, which keeps the outline
            // closed on slopes.
            if (best <= 1.5f) colour = kInk;
            tile.set(x, y, colour);
        }
    return tile;
}

// Paints a thin platform in the top 8 rows with two short supports, leaving the rest transparent.
// The sheen moves 4 pixels right per frame, so after 8 frames it has travelled 32 pixels and the
// loop closes.
Canvas paintLedge(const Theme& theme, int frame) {
    Canvas tile = emptyTile();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < kT; ++x) {
            Rgba colour = mix(theme.surface, theme.accent, 0.35f + 0.1f * y);
            // Distance from the centre of the sheen, repeating every 32 pixels. The second modulo
            // is needed because x + y - frame * 4 can be negative: frame 1 at x 0, y 1 gives -3,
            // which becomes 29 and then a distance of 13, outside the sheen.
            const int band = std::abs(((x + y - frame * 4) % 32 + 32) % 32 - 16);
            if (band < 3) colour = mix(colour, kWhite, 0.7f - band * 0.2f);
            if (y == 0 || y == 7) colour = kInk;
            tile.set(x, y, colour);
        }
    for (int x : {6, 25})
        for (int y = 8; y < 12; ++y) tile.set(x, y, kInk);
    return tile;
}

Canvas paintDecoration(const Theme& theme, int frame) {
    Canvas tile = emptyTile();
    // Eight frames make one full turn, and the motions below use whole multiples of this phase, so
    // frame 7 leads back into frame 0 without a jump. A fractional multiple would break that.
    const float phase = frame * 2 * kPi / 8;
    if (theme.decoration == Decoration::Flame) {
        paintShape(tile, rectangle(14, 14, 4, 18), kEarth);
        paintShape(tile, rectangle(10, 12, 12, 4), kStone);
        const float flicker = 1 + 0.18f * std::sin(phase) + 0.08f * std::sin(phase * 3);
        const float lean = 2.5f * std::sin(phase * 2);
        paintShape(tile, polygon({{10, 12}, {16 + lean, 12 - 11 * flicker}, {22, 12}}), kAmber);
        paintShape(tile, polygon({{13, 12}, {16 + lean * 0.6f, 12 - 6 * flicker}, {19, 12}}), kLemon, 0);
    } else {
        // The stems stay fixed at row 32 and only their tops move, while the blossom swings 1.2
        // times as far. In frame 2 the sine is 1, so sway is 4 and the blossom's centre moves from
        // 16 to 20.8.
        const float sway = 4 * std::sin(phase);
        for (int i = 0; i < 3; ++i) {
            const float bx = 9 + i * 7;
            paintShape(tile, polygon({{bx - 1, 32}, {bx + 1, 32}, {bx + sway + 1, 12.0f + i * 3}, {bx + sway - 1, 12.0f + i * 3}}),
                 theme.near, 0);
        }
        paintShape(tile, ellipse(16 + sway * 1.2f, 10, 5, 4), theme.accent);
        paintShape(tile, ellipse(16 + sway * 1.2f, 10, 2, 2), kLemon, 0);
    }
    return tile;
}

// The soft clouds of the junction decoration: the same in every set.
std::vector<Canvas> junctionTiles() {
    // The cloud is painted as one picture of 5 by 2 tiles so its puffs run across tile borders,
    // then cut row by row. fixedTiles copies the ten pieces in that order: index 7 is the third
    // tile of the second row.
    Canvas cloud(5 * kT, 2 * kT);
    paintCloud(cloud, 80, 56, 34, withAlpha(kWhite, 0.85f), 7);
    paintCloud(cloud, 48, 60, 20, withAlpha(kSkyPale, 0.8f), 11);
    paintCloud(cloud, 116, 60, 22, withAlpha(kSkyPale, 0.8f), 13);
    std::vector<Canvas> tiles;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 5; ++col) tiles.push_back(cloud.crop(col * kT, row * kT, kT, kT));
    return tiles;
}

Canvas paintWindMarker(bool pushesRight) {
    Canvas tile(kT, kT, hex(0x1F7F78));
    // Mirrors the arrow around x 16: its tip is at 16 + 12 = 28 when pushing right and at 4 when
    // pushing left.
    const float d = pushesRight ? 1.0f : -1.0f;
    paintShape(tile, polygon({{16 - 12 * d, 16}, {16 - 2 * d, 6}, {16 - 2 * d, 12}, {16 + 12 * d, 12}, {16 + 12 * d, 20},
                        {16 - 2 * d, 20}, {16 - 2 * d, 26}}),
         kWhite);
    return tile;
}

Canvas paintMarker(int kind) {
    // One colour per kind, so kind must lie in 0 to 4. paintCourseArt calls this for each number
    // below kMarkerKinds; raising that constant needs another entry here, or the lookup runs past
    // the table.
    const Rgba colours[] = {kGold, kCrimson, kLeaf, kViolet, kAmber};
    Canvas tile(kT, kT, withAlpha(colours[kind], 0.9f));
    for (int i = 0; i < kT; ++i)
        for (int e : {0, 1, 30, 31}) {
            tile.set(i, e, kInk);
            tile.set(e, i, kInk);
        }
    // One pip per kind so the glyphs read apart even without colour.
    for (int k = 0; k <= kind; ++k) paintShape(tile, ellipse(8 + k * 4.0f, 16, 1.6f, 1.6f), kWhite, 0);
    return tile;
}

// ---- background tiles ---------------------------------------------------

// Collects painted tiles into the ids from kMinimumTiles up that no fixed
// role reserves, one id per distinct picture.
class TileBank {
public:
    // Keeps a reference to the caller's tile list, which must outlive the bank, and may resize it,
    // so references to single tiles should not be held across cellFor. The reserved set is the
    // bank's own, so ids added to the caller's set later are not respected.
    TileBank(std::vector<CourseTile>& tiles, std::set<int> reserved) : tiles_(tiles), reserved_(std::move(reserved)) {}

    // The cell for a tile picture; empty for a fully transparent one.
    std::uint32_t cellFor(const Canvas& picture) {
        std::vector<std::uint8_t> key;
        key.reserve(kT * kT * 4);
        bool any = false;
        for (int y = 0; y < kT; ++y)
            for (int x = 0; x < kT; ++x) {
                const Rgba& c = picture.at(x, y);
                // Channels are rounded to 8 bits before comparison, so pictures that differ by
                // less than that share an id. Colours under transparent pixels still count: two
                // tiles that look alike but hide different colours get separate ids.
                const std::uint8_t a = static_cast<std::uint8_t>(clamp01(c.a) * 255 + 0.5f);
                any = any || a != 0;
                key.insert(key.end(), {a, static_cast<std::uint8_t>(clamp01(c.r) * 255 + 0.5f),
                                       static_cast<std::uint8_t>(clamp01(c.g) * 255 + 0.5f),
                                       static_cast<std::uint8_t>(clamp01(c.b) * 255 + 0.5f)});
            }
        if (!any) return cr::kEmptyCell;
        const auto found = known_.find(key);
        // The tile id sits in the upper 16 bits of a cell, and the lower 16 stay zero here. Id 300
        // becomes 0x012C0000; paintCourseArt shifts right by 16 to get the id back.
        if (found != known_.end()) return static_cast<std::uint32_t>(found->second) << 16;
        const int id = nextFree();
        // The new id may lie beyond the end, also after skipping reserved ids. Gaps are filled
        // with empty tiles so that every index up to the new id is valid.
        if (static_cast<int>(tiles_.size()) <= id) tiles_.resize(id + 1, CourseTile{emptyTile(), 0});
        // Overwrites whatever is at this id without looking. Any tile painted beforehand at
        // kMinimumTiles or above must therefore be in the reserved set, or a background piece
        // replaces it.
        tiles_[id] = CourseTile{picture, 0};
        known_.emplace(std::move(key), id);
        return static_cast<std::uint32_t>(id) << 16;
    }

private:
    // Hands out ids in rising order and never gives one back. With next_ at 300 and ids 300 and
    // 301 reserved, it returns 302 and the next search starts at 303.
    int nextFree() {
        while (reserved_.count(next_) != 0) ++next_;
        // kNoTile must not be used as a picture id, so the search stops before it. The exception
        // ends the painting of the whole course; too many distinct background tiles are the usual
        // way to get here.
        if (next_ >= static_cast<int>(cr::kNoTile)) throw std::runtime_error("tile set full");
        return next_++;
    }

    std::vector<CourseTile>& tiles_;
    std::set<int> reserved_;
    std::map<std::vector<std::uint8_t>, int> known_;
    int next_ = cr::kMinimumTiles;
};

// Cuts a stamp into tiles and places it; cells wrap around the layer so
// stamps near an edge continue on the other side.
void stamp(LayerPlan& layer, TileBank& bank, const Canvas& picture, int column, int row) {
    // The picture's sides should be multiples of the tile side, because the division drops any
    // partial tile at the right or bottom.
    for (int ty = 0; ty < picture.height() / kT; ++ty)
        for (int tx = 0; tx < picture.width() / kT; ++tx) {
            const std::uint32_t cell = bank.cellFor(picture.crop(tx * kT, ty * kT, kT, kT));
            // Fully transparent pieces leave the cell alone, so an earlier stamp stays visible
            // there. Any other piece replaces the whole cell; overlapping stamps are not blended,
            // and the later one wins.
            if (cell == cr::kEmptyCell) continue;
            // The added width turns a negative remainder into a valid column: column -1 in a layer
            // 20 wide becomes 19. Rows are handled the same way below.
            const int c = ((column + tx) % layer.width + layer.width) % layer.width;
            const int r = ((row + ty) % layer.height + layer.height) % layer.height;
            layer.cells[static_cast<std::size_t>(r) * layer.width + c] = cell;
        }
}

// Paints a picture that repeats every `period` pixels across, by painting
// it at x and x - period.
void wrapped(Canvas& canvas, int period, const std::function<void(Canvas&, float)>& paint) {
    // A shape crossing an edge gets its missing part from one of the shifted passes: a cloud at x
    // 630 with period 640 is also painted at -10. The callback runs three times, so random values
    // must be drawn before the call, or the copies would not match at the seam.
    paint(canvas, 0);
    paint(canvas, float(period));
    paint(canvas, -float(period));
}

// ---- background pictures -------------------------------------------------

Rgba skyColour(const Theme& theme, float t) { return mix(theme.skyTop, theme.skyBottom, t); }

// Paints one picture a screen wide: first the colour ramp, then what the theme's sky kind adds.
// The height must exceed 1 because the ramp divides by height - 1.
Canvas paintSkyPicture(const Theme& theme, int height, std::uint32_t seed) {
    Canvas sky(cr::kScreenWidth, height, theme.skyTop);
    // Exact comparison works because both colours come from the same hex value. Returning here
    // also skips the stars below, so of the two space themes only course 9 gets them painted into
    // the sky.
    if (theme.skyTop.r == theme.skyBottom.r && theme.skyTop.g == theme.skyBottom.g && theme.skyTop.b == theme.skyBottom.b)
        return sky;  // an open sky of one exact colour (the star fields draw over it)
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < cr::kScreenWidth; ++x) {
            float t = float(y) / (height - 1);
            // Replaces the straight ramp with drifting patches. The sine factor is 1 a quarter of
            // the way down, where t ranges over 0.35 to 1, and 0 at three quarters, where t is
            // exactly 0.35. Across, 640 / 80 = 8 matches the noise period, so the sides join.
            if (theme.sky == Sky::Fire || theme.sky == Sky::Storm)
                t = 0.35f + 0.65f * fractalNoise(x / 80.0f, y / 80.0f, 8, 3, seed) * (0.5f + 0.5f * std::sin(y * 2 * kPi / height));
            sky.set(x, y, skyColour(theme, clamp01(t)));
        }
    // Everything random comes from this one seeded sequence, so a course looks the same on each
    // run. Adding, removing or reordering a draw changes all shapes painted after it.
    Random random(seed);
    switch (theme.sky) {
        case Sky::Day:
        case Sky::Dusk:
            for (int i = 0; i < 5; ++i) {
                const float cx = random.range(0, 640), cy = random.range(60, height * 0.7f), size = random.range(16, 30);
                const std::uint32_t s = random.next();
                wrapped(sky, 640, [&](Canvas& c, float dx) { paintCloud(c, cx + dx, cy, size, withAlpha(kWhite, 0.55f), s); });
            }
            break;
        case Sky::Night:
        case Sky::Space:
            paintStars(sky, 0, 0, 640, height, 90, seed);
            if (theme.sky == Sky::Night) {
                // The glow goes first so the disc covers its centre. At x 470 with a radius of 90
                // it ends at 560, well inside the 640 pixel picture, so it needs no wrapped
                // copies.
                paintGlow(sky, 470, 110, 90, kLemon, 0.35f);
                paintDisc(sky, 470, 110, 34, kCream);
            }
            break;
        case Sky::Underwater:
            for (int i = 0; i < 6; ++i) {
                const float x0 = random.range(0, 640);
                for (int y = 0; y < height; ++y)
                    for (int w = 0; w < 26; ++w) {
                        // Each ray leans 0.35 pixels right per row and re-enters at the left: from
                        // x0 630, row 40 starts at 644, which becomes 4. The sine below softens
                        // both sides of the 26 pixel ray, and the factor in y lets it fade out
                        // towards the bottom.
                        const int x = (int(x0 + y * 0.35f) + w) % 640;
                        sky.blend(x, y, kSkyPale, 0.12f * (1 - float(y) / height) * std::sin(w * kPi / 26));
                    }
            }
            break;
        default:
            break;
    }
    return sky;
}

// A band that repeats every 640 pixels: a wandering top edge in a
// silhouette colour, filled to the band's bottom.
Canvas paintRidge(const Theme& theme, int height, Rgba colour, float roughness, std::uint32_t seed, bool skyline) {
    Canvas band(cr::kScreenWidth, height);
    Random random(seed);
    const float phase1 = random.range(0, 6.28f), phase2 = random.range(0, 6.28f);
    // Gives the row where the band starts at column x. As y grows downwards, a smaller result
    // means a higher peak.
    const auto top = [&](int x) {
        if (skyline) {
            const int block = x / 24;
            // Scrambles the block number and keeps the top 6 bits, giving 0 to 63, so each 24
            // pixel block has one fixed roof height. In a band 160 tall, a value of 10 puts the
            // roof at 40 + 16 = row 56.
            const std::uint32_t h = (static_cast<std::uint32_t>(block) * 2654435761u + seed) >> 26;
            return height * 0.25f + float(h) * height * 0.01f;
        }
        // u makes one full turn over the picture's width, and the waves below use the whole
        // multiples 2, 5 and 11, so the right end meets the left. Their weights add up to 1, which
        // keeps the edge between 10 and 60 percent of the height at roughness 1.
        const float u = x * 2 * kPi / cr::kScreenWidth;
        return height * 0.35f + height * 0.25f * roughness *
                                    (std::sin(u * 2 + phase1) * 0.6f + std::sin(u * 5 + phase2) * 0.3f +
                                     std::sin(u * 11 + phase1) * 0.1f);
    };
    for (int x = 0; x < cr::kScreenWidth; ++x) {
        const float t = top(x);
        // The guard against a negative start matters for a roughness above 1.4, where 0.35 - 0.25
        // * roughness drops below zero.
        for (int y = std::max(0, int(t)); y < height; ++y) {
            Rgba c = mix(colour, theme.bodyDark, 0.35f * (y - t) / height);
            if (y < t + 2) c = mix(kInk, colour, 0.4f);
            // Lights windows at columns 3, 11 and 19 of each 24 pixel block, one row in ten,
            // starting more than 6 pixels below the roof so none touches the outline.
            if (skyline && ((x % 24) % 8 == 3) && (y % 10 == 5) && y > t + 6) c = mix(c, kLemon, 0.8f);
            band.set(x, y, c);
        }
    }
    return band;
}

// base is the ground line and the building grows upwards from it. For width 44, height 34 and base
// 160, the walls start at row 126 and the roof peaks 44 * 0.55 = 24.2 pixels above that.
void house(Canvas& c, float x, float base, float w, float h, Rgba wall, Rgba roof) {
    paintShape(c, rectangle(x, base - h, w, h), wall);
    paintShape(c, polygon({{x - 4, base - h}, {x + w / 2, base - h - w * 0.55f}, {x + w + 4, base - h}}), roof);
    paintShape(c, rectangle(x + w * 0.2f, base - h * 0.7f, w * 0.22f, h * 0.25f), kLemon);
    paintShape(c, rectangle(x + w * 0.6f, base - h * 0.55f, w * 0.2f, h * 0.55f), kEarth);
}

void tree(Canvas& c, float x, float base, float size, Rgba leaf, bool pine) {
    paintShape(c, rectangle(x - size * 0.1f, base - size, size * 0.2f, size), kEarth);
    if (pine) {
        // Three narrowing tiers, each starting below the tip of the one before so no gap shows. At
        // size 40 their tips are 48, 64 and 80 pixels above the ground, and the white cap then
        // covers the topmost 20 pixels.
        for (int i = 0; i < 3; ++i)
            paintShape(c, polygon({{x - size * (0.6f - i * 0.12f), base - size * (0.5f + i * 0.4f)},
                             {x, base - size * (1.2f + i * 0.4f)},
                             {x + size * (0.6f - i * 0.12f), base - size * (0.5f + i * 0.4f)}}),
                 leaf);
        paintShape(c, polygon({{x - size * 0.2f, base - size * 1.5f}, {x, base - size * 2.0f}, {x + size * 0.2f, base - size * 1.5f}}),
             kWhite, 0);
    } else {
        paintShape(c, ellipse(x, base - size * 1.2f, size * 0.6f, size * 0.5f), leaf);
    }
}

void palmTree(Canvas& c, float x, float base, float h) {
    paintShape(c, polygon({{x - 3, base}, {x + 3, base}, {x + h * 0.2f + 2, base - h}, {x + h * 0.2f - 2, base - h}}), kEarth);
    // The crown sits where the leaning trunk ends, a fifth of the height to the right of its foot.
    // Changing the lean in the trunk polygon requires the same change here.
    const float tx = x + h * 0.2f, ty = base - h;
    for (int i = 0; i < 5; ++i) {
        // Spreads five fronds from -2.7 to -0.3 radians; negative angles point upwards because y
        // grows downwards. The added h * 0.12 lowers the tips so that the outer fronds droop.
        const float a = -2.7f + i * 0.6f;
        const float ex = tx + std::cos(a) * h * 0.45f, ey = ty + std::sin(a) * h * 0.3f + h * 0.12f;
        paintShape(c, polygon({{tx, ty - 2}, {ex, ey}, {tx + (ex - tx) * 0.5f, ty + 5}}), kLeaf);
    }
}

void tower(Canvas& c, float x, float base, float w, float h, Rgba stone, Rgba roof, bool lit) {
    paintShape(c, rectangle(x, base - h, w, h), stone);
    for (float bx = x; bx < x + w; bx += w / 3) paintShape(c, rectangle(bx, base - h - 6, w / 6, 6), stone);
    // A roof colour with zero alpha stands for no roof and leaves the battlements bare, which is
    // how the storm towers are drawn.
    if (roof.a > 0) paintShape(c, polygon({{x - 3, base - h - 4}, {x + w / 2, base - h - w}, {x + w + 3, base - h - 4}}), roof);
    paintShape(c, rectangle(x + w * 0.35f, base - h * 0.7f, w * 0.3f, h * 0.15f), lit ? kLemon : kInk);
}

void airship(Canvas& c, float cx, float cy, float length, Rgba hull, Rgba accent) {
    paintShape(c, ellipse(cx, cy, length / 2, length / 6), hull);
    paintShape(c, rectangle(cx - length * 0.12f, cy + length / 6, length * 0.24f, length * 0.07f), accent);
    paintShape(c, polygon({{cx - length / 2 + 4, cy}, {cx - length / 2 - 8, cy - length / 7}, {cx - length / 2 - 8, cy + length / 7}}), accent);
    // The bound of 0.26 lets the step at 0.25 through, so three ribs are drawn, at a quarter of
    // the length left of centre, in the middle and a quarter right.
    for (float s = -0.25f; s <= 0.26f; s += 0.25f) paintShape(c, rectangle(cx + s * length - 1, cy - length / 6 + 2, 2, length / 3 - 4), mix(hull, kInk, 0.3f), 0);
}

// The theme's near scenery along a band `height` tall.
Canvas paintScenery(const Theme& theme, int height, std::uint32_t seed) {
    Canvas band(cr::kScreenWidth, height);
    Random random(seed);
    const float base = float(height);
    for (int i = 0; i < 6; ++i) {
        // Six places 106 pixels apart with up to 12 pixels of shift, so neighbours stay at least
        // 82 apart. From the last place to the first of the next repeat it is 640 - 570 + 40 =
        // 110, which hides where the band starts over.
        const float x = 40 + i * 106 + random.range(-12, 12);
        switch (theme.scenery) {
            case Scenery::Village:
                if (i % 2 == 0) house(band, x, base, 44, 34, kCream, kCrimson);
                else tree(band, x, base, 30, kLeaf, false);
                break;
            case Scenery::Palms: palmTree(band, x, base, 70 + random.range(0, 30)); break;
            case Scenery::Castle: tower(band, x, base, 34, 80 + random.range(0, 40), kStone, kIndigo, true); break;
            case Scenery::Canyon:
                paintShape(band, polygon({{x - 30, base}, {x - 16, base - 110}, {x + 14, base - 120}, {x + 30, base}}), theme.near);
                break;
            case Scenery::Spooky:
                if (i % 2 == 0) house(band, x, base, 40, 44, hex(0x3A3360), kNight);
                else tree(band, x, base, 28, hex(0x2A2A40), false);
                break;
            case Scenery::Pines: tree(band, x, base, 40, kForest, true); break;
            case Scenery::Volcano:
                paintShape(band, polygon({{x - 40, base}, {x - 6, base - 80}, {x + 6, base - 80}, {x + 40, base}}), theme.near);
                paintGlow(band, x, base - 80, 24, kAmber, 0.8f);
                break;
            case Scenery::Airships:
                paintShape(band, rectangle(x - 4, base - 120, 8, 120), theme.near);
                // Crossbars at 110, 88, 66, 44 and 22 pixels above the ground; the loop stops
                // before drawing one on the ground line itself.
                for (float y = base - 110; y < base; y += 22) paintShape(band, rectangle(x - 20, y, 40, 4), theme.near, 0);
                break;
            case Scenery::Fleet: airship(band, x, base - 60 - random.range(0, 60), 70, hex(0x8A94A8), kCrimson); break;
            case Scenery::Road:
                paintShape(band, rectangle(x - 3, base - 90, 6, 90), theme.near);
                paintGlow(band, x, base - 92, 16, kGold, 0.9f);
                break;
            case Scenery::Garden:
                tree(band, x, base, 26, kLeaf, false);
                paintShape(band, ellipse(x + 24, base - 8, 6, 6), kRose);
                break;
            case Scenery::Ruins:
                // The top varies between 100 and 60 pixels above the ground, while the height is
                // fixed at 140, so the pillar reaches the bottom of the band wherever its top
                // lands.
                paintShape(band, rectangle(x - 10, base - 100 + random.range(0, 40), 20, 140), theme.body);
                paintShape(band, rectangle(x - 16, base - 106, 32, 8), theme.body);
                break;
            case Scenery::StormTowers: tower(band, x, base, 26, 110 + random.range(0, 50), theme.near, Rgba{0, 0, 0, 0}, false); break;
            case Scenery::Station:
                paintShape(band, ellipse(x, base - 30, 30, 30), theme.body);
                paintShape(band, rectangle(x - 2, base - 100, 4, 70), theme.body);
                paintDisc(band, x, base - 102, 4, kTeal);
                break;
            case Scenery::Reef:
                // Each later frond has its centre 8 pixels higher but is also 6 pixels longer each
                // way, so all three still reach the ground: the last has its centre at base - 36
                // and a half height of 36.
                for (int k = 0; k < 3; ++k)
                    paintShape(band, ellipse(x - 14 + k * 14, base - 20 - k * 8, 8, 24 + k * 6), k == 1 ? hex(0xFF7F6A) : kViolet);
                break;
        }
    }
    return band;
}

// A few loose motifs across a picture that repeats both ways: clouds for
// open skies, bubbles under water, dust and stars in space.
Canvas paintFloaters(const Theme& theme, int width, int height, int count, float size, std::uint32_t seed) {
    Canvas picture(width, height);
    Random random(seed);
    for (int i = 0; i < count; ++i) {
        // The centre stays two sizes away from the top and bottom because wrapped only repeats
        // sideways. The height must therefore exceed four sizes, which is 104 pixels for clouds of
        // size 26.
        const float cx = random.range(0, float(width)), cy = random.range(size * 2, height - size * 2), s = size * random.range(0.7f, 1.2f);
        // Drawn once per motif, outside the callback, so the three copies of a cloud have the same
        // outline.
        const std::uint32_t cs = random.next();
        wrapped(picture, width, [&](Canvas& c, float dx) {
            switch (theme.sky) {
                case Sky::Underwater:
                    for (int b = 0; b < 4; ++b) {
                        const float r = s * (0.12f + 0.05f * b);
                        paintShape(c, ellipse(cx + dx + b * s * 0.3f, cy - b * s * 0.5f, r, r), withAlpha(kSkyPale, 0.5f));
                    }
                    break;
                case Sky::Space:
                    paintGlow(c, cx + dx, cy, s, mix(theme.far, kViolet, 0.5f), 0.6f);
                    paintDisc(c, cx + dx, cy, s * 0.12f, kCream);
                    break;
                case Sky::Fire:
                    paintCloud(c, cx + dx, cy, s, withAlpha(hex(0x3A2A2A), 0.7f), cs);
                    break;
                case Sky::Night:
                case Sky::Storm:
                    paintCloud(c, cx + dx, cy, s, withAlpha(mix(theme.far, kStone, 0.3f), 0.8f), cs);
                    break;
                default:
                    paintCloud(c, cx + dx, cy, s, withAlpha(kWhite, 0.8f), cs);
                    break;
            }
        });
    }
    return picture;
}

// A tall cloud wall that repeats every 128 pixels both ways and covers every
// pixel, so it can light up as one surface.
Canvas paintStormWall(const Theme& theme, std::uint32_t seed) {
    // The picture is 4 by 4 tiles, so a wall of any height needs at most 16 tile ids, however
    // often it is stamped.
    Canvas picture(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // 128 / 32 = 4 cells match the noise period in both directions; this is what makes the
            // copies join without seams.
            const float n = fractalNoise(x / 32.0f, y / 32.0f, 4, 4, seed);
            picture.set(x, y, mix(theme.skyTop, mix(theme.skyBottom, kStone, 0.3f), smoothstep(0.3f, 0.8f, n)));
        }
    return picture;
}

Canvas paintFountain(const Theme& theme) {
    Canvas picture(2 * kT, 4 * kT);
    paintShape(picture, polygon({{6, 127}, {14, 100}, {50, 100}, {58, 127}}), theme.body);
    paintShape(picture, rectangle(4, 94, 56, 8), theme.surface);
    for (int j = 0; j < 5; ++j) {
        // All five jets rise from the same spot at row 94 and fan out to x 14, 23, 32, 41 and 50.
        // Their tips lie at rows 48, 34, 20, 34 and 48, highest in the middle.
        const float x = 32 + (j - 2) * 9;
        paintShape(picture, polygon({{31, 94}, {x, 20 + std::abs(j - 2) * 14.0f}, {33, 94}}), withAlpha(kSkyPale, 0.8f), 0);
    }
    paintGlow(picture, 32, 30, 26, kWhite, 0.5f);
    return picture;
}

Canvas paintColumn(const Theme& theme, int width, int height, std::uint32_t seed) {
    Canvas picture(width, height);
    Random random(seed);
    // One strand per 16 pixels of width, so a column one tile wide gets two.
    for (int strand = 0; strand < width / 16; ++strand) {
        const float x0 = 8 + strand * 16 + random.range(-3, 3), phase = random.range(0, 6.28f);
        for (int y = 0; y < height; ++y) {
            // Exactly three waves fit the height, so the strand leaves the top at the place where
            // it enters the bottom, and the layer can repeat vertically. A number of waves that is
            // not whole would break the strand at the seam.
            const float x = x0 + 4 * std::sin(y * 2 * kPi / height * 3 + phase);
            for (int dx = -3; dx <= 3; ++dx)
                picture.set(int(x) + dx, y, std::abs(dx) == 3 ? kInk : mix(theme.near, kLeaf, 0.3f + 0.1f * dx));
        }
    }
    return picture;
}

Canvas paintSilhouette(int height, std::uint32_t seed) {
    Canvas picture(cr::kScreenWidth, height);
    Random random(seed);
    for (int i = 0; i < 7; ++i) {
        // Each figure is a body, a crossarm at 60 percent of its height and a thin mast 30 pixels
        // above it, all in one colour so they merge into one outline. In a band 192 tall with h
        // 100, these start at rows 92, 132 and 62.
        const float x = 30 + i * 92 + random.range(-10, 10), h = random.range(height * 0.3f, height * 0.9f);
        paintShape(picture, rectangle(x - 10, height - h, 20, h), hex(0x1A0A10), 0);
        paintShape(picture, rectangle(x - 24, height - h * 0.6f, 48, 6), hex(0x1A0A10), 0);
        paintShape(picture, rectangle(x - 1, height - h - 30, 2, 30), hex(0x1A0A10), 0);
    }
    return picture;
}

// ---- set-specific animated tiles -------------------------------------------

Canvas paintTorch(int frame, int frames, Rgba flame) {
    Canvas tile = emptyTile();
    paintShape(tile, rectangle(13, 16, 6, 14), kEarth);
    paintShape(tile, rectangle(10, 13, 12, 4), kStone);
    const float phase = frame * 2 * kPi / frames;
    // h runs from 7 to 13, so at its tallest the flame's tip just touches row 0. Both motions use
    // whole multiples of the phase, which closes the loop for any number of frames.
    const float h = 10 + 3 * std::sin(phase), lean = 3 * std::sin(phase * 2 + 1);
    paintGlow(tile, 16, 8, 14, withAlpha(flame, 1), 0.35f + 0.15f * std::cos(phase));
    paintShape(tile, polygon({{10, 13}, {16 + lean, 13 - h}, {22, 13}}), flame);
    paintShape(tile, polygon({{13, 13}, {16 + lean * 0.5f, 13 - h * 0.55f}, {19, 13}}), kLemon, 0);
    return tile;
}

Canvas paintBanner(int frame, int frames, Rgba cloth) {
    Canvas tile = emptyTile();
    paintShape(tile, rectangle(4, 0, 3, 32), kEarth);
    const float phase = frame * 2 * kPi / frames;
    std::vector<Point> outline;
    // The upper edge is traced left to right and the lower one back from right to left, giving a
    // single outline that does not cross itself. Both use the same wave, so the cloth stays 14
    // pixels high while it ripples.
    for (int i = 0; i <= 6; ++i) outline.push_back({7.0f + i * 4, 4 + 2 * std::sin(phase + i * 0.9f)});
    for (int i = 6; i >= 0; --i) outline.push_back({7.0f + i * 4, 18 + 2 * std::sin(phase + i * 0.9f)});
    paintShape(tile, polygon(outline), cloth);
    return tile;
}

Canvas paintLava(int frame, int variant) {
    Canvas tile = emptyTile();
    const float phase = frame / 8.0f;
    for (int y = 0; y < kT; ++y)
        for (int x = 0; x < kT; ++x) {
            // Each frame moves the noise by half a cell, or 4 pixels, so 8 frames cover the 4
            // cells of its period and loop. The variant shifts it vertically and changes the seed,
            // so variants do not look alike.
            const float n = fractalNoise(x / 8.0f + phase * 4, y / 8.0f + variant, 4, 3, 29u + variant);
            Rgba c = mix(hex(0xB8200C), hex(0xFFC23A), smoothstep(0.35f, 0.8f, n));
            // Even variants get a bright crest on their top 5 rows, fading from 0.5 at row 0 to
            // 0.1 at row 4; odd ones have lava to the edge and can sit beneath them.
            if (variant % 2 == 0 && y < 5) c = mix(c, kLemon, 0.5f * (5 - y) / 5.0f);
            tile.set(x, y, c);
        }
    return tile;
}

// A road light in one of five states: off, dim, lit, bright and flashing.
Canvas paintLight(int column, int state) {
    Canvas tile = emptyTile();
    const Rgba hues[] = {kCrimson, kLeaf, kGold};
    // Indexed by state: 0 is off and leaves the lamp a dark shade of its hue with no glow, while 4
    // turns it fully white. column picks one of three hues, so it must lie in 0 to 2.
    const float levels[] = {0.0f, 0.3f, 0.6f, 0.85f, 1.0f};
    paintShape(tile, rectangle(12, 18, 8, 14), hex(0x3A4258));
    const Rgba lamp = mix(mix(hues[column], kInk, 0.7f), state == 4 ? kWhite : hues[column], levels[state]);
    if (state > 0) paintGlow(tile, 16, 12, 15, hues[column], 0.6f * levels[state]);
    paintShape(tile, ellipse(16, 12, 6, 6), lamp);
    return tile;
}

Canvas paintFlower(int flower, int frame) {
    Canvas tile = emptyTile();
    const Rgba petals[] = {kRose, kLemon, kViolet};
    paintShape(tile, rectangle(15, 14, 2, 18), kForest, 0);
    paintShape(tile, ellipse(11, 24, 5, 2), kLeaf, 0);
    // The petals move out 2.5 pixels per frame, from a radius of 3 in frame 0 to 8 in frame 2, and
    // turn a little as they open.
    const float open = 3.0f + frame * 2.5f;
    for (int p = 0; p < 5; ++p) {
        const float a = p * 2 * kPi / 5 + frame * 0.3f;
        paintShape(tile, ellipse(16 + std::cos(a) * open, 12 + std::sin(a) * open, 3.5f, 3.5f), petals[flower]);
    }
    paintShape(tile, ellipse(16, 12, 2.5f, 2.5f), kAmber, 0);
    return tile;
}

struct AnimatedTile {
    int id;
    Canvas picture;
};

// Paints the tiles of a set's own animations, under the ids those animations use. paintCourseArt
// reserves these ids before any background is painted, so the two kinds of tile cannot overwrite
// each other.
std::vector<AnimatedTile> setSpecificTiles(int internalId) {
    std::vector<AnimatedTile> tiles;
    const std::vector<cr::TileAnimation> animations = cr::tileAnimations(internalId);
    // The first two animations are skipped here and in placeSetSpecificTiles; the two loops must
    // keep the same start. index below therefore counts from the third animation.
    for (std::size_t s = 2; s < animations.size(); ++s) {
        const std::vector<int>& steps = animations[s].tiles;
        const int n = static_cast<int>(steps.size());
        for (int f = 0; f < n; ++f) {
            const int id = steps[f];
            // An id may occur more than once when an animation runs back and forth. For steps 7,
            // 8, 9, 8 the tiles 7, 8 and 9 are painted as frames 0 to 2, and the last step simply
            // reuses tile 8.
            const bool seen = std::any_of(tiles.begin(), tiles.end(), [&](const AnimatedTile& t) { return t.id == id; });
            if (seen) continue;
            const int index = static_cast<int>(s) - 2;
            switch (internalId) {
                case 26:
                    tiles.push_back({id, index < 3 ? paintTorch(f, n, index == 1 ? kAmber : kGold)
                                                   : paintBanner(f, n, index == 3 ? kCrimson : kIndigo)});
                    break;
                case 29: tiles.push_back({id, paintLava(f, index)}); break;
                case 30: {
                    const int column = index;
                    // Here the state follows from the tile id, not from the frame number. In
                    // column 1, id 73 flashes, 234 is lit, 263 is off, 266 is dim, and any other
                    // id is bright. With columns 0 to 2 these ranges do not overlap.
                    const int state = id == 72 + column ? 4 : id == 265 + column ? 1 : id == 262 + column ? 0 : id == 233 + column ? 2 : 3;
                    tiles.push_back({id, paintLight(column, state)});
                    break;
                }
                default: tiles.push_back({id, paintFlower(index, f)}); break;
            }
        }
    }
    return tiles;
}

// ---- layers --------------------------------------------------------------

enum class Role { Sky, StormSky, Ridge, Skyline, Scenery, Clouds, Sparse, Fountains, Columns, Strips, Silhouette };

// Entry i describes layer i + 2, from the nearest to the farthest, and each list ends with the
// sky. A list needs at least layerCount - 2 entries, since paintCourseArt reads it with a checked
// lookup that throws when one is missing.
std::vector<Role> rolesFor(int course) {
    using R = Role;
    switch (course) {
        case 0: return {R::Scenery, R::Sparse, R::Ridge, R::Clouds, R::Sparse, R::Sky};
        case 1: return {R::Scenery, R::Clouds, R::Sky};
        case 2: return {R::Clouds, R::Sparse, R::Scenery, R::Sky};
        case 3: return {R::Scenery, R::Clouds, R::Ridge, R::Sparse, R::Clouds, R::Sparse, R::Clouds, R::Sky};
        case 4: return {R::Scenery, R::Ridge, R::Sparse, R::Clouds, R::Sky};
        case 5: return {R::Scenery, R::Ridge, R::Sparse, R::Clouds, R::Sky};
        case 6: return {R::Scenery, R::Clouds, R::Ridge, R::Sparse, R::Clouds, R::Sparse, R::Sparse, R::Clouds, R::Sparse, R::Sky};
        case 7: return {R::Scenery, R::Sparse, R::Skyline, R::Clouds, R::Clouds, R::Sky};
        case 8:
            return {R::Clouds, R::Scenery, R::Clouds, R::Sparse, R::Clouds, R::Sparse, R::Clouds, R::Scenery,
                    R::Clouds, R::Ridge, R::Sparse, R::Sky};
        case 9: return {R::Scenery, R::Sparse, R::Skyline, R::Clouds, R::Sparse, R::Sparse, R::Sky};
        case 10: return {R::Scenery, R::Fountains, R::Clouds, R::Sparse, R::Sky};
        case 11: return {R::Scenery, R::Clouds, R::Sparse, R::Clouds, R::Ridge, R::Sky};
        case 12: return {R::Scenery, R::Ridge, R::Clouds, R::Sparse, R::Clouds, R::Clouds, R::Clouds, R::Sparse, R::StormSky};
        case 13: return {R::Scenery, R::Sparse, R::Sparse, R::Ridge, R::Sparse, R::Silhouette, R::Sky};
        default:
            return {R::Sparse, R::Sparse, R::Clouds, R::Strips, R::Columns, R::Columns, R::Sparse, R::Clouds, R::Ridge,
                    R::Sky};
    }
}

// Width and height are in tiles. The layer starts with every cell empty and not opaque; buildLayer
// raises the flag for the sky roles.
LayerPlan emptyLayer(int width, int height, int scrollX, int scrollY) {
    LayerPlan layer{width, height, scrollX, scrollY, false, {}};
    layer.cells.assign(static_cast<std::size_t>(width) * height, cr::kEmptyCell);
    return layer;
}

// Rounds up so that no requested pixel is cut off: at a side of 32, 480 pixels give 15 tiles and
// 481 give 16.
int tilesFor(int pixels) { return (pixels + kT - 1) / kT; }

// Height of a background layer: nearer layers travel further, so they are
// taller; every layer shows at least one screen.
int autoHeightPx(int layer, int layerCount, int primaryPx) {
    // depth runs from 0 for layer 2 to 1 for the last layer. With three layers or fewer the
    // divisor would be zero or negative, so depth is set to 0.
    const float depth = layerCount > 3 ? float(layer - 2) / float(layerCount - 3) : 0.0f;
    // The nearest layer gets 58 percent of the height the primary layer has beyond one screen, and
    // the farthest gets 8. If the primary is 1000 pixels taller than the screen, that adds about
    // 580 and 80 pixels.
    const float share = 0.5f * (1 - depth) + 0.08f;
    return cr::kScreenHeight + int((primaryPx - cr::kScreenHeight) * share);
}

struct Placing {
    const Theme& theme;
    TileBank& bank;
    int course;
    int layer;
};

void buildLayer(LayerPlan& plan, Role role, const Placing& p) {
    // Gives each layer of each course its own pictures, repeatable from run to run: course 12,
    // layer 10 yields 12170. Layers below 59 cannot run into the next course's numbers.
    const std::uint32_t seed = 1000u * p.course + 17u * p.layer;
    // One past the last row, so a band of 5 rows stamped at bottomRow - 5 ends exactly at the
    // layer's lower edge.
    const int bottomRow = plan.height;
    switch (role) {
        case Role::Sky: {
            // The farthest hills belong to the sky picture: a separate layer
            // would cover the same pixels twice in every frame.
            Canvas sky = paintSkyPicture(p.theme, plan.height * kT, seed);
            if (p.theme.sky != Sky::Space && p.theme.sky != Sky::Storm) {
                const int bandHeight = 4 * kT;
                // Drawn into the picture before it is cut, so the hills blend with the sky inside
                // the same tiles. Placed as a second stamp, their cells would replace the sky
                // behind the ridge line.
                sky.draw(paintRidge(p.theme, bandHeight, mix(p.theme.far, p.theme.skyBottom, 0.45f), 0.8f, seed + 1, false), 0,
                         sky.height() - bandHeight);
            }
            stamp(plan, p.bank, sky, 0, 0);
            plan.opaque = true;
            break;
        }
        case Role::StormSky: {
            const Canvas wall = paintStormWall(p.theme, seed);
            // The step of 4 is the wall's side in tiles. Each repeat is cut again, but the bank
            // recognises the pieces and returns the ids it already has.
            for (int r = 0; r < plan.height; r += 4)
                for (int c = 0; c < plan.width; c += 4) stamp(plan, p.bank, wall, c, r);
            plan.opaque = true;
            break;
        }
        case Role::Ridge:
        case Role::Skyline: {
            const int bandRows = 5;
            // Mixes in 0, 15 or 30 percent of the horizon colour depending on the layer number, so
            // ridges on neighbouring layers can be told apart.
            const Rgba colour = mix(p.theme.far, p.theme.skyBottom, 0.15f * (p.layer % 3));
            stamp(plan, p.bank, paintRidge(p.theme, bandRows * kT, colour, 1.0f, seed, role == Role::Skyline), 0,
                  bottomRow - bandRows);
            break;
        }
        case Role::Scenery:
            stamp(plan, p.bank, paintScenery(p.theme, 5 * kT, seed), 0, bottomRow - 5);
            break;
        case Role::Clouds: {
            // The block is cut down to the layer's height when that is below 15 rows, so a short
            // layer still gets one set of clouds.
            const int blockRows = std::min(plan.height, 15);
            const Canvas clouds = paintFloaters(p.theme, cr::kScreenWidth, blockRows * kT, 3, 26, seed);
            // Stamps a block and leaves the next one clear, moving each further copy 6 columns to
            // the right so the repeats do not line up. A layer of 50 rows gets blocks at rows 0
            // and 30; one at 60 would no longer fit.
            for (int r = 0; r + blockRows <= plan.height; r += blockRows * 2) stamp(plan, p.bank, clouds, (r / blockRows) * 3, r);
            break;
        }
        case Role::Sparse: {
            const int blockRows = std::min(plan.height, 12);
            const Canvas loose = paintFloaters(p.theme, cr::kScreenWidth, blockRows * kT, 2, 14, seed);
            for (int r = 0; r + blockRows <= plan.height; r += blockRows * 2) stamp(plan, p.bank, loose, 0, r);
            break;
        }
        case Role::Fountains: {
            const Canvas fountain = paintFountain(p.theme);
            // The fountain is 4 rows tall, and taking off 2 centres it on the given pixel height:
            // 224, 1056 and 1888 become start rows 5, 31 and 57.
            for (int y : {224, 1056, 1888}) stamp(plan, p.bank, fountain, 9, y / kT - 2);
            break;
        }
        // Layer 6 gets its strand at column 4 and any other layer at column 12, so the two kelp
        // layers of the underwater course stand side by side.
        case Role::Columns: {
            // Kelp that climbs the whole layer, so it repeats seamlessly upwards.
            stamp(plan, p.bank, paintColumn(p.theme, kT, plan.height * kT, seed), p.layer == 6 ? 4 : 12, 0);
            break;
        }
        case Role::Strips:
            // The seed includes y, so the strips at rows 6 and 21 differ. Without it both would
            // show the same arrangement.
            for (int y : {196, 676}) stamp(plan, p.bank, paintScenery(p.theme, 2 * kT, seed + y), 0, y / kT);
            break;
        case Role::Silhouette:
            stamp(plan, p.bank, paintSilhouette(6 * kT, seed), 0, bottomRow - 6);
            break;
    }
}

// Writes into the layer's bottom row, replacing the scenery pieces there. It has to run after the
// scenery is stamped, or the stamps would cover these tiles again.
void placeSetSpecificTiles(int internalId, LayerPlan& scenery) {
    const auto put = [&](int column, int id) {
        scenery.cells[static_cast<std::size_t>(scenery.height - 1) * scenery.width + column] =
            static_cast<std::uint32_t>(id) << 16;
    };
    std::vector<int> firsts;
    const std::vector<cr::TileAnimation> animations = cr::tileAnimations(internalId);
    for (std::size_t s = 2; s < animations.size(); ++s) firsts.push_back(animations[s].tiles.front());
    // Places the first tile of each animation side by side, then leaves an equally long gap. With
    // three animations the first goes to columns 0, 6, 12 and so on, the second to 1, 7, 13, and
    // columns 3 to 5 stay as they were. With none, the loop does not run.
    for (std::size_t i = 0; i < firsts.size(); ++i)
        for (int c = static_cast<int>(i); c < scenery.width; c += static_cast<int>(firsts.size()) * 2) put(c, firsts[i]);
}

// Nova Hound's open sky is one exact colour the star fields look for, so no
// other pixel of its set may carry it.
void keepOpenSkyUnique(std::vector<CourseTile>& tiles, const std::set<int>& skyTiles, Rgba skyColour) {
    // Packs a colour into 24 bits with the same rounding the bank uses, so colours are compared as
    // they come out in 8 bits, not as floats.
    const auto key = [](const Rgba& c) {
        return (int(clamp01(c.r) * 255 + 0.5f) << 16) | (int(clamp01(c.g) * 255 + 0.5f) << 8) | int(clamp01(c.b) * 255 + 0.5f);
    };
    const int sky = key(skyColour);
    for (std::size_t id = 0; id < tiles.size(); ++id) {
        // The sky's own tiles must keep the colour. The test goes by id, so a tile shared between
        // the sky and another layer is left alone as well.
        if (skyTiles.count(static_cast<int>(id)) != 0) continue;
        Canvas& picture = tiles[id].picture;
        // Visible pixels of the sky colour become 0x020202, one step from 0x010101 and barely
        // distinguishable, with their alpha kept. A new sky colour of 0x020202 would defeat this,
        // as the replacement would then be the same colour.
        for (int y = 0; y < kT; ++y)
            for (int x = 0; x < kT; ++x)
                if (picture.at(x, y).a > 0 && key(picture.at(x, y)) == sky) picture.set(x, y, hex(0x020202, picture.at(x, y).a));
    }
}

std::vector<CourseTile> fixedTiles(int course, const Theme& theme) {
    namespace t = terrain;
    // Starts with kMinimumTiles empty tiles, so ids without a role stay transparent. The
    // assignments below are not range checked; each id used here must lie under that count.
    std::vector<CourseTile> tiles(cr::kMinimumTiles, CourseTile{emptyTile(), 0});
    tiles[cr::kWindLeft] = {paintWindMarker(false), 0};
    tiles[cr::kWindRight] = {paintWindMarker(true), 0};
    for (int f = 0; f < 8; ++f) tiles[cr::kLedgeFirst + f] = {paintLedge(theme, f), 0};
    for (int f = 0; f < 8; ++f) tiles[cr::kDecorationFirst + f] = {paintDecoration(theme, f), 0};
    const std::vector<Canvas> junction = junctionTiles();
    for (int i = 0; i < 10; ++i) tiles[cr::kJunctionFirst + i] = {junction[i], 0};

    // Built on the first call and shared by all courses, since the masks do not depend on the
    // theme.
    static const SolidityShapes shapes;
    // All ground pieces of a course share one seed. Together with the matching noise period this
    // lets the texture run on from one piece into the next; a seed per piece would show each tile
    // border.
    const std::uint32_t seed = 77u + course;
    const auto shaped = [&](int number, Edges open) {
        // The same number selects the mask the art follows and is stored with the tile, so the two
        // cannot drift apart.
        return CourseTile{paintSolid(theme, [&](int x, int y) { return shapes.solid(number, x, y); }, open, seed), number};
    };
    tiles[t::kTop] = shaped(1, {true, false, false, false});
    tiles[t::kInner] = shaped(1, {});
    tiles[t::kTopLeft] = shaped(1, {true, true, false, false});
    tiles[t::kTopRight] = shaped(1, {true, false, true, false});
    tiles[t::kCornerUpperLeft] = shaped(2, {true, true, false, false});
    tiles[t::kCornerUpperRight] = shaped(3, {true, false, true, false});
    tiles[t::kCornerLowerLeft] = shaped(4, {false, true, false, false});
    tiles[t::kCornerLowerRight] = shaped(5, {false, false, true, false});
    // The slopes pass no open sides: the air above them is part of the mask itself, and that is
    // where the outline and surface band come from. Opening a side would draw an ink line where
    // the low and high halves meet.
    tiles[t::kRisingLow] = shaped(cr::kSlopeRisingLow, {});
    tiles[t::kRisingHigh] = shaped(cr::kSlopeRisingHigh, {});
    tiles[t::kFallingHigh] = shaped(cr::kSlopeFallingHigh, {});
    tiles[t::kFallingLow] = shaped(cr::kSlopeFallingLow, {});
    tiles[t::kSlab] = shaped(1, {true, false, false, true});
    tiles[t::kSlabLeft] = shaped(1, {true, true, false, true});
    tiles[t::kSlabRight] = shaped(1, {true, false, true, true});
    tiles[t::kWallLeft] = shaped(1, {false, true, false, false});
    tiles[t::kWallRight] = shaped(1, {false, false, true, false});

    Canvas plant = emptyTile(), rock = emptyTile(), post = emptyTile();
    // Four blades whose feet are 6 pixels apart and whose tips are 7 apart, so they fan out
    // slightly. Odd blades reach row 13 and even ones row 18.
    for (int i = 0; i < 4; ++i)
        paintShape(plant, polygon({{6.0f + i * 6, 32}, {9.0f + i * 6, 32}, {5.0f + i * 7, 18.0f - i % 2 * 5}}), theme.near);
    paintShape(rock, ellipse(16, 28, 10, 6), mix(theme.body, kWhite, 0.2f));
    paintShape(post, rectangle(14, 8, 4, 24), kEarth);
    paintShape(post, rectangle(8, 8, 16, 8), theme.accent);
    tiles[t::kPlant] = {plant, 0};
    tiles[t::kRock] = {rock, 0};
    tiles[t::kPost] = {post, 0};
    Canvas tuft = emptyTile(), pebble = emptyTile(), sprout = emptyTile();
    paintShape(tuft, polygon({{8, 32}, {16, 20}, {24, 32}}), theme.near);
    paintShape(pebble, ellipse(12, 29, 5, 3), theme.bodyDark);
    paintShape(sprout, ellipse(16, 26, 3, 6), kLeaf);
    tiles[cr::kFreeFirst] = {tuft, 0};
    tiles[cr::kFreeFirst + 1] = {pebble, 0};
    tiles[cr::kFreeFirst + 2] = {sprout, 0};
    return tiles;
}

}  // namespace

// Builds a course in a fixed order: role tiles, then markers and animated tiles at their given
// ids, then the backgrounds, which take the free ids, and last the sky colour clean-up. Throws if
// the tile ids run out or the role list is too short for the layer count.
CourseArt paintCourseArt(int course) {
    const cr::Course& info = cr::courseAt(course);
    const Theme theme = themeOf(course);
    CourseArt art;
    art.tiles = fixedTiles(course, theme);

    // Must hold all marker and animation ids before the bank is created, because the bank treats
    // any other id from kMinimumTiles up as free to overwrite.
    std::set<int> reserved;
    const int base = cr::markerBase(course);
    for (int kind = 0; kind < cr::kMarkerKinds; ++kind) reserved.insert(base + kind);
    const std::vector<AnimatedTile> animated = setSpecificTiles(info.internalId);
    for (const AnimatedTile& tile : animated) reserved.insert(tile.id);
    const int required = cr::requiredTileCount(course);
    // Comes before the assignments below because they index without a check; the required count
    // must cover every marker and animation id. The blank tiles added here that are not reserved
    // are later filled by the bank.
    art.tiles.resize(static_cast<std::size_t>(required), CourseTile{emptyTile(), 0});
    for (int kind = 0; kind < cr::kMarkerKinds; ++kind) art.tiles[base + kind] = {paintMarker(kind), 0};
    for (const AnimatedTile& tile : animated) art.tiles[tile.id] = {tile.picture, 0};

    TileBank bank(art.tiles, reserved);
    const std::vector<Role> roles = rolesFor(course);
    const std::vector<cr::LayerNeed> needs = cr::layerNeeds(info.internalId);
    const int primaryPx = info.rows * kT;
    std::set<int> skyTiles;
    bool animatedPlaced = false;
    // Backgrounds start at layer 2, so art.backgrounds[0] describes layer 2 and the rest follow in
    // order.
    for (int layer = 2; layer < info.layerCount; ++layer) {
        const Role role = roles.at(static_cast<std::size_t>(layer - 2));
        int heightPx = role == Role::Sky ? cr::kScreenHeight : autoHeightPx(layer, info.layerCount, primaryPx);
        if (role == Role::StormSky) heightPx = 1472;
        bool fixedY = false;
        // A stated need can raise the height but not lower it. Should a layer be listed twice, the
        // larger minimum applies, while fixedY comes from the last entry.
        for (const cr::LayerNeed& need : needs)
            if (need.layer == layer) {
                heightPx = std::max(heightPx, need.minHeightPx);
                fixedY = need.fixedY;
            }
        LayerPlan plan = emptyLayer(cr::kPrimaryColumns, tilesFor(heightPx), cr::kScrollFixed,
                                    fixedY ? cr::kScrollFixed : cr::kScrollProportional);
        buildLayer(plan, role, Placing{theme, bank, course, layer});
        // Only the first scenery layer receives the animated tiles, which is the nearest one when
        // there are two, as in course 8. The underwater list has no scenery layer, so nothing is
        // placed there.
        if (role == Role::Scenery && !animatedPlaced) {
            placeSetSpecificTiles(info.internalId, plan);
            animatedPlaced = true;
        }
        // Collects the sky's ids for the clean-up at the end. This must happen before the plan is
        // moved into the result, which leaves its cell list unusable.
        if (role == Role::Sky)
            for (std::uint32_t cell : plan.cells) skyTiles.insert(static_cast<int>(cell >> 16));
        art.backgrounds.push_back(std::move(plan));
    }
    // Has to follow the last layer. It changes pictures the bank has already recorded, so a later
    // lookup could return an id whose picture no longer matches.
    if (info.internalId == 31) keepOpenSkyUnique(art.tiles, skyTiles, theme.skyTop);
    return art;
}

}  // namespace content
