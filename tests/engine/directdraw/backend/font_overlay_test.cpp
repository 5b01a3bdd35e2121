// DirectDraw fonts and overlays inside real frames: font pictures in their
// reserved user surfaces, glyphs placed, tinted, advanced and refused, one
// lock per picture and frame, clip rectangles kept inside the frame buffer,
// overlays cut from user surfaces, faded and clipped by their viewport, and
// neither drawing from a user surface that has been removed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/KGTextArea.h"
#include "engine/directdraw/KGFontDirectDraw.h"
#include "engine/directdraw/KGOverlayDirectDraw.h"
#include "tests/engine/directdraw/backend/scene_fixture.h"

namespace ddraw_engine_test {
namespace {

using platform::ddraw::FailNext;
using platform::ddraw::Fault;

constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// Each digit's glyph is opaque in a colour of its own.
std::uint32_t DigitColour(int digit) { return 0xFF000000 | static_cast<std::uint32_t>(40 + 20 * digit) << 8 | 0x30; }

// Loads small fonts whose pixels identify the digit, and draws characters from a probe, which runs
// its code while the engine builds a frame.
class FontTest : public SceneTest {
 protected:
  // Ten 4 x 4 digit cells, each filled with its digit's colour.
  std::string Digits() {
    Picture picture(40, 4);
    // Columns 0 to 3 belong to digit 0, 4 to 7 to digit 1 and so on, so x / 4 names the digit.
    for (int x = 0; x < 40; ++x)
      for (int y = 0; y < 4; ++y) picture.Set(x, y, DigitColour(x / 4));
    return WritePng("digits.png", picture);
  }

  // The same grid with only the right half of each cell drawn, in white,
  // on black: a picture without alpha, whose black is transparent.
  std::string Outlines() {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 40; ++x) bytes.insert(bytes.end(), 3, x % 4 >= 2 ? 0xFF : 0x00);
    EXPECT_TRUE(test_support::WritePngBytes("outlines.png", 40, 4, false, bytes));
    return "outlines.png";
  }

  // Returns null when loading fails, because ASSERT cannot be used in a function that returns a
  // value; callers check the pointer themselves.
  KGFontDirectDraw* LoadDigits(bool withOutlines = false) {
    KGFont* font = nullptr;
    const std::string digits = Digits();
    const std::string outlines = withOutlines ? Outlines() : "";
    EXPECT_FALSE(engine
                     ->LoadFont(&font, digits.c_str(), withOutlines ? outlines.c_str() : nullptr, 4, 4, KGFontDigits,
                                KGFontFixedWidth, 0)
                     .IsError());
    if (font != nullptr) {
      // The tests call DrawChar directly, without a text area to set these, so the font is made
      // opaque and given a rectangle that reaches the last column and row of the 640 x 480 frame.
      font->SetAlpha(255);
      font->SetClipRect(KRect(0, 0, 639, 479));
    }
    return static_cast<KGFontDirectDraw*>(font);
  }

