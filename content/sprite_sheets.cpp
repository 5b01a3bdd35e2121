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
    // Origin (14, 2) is the hound's position; the feet stand on row 24.
    const int frame = id % 10, family = id / 10;
    float stride = 0, lift = 0, lean = 0;
    if (family == 2) stride = std::sin(frame * kPi / 2) * 5;
    if (family == 1) lift = frame == 1 ? 2 : 0;
    if (family == 3) lean = frame == 0 ? -4 : 4;  // looking about shifts the weight
    paintShape(c, ellipse(14 + lean, 6 + lift, 11, 7), kFur);
    const float legs[][2] = {{-7, -stride}, {-2, stride}, {4, -stride}, {9, stride}};
    for (const auto& leg : legs) {
        const float x = 14 + leg[0] + lean * 0.5f, dx = leg[1] + lean * 0.3f;
        paintShape(c, polygon({{x - 2, 8}, {x + 2, 8}, {x + 2 + dx, 23}, {x - 2 + dx, 23}}), kFurDark);
        paintShape(c, ellipse(x + dx, 23, 3, 1.8f), kFurDark);
    }
    if (family == 4) paintShape(c, star(14, 8, 6, 3, 5, 0), kGold);
    else paintShape(c, polygon({{25 + lean, 4}, {29.5f, 1 + frame % 2 * 3.0f}, {26 + lean, 9}}), kFurDark);  // tail
}

void paintUpperBody(Canvas& c, int id) {
    // Origin (15, 42): the body rises from the position, the head on top.
    const bool turned = id == 101 || (id >= 110 && id <= 116) || id == 130;
    const float d = turned ? -1.0f : 1.0f;
    paintShape(c, ellipse(15, 34, 10, 11), kFur);
    const int munch = id >= 110 && id <= 116 ? id - 110 : -1;
    const int yawn = id >= 120 && id <= 124 ? id - 120 : -1;
    const float headX = 15 + 3 * d, headY = 14 - std::max(0, yawn) * 1.5f;  // the head tips back as the yawn grows
    paintShape(c, ellipse(headX, headY, 10, 9), kFur);
    paintShape(c, polygon({{headX - 6 * d, headY - 6}, {headX - 9 * d, headY + 8}, {headX - 2 * d, headY}}), kFurDark);
    const float mouth = munch >= 0 ? (munch % 2) * 3.0f + 1 : yawn >= 0 ? yawn * 2.2f : 0;
    paintShape(c, ellipse(headX + 8 * d, headY + 3, 5, 3.5f + mouth * 0.5f), kFur);
    if (mouth > 0) paintShape(c, ellipse(headX + 9 * d, headY + 5, 3, mouth * 0.6f), kCrimson, 0);
    paintDisc(c, headX + 10 * d + 2 * d, headY + 1, 1.6f, kInk);
    if (id == 130) {
        paintShape(c, rectangle(headX - 1, headY - 5, 5, 2), kInk, 0);
    } else if (yawn >= 3) {
        paintShape(c, rectangle(headX + 2 * d - 2, headY - 3, 4, 1), kInk, 0);
    } else {
        paintDisc(c, headX + 3 * d, headY - 2, 1.5f, kInk);
    }
    if (munch >= 0) paintBone(c, headX + 11 * d, headY + 7, 10, munch * 0.5f, kCream);
}

void paintWings(Canvas& c, int id) {
    // Origin (33, 37): the shoulder; 200 folded, 201-205 one beat.
    const float angles[] = {0.2f, -1.1f, -0.5f, 0.3f, 0.9f, 0.5f};
    const float a = angles[id - 200];
    for (float side : {-1.0f, 1.0f}) {
        const float tipX = 33 + side * 30 * std::cos(a), tipY = 30 + 30 * std::sin(a) * 0.9f - 10;
        paintShape(c, polygon({{33, 36}, {tipX, tipY}, {33 + side * 22 * std::cos(a + 0.3f), tipY + 8}, {33 + side * 10, 36}}),
             mix(kWhite, kSkyPale, 0.4f));
    }
}

// ---- enemies and critters ---------------------------------------------------

