// Text areas through the headless back end: line editing, escape sequences
// and their editing, the three layouts with columns, alignment, leading and
// kerning, clipping and interpolation, checked against the recorded draws.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/KGTextArea.h"
#include "tests/engine/core/HeadlessEngine.h"
#include "tests/support/case_names.h"

namespace {

using namespace headless;

// T and N are binding values, not ids of real view ports, levels or layers. Error messages print
// them as unsigned numbers: T appears as 4294967295 and N as 4294967294 in the bind failure that
// CreationFailuresUseUpTheirIds expects.
constexpr std::uint32_t T = KGBindNoneOnTop;
constexpr std::uint32_t N = KGBindNoneNotOnTop;
// The top byte is zero on purpose. Make passes the colour with 0xFF in that byte, and the tests
// expect the area to report and draw it without the byte.
constexpr std::uint32_t kDefaultColor = 0x00102030;
constexpr std::uint8_t kDefaultAlpha = 200;

// Building a std::string from a null pointer is undefined, so an error without a message becomes
// the text "<null>".
std::string MessageOf(const KGError& error) {
  return error.GetErrorMessage() != nullptr ? error.GetErrorMessage() : "<null>";
}

// The defaults give an area at the origin, anchored left and top, in the first loaded font and
// bound to no view port. A clip width and height of zero mean it has no clip rectangle of its own.
struct AreaSettings {
  KGTextAreaType type = KGTextAreaOneLinePerRow;
  KGTextAreaAlign horz = KGTextAreaAlignLeft;
  KGTextAreaAlign vert = KGTextAreaAlignTop;
  int fontId = 0;
  std::uint32_t viewPort = T, level = T, layer = T;
  double x = 0, y = 0;
  const char* text = nullptr;
  double clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
  double kerning = 0, leading = 0;
};

class TextAreaTest : public ::testing::Test {
 protected:
  // The load order fixes the font ids the tests rely on: "cells" gets 0 with 10 by 12 characters,
  // "tall" gets 1 with 6 by 20. The view port has id 3 and its corner at (10, 20), which is added
  // to the position of an area bound to it. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    ASSERT_FALSE(engine.Start().IsError());
    KGFont* font = nullptr;
    ASSERT_FALSE(engine.LoadFont(&font, "cells", nullptr, 10, 12, KGFontPrintable, KGFontFixedWidth, 0).IsError());
    ASSERT_FALSE(engine.LoadFont(&font, "tall", nullptr, 6, 20, KGFontPrintable, KGFontFixedWidth, 0).IsError());
    viewPort = engine.AddViewPort(3, RECT{10, 20, 329, 259});
  }

  KGTextArea* Make(const AreaSettings& s) {
    KGTextArea* area = nullptr;
    const KGError error =
        engine.CreateTextArea(&area, s.type, s.horz, s.vert, s.fontId, s.viewPort, s.level, s.layer, s.x, s.y, s.text,
                              0, kDefaultAlpha, s.clipX, s.clipY, s.clipWidth, s.clipHeight, s.kerning, s.leading,
                              0xFF000000 | kDefaultColor);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so does not compile in
    // a function that returns a pointer.
    EXPECT_FALSE(error.IsError()) << MessageOf(error);
    return area;
  }

  KGTextArea* MakeWithLines(const std::vector<const char*>& lines, AreaSettings s = AreaSettings()) {
    KGTextArea* area = Make(s);
    // The unformatted setter keeps percent signs in the test data literal. A null entry still
    // creates its line, which LinesOf then reports as "<null>".
    for (std::size_t i = 0; i < lines.size(); ++i) area->SetTextUnformatted(static_cast<int>(i), lines[i]);
    return area;
  }

  std::vector<DrawRecord> DrawOf(KGTextArea* area) {
    // The record accumulates over draws, so it is emptied first and the result holds this area's
    // characters alone. The engine keeps the same record afterwards, and some tests read
    // engine.draws right after this call.
    engine.draws.clear();
    area->Draw();
    return engine.draws;
  }

