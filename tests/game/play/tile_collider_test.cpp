// Moves of a tile collider over a small level: unit-step counts and
// distances, level edges, slopes, ledges, pass-through, the contact scan,
// wrapping, a failed binding, the manager, and falls over random tiles
// against a pixel-by-pixel oracle on the tiles' masks.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "engine/files/TSClass.h"
#include "game/play/TileCollision.h"
#include "tests/game/play/tile_level_fixture.h"

namespace {

// Angles are in radians with y growing downward, so a quarter turn from the right points down, not
// up.
constexpr double kRight = 0.0;
constexpr double kDown = std::numbers::pi / 2;
constexpr double kLeft = std::numbers::pi;

// Collects the blocks a collider reports and answers the contact scan.
struct Recorder {
  // The reports are copied out of the pointers passed in, so the tests can read them after the
  // move has ended.
  std::vector<KTileCollisionInfo> blocks;
  std::vector<KTileContactInfo> contacts;
  double push[2] = {0.0, 0.0};
  int pushColumn = -1;

  void OnBlock(KTileCollisionInfo* info) { blocks.push_back(*info); }
  double* OnContact(KTileContactInfo* info) {
    contacts.push_back(*info);
    // A null answer means no push. Otherwise the collider gets the address of a member, which
    // stays valid after the return.
    return info->column == pushColumn ? push : nullptr;
  }
};

class TileColliderTest : public play_test::TileLevelTest {
 protected:
  // The order matters: the engine is set before Bind looks up the level, and motion 0 is added
  // before Move replaces it. The box's last two sizes are half its width and height, so cx and cy
  // are its centre. Each call makes a new collider, without the contact callback, ledge rule or
  // collision mode of the last one, but recorder_ is not cleared, so blocks pile up over a test.
  KTileCollider& MakeCollider(double cx, double cy, int w, int h, bool onGround = false) {
    collider_ = std::make_unique<KTileCollider>(7, KTileCollisionFunc(&recorder_, &Recorder::OnBlock));
    collider_->SetEngine(&engine_);
    collider_->Bind(0, kLevelId, 0);
    collider_->AddMotion(KTileMotion(0, 0.0, 0.0));
    collider_->SetBox(KTileCollisionBox{cx, cy, w, h, w * 0.5, h * 0.5, onGround});
    return *collider_;
  }

  // Sets the actor's motion and runs the move; answers the unit steps made.
  int Move(double angle, double magnitude) {
    collider_->SetMotion(0, KTileMotion(0, angle, magnitude));
    return RunMove();
  }
  // Turns a displacement into the angle and length that a motion takes. The path covered can still
  // be longer than asked, since moves along one axis are stretched.
  int MoveBy(double dx, double dy) { return Move(std::atan2(dy, dx), std::sqrt(dx * dx + dy * dy)); }
  int RunMove() {
    // Counts the calls that answered true. Step must be called until it answers false, as each
    // call makes just one unit step.
    int steps = 0;
    while (collider_->Step()) ++steps;
    return steps;
  }
  // Call it after MakeCollider, because the callback belongs to the current collider.
  void WatchContacts() { collider_->SetContactCallback(KTileContactFunc(&recorder_, &Recorder::OnContact)); }

