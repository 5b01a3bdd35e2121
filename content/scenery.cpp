// The shared motifs of the game's look.
#include "content/scenery.h"

#include <algorithm>
#include <cmath>

#include "content/palette.h"

namespace content {

namespace {

constexpr float kPi = 3.14159265f;

Rgba skyAt(std::initializer_list<SkyStop> stops, float t) {
    const SkyStop* previous = stops.begin();
    for (const SkyStop& stop : stops) {
        if (t <= stop.at) {
            if (&stop == previous) return stop.colour;
            return mix(previous->colour, stop.colour, smoothstep(previous->at, stop.at, t));
        }
        previous = &stop;
    }
    return previous->colour;
}

Mask boundsMask(const Canvas& canvas, const InsideTest& inside) {
    return shapeMask(canvas.width(), canvas.height(), inside);
}

}  // namespace

// Works in two passes: the first tests pixel centres for the shape's bounds on the canvas, the
// second builds a mask of just that area, shifting its coordinates back so `inside` still sees
// canvas positions.
void paintShape(Canvas& canvas, const InsideTest& inside, Rgba colour, int outline) {
    int x0 = canvas.width(), y0 = canvas.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (inside(x + 0.5f, y + 0.5f)) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    // No pixel centre was inside, so there are no bounds to build a mask from.
    if (x1 < 0) return;
    // Leaves room for the outline to grow into. A shape on columns 10 to 20 with outline 3 gets
    // margin 5, so its mask starts at column 5 and is 21 wide.
    const int margin = outline + 2;
    x0 -= margin, y0 -= margin, x1 += margin, y1 += margin;
    const Mask mask = shapeMask(x1 - x0 + 1, y1 - y0 + 1, [&](float x, float y) { return inside(x + x0, y + y0); });
    if (outline > 0) canvas.paint(mask.dilated(outline), x0, y0, palette::kInk);
    canvas.paint(mask, x0, y0, colour);
}

// The right and bottom edges are excluded, so rectangles that share an edge do not overlap.
InsideTest rectangle(float x, float y, float w, float h) {
    return [=](float px, float py) { return px >= x && px < x + w && py >= y && py < y + h; };
}

void paintSky(Canvas& canvas, int x, int y, int w, int h, std::initializer_list<SkyStop> stops) {
    for (int py = 0; py < h; ++py) {
        // Dividing by h - 1 puts the first row at 0 and the last at exactly 1; a single row would
        // divide by zero and takes 0 instead.
        const Rgba colour = skyAt(stops, h > 1 ? float(py) / (h - 1) : 0.0f);
        for (int px = 0; px < w; ++px) canvas.set(x + px, y + py, colour);
    }
}

void paintGlow(Canvas& canvas, float cx, float cy, float radius, Rgba colour, float strength) {
    const int x0 = int(cx - radius), y0 = int(cy - radius), x1 = int(cx + radius), y1 = int(cy + radius);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Distance as a share of the radius, measured from the pixel's centre. The squared
            // falloff leaves a quarter of the strength halfway out and fades to nothing at the
            // rim.
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            if (d < 1) canvas.blend(x, y, colour, strength * (1 - d) * (1 - d));
        }
}

void paintDisc(Canvas& canvas, float cx, float cy, float radius, Rgba colour) {
    // The spare pixels keep the rim off the mask's edge, and the centre keeps its fraction: cx
    // 10.4 with radius 3 gives a mask of 9 columns from x 6, centred at 4.4 within it.
    const int x0 = int(cx - radius) - 1, y0 = int(cy - radius) - 1;
    const int size = int(2 * radius) + 3;
    const Mask mask = shapeMask(size, size, ellipse(cx - x0, cy - y0, radius, radius));
    canvas.paint(mask, x0, y0, colour);
}

