/*
 * Generates a rectangle of random stars once, then each frame finds the ones in view and hands
 * them to a backend for drawing. Init fills the star array through GenerateStars, where rolls
 * against cumulative tables choose colour and size class. The base Draw updates the scroll, has
 * the subclass set the extents for a star's class, culls with ScreenPosition and passes what is
 * left to DrawStar. The Direct3D subclass wraps that walk in a vertex buffer lock and draws the
 * collected stars when a batch fills, the size class changes or the walk ends.
 */
#include "game/effects/StarField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/KGLevel.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"
#include "engine/direct3d/KGDirect3DObjects.h"
#include "game/effects/EffectDevice.h"
#include "game/effects/EffectInitData.h"
#include "game/effects/SwapAndRetest.h"
#include "game/play/GameRandom.h"
#include "game/shell/ScreenObjects.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlueFrom = 0x8080FF;
constexpr std::uint32_t kBlueTo = 0xC0C0FF;
constexpr std::uint32_t kYellowFrom = 0xEFEF00;
constexpr std::uint32_t kYellowTo = 0xFFFFC0;
constexpr int kPositionDraws = 11;
constexpr int kPointBatch = 1000;
constexpr int kQuadBatch = 250;

// rand() mod n in tenths of a pixel; no draw for an empty span.
float RandomTenths(int size) {
  if (size == 0) return 0.0f;
  return static_cast<float>((GameRand() % (10 * size)) / 10.0);
}

std::uint32_t RandomStarColor(int colorIndex) {
  switch (colorIndex) {
    case 1:
      return ColorBlend(kBlueFrom, kBlueTo, GameRand() % 256);
    case 2:
      return ColorBlend(kYellowFrom, kYellowTo, GameRand() % 256);
    default:
      return ColorBlend(kWhite, 0x000000, GameRand() % 32);
  }
}

// A one-row field has no height to fade over.
int TopBiasAlpha(float y, int height) {
  if (height <= 1) return 255;
  return static_cast<int>((1.0 - y / (height - 1.0)) * 255.0);
}

}  // namespace

// Puts cumulative limits in the order SwapAndRetestOrder gives. Chances 70, 20 and 10 kept in that
// order give limits 70 and 90; the third colour needs none because Init insists on a total of 100.
StarColorTable MakeStarColorTable(int white, int blue, int yellow) {
  const int chances[3] = {white, blue, yellow};
  const std::vector<int> order = SwapAndRetestOrder({white, blue, yellow});
  StarColorTable table{};
  for (int k = 0; k < 3; ++k) table.colorIndex[k] = order[k];
  table.thresholds[0] = chances[order[0]];
  table.thresholds[1] = chances[order[0]] + chances[order[1]];
  return table;
}

int PickStarColorIndex(const StarColorTable& table, int roll) {
  if (roll < table.thresholds[0]) return table.colorIndex[0];
  if (roll < table.thresholds[1]) return table.colorIndex[1];
  return table.colorIndex[2];
}

// A skew below 0 puts all stars in the last class, one above 1 in class 0. In between, it slides
// the likeliest class from the last down to class 0. The weights divide by classCount - 1, so at
// least two classes are needed.
std::vector<SizeClassEntry> MakeSizeClassTable(float skew, int classCount) {
  if (skew < 0.0f) return {{100, classCount - 1}};
  if (skew > 1.0f) return {{100, 0}};
  const double peak = (classCount - 1) * (1.0 - skew);
  std::vector<int> weights;
  for (int i = 0; i < classCount; ++i) {
    // The weight is 1000 at the peak and falls by a constant factor per class, down to 1 at the
    // full distance. Six classes at skew 1 get 1000, 251, 63, 15, 3 and 1.
    weights.push_back(static_cast<int>(std::pow(1000.0, 1.0 - std::fabs(peak - i) / (classCount - 1))));
  }
  double sum = 0.0;
  for (int weight : weights) sum += weight;
  std::vector<SizeClassEntry> table;
  for (int index : SwapAndRetestOrder(weights)) {
    table.push_back({static_cast<int>(weights[index] / sum * 100.0), index});
  }
  // Totals are summed in table order, as PickSizeClass reads them. Whole percents round down (1000
  // of 1333 is 75), so the sum can fall short; a last entry of 100 lets every roll from 0 to 99
  // find a class.
  for (int k = 1; k + 1 < classCount; ++k) table[k].chance += table[k - 1].chance;
  table.back().chance = 100;
  return table;
}