  // Declared before the collider so that it is destroyed after it: the collider's callbacks point
  // at this object.
  Recorder recorder_;
  std::unique_ptr<KTileCollider> collider_;
};

// The path is 9 / 0.9 = 10 pixels: eleven steps of 0.9 make 9.9, and a twelfth covers the
// remaining 0.1.
TEST_F(TileColliderTest, AnAxisMoveCoversItsDistanceOverNinetyHundredths) {
  MakeCollider(320.0, 100.0, 16, 16);
  EXPECT_EQ(Move(kDown, 9.0), 12) << "unit steps of 0.9, the last partial";
  EXPECT_NEAR(collider_->GetBox().cy, 110.0, 1e-9);
  EXPECT_NEAR(collider_->GetBox().cx, 320.0, 1e-9);
}

// With both components present there is no stretching: length 5 gives five steps of (0.6, 0.8).
TEST_F(TileColliderTest, ADiagonalMoveTakesUnitStepsAndCoversItsDistance) {
  MakeCollider(320.0, 100.0, 16, 16);
  EXPECT_EQ(MoveBy(3.0, 4.0), 5);
  EXPECT_NEAR(collider_->GetBox().cx, 323.0, 1e-9);
  EXPECT_NEAR(collider_->GetBox().cy, 104.0, 1e-9);
}

// The dropped component also turns the move into an axis move, so 5 becomes 5 / 0.9 = 5.56 pixels.
TEST_F(TileColliderTest, ComponentsBelowOneHundredthAreDropped) {
  MakeCollider(320.0, 100.0, 16, 16);
  MoveBy(0.005, 5.0);
  EXPECT_EQ(collider_->GetBox().cx, 320.0);
  EXPECT_NEAR(collider_->GetBox().cy, 100.0 + 5.0 / 0.9, 1e-6);
}

// The vectors are summed before the move is judged. (3, 0) and (0, 4) make one diagonal of length
// 5, so neither part is stretched as it would be alone.
TEST_F(TileColliderTest, TheMotionsAddUpIncludingTheFall) {
  MakeCollider(320.0, 100.0, 16, 16);
  collider_->SetMotion(KTileCollider::kFallMotionId, KTileMotion(KTileCollider::kFallMotionId, kDown, 4.0));
  MoveBy(3.0, 0.0);
  EXPECT_NEAR(collider_->GetBox().cx, 323.0, 1e-9);
  EXPECT_NEAR(collider_->GetBox().cy, 104.0, 1e-9);
}

TEST_F(TileColliderTest, TheLevelEdgesStopTheBoxAndReportIt) {
  // The first step takes cx from 9.5 to 8.6, and trunc(8.6) + 1.001 = 9.001 puts the left edge at
  // 1.001, just inside the level.
  MakeCollider(9.5, 100.0, 16, 16);
  Move(kLeft, 3.0);
  EXPECT_NEAR(collider_->GetBox().cx, 9.001, 1e-9) << "trunc(newX) + 1.001";
  ASSERT_FALSE(recorder_.blocks.empty());
  EXPECT_EQ(recorder_.blocks.front().axis, 0);

  MakeCollider(630.5, 100.0, 16, 16);
  Move(kRight, 3.0);
  EXPECT_NEAR(collider_->GetBox().cx, 630.999, 1e-9) << "trunc(newX) - 0.001";

  // The step to 471.4 is set back to 471 - 0.001, which leaves the bottom edge at 478.999, short
  // of the last pixel row 479.
  MakeCollider(320.0, 470.5, 16, 16);
  Move(kDown, 3.0);
  EXPECT_NEAR(collider_->GetBox().cy, 470.999, 1e-9);
  EXPECT_TRUE(collider_->GetBox().onGround) << "the bottom edge is ground";
}

TEST_F(TileColliderTest, AWallStopsTheBoxAtItsFace) {
  Put(12, 3, kFullTile);  // x 384..415
  MakeCollider(370.0, 112.0, 16, 16);
  // The right edge starts at 378 and the wall at 384, so the path is much longer than the gap and
  // the stop must come from the tile.
  Move(kRight, 20.0);
  EXPECT_NEAR(collider_->GetBox().cx, 375.999, 1e-9) << "right edge on pixel 383";
  ASSERT_FALSE(recorder_.blocks.empty());
  EXPECT_EQ(recorder_.blocks.back().axis, 0);
  EXPECT_GT(recorder_.blocks.back().xstep, 0.0);
}

TEST_F(TileColliderTest, AFallingBoxLandsAndIsOnTheGround) {
  FloorRow(10);  // y 320..351
  MakeCollider(320.0, 100.0, 16, 32);
  Move(kDown, 500.0);
  EXPECT_NEAR(collider_->GetBox().cy, 303.999, 1e-9) << "bottom edge on pixel row 319";
  EXPECT_TRUE(collider_->GetBox().onGround);
}

// One step of 0.5 / 0.9 = 0.56 takes the right edge from 159.5 to 160.06, into column 0 of the
// triangle. That column is solid only in its bottom row 31, pixel row 319, where the box's bottom
// edge of 319.999 lies. Lifting the box by one pixel clears it, so the step to the right can
// stand.
TEST_F(TileColliderTest, AGroundedBoxWalkingIntoARisingSlopeClimbsAPixel) {
  FloorRow(10);
  Put(5, 9, 5);  // lower-right triangle at x 160..191, y 288..319
  MakeCollider(151.5, 303.999, 16, 32, true);
  Move(kRight, 0.5);
  EXPECT_NEAR(collider_->GetBox().cy, 302.999, 1e-9);
  EXPECT_GT(collider_->GetBox().cx, 152.0) << "the walk goes on";
  EXPECT_TRUE(recorder_.blocks.empty()) << "a climb is no block";

  Put(5, 9, 0);
  MakeCollider(151.5, 303.999, 16, 32, true);
  Move(kRight, 0.5);
  EXPECT_NEAR(collider_->GetBox().cy, 303.999, 1e-9) << "flat ground keeps the height";
}

// The same step as in the climb, but without onGround the bottom row of the slope acts as a wall:
// cx 152.06 is set back to 152 - 0.001.
TEST_F(TileColliderTest, AnAirborneBoxIsStoppedBySlopeInsteadOfClimbing) {
  Put(5, 9, 5);
  MakeCollider(151.5, 303.999, 16, 32, false);
  Move(kRight, 0.5);
  EXPECT_NEAR(collider_->GetBox().cx, 151.999, 1e-9);
}

TEST_F(TileColliderTest, AWalkerTurnsBackAtTheLedgeAndSaysSo) {
  FloorRow(10, 0, 5);  // ground ends at x 192
  MakeCollider(180.0, 303.999, 16, 32, true);
  collider_->SetReverseAtLedges(true);
  Move(kRight, 20.0);
  ASSERT_EQ(recorder_.blocks.size(), 1u);
  EXPECT_TRUE(recorder_.blocks[0].reversedAtLedge);
  // 5 steps of 0.9 right (x 184.5 puts the leading corner over column 6),
  // then 19 of 0.9 and a last of 0.6222 back to the left.
  EXPECT_NEAR(collider_->GetBox().cx, 180.0 + 4.5 - 17.1 - (20.0 / 0.9 - 21.6), 1e-9);
  EXPECT_TRUE(collider_->GetBox().onGround);

  // The new collider has no ledge rule, so this is the same walk with only that setting changed.
  MakeCollider(180.0, 303.999, 16, 32, true);
  Move(kRight, 20.0);
  EXPECT_NEAR(collider_->GetBox().cx, 180.0 + 20.0 / 0.9, 1e-9) << "without the rule the walker walks off";
}

TEST_F(TileColliderTest, CollisionModeZeroPassesThroughTilesAndEdges) {
  FloorRow(3);
  MakeCollider(9.5, 50.0, 16, 16);
  collider_->SetCollisionMode(0);
  MoveBy(-30.0, 0.0);
  EXPECT_NEAR(collider_->GetBox().cx, 9.5 - 30.0 / 0.9, 1e-9);
  Move(kDown, 90.0);
  EXPECT_NEAR(collider_->GetBox().cy, 150.0, 1e-9) << "through row 3";
  EXPECT_TRUE(recorder_.blocks.empty());
}

// The box edges count as inside: the right edge at 328 lies in column 10 and the bottom edge at
// 104 in row 3, so four cells are scanned. Step still answers false, since a scan is not a unit
// step. Empty cells are reported too, with tile id 0xFFFF, and without a path the share is the
// full 1.0.
TEST_F(TileColliderTest, WithoutMotionOneContactScanRunsAndOnlyItCanMove) {
  MakeCollider(320.0, 96.0, 16, 16);  // x 312..328, y 88..104: columns 9, 10, rows 2, 3
  WatchContacts();
  EXPECT_FALSE(collider_->Step());
  ASSERT_EQ(recorder_.contacts.size(), 4u);
  EXPECT_EQ(recorder_.contacts[0].column, 9);
  EXPECT_EQ(recorder_.contacts[0].row, 2);
  EXPECT_EQ(recorder_.contacts[3].column, 10);
  EXPECT_EQ(recorder_.contacts[3].row, 3);
  EXPECT_EQ(recorder_.contacts[0].share, 1.0);
  EXPECT_EQ(recorder_.contacts[0].tileId, 0xFFFF);
  EXPECT_EQ(collider_->GetBox().cx, 320.0);

  recorder_.contacts.clear();
  // Column 10 is met in rows 2 and 3, and the pushes add up: 2 * 2.5 = 5.
  recorder_.pushColumn = 10;
  recorder_.push[0] = 2.5;
  EXPECT_FALSE(collider_->Step());
  EXPECT_NEAR(collider_->GetBox().cx, 325.0, 1e-9) << "two cells of column 10 push 2.5 each";
}

// Here the callback answers a real pointer to (0, 0), not null. Dividing such a vector by its own
// length would give NaN, which would then stay in the box's position.
TEST_F(TileColliderTest, AContactPairOfZeroDisplacesNothing) {
  MakeCollider(320.0, 96.0, 16, 16);
  WatchContacts();
  recorder_.pushColumn = 9;
  collider_->Step();
  EXPECT_EQ(collider_->GetBox().cx, 320.0);
  EXPECT_EQ(collider_->GetBox().cy, 96.0);
  EXPECT_FALSE(std::isnan(collider_->GetBox().cx));
}

TEST_F(TileColliderTest, ContactsSeeEachUnitStepWithItsShareOfThePath) {
  MakeCollider(336.0, 112.0, 16, 16);  // inside column 10, row 3
  WatchContacts();
  Move(kDown, 9.0);
  // Twelve unit steps, each scanning the rows the box overlaps.
  ASSERT_GE(recorder_.contacts.size(), 12u);
  // The share is the step's length divided by the stretched path of 10 pixels, not by the 9 asked
  // for.
  EXPECT_NEAR(recorder_.contacts.front().share, 0.9 / 10.0, 1e-9);
  EXPECT_NEAR(recorder_.contacts.back().share, 0.1 / 10.0, 1e-9) << "the last, partial step";
}

// The position is not folded back into the level: cx ends at 4.44 with the left edge at -3.56.
// Only the tile lookup wraps, so the wall in column 19, pixels 608 to 639, is met at -32 to -1.
// The third step would put cx at 7.3, and trunc(7.3) + 1.001 = 8.001 leaves the left edge just
// right of 0.
TEST_F(TileColliderTest, ABoxCrossesTheEdgeOfAWrappingLevelAndMeetsWallsThere) {
  level_->SetWrapping(true, true);
  MakeCollider(10.0, 112.0, 16, 16);
  Move(kLeft, 5.0);
  EXPECT_NEAR(collider_->GetBox().cx, 10.0 - 5.0 / 0.9, 1e-9);

  Put(19, 3, kFullTile);
  MakeCollider(10.0, 112.0, 16, 16);
  Move(kLeft, 5.0);
  EXPECT_NEAR(collider_->GetBox().cx, 8.001, 1e-9) << "the wall of the last column";
}

TEST_F(TileColliderTest, AColliderWhoseBindingFailedDoesNotMove) {
  collider_ = std::make_unique<KTileCollider>(7, KTileCollisionFunc(&recorder_, &Recorder::OnBlock));
  collider_->SetEngine(&engine_);
  // No level has this id, so the binding fails. The collider must then make no step at all, which
  // is why the position is compared exactly.
  collider_->Bind(0, 42, 0);
  collider_->AddMotion(KTileMotion(0, 0.0, 0.0));
  collider_->SetBox(KTileCollisionBox{320.0, 100.0, 16, 16, 8.0, 8.0, false});
  EXPECT_EQ(Move(kDown, 9.0), 0);
  EXPECT_EQ(collider_->GetBox().cy, 100.0);
}

// The line is a diagonal that a box meets only where its last column x lies on row 31 - x of the
// tile. A right edge at 351.5 is column 31, so the fall is held at row 0. The rise has a path of
// 200 / 0.9 = 222 pixels, enough to end near y 28 if nothing stops it.
TEST_F(TileColliderTest, TheOneWayLineHoldsAFallAndLetsARiseThrough) {
  SetSolidity(11, 32);
  Put(10, 5, 11);  // x 320..351, y 160..191
  // Right edge on column 351 (x to 31) meets the line at py 0.
  MakeCollider(343.5, 100.0, 16, 16);
  Move(kDown, 200.0);
  EXPECT_LT(collider_->GetBox().cy, 160.0) << "held on the line";

  MakeCollider(343.5, 250.0, 16, 16);
  Move(-kDown, 200.0);
  EXPECT_LT(collider_->GetBox().cy, 60.0) << "passed from below";
}

// In row 0 this slope is solid only up to column 1, while the box covers columns 20 to 28. The
// flag alone therefore holds it, with the bottom edge at 159.999.
TEST_F(TileColliderTest, TheFloorFlagHoldsAFallOnAnOpenTileTop) {
  SetSolidity(8, 8 | 0x80);  // falling slope: open at the right of its top row
  Put(10, 5, 8);
  MakeCollider(344.0, 100.0, 8, 16);  // columns 340..348 of the tile's 20..28
  Move(kDown, 200.0);
  EXPECT_NEAR(collider_->GetBox().cy, 151.999, 1e-9) << "on the top row, where the slope is open";

  // Changing the set's tile is enough: the cell placed above refers to it and needs no second Put.
  // The box now falls on to where its leftmost column, 20, meets the slope, about ten rows lower.
  SetSolidity(8, 8);
  MakeCollider(344.0, 100.0, 8, 16);
  Move(kDown, 200.0);
  EXPECT_GT(collider_->GetBox().cy, 152.0) << "without the flag the box sinks to the slope";
}

// Both ends of the tile range are included. A flag of -1 adds 0x80 and keeps the shape, while 0
// clears the whole solidity, shape and earlier flag alike. The values are written to the engine's
// tile set, so they affect every cell that uses the tile.
TEST_F(TileColliderTest, SolidityFlagsChangeTheSetsTiles) {
  MakeCollider(320.0, 100.0, 16, 16);
  collider_->SetTileSolidityFlag(2, 9, -1);
  for (int tile = 2; tile <= 9; ++tile) {
    EXPECT_EQ(engine_.GetTileSet(kTileSetId)->GetTile(tile)->GetSolidity(), tile | 0x80) << tile;
  }
  EXPECT_EQ(engine_.GetTileSet(kTileSetId)->GetTile(1)->GetSolidity(), 1);
  collider_->SetTileSolidityFlag(3, 3, 0);
  EXPECT_EQ(engine_.GetTileSet(kTileSetId)->GetTile(3)->GetSolidity(), 0);
}

// The oracle: a box falling straight down comes to rest with its bottom
// edge just above the first pixel row, below its start, in which any of its
// pixel columns is solid in the tiles' masks (or on the level's last row).
TEST_F(TileColliderTest, FallsOverRandomTilesRestWhereThePixelMasksSay) {
  TSClass masks;
  ASSERT_TRUE(masks.New(1, 32, 32, 24));
  // A failing seed can be run again alone. The standard fixes the output of mt19937 but not that
  // of the distributions, so another standard library may build other levels from the same seed.
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 random(seed);
    std::vector<int> tiles(20 * 15, -1);
    // Rows 0 and 1 stay open, which gives the box room to start: with cy 40 and a height of at
    // most 16 its bottom edge is at 48 or higher, above row 2 at pixel 64. All the other cells are
    // rewritten for each seed, so nothing is left from the one before.
    for (int row = 2; row < 15; ++row) {
      for (int column = 0; column < 20; ++column) {
        // Six of the sixteen values are negative and leave the cell empty. The local tiles array
        // must match the layer, as the oracle reads only the array.
        const int tile = std::uniform_int_distribution<int>(-6, 9)(random);
        tiles[row * 20 + column] = tile < 0 ? -1 : tile;
        layer_->SetTile(column, row, tile < 0 ? play_test::kEmptyCell : static_cast<std::uint32_t>(tile) << 16);
      }
    }
    // Even sizes make w / 2 and h / 2 exact in integer division. Keeping cx between w and 640 - w
    // leaves at least one pixel to each side of the level, so the side edges play no part.
    const int w = 2 * std::uniform_int_distribution<int>(1, 20)(random);
    const double cx = std::uniform_real_distribution<double>(w, 640 - w)(random);
    const int h = 2 * std::uniform_int_distribution<int>(1, 8)(random);
    const double cy = 40.0;
    auto solid = [&](int x, int y) {
      const int tile = tiles[(y / 32) * 20 + x / 32];
      if (tile < 0) return false;
      return (masks.GetSolidityMask(tile)[(y % 32) * 4 + (x % 32) / 8] & (0x80 >> (x % 8))) != 0;
    };
    int restRow = 479;
    // The search starts one row below the bottom edge and ends at the first row with a solid
    // pixel; if there is none, restRow stays 479, the level's last row.
    for (int y = static_cast<int>(cy + h / 2) + 1; y < 479 && restRow == 479; ++y) {
      // The column under the right edge counts as well, so a box of width w covers w + 1 columns:
      // cx 100.3 and w 2 give 99 to 101.
      for (int x = static_cast<int>(cx - w / 2); x <= static_cast<int>(cx + w / 2); ++x) {
        if (solid(x, y)) restRow = y;
      }
    }
    MakeCollider(cx, cy, w, h);
    Move(kDown, 500.0);
    // The bottom edge rests 0.001 above restRow: with restRow 320 and h 16, cy is 320 - 8 - 0.001
    // = 311.999.
    ASSERT_NEAR(collider_->GetBox().cy, restRow - h / 2 - 0.001, 1e-9)
        << "seed " << seed << ": box " << w << " x " << h << " at x " << cx;
    ASSERT_TRUE(collider_->GetBox().onGround) << "seed " << seed;
  }
}