  // The frame with one character drawn into it.
  platform::ddraw::Pixels FrameWithChar(KGFontDirectDraw* font, char ch, double* x, double y, KGError* error) {
    // The probe's code refers to this call's own parameters, so it must be deleted before
    // returning; a later frame would otherwise draw through references that no longer exist. The
    // character's error goes to the caller through the pointer.
    SceneProbe* probe = AddProbe([&] { *error = font->DrawChar(ch, x, y); });
    platform::ddraw::Pixels frame = Frame();
    engine->DeleteCustomObject(probe);
    return frame;
  }
};

TEST_F(FontTest, PicturesLoadIntoTheFontsReservedSurfacesOrTheFontIsRefused) {
  const std::string digits = Digits();
  const std::string outlines = Outlines();
  // Four columns short of the 40 that ten digits of width 4 need.
  Picture narrow(36, 4, kWhite);
  const std::string wrongSize = WritePng("narrow.png", narrow);
  struct Case {
    std::string name;
    std::string primary;
    std::string secondary;
    // Zero means that no surface is made beforehand. Otherwise one of this width and height 4
    // waits under the font's primary id.
    int premadeWidth;  // of a surface already under the primary id
    std::string message;
    // Whether the first surface is still there after the attempt. A missing second picture leaves
    // it; a first picture that fails to load, or has the wrong size, does not.
    bool primaryKept;
  };
  // Every attempt takes the next font id: 0, 1, 2, 3, 4.
  const Case cases[] = {
      {"font 0 without its first picture", "missing.png", "", 0,
       "Failure to Load a Font's Primary Source Bitmap\nFile: missing.png\nCause: Can't Open Image File\nFile: "
       "missing.png",
       false},
      {"font 1 without its second picture keeps the first", digits, "missing.png", 0,
       "Failure to Load a Font's Secondary Source Bitmap\nFile: missing.png\nCause: Can't Open Image File\nFile: "
       "missing.png",
       true},
      {"font 2 meets a surface too small for the picture", digits, "", 8,
       "Failure to Load a Font's Primary Source Bitmap\nFile: " + digits + "\nCause: Invalid Coordinates\nFile: " +
           digits,
       false},
      {"font 3 has a picture of the wrong size", wrongSize, "", 0,
       "Fixed Width Font's Surface Dimensions Are Invalid\nActual: (36, 4)\nRequired: (40, 4)", false},
      {"font 4 loads both pictures", digits, outlines, 0, "", true},
  };
  // The ids depend on the order of the rows, because a refused font uses up its number as well.
  // Inserting a row in the middle shifts the surface ids that the later ones look at.
  for (int id = 0; id < 5; ++id) {
    const Case& c = cases[id];
    SCOPED_TRACE(c.name);
    const int primaryId = KGFontDirectDraw::PrimarySurfaceId(id);
    if (c.premadeWidth != 0) {
      // The surface is 8 wide and the picture 40, so the copy does not fit. After the refusal this
      // surface is gone too, although the font did not create it.
      ASSERT_FALSE(engine->CreateUserSurface(primaryId, c.premadeWidth, 4).IsError());
    }
    KGFont* font = nullptr;
    const KGError error = engine->LoadFont(&font, c.primary.c_str(), c.secondary.empty() ? nullptr : c.secondary.c_str(),
                                           4, 4, KGFontDigits, KGFontFixedWidth, 0);
    EXPECT_EQ(Message(error), c.message);
    EXPECT_EQ(engine->GetUserSurface(primaryId) != nullptr, c.primaryKept);
    // The one row with an empty message is the one that loads two pictures, so success and a
    // second surface go together here.
    EXPECT_EQ(engine->GetUserSurface(primaryId + 1) != nullptr, c.message.empty());
  }
  auto* loaded = static_cast<KGFontDirectDraw*>(engine->GetFont(4));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetPicture(0), engine->GetUserSurface(KGFontDirectDraw::PrimarySurfaceId(4)));
  EXPECT_EQ(loaded->GetPicture(1), engine->GetUserSurface(KGFontDirectDraw::SecondarySurfaceId(4)));
  EXPECT_FALSE(loaded->PicturesLocked());
  // Loading locks the picture to copy and read it; equal counts show that each of those locks was
  // released.
  EXPECT_EQ(CountsOf(loaded->GetPicture(0)).locks, CountsOf(loaded->GetPicture(0)).unlocks);
}

TEST_F(FontTest, APictureThatCannotBeLockedWhileLoadingRefusesTheFontAndLeavesNoSurface) {
  const std::string digits = Digits();
  const int before = platform::ddraw::CountLive().surfaces;
  KGFont* font = nullptr;
  // The next lock is taken while the first picture is loaded, after its surface has been created,
  // so the surface must be removed again on the way out.
  FailNext(Fault::kLock, DDERR_GENERIC);
  EXPECT_EQ(Message(engine->LoadFont(&font, digits.c_str(), nullptr, 4, 4, KGFontDigits, KGFontFixedWidth, 0)),
            "Failure to Load a Font's Primary Source Bitmap\nFile: " + digits +
                "\nCause: Could Not Lock Surface\nFile: " + digits);
  // A refused load leaves the caller's pointer null, not pointing at a half-built font.
  EXPECT_EQ(font, nullptr);
  EXPECT_EQ(platform::ddraw::CountLive().surfaces, before);
}

