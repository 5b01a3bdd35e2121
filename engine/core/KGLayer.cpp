// Layers: the binding to a document record and a tile set, the cell rules
// with their wrap and flag sentinels, pixel and tile arithmetic, shortest
// distances, view offsets, per-viewport states and animated tiles.
#include <cmath>
#include <type_traits>

#include "engine/core/KGLevel.h"
#include "engine/core/KGTileSets.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"

namespace {

// Before and after the map on an axis that does not wrap.
constexpr int kBefore = -1;
// Both markers are negative, so a single test against zero catches either of them, as Wrapped and
// GetTileX do.
constexpr int kAfter = -2;

// C++ remainders take the sign of the dividend, so negative values are shifted by one before the
// remainder and moved up after it. With size 10, -1 gives 0 + 9 = 9, -10 gives -9 + 9 = 0 and -11
// gives 9 again. The size must not be zero; the callers test for that first.
int WrapInt(int v, int size) {
  if (v < 0) return ((v + 1) % size) + size - 1;
  return v % size;
}

// fmod keeps the sign of v, so a negative remainder is lifted by one size: -3.5 with size 10
// becomes 6.5. A size of zero would give NaN, so callers rule it out before they get here.
double WrapReal(double v, double size) {
  const double r = std::fmod(v, size);
  return r < 0.0 ? r + size : r;
}

// With size 10 and no wrapping, 10 comes back as -2 and -4 as -1; with force set they become 0 and
// 6. An empty axis returns v untouched, which avoids a division by zero but also means that a
// negative result is then the input and not a marker.
int FlagOrWrap(int v, int size, bool wraps, bool force) {
  if (size == 0) return v;
  if (!wraps && !force) {
    if (v < 0) return kBefore;
    if (v >= size) return kAfter;
    return v;
  }
  return WrapInt(v, size);
}

}  // namespace

// The layer keeps the pointer to the record, which must not be null because its tile set ID is
// read at once. An unknown tile set still counts as success: the tile size becomes 0, which the
// pixel-to-tile methods take as a sign not to divide. CheckTileDimensions comes last because it
// reads the record's size and the new tile size.
bool KGLayer::GrabFromKLayer(KLayer* record) {
  record_ = record;
  KGTileSet* set = GetBoundEngine()->GetTileSetInternal(static_cast<int>(record->GetTileSetID()));
  tileSet_ = set;
  tileWidth_ = set != nullptr ? set->GetTileWidth() : 0;
  tileHeight_ = set != nullptr ? set->GetTileHeight() : 0;
  visible_ = true;
  CheckTileDimensions();
  return true;
}

bool KGLayer::SetTileSet(int internalId) { return SetTileSet(GetBoundEngine()->GetTileSetInternal(internalId)); }

// The record is asked first, and a refusal leaves the cached tile set and tile size as they were,
// so the two stay in step. A null set, such as a failed lookup by internal ID, also returns false.
bool KGLayer::SetTileSet(KGTileSet* set) {
  if (set == nullptr || record_ == nullptr || !record_->ChangeTileSetID(static_cast<unsigned int>(set->GetInternalID()))) {
    return false;
  }
  tileSet_ = set;
  tileWidth_ = set->GetTileWidth();
  tileHeight_ = set->GetTileHeight();
  CheckTileDimensions();
  return true;
}

// Works out shifts that can stand in for division by the tile size: a width of 32 gives shiftX_ =
// 5. The shifts are meaningful only while powerOfTwo_ is true; they are reset first so that each
// early return leaves the flag off. It has to run again whenever the tile size changes.
void KGLayer::CheckTileDimensions() {
  powerOfTwo_ = false;
  shiftX_ = shiftY_ = 0;
  if (GetWidth() < 2 || GetHeight() < 2) return;
  // Clearing the lowest set bit leaves zero only for a power of two: 32 & 31 is 0, but 24 & 23 is
  // 16. The test v > 0 keeps out the zero size of a missing tile set.
  const auto isPowerOfTwo = [](int v) { return v > 0 && (v & (v - 1)) == 0; };
  if (!isPowerOfTwo(tileWidth_) || !isPowerOfTwo(tileHeight_)) return;
  while ((1 << shiftX_) < tileWidth_) ++shiftX_;
  while ((1 << shiftY_) < tileHeight_) ++shiftY_;
  powerOfTwo_ = true;
}

