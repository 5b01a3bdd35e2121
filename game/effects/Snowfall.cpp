/*
 * Makes, moves and draws falling snowflakes kept in a linked chain, oldest first. Each Draw caches
 * the layer's view, sets the device states and passes the elapsed time to UpdateFlakes, which
 * spawns the flakes that have come due, moves each one, drops those outside the view's margins and
 * writes the rest to one vertex buffer in batches. Flakes are point sprites where the device has
 * them and textured quads elsewhere. Their memory comes from a pool that reuses slots through the
 * class's own new and delete.
 */
#include "game/effects/Snowfall.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/core/KGLevel.h"
#include "engine/core/KGraphicsEngine.h"
#include "engine/direct3d/KGDirect3DObjects.h"
#include "game/effects/EffectChain.h"
#include "game/effects/EffectClock.h"
#include "game/effects/EffectDevice.h"
#include "game/effects/EffectInitData.h"
#include "game/play/GameRandom.h"
#include "game/shell/ScreenObjects.h"

namespace {

// Room for one full batch of either kind: 1000 points, or 250 quads of 4 vertices.
constexpr int kBufferVertices = 1000;
constexpr int kPointBatch = 1000;
constexpr int kQuadBatch = 250;
constexpr float kBaseSpeed = 0.032f;
constexpr std::uint32_t kFlakeFactor = 0xFFFFFFFF;
// Must stay below the 160 of the upper limit in Outside, or new flakes could be dropped before
// they fall into view.
constexpr float kBirthAbove = 128.0f;

// Fixed-size slots in blocks that are never given back. Freed slots are
// reused first in, first out: flakes leave roughly in the order they were
// born, so new flakes follow each other through memory as the list does.
// Flakes are made and freed on the drawing thread only.
class FlakePool {
 public:
  void* Take() {
    if (first_ == nullptr) Grow();
    Slot* slot = first_;
    first_ = slot->next;
    // Once the list is empty last_ must be cleared too, or the next Give would write its link into
    // a slot already in use.
    if (first_ == nullptr) last_ = nullptr;
    return slot;
  }

  void Give(void* flake) {
    auto* slot = static_cast<Slot*>(flake);
    slot->next = nullptr;
    (last_ != nullptr ? last_->next : first_) = slot;
    last_ = slot;
  }

 private:
  // A free slot keeps its link in the bytes of the former flake, so the list needs no extra
  // memory, but Give overwrites whatever the flake held.
  union Slot {
    Slot* next;
    alignas(KSnowflake) std::byte storage[sizeof(KSnowflake)];
  };
  static constexpr std::size_t kBlockSlots = 512;

  void Grow() {
    blocks_.push_back(std::make_unique<Slot[]>(kBlockSlots));
    for (std::size_t i = 0; i < kBlockSlots; ++i) Give(&blocks_.back()[i]);
  }

  std::vector<std::unique_ptr<Slot[]>> blocks_;
  Slot* first_ = nullptr;
  Slot* last_ = nullptr;
};

// Never destroyed: a flake freed during the program's exit still has its pool.
FlakePool& Flakes() {
  static FlakePool* pool = new FlakePool;
  return *pool;
}

}  // namespace

// The size is ignored, so a derived class with more fields would overrun its slot.
void* KSnowflake::operator new(std::size_t) { return Flakes().Take(); }

void KSnowflake::operator delete(void* flake) noexcept {
  if (flake != nullptr) Flakes().Give(flake);
}

KSnowfall::~KSnowfall() {
  delete vertexBuffer;
  FreeChain(firstFlake, lastFlake);
}

