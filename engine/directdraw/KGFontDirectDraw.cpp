// Fonts of the DirectDraw engine: pictures loaded into reserved user
// surfaces, glyphs blitted into the frame buffer.
#include "engine/directdraw/KGFontDirectDraw.h"

#include <new>

#include "engine/directdraw/KGBufferBlit.h"
#include "engine/directdraw/KGraphicsEngineDirectDraw.h"

namespace {

constexpr std::uint32_t kNoTransparentColour = 0xFFFFFFFF;

// Replaces a missing message by an empty string, because the result is formatted with %s, which
// must not receive null.
const char* MessageOf(const KGError& error) {
  return error.GetErrorMessage() != nullptr ? error.GetErrorMessage() : "";
}

KGError RenderFailure(const char* cause) { return KGError("Failure to Render a Font Character\nCause: %s", cause); }

}  // namespace

KGFont* KGraphicsEngineDirectDraw::NewFont() { return new (std::nothrow) KGFontDirectDraw(); }

KGError KGFontCharDirectDraw::Set(int index, const std::uint8_t* pixels, int pitch, int x, int y, int width,
                                  int height, int xOffset, int yOffset) {
  KGError error = KGFontChar::Set(index, pixels, pitch, x, y, width, height, xOffset, yOffset);
  // The source position is stored only after the base class accepts the glyph, so a rejected one
  // keeps its previous values.
  if (error.IsError()) return error;
  sourceX[index] = x;
  sourceY[index] = y;
  return KGError();
}

// DrawChar casts what GetChar returns to this type, so every glyph of the font has to be made
// here.
KGFontChar* KGFontDirectDraw::NewChar() { return new (std::nothrow) KGFontCharDirectDraw(); }

KGraphicsEngineDirectDraw* KGFontDirectDraw::DDEngine() const { return static_cast<KGraphicsEngineDirectDraw*>(engine); }

KGFontDirectDraw::~KGFontDirectDraw() {
  // The locks must end before the surfaces are removed. If Load never ran, the pictures are null
  // and PictureListed returns false before touching ddObjects.
  UnlockSurfaces();
  if (PictureListed(0)) ddObjects->RemoveOtherSurface(PrimarySurfaceId(id));
  if (PictureListed(1)) ddObjects->RemoveOtherSurface(SecondarySurfaceId(id));
}

bool KGFontDirectDraw::PictureListed(int index) const {
  const KGDirectDrawSurface* picture = pictures[index];
  if (picture == nullptr) return false;
  const int surfaceId = index == 0 ? PrimarySurfaceId(id) : SecondarySurfaceId(id);
  // The pointer may refer to a deleted record, so it is compared with the listed one before its
  // fields are read. The size test catches a new record that happens to reuse the old address.
  return ddObjects->GetOtherSurface(surfaceId) == picture && picture->width == pictureWidths[index] &&
         picture->height == pictureHeights[index];
}

KGError KGFontDirectDraw::LoadPictures(const char* primaryFile, const char* secondaryFile) {
  KGraphicsEngineDirectDraw* ddEngine = DDEngine();
  // Each font takes two consecutive ids: font 3 uses 0x7FFF0006 for its first picture and
  // 0x7FFF0007 for its second.
  KGError error = ddEngine->LoadBitmapToSurface(primaryFile, PrimarySurfaceId(id), 0, 0, kNoTransparentColour);
  if (error.IsError()) {
    return KGError("Failure to Load a Font's Primary Source Bitmap\nFile: %s\nCause: %s", primaryFile,
                   MessageOf(error));
  }
  if (secondaryFile == nullptr) return KGError();
  error = ddEngine->LoadBitmapToSurface(secondaryFile, SecondarySurfaceId(id), 0, 0, kNoTransparentColour);
  if (error.IsError()) {
    return KGError("Failure to Load a Font's Secondary Source Bitmap\nFile: %s\nCause: %s", secondaryFile,
                   MessageOf(error));
  }
  return KGError();
}

// Locks both pictures or neither, and needs a non-null first one. It leaves picturesLocked alone;
// the caller sets that.
KGError KGFontDirectDraw::LockPictures() {
  if (ddObjects->LockSurface(pictures[0]->surface, &locks[0]).IsError())
    return KGError("Failed to Lock Font's Primary Source Surface");
  if (pictures[1] == nullptr) {
    // An absent second picture is described as null pixels of size zero, which Load passes on to
    // CreateChars.
    locks[1].lpSurface = nullptr;
    locks[1].lPitch = 0;
    locks[1].dwWidth = 0;
    locks[1].dwHeight = 0;
    return KGError();
  }
  if (ddObjects->LockSurface(pictures[1]->surface, &locks[1]).IsError()) {
    ddObjects->UnlockSurface(pictures[0]->surface);
    return KGError("Failed to Lock Font's Secondary Source Surface");
  }
  return KGError();
}

