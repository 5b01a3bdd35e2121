// The hero's layer read as cells: what each one is made of, for the bot's
// landing lines and for where the enemies' shots and drops will stop.
#pragma once

#include <cstdint>

class Hero;
class KGLayer;
class KGTileSet;

class CourseCells {
 public:
  static constexpr int kSize = 32;

  explicit CourseCells(const Hero& hero);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // A cell with a shape blocks what moves through it.
  bool Blocks(int column, int row) const;
  bool BlocksPoint(float x, float y) const;
  // A cell to stand on: a shape or a one-way floor.
  bool Standable(int column, int row) const;

 private:
  std::uint8_t Solidity(int column, int row) const;

  KGLayer* layer_;
  KGTileSet* tiles_;
  int width_;
  int height_;
};
