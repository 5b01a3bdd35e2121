// The pixel rules of one tile cell: each shape's edge tests on 32 x 32
// tiles, worked out from the shapes' geometry, the floor flag, the one-way
// line, the mirror map, the slope step-up and the wrap of a coordinate.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/files/TSClass.h"
#include "game/play/TileCells.h"
#include "tests/support/case_names.h"

namespace {

using namespace tile_cells;

// Stands for both tile width and tile height, so 31 is the last row or column inside a tile and 16
// the first row of its lower half.
constexpr int kTile = 32;
// For a run of columns that holds both the first and the last column of the box. Only the one-way
// line among the cases below makes its answer depend on this.
constexpr int kBothEdges = kFirstColumn | kLastColumn;

// One question to TestCellY: does row py of the tile stop a horizontal box edge that covers the
// columns xFrom to xTo, both included? The sign of yStep gives the direction, positive being down.
// The solidity is an int so that values such as 0x80 | 4 can stand in the braces without
// narrowing.
struct CellYCase {
  std::string name;
  int solidity;
  int py;
  int xFrom;
  int xTo;
  int edges;
  double yStep;
  bool hits;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// CellYCase.
void PrintTo(const CellYCase& c, std::ostream* os) { *os << c.name; }

class CellTestYTable : public ::testing::TestWithParam<CellYCase> {};

TEST_P(CellTestYTable, HitsExactlyWhereTheShapeIsSolidAtTheEdgeRow) {
  const CellYCase& c = GetParam();
  EXPECT_EQ(TestCellY(static_cast<std::uint8_t>(c.solidity), c.py, c.xFrom, c.xTo, c.edges, c.yStep, kTile, kTile),
            c.hits);
}

// A run hits if its end nearest the solid side reaches that side, so each shape is tested one
// column on either side of its border. Shape 5 at row 10 is solid from column 31 - 10 = 21, so an
// xTo of 21 hits and 20 misses. The half-steep shapes move two columns per row: shape 6 at row 16
// starts at 2 * (31 - 16) = 30. The one-way line wants xTo to equal 31 - py, so at row 10 an xTo
// of 21 hits but 22, further along, does not.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CellTestYTable,
    ::testing::Values(
        CellYCase{"empty never", 0, 31, 0, 31, kBothEdges, 1.0, false},
        CellYCase{"full always", 1, 0, 5, 5, 0, -1.0, true},
        CellYCase{"shape 10 is full", 10, 12, 3, 3, 0, 1.0, true},
        CellYCase{"shape 63 is full", 63, 12, 3, 3, 0, 1.0, true},
        CellYCase{"bit 6 alone is empty", 0x40, 0, 0, 31, kBothEdges, 1.0, false},
        CellYCase{"upper left at its last solid column of row 31", 2, 31, 0, 0, 0, 1.0, true},
        CellYCase{"upper left just past it", 2, 31, 1, 5, 0, 1.0, false},
        CellYCase{"upper right reaches column py", 3, 10, 0, 10, 0, 1.0, true},
        CellYCase{"upper right short of column py", 3, 10, 0, 9, 0, 1.0, false},
        CellYCase{"lower left from column py", 4, 10, 10, 20, 0, 1.0, true},
        CellYCase{"lower left from column py + 1", 4, 10, 11, 20, 0, 1.0, false},
        CellYCase{"lower right reaches 31 - py", 5, 10, 0, 21, 0, 1.0, true},
        CellYCase{"lower right short of 31 - py", 5, 10, 0, 20, 0, 1.0, false},
        CellYCase{"rising slope bottom row at column 0", 6, 31, 0, 0, 0, 1.0, true},
        CellYCase{"rising slope row 16 reaches column 30", 6, 16, 0, 30, 0, 1.0, true},
        CellYCase{"rising slope row 16 short of column 30", 6, 16, 0, 29, 0, 1.0, false},
        CellYCase{"upper rising slope top row reaches column 30", 7, 0, 0, 30, 0, 1.0, true},
        CellYCase{"upper rising slope top row short of column 30", 7, 0, 0, 29, 0, 1.0, false},
        CellYCase{"upper rising slope row 16 everywhere", 7, 16, 0, 0, 0, 1.0, true},
        CellYCase{"falling slope top row from column 1", 8, 0, 1, 31, 0, 1.0, true},
        CellYCase{"falling slope top row from column 2", 8, 0, 2, 31, 0, 1.0, false},
        CellYCase{"lower falling slope row 16 from column 1", 9, 16, 1, 31, 0, 1.0, true},
        CellYCase{"lower falling slope row 16 from column 2", 9, 16, 2, 31, 0, 1.0, false},
        CellYCase{"one way hit from above on its line", 32, 10, 0, 21, kLastColumn, 0.5, true},
        CellYCase{"one way hit at y step 0", 32, 10, 0, 21, kLastColumn, 0.0, true},
        CellYCase{"one way passed from below", 32, 10, 0, 21, kLastColumn, -0.5, false},
        CellYCase{"one way needs the box's last column", 32, 10, 0, 21, kFirstColumn, 0.5, false},
        CellYCase{"one way needs x to on the line", 32, 10, 0, 22, kLastColumn, 0.5, false},
        CellYCase{"floor flag stops a fall at row 0", 0x80, 0, 5, 5, 0, 0.5, true},
        CellYCase{"floor flag lets a rise through row 0", 0x80, 0, 5, 5, 0, -0.5, false},
        CellYCase{"floor flag ignores row 1", 0x80, 1, 5, 5, 0, 0.5, false},
        CellYCase{"floor flag adds to an empty part of a shape", 0x80 | 4, 0, 5, 9, 0, 0.5, true},
        CellYCase{"floor flag with bit 6 set", 0xC0, 0, 5, 9, 0, 0.0, true}),
    test_support::ByPrintedCase());

// The sideways question: column px of the tile against the rows yFrom to yTo, both included. It
// has no step and no edge flags, because the answer does not depend on the direction of the walk.
struct CellXCase {
  std::string name;
  int solidity;
  int px;
  int yFrom;
  int yTo;
  bool hits;
};

void PrintTo(const CellXCase& c, std::ostream* os) { *os << c.name; }

class CellTestXTable : public ::testing::TestWithParam<CellXCase> {};

TEST_P(CellTestXTable, HitsExactlyWhereTheShapeIsSolidAtTheEdgeColumn) {
  const CellXCase& c = GetParam();
  EXPECT_EQ(TestCellX(static_cast<std::uint8_t>(c.solidity), c.px, c.yFrom, c.yTo, kTile), c.hits);
}

// Shapes 2 and 3 hang from the top, so yFrom decides; shapes 4 to 9 stand on the bottom, so yTo
// decides. For shape 2 at column 10 the last solid row is 31 - 10 = 21: a run from 21 hits and one
// from 22 misses. The one-way line and the floor flag miss even over the full height, which lets a
// box walk through them.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CellTestXTable,
    ::testing::Values(CellXCase{"empty never", 0, 0, 0, 31, false},
                      CellXCase{"one way never sideways", 32, 0, 0, 31, false},
                      CellXCase{"full always", 1, 17, 3, 3, true},
                      CellXCase{"floor flag is no wall", 0x80, 0, 0, 31, false},
                      CellXCase{"upper left from row 31 - px", 2, 10, 21, 31, true},
                      CellXCase{"upper left from row 32 - px", 2, 10, 22, 31, false},
                      CellXCase{"upper right from row px", 3, 10, 10, 31, true},
                      CellXCase{"upper right from row px + 1", 3, 10, 11, 31, false},
                      CellXCase{"lower left down to row px", 4, 10, 0, 10, true},
                      CellXCase{"lower left down to row px - 1", 4, 10, 0, 9, false},
                      CellXCase{"lower right down to row 31 - px", 5, 10, 0, 21, true},
                      CellXCase{"lower right down to row 30 - px", 5, 10, 0, 20, false},
                      CellXCase{"rising slope left column only its bottom row", 6, 0, 0, 31, true},
                      CellXCase{"rising slope left column above its bottom row", 6, 0, 0, 30, false},
                      CellXCase{"rising slope right column from half height", 6, 31, 0, 16, true},
                      CellXCase{"upper rising slope left column from row 15", 7, 0, 0, 15, true},
                      CellXCase{"upper rising slope left column above row 15", 7, 0, 0, 14, false},
                      CellXCase{"falling slope right column from row 15", 8, 31, 0, 15, true},
                      CellXCase{"falling slope right column above row 15", 8, 31, 0, 14, false},
                      CellXCase{"lower falling slope right column bottom row", 9, 31, 0, 31, true},
                      CellXCase{"lower falling slope right column above it", 9, 31, 0, 30, false}),
    test_support::ByPrintedCase());