TEST(TileCollisionManager, KeepsOneColliderPerIdAndStepsAndRemovesByIt) {
  KTileCollisionManager manager(nullptr);
  auto* first = new KTileCollider(3, KTileCollisionFunc());
  auto* second = new KTileCollider(4, KTileCollisionFunc());
  EXPECT_EQ(manager.Add(first), 0);
  EXPECT_EQ(manager.Add(second), 1);
  // The twin can live on the stack because Add refuses a second collider with a listed id and
  // keeps the first. The two accepted ones come from new and are not deleted by the test.
  KTileCollider twin(3, KTileCollisionFunc());
  EXPECT_EQ(manager.Add(&twin), 0) << "the listed collider's index, the twin not taken";
  EXPECT_EQ(manager.FindIndex(4), 1);
  EXPECT_FALSE(manager.Update(4)) << "an unbound collider makes no move";
  EXPECT_FALSE(manager.Update(99));
  // Removal closes the gap, so collider 4 moves from index 1 to 0. An index is only good until the
  // next Remove; the id is the lasting key.
  manager.Remove(3);
  EXPECT_EQ(manager.FindIndex(3), -1);
  EXPECT_EQ(manager.FindIndex(4), 0);
  manager.Remove(99);
  EXPECT_EQ(manager.FindIndex(4), 0);
}

}  // namespace
