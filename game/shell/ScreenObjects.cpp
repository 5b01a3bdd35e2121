/*
 * Creates the screens' fonts, overlays, text areas, effects and textures from tables. Builder
 * functions return rows that hold the address of a pointer in Screens, and the creation functions
 * walk those rows, let the engine fill each pointer and stop at the first error. HideAllScreens
 * and ForgetEngineObjects run the same builders again to reach the objects, so a new row is
 * covered there without further work. Game.Engine must be set first, the fonts must be loaded
 * before the text areas, and everything HideAllScreens touches must exist before it runs.
 */
#include "game/shell/ScreenObjects.h"

#include <climits>
#include <cstdint>
#include <vector>

#include "engine/core/KGFont.h"
#include "engine/core/KGOverlay.h"
#include "engine/core/KGTextArea.h"
#include "engine/core/KGraphicsEngine.h"
#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "game/effects/Logo.h"
#include "game/effects/ScreenTint.h"
#include "game/shell/GameState.h"

ScreenObjects Screens;

namespace {

constexpr std::uint32_t kNoLayer = KGBindNoneOnTop;

// Where an overlay draws: with the viewport's ordinary objects, or above the
// level among its top objects.
enum class Layer { kBehind, kFront };

// `target` is the address of the pointer in Screens that creation fills. The source rectangle is
// in pixels of the numbered surface.
struct OverlayRow {
  KGOverlay** target;
  int surface;
  int sourceX;
  int sourceY;
  int width;
  int height;
  Layer layer;
  int zOrder;
};

// `secondary` is null for a font made from a single picture.
struct FontRow {
  KGFont** target;
  const char* primary;
  const char* secondary;
  int width;
  int height;
  KGFontType type;
  KGFontStyle style;
  std::uint32_t color;
};

// `font` points at the member of Screens, not at the font itself. It is followed only when the
// area is created, so the rows can be built whatever that member holds.
struct TextAreaRow {
  KGTextArea** target;
  KGTextAreaType type;
  KGTextAreaAlign horizontal;
  KGTextAreaAlign vertical;
  KGFont* const* font;
  double x;
  double y;
  const char* text;
  int zOrder;
  std::uint8_t alpha;
  double leading;
};

struct TextureRow {
  KGDirect3DTexture** target;
  int surface;
  int x;
  int y;
  int width;
  int height;
  unsigned long usage;
  unsigned long setting;
  std::uint32_t color;
  KGDirect3DBlitMode mode;
  bool keep;
};

constexpr KGTextAreaAlign kLeft = KGTextAreaAlignLeft;
constexpr KGTextAreaAlign kRight = KGTextAreaAlignRight;
constexpr KGTextAreaAlign kTop = KGTextAreaAlignTop;
constexpr KGTextAreaAlign kCentre = KGTextAreaAlignCenter;

const char* const kMainMenuItems =
    "Play Game\nMarathon Mode\nInstructions\nGame Options\nHigh Scores\nCredits\nExit Game";
const char* const kOptionLabels =
    "Accessible Menus: \n\n3D Acceleration: \n\nRefresh Rate: \n\nMusic Volume: \n\nSound Volume: \n\n"
    "Effects Level: \n\nSmooth Scrolling: \n\nFramerate Cap: \n\nBack to Main Menu\n";
const char* const kCredits =
    "^CB0D0FF^^L03^Programming\n"
    "^C000000^^L18^Ada Quill\n"
    "^CB0D0FF^^L03^Art\n"
    "^C000000^^L18^Bram Okonedo\n"
    "^CB0D0FF^^L03^Music\n"
    "^C000000^^L18^Cora Lind (cl.example)\n"
    "^CB0D0FF^^L03^Audio Compression Library\n"
    "^C000000^^L18^Ogg Vorbis: Xiph.Org Foundation\n"
    "^CB0D0FF^^L03^Special Thanks\n"
    "^C000000^^L00^Dorian Pellwick\n"
    "Esme Tallowby\n"
    "example.org";

// Reads Game.Engine on each call instead of keeping a copy, so a replaced engine is picked up.
KGraphicsEngine* Engine() { return Game.Engine; }

// The layer decides both the binding and the final flag, so the two cannot disagree.
KGError CreateOverlay(const OverlayRow& row) {
  const bool front = row.layer == Layer::kFront;
  return Engine()->CreateOverlay(row.target, 0, front ? KGBindNoneOnTop : KGBindNoneNotOnTop, kNoLayer, row.surface,
                                 row.sourceX, row.sourceY, row.width, row.height, row.zOrder, front);
}

// Overlays made before a failing row stay in place with their pointers set; nothing is rolled back
// here.
KGError CreateOverlays(const std::vector<OverlayRow>& rows) {
  for (const OverlayRow& row : rows) {
    KGError error = CreateOverlay(row);
    if (error.IsError()) return error;
  }
  return KGError();
}

// Rows of one picture repeated side by side or listed, all alike but for the
// source position.
void AddRow(std::vector<OverlayRow>& rows, KGOverlay** target, int surface, int x, int y, int width, int height,
            Layer layer, int zOrder) {
  rows.push_back({target, surface, x, y, width, height, layer, zOrder});
}

std::vector<OverlayRow> TitleOverlays() {
  ScreenObjects& s = Screens;
  std::vector<OverlayRow> rows;
  AddRow(rows, &s.TitleBackground, 0, 0, 0, 640, 480, Layer::kBehind, INT_MAX);
  // Repeated letters share a source picture but have overlays of their own: entries 5 and 6 both
  // cut from x = 512, entries 2 and 7 from x = 256. Neighbours overlap on screen, as letter 0
  // starts at 94, is 97 wide and so reaches 191, past letter 1 at 176. No two neighbours have the
  // same z-order, which keeps their stacking definite.
  const struct {
    int sourceX;
    int width;
    int height;
    int zOrder;
  } letters[8] = {{32, 97, 152, 1000},  {160, 64, 131, 1001}, {256, 73, 136, 1002}, {352, 76, 145, 1000},
                  {448, 47, 65, 1001},  {512, 56, 104, 1002}, {512, 56, 104, 1003}, {256, 73, 136, 1002}};
  for (int k = 0; k < 8; ++k) {
    AddRow(rows, &s.TitleLetters[k], 3, letters[k].sourceX, 32, letters[k].width, letters[k].height, Layer::kBehind,
           letters[k].zOrder);
  }
  return rows;
}

std::vector<OverlayRow> CourseSelectOverlays() {
  ScreenObjects& s = Screens;
  std::vector<OverlayRow> rows;
  const int panelX[3] = {32, 192, 352};
  // Entries 0 to 2 are the larger panels and 3 to 5 the smaller ones, cut from the same three
  // columns one row further down.
  for (int k = 0; k < 3; ++k) AddRow(rows, &s.CourseMenuPanels[k], 4, panelX[k], 32, 140, 158, Layer::kFront, 1);
  for (int k = 0; k < 3; ++k) AddRow(rows, &s.CourseMenuPanels[3 + k], 4, panelX[k], 192, 128, 146, Layer::kFront, 1);
  // The first three buttons come from the right-hand columns and are 72 high, the last three from
  // the left-hand ones and 69 high.
  const int buttonX[6] = {288, 352, 416, 32, 96, 160};
  for (int k = 0; k < 6; ++k) {
    AddRow(rows, &s.CourseMenuButtons[k], 4, buttonX[k], 352, 62, k < 3 ? 72 : 69, Layer::kFront, 1);
  }
  AddRow(rows, &s.CourseMenuPicture, 4, 512, 96, 114, 132, Layer::kFront, 1);
  AddRow(rows, &s.CourseMenuBadge, 4, 512, 256, 52, 43, Layer::kFront, 1);
  AddRow(rows, &s.CourseMenuArrows[0], 4, 512, 32, 13, 38, Layer::kFront, 1);
  AddRow(rows, &s.CourseMenuArrows[1], 4, 544, 32, 13, 38, Layer::kFront, 1);
  AddRow(rows, &s.CourseMenuSmallArrows[0], 4, 576, 32, 9, 22, Layer::kFront, 1);
  AddRow(rows, &s.CourseMenuSmallArrows[1], 4, 608, 32, 9, 22, Layer::kFront, 1);
  return rows;
}

std::vector<OverlayRow> HighScoreOverlays() {
  ScreenObjects& s = Screens;
  std::vector<OverlayRow> rows;
  AddRow(rows, &s.HighScoreBackground, 10, 0, 0, 640, 960, Layer::kBehind, INT_MAX);
  // Two overlays of the same picture, one z-order apart, so that their stacking is fixed when they
  // overlap.
  for (int k = 0; k < 2; ++k) AddRow(rows, &s.HighScoreTitle[k], 11, 0, 0, 147, 20, Layer::kBehind, INT_MAX - k);
  const int titleWidth[3] = {75, 122, 86};
  // Pairs again: k / 2 picks the surface and the width, k % 2 the z-order. For k = 3 that is
  // surface 111, width 122 and INT_MAX - 1.
  for (int k = 0; k < 6; ++k) {
    AddRow(rows, &s.DifficultyTitles[k], 110 + k / 2, 0, 0, titleWidth[k / 2], 26, Layer::kBehind, INT_MAX - k % 2);
  }
  AddRow(rows, &s.NewestLabel, 12, 0, 0, 148, 20, Layer::kBehind, INT_MAX);
  const int labelWidth[5] = {68, 59, 56, 56, 68};
  for (int k = 0; k < 5; ++k) AddRow(rows, &s.ColumnLabels[k], 13 + k, 0, 0, labelWidth[k], 20, Layer::kBehind, INT_MAX);
  return rows;
}

std::vector<OverlayRow> RemainingOverlays() {
  ScreenObjects& s = Screens;
  std::vector<OverlayRow> rows;
  AddRow(rows, &s.TitleText, 1, 0, 0, 447, 78, Layer::kBehind, INT_MAX);
  AddRow(rows, &s.CheckpointBanner, 29, 0, 0, 196, 50, Layer::kFront, INT_MAX);
  // The panels sit 64 pixels apart on the surface. At 61 high, the tallest still leave a gap of 3
  // before the next.
  const struct {
    int sourceY;
    int width;
    int height;
  } panels[4] = {{32, 240, 61}, {96, 356, 61}, {160, 308, 61}, {224, 212, 17}};
  for (int k = 0; k < 4; ++k) {
    AddRow(rows, &s.InstructionPanels[k], 18, 32, panels[k].sourceY, panels[k].width, panels[k].height, Layer::kFront,
           INT_MAX);
  }
  AddRow(rows, &s.HudPanelLeft, 19, 16, 32, 209, 46, Layer::kFront, INT_MAX - 1);
  AddRow(rows, &s.HudPanelRight, 19, 240, 32, 104, 46, Layer::kFront, INT_MAX - 1);
  AddRow(rows, &s.StatisticsTitle, 20, 0, 0, 151, 18, Layer::kBehind, INT_MAX);
  return rows;
}

// Both rows of letters are cut from one surface in cells 64 wide: the ninth letter of the top row
// starts at 16 + 64 * 8 = 528. They are kept out of RemainingOverlays because they are created
// later, after PlaceOverlays.
std::vector<OverlayRow> BannerLetterOverlays() {
  ScreenObjects& s = Screens;
  std::vector<OverlayRow> rows;
  for (int k = 0; k < 9; ++k) AddRow(rows, &s.BannerLettersTop[k], 50, 16 + 64 * k, 16, 64, 86, Layer::kFront, INT_MAX);
  for (int k = 0; k < 8; ++k) {
    AddRow(rows, &s.BannerLettersBottom[k], 50, 16 + 64 * k, 112, 64, 81, Layer::kFront, INT_MAX);
  }
  return rows;
}

// Start positions; the screens place everything else.
void PlaceOverlays() {
  // Follows the overlay pointers, so the rows of the four other builders must have been created.
  // The banner letters do not exist yet at this point and must not be touched here.
  ScreenObjects& s = Screens;
  s.TitleBackground->SetLocation(0, 0);
  const int letterX[8] = {94, 176, 229, 289, 325, 371, 414, 451};
  for (int k = 0; k < 8; ++k) s.TitleLetters[k]->SetLocationX(letterX[k]);
  // The larger panels start 8 pixels higher than the smaller ones so that their middles nearly
  // agree: 192 + 158 / 2 = 271 against 200 + 146 / 2 = 273. The two button sizes below are offset
  // by 3 pixels for the same effect.
  for (int k = 0; k < 3; ++k) s.CourseMenuPanels[k]->SetLocationY(192);
  for (int k = 3; k < 6; ++k) s.CourseMenuPanels[k]->SetLocationY(200);
  for (int k = 0; k < 3; ++k) s.CourseMenuButtons[k]->SetLocationY(367);
  for (int k = 3; k < 6; ++k) s.CourseMenuButtons[k]->SetLocationY(370);
  s.CourseMenuPicture->SetLocationY(199);
  s.CourseMenuBadge->SetLocationY(373);
  for (KGOverlay* arrow : s.CourseMenuArrows) arrow->SetLocationY(246);
  for (KGOverlay* arrow : s.CourseMenuSmallArrows) arrow->SetLocationY(392);
  s.TitleText->SetLocation(101, 370);
  s.StatisticsTitle->SetLocation(245, 8);
  s.NewestLabel->SetLocation(246, 280);
  const int labelX[5] = {141, 220, 307, 402, 472};
  for (int k = 0; k < 5; ++k) s.ColumnLabels[k]->SetLocation(labelX[k], 45);
  s.HudPanelLeft->SetLocation(0, 0);
  s.HudPanelRight->SetLocation(268, 0);
  s.CheckpointBanner->SetVisibility(false);
  s.HudPanelLeft->SetVisibility(false);
  s.HudPanelRight->SetVisibility(false);
}

// Needs both rows of letters to exist, so it runs directly after their creation.
void HideBannerLetters() {
  for (KGOverlay* letter : Screens.BannerLettersTop) letter->SetVisibility(false);
  for (KGOverlay* letter : Screens.BannerLettersBottom) letter->SetVisibility(false);
}

// Some rows carry a null text: FinishTextAreas fills in the main menu, the options and the
// credits, while the frame rate, performance and ending texts are not set in these start-up steps.
// What the rows cannot express, such as columns or whole-pixel placement, also follows in
// FinishTextAreas.
std::vector<TextAreaRow> TextAreaRows() {
  ScreenObjects& s = Screens;
  return {
      {&s.TallyText, KGTextAreaColumns, kLeft, kTop, &s.MenuFont, 100, 275, "Time Bonus:    * 150 =\n\n", INT_MIN,
       255, 0},
      {&s.InitialsHeader, KGTextAreaOneLinePerRow, kCentre, kTop, &s.SmallFont, 320, 44,
       "^L114^Congratulations, you have a new high score!\n^K10^ABCDEFGHIJKLMNOPQRSTUVWXYZ\n0123456789~", INT_MIN,
       255, 0},
      {&s.InitialsPrompt, KGTextAreaTwoLinesPerRow, kLeft, kTop, &s.SmallFont, 25, 100,
       "Please enter your initials:  \n___\n(Select the letter above Tobias by pressing the spacebar)\n", 0, 255, 14},
      {&s.FrameRateText, KGTextAreaOneLinePerRow, kCentre, kTop, &s.Font8x8, 320, 50, nullptr, INT_MIN + 1, 192, 0},
      {&s.PerformanceText, KGTextAreaOneLinePerRow, kCentre, kTop, &s.Font8x8, 320, 60, nullptr, INT_MIN + 1, 255, 0},
      {&s.MainMenuText, KGTextAreaOneLinePerRow, kCentre, kCentre, &s.MenuFont, 320, 310, nullptr, 0, 255, -12},
      {&s.OptionsText, KGTextAreaTwoLinesPerRow, kLeft, kCentre, &s.MenuFont, 200, 310, nullptr, 0, 255, -12},
      {&s.CourseRecordsText, KGTextAreaColumns, kCentre, kTop, &s.SmallFont, 320, 65,
       "TIME\nBONES \nTIME\nBONES \nTIME\nBONES ", INT_MIN, 255, 0},
      {&s.TableHelpText, KGTextAreaOneLinePerRow, kLeft, kTop, &s.SmallFont, 10, 440, "Next=Spacebar\nReturn=ESC",
       INT_MIN, 255, 0},
      {&s.MusicTrackNameText, KGTextAreaOneLinePerRow, kCentre, kCentre, &s.SmallFont, 320, 460, "", 0, 255, 0},
      {&s.CourseSelectTitle, KGTextAreaOneLinePerRow, kCentre, kCentre, &s.MenuFont, 320, 170, "Course Selection:", 0,
       255, 0},
      {&s.CreditsText, KGTextAreaOneLinePerRow, kCentre, kTop, &s.MenuFont, 320, 0, nullptr, INT_MIN, 255, 0},
      {&s.EndingText, KGTextAreaOneLinePerRow, kCentre, kCentre, &s.MenuFont, 0, 0, nullptr, INT_MIN, 255, 0},
      {&s.InstructionsTitle, KGTextAreaOneLinePerRow, kCentre, kTop, &s.MenuFont, 320, 10, "Instructions:", INT_MIN,
       255, 0},
  };
}

// Asks the font for its ID, so LoadFonts must have succeeded before the first row is created.
KGError CreateTextArea(const TextAreaRow& row) {
  return Engine()->CreateTextArea(row.target, row.type, row.horizontal, row.vertical, (*row.font)->GetID(), 0,
                                  KGBindNoneOnTop, kNoLayer, row.x, row.y, row.text, row.zOrder, row.alpha, 0, 0, 0, 0,
                                  0, row.leading, 0);
}

// The length of the list sets the number of columns, and this comes first so that each index set
// afterwards lies within the count.
void SetColumns(KGTextArea* area, const std::vector<std::pair<KGTextAreaAlign, double>>& columns) {
  area->SetNumColumns(static_cast<int>(columns.size()));
  for (std::size_t k = 0; k < columns.size(); ++k) {
    area->SetColumn(static_cast<int>(k), columns[k].first, columns[k].second);
  }
}

// What the table of text areas gives beyond the creation call.
void FinishTextAreas() {
  ScreenObjects& s = Screens;
  // Areas missing from this list keep the engine's own setting for integer coordinates.
  for (KGTextArea* area : {s.TallyText, s.FrameRateText, s.PerformanceText, s.MainMenuText, s.OptionsText,
                           s.MusicTrackNameText, s.CourseSelectTitle, s.EndingText, s.InstructionsTitle}) {
    area->SetUseIntegerCoordinates(true);
  }
  SetColumns(s.TallyText, {{kLeft, 0}, {kRight, 225}, {kLeft, 360}});
  s.TallyText->SetVisibility(false);
  s.FrameRateText->SetVisibility(false);
  s.PerformanceText->SetVisibility(false);
  s.MainMenuText->SetTextUnformatted(0, kMainMenuItems);
  s.OptionsText->SetTextUnformatted(0, kOptionLabels);
  s.CourseRecordsText->SetDefaultLeading(5);
  // Six columns for the six headings, three pairs of TIME and BONES: the columns of a pair are 80
  // apart and each pair starts 200 after the one before, at 0, 200 and 400.
  SetColumns(s.CourseRecordsText, {{kRight, 0}, {kRight, 80}, {kRight, 200}, {kRight, 280}, {kRight, 400}, {kRight, 480}});
  s.TableHelpText->SetDefaultLeading(6);
  s.CreditsText->SetTextUnformatted(0, kCredits);
}

std::vector<TextureRow> TextureRows() {
  ScreenObjects& s = Screens;
  std::vector<TextureRow> rows;
  const int arrowX[3] = {0, 48, 64};
  const int arrowY[3] = {0, 16, 16};
  const int arrowWidth[3] = {48, 16, 16};
  const int arrowHeight[3] = {32, 16, 16};
  // Entries 0 to 2 are three pieces of the arrow picture drawn with a colour key. Entries 4 to 6
  // further down cut the same rectangles as masks, so entry 4 + k belongs to entry k and both must
  // keep the same source.
  for (int k = 0; k < 3; ++k) {
    rows.push_back({&s.ArrowTextures[k], 30, arrowX[k], arrowY[k], arrowWidth[k], arrowHeight[k], 0, 2000, 0,
                    KGBlitModeColorKey, true});
  }
  rows.push_back({&s.ArrowTextures[3], 30, 80, 0, 64, 32, 0, 2000, 0, KGBlitModeCopy, true});
  for (int k = 0; k < 3; ++k) {
    rows.push_back({&s.ArrowTextures[4 + k], 30, arrowX[k], arrowY[k], arrowWidth[k], arrowHeight[k], 0, 2000,
                    0xFF000000, KGBlitModeMask, true});
  }
  // The surface holds one picture 512 wide, followed by three strips of 224 that start at 512, 736
  // and 960.
  rows.push_back({&s.PlanetTextures[0], 60, 0, 0, 512, 512, 0, 1000, 0, KGBlitModeCopy, false});
  for (int k = 1; k < 4; ++k) {
    rows.push_back({&s.PlanetTextures[k], 60, 512 + 224 * (k - 1), 0, 224, 512, 0, 1000, 0, KGBlitModeCopy, false});
  }
  // A render target, drawn into at run time and not cut from a picture, hence surface -1. Its size
  // matches the three strips above.
  rows.push_back({&s.PlanetTextures[4], -1, 0, 0, 224, 512, D3DUSAGE_RENDERTARGET, 1000, 0, KGBlitModeCopy, true});
  // The stars are packed without gaps: each x is the previous x plus the previous size, as in 3 +
  // 5 = 8 and 18 + 6 = 24.
  const struct {
    int x;
    int y;
    int size;
  } stars[6] = {{0, 1, 3}, {3, 0, 5}, {8, 0, 5}, {13, 0, 5}, {18, 0, 6}, {24, 0, 6}};
  for (int k = 0; k < 6; ++k) {
    rows.push_back({&s.StarTextures[k], 70, stars[k].x, stars[k].y, stars[k].size, stars[k].size, 0, 1000, 0,
                    KGBlitModeCopy, true});
  }
  rows.push_back({&s.SnowflakeTexture, 71, 0, 0, 8, 8, 0, 1000, 0, KGBlitModeCopy, true});
  // The 32 frames lie in a grid of 8 columns and 4 rows, counted row by row: frame 13 is column 5,
  // row 1, so it starts at x = 320, y = 64.
  for (int k = 0; k < 32; ++k) {
    rows.push_back({&s.CausticsTextures[k], 120, k % 8 * 64, k / 8 * 64, 64, 64, 0, 1000, 0, KGBlitModeCopy, false});
  }
  rows.push_back({&s.LightBeamTexture, 72, 0, 0, 10, 10, 0, 1000, 0, KGBlitModeCopy, false});
  return rows;
}

}  // namespace

