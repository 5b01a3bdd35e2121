/*
 * Small helpers shared by the moving decoration, and the step that updates the ambient list and
 * drops the actors whose update answers false.
 */
#include "game/play/AmbientActor.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/core/KGSpriteInstances.h"
#include "game/play/ActorListWalk.h"
#include "game/shell/GameState.h"

void AmbientActor::RememberPosition() {
  previousX_ = x_;
  previousY_ = y_;
}

void AmbientActor::SetItemAlpha(int alpha) {
  KGSpriteItemInstance* item = GetItemInstance(0);
  if (item != nullptr) item->SetAlpha(static_cast<std::uint8_t>(alpha & 0xFF));
}

KGSprite* AmbientActor::ItemSprite() const {
  KGSpriteItemInstance* item = GetItemInstance(0);
  return item != nullptr ? item->GetSprite() : nullptr;
}

// Halfway through life the sine is that of 22.5 degrees, about 0.383, so 97 is taken off and the
// alpha is 158.
int SineFadeAlpha(int age, double life) {
  return 255 - static_cast<int>(255.0 * std::sin(age / life * std::numbers::pi / 4));
}

void UpdateAmbientActors(int ms) {
  UpdateRemovingFinished(Game.AmbientList, true, [ms](AmbientActor* actor) { return actor->Update(ms); });
}
