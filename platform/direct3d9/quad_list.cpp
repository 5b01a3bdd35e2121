// Lists of quads from vertex bytes to rectangles.
#include "platform/direct3d9/quad_list.h"

#include <algorithm>

#include "platform/direct3d9/rectangle_fast_path.h"
#include "platform/direct3d9/span_rasterizer.h"

namespace platform::d3d {

// The two triangles of a pair share one copy of a repeated vertex's attributes, so a stage whose
// coordinates would have to differ between them cannot be drawn here; one stage with a wrap is
// enough to refuse the whole draw.
bool QuadList::Takes(const ShadingSetup& shading) {
  return !shading.bumps &&
         std::none_of(shading.stages, shading.stages + shading.stageCount,
                      [](const StageSetup& stage) { return stage.wrap != 0; });
}

// The shading and the transform are held by reference and must outlive this object, while the
// target is a copy. The pair count rounds up, so five triangles make three pairs.
QuadList::QuadList(const RenderTarget& target, const ShadingSetup& shading,
                   const VertexTransform& transform, const VertexLayout& layout, DWORD cullMode,
                   UINT triangleCount)
    : target_(target),
      shading_(shading),
      transform_(transform),
      triangleCount_(triangleCount),
      vertexSize_(static_cast<std::size_t>(layout.size)),
      cullMode_(cullMode),
      reader_(layout, transform, shading),
      planeMaker_(shading),
      rectangles_(shading, layout.size - kPositionBytes, (triangleCount + 1) / 2) {}

void QuadList::Draw(const std::uint8_t* data, UINT stride) {
  const UINT triangleCount = triangleCount_;
  // The next pair is read while this one is drawn, so that the first rows
  // it covers can be fetched meanwhile.
  Pair pairs[2];
  // The two slots swap roles each round, so reading ahead never overwrites the pair being drawn.
  Halves halves[2];
  int current = 0;
  const std::size_t pairBytes = std::size_t{6} * stride;
  // An odd count leaves a single triangle for the last slot: five triangles are read as 2, 2 and
  // 1, the last from byte 4 / 2 * 6 * stride, which is vertex 12. With no triangles it reads
  // nothing and the loop below does not run.
  const auto readPair = [&](UINT first, int slot) {
    const int triangles = static_cast<int>(std::min<UINT>(2, triangleCount - first));
    Read(data + first / 2 * pairBytes, stride, triangles, pairs[slot]);
    SetUp(pairs[slot], halves[slot]);
  };
  readPair(0, current);
  for (UINT first = 0; first < triangleCount; first += 2) {
    const bool more = first + 2 < triangleCount;
    if (more) {
      readPair(first + 2, 1 - current);
      PrefetchRows(pairs[1 - current]);
    }
    DrawPair(pairs[current], halves[current]);
    current = 1 - current;
  }
}

// After this, `source` leads straight to the first copy of a vertex, never to another repeat. Only
// that copy's entries in `clip`, `inside` and `vertices` are filled, so a corner must be looked up
// through `source`.
void QuadList::Read(const std::uint8_t* bytes, UINT stride, int triangles, Pair& pair) const {
  pair.triangles = triangles;
  for (int index = 0; index < 3 * triangles; ++index) {
    const std::uint8_t* vertex = bytes + std::size_t{stride} * index;
    int same = index;
    // For a quad listed as A B C, A C D, vertex 3 matches three back and vertex 4 matches two
    // back, giving sources 0 1 2 0 2 5. The bound on `back` keeps the search within this pair.
    for (int back = 2; back <= 3 && back <= index && same == index; ++back) {
      if (SameVertexBytes(vertex, vertex - std::size_t{stride} * back, vertexSize_)) {
        same = pair.source[index - back];
      }
    }
    pair.source[index] = same;
    pair.bytes[index] = vertex;
    if (same != index) {
      continue;
    }
    ScreenVertex& window = pair.vertices[index];
    reader_.Read(vertex, pair.clip[index], window.attributes);
    pair.inside[index] = InsideClipVolume(pair.clip[index], transform_);
    // Outside the clip volume x, y and z keep whatever the slot held before, so `inside` must be
    // tested before they are used.
    if (pair.inside[index]) {
      const WindowPosition position = ToWindowPosition(pair.clip[index], transform_.viewport);
      window.x = position.x;
      window.y = position.y;
      window.z = position.z;
    }
  }
}

void QuadList::SetUp(const Pair& pair, Halves& halves) const {
  for (int triangle = 0; triangle < pair.triangles; ++triangle) {
    const int* corners = pair.source + 3 * triangle;
    halves.inside[triangle] =
        pair.inside[corners[0]] && pair.inside[corners[1]] && pair.inside[corners[2]];
    // The window positions are sound only when all three corners are inside, hence the order of
    // the test. A triangle can thus be inside yet not set up, when SetUpTriangle turns it down.
    halves.setUp[triangle] =
        halves.inside[triangle] &&
        SetUpTriangle(pair.vertices[corners[0]], pair.vertices[corners[1]],
                      pair.vertices[corners[2]], cullMode_, halves.snapped[triangle]);
  }
}

void QuadList::PrefetchRows(const Pair& pair) const {
  // Vertex 0 has nothing before it to repeat, so its own entries are filled and need no look-up
  // through `source`.
  if (!pair.inside[0]) {
    return;
  }
  PrefetchRowsFrom(target_, pair.vertices[0].x, pair.vertices[0].y);
}

void QuadList::DrawPair(const Pair& pair, const Halves& halves) {
  // The count is tested first because a lone last triangle leaves the second half's flags as an
  // earlier pair set them.
  if (pair.triangles == 2 && halves.setUp[0] && halves.setUp[1]) {
    RectangleBounds bounds;
    TrianglePlanes planes;
    if (SetUpRectangleOf(pair, halves, bounds, planes) &&
        DrawSetUpRectangle(target_, shading_, bounds, planes)) {
      return;
    }
  }
  // When either rectangle step declines, each half is drawn by itself. A half that is inside but
  // was not set up matches neither branch and draws nothing.
  for (int triangle = 0; triangle < pair.triangles; ++triangle) {
    if (halves.setUp[triangle]) {
      DrawTriangleSpans(target_, shading_, halves.snapped[triangle]);
    } else if (!halves.inside[triangle]) {
      DrawClipped(pair, triangle);
    }
  }
}

// Counts the pair's distinct vertices to choose the route: exactly four go through the cache, any
// other number straight to SetUpRectangle. Sources 0 1 2 0 2 5 give the places 0, 1, 2 and 5.
bool QuadList::SetUpRectangleOf(const Pair& pair, const Halves& halves, RectangleBounds& bounds,
                                TrianglePlanes& planes) {
  RectangleCache::PairVertices vertices{pair.vertices, {}, {}};
  int count = 0;
  for (int index = 0; index < 6; ++index) {
    if (pair.source[index] != index) {
      continue;
    }
    // A fifth distinct vertex is turned away before it is stored, so at most four places are
    // written.
    if (count == RectangleCache::kCorners) {
      return SetUpRectangle(planeMaker_, halves.snapped[0], halves.snapped[1], bounds, planes);
    }
    vertices.places[count] = index;
    vertices.bytes[count] = pair.bytes[index] + kPositionBytes;
    ++count;
  }
  if (count < RectangleCache::kCorners) {
    return SetUpRectangle(planeMaker_, halves.snapped[0], halves.snapped[1], bounds, planes);
  }
  return rectangles_.SetUp(planeMaker_, halves.snapped[0], halves.snapped[1], vertices, bounds,
                           planes);
}

// Works from clip positions and attributes alone, as the window position of a corner outside the
// volume was never computed.
void QuadList::DrawClipped(const Pair& pair, int triangle) const {
  ClipVertex corners[3];
  for (int corner = 0; corner < 3; ++corner) {
    const int source = pair.source[3 * triangle + corner];
    std::copy(std::begin(pair.clip[source]), std::end(pair.clip[source]),
              corners[corner].position);
    corners[corner].attributes = pair.vertices[source].attributes;
  }
  ClippedPolygon polygon;
  ClipTriangle(corners[0], corners[1], corners[2], transform_, polygon);
  // The polygon is cut into a fan around its vertex 0: five vertices give the triangles 0 1 2, 0 2
  // 3 and 0 3 4, and fewer than three give none. Each part is set up, and may be turned down, on
  // its own.
  for (int fan = 1; fan + 1 < polygon.count; ++fan) {
    SnappedTriangle part;
    if (SetUpTriangle(polygon.vertices[0], polygon.vertices[fan], polygon.vertices[fan + 1],
                      cullMode_, part)) {
      DrawTriangleSpans(target_, shading_, part);
    }
  }
}

}  // namespace platform::d3d
