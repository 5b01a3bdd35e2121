// The screen objects, fonts and effect textures as the start-up builds them,
// driven step by step on the software device with the generated data, each
// checked against its row of the tables.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/KGFont.h"
#include "engine/core/KGOverlay.h"
#include "engine/core/KGTextArea.h"
#include "engine/direct3d/KGOverlayDirect3D.h"
#include "game/effects/EffectRegistration.h"
#include "game/effects/Logo.h"
#include "game/effects/ScreenTint.h"
#include "game/shell/ScreenObjects.h"
#include "game/shell/SourceGraphics.h"
#include "tests/support/game_engine_fixture.h"

namespace {

// The start-up functions fill the global Screens. The rows below store addresses of its members
// through this short name.
ScreenObjects& S = Screens;

class ScreenObjectsTest : public game_test::GameEngineTest {
 protected:
  // Repeats the start-up in its order, since the steps build on each other: the overlays take
  // their pixels from the loaded surfaces, the text areas refer to the fonts, and the effect types
  // are registered before effects are created. The loading picture comes first and so has the
  // lowest overlay ID.
  void SetUp() override {
    GameEngineTest::SetUp();
    MirrorData();
    StartEngine();
    ASSERT_FALSE(CreateLoadingPicture().IsError());
    ASSERT_TRUE(LoadSourceGraphics());
    ASSERT_FALSE(LoadFonts().IsError());
    RegisterEffectTypes(true);
    ASSERT_FALSE(CreatePermanentEffects().IsError());
    ASSERT_FALSE(CreateScreenOverlaysAndTexts().IsError());
  }

  // Screens outlives the engine of a single test, so its pointers are cleared here; otherwise the
  // next test would start with pointers to objects of an engine that is gone.
  void TearDown() override {
    GameEngineTest::TearDown();
    ForgetEngineObjects();
  }

  // The texel of the overlay's picture at (x, y) of its rectangle.
  std::uint32_t OverlayTexel(KGOverlay* overlay, int x, int y) {
    // The cast relies on the engine running on the Direct3D back end, where the overlays are of
    // this class.
    KGDirect3DTexture* texture = static_cast<KGOverlayDirect3D*>(overlay)->GetTexture();
    D3DLOCKED_RECT* locked = Objects().LockTexture(texture);
    // Pitch is the length of a row in bytes and can exceed the visible width, so the row is
    // located in bytes first and the texel is then indexed as a 32-bit value.
    const auto* row = static_cast<const std::uint8_t*>(locked->pBits) + static_cast<std::ptrdiff_t>(y) * locked->Pitch;
    // Read before the unlock, after which the locked memory may no longer be used.
    const std::uint32_t texel = reinterpret_cast<const std::uint32_t*>(row)[x];
    Objects().UnlockTexture(texture);
    return texel;
  }