int PickSizeClass(const std::vector<SizeClassEntry>& table, int roll) {
  for (const SizeClassEntry& entry : table) {
    if (entry.chance > roll) return entry.sizeClass;
  }
  return table.back().sizeClass;
}

std::uint32_t TwinkledColor(const StarRecord& star, std::uint32_t tick) {
  const int amplitude = star.TwinkleAmplitude();
  if (amplitude == 0) return star.color;
  const double t = tick % star.twinklePeriod;
  // Dimming is full at the start of a period, fades to none at its middle and grows back. With
  // period 1000, amplitude 100 and t 250, the distance is 250 and dim is 50, so a byte of 255
  // becomes 205.
  const double distance = std::fabs(star.halfPeriod - t);
  const int dim = static_cast<int>(distance / star.halfPeriod * amplitude);
  std::uint32_t color = 0;
  for (int shift : {0, 8, 16}) {
    const int byte = static_cast<int>((star.color >> shift) & 0xFF);
    // Each byte stops at 0 by itself, so a dark channel can't borrow from its neighbour. The top
    // byte stays clear for DrawStar to put the alpha in.
    color |= static_cast<std::uint32_t>(std::max(0, byte - dim)) << shift;
  }
  return color;
}

KStarField::~KStarField() { delete[] stars; }

KGError KStarField::Init(KGCustomObjectInitData* data) {
  const auto& record = *static_cast<KStarFieldInitData*>(data);
  referenceLayer = GetEngine()->GetLayer(static_cast<int>(record.levelId), record.referenceLayerId);
  width = record.width;
  height = record.height;
  scrollFactorX = record.scrollFactorX;
  scrollFactorY = record.scrollFactorY;
  wrap = record.wrap;
  maskColor = record.maskColor;
  // Until the first scrolled draw the view is the field itself at scroll 0.
  viewRight = width;
  viewBottom = height;
  const int total = record.whiteChance + record.blueChance + record.yellowChance;
  if (total != 100) return KGError("Combined Color Chance Entries Do Not Total 100%%\nTotal: %i%%", total);
  const KGError generated = GenerateStars(record);
  if (generated.IsError()) return generated;
  return KGCustomObject::Init(data);
}

KGError KStarField::GenerateStars(const KStarFieldInitData& record) {
  const StarColorTable colors = MakeStarColorTable(record.whiteChance, record.blueChance, record.yellowChance);
  const double density = std::clamp(static_cast<double>(record.density), 0.0, 1.0);
  // Density counts stars per square pixel: 100 by 100 at 0.25 gives 2500. Refusing 0 stars also
  // rules out a zero width or height, which UpdateScroll uses as a divisor.
  starCount = static_cast<std::uint32_t>(static_cast<double>(width) * height * density);
  if (starCount == 0) return KGError("Starfield Creation Error\nNumber of Stars to Create Equals Zero");
  stars = new StarRecord[starCount];
  const std::vector<SizeClassEntry> sizes = MakeSizeClassTable(record.sizeSkew, sizeClassCount);
  for (std::uint32_t k = 0; k < starCount; ++k) {
    StarRecord& star = stars[k];
    PlaceStar(star, record);
    star.color = record.allWhite ? RandomStarColor(0) : RandomStarColor(PickStarColorIndex(colors, GameRand() % 100));
    const int amplitude = record.twinkle ? GameRand() % 64 + 64 : 0;
    const int sizeClass = PickSizeClass(sizes, GameRand() % 100);
    // Class 3 with amplitude 70 packs to 12358. The amplitude stays below 128, clear of the class
    // bits.
    star.flags = static_cast<std::uint16_t>(sizeClass << 12 | amplitude);
    const int alpha = record.topBias ? TopBiasAlpha(star.y, height) : 255;
    // The random dimming shrinks as the class rises. With six classes, alpha 255 and a dimSpread
    // of 0, class 0 can lose up to 254 and class 5 up to 41. A limit of 0 skips the roll, since a
    // modulus by 0 is undefined.
    const int k2 = static_cast<int>(static_cast<double>(sizeClassCount - sizeClass) / sizeClassCount * alpha *
                                    (1.0 - record.dimSpread));
    const int dim = k2 != 0 ? GameRand() % k2 : 0;
    star.alpha = static_cast<std::uint8_t>(static_cast<int>((alpha - dim) * record.brightness));
    // 500 to 1999, so neither the period nor its half is 0 when TwinkledColor divides by them.
    star.twinklePeriod = static_cast<std::uint16_t>(GameRand() % 1500 + 500);
    star.halfPeriod = static_cast<std::uint16_t>(star.twinklePeriod / 2);
  }
  PullTowardsAttractors(record);
  SortBySizeClass();
  return KGError();
}

