// Glyphs and lines of text drawn with the DejaVu typefaces through FreeType,
// as coverage masks the picture builders colour in the game's style.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "content/canvas.h"

namespace content {

enum class Face { Sans, SansBold, SansCondensedBold, MonoBold, SerifBold };

struct GlyphInk {
    Mask mask;        // exactly the inked pixels
    int left = 0;     // from the pen position to the mask's left edge
    int top = 0;      // from the baseline up to the mask's top edge
    int advance = 0;  // pen movement in pixels
};

struct TextInk {
    Mask mask;         // the line, with `padding` pixels free on every side
    int baseline = 0;  // row of the baseline inside the mask
};

// One FreeType library; not shared between threads.
class Lettering {
public:
    Lettering();
    ~Lettering();
    Lettering(const Lettering&) = delete;
    Lettering& operator=(const Lettering&) = delete;

    GlyphInk glyph(Face face, int pixelSize, char32_t code, bool monochrome = false);
    TextInk line(Face face, int pixelSize, std::string_view text, int padding, float tracking = 0);
    int width(Face face, int pixelSize, std::string_view text, float tracking = 0);
    int ascent(Face face, int pixelSize);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The largest scale at which the glyph's ink fits a width x height box.
float fitScale(const GlyphInk& ink, int width, int height);

// The glyph's ink scaled alike in both directions, so that it keeps its
// proportions, and centred in a width x height box.
Mask centredInBox(const GlyphInk& ink, float scale, int width, int height);

// The shared look of lettering: a fill, an outline ring of `outline` pixels
// and an optional soft drop shadow, painted onto `target` at (x, y).
struct TextStyle {
    Shader fill;
    Rgba outlineColour;
    int outline = 2;
    int shadowOffset = 0;
    float shadowAlpha = 0.0f;
};

void paintLettering(Canvas& target, const Mask& ink, int x, int y, const TextStyle& style);

}  // namespace content