TEST_F(FontTest, DeletingAFontRemovesExactlyItsTwoSurfaces) {
  const std::string digits = Digits();
  const std::string outlines = Outlines();
  // Font 7 owns two ids in a row, first and first + 1. The surfaces made on both sides of them
  // belong to others and must outlive the font.
  const int first = KGFontDirectDraw::PrimarySurfaceId(7);
  ASSERT_FALSE(engine->CreateUserSurface(first - 1, 2, 2).IsError());
  ASSERT_FALSE(engine->CreateUserSurface(first + 2, 2, 2).IsError());
  for (bool second : {false, true}) {
    SCOPED_TRACE(second ? "two pictures" : "one picture");
    // Created outside the engine's own list, so the test decides when the destructor runs and can
    // look at the surfaces right after it.
    auto font = std::make_unique<KGFontDirectDraw>();
    font->Set(engine.get(), 7, KGFontDigits, KGFontFixedWidth, 4, 4, 0, second);
    ASSERT_FALSE(font->Load(digits.c_str(), second ? outlines.c_str() : nullptr).IsError());
    EXPECT_NE(engine->GetUserSurface(first), nullptr);
    EXPECT_EQ(engine->GetUserSurface(first + 1) != nullptr, second);
    font.reset();
    EXPECT_EQ(engine->GetUserSurface(first), nullptr);
    // Holds for a font with one picture too: removing a second surface that was never made does no
    // damage to its neighbours.
    EXPECT_EQ(engine->GetUserSurface(first + 1), nullptr);
    EXPECT_NE(engine->GetUserSurface(first - 1), nullptr);
    EXPECT_NE(engine->GetUserSurface(first + 2), nullptr);
  }
}

// One character drawn into a fresh frame, with the position going in, the position coming out and
// the pixels expected on the screen.
struct CharCase {
  std::string name;
  char ch;
  double x;
  double y;
  std::uint32_t colour;  // the first picture's fill, 0 none
  std::string message;
  double advancedX;
  // The glyph's top-left pixel and what it shows, or -1 when nothing shows.
  int left;
  int top;
  std::uint32_t shown;
};

TEST_F(FontTest, DrawCharTruncatesThePositionAdvancesAndRefusesHighCodes) {
  KGFontDirectDraw* font = LoadDigits();
  ASSERT_NE(font, nullptr);
  // In the first row, 10.9 is drawn at column 10 and -0.5 at row 0, not row -1. The advance is
  // added to the untruncated x: 10.9 + 4 = 14.9. Were the cut position stored back, fractions
  // would be lost along a line of text.
  const CharCase cases[] = {
      {"positions truncate toward zero", '1', 10.9, -0.5, 0, "", 14.9, 10, 0, DigitColour(1)},
      {"a fill colour replaces every glyph pixel", '2', 20, 30, 0x00FF0000, "", 24, 20, 30, 0x00FF0000},
      {"a character the font lacks advances by the font width", 'a', 10, 20, 0, "", 14, -1, -1, 0},
      {"a code of 128 or more is refused and does not advance", static_cast<char>(0xC8), 10, 20, 0,
       "Failure to Render a Font Character\nCause: Character Is Invalid", 10, -1, -1, 0},
  };
  for (const CharCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for each row, zero included, so that a fill colour does not carry over from the row
    // before.
    font->SetColor(c.colour, 0);
    double x = c.x;
    KGError error;
    const platform::ddraw::Pixels frame = FrameWithChar(font, c.ch, &x, c.y, &error);
    EXPECT_EQ(Message(error), c.message);
    EXPECT_DOUBLE_EQ(x, c.advancedX);
    if (c.left < 0) {
      // Both rows that show nothing ask for (10, 20), so that is the pixel where a glyph would
      // have appeared.
      EXPECT_EQ(frame.At(10, 20), kClear);
      continue;
    }
    EXPECT_EQ(frame.At(c.left, c.top), c.shown);
    // The glyph is 4 x 4, so its far corner lies 3 further on; the pixels at left - 1 and left + 4
    // must still have the background colour.
    EXPECT_EQ(frame.At(c.left + 3, c.top + 3), c.shown);
    EXPECT_EQ(frame.At(c.left - 1, c.top), kClear);
    EXPECT_EQ(frame.At(c.left + 4, c.top), kClear);
  }
}