  // The surface must still be loaded, as the pointer is not checked here. Its rows follow each
  // other without padding, so the pixel index is y times the width plus x.
  std::uint32_t SurfacePixel(int surface, int x, int y) {
    const KGDirect3DMemorySurface* picture = Objects().GetMemorySurface(surface, true);
    return picture->pixels[static_cast<std::size_t>(y) * picture->width + x];
  }
};

// Each value stands for two checks in the test: kFront expects draw-on-top and level ID
// 0xFFFFFFFF, kBehind expects neither draw-on-top nor that ID but 0xFFFFFFFE.
enum Layer { kBehind, kFront };

struct OverlayRow {
  const char* name;
  // Address of the pointer in Screens, not of the overlay itself, so the row follows whatever that
  // slot holds when it is read.
  KGOverlay* const* overlay;
  // Number of the memory surface the picture was copied from. The source rectangle below lies in
  // that surface, while x and y further down are the position on the screen.
  int surface;
  int sourceX, sourceY, width, height;
  Layer layer;
  int zOrder;
  double x, y;
  bool visible;
};

// In creation order.
std::vector<OverlayRow> OverlayTable() {
  std::vector<OverlayRow> rows = {
      {"LoadingPicture", &S.LoadingPicture, 5, 0, 0, 640, 480, kFront, INT_MIN, 0, 0, true},
      {"TitleBackground", &S.TitleBackground, 0, 0, 0, 640, 480, kBehind, INT_MAX, 0, 0, true},
  };
  // Four parallel arrays; entry k of each describes letter k. Letters 2 and 7 share the source at
  // 256 and the size 73 by 136, and letters 5 and 6 share the source at 512, so each of those
  // pictures appears twice at different x.
  const int letterSource[8] = {32, 160, 256, 352, 448, 512, 512, 256};
  const int letterSize[8][2] = {{97, 152}, {64, 131}, {73, 136}, {76, 145}, {47, 65}, {56, 104}, {56, 104}, {73, 136}};
  const int letterZ[8] = {1000, 1001, 1002, 1000, 1001, 1002, 1003, 1002};
  const int letterX[8] = {94, 176, 229, 289, 325, 371, 414, 451};
  for (int k = 0; k < 8; ++k) {
    rows.push_back({"TitleLetters", &S.TitleLetters[k], 3, letterSource[k], 32, letterSize[k][0], letterSize[k][1],
                    kBehind, letterZ[k], static_cast<double>(letterX[k]), 0, true});
  }
  const int panelX[3] = {32, 192, 352};
  for (int k = 0; k < 3; ++k) {
    rows.push_back({"CourseMenuPanels", &S.CourseMenuPanels[k], 4, panelX[k], 32, 140, 158, kFront, 1, 0, 192, true});
  }
  for (int k = 0; k < 3; ++k) {
    // Slots 3 to 5 use the same source columns as slots 0 to 2 but a lower row of the surface,
    // with panels 12 pixels narrower and shorter.
    rows.push_back({"CourseMenuPanels", &S.CourseMenuPanels[3 + k], 4, panelX[k], 192, 128, 146, kFront, 1, 0, 200, true});
  }
  const int buttonX[6] = {288, 352, 416, 32, 96, 160};
  for (int k = 0; k < 6; ++k) {
    // The first three buttons are 3 pixels taller and sit 3 pixels higher, so all six end at the
    // same line: 367 + 72 and 370 + 69 are both 439.
    rows.push_back({"CourseMenuButtons", &S.CourseMenuButtons[k], 4, buttonX[k], 352, 62, k < 3 ? 72 : 69, kFront, 1,
                    0, k < 3 ? 367.0 : 370.0, true});
  }
  rows.push_back({"CourseMenuPicture", &S.CourseMenuPicture, 4, 512, 96, 114, 132, kFront, 1, 0, 199, true});
  rows.push_back({"CourseMenuBadge", &S.CourseMenuBadge, 4, 512, 256, 52, 43, kFront, 1, 0, 373, true});
  rows.push_back({"CourseMenuArrows", &S.CourseMenuArrows[0], 4, 512, 32, 13, 38, kFront, 1, 0, 246, true});
  rows.push_back({"CourseMenuArrows", &S.CourseMenuArrows[1], 4, 544, 32, 13, 38, kFront, 1, 0, 246, true});
  rows.push_back({"CourseMenuSmallArrows", &S.CourseMenuSmallArrows[0], 4, 576, 32, 9, 22, kFront, 1, 0, 392, true});
  rows.push_back({"CourseMenuSmallArrows", &S.CourseMenuSmallArrows[1], 4, 608, 32, 9, 22, kFront, 1, 0, 392, true});
  // Twice the height of the 480-line screen, which leaves room for a scroll of one whole screen.
  rows.push_back({"HighScoreBackground", &S.HighScoreBackground, 10, 0, 0, 640, 960, kBehind, INT_MAX, 0, 0, true});
  rows.push_back({"HighScoreTitle", &S.HighScoreTitle[0], 11, 0, 0, 147, 20, kBehind, INT_MAX, 0, 0, true});
  rows.push_back({"HighScoreTitle", &S.HighScoreTitle[1], 11, 0, 0, 147, 20, kBehind, INT_MAX - 1, 0, 0, true});
  const int titleWidth[3] = {75, 122, 86};
  for (int k = 0; k < 6; ++k) {
    // Two overlays for each of three pictures. k / 2 selects the surface and the width, and k % 2
    // puts the second of a pair one step lower in z order: k = 3 gives surface 111, width 122 and
    // INT_MAX - 1.
    rows.push_back({"DifficultyTitles", &S.DifficultyTitles[k], 110 + k / 2, 0, 0, titleWidth[k / 2], 26, kBehind,
                    INT_MAX - k % 2, 0, 0, true});
  }
  rows.push_back({"NewestLabel", &S.NewestLabel, 12, 0, 0, 148, 20, kBehind, INT_MAX, 246, 280, true});
  const int labelWidth[5] = {68, 59, 56, 56, 68};
  const int labelX[5] = {141, 220, 307, 402, 472};
  for (int k = 0; k < 5; ++k) {
    // Each label has a surface of its own, numbered 13 to 17.
    rows.push_back({"ColumnLabels", &S.ColumnLabels[k], 13 + k, 0, 0, labelWidth[k], 20, kBehind, INT_MAX,
                    static_cast<double>(labelX[k]), 45, true});
  }
  rows.push_back({"TitleText", &S.TitleText, 1, 0, 0, 447, 78, kBehind, INT_MAX, 101, 370, true});
  rows.push_back({"CheckpointBanner", &S.CheckpointBanner, 29, 0, 0, 196, 50, kFront, INT_MAX, 0, 0, false});
  const int instructionY[4] = {32, 96, 160, 224};
  const int instructionSize[4][2] = {{240, 61}, {356, 61}, {308, 61}, {212, 17}};
  for (int k = 0; k < 4; ++k) {
    rows.push_back({"InstructionPanels", &S.InstructionPanels[k], 18, 32, instructionY[k], instructionSize[k][0],
                    instructionSize[k][1], kFront, INT_MAX, 0, 0, true});
  }
  rows.push_back({"HudPanelLeft", &S.HudPanelLeft, 19, 16, 32, 209, 46, kFront, INT_MAX - 1, 0, 0, false});
  rows.push_back({"HudPanelRight", &S.HudPanelRight, 19, 240, 32, 104, 46, kFront, INT_MAX - 1, 268, 0, false});
  rows.push_back({"StatisticsTitle", &S.StatisticsTitle, 20, 0, 0, 151, 18, kBehind, INT_MAX, 245, 8, true});
  for (int k = 0; k < 9; ++k) {
    // The letters lie in cells 64 pixels apart, starting at x 16, so the ninth one (k = 8) begins
    // at 528.
    rows.push_back({"BannerLettersTop", &S.BannerLettersTop[k], 50, 16 + 64 * k, 16, 64, 86, kFront, INT_MAX, 0, 0,
                    false});
  }
  for (int k = 0; k < 8; ++k) {
    rows.push_back({"BannerLettersBottom", &S.BannerLettersBottom[k], 50, 16 + 64 * k, 112, 64, 81, kFront, INT_MAX,
                    0, 0, false});
  }
  return rows;
}

TEST_F(ScreenObjectsTest, EveryOverlayHasItsRowInCreationOrder) {
  const std::vector<OverlayRow> rows = OverlayTable();
  // One term for each group of rows, 69 in all; the 18 covers the whole course menu and the 17
  // both banner lines. A row lost from the table fails here instead of going untested.
  ASSERT_EQ(rows.size(), 1u + 1 + 8 + 18 + 1 + 2 + 6 + 1 + 5 + 1 + 1 + 4 + 2 + 1 + 17);
  int previousId = -1;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const OverlayRow& row = rows[k];
    // Several rows share a name, so the row number is needed to tell which of them failed.
    SCOPED_TRACE(std::string(row.name) + " (row " + std::to_string(k) + ")");
    KGOverlay* overlay = *row.overlay;
    ASSERT_NE(overlay, nullptr);
    // Starting from -1 lets a first ID of 0 pass. Strictly rising IDs show both the creation order
    // and that no two rows share an overlay.
    EXPECT_GT(overlay->GetInstanceID(), previousId);
    previousId = overlay->GetInstanceID();
    EXPECT_EQ(overlay->GetWidth(), row.width);
    EXPECT_EQ(overlay->GetHeight(), row.height);
    EXPECT_EQ(overlay->GetZOrder(), row.zOrder);
    EXPECT_EQ(overlay->GetViewPort(), Engine()->GetViewPort(0));
    EXPECT_EQ(overlay->GetDrawOnTop(), row.layer == kFront);
    EXPECT_EQ(overlay->GetLevelID(), row.layer == kFront ? 0xFFFFFFFFu : 0xFFFFFFFEu);
    EXPECT_EQ(overlay->GetLocation().x, row.x);
    EXPECT_EQ(overlay->GetLocation().y, row.y);
    // The loading picture is hidden by the start-up itself after its frame.
    EXPECT_EQ(overlay->GetVisibility(), row.visible);
    // Two opposite corners and the middle are enough to show a wrong source offset or size. The
    // first title letter, 97 by 152 from (32, 32), is compared at (0, 0), (48, 76) and (96, 151),
    // which are (32, 32), (80, 108) and (128, 183) in its surface.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{row.width / 2, row.height / 2},
                               std::pair{row.width - 1, row.height - 1}}) {
      EXPECT_EQ(OverlayTexel(overlay, x, y), SurfacePixel(row.surface, row.sourceX + x, row.sourceY + y))
          << "at " << x << ", " << y;
    }
  }
}