  static std::vector<std::string> LinesOf(KGTextArea* area) {
    std::vector<std::string> lines;
    for (int i = 0; i < area->GetNumTextLines(); ++i) {
      // An empty line is stored as a null text, not as "". The marker lets the expected lists tell
      // the two apart.
      lines.push_back(area->GetText(i) != nullptr ? area->GetText(i) : "<null>");
    }
    return lines;
  }

  static std::string Chars(const std::vector<DrawRecord>& draws) {
    std::string chars;
    for (const DrawRecord& r : draws) chars += r.ch;
    return chars;
  }

  // GoogleTest builds a new fixture for each test, so fonts, ids, time and recorded draws start
  // afresh every time.
  HeadlessEngine engine;
  HeadlessViewPort* viewPort = nullptr;
};

struct SetTextCase {
  const char* name;
  std::vector<const char*> before;
  int line;
  const char* text;
  // Compared with the result of LinesOf, so an empty line is written here as "<null>".
  std::vector<std::string> after;
};

// GoogleTest finds this overload through argument-dependent lookup when it prints a parameter.
// Without it a failure would show the struct as raw bytes.
void PrintTo(const SetTextCase& c, std::ostream* os) { *os << c.name; }

class SetTextTest : public TextAreaTest, public ::testing::WithParamInterface<SetTextCase> {};

