// Layer view states: the layer camera, both computation passes, the
// interpolation between update steps, the isometric quad's tile runs and the
// trace that walks them.
#include <cmath>

#include "engine/core/KGLevel.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"

namespace {

// True modulo; a size of 0 leaves the value.
int WrapInt(int v, int size) {
  if (size == 0) return v;
  // For -3 with size 8 this gives -2 + 7 = 5, the place counted from the end.
  if (v < 0) return ((v + 1) % size) + size - 1;
  return v % size;
}

double WrapReal(double v, double size) {
  if (size == 0.0) return v;
  const double r = std::fmod(v, size);
  return r < 0.0 ? r + size : r;
}

// Rounds down where an integer division would round toward zero: -1 / 32 gives -1, the tile left
// of the map, and not 0.
int FloorDiv(double value, int divisor) { return static_cast<int>(std::floor(value / divisor)); }

}  // namespace

// Each state owns its row list, which the destructor frees, so two states must not end up with the
// same pointer.
KGLayerState::KGLayerState() : isoRows(new KTVector<KGLayerStateIsoRow>(4, VectorSortNone)) {}

KGLayerState::~KGLayerState() { delete isoRows; }

// Copies the computed values but keeps this state's own viewport, layer and row list object; only
// the rows' contents are taken over. Sharing the list pointer would free it twice.
// KGLayerViewPortState relies on this to turn the current state into the previous one. A new plain
// field has to be added here by hand, or it will be lost in that copy.
KGLayerState& KGLayerState::operator=(const KGLayerState& other) {
  if (this == &other) return *this;
  KTVector<KGLayerStateIsoRow>* rows = isoRows;
  KGViewPort* keptView = viewPort;
  KGLayer* keptLayer = layer;
  // Every plain field from the camera on, then the owned row list.
  cameraX = other.cameraX;
  cameraY = other.cameraY;
  screenLeft = other.screenLeft;
  screenTop = other.screenTop;
  viewWidth = other.viewWidth;
  viewHeight = other.viewHeight;
  viewLeft = other.viewLeft;
  viewTop = other.viewTop;
  viewRight = other.viewRight;
  viewBottom = other.viewBottom;
  firstColumn = other.firstColumn;
  firstRow = other.firstRow;
  lastColumn = other.lastColumn;
  lastRow = other.lastRow;
  zoom = other.zoom;
  offsetX = other.offsetX;
  offsetY = other.offsetY;
  tileScreenX = other.tileScreenX;
  tileScreenY = other.tileScreenY;
  firstColumnCopy = other.firstColumnCopy;
  firstRowCopy = other.firstRowCopy;
  lastColumnCopy = other.lastColumnCopy;
  lastRowCopy = other.lastRowCopy;
  columnSpan = other.columnSpan;
  rowSpan = other.rowSpan;
  screenRight = other.screenRight;
  screenBottom = other.screenBottom;
  wrappedFirstColumn = other.wrappedFirstColumn;
  wrappedLastColumn = other.wrappedLastColumn;
  wrappedFirstRow = other.wrappedFirstRow;
  noSeam = other.noSeam;
  subViewLeft = other.subViewLeft;
  subViewTop = other.subViewTop;
  subViewRight = other.subViewRight;
  subViewBottom = other.subViewBottom;
  subOffsetX = other.subOffsetX;
  subOffsetY = other.subOffsetY;
  subTileScreenX = other.subTileScreenX;
  subTileScreenY = other.subTileScreenY;
  columnSpan2 = other.columnSpan2;
  rowSpan2 = other.rowSpan2;
  cellCount = other.cellCount;
  firstCell = other.firstCell;
  firstRowEnd = other.firstRowEnd;
  mapEnd = other.mapEnd;
  *rows = *other.isoRows;
  for (int i = 0; i < 4; ++i) quad[i] = other.quad[i];
  isoRows = rows;
  viewPort = keptView;
  layer = keptLayer;
  return *this;
}

