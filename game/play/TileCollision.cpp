/*
 * Moves a box through a tile layer in steps of at most a pixel, so that no tile is jumped over.
 * The first Step sums the motions into one path; each call then sweeps x, sweeps y, lets the
 * contact delegate push the box, and probes for ground. The sweeps test the leading edge chosen by
 * the direction flags, which the contact and ground phases rewrite for a while. The move works on
 * a copy of the box centre and stores it at the end of each step. The manager finds colliders by
 * id and steps them.
 */
#include "game/play/TileCollision.h"

#include <algorithm>
#include <cmath>

#include "engine/core/KGLevel.h"
#include "engine/core/KGTileSets.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/play/TileCells.h"

using tile_cells::WrapCoordinate;
using tile_cells::WrappedCoordinate;

// One record shared by all colliders and overwritten for each cell, so a delegate must copy what
// it wants to keep.
KTileContactInfo KTileCollider::contactInfo_;

namespace {

constexpr double kAxisStepLength = 0.9;
// The inverse of 0.9: dividing a one-axis sum by its path length gives a step of exactly 0.9 pixel
// in size.
constexpr double kAxisPathFactor = 1.1111111111111112;
constexpr double kSmallestComponent = 0.01;
constexpr std::uint32_t kEmptyTileId = 0xFFFF;

// Clears rounding residue. The cosine of a right angle is about 6e-17, not 0, and would turn a
// straight fall into a diagonal move.
double DropTiny(double component) { return std::fabs(component) < kSmallestComponent ? 0.0 : component; }

int Trunc(double v) { return static_cast<int>(v); }

// Steps through cells first..last, wrapping at the layer's size.
template <class Visit>
void ForEachCell(int first, int last, int size, Visit visit) {
  // Visits at least one cell: in 20 columns, 19 to 1 visits 19, 0 and 1. Both ends must already be
  // wrapped, since the loop ends only on meeting the last cell.
  for (int cell = first;; cell = (cell + 1) % size) {
    visit(cell, cell == first, cell == last);
    if (cell == last) return;
  }
}

}  // namespace

KTileCollider::KTileCollider(int id, const KTileCollisionFunc& collisionDelegate)
    : id_(id),
      motions_(new KTVector<KTileMotion>(8)),
      work_(new KTVectorP<MotionWork*>(8, DefaultDeleteObject, VectorSortNone)),
      collisionDelegate_(collisionDelegate) {
  collisionInfo_.collider = this;
  // The fall motion exists from the start with no magnitude, so SetMotion can change it without an
  // AddMotion.
  AddMotion(KTileMotion(kFallMotionId, 0.0, 0.0));
}

KTileCollider::~KTileCollider() {
  delete motions_;
  delete work_;
}

// Needs the engine, which KTileCollisionManager::Add supplies, so a collider has to be added
// before it is bound. The metrics are refreshed only if every lookup succeeds.
void KTileCollider::Bind(int viewPortId, int levelId, int layerId) {
  if (engine_ == nullptr) return;
  viewPort_ = engine_->GetViewPort(viewPortId);
  if (viewPort_ == nullptr) return;
  level_ = engine_->GetLevel(levelId);
  if (level_ == nullptr) return;
  layer_ = level_->GetLayer(layerId);
  if (layer_ == nullptr) return;
  tileSet_ = layer_->GetTileSet();
  if (tileSet_ == nullptr) return;
  RefreshMetrics();
}

// Runs again at the start of each move, so that a tile map, size or wrapping changed in between is
// picked up. The last pixel column and row are read only where the level does not wrap.
void KTileCollider::RefreshMetrics() {
  if (layer_ == nullptr || tileSet_ == nullptr) return;
  tileMap_ = layer_->GetTileMap();
  layerWidth_ = static_cast<int>(layer_->GetWidth());
  layerHeight_ = static_cast<int>(layer_->GetHeight());
  tileWidth_ = tileSet_->GetTileWidth();
  tileHeight_ = tileSet_->GetTileHeight();
  pixelWidth_ = tileWidth_ * layerWidth_;
  pixelHeight_ = tileHeight_ * layerHeight_;
  horzWrap_ = level_->GetHorzWrapping();
  vertWrap_ = level_->GetVertWrapping();
  if (!horzWrap_) lastPixelColumn_ = static_cast<int>(layer_->GetPixelWidth()) - 1;
  if (!vertWrap_) lastPixelRow_ = static_cast<int>(layer_->GetPixelHeight()) - 1;
  moveInProgress_ = false;
}