TEST_P(SetTextTest, SplitsAtNewlinesAndPadsWithEmptyLines) {
  KGTextArea* area = MakeWithLines(GetParam().before);
  // The text goes in as an argument of "%s", so the newlines to split at come from the formatted
  // result and not from the format string.
  area->SetText(GetParam().line, "%s", GetParam().text);
  EXPECT_EQ(LinesOf(area), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetTextTest,
    ::testing::Values(SetTextCase{"FourPieces", {}, 0, "P\nQ\n\nR", {"P", "Q", "<null>", "R"}},
                      SetTextCase{"PastTheEnd", {"A", "B"}, 5, "X", {"A", "B", "<null>", "<null>", "<null>", "X"}},
                      SetTextCase{"EmptyText", {"A", "B", "C"}, 1, "", {"A", "<null>", "C"}},
                      SetTextCase{"TrailingNewline", {}, 0, "A\n", {"A"}},
                      SetTextCase{"LeadingNewline", {}, 0, "\nB", {"<null>", "B"}},
                      SetTextCase{"ReplacesAndExtends", {"A", "B", "C"}, 1, "x\ny\nz", {"A", "x", "y", "z"}},
                      SetTextCase{"EmptyPastTheEnd", {"A"}, 2, "", {"A", "<null>", "<null>"}}),
    test_support::ByPrintedCase());

TEST_F(TextAreaTest, TextFromElsewhereIsNeverAFormat) {
  AreaSettings s;
  // The creation text turns "%%" into "%" but leaves "%s" as it stands, so no argument is ever
  // read for it.
  s.text = "50%% off %s";
  KGTextArea* area = Make(s);
  EXPECT_STREQ(area->GetText(0), "50% off %s");
  area->SetTextUnformatted(1, "%s%n%x");
  EXPECT_STREQ(area->GetText(1), "%s%n%x");
  area->AppendTextUnformatted(1, "%d");
  EXPECT_STREQ(area->GetText(1), "%s%n%x%d");
  area->SetText(2, "%03d pts", 7);
  EXPECT_STREQ(area->GetText(2), "007 pts");
}

TEST_F(TextAreaTest, AppendTextNeedsAnExistingLineAndDoesNotSplit) {
  KGTextArea* area = MakeWithLines({"A", nullptr});
  area->AppendText(0, "%s", "b\nc");
  area->AppendText(1, "x");
  area->AppendText(2, "y");
  EXPECT_EQ(LinesOf(area), (std::vector<std::string>{"Ab\nc", "x"}));
}

TEST_F(TextAreaTest, DeleteAndClearText) {
  KGTextArea* area = MakeWithLines({"A", "B", "C", "D"});
  // Removes C alone, and D moves up to index 2. The count of lines is then three, which is the
  // state in which the next delete is refused.
  EXPECT_TRUE(area->DeleteText(2, 0));
  EXPECT_EQ(LinesOf(area), (std::vector<std::string>{"A", "B", "D"}));
  EXPECT_FALSE(area->DeleteText(1, 5));
  area->ClearText();
  EXPECT_EQ(area->GetNumTextLines(), 0);
  EXPECT_EQ(area->GetNumRows(), 0);
  // With no lines left there is nothing to draw, and Draw reports that by returning false.
  EXPECT_FALSE(area->Draw());
}

struct EscapeCase {
  const char* name;
  std::vector<const char*> lines;
  // Every character drawn, in order. Escape sequences must not show up here, whether they were
  // applied or ignored.
  std::string chars;
  // Of the last character drawn.
  int fontId;
  std::uint32_t color0, color1;
  std::uint8_t alpha;
  double x;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class EscapeTest : public TextAreaTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeTest, ChangeTheDrawingStateOfTheTextThatFollows) {
  const EscapeCase& c = GetParam();
  const std::vector<DrawRecord> draws = DrawOf(MakeWithLines(c.lines));
  // Must stop the test, since back() on an empty vector is undefined.
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(Chars(draws), c.chars);
  const DrawRecord& last = draws.back();
  EXPECT_EQ(last.id, c.fontId);
  EXPECT_EQ(last.color0, c.color0);
  EXPECT_EQ(last.color1, c.color1);
  EXPECT_EQ(last.alpha, c.alpha);
  EXPECT_DOUBLE_EQ(last.x, c.x);
}

// Eight colour digits start with the slot: 01FF0000 sets color1 to FF0000 and leaves color0 alone,
// while six digits set color0. Any other length is ignored, and a digit that is not hexadecimal
// counts as 0, so ZZ00fF gives 0000FF. A value out of range or an unknown font keeps the current
// state. Sequences take no width: the "o" of "Go" stays at x 10, or at 6 in font 1. In "a^K2^b"
// the b lands at 10 + 2 = 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeTest,
    ::testing::Values(EscapeCase{"Plain", {"Go"}, "Go", 0, kDefaultColor, 0, kDefaultAlpha, 10},
                      EscapeCase{"SixDigitColor", {"^C00FF00^Go"}, "Go", 0, 0x00FF00, 0, kDefaultAlpha, 10},
                      EscapeCase{"SecondSlot", {"^C01FF0000^Go"}, "Go", 0, kDefaultColor, 0xFF0000, kDefaultAlpha, 10},
                      EscapeCase{"EightDigitsFirstSlot", {"^C00ABCDEF^Go"}, "Go", 0, 0xABCDEF, 0, kDefaultAlpha, 10},
                      EscapeCase{"FiveDigitsIgnored", {"^C12345^Go"}, "Go", 0, kDefaultColor, 0, kDefaultAlpha, 10},
                      EscapeCase{"NonHexIsZero", {"^CZZ00fF^Go"}, "Go", 0, 0x0000FF, 0, kDefaultAlpha, 10},
                      EscapeCase{"AlphaOutOfRange", {"^A300^Go"}, "Go", 0, kDefaultColor, 0, kDefaultAlpha, 10},
                      EscapeCase{"AlphaZero", {"^A0^Go"}, "Go", 0, kDefaultColor, 0, 0, 10},
                      EscapeCase{"Font", {"^F1^Go"}, "Go", 1, kDefaultColor, 0, kDefaultAlpha, 6},
                      EscapeCase{"UnknownFont", {"^F9^Go"}, "Go", 0, kDefaultColor, 0, kDefaultAlpha, 10},
                      EscapeCase{"Kerning", {"a^K2^b"}, "ab", 0, kDefaultColor, 0, kDefaultAlpha, 12},
                      EscapeCase{"UnknownCodeIgnored", {"^Zxx^ab"}, "ab", 0, kDefaultColor, 0, kDefaultAlpha, 10},
                      EscapeCase{"UnclosedIsNotApplied", {"Go^A5"}, "Go", 0, kDefaultColor, 0, kDefaultAlpha, 10},
                      EscapeCase{"CarriesAcrossLines", {"^A7^^C0000FF^x", "y"}, "xy", 0, 0x0000FF, 0, 7, 0}),
    test_support::ByPrintedCase());