// Counts the tiles of the runs, not distinct cells: a run that goes right round a wrapping layer
// counts a cell each time it is passed.
int KGLayerState::GetTotalIsoTiles() const {
  int total = 0;
  for (int i = 0; i < isoRows->NumItems(); ++i) total += isoRows->Get(i).tileCount;
  return total;
}

// Takes the raw inputs from the viewport; SecondCompute derives the rest from them and so has to
// run afterwards. They are split because InterpolateState blends these inputs itself and then
// needs only the second pass.
void KGLayerState::FirstCompute() {
  cameraX = viewPort->cameraX;
  cameraY = viewPort->cameraY;
  screenLeft = viewPort->screen.left;
  screenTop = viewPort->screen.top;
  viewWidth = viewPort->viewWidth;
  viewHeight = viewPort->viewHeight;
  // The right and bottom edges are inclusive: a view 640 wide starting at 0 ends at 639.
  screenRight = screenLeft + viewWidth - 1;
  screenBottom = screenTop + viewHeight - 1;
  ApplyLayerCamera();
}

namespace {

// How a layer that is not primary follows the camera on one axis.
double FollowCamera(KLayerScrollType type, double camera, double view, double primaryExtent, double extent,
                    float constantScroll) {
  switch (static_cast<int>(type)) {
    case 0:
    case 1:
    case 4:
      // These types ignore the camera, so the layer moves only by its relative offset.
      return 0.0;
    case 2:
      // Scales the camera so that both layers reach their far edges together. With a view of 500,
      // a primary layer of 2000 and this one of 1000, camera 750 gives 500 * 750 / 1500 = 250.
      // When the primary layer just fills the view there is no travel to scale, and the test
      // avoids a division by zero.
      return primaryExtent == view ? 0.0 : (extent - view) * camera / (primaryExtent - view);
    case 3:
      // The constant scroll is in thousandths of the camera's movement: 500 turns camera 200 into
      // 100.
      return camera * (constantScroll / 1000.0);
    default:
      return camera;
  }
}

}  // namespace

// The primary layer follows the viewport's camera exactly, and the others derive theirs from it by
// scroll type. Without a primary layer or its record, the camera keeps the viewport's values and
// the zoom is not touched.
void KGLayerState::ApplyLayerCamera() {
  KGLayer* primary = layer != nullptr ? layer->GetPrimaryLayer() : nullptr;
  if (primary == nullptr || primary->GetRecord() == nullptr) return;
  if (primary != layer) {
    const KPoint scroll = layer->GetConstantScroll();
    cameraX = FollowCamera(layer->GetScrollTypeX(), cameraX, viewWidth, primary->GetPixelWidth(),
                           layer->GetPixelWidth(), scroll.x);
    cameraY = FollowCamera(layer->GetScrollTypeY(), cameraY, viewHeight, primary->GetPixelHeight(),
                           layer->GetPixelHeight(), scroll.y);
  }
  // The offset is added after the scroll rule, so it is not scaled by it, and it applies to the
  // primary layer too.
  const KPoint offset = layer->GetRelativeOffset();
  cameraX += offset.x;
  cameraY += offset.y;
  zoom = static_cast<float>(viewPort->GetZoom());
}

// Order matters here: the tile range needs the view edges before wrapping, and
// ComputeDerivedValues wraps them at the very end. The isometric pass depends only on the camera,
// view size and zoom, so it can go first.
void KGLayerState::SecondCompute() {
  if (layer == nullptr || viewPort == nullptr) return;
  const bool smooth = layer->GetBoundEngine()->GetSmoothScrolling();
  if (viewPort->IsIsometric()) ComputeIsoView();
  // Floor keeps a negative camera on the correct pixel: -0.5 becomes -1, where a cast would give
  // 0.
  viewLeft = static_cast<int>(std::floor(cameraX));
  viewTop = static_cast<int>(std::floor(cameraY));
  viewRight = viewLeft + viewWidth - 1;
  viewBottom = viewTop + viewHeight - 1;
  subOffsetX = subOffsetY = 0.0;
  // The fractional right and bottom edges are exclusive, unlike viewRight and viewBottom. Without
  // smooth scrolling these four are filled from the wrapped integer edges later.
  if (smooth) {
    subViewLeft = cameraX;
    subViewTop = cameraY;
    subViewRight = cameraX + viewWidth;
    subViewBottom = cameraY + viewHeight;
  }
  // A layer without a usable tile size skips this step, which divides by the tile size.
  if (layer->GetTileWidth() > 0 && layer->GetTileHeight() > 0) ComputeTileRange(smooth);
  ComputeDerivedValues(smooth);
}