// The outlines' glyphs are the right halves of the cells, in white; with a
// colour they take it.
TEST_F(FontTest, ASecondPictureDrawsOverTheFirst) {
  KGFontDirectDraw* font = LoadDigits(true);
  ASSERT_NE(font, nullptr);
  // Zero keeps the picture's own white; the other value tints it. The index 1 given to SetColor
  // addresses the second picture and leaves the digit's colour alone.
  for (std::uint32_t colour : {0u, 0x000000FFu}) {
    SCOPED_TRACE(colour);
    font->SetColor(colour, 1);
    double x = 50;
    KGError error;
    const platform::ddraw::Pixels frame = FrameWithChar(font, '3', &x, 60, &error);
    EXPECT_FALSE(error.IsError());
    // Columns 50 and 51 lie under the outline's black half, which is transparent, so the first
    // picture shows through. In columns 52 and 53 the second picture, drawn later, covers it.
    EXPECT_EQ(frame.At(50, 60), DigitColour(3));
    EXPECT_EQ(frame.At(51, 63), DigitColour(3));
    EXPECT_EQ(frame.At(52, 60), colour == 0 ? kWhite : colour);
    EXPECT_EQ(frame.At(53, 63), colour == 0 ? kWhite : colour);
    EXPECT_DOUBLE_EQ(x, 54);
  }
}

TEST_F(FontTest, AHundredCharactersLockEachPictureOncePerFrame) {
  KGFontDirectDraw* font = LoadDigits(true);
  ASSERT_NE(font, nullptr);
  KGDirectDrawSurface* pictures[2] = {font->GetPicture(0), font->GetPicture(1)};
  // Loading has already locked the pictures, so the frames are measured as differences from here.
  const platform::ddraw::SurfaceCounts before[2] = {CountsOf(pictures[0]), CountsOf(pictures[1])};
  bool lockedWhileDrawing = false;
  AddProbe([&] {
    double x = 0;
    for (int i = 0; i < 100; ++i) font->DrawChar(static_cast<char>('0' + i % 10), &x, 100);
    // Read inside the probe, after the last character: the first character takes the lock and it
    // is held until the frame ends, instead of being taken and released for each glyph.
    lockedWhileDrawing = font->PicturesLocked();
  });
  // A second frame shows that the lock is taken anew, so each picture's count grows by one per
  // frame and not by a hundred.
  for (int frame = 1; frame <= 2; ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_FALSE(engine->DrawFrame().IsError());
    EXPECT_TRUE(lockedWhileDrawing);
    EXPECT_FALSE(font->PicturesLocked());
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(CountsOf(pictures[i]).locks, before[i].locks + frame) << "one lock per picture and frame";
      EXPECT_EQ(CountsOf(pictures[i]).unlocks, before[i].unlocks + frame);
    }
  }
}

TEST_F(FontTest, AFrameThatFailsAfterTheTextStillUnlocksTheFont) {
  KGFontDirectDraw* font = LoadDigits();
  ASSERT_NE(font, nullptr);
  // The character is drawn before the fault is armed, so the font's picture is already locked when
  // the frame fails and has to be released on the error path.
  AddProbe([&] {
    double x = 0;
    font->DrawChar('1', &x, 0);
    // The next lock is the video buffer's, for the copy of the frame.
    FailNext(Fault::kLock, DDERR_GENERIC);
  });
  EXPECT_EQ(Message(engine->DrawFrame()), "Could Not Lock Video Buffer for Sys-to-Vid Blit");
  EXPECT_FALSE(font->PicturesLocked());
  EXPECT_EQ(CountsOf(font->GetPicture(0)).locks, CountsOf(font->GetPicture(0)).unlocks);
}