TEST_F(TextAreaTest, ClearingEscapesByCode) {
  KGTextArea* area = MakeWithLines({"^C00FF00^Go ^A10^on", nullptr, "^F1^x^K3^"});
  // The code limits the removal to colour sequences, so the alpha sequence in the same line
  // survives.
  EXPECT_TRUE(area->ClearEscapeSequence(0, 0, 'C'));
  EXPECT_STREQ(area->GetText(0), "Go ^A10^on");
  area->ClearAllEscapeSequences();
  EXPECT_EQ(LinesOf(area), (std::vector<std::string>{"Go on", "<null>", "x"}));
  EXPECT_FALSE(area->ClearEscapeSequence(-1, 0, 0));
  EXPECT_FALSE(area->ClearEscapeSequence(2, 3, 0));
  EXPECT_TRUE(area->ClearEscapeSequence(2, 1, 0));
}

TEST_F(TextAreaTest, InsertingEscapes) {
  KGTextArea* area = MakeWithLines({"Go", nullptr});
  // A position past the end and a negative one both append, so the two calls build "Go^A1^^A2^".
  // Position 1 then falls between G and o. On a null line, any position given yields just the
  // sequence.
  EXPECT_TRUE(area->InsertEscapeSequence(0, 99, "^A1^"));
  EXPECT_TRUE(area->InsertEscapeSequence(0, -1, "^A2^"));
  EXPECT_TRUE(area->InsertEscapeSequence(0, 1, area->ColorToEscapeSequence(0xFF00)));
  EXPECT_STREQ(area->GetText(0), "G^C00FF00^o^A1^^A2^");
  EXPECT_TRUE(area->InsertEscapeSequence(1, 5, "^A3^"));
  EXPECT_STREQ(area->GetText(1), "^A3^");
  EXPECT_FALSE(area->InsertEscapeSequence(0, 0, ""));
  EXPECT_FALSE(area->InsertEscapeSequence(2, 0, "^A3^"));
  EXPECT_FALSE(area->InsertEscapeSequence(0, 0, nullptr));
}

// A negative font id is raised to 0, and the largest int must fit with all its ten digits. A
// colour whose top byte is zero is written with six digits, otherwise with eight, matching the two
// forms that EscapeTest reads back.
TEST_F(TextAreaTest, EscapeBuilders) {
  KGTextArea* area = Make(AreaSettings());
  EXPECT_STREQ(area->FontToEscapeSequence(-3), "^F0^");
  EXPECT_STREQ(area->FontToEscapeSequence(2147483647), "^F2147483647^");
  EXPECT_STREQ(area->ColorToEscapeSequence(0x00ABCDEF), "^CABCDEF^");
  EXPECT_STREQ(area->ColorToEscapeSequence(0x01000000), "^C01000000^");
  EXPECT_STREQ(area->ColorToEscapeSequence(0xFFFFFFFF), "^CFFFFFFFF^");
  EXPECT_STREQ(area->AlphaToEscapeSequence(255), "^A255^");
}

struct Glyph {
  char ch;
  double x, y;
};

struct LayoutCase {
  const char* name;
  AreaSettings settings;
  std::vector<const char*> lines;
  // One entry per drawn character, in drawing order; the test compares the count before it
  // compares positions.
  std::vector<Glyph> glyphs;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LayoutTest : public TextAreaTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, PlacesEveryCharacter) {
  KGTextArea* area = MakeWithLines(GetParam().lines, GetParam().settings);
  // The column count comes first, because SetColumn on a column that does not exist changes
  // nothing. In the Columns case "abc" ends at 200 and so starts at 170, and "d" starts at 220.
  // The block is then moved so that its left edge lies on the area's x of 0, which puts them at 0
  // and 50. The shorter "a" of the second row starts at 190 and lands at 20.
  if (GetParam().settings.type == KGTextAreaColumns) {
    area->SetNumColumns(2);
    area->SetColumn(0, KGTextAreaAlignRight, 200);
    area->SetColumn(1, KGTextAreaAlignLeft, 220);
  }
  const std::vector<DrawRecord> draws = DrawOf(area);
  ASSERT_EQ(draws.size(), GetParam().glyphs.size());
  for (std::size_t i = 0; i < draws.size(); ++i) {
    EXPECT_EQ(draws[i].ch, GetParam().glyphs[i].ch) << i;
    EXPECT_DOUBLE_EQ(draws[i].x, GetParam().glyphs[i].x) << i;
    EXPECT_DOUBLE_EQ(draws[i].y, GetParam().glyphs[i].y) << i;
  }
}