void paintSpiky(Canvas& c, int id) {
    const float w = float(c.width()), h = float(c.height());
    const float outer = std::min(w, h) / 2 - 2;
    paintShape(c, star(w / 2, h / 2, outer, outer * 0.62f, id == 2000 ? 9 : 11, id == 2000 ? 0.0f : 0.3f), kViolet);
    paintShape(c, ellipse(w / 2, h / 2, 10, 10), kRose);
    paintDisc(c, w / 2 - 4, h / 2 - 2, 2, kInk);
    paintDisc(c, w / 2 + 4, h / 2 - 2, 2, kInk);
}

void paintSaucer(Canvas& c, int frame) {
    paintShape(c, ellipse(28, 12, 13, 9), mix(kSkyPale, kWhite, 0.4f));
    paintShape(c, ellipse(28, 17, 26, 7), kStone);
    // The rim's bands turn from frame to frame.
    for (int x = 3; x < 54; ++x)
        for (int y = 13; y < 22; ++y)
            if (c.at(x, y).a > 0.9f && (x + frame * 6) % 18 < 6 && std::abs(y - 17) < 4) c.set(x, y, kIndigo);
    for (int i = 0; i < 4; ++i) paintDisc(c, 10.0f + i * 12, 18, 2.5f, (i + frame) % 3 == 0 ? kGold : kCrimson);
}

void paintBird(Canvas& c, int variant, int frame) {
    const Rgba bodies[] = {hex(0xA0704A), kSky, kLeaf, hex(0x3A2F50)};
    const Rgba body = bodies[variant];
    // Origin (14, 23): the feet.
    const bool flying = frame >= 4 && frame <= 6;
    const float peck = frame == 1 ? 4 : frame == 2 ? 1 : 0;
    paintShape(c, ellipse(14, 16 - (flying ? 4 : 0), 7, 5), body);
    paintShape(c, ellipse(19, 11 + peck - (flying ? 4 : 0), 4, 4), body);
    paintShape(c, polygon({{22, 10 + peck}, {26, 12 + peck}, {22, 13 + peck}}), kGold, 0);
    if (flying || frame == 8) {
        const float up = frame == 4 ? -8 : frame == 5 ? 0 : frame == 6 ? 6 : -3;
        paintShape(c, polygon({{12, 12}, {4, 12 + up}, {16, 14}}), mix(body, kInk, 0.2f));
    } else {
        paintShape(c, rectangle(12, 20, 1.5f, 4), kInk, 0);
        paintShape(c, rectangle(16, 20, 1.5f, 4), kInk, 0);
        if (frame == 3) paintShape(c, ellipse(14, 20, 6, 3), body);
        if (frame == 2 || frame == 7) paintShape(c, polygon({{8, 18}, {3, 21 + frame % 2 * 2.0f}, {9, 21}}), mix(body, kInk, 0.3f));
    }
}

void paintDropper(Canvas& c, int frame) {
    // Origin (24, 20): a small rider on its cloud.
    paintCloud(c, 24, 46, 13 + frame % 2, kWhite, 5 + frame);
    paintShape(c, ellipse(24, 22 - (frame == 2 ? 3 : 0), 8, 8), kTeal);
    paintDisc(c, 27, 20, 1.6f, kInk);
    if (frame >= 1 && frame <= 3) paintShape(c, rectangle(30, 22, 10, 3 + frame), kTeal);
}

void paintFallingObject(Canvas& c, bool hit) {
    paintShape(c, ellipse(12, 12, 9, 9), hit ? kStone : kGold);
    if (hit) paintShape(c, polygon({{6, 6}, {12, 13}, {8, 18}, {13, 12}}), kInk, 0);
    else paintDisc(c, 9, 9, 2.5f, kLemon);
}

void paintTrail(Canvas& c, int frame, bool hit) {
    for (int i = 0; i < 5; ++i) {
        const float y = 4.0f + i * 6 + frame * 3;
        paintShape(c, ellipse(8 + (i % 2 ? 2.0f : -2.0f) * (frame ? -1 : 1), y, 3 - i * 0.3f, 2.5f),
             withAlpha(hit ? kStone : kLemon, 1.0f), 0);
    }
}

// ---- effects -------------------------------------------------------------------

void paintSparkle(Canvas& c, int frame, Rgba colour) {
    const float w = float(c.width()), h = float(c.height());
    paintShape(c, star(w / 2, h / 2, w / 2 - 1 - frame, w / 6, 4, frame * 0.4f), colour, 0);
    paintDisc(c, w / 2, h / 2, 2, kWhite);
}

