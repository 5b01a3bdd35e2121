// One frame of the DirectDraw engine: composed in the locked system-memory
// frame buffer, copied once into video memory, then flipped or blitted into
// the window.
#include <algorithm>

#include "engine/core/KGViewPort.h"
#include "engine/directdraw/BlitPixels32.h"
#include "engine/directdraw/KGFontDirectDraw.h"
#include "engine/directdraw/KGViewPortDirectDraw.h"
#include "engine/directdraw/KGraphicsEngineDirectDraw.h"
#include "platform/clock.h"

namespace {

constexpr const char* kInvalidClientArea = "Yikes! Invalid client rectangle for the game window.";

bool IsLost(IDirectDrawSurface7* surface) { return surface != nullptr && surface->IsLost() == DDERR_SURFACELOST; }

}  // namespace

// The flag turns a second call into a no-op: CopyFrameToVideoMemory may have unlocked the buffer
// already when DrawFrame or ReleaseFrame gets here.
void KGraphicsEngineDirectDraw::UnlockFrameBuffer() {
  if (!frameBufferLocked) return;
  device->UnlockSurface(device->GetSystemMemoryBuffer());
  frameBufferLocked = false;
}

void KGraphicsEngineDirectDraw::UnlockFonts() {
  for (int i = 0; i < fonts->NumItems(); ++i) static_cast<KGFontDirectDraw*>(fonts->Get(i))->UnlockSurfaces();
}

// DrawFrame leaves through here on a failure before Present, so no frame or font lock outlives the
// frame; the error is passed back unchanged.
KGError KGraphicsEngineDirectDraw::ReleaseFrame(KGError result) {
  UnlockFrameBuffer();
  UnlockFonts();
  return result;
}

// A lost window back buffer is a surface of its own: restoring only the
// primary would leave every later frame failing.
KGError KGraphicsEngineDirectDraw::RestoreLostSurfaces() {
  const bool primaryLost = IsLost(device->GetPrimarySurface());
  const bool backLost = IsLost(device->GetBackBuffer());
  if (!primaryLost && !backLost) return KGError();
  device->GetPrimarySurface()->Restore();
  // In full screen the back buffer belongs to the primary's flip chain and is restored along with
  // it; in a window it needs its own call.
  if (!fullScreen && backLost) device->GetBackBuffer()->Restore();
  // Restoring brings back the memory but not the pixels, so this frame is given up with an error
  // and a later DrawFrame call composes a new one.
  return KGError("Had to Restore Primary Surface");
}

KGError KGraphicsEngineDirectDraw::FollowClientArea(RECT* client, int* clientWidth, int* clientHeight) {
  *client = GetClientArea();
  if (client->right <= client->left || client->bottom <= client->top) return KGError(kInvalidClientArea);
  *clientWidth = client->right - client->left;
  *clientHeight = client->bottom - client->top;
  // With the back surface at engine resolution Present stretches the picture, so the viewports
  // keep their size; otherwise they follow the client area.
  if (backSurfaceAtEngineResolution) return KGError();
  for (int i = 0; i < GetNumViewPorts(); ++i) {
    auto* viewPort = static_cast<KGViewPortDirectDraw*>(GetViewPortByIndex(i));
    if (viewPort->SetCurrentResolution(*clientWidth, *clientHeight)) viewPort->ViewPortChanged();
  }
  return KGError();
}

KGError KGraphicsEngineDirectDraw::ClearFrameBuffer(int clientWidth, int clientHeight) {
  if (!clearBackBuffer) return KGError();
  if (!fullScreen && !backSurfaceAtEngineResolution) {
    RECT area{0, 0, clientWidth, clientHeight};
    return device->ClearSurface(device->GetSystemMemoryBuffer(), false, &area, backBufferColor);
  }
  return device->ClearSurface(device->GetSystemMemoryBuffer(), true, nullptr, backBufferColor);
}

// The viewport's position in the list is the id its clipping is taken from.
KGError KGraphicsEngineDirectDraw::DrawViewPorts() {
  for (int i = 0; i < GetNumViewPorts(); ++i) {
    device->ClipToViewPort(i);
    device->SetClipMode(KGDirectDrawClipToLimits);
    device->SetClipLimitsToViewPort(i);
    // A colour key left from an earlier conversion would punch holes in what this viewport draws,
    // so it is switched off for each one.
    device->Conversion().SetSrcTransparent(KGBlitSurface0, kNoTransparentColor);
    KGError error = GetViewPortByIndex(i)->Draw();
    if (error.IsError()) return error;
  }
  return KGError();
}