AreaSettings With(KGTextAreaType type, KGTextAreaAlign horz, KGTextAreaAlign vert, double x, double y,
                  double kerning = 0, double leading = 0, std::uint32_t viewPortId = T) {
  AreaSettings s;
  s.type = type;
  s.horz = horz;
  s.vert = vert;
  s.x = x;
  s.y = y;
  s.kerning = kerning;
  s.leading = leading;
  s.viewPort = viewPortId;
  // An area on a view port takes N as its level, one bound to the engine takes T. The layer keeps
  // its default T in both cases.
  s.level = viewPortId == T ? T : N;
  return s;
}

constexpr KGTextAreaType kOne = KGTextAreaOneLinePerRow;
constexpr KGTextAreaType kTwo = KGTextAreaTwoLinesPerRow;
// One enum serves both axes. It tells which edge or middle of the text lies on x or y: "ab" is 20
// wide, so with x 100 it starts at 80 when aligned right and at 90 when centred.
constexpr KGTextAreaAlign kLeft = KGTextAreaAlignLeft;
constexpr KGTextAreaAlign kRight = KGTextAreaAlignRight;
constexpr KGTextAreaAlign kCenter = KGTextAreaAlignCenter;
constexpr KGTextAreaAlign kTop = KGTextAreaAlignTop;
constexpr KGTextAreaAlign kBottom = KGTextAreaAlignBottom;

// Characters advance by 10 plus kerning, rows by 12 plus leading. An empty line has no height but
// still adds its leading, so b lands at 12 + 3 + 3 = 18. Aligned to the bottom, two rows are 24
// high and start at 100 - 24 = 76. With two lines per row and left alignment, the second line
// follows straight after the first: "ab" with kerning 1 takes 22, where c starts. On the view
// port, (5, 5) becomes (15, 25).
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutTest,
    ::testing::Values(
        LayoutCase{"Kerning", With(kOne, kLeft, kTop, 5, 7, 2), {"abc"}, {{'a', 5, 7}, {'b', 17, 7}, {'c', 29, 7}}},
        LayoutCase{"Leading", With(kOne, kLeft, kTop, 0, 0, 0, 3), {"a", "b"}, {{'a', 0, 0}, {'b', 0, 15}}},
        LayoutCase{"EmptyLineAddsOnlyLeading",
                   With(kOne, kLeft, kTop, 0, 0, 0, 3),
                   {"a", nullptr, "b"},
                   {{'a', 0, 0}, {'b', 0, 18}}},
        LayoutCase{"RightAligned",
                   With(kOne, kRight, kTop, 100, 0),
                   {"ab", "abcd"},
                   {{'a', 80, 0}, {'b', 90, 0}, {'a', 60, 12}, {'b', 70, 12}, {'c', 80, 12}, {'d', 90, 12}}},
        LayoutCase{"Centred", With(kOne, kCenter, kCenter, 100, 100), {"ab"}, {{'a', 90, 94}, {'b', 100, 94}}},
        LayoutCase{"Bottom", With(kOne, kLeft, kBottom, 0, 100), {"a", "b"}, {{'a', 0, 76}, {'b', 0, 88}}},
        LayoutCase{"TwoLinesPerRow",
                   With(kTwo, kLeft, kTop, 0, 0, 1),
                   {"ab", "c", "d"},
                   {{'a', 0, 0}, {'b', 11, 0}, {'c', 22, 0}, {'d', 0, 12}}},
        LayoutCase{"OnAViewPort", With(kOne, kLeft, kTop, 5, 5, 0, 0, 3), {"a"}, {{'a', 15, 25}}},
        LayoutCase{"Columns",
                   With(KGTextAreaColumns, kLeft, kTop, 0, 0),
                   {"abc", "d", "a", "de"},
                   {{'a', 0, 0}, {'b', 10, 0}, {'c', 20, 0}, {'d', 50, 0}, {'a', 20, 12}, {'d', 50, 12}, {'e', 60, 12}}}),
    test_support::ByPrintedCase());