// With top bias a position low in the field is drawn again, at most ten times.
void KStarField::PlaceStar(StarRecord& star, const KStarFieldInitData& record) const {
  for (int draw = 1;; ++draw) {
    star.x = RandomTenths(width);
    star.y = RandomTenths(height);
    if (!record.topBias || draw == kPositionDraws) return;
    const int roll = GameRand() % 1000;
    // The chance of another try grows with depth: none at the top, 45% at half height and just
    // under 90% at the bottom. The eleventh position is kept without a roll.
    if (!(star.y / height * 900.0 > roll)) return;
  }
}

// Lets about three quarters of the stars be drawn towards attractors whose ring, between inner and
// outer radius, they lie in. Pulls do not add up: the longest one rolled wins, and each is
// measured from the star's unmoved position.
void KStarField::PullTowardsAttractors(const KStarFieldInitData& record) {
  const KTVector<StarAttractor>* attractors = record.attractors;
  if (attractors == nullptr || attractors->itemCount == 0) return;
  for (std::uint32_t k = 0; k < starCount; ++k) {
    StarRecord& star = stars[k];
    if (GameRand() % 100 < 25) continue;
    double best = 0.0;
    double moveX = 0.0;
    double moveY = 0.0;
    for (int a = 0; a < attractors->itemCount; ++a) {
      const StarAttractor& attractor = attractors->items[a];
      const double dx = attractor.centreX - star.x;
      const double dy = attractor.centreY - star.y;
      const double distance = dx == 0.0 && dy == 0.0 ? 0.0 : std::sqrt(dx * dx + dy * dy);
      if (!(attractor.innerRadius < distance && distance <= attractor.outerRadius)) continue;
      const int n = static_cast<int>(distance * distance);
      // Stays below the distance itself, so a star can't overshoot the centre. The root favours
      // long pulls: at distance 100, a roll of 2500 moves the star 50 and one of 8100 moves it 90.
      const double pull = std::sqrt(static_cast<double>(n != 0 ? GameRand() % n : 0));
      if (pull > best) {
        best = pull;
        const double angle = std::atan2(dy, dx);
        moveX = std::cos(angle) * pull;
        moveY = std::sin(angle) * pull;
      }
    }
    star.x = static_cast<float>(star.x + moveX);
    star.y = static_cast<float>(star.y + moveY);
  }
}

// The Direct3D backend flushes at each change of class during the walk, so ordering the array by
// class keeps its batches long.
void KStarField::SortBySizeClass() {
  std::vector<int> classes(starCount);
  for (std::uint32_t k = 0; k < starCount; ++k) classes[k] = stars[k].SizeClass();
  const std::vector<int> order = SwapAndRetestOrder(std::move(classes));
  std::vector<StarRecord> sorted(starCount);
  for (std::uint32_t k = 0; k < starCount; ++k) sorted[k] = stars[order[k]];
  std::copy(sorted.begin(), sorted.end(), stars);
}

void KStarField::SetExtents(double leftTop, double rightBottom) {
  extentLeft = extentTop = leftTop;
  extentRight = extentBottom = rightBottom;
}

void KStarField::UpdateScroll() {
  scrollX = scrollY = 0.0;
  if (referenceLayer != nullptr) {
    const KRect view = referenceLayer->GetPixelViewReal();
    scrollX = view.left * scrollFactorX;
    scrollY = view.top * scrollFactorY;
  }
  if (!wrap) return;
  // fmod keeps the sign, so a negative scroll is moved up by one field: -30 on a width of 640
  // becomes 610.
  scrollX = std::fmod(scrollX, width);
  if (scrollX < 0.0) scrollX += width;
  scrollY = std::fmod(scrollY, height);
  if (scrollY < 0.0) scrollY += height;
  const KGViewPort* view = GetEngine()->GetCurrentViewPort();
  viewRight = scrollX + (view != nullptr ? view->viewWidth : 0);
  viewBottom = scrollY + (view != nullptr ? view->viewHeight : 0);
  wrapsX = width < viewRight;
  wrapsY = height < viewBottom;
  // How far the view runs past the field's edge. Width 640, scroll 600 and a view of 320 give 280.
  overflowX = viewRight - width;
  overflowY = viewBottom - height;
}