namespace {

// One axis of the visible tile range.
struct AxisRange {
  int offset;
  int first;
  int last;
  double subOffset;
};

// With tile 32 and a view of 100 starting at 70, the right edge is 169, so without smooth
// scrolling the offset is 6 and the tiles run from 2 to 5. A camera at or above zero can use plain
// division, as truncating and rounding down agree there; a negative one takes the second half.
AxisRange ComputeAxis(double camera, int left, int right, int view, double subLeft, double subRight, int tile,
                      bool smooth) {
  AxisRange r{};
  r.subOffset = smooth ? std::fmod(camera, tile) : 0.0;
  if (camera >= 0.0) {
    r.offset = left % tile;
    if (smooth) {
      r.first = static_cast<int>(subLeft / tile);
      r.last = static_cast<int>(subRight / tile);
    } else {
      r.first = left / tile;
      r.last = right / tile;
    }
    return r;
  }
  // For left = -10 and tile 32 the offset is 22: tile -1 starts at -32, and the edge is 22 pixels
  // into it.
  r.offset = WrapInt(left, tile);
  if (smooth) {
    r.first = FloorDiv(subLeft, tile);
    r.last = static_cast<int>((subLeft + view) / tile);
    // The cast rounds toward zero, so a negative end is moved one tile down: -40 / 32 is cast to
    // -1 and becomes -2.
    if (subLeft + view < 0.0) --r.last;
    // fmod leaves a negative remainder for a negative camera; adding a tile turns -10 into 22, in
    // line with the integer offset.
    if (r.subOffset < 0.0) r.subOffset += tile;
  } else {
    r.first = FloorDiv(left, tile);
    r.last = FloorDiv(left + view, tile);
  }
  return r;
}

}  // namespace

void KGLayerState::ComputeTileRange(bool smooth) {
  const int tw = layer->GetTileWidth();
  const int th = layer->GetTileHeight();
  const AxisRange x = ComputeAxis(cameraX, viewLeft, viewRight, viewWidth, subViewLeft, subViewRight, tw, smooth);
  const AxisRange y = ComputeAxis(cameraY, viewTop, viewBottom, viewHeight, subViewTop, subViewBottom, th, smooth);
  offsetX = x.offset;
  firstColumn = x.first;
  lastColumn = x.last;
  offsetY = y.offset;
  firstRow = y.first;
  lastRow = y.last;
  subOffsetX = smooth ? x.subOffset : offsetX;
  subOffsetY = smooth ? y.subOffset : offsetY;
}