// The getters and setters from here on forward to the record at each call, so the layer holds no
// second copy that could go stale. Without a record the getters give null, zero or a default value
// and the setters do nothing.
unsigned int* KGLayer::GetTileMap() const { return record_ != nullptr ? record_->GetTileMap() : nullptr; }
unsigned int* KGLayer::GetSettings() const { return record_ != nullptr ? record_->GetSettings() : nullptr; }
void KGLayer::SetSettings(unsigned int* settings) {
  if (record_ != nullptr) record_->SetSettings(settings);
}
unsigned int KGLayer::GetWidth() const { return record_ != nullptr ? record_->GetWidth() : 0; }
unsigned int KGLayer::GetHeight() const { return record_ != nullptr ? record_->GetHeight() : 0; }

unsigned int KGLayer::GetPixelWidth() {
  if (GetWidth() != seenWidth_) {
    seenWidth_ = GetWidth();
    pixelWidth_ = seenWidth_ * static_cast<unsigned int>(tileWidth_);
  }
  return pixelWidth_;
}

unsigned int KGLayer::GetPixelHeight() {
  if (GetHeight() != seenHeight_) {
    seenHeight_ = GetHeight();
    pixelHeight_ = seenHeight_ * static_cast<unsigned int>(tileHeight_);
  }
  return pixelHeight_;
}

KLayerScrollType KGLayer::GetScrollTypeX() const { return record_ != nullptr ? record_->GetScrollTypeX() : KLayerScrollType{}; }
KLayerScrollType KGLayer::GetScrollTypeY() const { return record_ != nullptr ? record_->GetScrollTypeY() : KLayerScrollType{}; }
void KGLayer::SetScrollTypeX(KLayerScrollType type) {
  if (record_ != nullptr) record_->ChangeScrollTypeX(type);
}
void KGLayer::SetScrollTypeY(KLayerScrollType type) {
  if (record_ != nullptr) record_->ChangeScrollTypeY(type);
}
KPoint KGLayer::GetRelativeOffset() const { return record_ != nullptr ? record_->GetRelativeOffset() : KPoint(); }
KPoint KGLayer::GetConstantScroll() const { return record_ != nullptr ? record_->GetConstantScroll() : KPoint(); }
void KGLayer::SetRelativeOffset(KPoint offset) {
  if (record_ != nullptr) record_->ChangeRelativeOffset(offset);
}
void KGLayer::SetConstantScroll(KPoint scroll) {
  if (record_ != nullptr) record_->ChangeConstantScroll(scroll);
}
// The record takes both axes at once, so the other one is read back and passed along unchanged.
// The value is narrowed to float on the way.
void KGLayer::SetRelativeOffsetX(double x) {
  SetRelativeOffset(KPoint(static_cast<float>(x), GetRelativeOffset().y));
}
void KGLayer::SetRelativeOffsetY(double y) {
  SetRelativeOffset(KPoint(GetRelativeOffset().x, static_cast<float>(y)));
}
void KGLayer::AddToRelativeOffset(double dx, double dy) {
  const KPoint offset = GetRelativeOffset();
  SetRelativeOffset(KPoint(offset.x + static_cast<float>(dx), offset.y + static_cast<float>(dy)));
}

KGLayer* KGLayer::GetPrimaryLayer() const { return level_ != nullptr ? level_->GetLayerPrimary() : nullptr; }

bool KGLayer::ChangeDimensions(unsigned int width, unsigned int height) {
  return record_ != nullptr && record_->ChangeDimensions(width, height);
}
bool KGLayer::InsertRow(unsigned int at, unsigned int count) { return record_ != nullptr && record_->InsertRow(at, count); }
bool KGLayer::InsertCol(unsigned int at, unsigned int count) { return record_ != nullptr && record_->InsertCol(at, count); }
bool KGLayer::DeleteRow(unsigned int at, unsigned int count) { return record_ != nullptr && record_->DeleteRow(at, count); }
bool KGLayer::DeleteCol(unsigned int at, unsigned int count) { return record_ != nullptr && record_->DeleteCol(at, count); }

// Works on cells. The result is a valid index, or one of the two negative markers when the axis
// does not wrap and force is off. Force wraps the value even on an axis that does not wrap.
int KGLayer::ValidateCoord(int v, KGCoordinateType axis, bool force) {
  return FlagOrWrap(v, static_cast<int>(SizeOn(axis)), WrapsOn(axis), force);
}