struct TextAreaRow {
  const char* name;
  KGTextArea* const* area;
  KGTextAreaType type;
  KGTextAreaAlign horizontal, vertical;
  // Address of the font's slot in Screens, compared with the area's default font through one more
  // step.
  KGFont* const* font;
  double x, y;
  // Null skips the comparison; the credits use this because their layout has a test of its own.
  const char* text;  // as set; a last line end adds no line
  int zOrder;
  std::uint8_t alpha;
  double leading;
  // Checked only for areas of the columns type; the other rows carry 0 as a filler.
  int columns;
  bool integerCoordinates;
  bool visible;
};

const char* const kMainMenu = "Play Game\nMarathon Mode\nInstructions\nGame Options\nHigh Scores\nCredits\nExit Game";
// The area takes two lines for each row, so every label is followed by an empty line that fills
// the second half of its row.
const char* const kOptions =
    "Accessible Menus: \n\n3D Acceleration: \n\nRefresh Rate: \n\nMusic Volume: \n\nSound Volume: \n\n"
    "Effects Level: \n\nSmooth Scrolling: \n\nFramerate Cap: \n\nBack to Main Menu\n";

std::vector<TextAreaRow> TextAreaTable() {
  const KGTextAreaAlign left = KGTextAreaAlignLeft, top = KGTextAreaAlignTop, centre = KGTextAreaAlignCenter;
  const KGTextAreaType lines = KGTextAreaOneLinePerRow, pairs = KGTextAreaTwoLinesPerRow, columns = KGTextAreaColumns;
  return {
      {"TallyText", &S.TallyText, columns, left, top, &S.MenuFont, 100, 275, "Time Bonus:    * 150 =\n\n", INT_MIN,
       255, 0, 3, true, false},
      {"InitialsHeader", &S.InitialsHeader, lines, centre, top, &S.SmallFont, 320, 44,
       "^L114^Congratulations, you have a new high score!\n^K10^ABCDEFGHIJKLMNOPQRSTUVWXYZ\n0123456789~", INT_MIN, 255,
       0, 0, false, true},
      {"InitialsPrompt", &S.InitialsPrompt, pairs, left, top, &S.SmallFont, 25, 100,
       "Please enter your initials:  \n___\n(Select the letter above Tobias by pressing the spacebar)\n", 0, 255, 14, 0,
       false, true},
      {"FrameRateText", &S.FrameRateText, lines, centre, top, &S.Font8x8, 320, 50, "", INT_MIN + 1, 192, 0, 0, true,
       false},
      {"PerformanceText", &S.PerformanceText, lines, centre, top, &S.Font8x8, 320, 60, "", INT_MIN + 1, 255, 0, 0,
       true, false},
      {"MainMenuText", &S.MainMenuText, lines, centre, centre, &S.MenuFont, 320, 310, kMainMenu, 0, 255, -12, 0, true,
       true},
      {"OptionsText", &S.OptionsText, pairs, left, centre, &S.MenuFont, 200, 310, kOptions, 0, 255, -12, 0, true, true},
      {"CourseRecordsText", &S.CourseRecordsText, columns, centre, top, &S.SmallFont, 320, 65,
       "TIME\nBONES \nTIME\nBONES \nTIME\nBONES ", INT_MIN, 255, 5, 6, false, true},
      {"TableHelpText", &S.TableHelpText, lines, left, top, &S.SmallFont, 10, 440, "Next=Spacebar\nReturn=ESC", INT_MIN,
       255, 6, 0, false, true},
      {"MusicTrackNameText", &S.MusicTrackNameText, lines, centre, centre, &S.SmallFont, 320, 460, "", 0, 255, 0, 0,
       true, true},
      {"CourseSelectTitle", &S.CourseSelectTitle, lines, centre, centre, &S.MenuFont, 320, 170, "Course Selection:", 0,
       255, 0, 0, true, true},
      {"CreditsText", &S.CreditsText, lines, centre, top, &S.MenuFont, 320, 0, nullptr, INT_MIN, 255, 0, 0, false, true},
      {"EndingText", &S.EndingText, lines, centre, centre, &S.MenuFont, 0, 0, "", INT_MIN, 255, 0, 0, true, true},
      {"InstructionsTitle", &S.InstructionsTitle, lines, centre, top, &S.MenuFont, 320, 10, "Instructions:", INT_MIN,
       255, 0, 0, true, true},
  };
}