// An interval that is not positive would never leave the spawning loop.
KGError KSnowfall::Init(KGCustomObjectInitData* data) {
  // Unlike an optional record, data must not be null here.
  const auto& record = *static_cast<KSnowfallInitData*>(data);
  initialTime_ = record.initialTime;
  // Lets the first frame start with a filled sky: on the point path, 10000 ms at an interval of 50
  // makes 200 flakes, each advanced by a different time.
  timeStore = record.initialTime;
  interval = record.flakeInterval;
  if (!(interval > 0.0f)) return KGError("Invalid Snowfall Flake Interval");
  pointSprites = DeviceHasPointSprites(GetEngine());
  lastTime = -1.0;
  KGDirect3DObjects* objects = EffectObjects(GetEngine());
  if (pointSprites) {
    batchSize = kPointBatch;
    vertexBuffer = objects->CreateVertexBuffer(kBufferVertices, KSizedPointVertexFormat, sizeof(KSizedPointVertex),
                                               false, D3DUSAGE_DYNAMIC | D3DUSAGE_POINTS, nullptr);
  } else {
    batchSize = kQuadBatch;
    // A quad costs four vertices and its own draw call; doubling the interval halves the number of
    // flakes.
    interval *= 2.0f;
    vertexBuffer = objects->CreateVertexBuffer(kBufferVertices, KPlainTexturedVertexFormat,
                                               sizeof(KPlainTexturedVertex), false, D3DUSAGE_DYNAMIC, nullptr);
  }
  if (vertexBuffer == nullptr) return KGError("Failure to Create Snowfall Vertex Buffer");
  return KGCustomObject::Init(data);
}

KSnowflake* KSnowfall::ResetFlake(float y, float advance) {
  auto* flake = new KSnowflake;
  // The fourth power keeps most flakes small: a draw of 0.5 gives s = 0.0625, size 1.25 and alpha
  // 132, while the highest, 0.99, gives about 0.96, 4.84 and 189. Size, speed range and alpha all
  // grow with s, so large flakes seem nearer.
  const float s = static_cast<float>(std::pow(static_cast<float>((GameRand() % 100) / 100.0), 4.0));
  flake->x = static_cast<float>((GameRand() % 6400) / 10.0);
  flake->y = y;
  flake->size = s * 4.0f + 1.0f;
  flake->speed = static_cast<float>(((GameRand() % 160) / 10000.0 + kBaseSpeed) * (2.0 * s + 1.0));
  // From 60 to 119.9 degrees, where 90 is straight down because y grows downwards.
  flake->direction =
      static_cast<float>((GameRand() % 600) * std::numbers::pi / 1800.0 + std::numbers::pi / 3.0);
  flake->alpha = static_cast<std::uint8_t>(s * 64.0f + 128.0f);
  // Moves the flake along its path by the time since it came due, so flakes made in the same frame
  // do not start in one row.
  const double travel = static_cast<double>(flake->speed) * advance;
  flake->x = static_cast<float>(flake->x + std::cos(flake->direction) * travel);
  flake->y = static_cast<float>(flake->y + std::sin(flake->direction) * travel);
  flake->next = nullptr;
  return flake;
}

bool KSnowfall::Draw() {
  view = GetLayer() != nullptr ? GetLayer()->GetPixelViewReal() : KRect();
  EffectObjects(GetEngine())->SetVBuffer(0, vertexBuffer);
  EffectObjects(GetEngine())->SetTexture(0, Screens.SnowflakeTexture);
  SetStates();
  UpdateFlakes(static_cast<float>(TakeElapsed(&lastTime, GetEngine()->GetInterpolatedTime())));
  return true;
}

void KSnowfall::SetStates() const {
  IDirect3DDevice9* device = EffectDevice(GetEngine());
  if (pointSprites) {
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    // Keeps point sizes in pixels instead of scaling them with distance.
    device->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
  }
  device->SetRenderState(D3DRS_TEXTUREFACTOR, kFlakeFactor);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  // The quad vertices carry no colour, so their alpha comes from the constant factor and the
  // flake's own alpha shows only with point sprites.
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, pointSprites ? D3DTA_DIFFUSE : D3DTA_TFACTOR);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  SetWorldTranslation(device, static_cast<float>(-view.left), static_cast<float>(-view.top));
}

void KSnowfall::Append(KSnowflake* flake) {
  AppendToChain(firstFlake, lastFlake, flake);
  flakeCount += 1;
}