// The shape comes from the seed alone; cx and cy only place it. Changing the number or order of
// the random draws reshapes the existing clouds.
void paintCloud(Canvas& canvas, float cx, float cy, float size, Rgba colour, std::uint32_t seed) {
    Random random(seed);
    const int w = int(size * 3.2f) + 4, h = int(size * 1.6f) + 4;
    // Sets the mask so that its line size * 0.35 above the bottom, from which the puffs are
    // measured, falls on cy.
    const float ox = cx - w / 2.0f, oy = cy - h + size * 0.35f;
    std::vector<InsideTest> puffs;
    const int count = 4 + int(random.uniform() * 3);
    for (int i = 0; i < count; ++i) {
        const float t = (i + 0.5f) / count;
        // The sine makes the middle puffs largest: of five, the first has a radius of about 0.47 *
        // size and the third 0.75 * size, before the random factor.
        const float r = size * (0.35f + 0.4f * std::sin(t * kPi)) * random.range(0.85f, 1.1f);
        puffs.push_back(ellipse(w * (0.15f + 0.7f * t), h - size * 0.35f - r * 0.6f, r, r * 0.9f));
    }
    // A flat bar joins the puffs along the base, so no gaps show between them at the bottom.
    puffs.push_back(roundedRect(w * 0.1f, h - size * 0.7f, w * 0.8f, size * 0.5f, size * 0.25f));
    const Mask mask = shapeMask(w, h, [&](float x, float y) {
        for (const InsideTest& puff : puffs)
            if (puff(x, y)) return true;
        return false;
    });
    // Lit from above: the cloud's belly takes a little of the sky's violet.
    const Rgba belly = mix(colour, palette::kViolet, 0.22f);
    // The gradient's limits include oy because they are canvas rows, not mask rows. The upper 35
    // percent keeps the plain colour.
    canvas.paint(mask, int(ox), int(oy), verticalGradient(oy + h * 0.35f, oy + h, colour, belly));
}

void paintCloudBank(Canvas& canvas, float y, float size, Rgba colour, std::uint32_t seed, int count) {
    Random random(seed);
    for (int i = 0; i < count; ++i) {
        // Each cloud's centre stays in its own slot, which spreads the bank evenly. With 4 clouds
        // on 640 pixels, cloud 1 lands between x 176 and 304.
        const float x = (i + random.range(0.1f, 0.9f)) * canvas.width() / count;
        paintCloud(canvas, x, y + random.range(-size * 0.4f, size * 0.4f), size * random.range(0.7f, 1.2f),
                   colour, seed * 31 + i);
    }
}

// Fills everything below a noise profile down to the canvas's bottom edge, so distant ridges must
// be painted before nearer ones.
void paintRidge(Canvas& canvas, float baseY, float amplitude, float wavelength, Rgba top, Rgba bottom,
                std::uint32_t seed) {
    const float bottomY = float(canvas.height());
    const auto height = [&](float x) {
        // Noise of 0.5 lies on baseY. With amplitude 40, a value of 0.75 raises the ridge by 20
        // pixels, since y grows downwards.
        return baseY - amplitude * (fractalNoise(x / wavelength, 0.5f, 1 << 20, 3, seed) - 0.5f) * 2;
    };
    const Mask mask = boundsMask(canvas, [&](float x, float y) { return y >= height(x); });
    canvas.paint(mask, 0, 0, verticalGradient(baseY - amplitude, bottomY, top, bottom));
}

// Each star takes four draws whatever its brightness, so raising `count` adds stars without moving
// the earlier ones.
void paintStars(Canvas& canvas, int x, int y, int w, int h, int count, std::uint32_t seed) {
    Random random(seed);
    for (int i = 0; i < count; ++i) {
        const float sx = x + random.uniform() * w, sy = y + random.uniform() * h;
        const float brightness = random.range(0.35f, 1.0f);
        const Rgba colour = random.uniform() < 0.2f ? palette::kLemon : palette::kSkyPale;
        canvas.blend(int(sx), int(sy), colour, brightness);
        // The brightest stars get a small cross: the four direct neighbours at 40 percent of the
        // star's strength, so 0.9 gives 0.36.
        if (brightness > 0.85f) {
            for (int d = -1; d <= 1; d += 2) {
                canvas.blend(int(sx) + d, int(sy), colour, brightness * 0.4f);
                canvas.blend(int(sx), int(sy) + d, colour, brightness * 0.4f);
            }
        }
    }
}