TEST_F(FontTest, OutsideAFrameNothingIsLockedOrDrawn) {
  KGFontDirectDraw* font = LoadDigits();
  ASSERT_NE(font, nullptr);
  const platform::ddraw::SurfaceCounts before = CountsOf(font->GetPicture(0));
  // Stays at 5 after the refusal: a character that is not drawn for want of a back buffer does not
  // advance.
  double x = 5;
  EXPECT_EQ(Message(font->DrawChar('1', &x, 5)), "Failure to Render a Font Character\nCause: The Back Buffer Is Not Locked");
  EXPECT_DOUBLE_EQ(x, 5);
  EXPECT_EQ(CountsOf(font->GetPicture(0)).locks, before.locks);
}

TEST_F(FontTest, APictureThatCannotBeLockedIsTriedAgainAtTheNextCharacter) {
  KGFontDirectDraw* font = LoadDigits();
  ASSERT_NE(font, nullptr);
  std::string first, second;
  // Shared by both attempts. The failed one leaves it at 0, so the second draws at column 0 and
  // moves it to 4.
  double x = 0;
  AddProbe([&] {
    // The fault covers a single lock. The font must not remember the failure, or the second
    // character of the same frame would be refused as well.
    FailNext(Fault::kLock, DDERR_GENERIC);
    first = Message(font->DrawChar('1', &x, 0));
    second = Message(font->DrawChar('1', &x, 0));
  });
  const platform::ddraw::Pixels frame = Frame();
  EXPECT_EQ(first, "Failed to Lock Font's Primary Source Surface");
  EXPECT_EQ(second, "");
  EXPECT_DOUBLE_EQ(x, 4) << "only the drawn character advances";
  EXPECT_EQ(frame.At(0, 0), DigitColour(1));
}

TEST_F(FontTest, AFontWhosePictureWasRemovedDrawsNothing) {
  KGFontDirectDraw* font = LoadDigits();
  ASSERT_NE(font, nullptr);
  // Takes the surface away behind the font's back; the font object stays, and DrawChar has to
  // notice that its picture is gone before reading from it.
  ASSERT_FALSE(engine->RemoveUserSurface(KGFontDirectDraw::PrimarySurfaceId(font->GetID())).IsError());
  double x = 10;
  KGError error;
  const platform::ddraw::Pixels frame = FrameWithChar(font, '1', &x, 10, &error);
  EXPECT_EQ(Message(error), "Failure to Render a Font Character\nCause: Font Has Not Been Successfully Loaded");
  EXPECT_EQ(frame.At(10, 10), kClear);
  EXPECT_DOUBLE_EQ(x, 10);
}

// With padding after every row the stand-in sees a write one column past
// the frame buffer's right edge; the rows above and below are guarded too.
class FontClipTest : public FontTest {
 protected:
  void SetUp() override {
    platform::ddraw::RestoreDefaultDriver();
    platform::ddraw::Driver().extraRowPadding = 16;
    FontTest::SetUp();
  }
};

TEST_F(FontClipTest, AClipRightOfZeroDrawsTheWholeGlyphButOnlyInsideTheFrameBuffer) {
  KGFontDirectDraw* font = LoadDigits();
  ASSERT_NE(font, nullptr);
  // The right edge of 0.7 is cut to zero, which switches the whole rectangle off. The glyph at
  // (10, 20) is left of 100 and above 100, yet it is drawn in full.
  font->SetClipRect(KRect(100, 100, 0.7, 200));
  double x = 10;
  KGError error;
  platform::ddraw::Pixels frame = FrameWithChar(font, '1', &x, 20, &error);
  EXPECT_EQ(frame.At(10, 20), DigitColour(1)) << "outside the other three edges";
  EXPECT_EQ(frame.At(13, 23), DigitColour(1));
  // Two columns and two rows of the 4 x 4 glyph still fit, ending at (639, 479); the rest must be
  // cut by the frame buffer's own limits.
  x = 638;
  frame = FrameWithChar(font, '1', &x, 478, &error);
  EXPECT_EQ(frame.At(638, 478), DigitColour(1));
  EXPECT_EQ(frame.At(639, 479), DigitColour(1));
}

