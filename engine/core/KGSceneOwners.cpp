// The owners of draw lists other than the engine: how viewports, levels and
// layers come to be and go. Each deletes its bound objects first, while
// those can still reach every part of their owner.
#include "engine/core/KGLevel.h"
#include "engine/core/KGViewPort.h"

KGViewPort::KGViewPort(KGraphicsEngine* engine, int viewPortId) : KGBoundObjectBase(engine), id(viewPortId) {}

KGViewPort::~KGViewPort() { DeleteBoundObjects(); }

KGLayer::KGLayer(KGraphicsEngine* engine, KGLevel* level)
    : KGBoundObjectBase(engine),
      level_(level),
      states_(new KTVectorP<KGLayerViewPortState*>(4, DefaultDeleteObject, VectorSortNone)) {
  Init(nullptr, this);
}

KGLayer::~KGLayer() {
  DeleteBoundObjects();
  delete states_;
}

KGLevel::KGLevel(KGraphicsEngine* engine, int id)
    : KGBoundObjectBase(engine),
      layers_(new KTVectorP<KGLayer*>(10, DefaultDeleteObject, VectorSortNone)),
      boundViewPorts_(new KTVector<KGBoundViewPort>(4, VectorSortNone)),
      id_(id) {}

KGLevel::~KGLevel() {
  DeleteBoundObjects();
  CloseFile();
  delete boundViewPorts_;
  delete layers_;
  delete document_;
}

KGLevels::KGLevels(KGraphicsEngine* engine)
    : engine_(engine), levels_(new KTVectorP<KGLevel*>(4, DefaultDeleteObject, VectorSortNone)) {}

KGLevels::~KGLevels() { delete levels_; }
