// Pixel buffers the pictures are painted into: a straight-alpha RGBA canvas,
// a coverage mask, and the anti-aliased shape rasteriser that fills masks.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace content {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

Rgba hex(std::uint32_t rrggbb, float alpha = 1.0f);
Rgba mix(const Rgba& from, const Rgba& to, float t);
Rgba withAlpha(Rgba colour, float alpha);

// Coverage of one pixel-sized area, 0 (outside) to 1 (inside).
class Mask {
public:
    Mask() = default;
    Mask(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    float at(int x, int y) const;
    void set(int x, int y, float value);
    void unite(const Mask& other, int dx = 0, int dy = 0);
    void subtract(const Mask& other);
    void scale(float factor);

    Mask dilated(int radius) const;
    Mask blurred(int radius) const;
    Mask shifted(int dx, int dy) const;
    Mask resized(int width, int height) const;  // bilinear

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<float> values_;
};

using InsideTest = std::function<bool(float x, float y)>;

// Rasterises a shape by 4x4 supersampling within the given pixel bounds.
Mask shapeMask(int width, int height, const InsideTest& inside);

struct Point {
    float x, y;
};

InsideTest ellipse(float cx, float cy, float rx, float ry);
InsideTest polygon(std::vector<Point> points);
InsideTest roundedRect(float x, float y, float w, float h, float radius);

using Shader = std::function<Rgba(float x, float y)>;

Shader solid(Rgba colour);
Shader verticalGradient(float top, float bottom, Rgba topColour, Rgba bottomColour);

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height, Rgba fill = {0, 0, 0, 0});

    int width() const { return width_; }
    int height() const { return height_; }
    const Rgba& at(int x, int y) const { return pixels_[index(x, y)]; }
    void set(int x, int y, Rgba colour);
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Source-over with straight alpha, weighted by coverage.
    void blend(int x, int y, Rgba colour, float coverage = 1.0f);
    void add(int x, int y, Rgba colour, float amount);
    void fillRect(int x, int y, int w, int h, Rgba colour);
    void paint(const Mask& mask, int ox, int oy, const Shader& shader);
    void paint(const Mask& mask, int ox, int oy, Rgba colour);
    void draw(const Canvas& source, int x, int y);
    void copy(const Canvas& source, int x, int y);
    Canvas crop(int x, int y, int w, int h) const;
    Mask alphaMask() const;

private:
    std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }

    int width_ = 0;
    int height_ = 0;
    std::vector<Rgba> pixels_;
};

// Deterministic pseudo-random numbers (fixed seeds keep the output stable).
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    std::uint32_t next();
    float uniform();                   // [0, 1)
    float range(float low, float high);

private:
    std::uint32_t state_;
};

// Smooth value noise in [0, 1], tileable with the given period.
float valueNoise(float x, float y, int period, std::uint32_t seed);
float fractalNoise(float x, float y, int period, int octaves, std::uint32_t seed);

float clamp01(float v);
float smoothstep(float edge0, float edge1, float v);

}  // namespace content