void KGLayerState::ComputeDerivedValues(bool smooth) {
  firstColumnCopy = firstColumn;
  firstRowCopy = firstRow;
  lastColumnCopy = lastColumn;
  lastRowCopy = lastRow;
  // The first tile starts before the view by the part that is hidden: with the screen edge at 0
  // and an offset of 6, it is drawn from -6.
  tileScreenX = screenLeft - offsetX;
  tileScreenY = screenTop - offsetY;
  columnSpan = lastColumn - firstColumn;
  rowSpan = lastRow - firstRow;
  subTileScreenX = smooth ? screenLeft - subOffsetX : tileScreenX;
  subTileScreenY = smooth ? screenTop - subOffsetY : tileScreenY;
  // A layer 0 tiles wide or high has no cells to wrap into.
  const int wt = static_cast<int>(layer->GetWidth());
  const int ht = static_cast<int>(layer->GetHeight());
  wrappedFirstColumn = WrapInt(firstColumn, wt);
  wrappedLastColumn = WrapInt(lastColumn, wt);
  wrappedFirstRow = WrapInt(firstRow, ht);
  // On a layer 20 wide, columns 18 to 23 wrap to 18 and 3, so the value is 0; columns 2 to 7 give
  // 1.
  noSeam = wrappedLastColumn > wrappedFirstColumn ? 1 : 0;
  columnSpan2 = columnSpan;
  rowSpan2 = rowSpan;
  cellCount = wt * ht;
  unsigned int* map = layer->GetTileMap();
  if (map != nullptr && cellCount > 0) {
    // The cell pointers start at the wrapped first cell. Both end pointers are one past the last
    // cell, of that row and of the map, so they are for comparing and not for reading. Without a
    // map or cells all of them are null.
    firstCell = map + (static_cast<std::ptrdiff_t>(wrappedFirstRow) * wt + wrappedFirstColumn);
    firstRowEnd = firstCell + (wt - wrappedFirstColumn);
    mapEnd = map + cellCount;
  } else {
    firstCell = firstRowEnd = mapEnd = nullptr;
  }
  const int w = static_cast<int>(layer->GetPixelWidth());
  const int h = static_cast<int>(layer->GetPixelHeight());
  // The edges are wrapped only now, since the tile range above was computed from the unwrapped
  // ones. Afterwards the right edge may be smaller than the left when the view crosses the seam.
  viewLeft = WrapInt(viewLeft, w);
  viewRight = WrapInt(viewRight, w);
  viewTop = WrapInt(viewTop, h);
  viewBottom = WrapInt(viewBottom, h);
  if (!smooth) {
    subViewLeft = viewLeft;
    subViewTop = viewTop;
    subViewRight = viewRight;
    subViewBottom = viewBottom;
  } else {
    subViewLeft = WrapReal(subViewLeft, w);
    subViewTop = WrapReal(subViewTop, h);
    subViewRight = WrapReal(subViewRight, w);
    subViewBottom = WrapReal(subViewBottom, h);
  }
}

// The camera is taken as the centre of the view here. The first quad stays in the state, where
// GetTileCoordsByView reads it; the second, requested with the margin flag, serves only to build
// the rows.
void KGLayerState::ComputeIsoView() {
  const KGPointReal center(WrapReal(cameraX, layer->GetPixelWidth()), WrapReal(cameraY, layer->GetPixelHeight()));
  const auto w = static_cast<unsigned int>(viewWidth);
  const auto h = static_cast<unsigned int>(viewHeight);
  viewPort->ComputeIsoViewQuad(quad, center, w, h, zoom, false);
  KTPoint<double> margined[4];
  viewPort->ComputeIsoViewQuad(margined, center, w, h, zoom, true);
  ComputeIsoRowListFromQuad(isoRows, margined, KTPoint<double>(center.x, center.y));
}

