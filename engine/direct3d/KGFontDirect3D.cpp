// Fonts of the Direct3D engine: glyph textures, font loading and characters
// drawn as textured quads.
#include "engine/direct3d/KGFontDirect3D.h"

#include <cmath>
#include <new>

#include "engine/direct3d/KGTexturedQuadDirect3D.h"
#include "engine/direct3d/KGraphicsEngineDirect3D.h"

namespace {

// Load brings a font's one or two image files into scratch surfaces whose ids follow from the
// font's id, and LoadImages passes their pixels to CreateChars. KGFontCharDirect3D::Set copies one
// glyph rectangle into a texture, and DrawChar later draws the glyph's textures as tinted quads
// and moves the caller's x on by the primary image's width. Glyphs keep no link to the scratch
// surfaces, which is why these can go as soon as loading ends. MessageOf turns a missing error
// message into an empty string, so that formatting never receives a null.
const char* MessageOf(const KGError& error) {
  return error.GetErrorMessage() != nullptr ? error.GetErrorMessage() : "";
}

}  // namespace

// Returns null when memory runs out instead of throwing.
KGFont* KGraphicsEngineDirect3D::NewFont() { return new (std::nothrow) KGFontDirect3D(); }

KGFontCharDirect3D::~KGFontCharDirect3D() {
  delete textures_[0];
  delete textures_[1];
}

KGError KGFontCharDirect3D::Set(int index, const std::uint8_t* pixels, int pitch, int x, int y, int width, int height,
                                int xOffset, int yOffset) {
  // The base class goes first, and if it refuses the glyph the earlier texture stays in place. The
  // index must be 0 or 1, since there are two texture slots.
  KGError error = KGFontChar::Set(index, pixels, pitch, x, y, width, height, xOffset, yOffset);
  if (error.IsError()) return error;
  delete textures_[index];
  // Cleared at once, so that a failure further down leaves neither DrawChar nor the destructor
  // with a deleted texture.
  textures_[index] = nullptr;
  KGDirect3DObjects* objects = d3dEngine_->GetD3DObjects();
  D3DLOCKED_RECT locked{};
  KGDirect3DTexture* texture =
      objects->CreateAndLockTexture(width, height, &locked, 0, 0, D3DFMT_A8R8G8B8, static_cast<D3DPOOL>(-1));
  if (texture == nullptr) return KGError(KGErrorFormatted);
  const bool filled = objects->BlitOther(locked.pBits, locked.Pitch, pixels, pitch, x, y, width, height, false,
                                         texture->width, texture->height, 0, KGBlitModeCopy);
  objects->UnlockTexture(texture);
  if (!filled) {
    delete texture;
    return KGError(KGErrorFormatted);
  }
  // Stored only after it has been filled, so GetTexture never returns a texture whose copy failed.
  textures_[index] = texture;
  return KGError();
}

KGraphicsEngineDirect3D* KGFontDirect3D::Engine() const { return static_cast<KGraphicsEngineDirect3D*>(engine); }

KGFontChar* KGFontDirect3D::NewChar() { return new KGFontCharDirect3D(Engine()); }

// The scratch surfaces go on every path, also when a load failed half-way.
KGError KGFontDirect3D::Load(const char* primaryFile, const char* secondaryFile) {
  // The result is held back until both surfaces are removed.
  KGError result = LoadImages(primaryFile, secondaryFile);
  KGDirect3DObjects* objects = Engine()->GetD3DObjects();
  objects->RemoveMemorySurface(PrimarySurfaceId(id), true);
  objects->RemoveMemorySurface(SecondarySurfaceId(id), true);
  return result;
}

