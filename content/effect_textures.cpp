// Textures of the background effects: wind arrows, planet, stars, snow,
// light beams and water caustics.
#include <cmath>

#include "content/palette.h"
#include "content/pictures.h"

namespace content {

namespace {

using namespace palette;
constexpr float kTau = 6.2831853f;
const Rgba kOpaqueBlack{0, 0, 0, 1};

// Wind arrows: outside the outline every pixel is exactly opaque black, the
// colour the arrow effects turn transparent; inside, a rim and a faint wash
// through which the wind pattern shows.
void paintArrowPart(Canvas& c, int ox, int oy, int w, int h, const InsideTest& inside) {
    // The soft coverage is cut at one half below, so a pixel is either inside or exactly black; a
    // blended edge would miss the colour that turns transparent.
    const Mask shape = shapeMask(w, h, inside);
    // Beyond the part's left and right edges the arrow continues into the
    // neighbouring part, so only the outline draws a rim there.
    const auto isInside = [&](int x, int y) {
        if (y < 0 || y >= h) return false;
        if (x < 0 || x >= w) return true;
        return shape.at(x, y) >= 0.5f;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!isInside(x, y)) {
                c.set(ox + x, oy + y, kOpaqueBlack);
                continue;
            }
            // Finds the step distance (|dx| + |dy|) to the closest outside pixel, trying 1 before
            // 2; 3 stands for anything farther. Distance 1 becomes the ink rim, 2 the cream line
            // within it, the rest the wash.
            int nearest = 3;
            for (int d = 1; d <= 2 && nearest == 3; ++d)
                for (int dy = -d; dy <= d; ++dy)
                    for (int dx = -d; dx <= d; ++dx)
                        if (std::abs(dx) + std::abs(dy) <= d && !isInside(x + dx, y + dy) && nearest == 3)
                            nearest = d;
            if (nearest == 1)
                c.set(ox + x, oy + y, kInk);
            else if (nearest == 2)
                c.set(ox + x, oy + y, kCream);
            else
                c.set(ox + x, oy + y, withAlpha(kWhite, 0.16f));
        }
}

Rgba windAt(int x, int y) {
    // Streaks whose horizontal frequencies are whole multiples of 64 px, so
    // the pattern repeats exactly every 64 columns.
    float v = 0;
    // Term k makes k whole cycles in 64 columns, so x = 0 and x = 64 agree. The row shifts the
    // phase, and dividing by k weakens the finer waves.
    for (int k = 1; k <= 3; ++k) v += std::sin(kTau * (k * x / 64.0f) + y * 0.9f * k + k) / k;
    const float streak = 0.5f + 0.5f * std::sin(y * kTau / 8.0f + 1.2f * v);
    return mix(kSky, kWhite, smoothstep(0.35f, 1.0f, streak) * 0.85f);
}

Canvas arrows(Lettering&) {
    Canvas c(240, 32, kOpaqueBlack);
    // The points at x = 48.5 lie beyond the 48-pixel part, so the shape runs off its right edge
    // and meets the next part without a rim.
    paintArrowPart(c, 0, 0, 48, 32,
                   polygon({{2, 27}, {36, 1}, {47.5f, 16}, {48.5f, 16}, {48.5f, 31.5f}, {12, 31.5f}}));
    paintArrowPart(c, 48, 16, 16, 16, [](float x, float y) {
        return x < 8 ? (y > 0 && y < 15.5f) : std::hypot(x - 8, y - 8) < 7.6f;
    });
    paintArrowPart(c, 64, 16, 16, 16, [](float, float y) { return y > 0 && y < 15.5f; });
    // The body cell tiles: its left and right columns must match.
    for (int x = 0; x < 112; ++x)
        for (int y = 0; y < 32; ++y) c.set(80 + x, y, windAt(x % 64, y));
    return c;
}

// Four fields stand side by side: a 512-wide surface map, then three 224-wide white overlays at x
// = 512, 736 and 960 that differ in alpha alone.
Canvas planet(Lettering&) {
    Canvas c(1184, 512);
    for (int y = 0; y < 512; ++y) {
        const float lat = (y + 0.5f) / 512.0f;
        for (int x = 0; x < 512; ++x) {
            const float u = x / 512.0f;
            const float turbulence = fractalNoise(u * 8, lat * 8, 8, 4, 301) - 0.5f;
            const float band = std::sin(lat * 34.0f + turbulence * 3.2f);
            Rgba colour = mix(hex(0xF3D9AE), hex(0xC9783A), 0.5f + 0.5f * band);
            colour = mix(colour, hex(0x8E4A2A), smoothstep(0.6f, 1.0f, std::sin(lat * 11.0f + turbulence)) * 0.5f);
            // The great storm, wrapped around u.
            const float du = std::min(std::abs(u - 0.62f), 1 - std::abs(u - 0.62f)) * 512;
            // du is the shorter way round: u = 0.05 lies 0.57 away directly but 0.43 across the
            // seam, so about 220 pixels. The ellipse reaches 46 columns and 22 rows from its
            // centre, and its red fades out at the edge.
            const float spot = std::hypot(du / 46.0f, (y - 320) / 22.0f);
            if (spot < 1) colour = mix(colour, hex(0xC8452C), (1 - spot) * 0.9f);
            c.set(x, y, colour);
        }
    }
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 224; ++x) {
            float disc = 0;
            // Sixteen samples on a 4 x 4 grid give the edge an alpha in steps of 1/16. The circle
            // is 512 wide, so these 224 columns hold part of its left half.
            for (int s = 0; s < 16; ++s) {
                const float px = x + (s % 4 + 0.5f) / 4, py = y + (s / 4 + 0.5f) / 4;
                disc += std::hypot(px - 256, py - 256) <= 256 ? 1.0f / 16 : 0;
            }
            const float limb = std::min(1.0f, std::hypot(x + 0.5f - 256, y + 0.5f - 256) / 256);
            c.set(512 + x, y, withAlpha(kWhite, disc));
            c.set(736 + x, y, withAlpha(kWhite, 0.15f + 0.6f * limb * limb * limb));
            c.set(960 + x, y, withAlpha(kWhite, 0.25f + 0.35f * y / 511.0f));
        }
    return c;
}