// Turns the quad into one run of tiles for each map row it touches. It places the quad on the map,
// then cuts its edges with each row's band and takes the smallest and largest x. The list is
// cleared first, so a layer without a tile size ends up with no rows.
void KGLayerState::ComputeIsoRowListFromQuad(KTVector<KGLayerStateIsoRow>* rows, KTPoint<double>* corners,
                                             KTPoint<double> center) {
  rows->Clear();
  const int tw = layer->GetTileWidth();
  const int th = layer->GetTileHeight();
  if (tw <= 0 || th <= 0) return;
  const double w = layer->GetPixelWidth();
  const double h = layer->GetPixelHeight();
  KTPoint<double> edges[4][2];
  double xs[8];
  double ys[8];
  for (int i = 0; i < 4; ++i) {
    edges[i][0] = corners[i] - center;
    edges[i][1] = corners[(i + 1) % 4] - center;
    xs[2 * i] = edges[i][0].x;
    xs[2 * i + 1] = edges[i][1].x;
    ys[2 * i] = edges[i][0].y;
    ys[2 * i + 1] = edges[i][1].y;
  }
  const double minX = xs[IndexOfMinimum(xs, 8)];
  const double minY = ys[IndexOfMinimum(ys, 8)];
  const double maxY = ys[IndexOfMaximum(ys, 8)];
  // Moves the quad as a whole so that the top left of its bounding box lies inside the map. With a
  // height of 1000, a centre at 10 and minY = -50, it starts at 960. Rows then count upwards from
  // there and may run past the map's end.
  const double originX = WrapReal(center.x + minX, w);
  const double originY = WrapReal(center.y + minY, h);
  const KTPoint<double> shift(originX - minX, originY - minY);
  for (auto& edge : edges) {
    edge[0] = edge[0] + shift;
    edge[1] = edge[1] + shift;
    // The upper end must come first, because the overlap test and the clipping below rely on it.
    if (edge[0].y > edge[1].y) std::swap(edge[0], edge[1]);
  }
  const int firstRow = static_cast<int>(originY / th);
  const int lastRow = static_cast<int>((originY + maxY - minY) / th);
  const int wt = static_cast<int>(layer->GetWidth());
  const int ht = static_cast<int>(layer->GetHeight());
  unsigned int* map = layer->GetTileMap();
  for (int r = firstRow; r <= lastRow; ++r) {
    const double top = static_cast<double>(r) * th;
    const double bottom = top + th;
    // Each of the four edges adds two values at most, so eight places are enough.
    double found[8];
    int count = 0;
    for (const auto& edge : edges) {
      const KTPoint<double>& p1 = edge[0];
      const KTPoint<double>& p2 = edge[1];
      if (!(top <= p2.y && p1.y <= bottom)) continue;
      const auto xAt = [&](double y) {
        // A horizontal edge has no slope to solve for, and the test avoids a division by zero.
        return p2.y == p1.y ? p1.x : p1.x + (p2.x - p1.x) * (y - p1.y) / (p2.y - p1.y);
      };
      // An end that lies within the band is taken as it is; otherwise the edge is cut at the
      // band's top or bottom. The outermost x of the quad in this row is among these points.
      found[count++] = top <= p1.y ? p1.x : xAt(top);
      found[count++] = bottom >= p2.y ? p2.x : xAt(bottom);
    }
    if (count == 0) continue;
    const double xMin = found[IndexOfMinimum(found, count)];
    const double xMax = found[IndexOfMaximum(found, count)];
    KGLayerStateIsoRow row{};
    const double wrappedMin = WrapReal(xMin, w);
    const double wrappedMax = WrapReal(xMax, w);
    row.firstColumn = wrappedMin < 0.0 ? static_cast<int>(wrappedMin) : static_cast<int>(wrappedMin / tw);
    row.lastColumn = wrappedMax < 0.0 ? static_cast<int>(wrappedMax) : static_cast<int>(wrappedMax / tw);
    // Counts from the unwrapped ends, so the seam does not matter. With tiles of 32 on a layer 640
    // wide, 600 to 700 gives 21 - 18 + 1 = 4 tiles, while the wrapped columns are 18 and 1.
    row.tileCount = static_cast<int>(xMax / tw) - static_cast<int>(xMin / tw) + 1;
    row.mapRow = WrapInt(r, ht);
    unsigned int* rowStart = map != nullptr ? map + static_cast<std::ptrdiff_t>(row.mapRow) * wt : nullptr;
    row.firstCell = rowStart != nullptr ? rowStart + row.firstColumn : nullptr;
    row.rowEnd = rowStart != nullptr ? rowStart + wt : nullptr;
    // Goes back to the left border of the first tile. The remainder of a negative x is negative
    // and would round up to the next border, so one more tile is taken off: -10 becomes 0 and then
    // -32.
    double left = xMin - std::fmod(xMin, tw);
    if (xMin < 0.0 && std::fmod(xMin, tw) != 0.0) left -= tw;
    row.x = left - cameraX;
    row.y = top - cameraY;
    rows->Add(row);
  }
}