// Rows are rounded up: three lines in pairs make 2 rows, and seven lines in three columns make 3.
// A column count of 0 is raised to 1.
TEST_F(TextAreaTest, RowCountsPerLayout) {
  AreaSettings two = With(kTwo, kLeft, kTop, 0, 0);
  EXPECT_EQ(MakeWithLines({"L1", "R1", "L2"}, two)->GetNumRows(), 2);
  KGTextArea* columns = MakeWithLines({"a", "b", "c", "d", "e", "f", "g"}, With(KGTextAreaColumns, kLeft, kTop, 0, 0));
  columns->SetNumColumns(3);
  EXPECT_EQ(columns->GetNumRows(), 3);
  columns->SetNumColumns(0);
  EXPECT_EQ(columns->GetNumColumns(), 1);
  EXPECT_EQ(MakeWithLines({"a", "b"})->GetNumRows(), 2);
}

TEST_F(TextAreaTest, SetColumnForEveryColumn) {
  KGTextArea* area = MakeWithLines({"a", "b", "c"}, With(KGTextAreaColumns, kLeft, kTop, 0, 0));
  area->SetNumColumns(3);
  // Index -1 addresses all columns and spaces them 40 apart, giving 0, 40 and 80. Index 7 is
  // outside the three columns, so the call after this one must leave those positions unchanged.
  area->SetColumn(-1, kLeft, 40);
  area->SetColumn(7, kRight, 1);
  const std::vector<DrawRecord> draws = DrawOf(area);
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_DOUBLE_EQ(draws[1].x, 40);
  EXPECT_DOUBLE_EQ(draws[2].x, 80);
}

TEST_F(TextAreaTest, WithoutAFontNothingIsDrawnOrMeasured) {
  AreaSettings s = With(kOne, kRight, kTop, 100, 0);
  // Font -1 is accepted as "no font", whereas an unknown id such as 4 makes creation fail. "abc"
  // is neither drawn nor given a height, so the second line stays at y 0. Once ^F0^ selects a
  // font, "de" is 20 wide and starts at 100 - 20 = 80.
  s.fontId = -1;
  KGTextArea* area = MakeWithLines({"abc", "^F0^de"}, s);
  const std::vector<DrawRecord> draws = DrawOf(area);
  ASSERT_EQ(Chars(draws), "de");
  EXPECT_DOUBLE_EQ(draws[0].x, 80);
  EXPECT_DOUBLE_EQ(draws[0].y, 0);
}

TEST_F(TextAreaTest, ClipsToItsOwnRectangleTheViewPortOrTheScreen) {
  AreaSettings own;
  own.clipX = 1;
  own.clipY = 2;
  own.clipWidth = 30;
  own.clipHeight = 40;
  KGTextArea* clipped = MakeWithLines({"a"}, own);
  // Copied by value, because the vector returned by DrawOf is gone at the end of this statement.
  // The right edge is 1 + 30 and the bottom 2 + 40.
  const KRect ownClip = DrawOf(clipped)[0].clip;
  EXPECT_DOUBLE_EQ(ownClip.right, 31);
  EXPECT_DOUBLE_EQ(ownClip.bottom, 42);

  KGTextArea* onEngine = MakeWithLines({"b"});
  const KRect screenClip = DrawOf(onEngine)[0].clip;
  EXPECT_DOUBLE_EQ(screenClip.right, 640);
  EXPECT_DOUBLE_EQ(screenClip.bottom, 480);

  MakeWithLines({"c"}, With(kOne, kLeft, kTop, 0, 0, 0, 0, 3));
  // DrawFrame draws every visible area, so the two earlier ones are hidden to leave only "c" in
  // the record.
  clipped->SetVisibility(false);
  onEngine->SetVisibility(false);
  engine.draws.clear();
  ASSERT_FALSE(engine.DrawFrame().IsError());
  ASSERT_EQ(Chars(engine.draws), "c");
  EXPECT_DOUBLE_EQ(engine.draws[0].clip.left, 10);
  EXPECT_DOUBLE_EQ(engine.draws[0].clip.bottom, 259);
}