// The text area's own rectangle runs from row -10; drawn outside any
// viewport, one without a size clips to (0, 0, 640, 480), a column and a row
// beyond the frame buffer.
TEST_F(FontClipTest, TextAreasReachingOffTheScreenWriteOnlyInsideTheFrameBuffer) {
  KGFontDirectDraw* font = LoadDigits();
  ASSERT_NE(font, nullptr);
  // Two glyphs start at (10, -2). Their rows -2 and -1 fall above the screen and rows 0 and 1
  // show, across columns 10 to 17; row 2 is already background.
  KGTextArea* above = nullptr;
  ASSERT_FALSE(engine
                   ->CreateTextArea(&above, KGTextAreaOneLinePerRow, KGTextAreaAlignLeft, KGTextAreaAlignTop,
                                    font->GetID(), 0, KGBindNoneNotOnTop, KGBindNoneOnTop, 10, -2, "11", 0, 255, 10,
                                    -10, 100, 20, 0, 0, 0)
                   .IsError());
  // The glyph starts at (637, 477), so three of its four columns and rows fit. The area is given
  // no size, so its clip rectangle does not stop the fourth and the frame buffer has to.
  KGTextArea* corner = nullptr;
  ASSERT_FALSE(engine
                   ->CreateTextArea(&corner, KGTextAreaOneLinePerRow, KGTextAreaAlignLeft, KGTextAreaAlignTop,
                                    font->GetID(), KGBindNoneNotOnTop, KGBindNoneOnTop, KGBindNoneOnTop, 637, 477, "2",
                                    0, 255, 0, 0, 0, 0, 0, 0, 0)
                   .IsError());
  const platform::ddraw::Pixels frame = Frame();
  EXPECT_EQ(frame.At(10, 0), DigitColour(1)) << "the glyph's rows on the screen";
  EXPECT_EQ(frame.At(17, 1), DigitColour(1));
  EXPECT_EQ(frame.At(10, 2), kClear);
  EXPECT_EQ(frame.At(637, 477), DigitColour(2));
  EXPECT_EQ(frame.At(639, 479), DigitColour(2));
}

class OverlayTest : public SceneTest {
 protected:
  // The id of the user surface that SetUp fills and that MakeOverlay cuts from.
  static constexpr int kSurface = 3;

  // A 40 x 20 opaque picture whose pixel (x, y) is (255, x, y, 0x40).
  static std::uint32_t SourcePixel(int x, int y) {
    // Red holds the column and green the row, so a pixel on the screen tells where it came from:
    // (10, 5) reads 0xFF0A0540. A cut that is off by one shows up as another colour.
    return 0xFF000040u | static_cast<std::uint32_t>(x) << 16 | static_cast<std::uint32_t>(y) << 8;
  }

  void SetUp() override {
    SceneTest::SetUp();
    Picture picture(40, 20);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) picture.Set(x, y, SourcePixel(x, y));
    ASSERT_FALSE(engine->LoadBitmapToSurface(WritePng("source.png", picture).c_str(), kSurface, 0, 0, 0xFFFFFFFF)
                     .IsError());
  }

  // In viewport 0, or outside any viewport.
  KGOverlay* MakeOverlay(int sourceX, int sourceY, int width, int height, double x, double y,
                         bool inViewPort = true) {
    // Filled in by the engine, which keeps the overlay. It stays null on failure, and callers
    // check for that.
    KGOverlay* overlay = nullptr;
    const KGError error =
        engine->CreateOverlay(&overlay, inViewPort ? 0 : KGBindNoneNotOnTop,
                              inViewPort ? KGBindNoneNotOnTop : KGBindNoneOnTop, KGBindNoneOnTop, kSurface, sourceX,
                              sourceY, width, height, 0, false);
    EXPECT_FALSE(error.IsError()) << Message(error);
    if (overlay != nullptr) overlay->SetLocation(x, y);
    return overlay;
  }
};

// One Load call: the surface id, the rectangle to cut from it and the message expected.
struct OverlayLoadCase {
  std::string name;
  int surface;
  int sourceX;
  int sourceY;
  int width;
  int height;
  std::string message;
};