// The store never holds more than the initial time, so that a long stall
// refills the sky as the first frame does instead of making flakes that
// fall out of view at once.
void KSnowfall::SpawnFlakes() {
  timeStore = std::min(timeStore, initialTime_);
  // With 130 ms in the store and an interval of 50, two flakes are born, advanced by 80 and 30 ms,
  // and 30 ms stay for the next frame.
  while (!(interval > timeStore)) {
    Append(ResetFlake(static_cast<float>(view.top - kBirthAbove), static_cast<float>(timeStore - interval)));
    timeStore -= interval;
  }
}

bool KSnowfall::Outside(const KSnowflake& flake) const {
  return flake.x < -64.0f || flake.x > 704.0f || flake.y < view.top - 160.0 || flake.y > view.bottom + 128.0;
}

void KSnowfall::WriteFlake(const KSnowflake& flake, unsigned char*& write) const {
  if (pointSprites) {
    *reinterpret_cast<KSizedPointVertex*>(write) =
        KSizedPointVertex{flake.x, flake.y, 0.0f, flake.size + 2.0f, static_cast<std::uint32_t>(flake.alpha) << 24};
    write += sizeof(KSizedPointVertex);
    return;
  }
  // Written in place: a quad built on the stack and copied stalls on its
  // own half-finished stores, which cost more than the rest of the flake.
  const float h = flake.size * 0.5f + 1.0f;
  // The sides match the point size of size + 2: a size of 2 gives h = 2 and a quad 4 wide. The
  // corners run in triangle-strip order.
  auto* quad = reinterpret_cast<KPlainTexturedVertex*>(write);
  quad[0] = {flake.x - h, flake.y - h, 0.0f, 0.0f, 0.0f};
  quad[1] = {flake.x + h, flake.y - h, 0.0f, 1.0f, 0.0f};
  quad[2] = {flake.x - h, flake.y + h, 0.0f, 0.0f, 1.0f};
  quad[3] = {flake.x + h, flake.y + h, 0.0f, 1.0f, 1.0f};
  write += 4 * sizeof(KPlainTexturedVertex);
}

void KSnowfall::DrawBatch(int flakes) const {
  // Reached when no flake is left to draw or their number is an exact multiple of the batch size.
  if (flakes == 0) return;
  IDirect3DDevice9* device = EffectDevice(GetEngine());
  if (pointSprites) {
    device->DrawPrimitive(D3DPT_POINTLIST, 0, static_cast<UINT>(flakes));
    return;
  }
  for (int i = 0; i < flakes; ++i) device->DrawPrimitive(D3DPT_TRIANGLESTRIP, static_cast<UINT>(4 * i), 2);
}

bool KSnowfall::UpdateFlakes(float elapsed) {
  timeStore += elapsed;
  SpawnFlakes();
  KGDirect3DObjects* objects = EffectObjects(GetEngine());
  auto* write = static_cast<unsigned char*>(objects->LockVertexBuffer(vertexBuffer, 0));
  if (write == nullptr) return false;
  int batch = 0;
  KSnowflake* previous = nullptr;
  for (KSnowflake* flake = firstFlake; flake != nullptr;) {
    // Read before the flake can be dropped, so the walk does not depend on it after DropFromChain.
    // previous stays put on a drop, as it then precedes the next flake.
    KSnowflake* next = flake->next;
    const float step = flake->speed * elapsed;
    flake->x = static_cast<float>(flake->x + std::cos(flake->direction) * step);
    flake->y = static_cast<float>(flake->y + std::sin(flake->direction) * step);
    if (Outside(*flake)) {
      DropFromChain(firstFlake, lastFlake, previous, flake);
      flakeCount -= 1;
    } else {
      WriteFlake(*flake, write);
      previous = flake;
      if (++batch == batchSize) {
        // The buffer must be unlocked before it is drawn from; the next batch then overwrites it
        // from the start.
        objects->UnlockVertexBuffer(vertexBuffer);
        DrawBatch(batch);
        batch = 0;
        write = static_cast<unsigned char*>(objects->LockVertexBuffer(vertexBuffer, 0));
        // The flakes not yet reached neither move nor show this frame, though its time has already
        // been taken.
        if (write == nullptr) return false;
      }
    }
    flake = next;
  }
  objects->UnlockVertexBuffer(vertexBuffer);
  DrawBatch(batch);
  return true;
}
