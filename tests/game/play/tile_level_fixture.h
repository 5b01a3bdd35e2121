// A fixture with a headless engine holding one 20 x 15 level of 32-pixel
// tiles in a scratch folder, its tile set written as a file: tile n has the
// predefined shape n (0 to 9), tiles 10 and 11 are full. Solidities beyond
// what files hold (the one-way line, the floor flag) are set on the loaded
// tiles.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/KGLevel.h"
#include "engine/core/KGTileSets.h"
#include "tests/engine/core/HeadlessEngine.h"
#include "tests/engine/core/SceneFiles.h"
#include "tests/support/temp_folder.h"

namespace play_test {

constexpr std::uint32_t kEmptyCell = 0xFFFF0000u;

class TileLevelTest : public test_support::TempFolderTest {
 protected:
  static constexpr int kLevelId = 1;
  static constexpr int kTileSetId = 5;
  static constexpr int kFullTile = 10;

  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_FALSE(engine_.Start().IsError());
    ASSERT_NE(engine_.AddViewPort(0, RECT{0, 0, 640, 480}), nullptr);
    ASSERT_TRUE(scene_files::WriteTileSet("tiles.kgt", kTileSetId, 32, 32, 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 1}));
    ASSERT_FALSE(engine_.LoadTileSet("tiles.kgt", kTileSetId).IsError());
    ASSERT_FALSE(engine_.NewLevel(kLevelId, kTileSetId, 20, 15, 1, kLevelId).IsError());
    level_ = engine_.GetLevel(kLevelId);
    ASSERT_NE(level_, nullptr);
    layer_ = level_->GetLayer(0);
    ASSERT_NE(layer_, nullptr);
    level_->SetWrapping(false, false);
    for (int row = 0; row < 15; ++row) {
      for (int column = 0; column < 20; ++column) layer_->SetTile(column, row, kEmptyCell);
    }
  }

  void Put(int column, int row, int tile, std::uint16_t settings = 0) {
    layer_->SetTile(column, row, static_cast<std::uint32_t>(tile) << 16 | settings);
  }
  void FloorRow(int row, int firstColumn = 0, int lastColumn = 19) {
    for (int column = firstColumn; column <= lastColumn; ++column) Put(column, row, kFullTile);
  }
  void SetSolidity(int tile, std::uint8_t solidity) { engine_.GetTileSet(kTileSetId)->GetTile(tile)->SetSolidity(solidity); }

  headless::HeadlessEngine engine_;
  KGLevel* level_ = nullptr;
  KGLayer* layer_ = nullptr;
};

}  // namespace play_test