// Puts the lines back together with line ends between them. A line without text adds nothing but
// keeps its separator, so the number of lines still shows in the result.
std::string JoinedText(KGTextArea* area) {
  std::string text;
  for (int line = 0; line < area->GetNumTextLines(); ++line) {
    if (line > 0) text += '\n';
    if (const char* piece = area->GetText(line)) text += piece;
  }
  return text;
}

// Removes a single line end, because the last one opens no new line in the area. "Time Bonus:    *
// 150 =\n\n" therefore keeps one, which matches two lines of which the second is empty.
std::string WithoutLastLineEnd(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TEST_F(ScreenObjectsTest, EveryTextAreaHasItsRowInCreationOrder) {
  int previousId = -1;
  for (const TextAreaRow& row : TextAreaTable()) {
    SCOPED_TRACE(row.name);
    KGTextArea* area = *row.area;
    ASSERT_NE(area, nullptr);
    // Same order check as for the overlays, on the text areas' own IDs.
    EXPECT_GT(area->GetID(), previousId);
    previousId = area->GetID();
    EXPECT_EQ(area->GetType(), row.type);
    EXPECT_EQ(area->GetHorzAlign(), row.horizontal);
    EXPECT_EQ(area->GetVertAlign(), row.vertical);
    EXPECT_EQ(area->GetDefaultFont(), *row.font);
    EXPECT_EQ(area->GetLocation().x, row.x);
    EXPECT_EQ(area->GetLocation().y, row.y);
    if (row.text != nullptr) {
      EXPECT_EQ(JoinedText(area), WithoutLastLineEnd(row.text));
    }
    EXPECT_EQ(area->GetZOrder(), row.zOrder);
    EXPECT_EQ(area->GetDefaultAlpha(), row.alpha);
    EXPECT_EQ(area->GetDefaultLeading(), row.leading);
    EXPECT_EQ(area->GetDefaultKerning(), 0.0);
    EXPECT_EQ(area->GetDefaultColor(), 0u);
    if (row.type == KGTextAreaColumns) {
      EXPECT_EQ(area->GetNumColumns(), row.columns);
    }
    EXPECT_EQ(area->GetUseIntegerCoordinates(), row.integerCoordinates);
    EXPECT_EQ(area->GetVisibility(), row.visible);
    EXPECT_EQ(area->GetViewPort(), Engine()->GetViewPort(0));
    EXPECT_TRUE(area->GetDrawOnTop());
    const KRect clip = area->GetClipRect();
    EXPECT_EQ(clip.right - clip.left, 0.0);
  }
}

// Five headings, each followed by its names; the last heading by three lines.
TEST_F(ScreenObjectsTest, TheCreditsFollowTheirLayout) {
  KGTextArea* credits = S.CreditsText;
  ASSERT_EQ(credits->GetNumTextLines(), 12);
  const char* const headings[5] = {"Programming", "Art", "Music", "Audio Compression Library", "Special Thanks"};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(std::string(credits->GetText(2 * k)), std::string("^CB0D0FF^^L03^") + headings[k]);
    const std::string names = credits->GetText(2 * k + 1);
    // The colour tag of 9 characters and the tag after it of 5 make up these 14. The last block
    // differs in its second tag, as more lines follow it.
    EXPECT_EQ(names.substr(0, 14), k < 4 ? "^C000000^^L18^" : "^C000000^^L00^");
    // Beyond the leading tags neither character may appear in the names; the search starts at 14
    // so as to skip the tags themselves.
    EXPECT_EQ(names.find_first_of("^%", 14), std::string::npos) << names;
  }
  for (int line : {10, 11}) {
    EXPECT_EQ(std::string(credits->GetText(line)).find_first_of("^%"), std::string::npos);
  }
}

