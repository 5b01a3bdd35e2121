/*
 * Sets the alpha from the age before adding ms, so the first step shows the flash at age 0.
 */
#include "game/play/FadingFlash.h"

#include "engine/core/KGSprites.h"

bool FadingFlash::Update(int ms) {
  if (ItemSprite() == nullptr || age_ > kLife) return false;
  SetItemAlpha(SineFadeAlpha(age_, kLife));
  age_ += ms;
  return true;
}

int FadingFlash::GetHeight() const {
  const KGSprite* sprite = ItemSprite();
  return sprite != nullptr ? sprite->GetHeight() : 0;
}