// The axes are judged apart, so one may hold a marker while the other is a valid index; callers
// have to test both.
POINT KGLayer::ValidateXY(int x, int y, bool force) {
  return POINT{ValidateCoord(x, KGCoordinateHorizontal, force), ValidateCoord(y, KGCoordinateVertical, force)};
}

void KGLayer::ValidateXY(int* x, int* y, bool force) {
  ValidateCoord(x, KGCoordinateHorizontal, force);
  ValidateCoord(y, KGCoordinateVertical, force);
}

int KGLayer::PixelValue(int p, unsigned int size, bool wraps, bool force) const {
  return FlagOrWrap(p, static_cast<int>(size), wraps, force);
}

// Follows the same rule as the integer version, with the markers returned as -1.0 and -2.0. On an
// axis of nonzero size, -0.25 without wrapping becomes exactly -1.0, so it can't be mistaken for a
// point inside after a cast to int.
double KGLayer::PixelValue(double p, unsigned int size, bool wraps, bool force) const {
  if (size == 0) return p;
  if (!wraps && !force) {
    if (p < 0.0) return kBefore;
    if (p >= size) return kAfter;
    return p;
  }
  return WrapReal(p, size);
}

// The limit here is the layer's extent in pixels, while ValidateCoord uses cells.
int KGLayer::ValidatePCoord(int p, KGCoordinateType axis, bool force) {
  const unsigned int size = axis == KGCoordinateHorizontal ? GetPixelWidth() : GetPixelHeight();
  return PixelValue(p, size, WrapsOn(axis), force);
}

double KGLayer::ValidatePCoord(double p, KGCoordinateType axis, bool force) {
  const unsigned int size = axis == KGCoordinateHorizontal ? GetPixelWidth() : GetPixelHeight();
  return PixelValue(p, size, WrapsOn(axis), force);
}

POINT KGLayer::ValidatePXY(int x, int y, bool force) {
  return POINT{ValidatePCoord(x, KGCoordinateHorizontal, force), ValidatePCoord(y, KGCoordinateVertical, force)};
}

KGPointReal KGLayer::ValidatePXY(double x, double y, bool force) {
  return KGPointReal(ValidatePCoord(x, KGCoordinateHorizontal, force), ValidatePCoord(y, KGCoordinateVertical, force));
}

void KGLayer::ValidatePXY(int* x, int* y, bool force) {
  ValidatePCoord(x, KGCoordinateHorizontal, force);
  ValidatePCoord(y, KGCoordinateVertical, force);
}

void KGLayer::ValidatePXY(double* x, double* y, bool force) {
  ValidatePCoord(x, KGCoordinateHorizontal, force);
  ValidatePCoord(y, KGCoordinateVertical, force);
}

// A negative value after validation is a marker and is passed on undivided. Dividing it would turn
// -2 into 0 for a tile width of 32 and make a point past the map look like the first column. The
// same test spares a tile width of zero.
int KGLayer::GetTileX(int px, bool force) {
  const int p = ValidatePCoord(px, KGCoordinateHorizontal, force);
  return p < 0 || tileWidth_ == 0 ? p : p / tileWidth_;
}

int KGLayer::GetTileY(int py, bool force) {
  const int p = ValidatePCoord(py, KGCoordinateVertical, force);
  return p < 0 || tileHeight_ == 0 ? p : p / tileHeight_;
}

// Validation comes before the cast because truncation would turn -0.5 into 0, which is inside the
// map.
int KGLayer::GetTileX(double px, bool force) {
  const int p = static_cast<int>(ValidatePCoord(px, KGCoordinateHorizontal, force));
  return p < 0 || tileWidth_ == 0 ? p : p / tileWidth_;
}

int KGLayer::GetTileY(double py, bool force) {
  const int p = static_cast<int>(ValidatePCoord(py, KGCoordinateVertical, force));
  return p < 0 || tileHeight_ == 0 ? p : p / tileHeight_;
}

// Gives the signed way from a to b, going round the seam when that is shorter. On a wrapping axis
// of 100, from 90 to 10 forward is -80 + 100 = 20 and backward is -80, so the result is 20; from
// 10 to 90 it is -20. At exactly half the size the forward way wins.
int KGLayer::Distance(int a, int b, unsigned int size, bool wraps) const {
  if (!wraps || size == 0) return b - a;
  const int w = static_cast<int>(size);
  const int from = WrapInt(a, w);
  const int to = WrapInt(b, w);
  if (from == to) return 0;
  const int forward = to > from ? to - from : to - from + w;
  const int backward = forward - w;
  return forward <= -backward ? forward : backward;
}