KGError CreateLoadingPicture() {
  // The surface has to be loaded first, because the overlay below takes its picture from it.
  KGError error = Engine()->LoadBitmapToSurface("data\\source\\loading.png", 5, 0, 0, 0xFFFFFFFF);
  if (error.IsError()) return error;
  // This overlay is not part of any builder's rows, so HideAllScreens leaves it as it is.
  return CreateOverlay({&Screens.LoadingPicture, 5, 0, 0, 640, 480, Layer::kFront, INT_MIN});
}

KGError LoadFonts() {
  ScreenObjects& s = Screens;
  const FontRow fonts[] = {
      {&s.Font8x8, "font8x8.pcx", nullptr, 8, 8, KGFontPrintable, KGFontFixedWidth, 0xFFFFFFFF},
      {&s.ScoreFont, "score3.png", nullptr, 26, 32, KGFontDigits, KGFontFixedWidth, 0xFFFFFFFF},
      {&s.SmallFont, "comicsmall.png", nullptr, 10, 11, KGFontLowerCaseDigitsPunctuation, KGFontFixedWidth,
       0xFFFFFFFF},
      {&s.MenuFont, "menusolid.png", "menuoutline.png", 20, 42, KGFontPrintable, KGFontVariableWidth, 0x0000FF00},
      {&s.NextAreaFont, "nextareafont.png", nullptr, 7, 6, KGFontLowerCaseDigitsPunctuation, KGFontFixedWidth,
       0xFFFFFFFF},
  };
  for (const FontRow& font : fonts) {
    const std::string primary = std::string("data\\source\\fonts\\") + font.primary;
    // The path is built only when there is a second picture; otherwise the engine is handed null
    // and not an empty string. The menu font is the one row that has both pictures.
    const std::string secondary = font.secondary != nullptr ? std::string("data\\source\\fonts\\") + font.secondary : "";
    KGError error = Engine()->LoadFont(font.target, primary.c_str(), font.secondary != nullptr ? secondary.c_str() : nullptr,
                                       font.width, font.height, font.type, font.style, font.color);
    if (error.IsError()) return error;
  }
  return KGError();
}