// The sizes must be positive because the wrapping divides by them.
bool KTileCollider::IsBound() const { return tileMap_ != nullptr && pixelWidth_ > 0 && pixelHeight_ > 0; }

void KTileCollider::SetBox(const KTileCollisionBox& box) {
  box_ = box;
  // A new box abandons the move under way; the next Step plans afresh from the motions.
  moveInProgress_ = false;
}

bool KTileCollider::AddMotion(const KTileMotion& motion) {
  if (FindMotion(motion.id) >= 0) return false;
  motions_->Add(motion);
  // Motions and their work records share an index, so both lists must grow together.
  work_->Add(new MotionWork());
  moveInProgress_ = false;
  return true;
}

// Replaces the stored motion whole, its id included, so the given motion should carry the same id
// or later lookups will miss it.
bool KTileCollider::SetMotion(int id, const KTileMotion& motion) {
  const int index = FindMotion(id);
  if (index < 0) return false;
  (*motions_)[index] = motion;
  moveInProgress_ = false;
  return true;
}

int KTileCollider::FindMotion(int id) {
  for (int i = 0; i < motions_->NumItems(); ++i) {
    if ((*motions_)[i].id == id) return i;
  }
  return -1;
}

// Changes the horizontal step of the move under way along with its flags, as the sweep picks the
// edge to test by the flags. Path length and progress stay, and the next planned move overwrites
// the step.
void KTileCollider::SetStepX(double xStep) {
  xStep_ = xStep;
  movingLeft_ = xStep < 0.0;
  movingRight_ = xStep > 0.0;
}

void KTileCollider::SetTileSolidityFlag(int firstId, int lastId, int value) {
  if (tileSet_ == nullptr) return;
  for (int id = firstId; id <= lastId; ++id) {
    KGTile* tile = tileSet_->GetTile(id);
    if (tile == nullptr) continue;
    if (value < 0) {
      // A negative value sets one bit and keeps the rest: -1 sets bit 7, the floor flag, and -2
      // sets bit 6. Other values replace the whole solidity.
      tile->SetSolidity(static_cast<std::uint8_t>(tile->GetSolidity() | (1u << (value + 8))));
    } else {
      tile->SetSolidity(static_cast<std::uint8_t>(value));
    }
  }
}

// Advances one unit and returns true, so the caller repeats it until it gets false. That comes
// when the path is used up or there was nothing to move, and the following call starts a new move.
bool KTileCollider::Step() {
  workingX_ = box_.cx;
  workingY_ = box_.cy;
  if (!moveInProgress_) {
    RefreshMetrics();
    if (!IsBound() || !SetUpMove()) return false;
  }
  // Progress is where this unit would end. A path of 2.5 with unit steps moves fully at 1 and 2,
  // by half at 3 where the excess is 0.5, and is finished at 4.
  const double over = progress_ - pathLength_;
  if (over >= stepLength_) {
    moveInProgress_ = false;
    return false;
  }
  if (over > 0.0) {
    const double fraction = 1.0 - over / stepLength_;
    currentStep_ = stepLength_ - over;
    MoveUnit(fraction * xStep_, fraction * yStep_);
  } else {
    currentStep_ = stepLength_;
    MoveUnit(xStep_, yStep_);
  }
  progress_ += stepLength_;
  // Written back last, so delegates called during the unit see the old centre in the box, and a
  // centre they set is overwritten here.
  box_.cx = workingX_;
  box_.cy = workingY_;
  return true;
}

