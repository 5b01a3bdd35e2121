// Font character sets, glyph cutting on a grid or by separator scan, and
// the engine's font creation.
#include "engine/core/KGFont.h"

#include <climits>

#include "engine/core/KGraphicsEngine.h"

namespace {

// The punctuation of the set with lower case, digits and punctuation.
constexpr const char kPunctuation[] = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";

bool FoldsUpperCase(KGFontType type) {
  return type == KGFontLowerCase || type == KGFontLowerCaseDigits || type == KGFontLowerCaseDigitsPunctuation;
}

// Pitch counts bytes and a pixel takes four, lowest byte first, so the alpha ends up in bits 24 to
// 31. Widening to ptrdiff_t before multiplying keeps large offsets out of int arithmetic.
std::uint32_t PixelAt(const std::uint8_t* pixels, int pitch, int x, int y) {
  const std::uint8_t* p = pixels + static_cast<std::ptrdiff_t>(y) * pitch + static_cast<std::ptrdiff_t>(x) * 4;
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The glyph being measured between two separator columns.
struct GlyphBox {
  int start = 0;
  // INT_MAX means no opaque pixel seen yet: the first Widen replaces it, and IsValid uses it to
  // spot an empty box.
  int minX = INT_MAX;
  int minY = INT_MAX;
  int maxX = 0;
  int maxY = 0;

  void Widen(int x, int y) {
    if (x < minX) minX = x;
    if (y < minY) minY = y;
    if (x > maxX) maxX = x;
    if (y > maxY) maxY = y;
  }
  bool IsValid() const { return minX != INT_MAX && minY != INT_MAX && maxX != 0 && maxY != 0; }
};

}  // namespace

KGError KGFontChar::Set(int index, const std::uint8_t*, int, int, int, int glyphWidth, int glyphHeight, int glyphX,
                        int glyphY) {
  // The unsigned cast turns a negative index into a huge number, so one comparison refuses both
  // ends.
  if (static_cast<unsigned>(index) > 1) return KGError("Invalid Index Value Passed To KGFontChar::Set()");
  width[index] = glyphWidth;
  height[index] = glyphHeight;
  xOffset[index] = glyphX;
  yOffset[index] = glyphY;
  return KGError();
}

KGFont::KGFont() : characters(new KTVectorP<KGFontChar*>(kNumChars, DefaultDeleteObject, VectorSortNone)) {}

KGFont::~KGFont() { delete characters; }

void KGFont::SetColor(std::uint32_t color, int index) {
  if (index == 0 || index == 1) colors[index] = color;
}

// Must run before Load, since CreateChars reads the type, style, cell size and key colour stored
// here.
void KGFont::Set(KGraphicsEngine* owner, int fontId, KGFontType fontType, KGFontStyle fontStyle, int width,
                 int height, std::uint32_t key, bool secondary) {
  engine = owner;
  id = fontId;
  type = fontType;
  style = fontStyle;
  charWidth = width;
  charHeight = height;
  keyColor = key;
  hasSecondary = secondary;
}

char KGFont::CharToChar(char ch) const {
  if (FoldsUpperCase(type) && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  // As unsigned char, a negative char such as -1 becomes 255 and is sent to slot 0 like other
  // codes above 127.
  if (static_cast<unsigned char>(ch) >= kNumChars) return 0;
  return ch;
}

int KGFont::GetCharWidth(char ch) const {
  const KGFontChar* slot = characters->Get(static_cast<unsigned char>(CharToChar(ch)));
  // A character without a glyph, such as the space, which no set contains, takes the nominal
  // width.
  if (slot == nullptr || slot->width[0] == -1) return charWidth;
  return slot->width[0];
}

// Defines the glyph order that both cutters follow. For KGFontLetters, index 25 is 'Z', 26 is 'a'
// and 52 gives -1; the loops here rely on -1 coming right after the last glyph.
int KGFont::IndexToChar(int index) const {
  if (index < 0) return -1;
  const int lower = 26;
  switch (type) {
    case KGFontDigits:
      return index < 10 ? '0' + index : -1;
    case KGFontLowerCase:
      return index < lower ? 'a' + index : -1;
    case KGFontLetters:
      if (index < lower) return 'A' + index;
      return index < 2 * lower ? 'a' + index - lower : -1;
    case KGFontLowerCaseDigits:
    case KGFontLowerCaseDigitsPunctuation:
      if (index < lower) return 'a' + index;
      if (index < lower + 10) return '0' + index - lower;
      if (type == KGFontLowerCaseDigits) return -1;
      // sizeof counts the terminating zero, hence the minus one: 32 marks follow the 36 letters
      // and digits, so index 36 is '!' and 68 is past the end.
      return index < lower + 10 + static_cast<int>(sizeof kPunctuation) - 1 ? kPunctuation[index - lower - 10] : -1;
    case KGFontPrintable:
      return index < 94 ? '!' + index : -1;
  }
  return -1;
}

int KGFont::GlyphCount() const {
  int count = 0;
  while (IndexToChar(count) != -1) ++count;
  return count;
}

void KGFont::GridSize(int* columns, int* rows) const {
  // Columns and rows by type. The cells must hold the whole set: 94 printable glyphs fit in 32 by
  // 3, with two cells left over.
  static constexpr int kGrid[6][2] = {{10, 1}, {26, 1}, {26, 2}, {36, 1}, {36, 2}, {32, 3}};
  const bool known = type >= KGFontDigits && type <= KGFontPrintable;
  *columns = known ? kGrid[type][0] : 0;
  *rows = known ? kGrid[type][1] : 0;
}

KGError KGFont::CreateChars(const std::uint8_t* primary, int primaryPitch, int primaryWidth, int primaryHeight,
                            const std::uint8_t* secondary, int secondaryPitch, int secondaryWidth,
                            int secondaryHeight) {
  // The slots are rebuilt first, in code order, so that Get(code) finds the slot of that
  // character.
  characters->Clear();
  for (int i = 0; i < kNumChars; ++i) characters->Add(NewChar());
  if (style == KGFontFixedWidth) {
    int columns = 0;
    int rows = 0;
    GridSize(&columns, &rows);
    // With 8 by 12 cells, the digits need an image of exactly 80 by 12.
    if (primaryWidth != charWidth * columns || primaryHeight != charHeight * rows) {
      return KGError("Fixed Width Font's Surface Dimensions Are Invalid\nActual: (%i, %i)\nRequired: (%i, %i)",
                     primaryWidth, primaryHeight, charWidth * columns, charHeight * rows);
    }
  } else if (style == KGFontVariableWidth && primaryHeight != charHeight) {
    return KGError("Variable Width Font's Surface Height Is Invalid\nActual: %i\nRequired: %i", primaryHeight,
                   charHeight);
  }
  if (secondary != nullptr && (secondaryWidth != primaryWidth || secondaryHeight != primaryHeight)) {
    return KGError(
        "Font's Secondary Surface Dimensions Do Not Match Its Primary Surface Dimensions\nPrimary: (%i, %i)\n"
        "Secondary: (%i, %i)",
        primaryWidth, primaryHeight, secondaryWidth, secondaryHeight);
  }
  const std::uint8_t* surfaces[2] = {primary, secondary};
  const int pitches[2] = {primaryPitch, secondaryPitch};
  // A null secondary image ends the loop, and the first failing image stops the work with its
  // error.
  for (int surface = 0; surface < 2 && surfaces[surface] != nullptr; ++surface) {
    KGError error;
    if (style == KGFontFixedWidth) {
      error = CutGrid(surface, surfaces[surface], pitches[surface]);
    } else if (style == KGFontVariableWidth) {
      error = ScanGlyphs(surface, surfaces[surface], pitches[surface], primaryWidth, primaryHeight);
    }
    if (error.IsError()) return error;
  }
  return KGError();
}

KGError KGFont::CutGrid(int surface, const std::uint8_t* pixels, int pitch) {
  int columns = 0;
  int rows = 0;
  GridSize(&columns, &rows);
  // Glyph 27 of KGFontLetters lands in column 1 of row 1 and goes to the slot of 'b'. An unknown
  // type has zero columns, but IndexToChar then gives -1 at once and the division is not reached.
  for (int g = 0; IndexToChar(g) != -1; ++g) {
    const int x = charWidth * (g % columns);
    const int y = charHeight * (g / columns);
    characters->Get(IndexToChar(g))->Set(surface, pixels, pitch, x, y, charWidth, charHeight, 0, 0);
  }
  return KGError();
}

// Separator columns hold a pixel of the key colour; between two of them the
// opaque pixels make one glyph. Columns before the first separator are
// ignored.
KGError KGFont::ScanGlyphs(int surface, const std::uint8_t* pixels, int pitch, int width, int height) {
  GlyphBox box;
  bool started = false;
  int glyph = 0;
  for (int x = 0; x < width; ++x) {
    bool separator = false;
    for (int y = 0; y < height && !separator; ++y) {
      const std::uint32_t pixel = PixelAt(pixels, pitch, x, y);
      // Only the colour bits are compared, so the separator's alpha does not matter.
      if ((pixel & 0xFFFFFF) == (keyColor & 0xFFFFFF)) {
        separator = true;
      } else if ((pixel >> 24) != 0) {
        box.Widen(x, y);
      }
    }
    if (!separator) continue;
    if (started) {
      // Two separators side by side enclose no pixels and end here as an error, so separators must
      // be one column wide.
      if (!box.IsValid()) {
        return KGError("Invalid Character Glyph Found\nPixel Columns: (%i - %i)\nGlyph #: %i", box.start - 1, x, glyph);
      }
      const int ch = IndexToChar(glyph);
      if (ch == -1) {
        return KGError("Extra Character Glyph Found\nPixel Columns: (%i - %i)\nGlyph #: %i", box.start - 1, x, glyph);
      }
      // With separators at columns 0 and 6 and opaque pixels in columns 2 to 4, start is 1, so the
      // glyph is 3 wide with an x offset of 1.
      characters->Get(ch)->Set(surface, pixels, pitch, box.minX, box.minY, box.maxX - box.minX + 1,
                               box.maxY - box.minY + 1, box.minX - box.start, box.minY);
      ++glyph;
    }
    box = GlyphBox();
    box.start = x + 1;
    started = true;
  }
  // A glyph counts only once its right-hand separator is found, so the image needs a closing one:
  // ten digits take 11 separators.
  if (IndexToChar(glyph) != -1) {
    return KGError("Unexpected Number of Character Glyphs Found\nActual: %i\nRequired: %i", glyph, GlyphCount());
  }
  return KGError();
}

KGError KGraphicsEngine::LoadFont(KGFont** out, const char* primaryFile, const char* secondaryFile, int charWidth,
                                  int charHeight, KGFontType type, KGFontStyle style, std::uint32_t keyColor) {
  if (out == nullptr) return KGError("Null Font Pointer Passed");
  *out = NewFont();
  if (*out == nullptr) return KGError("Could Not Create New Font Object");
  (*out)->Set(this, nextFontId++, type, style, charWidth, charHeight, keyColor, secondaryFile != nullptr);
  KGError error = (*out)->Load(primaryFile, secondaryFile);
  if (error.IsError()) {
    // The caller gets null on failure, not a dangling pointer, and the font has not been listed
    // yet.
    delete *out;
    *out = nullptr;
    return error;
  }
  fonts->Add(*out);
  return KGError();
}

KGFont* KGraphicsEngine::GetFont(int id) {
  for (int i = 0; i < fonts->NumItems(); ++i) {
    if (fonts->Get(i)->GetID() == id) return fonts->Get(i);
  }
  return nullptr;
}