// The engine answers through a pointer to the common base type, so each cast must match the effect
// asked for just above it. If the logo fails, the tint already made stays in Screens.
KGError CreatePermanentEffects() {
  KScreenTintInitData tint(0, 0, 0, 0);
  KGCustomObject* object = nullptr;
  KGError error = Engine()->CreateCustomObject(&object, KEffectScreenTint, &tint);
  if (error.IsError()) return error;
  Screens.ScreenTint = static_cast<KScreenTint*>(object);
  KLogoInitData logo(0.0015f);
  error = Engine()->CreateCustomObject(&object, KEffectLogo, &logo);
  if (error.IsError()) return error;
  Screens.LogoEffect = static_cast<KLogo*>(object);
  return KGError();
}

KGError CreateScreenOverlaysAndTexts() {
  // Creation order is fixed by this list and by the steps after it: overlays, their positions, the
  // banner letters, then the texts.
  for (const auto& rows : {TitleOverlays(), CourseSelectOverlays(), HighScoreOverlays(), RemainingOverlays()}) {
    KGError error = CreateOverlays(rows);
    if (error.IsError()) return error;
  }
  PlaceOverlays();
  KGError error = CreateOverlays(BannerLetterOverlays());
  if (error.IsError()) return error;
  // Hidden at once, since PlaceOverlays ran before these letters existed.
  HideBannerLetters();
  for (const TextAreaRow& row : TextAreaRows()) {
    error = CreateTextArea(row);
    if (error.IsError()) return error;
  }
  // Must come after the loop, as it follows the pointers of the text areas created there.
  FinishTextAreas();
  return KGError();
}

