// The engine's collections of sprite images and sprite definitions.
#include "engine/core/KGSprites.h"

bool KGSprite::Init(int, int, int, int width, int height, int originX, int originY) {
  if (originX < 0 || originY < 0 || originX >= width || originY >= height) return false;
  width_ = width;
  height_ = height;
  originX_ = originX;
  originY_ = originY;
  return true;
}

KGSprites::KGSprites(KGraphicsEngine* engine)
    : engine_(engine), sprites_(new KTVectorP<KGSprite*>(20, DefaultDeleteObject, VectorSortNone)) {}

KGSprites::~KGSprites() { delete sprites_; }

bool KGSprites::AddSprite(KGSprite* sprite) {
  if (Get(sprite->GetID()) != nullptr) return false;
  sprites_->Add(sprite);
  sprite->SetIndex(sprites_->NumItems() - 1);
  dirty_ = true;
  return true;
}

KGSprite* KGSprites::Get(int id) {
  for (int i = 0; i < sprites_->NumItems(); ++i) {
    if (sprites_->Get(i)->GetID() == id) return sprites_->Get(i);
  }
  return nullptr;
}

namespace {

int CompareSpriteObjectIds(void* a, void* b) {
  const int left = static_cast<KGSpriteObject*>(a)->GetID();
  const int right = static_cast<KGSpriteObject*>(b)->GetID();
  return left < right ? -1 : (left > right ? 1 : 0);
}

}  // namespace

KGSpriteObjects::KGSpriteObjects(KGraphicsEngine* engine)
    : engine_(engine), objects_(new KTVectorP<KGSpriteObject*>(20, DefaultDeleteObject, VectorSortAscending)) {
  objects_->RegisterSortFunc(KTVectorP<KGSpriteObject*>::SortFunc(&CompareSpriteObjectIds));
}

KGSpriteObjects::~KGSpriteObjects() { delete objects_; }
