/*
 * Fills the engine's numbered surfaces from the picture files, first the single pictures and then
 * the sprite sheets. It needs a running engine and has to come before the steps that cut sprites
 * and textures from those surfaces. A rebuild on another back end runs it again, so pictures
 * skipped the first time are loaded when Direct3D takes over.
 */
#include "game/shell/SourceGraphics.h"

#include <cstdint>
#include <string>

#include "engine/core/KGraphicsEngine.h"
#include "game/play/SpriteSheetLayout.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/GameState.h"

namespace {

// Black is transparent (pictures with alpha keep it), or the top-left pixel's colour.
constexpr std::uint32_t kBlackKey = 0xFFFFFFFF;
// Both keys are markers passed in the colour argument to select a rule, so they are not meant as
// colours themselves.
constexpr std::uint32_t kCornerKey = 0xFFFFFFFE;

// `surface` is the number by which other code finds the picture, so renumbering a row means
// changing its users too.
struct PictureRow {
  int surface;
  const char* file;
  std::uint32_t key;
  bool direct3dOnly;
};

// The surface numbers have gaps and must stay unique, because a second row with the same number
// would load into the same surface.
constexpr PictureRow kPictures[] = {
    {0, "data\\source\\titlescreen.png", kBlackKey, false},
    {1, "data\\source\\titlescreentext.png", kBlackKey, false},
    {2, "data\\source\\larkmoor.png", kBlackKey, false},
    {3, "data\\source\\logoletters.png", kBlackKey, false},
    {4, "data\\source\\coursemenu.png", kBlackKey, false},
    {10, "data\\source\\highscores.png", kBlackKey, false},
    {11, "data\\source\\highscorestitle.png", kBlackKey, false},
    {12, "data\\source\\highscoresnewest.png", kBlackKey, false},
    {13, "data\\source\\highscoresname.png", kBlackKey, false},
    {14, "data\\source\\highscoresscore.png", kBlackKey, false},
    {15, "data\\source\\highscorestime.png", kBlackKey, false},
    {16, "data\\source\\highscoresdate.png", kBlackKey, false},
    {17, "data\\source\\highscoresroute.png", kBlackKey, false},
    {18, "data\\source\\instructions.png", kBlackKey, false},
    {19, "data\\source\\overlay.png", kBlackKey, false},
    {20, "data\\source\\statisticstitle.png", kBlackKey, false},
    {29, "data\\source\\checkpoint.png", kCornerKey, false},
    {30, "data\\source\\arrows.png", kBlackKey, false},
    {50, "data\\source\\congrats.pcx", kCornerKey, false},
    {60, "data\\source\\jupiter.png", kBlackKey, true},
    {70, "data\\source\\stars.png", kBlackKey, true},
    {71, "data\\source\\snowflake.png", kBlackKey, true},
    {72, "data\\source\\underwaterlightbeam.png", kBlackKey, true},
    {110, "data\\source\\highscorestitle-easy.png", kBlackKey, false},
    {111, "data\\source\\highscorestitle-normal.png", kBlackKey, false},
    {112, "data\\source\\highscorestitle-hard.png", kBlackKey, false},
    {120, "data\\source\\caustics.png", kBlackKey, true},
};

}  // namespace

bool LoadSourceGraphics() {
  KGraphicsEngine* engine = Game.Engine;
  for (const PictureRow& picture : kPictures) {
    // The flag names the back end that really started, which may differ from the chosen option
    // after a fallback. Under DirectDraw surfaces 60, 70, 71, 72 and 120 therefore stay unloaded,
    // and code that uses them must check the back end first.
    if (picture.direct3dOnly && !Game.Acceleration3D) continue;
    if (CheckFatal(engine->LoadBitmapToSurface(picture.file, picture.surface, 0, 0, picture.key))) return false;
  }
  // The sheets in the order of their surface ids, as the sprite layout lists them.
  for (const sprite_layout::SpriteSheetSize& sheet : sprite_layout::kSpriteSheets) {
    // The path is relative, so the game has to run with its own folder as the working directory.
    const std::string path = std::string("data\\source\\") + sheet.fileName;
    if (CheckFatal(engine->LoadSpriteSurface(path.c_str(), sheet.surfaceId))) return false;
  }
  return true;
}