void paintConfetti(Canvas& c, int colourIndex, int frame) {
    const Rgba colours[] = {kCrimson, kGold, kTeal};
    const float a = frame * kPi / 6, sx = std::abs(std::cos(a)) * 5 + 1;
    paintShape(c, [=](float x, float y) {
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
    for (int i = 0; i < 5; ++i) left.push_back({xs[i] - 3, ys[i]});
    for (int i = 4; i >= 0; --i) left.push_back({xs[i] + 3, ys[i]});
    paintGlow(c, mid, h / 2, w / 2, kSkyPale, 0.4f);
    paintShape(c, polygon(left), kLemon, 0);
}

void paintStreak(Canvas& c, int frame) {
    const float w = float(c.width()), h = float(c.height());
    for (int x = 0; x < c.width(); ++x)
        for (int y = 0; y < c.height(); ++y) {
            const float along = float(x) / w, across = 1 - std::abs(y + 0.5f - h / 2) / (h / 2);
            const float flicker = 0.75f + 0.25f * std::sin(along * 20 + frame * 2.1f);
            c.set(x, y, withAlpha(mix(kSky, kWhite, across), clamp01(along * across * flicker * 1.6f)));
        }
}

void paintBoard(Canvas& c) {
    paintShape(c, roundedRect(2, 2, c.width() - 4.0f, c.height() - 4.0f, 6), kEarth);
    paintShape(c, roundedRect(8, 8, c.width() - 16.0f, c.height() - 20.0f, 3), hex(0x2A2A3A));
}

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
    if (id == 5100 || id == 5200) return paintFallingObject(c, id == 5200);
    if (id < 5300) return paintTrail(c, id % 10, id >= 5200);
    if (id < 6200) return paintSparkle(c, id % 10, id < 6100 ? kGold : kLemon);
    if (id < 7400) return paintSparkle(c, id % 10, id < 7300 ? kLemon : kAmber);
    if (id >= 8000 && id < 8400) {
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
        paintGlow(c, 12, 12, 12, kSkyPale, 0.5f + frame * 0.1f);
        paintShape(c, star(12, 12, 6 + frame % 3, 3, 4, frame * 0.4f), (id / 10) % 3 == 0 ? kLemon : kSkyPale, 0);
        return;
    }
    if (id >= 12000 && id < 12100) return paintSparkle(c, id % 10, id < 12010 ? kSkyPale : kWhite);
    if (id == 13000 || id == 13001) {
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
        const float a = (id - 17001) * kPi / 4;
        paintShape(c, rectangle(24 - 22 * std::abs(std::cos(a)), 3, 44 * std::abs(std::cos(a)) + 1, 4), kStone);
        return;
    }
    if (id == 17005 || id == 17006) {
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
        paintHound(c, 48, 56 - (id % 2) * 6.0f, 0.95f + (id >= 20100 ? 0.05f : 0.0f), id % 2 == 1);
        if (id >= 20100) paintBone(c, 70, 28, 18, 0.6f, kCream);
        return;
    }
    throw std::runtime_error("no art for sprite " + std::to_string(id));
}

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
            const bool background = png ? c.a < 1.0f / 255 : c.a < 0.5f;
            std::uint8_t rgb[3] = {static_cast<std::uint8_t>(clamp01(c.r) * 255 + 0.5f),
                                   static_cast<std::uint8_t>(clamp01(c.g) * 255 + 0.5f),
                                   static_cast<std::uint8_t>(clamp01(c.b) * 255 + 0.5f)};
            if (background) std::copy(key, key + 3, rgb);
            else if (rgb[0] == 0xFF && rgb[1] == 0 && rgb[2] == 0xFF) rgb[1] = 1;  // art never reads as the key
            image.pixels.insert(image.pixels.end(), rgb, rgb + 3);
            if (png) image.pixels.push_back(background ? 0 : static_cast<std::uint8_t>(clamp01(c.a) * 255 + 0.5f));
        }
    return image;
}

void writeSpriteSheet(int surfaceId, const std::string& fileName, const std::string& dataFolder) {
    const std::filesystem::path path = std::filesystem::path(dataFolder) / "source" / fileName;
    std::filesystem::create_directories(path.parent_path());
    const RawImage image = paintSpriteSheet(surfaceId);
    if (isPng(fileName.c_str()))
        writePng(path.string(), image);
    else
        writePcx(path.string(), image);
}

}  // namespace content
