// Bitmap fonts on Direct3D: each glyph of each font image a texture of its
// own, and a character drawn as one textured quad per image (the primary
// image, then the secondary one over it).
#pragma once

#include <cstdint>

#include "engine/core/KGFont.h"
#include "engine/direct3d/KGDirect3DResources.h"

class KGraphicsEngineDirect3D;

class KGFontCharDirect3D : public KGFontChar {
 public:
  explicit KGFontCharDirect3D(KGraphicsEngineDirect3D* engine) : d3dEngine_(engine) {}
  ~KGFontCharDirect3D() override;
  KGFontCharDirect3D(const KGFontCharDirect3D&) = delete;
  KGFontCharDirect3D& operator=(const KGFontCharDirect3D&) = delete;

  // Also copies the glyph's rectangle into a texture for that image.
  KGError Set(int index, const std::uint8_t* pixels, int pitch, int x, int y, int width, int height, int xOffset,
              int yOffset) override;

  // Null until Set made it, and after a failed Set.
  KGDirect3DTexture* GetTexture(int index) const { return textures_[index]; }

 private:
  KGraphicsEngineDirect3D* d3dEngine_;
  KGDirect3DTexture* textures_[2] = {nullptr, nullptr};
};

class KGFontDirect3D : public KGFont {
 public:
  // The scratch user surfaces a font's images pass through while it loads.
  static int PrimarySurfaceId(int fontId) { return fontId * 2 + 0x7FFF0000; }
  static int SecondarySurfaceId(int fontId) { return PrimarySurfaceId(fontId) + 1; }

  KGFontDirect3D() = default;

  KGError Load(const char* primaryFile, const char* secondaryFile) override;
  // Glyphs are placed relative to the clip rectangle's top-left corner but
  // not cut at its edges.
  KGError DrawChar(char ch, double* x, double y) override;

 protected:
  KGFontChar* NewChar() override;

 private:
  KGError LoadImages(const char* primaryFile, const char* secondaryFile);
  KGraphicsEngineDirect3D* Engine() const;
};