namespace {

// One axis of the repeating walk; false when the star is not shown.
bool WrappedAxis(double p, double low, double high, bool wraps, double scroll, double overflow, double viewEnd,
                 double viewSize, bool extentInRepeat, double* shown) {
  // A star wholly before the scroll can show only in the next repeat of the field. Adding viewSize
  // - overflow equals adding the field's size minus the scroll: with the numbers in UpdateScroll,
  // a star at 100 shows at 140.
  if (wraps && p + high < scroll) {
    const bool inRepeat = extentInRepeat ? p + low <= overflow : p < overflow;
    *shown = p + viewSize - overflow;
    return inRepeat;
  }
  if (!wraps && (p + high <= scroll || p + low >= viewEnd)) return false;
  *shown = p - scroll;
  return true;
}

}  // namespace

bool KStarField::ScreenPosition(const StarRecord& star, const KGViewPort* view, double* x, double* y) const {
  if (wrap && view != nullptr) {
    if (!WrappedAxis(star.x, extentLeft, extentRight, wrapsX, scrollX, overflowX, viewRight, view->viewWidth, true,
                     x) ||
        !WrappedAxis(star.y, extentTop, extentBottom, wrapsY, scrollY, overflowY, viewBottom, view->viewHeight, false,
                     y)) {
      return false;
    }
  } else {
    *x = star.x - scrollX;
    *y = star.y - scrollY;
    // The near edges are tested here; the return below tests the far ones for both branches.
    // Without a viewport nothing is culled.
    if (view != nullptr && (*x + extentRight <= 0.0 || *y + extentBottom <= 0.0)) return false;
  }
  return view == nullptr || (*x + extentLeft < view->viewWidth && *y + extentTop < view->viewHeight);
}

bool KStarField::Draw() {
  if (stars == nullptr) return false;
  UpdateScroll();
  const KGViewPort* view = GetEngine()->GetCurrentViewPort();
  const std::uint32_t tick = GetEngine()->GetTickCount();
  for (drawIndex = 0; drawIndex < starCount; ++drawIndex) {
    const StarRecord& star = stars[drawIndex];
    // Must come before ScreenPosition, which culls with the extents set here.
    SetSizeClass(star.SizeClass());
    double x = 0.0;
    double y = 0.0;
    if (!ScreenPosition(star, view, &x, &y)) continue;
    DrawStar(x, y, TwinkledColor(star, tick), star.SizeClass(), star.alpha);
  }
  return true;
}

KStarFieldDirect3D::~KStarFieldDirect3D() { delete vertexBuffer; }

KGError KStarFieldDirect3D::Init(KGCustomObjectInitData* data) {
  // Needed before the base Init, which builds the size class table from it.
  sizeClassCount = kClasses;
  const KGError error = KStarField::Init(data);
  if (error.IsError()) return error;
  pointSprites = DeviceHasPointSprites(GetEngine());
  batchSize = pointSprites ? kPointBatch : kQuadBatch;
  KGDirect3DObjects* objects = EffectObjects(GetEngine());
  vertexBuffer = pointSprites ? objects->CreateVertexBuffer(kPointBatch, KPointVertexFormat, sizeof(KPointVertex),
                                                            false, D3DUSAGE_DYNAMIC | D3DUSAGE_POINTS, nullptr)
                              : objects->CreateVertexBuffer(6 * kQuadBatch, KTexturedVertexFormat,
                                                            sizeof(KTexturedVertex), false, D3DUSAGE_DYNAMIC, nullptr);
  if (vertexBuffer == nullptr) return KGError("Failure to Create Starfield Vertex Buffer");
  return KGError();
}

void KStarFieldDirect3D::SetSizeClass(int sizeClass) {
  if (sizeClass == 0) {
    SetExtents(-1.0, 2.0);
  } else if (sizeClass >= 1 && sizeClass <= 3) {
    SetExtents(-2.0, 3.0);
  } else if (sizeClass == 4 || sizeClass == 5) {
    SetExtents(-3.0, 3.0);
  }
}