// Drawn alone with its top at y -200, the credits end above y 400: at most
// 600 pixels tall, so the scroll carries them off before it stops.
TEST_F(ScreenObjectsTest, TheCreditsAreAtMostSixHundredPixelsTall) {
  // This leaves the loading picture and the logo showing, so they are hidden one by one; any other
  // visible object would light pixels and spoil the measurement.
  HideAllScreens();
  S.LoadingPicture->SetVisibility(false);
  S.LogoEffect->SetVisibility(false);
  S.CreditsText->SetVisibility(true);
  // Starting 200 lines above the screen brings the end of a text of up to 600 lines into view;
  // drawn from y 0 it could run past the bottom and not be measured.
  S.CreditsText->SetLocation(KGPointReal(320, -200));
  Engine()->SetTime(0);
  Engine()->UpdateFrame();
  Engine()->Interpolate(1.0f);
  ASSERT_FALSE(Engine()->DrawFrame().IsError());
  const platform::d3d::Pixels frame = platform::d3d::ReadFrontBuffer(Objects().GetDevice());
  int lowest = -1;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      // The mask drops the top byte, so only colour counts. Rows are visited from top to bottom,
      // so the last assignment leaves the lowest lit row.
      if ((frame.At(x, y) & 0x00FFFFFF) != 0) lowest = y;
    }
  }
  // Guards the next check: if nothing had been drawn, lowest would still be -1 and would pass as
  // less than 400.
  EXPECT_GT(lowest, 0);
  EXPECT_LT(lowest, 400);
  std::vector<int> cut;
  for (int y = 0; y < frame.height; ++y) {
    // A lit pixel in the first or last column means that a line of text reaches the edge of the
    // 640-pixel screen.
    if ((frame.At(0, y) & 0x00FFFFFF) != 0 || (frame.At(639, y) & 0x00FFFFFF) != 0) cut.push_back(y);
  }
  // The message is evaluated only when the check fails, and then the list has at least one
  // element, so front and back are valid.
  EXPECT_TRUE(cut.empty()) << "the screen's edges cut lines from y " << cut.front() << " to " << cut.back();
}