int KGLayer::ComputeXDistance(int a, int b) { return Distance(a, b, GetPixelWidth(), horzWrap_); }
int KGLayer::ComputeYDistance(int a, int b) { return Distance(a, b, GetPixelHeight(), vertWrap_); }

namespace {

// The offset of x from the view edge; on a wrapping layer the copy ahead of
// the edge while it starts inside the view, else the copy behind it. Only
// a thing that ends before the edge is always put behind.
template <class T>
T Viewportize(T x, T extent, T edge, T viewSize, T size, bool wraps) {
  // Without wrapping there is only one copy of the thing, so the plain difference is enough. An
  // empty layer takes this path too, which keeps a zero size out of the remainders below.
  if (!wraps || size == 0) return x - edge;
  T v;
  if constexpr (std::is_same_v<T, int>) {
    v = WrapInt(x, size);
  } else {
    v = WrapReal(x, size);
  }
  if (v == edge) return 0;
  // Take size 100, edge 90 and a view of 30. A thing at 10 lies 20 ahead, which is inside the
  // view, so it gets 20. A thing at 60 lies 70 ahead, out of view, so it gets 70 - 100 = -30 and
  // may still reach in from the left.
  const T forward = v > edge ? v - edge : v - edge + size;
  const T backward = forward - size;
  bool endsBefore;
  if constexpr (std::is_same_v<T, int>) {
    endsBefore = forward + extent < 1;
  } else {
    endsBefore = forward + extent <= 0.0;
  }
  if (endsBefore) return backward;
  return forward < viewSize ? forward : backward;
}

}  // namespace

// The edge and the view size are the layer's own current values, so the answer holds for the
// viewport last given to ComputeView.
int KGLayer::ViewportizeX(int x, int extent) {
  return Viewportize(x, extent, viewLeft, viewWidth, static_cast<int>(GetPixelWidth()), horzWrap_);
}

int KGLayer::ViewportizeY(int y, int extent) {
  return Viewportize(y, extent, viewTop, viewHeight, static_cast<int>(GetPixelHeight()), vertWrap_);
}

// Measures from the fractional edge subViewLeft, so that offsets keep their sub-pixel part under
// smooth scrolling.
double KGLayer::ViewportizeX(double x, double extent) {
  return Viewportize(x, extent, subViewLeft, static_cast<double>(viewWidth), static_cast<double>(GetPixelWidth()),
                     horzWrap_);
}

double KGLayer::ViewportizeY(double y, double extent) {
  return Viewportize(y, extent, subViewTop, static_cast<double>(viewHeight), static_cast<double>(GetPixelHeight()),
                     vertWrap_);
}

// Both coordinates are overwritten even when the result is false, in which case at least one of
// them is negative.
bool KGLayer::Wrapped(int* x, int* y) {
  *x = ValidateCoord(*x, KGCoordinateHorizontal, false);
  *y = ValidateCoord(*y, KGCoordinateVertical, false);
  return *x >= 0 && *y >= 0;
}

// The tile ID sits in the upper 16 bits of a cell, so 0x00120000 gives 0x0012. 0xFFFF is the
// answer when there is no record or the position is off an axis that does not wrap.
std::uint16_t KGLayer::GetTileIDByTile(int x, int y) {
  if (record_ == nullptr || !Wrapped(&x, &y)) return 0xFFFF;
  return static_cast<std::uint16_t>(record_->GetTile(static_cast<unsigned int>(x), static_cast<unsigned int>(y)) >> 16);
}

bool KGLayer::SetTileIDByTile(std::uint16_t id, int x, int y) {
  if (record_ == nullptr || !Wrapped(&x, &y)) return false;
  return record_->SetTileID(static_cast<unsigned int>(x), static_cast<unsigned int>(y), id);
}

std::uint16_t KGLayer::GetTileID(int x, int y) { return GetTileIDByTile(x, y); }
bool KGLayer::SetTileID(int x, int y, std::uint16_t id) { return SetTileIDByTile(id, x, y); }

// Cells are stored row by row: on a layer 20 wide, x = 3 and y = 2 point at entry 43. The pointer
// leads into the record's own map, so a write through it changes the layer directly. Null means no
// map, or a position that failed validation.
unsigned int* KGLayer::GetTilePtr(int x, int y, bool force) {
  if (record_ == nullptr || record_->GetTileMap() == nullptr) return nullptr;
  ValidateXY(&x, &y, force);
  if (x < 0 || y < 0) return nullptr;
  return record_->GetTileMap() + static_cast<std::size_t>(y) * GetWidth() + static_cast<std::size_t>(x);
}