// Sums the motions into one vector and scales it to a step. A sum of 3 and 4 gives a path of 5 and
// steps of 0.6 and 0.8. Positive y points down, so an angle of half pi falls.
bool KTileCollider::SetUpMove() {
  double largest = 0.0;
  double dx = 0.0;
  double dy = 0.0;
  for (int i = 0; i < motions_->NumItems(); ++i) {
    const KTileMotion& motion = (*motions_)[i];
    MotionWork& work = *(*work_)[i];
    work.active = motion.magnitude != 0.0;
    largest = std::max(largest, motion.magnitude);
    if (!work.active) continue;
    work.x = DropTiny(std::cos(motion.angle) * motion.magnitude);
    work.y = DropTiny(std::sin(motion.angle) * motion.magnitude);
    dx += work.x;
    dy += work.y;
  }
  // Opposite motions can leave a small residue, which must count as standing still.
  dx = DropTiny(dx);
  dy = DropTiny(dy);
  if (largest <= 0.0 || (dx == 0.0 && dy == 0.0)) {
    FinishWithoutMove();
    return false;
  }
  if (dx == 0.0 || dy == 0.0) {
    stepLength_ = kAxisStepLength;
    pathLength_ = std::fabs(dx == 0.0 ? dy : dx) * kAxisPathFactor;
  } else {
    stepLength_ = 1.0;
    pathLength_ = std::sqrt(dx * dx + dy * dy);
  }
  xStep_ = dx / pathLength_;
  yStep_ = dy / pathLength_;
  movingLeft_ = xStep_ < 0.0;
  movingUp_ = yStep_ < 0.0;
  movingRight_ = xStep_ > 0.0;
  movingDown_ = yStep_ > 0.0;
  // Starts one step in, because Step compares the end of the coming unit with the path length.
  progress_ = stepLength_;
  moveInProgress_ = true;
  return true;
}

// A box at rest still meets its contacts. Path and step of 1 make the share 1, so a delegate's
// speed applies in full at once. The ground flag keeps its last value, as no probe runs.
void KTileCollider::FinishWithoutMove() {
  pathLength_ = 1.0;
  currentStep_ = 1.0;
  if (!contactDelegate_.IsNull()) ScanContacts();
  box_.cx = workingX_;
  box_.cy = workingY_;
  moveInProgress_ = false;
}

void KTileCollider::MoveUnit(double sx, double sy) {
  // Mode 0 moves freely: no tile stops the box, and neither contacts nor ground are looked at.
  if (collisionMode_ == 0) {
    workingX_ += sx;
    workingY_ += sy;
    return;
  }
  // The vertical sweep starts from the x just found, so a box stopped by a wall is tested in the
  // columns it really occupies.
  if (sx != 0.0) workingX_ = SweepX(sx);
  if (sy != 0.0) workingY_ = SweepY(sy, nullptr);
  // The contact pushes and the ground probe both set the flags to their own directions; the next
  // unit needs those of the move.
  const bool left = movingLeft_, up = movingUp_, right = movingRight_, down = movingDown_;
  if (!contactDelegate_.IsNull()) ScanContacts();
  ProbeGround(sy);
  movingLeft_ = left;
  movingUp_ = up;
  movingRight_ = right;
  movingDown_ = down;
  ApplyLedgeRule(sx);
}

// Keeps a box on the ground, and a walking one on ground that falls away by
// small steps and slopes.
void KTileCollider::ProbeGround(double sy) {
  movingLeft_ = movingUp_ = movingRight_ = false;
  movingDown_ = true;
  // The probe repeats for each unit and must not tell the delegate of a landing every time.
  reportBlocks_ = false;
  const bool wasOnGround = box_.onGround;
  // A hundredth of a pixel is enough to touch the floor, because a landing leaves the box just
  // short of the next whole pixel.
  const double nearY = SweepY(0.01, &box_.onGround);
  if (box_.onGround) {
    workingY_ = nearY;
  } else if (wasOnGround && sy >= 0.0) {
    // Follows ground up to about a pixel lower. The box must have stood before and not be rising,
    // or a jump would be pulled back down.
    const double lowerY = SweepY(1.01, &box_.onGround);
    if (box_.onGround) workingY_ = lowerY;
  }
  reportBlocks_ = true;
}