TEST_F(ScreenObjectsTest, TheFiveFontsHaveTheirGlyphKindsAndSizes) {
  const struct {
    const char* name;
    KGFont* font;
    KGFontType type;
    KGFontStyle style;
    int width;
    int height;
    bool secondary;
  } fonts[] = {{"Font8x8", S.Font8x8, KGFontPrintable, KGFontFixedWidth, 8, 8, false},
               {"ScoreFont", S.ScoreFont, KGFontDigits, KGFontFixedWidth, 26, 32, false},
               {"SmallFont", S.SmallFont, KGFontLowerCaseDigitsPunctuation, KGFontFixedWidth, 10, 11, false},
               {"MenuFont", S.MenuFont, KGFontPrintable, KGFontVariableWidth, 20, 42, true},
               {"NextAreaFont", S.NextAreaFont, KGFontLowerCaseDigitsPunctuation, KGFontFixedWidth, 7, 6, false}};
  std::vector<int> ids;
  for (const auto& font : fonts) {
    SCOPED_TRACE(font.name);
    ASSERT_NE(font.font, nullptr);
    EXPECT_EQ(font.font->GetType(), font.type);
    EXPECT_EQ(font.font->GetStyle(), font.style);
    EXPECT_EQ(font.font->GetFontWidth(), font.width);
    EXPECT_EQ(font.font->GetFontHeight(), font.height);
    EXPECT_EQ(font.font->HasSecondarySurface(), font.secondary);
    // Looking the font up by its ID in the engine must give the very object that Screens points
    // to.
    EXPECT_EQ(Engine()->GetFont(font.font->GetID()), font.font);
    ids.push_back(font.font->GetID());
  }
  // The fonts are listed in creation order, so each ID must exceed the one before it.
  for (std::size_t k = 1; k < ids.size(); ++k) EXPECT_GT(ids[k], ids[k - 1]);
}

