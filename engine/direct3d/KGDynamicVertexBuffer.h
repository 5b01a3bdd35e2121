// A shared system-memory vertex buffer of the levels, one per vertex format,
// counted by its users and owned by the engine's vector.
#pragma once

#include "engine/core/KGError.h"
#include "engine/direct3d/KGDirect3DResources.h"
#include "engine/templates/KTVectorP.h"

class KGraphicsEngineDirect3D;

class KGDynamicVertexBuffer {
 public:
  static constexpr int kVertexCount = 3000;

  KGDynamicVertexBuffer(KGraphicsEngineDirect3D* engine, KTVectorP<KGDynamicVertexBuffer*>* owner)
      : engine(engine), owner(owner) {}
  ~KGDynamicVertexBuffer() { delete buffer; }
  KGDynamicVertexBuffer(const KGDynamicVertexBuffer&) = delete;
  KGDynamicVertexBuffer& operator=(const KGDynamicVertexBuffer&) = delete;

  KGError Create(unsigned long vertexFormat, unsigned long vertexSize);
  // Deletes the record when its last user leaves.
  void Release();

  KGraphicsEngineDirect3D* engine;
  KTVectorP<KGDynamicVertexBuffer*>* owner;
  KGDirect3DVertexBuffer* buffer = nullptr;
  int references = 1;
};