KGError KGFontDirect3D::LoadImages(const char* primaryFile, const char* secondaryFile) {
  KGraphicsEngineDirect3D* d3dEngine = Engine();
  KGError error = d3dEngine->LoadBitmapToSurface(primaryFile, PrimarySurfaceId(id), 0, 0, 0xFFFFFFFF);
  if (error.IsError()) {
    return KGError("Failure to Load a Font's Primary Source Bitmap\nFile: %s\nCause: %s", primaryFile,
                   MessageOf(error));
  }
  if (secondaryFile != nullptr) {
    error = d3dEngine->LoadBitmapToSurface(secondaryFile, SecondarySurfaceId(id), 0, 0, 0xFFFFFFFF);
    if (error.IsError()) {
      return KGError("Failure to Load a Font's Secondary Source Bitmap\nFile: %s\nCause: %s", secondaryFile,
                     MessageOf(error));
    }
  }
  KGDirect3DObjects* objects = d3dEngine->GetD3DObjects();
  const KGDirect3DMemorySurface* primary = objects->GetMemorySurface(PrimarySurfaceId(id), true);
  const KGDirect3DMemorySurface* secondary =
      secondaryFile != nullptr ? objects->GetMemorySurface(SecondarySurfaceId(id), true) : nullptr;
  // Stands in for a missing secondary image with null pixels and a size and pitch of 0, so
  // CreateChars is called the same way in both cases.
  const KGDirect3DMemorySurface empty;
  if (secondary == nullptr) secondary = &empty;
  return CreateChars(reinterpret_cast<const std::uint8_t*>(primary->pixels), primary->GetPitch(), primary->width,
                     primary->height, reinterpret_cast<const std::uint8_t*>(secondary->pixels), secondary->GetPitch(),
                     secondary->width, secondary->height);
}

KGError KGFontDirect3D::DrawChar(char ch, double* x, double y) {
  // Tested as a byte, so that a signed and an unsigned char agree.
  if (static_cast<unsigned char>(ch) > 127) return KGError("Failure to Render a Font Character\nCause: Character Is Invalid");
  const auto* glyph = static_cast<const KGFontCharDirect3D*>(GetChar(static_cast<unsigned char>(CharToChar(ch))));
  auto fx = static_cast<float>(*x - clipRect.left);
  auto fy = static_cast<float>(y - clipRect.top);
  if (useIntegerCoordinates) {
    // Truncation goes towards zero, so 10.7 becomes 10 and -0.5 becomes 0.
    fx = std::trunc(fx);
    fy = std::trunc(fy);
  }
  // A character without a glyph draws nothing but still moves x on by charWidth and counts as
  // success.
  if (glyph == nullptr || glyph->width[0] == -1) {
    *x += charWidth;
    return KGError();
  }
  KGraphicsEngineDirect3D* d3dEngine = Engine();
  KGDirect3DObjects* objects = d3dEngine->GetD3DObjects();
  IDirect3DDevice9* device = objects->GetDevice();
  objects->SetVBuffer(0, nullptr);
  KGSetQuadTint(device, alpha, colors[0]);
  // The texture stages are set again only if the last kind of object drawn did not leave them as a
  // quad needs them.
  if (!KGQuadStagesKept(d3dEngine->GetLastObjectType())) KGSetQuadStages(device);
  // A glyph whose texture could not be made shows nothing of that image.
  if (KGDirect3DTexture* primary = glyph->GetTexture(0))
    KGDrawTexturedQuad(objects, primary, KGQuadPlacement(*primary, fx, fy + static_cast<float>(glyph->yOffset[0])));
  // Each image has its own colour, while alpha is shared by both.
  KGSetQuadTint(device, alpha, colors[1]);
  KGDirect3DTexture* secondary = glyph->GetTexture(1);
  if (hasSecondary && secondary != nullptr) {
    // The position fx already stands for the primary image's left edge, so only the difference
    // counts: offsets 1 and 3 move the secondary image 2 pixels right. Vertically each image adds
    // its full offset to fy.
    const auto dx = static_cast<float>(glyph->xOffset[1] - glyph->xOffset[0]);
    KGDrawTexturedQuad(objects, secondary,
                       KGQuadPlacement(*secondary, fx + dx, fy + static_cast<float>(glyph->yOffset[1])));
  }
  *x += glyph->width[0];
  return KGError();
}
