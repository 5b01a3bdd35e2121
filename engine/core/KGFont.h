// Bitmap fonts of 128 character slots whose glyphs are cut out of one image
// (and optionally a second image of the same size) on a fixed grid or by
// scanning for separator columns. The back ends load the images and draw.
#pragma once

#include <cstdint>

#include "engine/core/KGError.h"
#include "engine/templates/KGeometry.h"
#include "engine/templates/KTVectorP.h"

class KGraphicsEngine;

// The character set of a font image and the order of its glyphs.
enum KGFontType : std::int32_t {
  KGFontDigits = 0,
  KGFontLowerCase = 1,
  KGFontLetters = 2,
  KGFontLowerCaseDigits = 3,
  KGFontLowerCaseDigitsPunctuation = 4,
  KGFontPrintable = 5,
};

enum KGFontStyle : std::int32_t {
  KGFontFixedWidth = 0,
  KGFontVariableWidth = 1,
};

// One character slot: size and place of its glyph on each image (index 0
// primary, 1 secondary); all -1 when the slot has no glyph.
class KGFontChar {
 public:
  KGFontChar() = default;
  virtual ~KGFontChar() = default;
  // Back ends also take the glyph's pixels from the image.
  virtual KGError Set(int index, const std::uint8_t* pixels, int pitch, int x, int y, int width, int height,
                      int xOffset, int yOffset);

  int width[2] = {-1, -1};
  int height[2] = {-1, -1};
  int xOffset[2] = {-1, -1};
  int yOffset[2] = {-1, -1};
};

class KGFont {
 public:
  static constexpr int kNumChars = 128;

  KGFont();

  KGFont(const KGFont&) = delete;
  KGFont& operator=(const KGFont&) = delete;

 protected:
  virtual KGFontChar* NewChar() { return new KGFontChar(); }

 public:
  virtual ~KGFont();
  virtual void SetAlpha(std::uint8_t value) { alpha = value; }
  // Index 0 colours the primary image, 1 the secondary; others are ignored.
  virtual void SetColor(std::uint32_t color, int index);
  virtual void SetClipRect(KRect rect) { clipRect = rect; }
  virtual void SetUseIntegerCoordinates(bool use) { useIntegerCoordinates = use; }
  // Reads the image files and calls CreateChars.
  virtual KGError Load(const char* primaryFile, const char* secondaryFile) = 0;
  // Draws one character at (*x, y) and advances *x by its width.
  virtual KGError DrawChar(char ch, double* x, double y) = 0;

  void Set(KGraphicsEngine* owner, int fontId, KGFontType fontType, KGFontStyle fontStyle, int width, int height,
           std::uint32_t key, bool secondary);

  int GetCharWidth(char ch) const;
  int GetFontWidth() const { return charWidth; }
  int GetFontHeight() const { return charHeight; }
  int GetID() const { return id; }
  KGFontType GetType() const { return type; }
  KGFontStyle GetStyle() const { return style; }
  std::uint8_t GetAlpha() const { return alpha; }
  std::uint32_t GetColor(int index) const { return colors[index]; }
  KRect GetClipRect() const { return clipRect; }
  bool GetUseIntegerCoordinates() const { return useIntegerCoordinates; }
  bool HasSecondarySurface() const { return hasSecondary; }
  // Null for a code outside 0 to 127 or before the glyphs are cut.
  KGFontChar* GetChar(int code) { return characters->Get(code); }

  // The slot a character is drawn with: upper case folded for the sets
  // without capitals, every code outside 0 to 127 mapped to slot 0.
  char CharToChar(char ch) const;
  // The character of the glyph at that position of the set, or -1.
  int IndexToChar(int index) const;
  int GlyphCount() const;

 protected:
  // Pixels are 32-bit ARGB values; pitches in bytes.
  KGError CreateChars(const std::uint8_t* primary, int primaryPitch, int primaryWidth, int primaryHeight,
                      const std::uint8_t* secondary, int secondaryPitch, int secondaryWidth, int secondaryHeight);

  KGraphicsEngine* engine = nullptr;
  int id = -1;
  KTVectorP<KGFontChar*>* characters;
  KGFontType type{};
  KGFontStyle style{};
  int charWidth = 0;
  int charHeight = 0;
  std::uint32_t keyColor = 0;
  bool hasSecondary = false;
  std::uint8_t alpha = 0;
  std::uint32_t colors[2] = {0, 0};
  KRect clipRect;
  bool useIntegerCoordinates = false;

 private:
  KGError CutGrid(int surface, const std::uint8_t* pixels, int pitch);
  KGError ScanGlyphs(int surface, const std::uint8_t* pixels, int pitch, int width, int height);
  void GridSize(int* columns, int* rows) const;
};