// The engine size may have grown since the buffers were made (a resolution
// change does not rebuild them): only what both buffers hold is copied.
KGError KGraphicsEngineDirectDraw::CopyFrameToVideoMemory() {
  // Present uses these effects again for the window blit, so this must run first; DirectDraw
  // checks dwSize before it accepts the structure.
  presentationEffects = DDBLTFX{};
  presentationEffects.dwSize = sizeof presentationEffects;
  if (device->CapabilitiesRead() && colorDepth == 32) {
    DDSURFACEDESC2 video{};
    if (device->LockSurface(device->GetBackBuffer(), &video).IsError())
      return KGError("Could Not Lock Video Buffer for Sys-to-Vid Blit");
    // With an engine width of 1024 and buffers 800 wide, 800 columns are copied, which keeps the
    // copy inside both locked surfaces.
    const int copyWidth = std::min({width, static_cast<int>(video.dwWidth), static_cast<int>(frameBuffer.dwWidth)});
    const int copyHeight =
        std::min({height, static_cast<int>(video.dwHeight), static_cast<int>(frameBuffer.dwHeight)});
    BlitPixels32(video.lpSurface, video.lPitch, 0, 0, 0, 0, std::min(width, copyWidth - 1),
                 std::min(height, copyHeight - 1), frameBuffer.lpSurface, frameBuffer.lPitch, 0, 0, copyWidth,
                 copyHeight, 0, 0, 0, 0, 0, 0);
    device->UnlockSurface(device->GetBackBuffer());
    return KGError();
  }
  // Blt cannot read a locked surface, so the lock has to go first; DrawFrame's later unlock then
  // finds the flag cleared.
  UnlockFrameBuffer();
  if (device->GetBackBuffer()->Blt(nullptr, device->GetSystemMemoryBuffer(), nullptr, DDBLT_WAIT,
                                   &presentationEffects) != DD_OK)
    return KGError("Failed to Copy System Buffer to Video Back Buffer");
  return KGError();
}

KGError KGraphicsEngineDirectDraw::Present(const RECT& client, int clientWidth, int clientHeight) {
  if (fullScreen) {
    if (device->GetPrimarySurface()->Flip(nullptr, DDFLIP_WAIT) != DD_OK)
      return KGError("Failed to Flip Video Surface Chain");
    return KGError();
  }
  device->GetDirectDraw()->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
  RECT destination = client;
  RECT source{0, 0, clientWidth, clientHeight};
  // A null source takes the whole back buffer and Blt stretches it to the client rectangle;
  // otherwise an area of the client's own size is copied one to one.
  if (device->GetPrimarySurface()->Blt(&destination, device->GetBackBuffer(),
                                       backSurfaceAtEngineResolution ? nullptr : &source, DDBLT_WAIT,
                                       &presentationEffects) != DD_OK)
    return KGError("Failed to Copy Back Video Buffer to Primary Surface");
  return KGError();
}

// The system buffer is locked once it has been cleared and stays so until the copy to video
// memory; the drawing steps run in between. Present starts after the frame and font locks are
// gone, so its error needs no ReleaseFrame.
KGError KGraphicsEngineDirectDraw::DrawFrame() {
  if (!initialized) return ReleaseFrame(KGError("Engine Not Initialized"));
  KGError error = RestoreLostSurfaces();
  if (error.IsError()) return ReleaseFrame(error);
  const DWORD start = timeGetTime();
  RECT client{0, 0, 0, 0};
  int clientWidth = 0;
  int clientHeight = 0;
  if (!fullScreen) {
    error = FollowClientArea(&client, &clientWidth, &clientHeight);
    if (error.IsError()) return ReleaseFrame(error);
  }
  error = ClearFrameBuffer(clientWidth, clientHeight);
  if (!error.IsError()) error = device->ClipToScreen();
  if (!error.IsError()) error = device->LockSurface(device->GetSystemMemoryBuffer(), &frameBuffer);
  if (error.IsError()) return ReleaseFrame(error);
  // Set only after the lock succeeded, otherwise ReleaseFrame would unlock a buffer that was never
  // locked.
  frameBufferLocked = true;
  error = KGraphicsEngine::DrawFrame();
  if (!error.IsError()) error = DrawViewPorts();
  // DrawViewPorts leaves the last viewport's clipping in force, so it is widened to the screen
  // again before DrawObjects.
  if (!error.IsError()) error = device->ClipToScreen();
  if (error.IsError()) return ReleaseFrame(error);
  DrawObjects(true);
  const DWORD composed = timeGetTime();
  ++constructionCount;
  // Unsigned subtraction stays right when timeGetTime wraps around to zero.
  constructionTotal += composed - start;
  error = CopyFrameToVideoMemory();
  if (error.IsError()) return ReleaseFrame(error);
  UnlockFonts();
  UnlockFrameBuffer();
  ++videoHardwareCount;
  // Taken before Present, so waiting for the blank, flipping and the window blit are not counted.
  videoHardwareTotal += timeGetTime() - composed;
  return Present(client, clientWidth, clientHeight);
}