TEST_F(ScreenObjectsTest, ThePermanentEffectsAreTheTintBehindAndTheLogoInFront) {
  ASSERT_NE(S.ScreenTint, nullptr);
  EXPECT_EQ(S.ScreenTint->GetObjectType(), 1);
  EXPECT_FALSE(S.ScreenTint->GetVisibility());
  EXPECT_FALSE(S.ScreenTint->GetDrawOnTop());
  EXPECT_EQ(S.ScreenTint->alpha, 0);
  ASSERT_NE(S.LogoEffect, nullptr);
  EXPECT_EQ(S.LogoEffect->GetObjectType(), 8);
  EXPECT_TRUE(S.LogoEffect->GetVisibility());
  EXPECT_TRUE(S.LogoEffect->GetDrawOnTop());
  EXPECT_EQ(S.LogoEffect->GetZOrder(), INT_MAX);
  EXPECT_EQ(S.LogoEffect->scrollSpeed, 0.0015f);
}

TEST_F(ScreenObjectsTest, HidingAllScreensLeavesOnlyTheLogo) {
  // Given a value other than 0 beforehand, so the check below shows that hiding resets the tint's
  // strength as well as its visibility.
  S.ScreenTint->alpha = 90;
  HideAllScreens();
  // The loading picture is the start-up's own to hide.
  for (const OverlayRow& row : OverlayTable()) {
    if (*row.overlay != S.LoadingPicture) {
      EXPECT_FALSE((*row.overlay)->GetVisibility()) << row.name;
    }
  }
  for (const TextAreaRow& row : TextAreaTable()) {
    EXPECT_FALSE((*row.area)->GetVisibility()) << row.name;
  }
  EXPECT_FALSE(S.ScreenTint->GetVisibility());
  EXPECT_EQ(S.ScreenTint->alpha, 0);
  // The statistics title is also made fully transparent, so whoever shows it again has to raise
  // its alpha as well as its visibility.
  EXPECT_EQ(S.StatisticsTitle->GetAlpha(), 0);
  EXPECT_TRUE(S.LogoEffect->GetVisibility());
}