// The downward test over one pixel column at a time is the tile's picture
// of its shape: it must agree with the engine's predefined masks.
TEST(CellTestY, OnePixelColumnsMatchThePredefinedSolidityMasks) {
  // The set serves only as a source of the masks for this tile size; no tile in it is given a
  // shape.
  TSClass set;
  ASSERT_TRUE(set.New(1, kTile, kTile, 24));
  // One bit per pixel, rounded up to whole bytes: (32 - 1) / 8 + 1 = 4 bytes per row.
  const int rowBytes = (kTile - 1) / 8 + 1;
  for (int shape = 0; shape < TSClass::NumSolidityMasks; ++shape) {
    const unsigned char* mask = set.GetSolidityMask(shape);
    ASSERT_NE(mask, nullptr) << "shape " << shape;
    for (int y = 0; y < kTile; ++y) {
      for (int x = 0; x < kTile; ++x) {
        // The highest bit of a byte is its leftmost pixel: x = 10 reads byte 1 with 0x80 >> 2 =
        // 0x20.
        const bool solid = (mask[y * rowBytes + x / 8] & (0x80 >> (x % 8))) != 0;
        // With xFrom equal to xTo the run is a single pixel, so both edge flags hold. An ASSERT
        // ends the test at the first differing pixel instead of printing up to 1024 failures per
        // shape.
        ASSERT_EQ(TestCellY(static_cast<std::uint8_t>(shape), y, x, x, kBothEdges, 1.0, kTile, kTile), solid)
            << "shape " << shape << " pixel (" << x << ", " << y << ")";
      }
    }
  }
}