void KTileCollider::ApplyLedgeRule(double sx) {
  if (sx == 0.0 || !box_.onGround || !reverseAtLedges_) return;
  // Looks at the single point one pixel below the leading bottom corner.
  const double aheadX = sx > 0.0 ? workingX_ + box_.hw : workingX_ - box_.hw;
  const double belowY = workingY_ + box_.hh + 1.0;
  const std::uint32_t cell =
      CellAt(WrapCoordinate(aheadX, pixelWidth_, tileWidth_).cell, WrapCoordinate(belowY, pixelHeight_, tileHeight_).cell);
  // A tile with nothing but bit 6 set counts as a gap here.
  if ((SolidityOf(cell) & ~tile_cells::kIgnoredBit) != 0) return;
  xStep_ = -xStep_;
  collisionInfo_.reversedAtLedge = true;
  collisionDelegate_(&collisionInfo_);
}

// Returns the new centre x. The flags, not the sign of dx, choose the edge to test, so callers
// must set them to match.
double KTileCollider::SweepX(double dx) {
  const double newX = workingX_ + dx;
  const double left = newX - box_.hw;
  const double right = newX + box_.hw;
  // A blocked box goes back to the pixel before the one it tried. From 100.5, a step of -0.9 tries
  // 99.6 and stops at 100.001; a step of 0.9 tries 101.4 and stops at 100.999.
  const double stopLeft = std::trunc(newX) + 1.001;
  const double stopRight = std::trunc(newX) - 0.001;
  if (!horzWrap_) {
    // Without wrapping, the outermost pixel column acts as a wall.
    if ((movingLeft_ && Trunc(left) == 0) || (movingRight_ && Trunc(right) == lastPixelColumn_)) {
      ReportBlock(0);
      return movingLeft_ ? stopLeft : stopRight;
    }
  }
  const WrappedCoordinate l = WrapCoordinate(left, pixelWidth_, tileWidth_);
  const WrappedCoordinate r = WrapCoordinate(right, pixelWidth_, tileWidth_);
  const WrappedCoordinate t = WrapCoordinate(workingY_ - box_.hh, pixelHeight_, tileHeight_);
  const WrappedCoordinate b = WrapCoordinate(workingY_ + box_.hh, pixelHeight_, tileHeight_);
  double result = newX;
  bool hit = false;
  ForEachCell(t.cell, b.cell, layerHeight_, [&](int row, bool first, bool last) {
    // The visit cannot break off the loop, so later cells are passed over and one sweep reports
    // one block.
    if (hit) return;
    // Only the end cells are partly covered. With 32-pixel tiles, a box from offset 20 in one row
    // to offset 5 two rows below tests 20 to 31, 0 to 31 and 0 to 5.
    const int yFrom = first ? Trunc(t.offset) : 0;
    const int yTo = last ? Trunc(b.offset) : tileHeight_ - 1;
    if (movingLeft_ && TestCellX(l.cell, row, Trunc(l.offset), yFrom, yTo, last)) {
      hit = true;
      result = stopLeft;
    } else if (movingRight_ && TestCellX(r.cell, row, Trunc(r.offset), yFrom, yTo, last)) {
      hit = true;
      result = stopRight;
    }
  });
  return result;
}