TEST_F(OverlayTest, LoadKeepsTheSurfaceAndRectangleAndRefusesThoseOutsideIt) {
  // The surface is 40 x 20. A left edge of 30 with a width of 10 ends exactly at 40 and is
  // accepted; 31 would end at 41 and is refused. Negative origins and empty sizes are refused with
  // the same message.
  const OverlayLoadCase cases[] = {
      {"ending at the surface's right edge", kSurface, 30, 0, 10, 20, ""},
      {"ending at its bottom edge", kSurface, 0, 19, 40, 1, ""},
      {"one column past it", kSurface, 31, 0, 10, 20, "Overlay Source Coordinates Are Invalid"},
      {"left of it", kSurface, -1, 0, 10, 20, "Overlay Source Coordinates Are Invalid"},
      {"above it", kSurface, 0, -1, 10, 10, "Overlay Source Coordinates Are Invalid"},
      {"no width", kSurface, 0, 0, 0, 20, "Overlay Source Coordinates Are Invalid"},
      {"no height", kSurface, 0, 0, 10, 0, "Overlay Source Coordinates Are Invalid"},
      {"a surface that does not exist", 99, 2, 3, 10, 10, "Couldn't Find Overlay Source Surface"},
  };
  for (const OverlayLoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Built directly and not through the engine, so the object is still there to be questioned
    // after a refused Load.
    auto overlay = std::make_unique<KGOverlayDirectDraw>(engine.get(), 500);
    EXPECT_EQ(Message(overlay->Load(0, KGBindNoneNotOnTop, KGBindNoneOnTop, c.surface, c.sourceX, c.sourceY, c.width,
                                    c.height, 0, false)),
              c.message);
    // Holds for refused rows too: the source is recorded even when the rectangle is bad. For the
    // id 99 both sides are null.
    EXPECT_EQ(overlay->GetSourceSurface(), engine->GetUserSurface(c.surface));
    EXPECT_EQ(overlay->GetSourceX(), c.sourceX);
    EXPECT_EQ(overlay->GetSourceY(), c.sourceY);
  }
}

TEST_F(OverlayTest, TheAlphaFadesThePictureAndZeroDrawsNothing) {
  KGOverlay* overlay = MakeOverlay(0, 0, 40, 20, 100, 50);
  ASSERT_NE(overlay, nullptr);
  struct Case {
    std::string name;
    std::uint8_t alpha;
    std::uint32_t shown;
  };
  // Weights 128 and 127 over 256: red (0 x 128 + 0x20 x 127) / 256 = 15,
  // green 23, blue (0x40 x 128 + 0x40 x 127) / 256 = 63; the alpha byte 0.
  const Case cases[] = {{"opaque: an exact copy", 255, SourcePixel(0, 0)},
                        {"half", 128, 0x000F173F},
                        {"none: nothing drawn", 0, kClear}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    overlay->SetAlpha(c.alpha);
    // The same overlay is drawn again with another alpha, so its state has to be marked stale for
    // the next frame to take the new value.
    overlay->InvalidateState();
    EXPECT_EQ(Frame().At(100, 50), c.shown);
  }
  // The loop ends with alpha 0, so this call still sees the invisible overlay and needs no frame
  // around it.
  EXPECT_FALSE(overlay->Draw()) << "alpha 0 answers false";
}

TEST_F(OverlayTest, TheColourFillsTheDrawnPixels) {
  KGOverlay* overlay = MakeOverlay(0, 0, 40, 20, 100, 50);
  ASSERT_NE(overlay, nullptr);
  overlay->SetColor(0x0000FF00);
  overlay->InvalidateState();
  const platform::ddraw::Pixels frame = Frame();
  // The colour as the overlay's state interpolates it.
  const std::uint32_t drawn = KGOverlay::CurState.GetColor();
  EXPECT_EQ(drawn & 0xFFFF00FF, 0u);
  // Interpolation may fall a little short of the 0xFF asked for, so a bright green is accepted
  // here and the pixels are compared with the colour actually used.
  EXPECT_GE(drawn, 0x0000F000u);
  EXPECT_EQ(frame.At(100, 50), drawn);
  // The last pixel of the 40 x 20 picture, at 100 + 39 and 50 + 19.
  EXPECT_EQ(frame.At(139, 69), drawn);
}