// Parts are laid out in units around the hound's centre, x to the right and y down, on a field of
// 80 by 64 units. They reach from about -34 to 37 across and -30 to 22 down, which leaves room for
// the outline; a part placed much further out would be cut off by the mask.
void paintHound(Canvas& canvas, float cx, float cy, float s, bool wingsUp) {
    const int w = int(80 * s) + 4, h = int(64 * s) + 4;
    const float ox = cx - w / 2.0f, oy = cy - h / 2.0f;
    // Maps hound units to mask pixels. At s = 2 the mask is 164 by 132, and the head's centre (20,
    // -6) lands on (122, 54).
    const auto at = [&](float x, float y) { return Point{w / 2.0f + x * s, h / 2.0f + y * s}; };
    const auto oval = [&](float x, float y, float rx, float ry) {
        const Point p = at(x, y);
        return ellipse(p.x, p.y, rx * s, ry * s);
    };
    const auto poly = [&](std::initializer_list<Point> points) {
        std::vector<Point> scaled;
        for (const Point& p : points) scaled.push_back(at(p.x, p.y));
        return polygon(scaled);
    };
    // The two poses differ only in this polygon; the rest of the hound stays still between them.
    const InsideTest wing = wingsUp ? poly({{-6, -6}, {-22, -30}, {-4, -26}, {8, -28}, {6, -8}})
                                    : poly({{-6, -2}, {-26, 10}, {-8, 12}, {6, 14}, {8, 0}});
    const InsideTest body = oval(-2, 4, 20, 11);
    const InsideTest head = oval(20, -6, 11, 10);
    const InsideTest snout = oval(30, -2, 7, 5);
    const InsideTest ear = poly({{14, -14}, {10, 4}, {18, -4}});
    const InsideTest tail = poly({{-20, 0}, {-34, -10}, {-30, -4}, {-20, 6}});
    const InsideTest legs = poly({{-14, 10}, {-18, 22}, {-12, 22}, {-8, 12}, {6, 12}, {10, 22}, {16, 22}, {14, 8}});
    // The closure copies the parts into a vector because an initializer_list does not own its
    // elements and must not be kept.
    const auto any = [](std::initializer_list<InsideTest> parts) {
        return [parts = std::vector<InsideTest>(parts)](float x, float y) {
            for (const InsideTest& part : parts)
                if (part(x, y)) return true;
            return false;
        };
    };
    const Mask coat = shapeMask(w, h, any({body, head, snout, tail, legs}));
    const Mask wingMask = shapeMask(w, h, wing);
    const Mask earMask = shapeMask(w, h, ear);
    // The outline is grown from the union of the parts and painted first, so ink shows around the
    // whole silhouette but not where wing or ear meets the coat. At least one pixel remains at
    // small scales.
    Mask all = coat;
    all.unite(wingMask);
    all.unite(earMask);
    canvas.paint(all.dilated(std::max(1, int(2 * s))), int(ox), int(oy), palette::kInk);
    canvas.paint(coat, int(ox), int(oy), verticalGradient(oy, oy + h, palette::kFur, palette::kFurDark));
    canvas.paint(earMask, int(ox), int(oy), palette::kFurDark);
    // Painted after coat and ear so that the wing lies in front of both.
    canvas.paint(wingMask, int(ox), int(oy),
                 verticalGradient(oy, oy + h * 0.6f, palette::kWhite, palette::kSkyPale));
    const Point eye = at(22, -8), nose = at(36, -3);
    // Eye and nose are in mask coordinates, while paintDisc expects canvas ones, hence the added
    // offset.
    paintDisc(canvas, ox + eye.x, oy + eye.y, 1.8f * s, palette::kInk);
    paintDisc(canvas, ox + nose.x, oy + nose.y, 2.2f * s, palette::kInk);
}