// The vertical counterpart of SweepX. If given, blocked is set on every path, true at the level's
// edge or a tile and false otherwise, so the ground probe can write straight into the box.
double KTileCollider::SweepY(double dy, bool* blocked) {
  const double newY = workingY_ + dy;
  const double top = newY - box_.hh;
  const double bottom = newY + box_.hh;
  const double stopUp = std::trunc(newY) + 1.001;
  const double stopDown = std::trunc(newY) - 0.001;
  if (!vertWrap_) {
    if ((movingUp_ && Trunc(top) == 0) || (movingDown_ && Trunc(bottom) == lastPixelRow_)) {
      ReportBlock(1);
      if (blocked != nullptr) *blocked = true;
      return movingUp_ ? stopUp : stopDown;
    }
  }
  const WrappedCoordinate l = WrapCoordinate(workingX_ - box_.hw, pixelWidth_, tileWidth_);
  const WrappedCoordinate r = WrapCoordinate(workingX_ + box_.hw, pixelWidth_, tileWidth_);
  const WrappedCoordinate t = WrapCoordinate(top, pixelHeight_, tileHeight_);
  const WrappedCoordinate b = WrapCoordinate(bottom, pixelHeight_, tileHeight_);
  double result = newY;
  bool hit = false;
  ForEachCell(l.cell, r.cell, layerWidth_, [&](int column, bool first, bool last) {
    if (hit) return;
    const int xFrom = first ? Trunc(l.offset) : 0;
    const int xTo = last ? Trunc(r.offset) : tileWidth_ - 1;
    // A box inside a single column carries both edge flags.
    const int edges = (first ? tile_cells::kFirstColumn : 0) | (last ? tile_cells::kLastColumn : 0);
    if (movingUp_ && TestCellY(column, t.cell, Trunc(t.offset), xFrom, xTo, edges)) {
      hit = true;
      result = stopUp;
    } else if (movingDown_ && TestCellY(column, b.cell, Trunc(b.offset), xFrom, xTo, edges)) {
      hit = true;
      result = stopDown;
    }
  });
  if (blocked != nullptr) *blocked = hit;
  return result;
}

void KTileCollider::ScanContacts() {
  // The cells are fixed before the first delegate call; pushes move the box but do not change
  // which cells are visited.
  const double left = workingX_ - box_.hw;
  const double top = workingY_ - box_.hh;
  const double right = workingX_ + box_.hw;
  const double bottom = workingY_ + box_.hh;
  const int firstColumn = WrapCoordinate(left, pixelWidth_, tileWidth_).cell;
  const int lastColumn = WrapCoordinate(right, pixelWidth_, tileWidth_).cell;
  const int firstRow = WrapCoordinate(top, pixelHeight_, tileHeight_).cell;
  const int lastRow = WrapCoordinate(bottom, pixelHeight_, tileHeight_).cell;
  // The part of the whole move this unit covers. With a path of 5 and a step of 1 it is 0.2, so a
  // speed of 10 pushes 2 pixels now and 10 over the move.
  const double share = currentStep_ / pathLength_;
  ForEachCell(firstRow, lastRow, layerHeight_, [&](int row, bool, bool) {
    ForEachCell(firstColumn, lastColumn, layerWidth_, [&](int column, bool, bool) {
      contactInfo_ = KTileContactInfo{left, top, right, bottom, share, column, row, 0, 0};
      const std::uint32_t cell = CellAt(column, row);
      contactInfo_.tileId = static_cast<std::uint16_t>(cell >> 16);
      contactInfo_.settings = static_cast<std::uint16_t>(cell & 0xFFFF);
      const double* speed = contactDelegate_(&contactInfo_);
      if (speed != nullptr) ApplyContactDisplacement(speed[0] * share, speed[1] * share);
    });
  });
}

// Moves by the delegate's extra displacement in steps of at most a pixel.
void KTileCollider::ApplyContactDisplacement(double ddx, double ddy) {
  // The sweeps below test the edge facing the push, whichever way the box itself travels.
  if (ddx != 0.0) {
    movingRight_ = ddx > 0.0;
    movingLeft_ = ddx < 0.0;
  }
  if (ddy != 0.0) {
    movingDown_ = ddy > 0.0;
    movingUp_ = ddy < 0.0;
  }
  // The larger component sets the number of steps. A push of 2.5 and 1 runs as 1 and 0.4 twice,
  // then as half of that, 0.5 and 0.2.
  const double m = std::max(std::fabs(ddx), std::fabs(ddy));
  if (m == 0.0) return;
  ddx /= m;
  ddy /= m;
  for (double i = 1.0; i < m + 1.0; i += 1.0) {
    if (i > m) {
      const double scale = 1.0 - (i - m);
      ddx *= scale;
      ddy *= scale;
    }
    if (ddx != 0.0) workingX_ = SweepX(ddx);
    if (ddy != 0.0) workingY_ = SweepY(ddy, nullptr);
  }
}