// Distance is measured in half cell widths, so a star's look is independent of its size. A higher
// sharpness shrinks it: one half-width out, 1.2 leaves an alpha of about 0.33 and 3.0 about 0.05.
void paintStar(Canvas& c, int ox, int oy, int size, float sharpness) {
    const float centre = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - centre, y + 0.5f - centre) / centre;
            c.set(ox + x, oy + y, withAlpha(kWhite, clamp01(std::exp(-d * d * sharpness) * 1.1f)));
        }
}

Canvas stars(Lettering&) {
    Canvas c(30, 6);
    paintStar(c, 0, 1, 3, 2.0f);
    paintStar(c, 3, 0, 5, 3.0f);
    paintStar(c, 8, 0, 5, 2.0f);
    paintStar(c, 13, 0, 5, 1.2f);
    paintStar(c, 18, 0, 6, 2.5f);
    paintStar(c, 24, 0, 6, 1.2f);
    return c;
}

Canvas snowflake(Lettering&) {
    Canvas c(8, 8);
    paintStar(c, 0, 0, 8, 2.2f);
    return c;
}

Canvas lightBeam(Lettering&) {
    Canvas c(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const float across = std::sin((x + 0.5f) / 10.0f * kTau / 2);
            const float along = 1.0f - y / 10.0f;
            c.set(x, y, withAlpha(mix(hex(0x000000), kSkyPale, across * across * along), 1));
        }
    return c;
}

Canvas caustics(Lettering&) {
    Canvas c(512, 256);
    // kx and ky count cycles across the 64-pixel tile, turns counts cycles over the 32 frames.
    // They must stay whole numbers, or a seam would show between tiles or between the last frame
    // and the first.
    struct Wave {
        int kx, ky, turns;
        float phase;
    };
    static const Wave kWaves[] = {{1, 2, 1, 0.3f}, {-2, 1, -1, 1.7f}, {2, -1, 2, 2.9f}, {1, 1, -1, 4.1f}};
    for (int frame = 0; frame < 32; ++frame) {
        const float t = frame / 32.0f;
        const int fx = (frame % 8) * 64, fy = (frame / 8) * 64;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                float light = 0;
                for (const Wave& w : kWaves) {
                    const float warp = 0.6f * std::sin(kTau * (x * w.ky - y * w.kx) / 64.0f + kTau * t);
                    const float s = std::sin(kTau * ((w.kx * x + w.ky * y) / 64.0f + w.turns * t) + w.phase + warp);
                    // Light peaks where the sine crosses zero, and the sixth power thins it to a
                    // line: |s| = 0.1 gives 0.53, |s| = 0.5 only 0.016.
                    light += std::pow(1.0f - std::abs(s), 6.0f);
                }
                const float v = clamp01(light * 0.55f);
                c.set(fx + x, fy + y, {v * 0.85f, v * 0.95f, v, 1});
            }
    }
    return c;
}

}  // namespace

std::vector<PictureJob> effectTextures() {
    using P = PixelFormat;
    // The beam and the caustics write alpha 1 throughout, so a format without alpha loses nothing.
    return {
        {"source/arrows.png", P::Rgba, arrows},
        {"source/jupiter.png", P::Rgba, planet},
        {"source/stars.png", P::Rgba, stars},
        {"source/snowflake.png", P::Rgba, snowflake},
        {"source/underwaterlightbeam.png", P::Rgb, lightBeam},
        {"source/caustics.png", P::Rgb, caustics},
    };
}

}  // namespace content
