#include "game/play/Twinkle.h"

#include "game/play/GameRandom.h"

namespace {

struct Patch {
  int x;
  int y;
  int width;
  int height;
};

// The patches by their share of the draw out of 100, in order.
Patch DrawPatch() {
  const int r = GameRand() % 100;
  if (r < 14) return {51, 26, 8, 8};
  if (r < 29) return {12, 27, 10, 5};
  if (r < 45) return {2, 30, 10, 5};
  if (r < 69) return {41, 25, 10, 11};
  return {12, 32, 29, 5};
}

// Tenths of a pixel across `size` pixels.
float DrawWithin(int size) { return size > 0 ? static_cast<float>(GameRand() % (10 * size)) / 10.0f : 0.0f; }

}  // namespace

Twinkle::Twinkle(int levelId, int layer, int yOffset) : AmbientActor(kObjectTemplate, levelId, layer) {
  const Patch patch = DrawPatch();
  const float x = 288.0f + static_cast<float>(patch.x) + DrawWithin(patch.width);
  const float y = static_cast<float>(yOffset + patch.y) + DrawWithin(patch.height);
  SetPosition(x, y);
  RunAnimSequence(0, 0);
}

bool Twinkle::Update(int) { return IsAnimRunning(0); }
