// Painting primitives shared by every picture builder.
#include "content/canvas.h"

#include <algorithm>
#include <cmath>

namespace content {

// Builds pictures from float colours with straight alpha. Shapes start as inside tests, shapeMask
// samples them into coverage masks, the mask operations combine or soften these, and Canvas::paint
// blends a shader's colour through the result. Mask reads outside the bounds give 0 and writes
// there are dropped, so filters can run over the edges without tests of their own; Canvas::at has
// no such check. The random numbers and noise at the end depend on their seeds and arguments
// alone, which makes a picture repeatable.
Rgba hex(std::uint32_t rrggbb, float alpha) {
    return {((rrggbb >> 16) & 0xFF) / 255.0f, ((rrggbb >> 8) & 0xFF) / 255.0f,
            (rrggbb & 0xFF) / 255.0f, alpha};
}

// Alpha is interpolated like the colour channels. t is not clamped, so values outside 0 to 1
// extrapolate.
Rgba mix(const Rgba& from, const Rgba& to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
            from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

Rgba withAlpha(Rgba colour, float alpha) {
    colour.a = alpha;
    return colour;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The edges must differ because their distance is the divisor. With edges 0 and 10, v = 2.5 gives
// t = 0.25 and a result of 0.15625. Swapped edges give a falling curve.
float smoothstep(float edge0, float edge1, float v) {
    const float t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

Mask::Mask(int width, int height)
    : width_(width), height_(height), values_(static_cast<std::size_t>(width) * height, 0.0f) {}

float Mask::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0.0f;
    return values_[static_cast<std::size_t>(y) * width_ + x];
}

void Mask::set(int x, int y, float value) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    values_[static_cast<std::size_t>(y) * width_ + x] = value;
}

// Takes the stronger coverage instead of the sum, so 0.6 over 0.7 stays 0.7. Parts of the other
// mask that land outside this one are lost.
void Mask::unite(const Mask& other, int dx, int dy) {
    for (int y = 0; y < other.height_; ++y)
        for (int x = 0; x < other.width_; ++x)
            set(x + dx, y + dy, std::max(at(x + dx, y + dy), other.at(x, y)));
}

void Mask::subtract(const Mask& other) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) set(x, y, clamp01(at(x, y) - other.at(x, y)));
}

void Mask::scale(float factor) {
    for (float& v : values_) v = clamp01(v * factor);
}

// Each output pixel takes the strongest neighbour, weighted by its distance. Results go to a
// separate mask, so pixels already grown do not grow again.
Mask Mask::dilated(int radius) const {
    Mask out(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            float best = 0;
            for (int oy = -radius; oy <= radius; ++oy)
                for (int ox = -radius; ox <= radius; ++ox) {
                    const float distance = std::sqrt(float(ox * ox + oy * oy));
                    // Gives the disc a soft rim one pixel wide. For radius 2, a neighbour at
                    // distance 1.41 counts fully, one at 2 counts half and one at 2.83 not at all.
                    const float reach = clamp01(radius + 0.5f - distance);
                    best = std::max(best, at(x + ox, y + oy) * reach);
                }
            out.set(x, y, best);
        }
    return out;
}

// A box blur split into a row pass and a column pass, which gives the square average with far
// fewer reads: 10 instead of 25 per pixel for radius 2.
Mask Mask::blurred(int radius) const {
    Mask horizontal(width_, height_), out(width_, height_);
    // Samples outside the mask count as 0 but still weigh in, so coverage fades at the borders. In
    // a full mask, radius 1 leaves 2/3 on an edge and 4/9 in a corner.
    const float weight = 1.0f / (2 * radius + 1);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            float sum = 0;
            for (int o = -radius; o <= radius; ++o) sum += at(x + o, y);
            horizontal.set(x, y, sum * weight);
        }
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            float sum = 0;
            for (int o = -radius; o <= radius; ++o) sum += horizontal.at(x, y + o);
            out.set(x, y, sum * weight);
        }
    return out;
}