TEST_F(TextAreaTest, DrawsBetweenTheLastStepAndTheCurrentLocation) {
  KGTextArea* area = MakeWithLines({"a"}, With(kOne, kLeft, kTop, 0, 0));
  // The step has to come before the move: it keeps the origin as the starting point, and the new
  // location is the end point. Interpolating by 0.5 then gives (50, 25).
  engine.SetTime(20);
  area->SetLocation(KGPointReal(100, 50));
  engine.Interpolate(0.5f);
  EXPECT_DOUBLE_EQ(DrawOf(area)[0].x, 50);
  EXPECT_DOUBLE_EQ(engine.draws[0].y, 25);
  // Discards the starting point, so the area is drawn at its current location although the
  // interpolation is still at one half.
  area->InvalidateState();
  EXPECT_DOUBLE_EQ(DrawOf(area)[0].x, 100);
}

TEST_F(TextAreaTest, AnAreaHiddenAtTheStepIsDrawnAtItsCurrentLocation) {
  KGTextArea* area = MakeWithLines({"a"}, With(kOne, kLeft, kTop, 0, 0));
  // Hidden while the step is taken, the area has no starting point from it. Otherwise x would come
  // out halfway, at 40 instead of 80.
  area->SetVisibility(false);
  engine.SetTime(20);
  area->SetVisibility(true);
  area->SetLocationX(80);
  engine.Interpolate(0.5f);
  EXPECT_DOUBLE_EQ(DrawOf(area)[0].x, 80);
}

TEST_F(TextAreaTest, CreationFailuresUseUpTheirIds) {
  KGTextArea* area = nullptr;
  EXPECT_EQ(MessageOf(engine.CreateTextArea(nullptr, kOne, kLeft, kTop, 0, T, T, T, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, 0,
                                            0, 0)),
            "Null Text Area Pointer Passed");
  EXPECT_EQ(MessageOf(engine.CreateTextArea(&area, kOne, kLeft, kTop, 0, T, T, T, 0, 0, nullptr, 0, 0, 0, 0, -1, 5, 0,
                                            0, 0)),
            "Invalid Text Area Dimensions\nWidth: -1  Height: 5");
  EXPECT_EQ(MessageOf(engine.CreateTextArea(&area, kOne, kLeft, kTop, 4, T, T, T, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, 0,
                                            0, 0)),
            "Failed to Find Default Font\nFont ID: 4");
  EXPECT_EQ(MessageOf(engine.CreateTextArea(&area, kOne, kLeft, kTop, 0, 9, N, T, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, 0,
                                            0, 0)),
            "Failed to Bind Object to Level or Viewport.\nViewport: 9  Level: 4294967294  Layer: 4294967295");
  // None of the failed calls may have written to the caller's pointer.
  EXPECT_EQ(area, nullptr);
  area = Make(AreaSettings());
  // Counting from 0, three of the four failed calls above have each used up an id.
  EXPECT_EQ(area->GetID(), 3);
  EXPECT_EQ(area->GetObjectType(), KGObjectTextArea);
  EXPECT_EQ(area->GetDefaultColor(), kDefaultColor);
  EXPECT_EQ(engine.GetTextArea(3), area);
}

TEST_F(TextAreaTest, DeleteCalls) {
  // Only the id is kept, since the area itself is deleted below and the second delete by id has to
  // find nothing.
  const int firstId = Make(AreaSettings())->GetID();
  KGTextArea* second = Make(AreaSettings());
  EXPECT_TRUE(engine.DeleteTextArea(firstId));
  EXPECT_FALSE(engine.DeleteTextArea(firstId));
  // The cast picks the overload that takes an area pointer; a bare nullptr would fit the
  // pointer-to-pointer overload as well. The two differ on null: this one returns false, while
  // passing the address of a null pointer returns true. The latter also sets the caller's pointer
  // to null after a delete.
  EXPECT_FALSE(engine.DeleteTextArea(static_cast<KGTextArea*>(nullptr)));
  EXPECT_TRUE(engine.DeleteTextArea(&second));
  EXPECT_EQ(second, nullptr);
  EXPECT_TRUE(engine.DeleteTextArea(&second));
  EXPECT_EQ(engine.GetTextArea(1), nullptr);
}

}  // namespace
