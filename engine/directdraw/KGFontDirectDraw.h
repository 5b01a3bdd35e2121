// Bitmap fonts on DirectDraw: the font's one or two pictures sit in user
// surfaces under ids reserved for the font, and each character is blitted
// from them into the locked frame buffer. The pictures are locked at the
// first character of a frame and stay locked until the frame ends.
#pragma once

#include <cstdint>

#include "engine/core/KGFont.h"
#include "platform/directdraw7/ddraw.h"

class KGDirectDrawObjects;
class KGraphicsEngineDirectDraw;
struct KGDirectDrawSurface;

class KGFontCharDirectDraw : public KGFontChar {
 public:
  KGFontCharDirectDraw() = default;

  // Also keeps where the glyph lies on that picture.
  KGError Set(int index, const std::uint8_t* pixels, int pitch, int x, int y, int width, int height, int xOffset,
              int yOffset) override;

  int sourceX[2] = {-1, -1};
  int sourceY[2] = {-1, -1};
};

class KGFontDirectDraw : public KGFont {
 public:
  // The user surfaces of a font's first and second picture.
  static int PrimarySurfaceId(int fontId) { return 0x7FFF0000 + 2 * fontId; }
  static int SecondarySurfaceId(int fontId) { return PrimarySurfaceId(fontId) + 1; }

  KGFontDirectDraw() = default;
  // Removes the font's pictures.
  ~KGFontDirectDraw() override;

  KGError Load(const char* primaryFile, const char* secondaryFile) override;
  // Positions are truncated to whole pixels; a code of 128 or more fails.
  KGError DrawChar(char ch, double* x, double y) override;
  // Ends the frame's lock of the pictures.
  void UnlockSurfaces();

  KGDirectDrawSurface* GetPicture(int index) const { return pictures[index]; }
  bool PicturesLocked() const { return picturesLocked; }

 protected:
  KGFontChar* NewChar() override;

 private:
  KGraphicsEngineDirectDraw* DDEngine() const;
  KGError LoadPictures(const char* primaryFile, const char* secondaryFile);
  KGError LockPictures();
  // False once a picture's user surface has been removed (or replaced by one
  // of another size): nothing may then be drawn from it.
  bool PictureListed(int index) const;
  void DrawGlyph(const DDSURFACEDESC2& frame, const KGFontCharDirectDraw& glyph, int index, int x, int y) const;

  KGDirectDrawObjects* ddObjects = nullptr;
  KGDirectDrawSurface* pictures[2] = {nullptr, nullptr};
  // The pictures' sizes when the glyphs were cut from them.
  int pictureWidths[2] = {0, 0};
  int pictureHeights[2] = {0, 0};
  DDSURFACEDESC2 locks[2]{};
  bool picturesLocked = false;
};