Mask Mask::shifted(int dx, int dy) const {
    Mask out(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.set(x, y, at(x - dx, y - dy));
    return out;
}

Mask Mask::resized(int width, int height) const {
    Mask out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Maps pixel centres, not corners, so the picture does not drift when scaled. From
            // width 4 to 8, output column 0 reads at -0.25 and column 1 at 0.25.
            const float sx = (x + 0.5f) * width_ / width - 0.5f, sy = (y + 0.5f) * height_ / height - 0.5f;
            // floor is needed because a plain cast rounds -0.25 to 0, while the left neighbour is
            // column -1, which reads as 0.
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            const float fx = sx - x0, fy = sy - y0;
            const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
            const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
            out.set(x, y, top + (bottom - top) * fy);
        }
    return out;
}

Mask shapeMask(int width, int height, const InsideTest& inside) {
    Mask mask(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int hits = 0;
            // Sixteen samples sit at offsets 0.125, 0.375, 0.625 and 0.875 in both directions;
            // eight hits give a coverage of 0.5.
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f)) ++hits;
            mask.set(x, y, hits / 16.0f);
        }
    return mask;
}

// Scales the point to a unit circle, so both radii must be non-zero. The outline itself counts as
// inside.
InsideTest ellipse(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) {
        const float dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0f;
    };
}

InsideTest polygon(std::vector<Point> points) {
    return [points = std::move(points)](float x, float y) {
        bool inside = false;
        // j trails i by one and starts at the last point, which closes the outline. With no points
        // the loop body does not run.
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Point& a = points[i];
            const Point& b = points[j];
            // Counts edges crossed to the right of the point; an odd count means inside. Taking
            // one end strictly above y skips horizontal edges, which would divide by zero, and
            // counts a shared corner consistently.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        return inside;
    };
}

InsideTest roundedRect(float x, float y, float w, float h, float radius) {
    return [=](float px, float py) {
        // Measures how far the point lies beyond the rectangle shrunk by the radius. For x = 0, w
        // = 20 and radius 4, px = 19 gives 3; together with a qy of 3 that is 18 against 16, so
        // outside.
        const float qx = std::max(std::abs(px - (x + w / 2)) - (w / 2 - radius), 0.0f);
        const float qy = std::max(std::abs(py - (y + h / 2)) - (h / 2 - radius), 0.0f);
        return qx * qx + qy * qy <= radius * radius;
    };
}

Shader solid(Rgba colour) {
    return [colour](float, float) { return colour; };
}

// Colours hold constant beyond both ends; top and bottom must differ.
Shader verticalGradient(float top, float bottom, Rgba topColour, Rgba bottomColour) {
    return [=](float, float y) { return mix(topColour, bottomColour, clamp01((y - top) / (bottom - top))); };
}

Canvas::Canvas(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

void Canvas::set(int x, int y, Rgba colour) {
    if (contains(x, y)) pixels_[index(x, y)] = colour;
}

void Canvas::blend(int x, int y, Rgba colour, float coverage) {
    if (!contains(x, y)) return;
    Rgba& dst = pixels_[index(x, y)];
    const float sa = clamp01(colour.a * coverage);
    // Leaving here also guards the division below, since outA is at least sa.
    if (sa <= 0) return;
    const float outA = sa + dst.a * (1 - sa);
    // Weights both colours by their alpha and divides by the combined alpha to return to straight
    // alpha. Half-covered white over opaque black gives 0.5; over an empty pixel the source colour
    // comes through unchanged.
    const auto channel = [&](float s, float d) { return (s * sa + d * dst.a * (1 - sa)) / outA; };
    dst = {channel(colour.r, dst.r), channel(colour.g, dst.g), channel(colour.b, dst.b), outA};
}

// Adds light and leaves alpha as it was, so a fully transparent pixel stays transparent. The
// colour's own alpha is ignored.
void Canvas::add(int x, int y, Rgba colour, float amount) {
    if (!contains(x, y)) return;
    Rgba& dst = pixels_[index(x, y)];
    dst.r = clamp01(dst.r + colour.r * amount);
    dst.g = clamp01(dst.g + colour.g * amount);
    dst.b = clamp01(dst.b + colour.b * amount);
}

void Canvas::fillRect(int x, int y, int w, int h, Rgba colour) {
    for (int py = y; py < y + h; ++py)
        for (int px = x; px < x + w; ++px) blend(px, py, colour);
}

// The shader receives canvas coordinates, not mask coordinates, so gradient limits must be given
// in canvas space. It is not called where coverage is 0.
void Canvas::paint(const Mask& mask, int ox, int oy, const Shader& shader) {
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            const float coverage = mask.at(x, y);
            if (coverage > 0) blend(x + ox, y + oy, shader(float(x + ox), float(y + oy)), coverage);
        }
}

