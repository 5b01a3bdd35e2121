// The owners of draw lists other than the engine: viewports, levels and
// layers delete their bound objects before their own parts go.
#include "engine/core/KGLevel.h"
#include "engine/core/KGViewPort.h"

KGViewPort::KGViewPort(KGraphicsEngine* engine, int viewPortId) : KGBoundObjectBase(engine), id(viewPortId) {}

KGViewPort::~KGViewPort() { DeleteBoundObjects(); }

KGLayer::KGLayer(KGraphicsEngine* engine, KGLevel* level, int index)
    : KGBoundObjectBase(engine), level_(level), index_(index) {}

KGLayer::~KGLayer() { DeleteBoundObjects(); }

KGLevel::KGLevel(KGraphicsEngine* engine, int id)
    : KGBoundObjectBase(engine), layers_(new KTVectorP<KGLayer*>(10, DefaultDeleteObject, VectorSortNone)), id_(id) {}

KGLevel::~KGLevel() {
  DeleteBoundObjects();
  delete layers_;
}

KGLevels::KGLevels(KGraphicsEngine* engine)
    : engine_(engine), levels_(new KTVectorP<KGLevel*>(4, DefaultDeleteObject, VectorSortNone)) {}

KGLevels::~KGLevels() { delete levels_; }

KGLevel* KGLevels::Get(int id) {
  for (int i = 0; i < levels_->NumItems(); ++i) {
    if (levels_->Get(i)->GetID() == id) return levels_->Get(i);
  }
  return nullptr;
}
