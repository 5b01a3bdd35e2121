// Motifs shared by the pictures, so every screen is drawn in one style:
// layered skies, soft clouds, rolling ridges, stars, the hound, panels and
// the lettering styles.
#pragma once

#include <string_view>

#include "content/canvas.h"
#include "content/lettering.h"

namespace content {

struct SkyStop {
    float at;  // 0 top .. 1 bottom
    Rgba colour;
};

// Fills a shape with an ink outline `outline` pixels wide; only the shape's
// neighbourhood is rasterised, so small shapes on large canvases stay cheap.
void paintShape(Canvas& canvas, const InsideTest& inside, Rgba colour, int outline = 1);
InsideTest rectangle(float x, float y, float w, float h);

void paintSky(Canvas& canvas, int x, int y, int w, int h, std::initializer_list<SkyStop> stops);
void paintGlow(Canvas& canvas, float cx, float cy, float radius, Rgba colour, float strength);
void paintDisc(Canvas& canvas, float cx, float cy, float radius, Rgba colour);
void paintCloud(Canvas& canvas, float cx, float cy, float size, Rgba colour, std::uint32_t seed);
void paintCloudBank(Canvas& canvas, float y, float size, Rgba colour, std::uint32_t seed, int count);
// A ridge line from x 0 to the canvas width whose top wanders around baseY.
void paintRidge(Canvas& canvas, float baseY, float amplitude, float wavelength, Rgba top, Rgba bottom,
                std::uint32_t seed);
void paintStars(Canvas& canvas, int x, int y, int w, int h, int count, std::uint32_t seed);
void paintHound(Canvas& canvas, float cx, float cy, float scale, bool wingsUp);
void paintBone(Canvas& canvas, float cx, float cy, float length, float angle, Rgba colour);
void paintPanel(Canvas& canvas, int x, int y, int w, int h, Rgba top, Rgba bottom, Rgba border, float radius);
void liftBlack(Canvas& canvas);  // for keyed 24-bit pictures: no pixel may vanish

// Lettering styles.
TextStyle goldTitleStyle(float top, float bottom, int outline);
TextStyle creamLabelStyle(float top, float bottom, int outline);
TextStyle whiteTintStyle(int outline);

// Writes one line centred horizontally in a box (or left-aligned when
// `centred` is false), baseline at `baseline`.
void writeLine(Canvas& canvas, Lettering& lettering, Face face, int size, std::string_view text, int boxX,
               int boxW, int baseline, const TextStyle& style, bool centred = true, float tracking = 0);

}  // namespace content
