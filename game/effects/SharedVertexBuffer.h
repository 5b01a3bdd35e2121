// One vertex buffer that several effects draw from (all wind arrows of a
// level or screen): each effect holding the record keeps one reference, and
// the last to let go destroys the buffer and the record.
#pragma once

class KGDirect3DVertexBuffer;

struct KSharedVertexBuffer {
  KGDirect3DVertexBuffer* buffer = nullptr;
  int references = 0;
};

void AddReference(KSharedVertexBuffer* shared);
// Destroys buffer and record when the last reference goes.
void ReleaseReference(KSharedVertexBuffer* shared);