KGError KGFontDirectDraw::Load(const char* primaryFile, const char* secondaryFile) {
  ddObjects = DDEngine()->GetDirectDrawObjects();
  KGError error = LoadPictures(primaryFile, secondaryFile);
  if (error.IsError()) return error;
  pictures[0] = ddObjects->GetOtherSurface(PrimarySurfaceId(id));
  pictures[1] = secondaryFile != nullptr ? ddObjects->GetOtherSurface(SecondarySurfaceId(id)) : nullptr;
  // These sizes are what PictureListed later compares against, since the glyph positions only fit
  // a picture of the same size.
  for (int index : {0, 1}) {
    if (pictures[index] == nullptr) continue;
    pictureWidths[index] = pictures[index]->width;
    pictureHeights[index] = pictures[index]->height;
  }
  // This lock serves only the cutting of glyphs. picturesLocked stays false, so the first DrawChar
  // locks again and refreshes the pixel addresses.
  error = LockPictures();
  if (error.IsError()) return error;
  error = CreateChars(static_cast<const std::uint8_t*>(locks[0].lpSurface), locks[0].lPitch,
                      static_cast<int>(locks[0].dwWidth), static_cast<int>(locks[0].dwHeight),
                      static_cast<const std::uint8_t*>(locks[1].lpSurface), locks[1].lPitch,
                      static_cast<int>(locks[1].dwWidth), static_cast<int>(locks[1].dwHeight));
  // Unlocks even when CreateChars failed; its error is returned afterwards.
  ddObjects->UnlockSurface(pictures[0]->surface);
  if (pictures[1] != nullptr) ddObjects->UnlockSurface(pictures[1]->surface);
  return error;
}

void KGFontDirectDraw::DrawGlyph(const DDSURFACEDESC2& frame, const KGFontCharDirectDraw& glyph, int index, int x,
                                 int y) const {
  const RECT clip{TruncateToPixel(clipRect.left), TruncateToPixel(clipRect.top), TruncateToPixel(clipRect.right),
                  TruncateToPixel(clipRect.bottom)};
  KGBufferBlitSource source;
  source.pixels = locks[index].lpSurface;
  source.pitch = locks[index].lPitch;
  source.x = glyph.sourceX[index];
  source.y = glyph.sourceY[index];
  source.width = glyph.width[index];
  source.height = glyph.height[index];
  source.colourKey = true;
  // The blitter wants the opposite of alpha: 255 gives 0, and 192 gives 63.
  source.translucency = 255u - alpha;
  source.perPixelAlpha = pictures[index]->perPixelAlpha;
  source.fillColour = colors[index];
  BlitIntoBuffer(frame, x, y, clip, source);
}

// The test of the character reads it as a byte, so that it holds whether
// char is signed or not.
KGError KGFontDirectDraw::DrawChar(char ch, double* x, double y) {
  if (static_cast<unsigned char>(ch) >= kNumChars) return RenderFailure("Character Is Invalid");
  // Checked for each character because a user surface can be removed between two calls. If a
  // second picture was loaded, losing it fails the character too.
  const bool listed = PictureListed(0) && (pictures[1] == nullptr || PictureListed(1));
  if (!listed) return RenderFailure("Font Has Not Been Successfully Loaded");
  const DDSURFACEDESC2* frame = DDEngine()->GetFrameBuffer();
  if (frame == nullptr) return RenderFailure("The Back Buffer Is Not Locked");
  // Only the first character after UnlockSurfaces pays for the lock; later ones reuse the
  // addresses in locks.
  if (!picturesLocked) {
    KGError error = LockPictures();
    if (error.IsError()) return error;
    picturesLocked = true;
  }
  const auto* glyph = static_cast<const KGFontCharDirectDraw*>(GetChar(static_cast<unsigned char>(CharToChar(ch))));
  // A character without a glyph counts as drawn: the pen moves by the font's charWidth and the
  // text goes on.
  if (glyph == nullptr || glyph->width[0] == -1) {
    *x += charWidth;
    return KGError();
  }
  // Only the drawing position is truncated; the fraction stays in *x. From 10.6 a glyph 8 wide is
  // drawn at 10, and the next one at 18, from 18.6.
  const int left = TruncateToPixel(*x);
  const int top = TruncateToPixel(y);
  DrawGlyph(*frame, *glyph, 0, left, top + glyph->yOffset[0]);
  // The second picture goes over the first, shifted by the difference of their x offsets: with
  // left 100 and offsets 2 and 5 it lands at 103. The pen then advances by the first picture's
  // width alone.
  if (pictures[1] != nullptr)
    DrawGlyph(*frame, *glyph, 1, left + glyph->xOffset[1] - glyph->xOffset[0], top + glyph->yOffset[1]);
  *x += glyph->width[0];
  return KGError();
}

// Does nothing unless DrawChar has locked the pictures, so repeated calls are harmless. A picture
// no longer listed is skipped, as its record may be gone.
void KGFontDirectDraw::UnlockSurfaces() {
  if (!picturesLocked) return;
  if (PictureListed(0)) ddObjects->UnlockSurface(pictures[0]->surface);
  if (PictureListed(1)) ddObjects->UnlockSurface(pictures[1]->surface);
  picturesLocked = false;
}