// The location is in screen pixels; the viewport from (100, 100) to
// (299, 199) only clips.
TEST_F(OverlayTest, TheViewportClipsAnOverlayPlacedOnTheScreen) {
  ShowLevelIn(RECT{100, 100, 299, 199});
  // Starts 10 columns left of the viewport and 5 rows above it, so the viewport's corner shows
  // source pixel (10, 5). The picture itself is not moved: its last pixel lands at 90 + 39 = 129
  // and 95 + 19 = 114.
  KGOverlay* overlay = MakeOverlay(0, 0, 40, 20, 90, 95);
  ASSERT_NE(overlay, nullptr);
  const platform::ddraw::Pixels frame = Frame();
  EXPECT_EQ(frame.At(100, 100), SourcePixel(10, 5));
  EXPECT_EQ(frame.At(129, 114), SourcePixel(39, 19));
  // One pixel to the left of the viewport and one above it; the overlay covers both places, but
  // clipping keeps them clear.
  EXPECT_EQ(frame.At(99, 100), kClear);
  EXPECT_EQ(frame.At(100, 99), kClear);
}

TEST_F(OverlayTest, TwentyOverlaysOnOneSurfaceLockItOncePerFrame) {
  // Overlay i cuts a 10 x 10 piece starting at source column i and sits at screen column 10 x i.
  // The last lands at 190 and shows column 19, which proves that the shared lock still serves the
  // final one.
  for (int i = 0; i < 20; ++i) ASSERT_NE(MakeOverlay(i, 0, 10, 10, 10.0 * i, 0), nullptr);
  KGDirectDrawSurface* source = engine->GetUserSurface(kSurface);
  const platform::ddraw::SurfaceCounts before = CountsOf(source);
  const platform::ddraw::Pixels frame = Frame();
  // Counted as a difference, because loading the picture may have locked the surface before.
  EXPECT_EQ(CountsOf(source).locks, before.locks + 1);
  EXPECT_EQ(CountsOf(source).unlocks, before.unlocks + 1);
  EXPECT_EQ(frame.At(190, 0), SourcePixel(19, 0)) << "the last overlay";
}

TEST_F(OverlayTest, AnOverlayWhoseSurfaceWasRemovedDrawsNothing) {
  KGOverlay* overlay = MakeOverlay(0, 0, 40, 20, 100, 50);
  ASSERT_NE(overlay, nullptr);
  // Proves that the overlay was visible first, so the background colour in the later frames comes
  // from the removal.
  ASSERT_EQ(Frame().At(100, 50), SourcePixel(0, 0));
  ASSERT_FALSE(engine->RemoveUserSurface(kSurface).IsError());
  EXPECT_EQ(Frame().At(100, 50), kClear);
  // A new surface under the id is not the overlay's.
  ASSERT_FALSE(engine->CreateUserSurface(kSurface, 40, 20).IsError());
  EXPECT_EQ(Frame().At(100, 50), kClear);
}

class OverlayClipTest : public OverlayTest {
 protected:
  void SetUp() override {
    platform::ddraw::RestoreDefaultDriver();
    platform::ddraw::Driver().extraRowPadding = 16;
    OverlayTest::SetUp();
  }
};

TEST_F(OverlayClipTest, OutsideAnyViewportTheFrameBufferAloneClips) {
  // Starts at (630, 470), so ten columns and ten rows fit and the corner pixel (639, 479) shows
  // source (9, 9).
  ASSERT_NE(MakeOverlay(0, 0, 40, 20, 630, 470, false), nullptr);
  // Starts above and to the left of the screen: its first 30 columns and 15 rows are cut, pixel
  // (0, 0) shows source (30, 15), and the picture ends at (9, 4).
  ASSERT_NE(MakeOverlay(0, 0, 40, 20, -30, -15, false), nullptr);
  const platform::ddraw::Pixels frame = Frame();
  EXPECT_EQ(frame.At(639, 479), SourcePixel(9, 9));
  EXPECT_EQ(frame.At(0, 0), SourcePixel(30, 15));
  EXPECT_EQ(frame.At(9, 4), SourcePixel(39, 19));
  EXPECT_EQ(frame.At(10, 5), kClear);
}

}  // namespace
}  // namespace ddraw_engine_test