// Follows each pointer without a null test, so CreatePermanentEffects and
// CreateScreenOverlaysAndTexts must both have succeeded. The loading picture and the logo effect
// are left alone.
void HideAllScreens() {
  ScreenObjects& s = Screens;
  s.ScreenTint->alpha = 0;
  s.ScreenTint->SetVisibility(false);
  // The rows are rebuilt just to reach their targets; nothing is created here. An overlay added to
  // one of these builders is therefore hidden as well.
  for (const auto& rows : {TitleOverlays(), CourseSelectOverlays(), HighScoreOverlays(), RemainingOverlays(),
                           BannerLetterOverlays()}) {
    for (const OverlayRow& row : rows) (*row.target)->SetVisibility(false);
  }
  // The loop above has hidden this title already. With its alpha at 0 too, making it visible again
  // shows nothing until a screen raises the alpha.
  s.StatisticsTitle->SetAlpha(0);
  for (const TextAreaRow& row : TextAreaRows()) (*row.target)->SetVisibility(false);
}

// The static cast is unchecked, so this may run only while Game.Engine really is the Direct3D
// engine. The surfaces named in the rows must still be loaded, since the textures are cut from
// them. After a failure the remaining rows are not attempted.
KGError CreateEffectTextures() {
  auto* engine = static_cast<KGraphicsEngineDirect3D*>(Engine());
  for (const TextureRow& row : TextureRows()) {
    KGError error = engine->CreateTexture(row.target, row.surface, row.x, row.y, row.width, row.height, row.usage,
                                          row.setting, row.color, row.mode, row.keep);
    if (error.IsError()) return error;
  }
  return KGError();
}

KGError LoadIconSurface() { return Engine()->LoadBitmapToSurface("data\\source\\icons.png", 40, 0, 0, 0xFFFFFFFE); }

// Clears the pointers only and releases nothing. It matters when the next engine is DirectDraw: no
// textures are made then, and the old addresses would otherwise remain in Screens. The pointers to
// fonts, overlays and text areas are not reset here; the next creation run overwrites them.
void ForgetEngineObjects() {
  for (const TextureRow& row : TextureRows()) *row.target = nullptr;
}