struct TextureRow {
  const char* name;
  KGDirect3DTexture* const* texture;
  int width, height;  // as made: odd sizes evened
  // False in a single row, PlanetTextures[4], which is also the one checked below for being a
  // render target.
  bool kept;
};

TEST_F(ScreenObjectsTest, TheFiftyTwoTexturesAreMadeAndOnlyTheIconsStayInMemory) {
  ASSERT_FALSE(CreateEffectTextures().IsError());
  // The order matters: the textures are made while the surfaces are loaded, then all surfaces are
  // freed, and the icon surface is loaded last so that it isn't freed with them.
  Engine()->FreeAllSurfaces();
  ASSERT_FALSE(LoadIconSurface().IsError());
  std::vector<TextureRow> rows = {
      {"ArrowTextures", &S.ArrowTextures[0], 48, 32, true},   {"ArrowTextures", &S.ArrowTextures[1], 16, 16, true},
      {"ArrowTextures", &S.ArrowTextures[2], 16, 16, true},   {"ArrowTextures", &S.ArrowTextures[3], 64, 32, true},
      {"ArrowTextures", &S.ArrowTextures[4], 48, 32, true},   {"ArrowTextures", &S.ArrowTextures[5], 16, 16, true},
      {"ArrowTextures", &S.ArrowTextures[6], 16, 16, true},   {"PlanetTextures", &S.PlanetTextures[0], 512, 512, true},
      {"PlanetTextures", &S.PlanetTextures[1], 224, 512, true}, {"PlanetTextures", &S.PlanetTextures[2], 224, 512, true},
      {"PlanetTextures", &S.PlanetTextures[3], 224, 512, true}, {"PlanetTextures", &S.PlanetTextures[4], 224, 512, false},
      {"StarTextures", &S.StarTextures[0], 4, 4, true},       {"StarTextures", &S.StarTextures[1], 6, 6, true},
      {"StarTextures", &S.StarTextures[2], 6, 6, true},       {"StarTextures", &S.StarTextures[3], 6, 6, true},
      {"StarTextures", &S.StarTextures[4], 6, 6, true},       {"StarTextures", &S.StarTextures[5], 6, 6, true},
      {"SnowflakeTexture", &S.SnowflakeTexture, 8, 8, true},
  };
  for (int k = 0; k < 32; ++k) rows.push_back({"CausticsTextures", &S.CausticsTextures[k], 64, 64, true});
  rows.push_back({"LightBeamTexture", &S.LightBeamTexture, 10, 10, true});
  // 7 arrows, 5 planets, 6 stars, the snowflake, 32 caustics frames and the light beam.
  ASSERT_EQ(rows.size(), 52u);
  for (const TextureRow& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_NE(*row.texture, nullptr);
    EXPECT_EQ((*row.texture)->width, row.width);
    EXPECT_EQ((*row.texture)->height, row.height);
    EXPECT_EQ((*row.texture)->kept, row.kept);
  }
  EXPECT_EQ(S.PlanetTextures[4]->usage, static_cast<std::uint32_t>(D3DUSAGE_RENDERTARGET));
  // None of these surfaces may remain in memory after the release; surface 40, the icons, is the
  // one that must be there again.
  for (int surface : {0, 1, 2, 3, 4, 5, 10, 20, 29, 30, 50, 60, 70, 71, 72, 110, 112, 120}) {
    EXPECT_EQ(Objects().GetMemorySurface(surface, true), nullptr) << "surface " << surface;
  }
  EXPECT_NE(Objects().GetMemorySurface(40, true), nullptr);
  ForgetEngineObjects();
  // The rows hold the addresses of the slots and not the textures, so reading through them again
  // sees the cleared pointers.
  for (const TextureRow& row : rows) EXPECT_EQ(*row.texture, nullptr) << row.name;
}

}  // namespace