// The expected shape is the whole returned value, with the flag bits still in it.
struct MirrorCase {
  std::string name;
  int solidity;
  std::uint16_t settings;
  int shape;
};

void PrintTo(const MirrorCase& c, std::ostream* os) { *os << c.name; }

class MirrorMap : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(MirrorMap, MapsTheShapeAndKeepsTheFlags) {
  const MirrorCase& c = GetParam();
  EXPECT_EQ(GetCellShape(static_cast<std::uint8_t>(c.solidity), c.settings), c.shape);
}

// Only the low bits go through the map: 0xC5 is 0x80 + 0x40 + 5, the 5 becomes 4, and the two
// flags come back unchanged as 0xC4. The last case sets bits that belong to neither mirror flag
// and must therefore change nothing.
INSTANTIATE_TEST_SUITE_P(
    Settings, MirrorMap,
    ::testing::Values(MirrorCase{"unmirrored", 5, 0, 5}, MirrorCase{"vertical 2 to 4", 2, kVertMirror, 4},
                      MirrorCase{"vertical 5 to 3", 5, kVertMirror, 3},
                      MirrorCase{"vertical leaves slopes", 6, kVertMirror, 6},
                      MirrorCase{"horizontal 5 to 4", 5, kHorzMirror, 4},
                      MirrorCase{"horizontal 3 to 2", 3, kHorzMirror, 2},
                      MirrorCase{"horizontal 6 to 8", 6, kHorzMirror, 8},
                      MirrorCase{"horizontal 7 to 9", 7, kHorzMirror, 9},
                      MirrorCase{"horizontal 8 to 5", 8, kHorzMirror, 5},
                      MirrorCase{"horizontal 9 to 7", 9, kHorzMirror, 7},
                      MirrorCase{"horizontal leaves the one way line", 32, kHorzMirror, 32},
                      MirrorCase{"both mirrors vertical first", 2, kHorzMirror | kVertMirror, 5},
                      MirrorCase{"floor flag and bit 6 kept", 0xC5, kHorzMirror, 0xC4},
                      MirrorCase{"other settings bits ignored", 2, 0x8000 | 0x4000 | 0x1, 2}),
    test_support::ByPrintedCase());

// Shapes 4, 8 and 9 are higher on their left, so only a step to the left climbs them; 5, 6 and 7
// are the opposite. Empty and full tiles, the two hanging triangles and the one-way line are never
// climbed in either direction.
TEST(StepsUpSlope, ClimbsOnlyTheSlopesThatRiseAheadOfTheWalk) {
  for (int shape : {4, 8, 9}) {
    EXPECT_TRUE(StepsUpSlope(shape, -0.5)) << shape;
    EXPECT_FALSE(StepsUpSlope(shape, 0.5)) << shape;
  }
  for (int shape : {5, 6, 7}) {
    EXPECT_TRUE(StepsUpSlope(shape, 0.5)) << shape;
    EXPECT_FALSE(StepsUpSlope(shape, -0.5)) << shape;
  }
  for (int shape : {0, 1, 2, 3, 32}) {
    EXPECT_FALSE(StepsUpSlope(shape, 0.5)) << shape;
    EXPECT_FALSE(StepsUpSlope(shape, -0.5)) << shape;
  }
}

// The offset is a double but holds a whole pixel number, which is why the test can compare it
// exactly.
struct WrapCase {
  std::string name;
  double v;
  int cell;
  double offset;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class Wrap : public ::testing::TestWithParam<WrapCase> {};

// A layer of 20 columns of 32 pixels: 640 pixels.
TEST_P(Wrap, SplitsTheWrappedCoordinateIntoCellAndWholeOffset) {
  const WrapCase& c = GetParam();
  // Wrapping has to come before the cut to whole pixels. -0.5 becomes 639.5, which is cell 19 with
  // offset 31; cutting first would give 0 and the wrong end of the layer. More than one layer is
  // also taken off: -1250 + 2 * 640 = 30.
  const WrappedCoordinate w = WrapCoordinate(c.v, 640, kTile);
  EXPECT_EQ(w.cell, c.cell);
  EXPECT_EQ(w.offset, c.offset);
}

INSTANTIATE_TEST_SUITE_P(Coordinates, Wrap,
                         ::testing::Values(WrapCase{"origin", 0.0, 0, 0.0}, WrapCase{"inside a cell", 75.9, 2, 11.0},
                                           WrapCase{"last pixel", 639.99, 19, 31.0},
                                           WrapCase{"the right end exactly", 640.0, 0, 0.0},
                                           WrapCase{"past the right end", 642.5, 0, 2.0},
                                           WrapCase{"just left of the origin", -0.5, 19, 31.0},
                                           WrapCase{"one layer to the left exactly", -640.0, 0, 0.0},
                                           WrapCase{"two layers and a bit to the left", -1250.0, 0, 30.0}),
                         test_support::ByPrintedCase());

}  // namespace