// Blends only the inputs, from the first state at t = 0 to the second at t = 1, and lets
// SecondCompute derive the rest, since cell pointers and wrapped edges can't be averaged. The view
// size is taken from the later state. Both arguments must really be layer states, as the casts are
// unchecked.
void KGLayerState::InterpolateState(KGStateBase* fromState, KGStateBase* toState, float t) {
  const auto& from = *static_cast<KGLayerState*>(fromState);
  const auto& to = *static_cast<KGLayerState*>(toState);
  cameraX = from.cameraX + (to.cameraX - from.cameraX) * t;
  cameraY = from.cameraY + (to.cameraY - from.cameraY) * t;
  screenLeft = from.screenLeft + static_cast<int>((to.screenLeft - from.screenLeft) * t);
  screenTop = from.screenTop + static_cast<int>((to.screenTop - from.screenTop) * t);
  viewWidth = to.viewWidth;
  viewHeight = to.viewHeight;
  screenRight = screenLeft + viewWidth - 1;
  screenBottom = screenTop + viewHeight - 1;
  zoom = from.zoom + (to.zoom - from.zoom) * t;
  // Must be set before SecondCompute, which returns at once when there is no viewport.
  viewPort = from.viewPort;
  SecondCompute();
}

KGLayerViewPortState::KGLayerViewPortState(KGViewPort* view, KGLayer* layer) : viewPort(view) {
  current.Init(view, layer);
  previous.Init(view, layer);
}

void KGLayerViewPortState::Compute() {
  current.FirstCompute();
  current.SecondCompute();
}

// Moves the last step to previous before computing the new one, so the two stay one update apart.
// On the first update, or after an invalidation, there is no usable past, so both are made equal
// and the blend stands still.
void KGLayerViewPortState::Update() {
  if (valid) previous = current;
  Compute();
  if (!valid) {
    previous = current;
    valid = true;
  }
}

// A state that is not valid is computed on the spot, so drawing need not wait for an update. The
// result goes into the given layer, and the two stored states stay as they are for the next blend.
void KGLayerViewPortState::Interpolate(KGLayer* layer, float t) {
  if (!valid) {
    Compute();
    previous = current;
    valid = true;
  }
  layer->InterpolateState(&previous, &current, t);
}

// Starts a walk over the isometric rows at the first tile of the first row. With a viewport the
// rows are rebuilt first; with null the rows of the last computed view are used. The zoomed tile
// size is worked out afterwards, as the zoom comes from that computation.
void KGLayer::InitIsoViewTrace(KGIsoViewTraceFunc trace, KGViewPort* view) {
  traceFunc_ = trace;
  if (view != nullptr) RecomputeView(view);
  zoomedTileWidth_ = static_cast<float>(tileWidth_ * zoom);
  zoomedTileHeight_ = static_cast<float>(tileHeight_ * zoom);
  trace_.rowNumber = 0;
  NewIsoViewTraceRow();
  NewIsoViewTraceCol();
}

// Loads the row numbered in the trace. Row positions are kept without zoom and are scaled here, to
// match the zoomed step added for each tile.
void KGLayer::NewIsoViewTraceRow() {
  trace_.tileNumber = 0;
  trace_.row = isoRows->Get(trace_.rowNumber);
  trace_.x = static_cast<float>(trace_.row.x) * zoom;
  trace_.y = static_cast<float>(trace_.row.y * zoom);
  trace_.column = trace_.row.firstColumn;
  trace_.mapRow = trace_.row.mapRow;
  trace_.cell = trace_.row.firstCell;
  trace_.rowEnd = trace_.row.rowEnd;
}

// Hands the current tile to the callback and then moves on, so the first call reports the tile set
// up by InitIsoViewTrace. False means that the tile just reported was the last one.
bool KGLayer::ContinueIsoViewTrace() {
  traceFunc_(&trace_);
  ++trace_.tileNumber;
  trace_.x += zoomedTileWidth_;
  ++trace_.column;
  if (trace_.cell != nullptr) ++trace_.cell;
  if (trace_.tileNumber >= trace_.row.tileCount) {
    if (++trace_.rowNumber >= isoRows->NumItems()) return false;
    NewIsoViewTraceRow();
  }
  // The run has reached the map's right edge, so the cell pointer goes back one full row and the
  // column starts again at 0. The screen position keeps growing, which draws the wrapped tiles
  // next to the others.
  if (trace_.cell != nullptr && trace_.cell == trace_.rowEnd) {
    trace_.cell -= GetWidth();
    trace_.column = 0;
  }
  NewIsoViewTraceCol();
  return true;
}