namespace {

struct Cell {
  unsigned int x;
  unsigned int y;
};

// Wraps both axes whatever the layer's wrap settings say, unlike Wrapped, so on a layer 20 wide
// column -1 is column 19. With a dimension of zero the coordinate goes through unchanged, as a
// remainder by zero is undefined, and the record has to deal with it.
Cell WrapCell(int x, int y, unsigned int width, unsigned int height) {
  return Cell{static_cast<unsigned int>(width == 0 ? x : WrapInt(x, static_cast<int>(width))),
              static_cast<unsigned int>(height == 0 ? y : WrapInt(y, static_cast<int>(height)))};
}

}  // namespace

// The value for a missing record carries 0xFFFF in its ID half, the same ID that GetTileIDByTile
// reports, and zero in the lower half.
unsigned int KGLayer::GetTile(int x, int y) {
  if (record_ == nullptr) return 0xFFFF0000u;
  const Cell c = WrapCell(x, y, GetWidth(), GetHeight());
  return record_->GetTile(c.x, c.y);
}

bool KGLayer::SetTile(int x, int y, unsigned int cell) {
  if (record_ == nullptr) return false;
  const Cell c = WrapCell(x, y, GetWidth(), GetHeight());
  return record_->SetTile(c.x, c.y, cell);
}

std::uint16_t KGLayer::GetTileSettings(int x, int y) {
  if (record_ == nullptr) return 0;
  const Cell c = WrapCell(x, y, GetWidth(), GetHeight());
  return record_->GetTileSettings(c.x, c.y);
}

bool KGLayer::SetTileSettings(int x, int y, std::uint16_t settings) {
  if (record_ == nullptr) return false;
  const Cell c = WrapCell(x, y, GetWidth(), GetHeight());
  return record_->SetTileSettings(c.x, c.y, settings);
}

bool KGLayer::GetTileSettingsFlag(int x, int y, KTileSettingsFlagType flag) {
  if (record_ == nullptr) return false;
  const Cell c = WrapCell(x, y, GetWidth(), GetHeight());
  return record_->GetTileSettingsFlag(c.x, c.y, flag);
}

bool KGLayer::SetTileSettingsFlag(int x, int y, KTileSettingsFlagType flag, bool set) {
  if (record_ == nullptr) return false;
  const Cell c = WrapCell(x, y, GetWidth(), GetHeight());
  return record_->SetTileSettingsFlag(c.x, c.y, flag, set);
}

bool KGLayer::FlipTileSettingsFlag(int x, int y, KTileSettingsFlagType flag) {
  if (record_ == nullptr) return false;
  const Cell c = WrapCell(x, y, GetWidth(), GetHeight());
  return record_->FlipTileSettingsFlag(c.x, c.y, flag);
}

// Turns a point of the viewport into a cell. ComputeView has to come first, since the quad and the
// view edges read below belong to whichever viewport was computed last; the call leaves this
// viewport as the current one. The result may hold the negative markers on an axis that does not
// wrap.
KTPoint<int> KGLayer::GetTileCoordsByView(KGViewPort* view, int x, int y) {
  ComputeView(view);
  double px;
  double py;
  if (view->IsIsometric()) {
    // A one-pixel-wide view has no extent to spread over: its one pixel maps
    // to the quad's first corner.
    const double u = view->viewWidth > 1 ? static_cast<double>(x) / (view->viewWidth - 1) : 0.0;
    // Dividing by the height less one puts the last pixel exactly on the far edge: in a view 101
    // high, y = 100 gives v = 1.
    const double v = view->viewHeight > 1 ? static_cast<double>(y) / (view->viewHeight - 1) : 0.0;
    // Starts at corner 0 and moves along the sides to corners 1 and 3. Corner 2 is not needed, as
    // the quad is treated as a parallelogram.
    px = quad[0].x + u * (quad[1].x - quad[0].x) + v * (quad[3].x - quad[0].x);
    py = quad[0].y + u * (quad[1].y - quad[0].y) + v * (quad[3].y - quad[0].y);
  } else {
    // Screen pixels are brought to layer pixels before the edge is added: at zoom 2, x = 100 lies
    // 50 layer pixels from the left edge.
    px = x / view->GetZoom() + subViewLeft;
    py = y / view->GetZoom() + subViewTop;
  }
  const double fx = PixelValue(px, GetPixelWidth(), horzWrap_, false);
  const double fy = PixelValue(py, GetPixelHeight(), vertWrap_, false);
  // Markers skip the division for the same reason as in GetTileX.
  const int column = fx < 0.0 || tileWidth_ == 0 ? static_cast<int>(fx) : static_cast<int>(fx) / tileWidth_;
  const int row = fy < 0.0 || tileHeight_ == 0 ? static_cast<int>(fy) : static_cast<int>(fy) / tileHeight_;
  return KTPoint<int>(column, row);
}