void paintBone(Canvas& canvas, float cx, float cy, float length, float angle, Rgba colour) {
    // The square is large enough for every angle: the knobs reach about 0.67 * length from the
    // centre, and half the side is 0.8 * length plus 3.
    const int size = int(length * 1.6f) + 6;
    const float c = std::cos(angle), s = std::sin(angle), half = length / 2, r = length * 0.16f;
    const float mid = size / 2.0f;
    const auto inside = [=](float x, float y) {
        // Turns the pixel into the bone's own axes, u along the shaft and v across it. The shape
        // is a bar with two round knobs at each end: for length 50 the bar reaches 5.6 to either
        // side, and knobs of radius 8 sit 6 off the axis.
        const float u = (x - mid) * c + (y - mid) * s, v = -(x - mid) * s + (y - mid) * c;
        if (std::abs(u) <= half && std::abs(v) <= r * 0.7f) return true;
        for (float end : {-half, half})
            for (float side : {-r * 0.75f, r * 0.75f})
                if ((u - end) * (u - end) + (v - side) * (v - side) <= r * r) return true;
        return false;
    };
    const Mask mask = shapeMask(size, size, inside);
    const int ox = int(cx - mid), oy = int(cy - mid);
    canvas.paint(mask.dilated(1), ox, oy, palette::kInk);
    canvas.paint(mask, ox, oy, verticalGradient(cy - r, cy + r, colour, mix(colour, palette::kPeach, 0.6f)));
}

void paintPanel(Canvas& canvas, int x, int y, int w, int h, Rgba top, Rgba bottom, Rgba border, float radius) {
    const Mask outer = shapeMask(w, h, roundedRect(0, 0, float(w), float(h), radius));
    // The border is what remains visible of the outer shape: 3 pixels on each side. Taking the
    // same 3 off the radius keeps the corners concentric, with a minimum of 1.
    const Mask inner = shapeMask(w, h, roundedRect(3, 3, w - 6.0f, h - 6.0f, std::max(1.0f, radius - 3)));
    canvas.paint(outer, x, y, border);
    canvas.paint(inner, x, y, verticalGradient(float(y), float(y + h), top, bottom));
    // A highlight line along the top gives the panels their glassy finish.
    const Mask gloss = shapeMask(w, h, roundedRect(6, 5, w - 12.0f, std::max(2.0f, h * 0.28f), radius * 0.6f));
    canvas.paint(gloss, x, y, withAlpha(palette::kWhite, 0.12f));
}

// Makes every pixel opaque and gives blue a floor of 3/255, so pure black turns into a barely blue
// one. Transparency is lost, so pictures that need their alpha must not go through here.
void liftBlack(Canvas& canvas) {
    const float floor = 3.0f / 255.0f;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            Rgba c = canvas.at(x, y);
            c.a = 1;
            c.b = std::max(c.b, floor);
            canvas.set(x, y, c);
        }
}

// `top` and `bottom` must differ, as their distance is a divisor, and they use the same
// coordinates as the y the fill receives. For 100 and 140, y = 110 gives t = 0.25, halfway from
// lemon to gold; gold itself sits in the middle.
TextStyle goldTitleStyle(float top, float bottom, int outline) {
    return {[=](float, float y) {
                const float t = clamp01((y - top) / (bottom - top));
                return t < 0.5f ? mix(palette::kLemon, palette::kGold, t * 2)
                                : mix(palette::kGold, palette::kAmber, (t - 0.5f) * 2);
            },
            palette::kInk, outline, std::max(1, outline), 0.45f};
}

TextStyle creamLabelStyle(float top, float bottom, int outline) {
    return {verticalGradient(top, bottom, palette::kWhite, palette::kSkyPale), palette::kInk, outline, 0, 0.0f};
}

TextStyle whiteTintStyle(int outline) {
    return {solid(palette::kWhite), withAlpha(palette::kWhite, 0.35f), outline, 0, 0.0f};
}

// Places one line without wrapping or clipping it. A centred text wider than its box sticks out
// evenly on both sides; without centring, boxW is ignored.
void writeLine(Canvas& canvas, Lettering& lettering, Face face, int size, std::string_view text, int boxX,
               int boxW, int baseline, const TextStyle& style, bool centred, float tracking) {
    // Space around the letters for the outline. It is taken off again in x, so the letters rather
    // than the mask's edge align with the box: box 100 wide 200, ink 80 and outline 2 give 100 +
    // 60 - 6 - 2 = 152.
    const int padding = style.outline + 4;
    const TextInk ink = lettering.line(face, size, text, padding, tracking);
    const int inkWidth = lettering.width(face, size, text, tracking);
    const int x = centred ? boxX + (boxW - inkWidth) / 2 - padding - 2 : boxX - padding - 2;
    // Subtracting the mask's own baseline row puts the text's baseline on the requested canvas
    // row.
    paintLettering(canvas, ink.mask, x, baseline - ink.baseline, style);
}

}  // namespace content