void KStarFieldDirect3D::UpdateScroll() {
  if (renderToTexture) {
    scrollX = scrollY = 0.0;
    return;
  }
  KStarField::UpdateScroll();
}

void KStarFieldDirect3D::SetStages() const {
  // Colour comes from the vertex alone; the texture gives the shape through its alpha, scaled by
  // the star's alpha.
  IDirect3DDevice9* device = EffectDevice(GetEngine());
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

bool KStarFieldDirect3D::Draw() {
  KGDirect3DObjects* objects = EffectObjects(GetEngine());
  IDirect3DDevice9* device = objects->GetDevice();
  objects->SetVBuffer(0, vertexBuffer);
  if (GetEngine()->GetLastObjectType() != KEffectStarField) SetStages();
  if (pointSprites) {
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
  }
  SetWorldTranslation(device, 0.0f, 0.0f);
  // No class matches -1, so the first star drawn selects its texture and point size.
  currentClass = -1;
  pendingStars = 0;
  write = static_cast<unsigned char*>(objects->LockVertexBuffer(vertexBuffer, 0));
  if (write == nullptr) return false;
  const bool drawn = KStarField::Draw();
  objects->UnlockVertexBuffer(vertexBuffer);
  write = nullptr;
  DrawPending();
  return drawn;
}

void KStarFieldDirect3D::DrawPending() {
  if (pendingStars == 0) return;
  IDirect3DDevice9* device = EffectDevice(GetEngine());
  if (pointSprites) {
    device->DrawPrimitive(D3DPT_POINTLIST, 0, pendingStars);
  } else {
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2 * pendingStars);
  }
  pendingStars = 0;
}

void KStarFieldDirect3D::Flush() {
  KGDirect3DObjects* objects = EffectObjects(GetEngine());
  objects->UnlockVertexBuffer(vertexBuffer);
  DrawPending();
  // Locks at offset 0 again, so the next batch is written from the start of the buffer. A failed
  // lock leaves write null and DrawStar skips the remaining stars.
  write = static_cast<unsigned char*>(objects->LockVertexBuffer(vertexBuffer, 0));
}

void KStarFieldDirect3D::ChangeClass(int sizeClass) {
  // Stars already waiting belong to the old texture and point size, so they are drawn first.
  Flush();
  currentClass = sizeClass;
  KGDirect3DTexture* texture = Screens.StarTextures[sizeClass];
  const int size = texture != nullptr ? texture->width : 0;
  halfSize = static_cast<float>(size) * 0.5f;
  EffectObjects(GetEngine())->SetTexture(0, texture);
  if (pointSprites) EffectDevice(GetEngine())->SetRenderState(D3DRS_POINTSIZE, FloatBits(static_cast<float>(size)));
}

void KStarFieldDirect3D::WriteStar(float x, float y, std::uint32_t diffuse) {
  if (pointSprites) {
    *reinterpret_cast<KPointVertex*>(write) = KPointVertex{x, y, 0.0f, diffuse};
    write += sizeof(KPointVertex);
    return;
  }
  const float h = halfSize;
  const KTexturedVertex quad[6] = {
      {x - h, y - h, 0.0f, diffuse, 0.0f, 0.0f}, {x + h, y - h, 0.0f, diffuse, 1.0f, 0.0f},
      {x - h, y + h, 0.0f, diffuse, 0.0f, 1.0f}, {x + h, y - h, 0.0f, diffuse, 1.0f, 0.0f},
      {x + h, y + h, 0.0f, diffuse, 1.0f, 1.0f}, {x - h, y + h, 0.0f, diffuse, 0.0f, 1.0f},
  };
  std::copy(quad, quad + 6, reinterpret_cast<KTexturedVertex*>(write));
  write += sizeof(quad);
}

void KStarFieldDirect3D::DrawStar(double x, double y, std::uint32_t color, int sizeClass, std::uint8_t alpha) {
  if (write == nullptr) return;
  if (sizeClass != currentClass) {
    ChangeClass(sizeClass);
    if (write == nullptr) return;
  }
  // An override of 0 means none, which lets a texture render keep the stars' own colours.
  if (renderToTexture && overrideColor != 0) {
    color = overrideColor;
    alpha = 255;
  }
  WriteStar(static_cast<float>(x), static_cast<float>(y), static_cast<std::uint32_t>(alpha) << 24 | color);
  if (++pendingStars == batchSize) Flush();
}