void Canvas::paint(const Mask& mask, int ox, int oy, Rgba colour) { paint(mask, ox, oy, solid(colour)); }

void Canvas::draw(const Canvas& source, int x, int y) {
    for (int sy = 0; sy < source.height_; ++sy)
        for (int sx = 0; sx < source.width_; ++sx) blend(x + sx, y + sy, source.at(sx, sy));
}

// Replaces pixels, transparent ones included, where draw would blend them and keep what lies
// below.
void Canvas::copy(const Canvas& source, int x, int y) {
    for (int sy = 0; sy < source.height_; ++sy)
        for (int sx = 0; sx < source.width_; ++sx) set(x + sx, y + sy, source.at(sx, sy));
}

// The result has the requested size even where it reaches past this canvas; those pixels stay
// transparent.
Canvas Canvas::crop(int x, int y, int w, int h) const {
    Canvas out(w, h);
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
            if (contains(x + px, y + py)) out.set(px, py, at(x + px, y + py));
    return out;
}

Mask Canvas::alphaMask() const {
    Mask mask(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) mask.set(x, y, at(x, y).a);
    return mask;
}

// The state must not be zero, because shifts and exclusive-ors of zero stay zero. An added or
// removed draw changes the numbers that follow for the same seed.
std::uint32_t Random::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

// Keeps 24 bits, which a float holds exactly, so the largest result stays just below 1.
float Random::uniform() { return (next() >> 8) / 16777216.0f; }

float Random::range(float low, float high) { return low + (high - low) * uniform(); }

namespace {

float latticeValue(int x, int y, std::uint32_t seed) {
    // Unsigned arithmetic makes negative coordinates and overflow well defined.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFFFF) / 16777215.0f;
}

// The remainder of a negative number is negative in C++: for period 8, -1 gives -1, then 7 after
// the addition. The period must be positive.
int wrap(int v, int period) { return ((v % period) + period) % period; }

}  // namespace

float valueNoise(float x, float y, int period, std::uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    // Eased fractions flatten the slope at lattice points, so no creases show between cells.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const auto v = [&](int dx, int dy) {
        // Wrapping both corners of a cell makes the last cell blend into the first, which is what
        // lets the noise tile.
        return latticeValue(wrap(x0 + dx, period), wrap(y0 + dy, period), seed);
    };
    const float top = v(0, 0) + (v(1, 0) - v(0, 0)) * sx;
    const float bottom = v(0, 1) + (v(1, 1) - v(0, 1)) * sx;
    return top + (bottom - top) * sy;
}

// Each octave halves the strength and doubles both frequency and period, so the tile still closes
// at the same place. Dividing by the total, 0.875 for three octaves, keeps the range at 0 to 1. At
// least one octave is needed.
float fractalNoise(float x, float y, int period, int octaves, std::uint32_t seed) {
    float sum = 0, amplitude = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += valueNoise(x, y, period, seed + o) * amplitude;
        total += amplitude;
        x *= 2;
        y *= 2;
        period *= 2;
        amplitude *= 0.5f;
    }
    return sum / total;
}

}  // namespace content