bool KTileCollider::TestCellX(int column, int row, int px, int yFrom, int yTo, bool lastRow) {
  const std::uint8_t solidity = SolidityOf(CellAt(column, row));
  if (!tile_cells::TestCellX(solidity, px, yFrom, yTo, tileWidth_)) return false;
  // A standing box walks up a slope by rising one pixel and taking the cell as open. This is
  // limited to its bottom row, so a slope met higher up still stops it.
  if (lastRow && box_.onGround && tile_cells::StepsUpSlope(solidity & tile_cells::kShapeBits, xStep_)) {
    workingY_ -= 1.0;
    return false;
  }
  ReportBlock(0);
  return true;
}

bool KTileCollider::TestCellY(int column, int row, int py, int xFrom, int xTo, int edgeFlags) {
  const std::uint8_t solidity = SolidityOf(CellAt(column, row));
  // The shape test gets the move's own vertical step, not the sweep's. A rising box therefore
  // passes one-way tiles and floor flags even while the ground probe looks down.
  if (!tile_cells::TestCellY(solidity, py, xFrom, xTo, edgeFlags, yStep_, tileWidth_, tileHeight_)) return false;
  ReportBlock(1);
  return true;
}

// Rows lie one after another in the map. Both indices must be wrapped, as nothing is checked here.
// The tile id is in the upper 16 bits, the mirror settings in the lower.
std::uint32_t KTileCollider::CellAt(int column, int row) const {
  return tileMap_[static_cast<std::size_t>(row) * layerWidth_ + column];
}

// The cell's mirrored shape with its flags; 0 for a tile the set lacks.
std::uint8_t KTileCollider::SolidityOf(std::uint32_t cell) const {
  const std::uint32_t tileId = cell >> 16;
  if (tileId == kEmptyTileId) return 0;
  const KGTile* tile = tileSet_->GetTile(static_cast<int>(tileId));
  if (tile == nullptr) return 0;
  return tile_cells::GetCellShape(tile->GetSolidity(), static_cast<std::uint16_t>(cell & 0xFFFF));
}

// Calls the delegate from inside the sweep, before the stop position reaches the working centre.
void KTileCollider::ReportBlock(int axis) {
  if (!reportBlocks_) return;
  collisionInfo_.collider = this;
  collisionInfo_.axis = axis;
  collisionInfo_.xstep = xStep_;
  collisionInfo_.ystep = yStep_;
  collisionInfo_.reversedAtLedge = false;
  collisionDelegate_(&collisionInfo_);
}

KTileCollisionManager::KTileCollisionManager(KGraphicsEngine* engine)
    : engine_(engine), colliders_(new KTVectorP<KTileCollider*>(8, DefaultDeleteObject, VectorSortNone)) {}

KTileCollisionManager::~KTileCollisionManager() { delete colliders_; }

int KTileCollisionManager::FindIndex(int id) {
  for (int i = 0; i < colliders_->NumItems(); ++i) {
    if ((*colliders_)[i]->GetID() == id) return i;
  }
  return -1;
}

// An id already listed returns its index and leaves the given collider out of the list and without
// an engine, so it stays with the caller.
int KTileCollisionManager::Add(KTileCollider* collider) {
  const int listed = FindIndex(collider->GetID());
  if (listed >= 0) return listed;
  collider->SetEngine(engine_);
  colliders_->Add(collider);
  return colliders_->NumItems() - 1;
}

void KTileCollisionManager::Remove(int id) {
  const int index = FindIndex(id);
  if (index >= 0) colliders_->Remove(index);
}

// An unknown id returns false just as a finished move does, so a loop that runs until false ends
// either way.
bool KTileCollisionManager::Update(int id) {
  const int index = FindIndex(id);
  return index >= 0 && (*colliders_)[index]->Step();
}