// The state made here ties the layer to one viewport. Without it Update does nothing for that
// viewport and ComputeView skips the interpolation.
KGError KGLayer::BindToViewPort(int viewPortId) {
  states_->Add(new KGLayerViewPortState(GetBoundEngine()->GetViewPort(viewPortId), this));
  return KGError();
}

// States are matched by viewport pointer. The loop stops at the first match, so it does not go on
// with indexes that the removal has shifted. A viewport with no state leaves the list as it was
// and gets the same result.
KGError KGLayer::UnbindFromViewPort(int viewPortId) {
  KGViewPort* view = GetBoundEngine()->GetViewPort(viewPortId);
  for (int i = 0; i < states_->NumItems(); ++i) {
    if (states_->Get(i)->viewPort == view) {
      states_->Remove(i);
      break;
    }
  }
  return KGError();
}

KGLayerViewPortState* KGLayer::GetViewPortState(KGViewPort* view) {
  for (int i = 0; i < states_->NumItems(); ++i) {
    if (states_->Get(i)->viewPort == view) return states_->Get(i);
  }
  return nullptr;
}

// A viewport without a state counts as not valid.
bool KGLayer::AreStatesValid(KGViewPort* view) {
  KGLayerViewPortState* state = GetViewPortState(view);
  return state != nullptr && state->valid;
}

// Once the flag is cleared, the next Update or Interpolate computes afresh and sets the previous
// state equal to the current one, so nothing is blended from the old position.
void KGLayer::InvalidateStates(KGViewPort* view) {
  if (KGLayerViewPortState* state = GetViewPortState(view)) state->valid = false;
}

// A viewport the layer was never bound to has no state to update.
void KGLayer::Update(KGViewPort* view) {
  if (KGLayerViewPortState* state = GetViewPortState(view)) state->Update();
}

// Makes the layer itself stand for one viewport: the blended state is written into the layer's
// inherited fields, then the record's values are copied beside them. Calls that depend on the
// view, such as ViewportizeX, need this first. Without a record it returns early and the fields of
// the last view remain.
void KGLayer::ComputeView(KGViewPort* view) {
  if (record_ == nullptr) return;
  if (KGLayerViewPortState* state = GetViewPortState(view)) {
    state->Interpolate(this, GetBoundEngine()->GetInterpolationAmount());
  }
  currentViewPort_ = view;
  width_ = record_->GetWidth();
  height_ = record_->GetHeight();
  tileMap_ = record_->GetTileMap();
  settings_ = record_->GetSettings();
  scrollTypeX_ = record_->GetScrollTypeX();
  scrollTypeY_ = record_->GetScrollTypeY();
  relativeOffsetX_ = record_->GetRelativeOffset().x;
  relativeOffsetY_ = record_->GetRelativeOffset().y;
  constantScrollX_ = record_->GetConstantScroll().x;
  constantScrollY_ = record_->GetConstantScroll().y;
}

// Dropping the state first makes ComputeView use the viewport's present camera in place of a blend
// of the last two steps.
void KGLayer::RecomputeView(KGViewPort* view) {
  InvalidateStates(view);
  ComputeView(view);
}

// Swaps an animated tile for the frame due at the engine's present tick. The ID is written only
// for an animated tile, so the caller should fill it with the tile's own ID beforehand. A tile
// without a sequence, or null, is returned as it came.
KGTile* KGLayer::ComputeActualTile(KGTile* tile, std::uint16_t* id) {
  if (tile == nullptr || tile->GetAnimSequence() == nullptr) return tile;
  const std::uint16_t shown = tile->GetAnimSequence()->GetTileID(GetBoundEngine()->GetTickCount());
  if (id != nullptr) *id = shown;
  return tileSet_ != nullptr ? tileSet_->GetTile(shown) : nullptr;
}

KGError KGLayer::Draw(int) { return KGError(); }

KGError KGLayer::AfterEffects() { return KGError(); }
