// FreeType rendering of the DejaVu typefaces installed with the system.
#include "content/lettering.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace content {

namespace {

// Turns characters into coverage masks and paints them as styled text. Rendering goes through
// Impl::face, which opens a typeface on first use, keeps it until the Lettering is destroyed and
// sets the pixel size asked for. glyph copies one rendered character out of FreeType's buffer, and
// width and line are built on it. The free functions work on finished masks: they fit a glyph into
// a box or layer shadow, outline and fill onto a canvas.
const char* facePath(Face face) {
    switch (face) {
        case Face::Sans: return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        case Face::SansBold: return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
        case Face::SansCondensedBold: return "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
        case Face::MonoBold: return "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
        case Face::SerifBold: return "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
    }
    return "";
}

}  // namespace

struct Lettering::Impl {
    FT_Library library = nullptr;
    // Indexed by the value of Face, so the array needs a slot for each enumerator; null means not
    // opened yet.
    std::array<FT_Face, 5> faces{};

    FT_Face face(Face which, int pixelSize) {
        FT_Face& f = faces[static_cast<int>(which)];
        if (!f && FT_New_Face(library, facePath(which), 0, &f) != 0)
            throw std::runtime_error(std::string("cannot open typeface ") + facePath(which));
        // An open face keeps one current size for all its users, so the size is set on every call,
        // not just on opening.
        FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixelSize));
        return f;
    }
};

Lettering::Lettering() : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->library) != 0) throw std::runtime_error("FreeType did not start");
}

Lettering::~Lettering() {
    for (FT_Face f : impl_->faces)
        if (f) FT_Done_Face(f);
    FT_Done_FreeType(impl_->library);
}

GlyphInk Lettering::glyph(Face face, int pixelSize, char32_t code, bool monochrome) {
    FT_Face f = impl_->face(face, pixelSize);
    const FT_Int32 flags = FT_LOAD_RENDER | (monochrome ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT);
    if (FT_Load_Char(f, code, flags) != 0) throw std::runtime_error("glyph missing");
    const FT_Bitmap& bitmap = f->glyph->bitmap;
    GlyphInk ink{Mask(static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows)), f->glyph->bitmap_left,
                 f->glyph->bitmap_top, static_cast<int>(std::lround(f->glyph->advance.x / 64.0))};
    for (unsigned y = 0; y < bitmap.rows; ++y)
        for (unsigned x = 0; x < bitmap.width; ++x) {
            // pitch is the byte distance between rows and may be negative, so the product is
            // formed in a signed type.
            const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
            // Monochrome rows pack eight pixels into a byte, the leftmost in the highest bit: x =
            // 10 reads byte 1, shifted right by 5.
            const float value = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x / 8] >> (7 - x % 8)) & 1)
                                                                        : row[x] / 255.0f;
            ink.mask.set(static_cast<int>(x), static_cast<int>(y), value);
        }
    return ink;
}

int Lettering::ascent(Face face, int pixelSize) {
    FT_Face f = impl_->face(face, pixelSize);
    return static_cast<int>(std::lround(f->size->metrics.ascender / 64.0));
}

int Lettering::width(Face face, int pixelSize, std::string_view text, float tracking) {
    float pen = 0;
    for (char c : text) pen += glyph(face, pixelSize, static_cast<unsigned char>(c)).advance + tracking;
    // Tracking belongs between characters, so the last one is taken off: advances 10, 12 and 9
    // with tracking 1.5 add up to 35.5 and give 34.
    return static_cast<int>(std::ceil(pen - tracking));
}

TextInk Lettering::line(Face face, int pixelSize, std::string_view text, int padding, float tracking) {
    FT_Face f = impl_->face(face, pixelSize);
    const int ascender = static_cast<int>(std::ceil(f->size->metrics.ascender / 64.0));
    const int descender = static_cast<int>(std::ceil(-f->size->metrics.descender / 64.0));
    // The 4 extra pixels go with the pen's start at padding + 2, two on each side; change both
    // together.
    const int width = this->width(face, pixelSize, text, tracking) + 4;
    TextInk out{Mask(width + 2 * padding, ascender + descender + 2 * padding), padding + ascender};
    float pen = static_cast<float>(padding + 2);
    for (char c : text) {
        const GlyphInk g = glyph(face, pixelSize, static_cast<unsigned char>(c));
        // The pen keeps its fraction and is rounded only for placing, so rounding errors from
        // tracking do not add up along the line.
        out.mask.unite(g.mask, static_cast<int>(std::lround(pen)) + g.left, out.baseline - g.top);
        pen += g.advance + tracking;
    }
    return out;
}

float fitScale(const GlyphInk& ink, int width, int height) {
    if (ink.mask.width() == 0 || ink.mask.height() == 0) return 1.0f;
    return std::min(float(width) / float(ink.mask.width()), float(height) / float(ink.mask.height()));
}

Mask centredInBox(const GlyphInk& ink, float scale, int width, int height) {
    Mask box(width, height);
    if (ink.mask.width() == 0 || ink.mask.height() == 0) return box;
    // The limits keep a tiny scale from giving an empty mask and a large one from leaving the box;
    // width and height must be at least 1. Ink of 40 x 50 at scale 1.6 in a 64 x 86 box becomes 64
    // x 80, placed at (0, 3).
    const int w = std::clamp(int(std::lround(ink.mask.width() * scale)), 1, width);
    const int h = std::clamp(int(std::lround(ink.mask.height() * scale)), 1, height);
    box.unite(ink.mask.resized(w, h), (width - w) / 2, (height - h) / 2);
    return box;
}

void paintLettering(Canvas& target, const Mask& ink, int x, int y, const TextStyle& style) {
    // The layers go from back to front. The outline is painted as the whole dilated shape, so the
    // fill must come last to leave just the rim showing.
    if (style.shadowAlpha > 0) {
        const Mask shadow = ink.dilated(style.outline).blurred(2);
        target.paint(shadow, x + style.shadowOffset, y + style.shadowOffset,
                     withAlpha(style.outlineColour, style.shadowAlpha));
    }
    if (style.outline > 0) target.paint(ink.dilated(style.outline), x, y, style.outlineColour);
    target.paint(ink, x, y, style.fill);
}

}  // namespace content
