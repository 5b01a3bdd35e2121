// The five bitmap fonts, laid out the way the engine cuts them: fixed
// grids, and for the menu font one glyph between pure-green separator
// columns in a solid and a matching outline sheet.
#include <algorithm>
#include <string>

#include "content/palette.h"
#include "content/pictures.h"
#include "content/scenery.h"

namespace content {

namespace {

using namespace palette;
const Rgba kSeparator{0, 1, 0, 1};

std::string printableCodes() {
    std::string codes;
    for (int c = 33; c <= 126; ++c) codes += char(c);
    return codes;
}

// Glyph order of the 68-cell sets: letters, digits, then punctuation.
std::string smallSetCodes() {
    std::string codes = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int c = 33; c <= 126; ++c)
        if ((c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || c >= 123) codes += char(c);
    return codes;
}

// The small sets draw upper-case shapes in the lower-case cells.
char shapeFor(char code) { return (code >= 'a' && code <= 'z') ? char(code - 'a' + 'A') : code; }

// Places a glyph on its baseline inside a cell, centred horizontally and
// kept inside the cell (the underscore would otherwise fall below it).
void placeGlyph(Mask& sheet, const GlyphInk& ink, int cellX, int cellY, int cellW, int cellH, int baseline) {
    const int x = cellX + (cellW - ink.mask.width()) / 2;
    const int y = std::clamp(cellY + baseline - ink.top, cellY, cellY + cellH - ink.mask.height());
    sheet.unite(ink.mask, x, y);
}

// Tiny sizes can lose a thin glyph entirely; it then takes the next size up.
GlyphInk visibleGlyph(Lettering& lettering, Face face, int size, char code, bool monochrome) {
    GlyphInk ink = lettering.glyph(face, size, static_cast<unsigned char>(code), monochrome);
    const auto empty = [](const Mask& m) {
        for (int y = 0; y < m.height(); ++y)
            for (int x = 0; x < m.width(); ++x)
                if (m.at(x, y) > 0) return false;
        return true;
    };
    while (empty(ink.mask))
        ink = lettering.glyph(face, ++size, static_cast<unsigned char>(code), monochrome);
    return ink;
}

Canvas font8x8(Lettering& lettering) {
    Mask sheet(256, 24);
    const std::string codes = printableCodes();
    for (std::size_t g = 0; g < codes.size(); ++g) {
        const GlyphInk ink = visibleGlyph(lettering, Face::MonoBold, 9, codes[g], true);
        placeGlyph(sheet, ink, int(g % 32) * 8, int(g / 32) * 8, 8, 8, 7);
    }
    Canvas c(256, 24, {0, 0, 0, 1});
    c.paint(sheet, 0, 0, kWhite);
    return c;
}

Canvas scoreFont(Lettering& lettering) {
    Canvas c(260, 32);
    for (int digit = 0; digit < 10; ++digit) {
        const GlyphInk ink = lettering.glyph(Face::SansBold, 30, static_cast<unsigned char>('0' + digit));
        Mask cell(26, 32);
        cell.unite(ink.mask, (26 - ink.mask.width()) / 2, 27 - ink.top);
        paintLettering(c, cell, digit * 26, 0, goldTitleStyle(5, 27, 2));
    }
    return c;
}

// A fixed-width sheet of the 68-glyph set, white with a navy rim so it reads
// over any background.
Canvas smallSetSheet(Lettering& lettering, int cellW, int cellH, int size, int baseline, bool monochrome) {
    const std::string codes = smallSetCodes();
    Mask sheet(cellW * 36, cellH * 2);
    for (std::size_t g = 0; g < codes.size(); ++g) {
        const GlyphInk ink = visibleGlyph(lettering, Face::SansCondensedBold, size, shapeFor(codes[g]), monochrome);
        Mask glyph(cellW, cellH);
        placeGlyph(glyph, ink, 0, 0, cellW, cellH, baseline);
        sheet.unite(glyph, int(g % 36) * cellW, int(g / 36) * cellH);
    }
    Canvas c(sheet.width(), sheet.height());
    c.paint(sheet.dilated(1), 0, 0, kInk);
    c.paint(sheet, 0, 0, verticalGradient(0, float(cellH), kWhite, kCream));
    return c;
}

Canvas smallFont(Lettering& lettering) { return smallSetSheet(lettering, 10, 11, 10, 9, false); }

Canvas nextAreaFont(Lettering& lettering) { return smallSetSheet(lettering, 7, 6, 6, 5, true); }

// Menu font: each glyph's box spans the full 42 rows and its width plus the
// outline and two pixels of spacing, marked by near-invisible corner pixels,
// so both sheets cut to the same boxes and the advance leaves room between
// letters.
struct MenuSheets {
    Canvas solid;
    Canvas outline;
};

constexpr int kMenuHeight = 42;
constexpr int kMenuBaseline = 31;
constexpr int kMenuOutline = 2;

MenuSheets menuSheets(Lettering& lettering) {
    const std::string codes = printableCodes();
    std::vector<GlyphInk> glyphs;
    int width = 1;
    for (char code : codes) {
        glyphs.push_back(lettering.glyph(Face::SansBold, 27, static_cast<unsigned char>(code)));
        width += glyphs.back().mask.width() + 2 * kMenuOutline + 2 + 1;
    }
    MenuSheets sheets{Canvas(width, kMenuHeight), Canvas(width, kMenuHeight)};
    int x = 0;
    const auto separator = [&](int column) {
        for (int y = 0; y < kMenuHeight; ++y) {
            sheets.solid.set(column, y, kSeparator);
            sheets.outline.set(column, y, kSeparator);
        }
    };
    separator(x++);
    for (const GlyphInk& ink : glyphs) {
        const int boxW = ink.mask.width() + 2 * kMenuOutline + 2;
        Mask fill(boxW, kMenuHeight);
        fill.unite(ink.mask, kMenuOutline + 1, kMenuBaseline - ink.top);
        Mask ring = fill.dilated(kMenuOutline);
        ring.subtract(fill);
        const Rgba marker{0, 0, 0, 1.5f / 255.0f};
        for (Canvas* sheet : {&sheets.solid, &sheets.outline}) {
            sheet->set(x, 0, marker);
            sheet->set(x + boxW - 1, kMenuHeight - 1, marker);
        }
        sheets.solid.paint(fill, x, 0, verticalGradient(8, float(kMenuBaseline), kWhite, hex(0xE4ECFF)));
        sheets.outline.paint(ring, x, 0, kInk);
        x += boxW;
        separator(x++);
    }
    return sheets;
}

}  // namespace

std::vector<PictureJob> fontSheets() {
    using P = PixelFormat;
    return {
        {"source/fonts/font8x8.pcx", P::Rgb, font8x8},
        {"source/fonts/score3.png", P::Rgba, scoreFont},
        {"source/fonts/comicsmall.png", P::Rgba, smallFont},
        {"source/fonts/menusolid.png", P::Rgba, [](Lettering& l) { return menuSheets(l).solid; }},
        {"source/fonts/menuoutline.png", P::Rgba, [](Lettering& l) { return menuSheets(l).outline; }},
        {"source/fonts/nextareafont.png", P::Rgba, nextAreaFont},
    };
}

}  // namespace content
