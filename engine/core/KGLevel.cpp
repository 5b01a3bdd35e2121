// Levels over their documents: making, loading and saving, the layers the
// back ends build, viewport binding, the per-frame calls, the draw order,
// layer editing and the tile queries; and the level collection.
#include "engine/core/KGLevel.h"

#include <new>

#include "engine/core/KGTileSets.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"
#include "platform/file_system.h"

namespace {

// Keeps two parallel lists in step: the document's layer records, which are what gets saved, and
// the run-time layers, which are what gets drawn. Making or loading a level replaces the document
// and copies its header into members; the layers are then built from the records, and saving
// copies the members back first. Layer edits must touch both lists, then renumber the layers and
// refresh the cached primary layer. Drawing goes from the highest layer index down to 0. The
// collection clears a level from the viewports showing it before dropping it.
constexpr const char* kLoadFailure = "Failure while loading level '%s'.\nCause: %s";
constexpr const char* kSaveFailure = "Failure while saving level '%s'.\nCause: %s";

}  // namespace

// Safe to repeat, because the handle is nulled after closing. Load and Save call it before
// opening, so a handle is not overwritten while still open.
void KGLevel::CloseFile() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

// The header and record pointers were handed out by the document, so they are nulled together with
// it.
void KGLevel::DeleteDocument() {
  delete document_;
  document_ = nullptr;
  header_ = nullptr;
  records_ = nullptr;
}

// Needs a document whose New or Read has succeeded. Save writes the primary layer and the initial
// view back from these copies, so changes made at run time reach the file.
void KGLevel::TakeHeader() {
  header_ = document_->GetHeader();
  records_ = document_->GetLayers();
  internalId_ = header_->GetID();
  primaryIndex_ = header_->GetPrimaryLayer();
  cameraPosType_ = header_->GetInitialViewType();
  initialColumn_ = static_cast<LONG>(header_->GetInitialViewX());
  initialRow_ = static_cast<LONG>(header_->GetInitialViewY());
}

KGError KGLevel::New(int levelId, int tileSetId, int width, int height, int layerCount) {
  if (levelId < 0) return KGError("Invalid Level ID");
  if (width < 1 || height < 1) return KGError("Invalid Level Dimensions");
  KGTileSet* set = GetBoundEngine()->GetTileSetInternal(tileSetId);
  if (set == nullptr) return KGError("Invalid Tile Set ID");
  // The arguments checked above can fail without losing the old document. From here on it is gone,
  // and a failure leaves the level with none.
  DeleteDocument();
  document_ = new (std::nothrow) KLevel();
  if (document_ == nullptr) return KGError(KGErrorCreation, "Standard Level Class Creation Failure");
  document_->AddTileSet(KTileSetInfo(set->GetInternalID(), set->GetNumTiles()));
  // The sign is tested before the cast, since a count of -1 would otherwise become 4294967295 as a
  // 32-bit unsigned value.
  if (layerCount < 0 || !document_->New(levelId, tileSetId, static_cast<unsigned int>(width),
                                        static_cast<unsigned int>(height), static_cast<unsigned int>(layerCount))) {
    DeleteDocument();
    return KGError("Standard Level Class Initialization Failure");
  }
  TakeHeader();
  return KGError();
}

KGError KGLevel::Load(const char* path) {
  CloseFile();
  file_ = platform::OpenFile(path, "rb");
  if (file_ == nullptr) return KGError(kLoadFailure, path, "Could not open file.");
  // The old document is dropped only once the new file is open, so a wrong path leaves the level
  // as it was.
  DeleteDocument();
  document_ = new (std::nothrow) KLevel();
  if (document_ == nullptr) {
    CloseFile();
    return KGError(KGErrorCreation, "Standard Level Class Creation Failure");
  }
  KGraphicsEngine* engine = GetBoundEngine();
  // There is no count to loop to: the first null marks the end. The document is told the id and
  // tile count of each of these sets before it reads the file.
  for (int i = 0;; ++i) {
    KGTileSet* set = engine->GetTileSetByIndex(i);
    if (set == nullptr) break;
    document_->AddTileSet(KTileSetInfo(set->GetInternalID(), set->GetNumTiles()));
  }
  const bool read = document_->Read(file_);
  // Closed before the result is examined, so success and failure both release the file.
  CloseFile();
  if (!read) return KGError(kLoadFailure, path, "File appears corrupt.");
  TakeHeader();
  return KGError();
}

KGError KGLevel::Save(const char* path) {
  // Tested before the file is opened, because "wb" empties an existing file at once.
  if (document_ == nullptr) return KGError(kSaveFailure, path, "Internal level structure is not initialized.");
  header_->ChangePrimaryLayer(primaryIndex_);
  header_->ChangeInitialViewType(cameraPosType_);
  header_->ChangeInitialView(static_cast<unsigned int>(initialColumn_), static_cast<unsigned int>(initialRow_));
  CloseFile();
  file_ = platform::OpenFile(path, "wb");
  if (file_ == nullptr) return KGError(kSaveFailure, path, "Could not create file.");
  const bool written = document_->Write(file_);
  CloseFile();
  if (!written) return KGError(kSaveFailure, path, "Corrupt data.");
  return KGError();
}

KGLayer* KGLevel::CreateLayer() { return nullptr; }

// For callers that need only success or failure: it guards against missing records, which
// BuildLayers does not, and folds the error into a bool.
bool KGLevel::BuildLayersFromDocument() {
  return records_ != nullptr && !BuildLayers(KGErrorFormatted, KGErrorFormatted).IsError();
}

KGError KGLevel::BuildLayers(KGErrorTypeEnum creationFailure, KGErrorTypeEnum bindingFailure) {
  layers_->Clear();
  for (int i = 0; i < records_->GetNumLayers(); ++i) {
    KGLayer* layer = CreateLayer();
    if (layer == nullptr) {
      DeleteDocument();
      return KGError(creationFailure, "Level Layer Creation Failure");
    }
    if (!layer->GrabFromKLayer(records_->GetLayer(i))) {
      // The layer is not in the list yet, so nothing else would delete it.
      delete layer;
      DeleteDocument();
      return KGError(bindingFailure, "Level Layer Initialization Failure");
    }
    layer->SetIndex(i);
    layers_->Add(layer);
  }
  RefreshPrimaryLayer();
  return KGError();
}

// The document must already hold the record at this index. The layer takes its record and is bound
// to each viewport before it enters the list; the first failure skips the remaining steps.
bool KGLevel::AdoptLayer(int index, KGLayer* layer) {
  if (layer == nullptr) return false;
  bool adopted = records_ != nullptr && layer->GrabFromKLayer(records_->GetLayer(index));
  layer->SetIndex(index);
  for (int i = 0; adopted && i < boundViewPorts_->NumItems(); ++i) {
    adopted = !layer->BindToViewPort(boundViewPorts_->Get(i).viewPortId).IsError();
  }
  if (adopted) adopted = layers_->Insert(layer, index) == layer;
  if (!adopted) {
    delete layer;
    return false;
  }
  // Layers behind the insertion point have shifted by one. Inserting at 1 into three layers makes
  // four, and 1 to 3 are renumbered.
  RenumberLayers(index, GetNumLayers() - 1);
  RefreshPrimaryLayer();
  return true;
}

// The cached pointer follows the index after every edit, so it never
// points at a deleted or moved layer.
void KGLevel::RefreshPrimaryLayer() { primaryLayer_ = layers_->Get(primaryIndex_); }

void KGLevel::SetPrimaryLayer(int index) {
  if (index < 0 || index >= GetNumLayers()) return;
  primaryIndex_ = index;
  primaryLayer_ = layers_->Get(index);
}

// Both ends are included, and a range with first above last does nothing. That covers deleting the
// last of three layers: index 2 with two left gives the range 2 to 1.
void KGLevel::RenumberLayers(int first, int last) {
  for (int i = first; i <= last; ++i) {
    if (KGLayer* layer = layers_->Get(i)) layer->SetIndex(i);
  }
}

void KGLevel::SetWrapping(int layer, bool horz, bool vert) {
  if (KGLayer* found = GetLayer(layer)) found->SetWrapping(horz, vert);
}

bool KGLevel::GetHorzWrapping(int layer) {
  KGLayer* found = GetLayer(layer);
  return found != nullptr && found->GetHorzWrapping();
}

bool KGLevel::GetVertWrapping(int layer) {
  KGLayer* found = GetLayer(layer);
  return found != nullptr && found->GetVertWrapping();
}

// Returns the position in the bound list, not the viewport id, or -1 when the viewport is not
// bound.
int KGLevel::ViewPortBound(int viewPortId) {
  for (int i = 0; i < boundViewPorts_->NumItems(); ++i) {
    if (boundViewPorts_->Get(i).viewPortId == viewPortId) return i;
  }
  return -1;
}

// Binds are counted per viewport, and only the first one reaches the layers. After two binds the
// count is 2: one unbind lowers it to 1 and changes nothing else, the next reaches 0 and releases
// the layers.
KGError KGLevel::BindToViewPort(int viewPortId) {
  const int bound = ViewPortBound(viewPortId);
  if (bound >= 0) {
    ++boundViewPorts_->Get(bound).bindCount;
    return KGError();
  }
  for (int i = 0; i < GetNumLayers(); ++i) GetLayer(i)->BindToViewPort(viewPortId);
  boundViewPorts_->Add(KGBoundViewPort(viewPortId));
  return KGError();
}

KGError KGLevel::UnbindFromViewPort(int viewPortId) {
  const int bound = ViewPortBound(viewPortId);
  if (bound < 0) return KGError("Level Not Bound to Target Viewport");
  if (--boundViewPorts_->Get(bound).bindCount > 0) return KGError();
  for (int i = 0; i < GetNumLayers(); ++i) GetLayer(i)->UnbindFromViewPort(viewPortId);
  boundViewPorts_->Remove(bound);
  return KGError();
}

void KGLevel::Update(KGViewPort* view) {
  if (document_ == nullptr) return;
  for (int i = 0; i < GetNumLayers(); ++i) GetLayer(i)->Update(view);
}

void KGLevel::Interpolate(KGViewPort* view) {
  for (int i = 0; i < GetNumLayers(); ++i) GetLayer(i)->ComputeView(view);
}

bool KGLevel::CameraMoved(KGViewPort* view) {
  for (int i = 0; i < GetNumLayers(); ++i) GetLayer(i)->InvalidateStates(view);
  return true;
}

KGError KGLevel::Draw(int viewPortId) {
  if (document_ == nullptr) return KGError("Level Not Initialized");
  tilesDrawn_ = tilesCulled_ = 0;
  KGraphicsEngine* engine = GetBoundEngine();
  KGViewPort* view = engine->GetViewPort(viewPortId);
  // Each layer's view is computed before anything is drawn, hidden layers included.
  for (int i = 0; i < GetNumLayers(); ++i) {
    drawnLayer_ = GetLayer(i);
    drawnLayer_->ComputeView(view);
  }
  DrawObjects(false);
  KGError error;
  // Layer 0 is drawn last and so lands on top: three layers go 2, 1, 0. An error ends the loop.
  for (drawIndex_ = GetNumLayers() - 1; drawIndex_ >= 0 && !error.IsError(); --drawIndex_) {
    drawnLayer_ = GetLayer(drawIndex_);
    if (drawnLayer_->GetVisibility()) error = DrawLayer(drawnLayer_, view, viewPortId);
  }
  drawnLayer_ = nullptr;
  // Reset before the error is returned, so a failed draw does not leave the engine with a current
  // layer.
  engine->SetCurrentLayer(nullptr);
  if (error.IsError()) return error;
  DrawObjects(true);
  return KGError();
}

KGError KGLevel::DrawLayer(KGLayer* layer, KGViewPort* view, int viewPortId) {
  GetBoundEngine()->SetCurrentLayer(layer);
  KGError error = layer->DrawObjects(false);
  if (error.IsError()) return error;
  const bool isometric = view != nullptr && view->IsIsometric();
  if (isometric) view->StartIsometricView();
  error = layer->Draw(viewPortId);
  // Ended before the error from the tiles is examined, so a started isometric view is closed on
  // failure too.
  if (isometric) view->EndIsometricView();
  if (error.IsError()) return error;
  error = layer->DrawObjects(true);
  if (error.IsError()) return error;
  return layer->AfterEffects();
}

// An index equal to the layer count is allowed and appends. Only the document changes here; the
// run-time layer has to be made afterwards, for which AdoptLayer exists.
bool KGLevel::InsertLayer(int index, int tileSetId, int width, int height) {
  if (document_ == nullptr || width < 1 || height < 1 || index < 0 || index > GetNumLayers()) return false;
  KGTileSet* set = GetBoundEngine()->GetTileSetInternal(tileSetId);
  if (set == nullptr) return false;
  // A set the document already knows gets its tile count refreshed; otherwise it is added.
  if (!document_->UpdateTileSet(KTileSetInfo(set->GetInternalID(), set->GetNumTiles()))) {
    document_->AddTileSet(KTileSetInfo(set->GetInternalID(), set->GetNumTiles()));
  }
  return records_->Add(static_cast<unsigned int>(index), static_cast<unsigned int>(width),
                       static_cast<unsigned int>(height), static_cast<unsigned int>(tileSetId), KLayerScrollType{},
                       KLayerScrollType{}, KPoint(), KPoint());
}

bool KGLevel::DeleteLayer(int index) {
  if (document_ == nullptr || index < 0 || index >= GetNumLayers()) return false;
  // The run-time layer goes before the record it was bound to. The primary index stays put, so
  // deleting primary layer 0 makes the next layer primary.
  layers_->Remove(index);
  records_->Remove(index);
  RenumberLayers(index, GetNumLayers() - 1);
  RefreshPrimaryLayer();
  return true;
}

// The target is a gap counted before the layer is taken out, so the layer count itself means the
// end. Moving 1 to 3 puts the layer at index 2 and renumbers 1 to 2; moving 3 to 1 renumbers 1 to
// 3.
bool KGLevel::MoveLayer(int from, int to) {
  if (document_ == nullptr || from < 0 || from >= GetNumLayers() || to < 0 || to > GetNumLayers()) return false;
  // The run-time move comes first; if it is refused, the records stay untouched and both lists
  // still agree.
  if (!layers_->Move(from, to, 1, false)) return false;
  records_->Move(from, to);
  if (to < from) {
    RenumberLayers(to, from);
  } else {
    RenumberLayers(from, to - 1);
  }
  RefreshPrimaryLayer();
  return true;
}

// Copies the record only, like InsertLayer; the source must exist, while the target may equal the
// layer count.
bool KGLevel::CopyLayer(int from, int to) {
  if (document_ == nullptr || from < 0 || from >= GetNumLayers() || to < 0 || to > GetNumLayers()) return false;
  return records_->Copy(from, to);
}

std::uint16_t KGLevel::GetTileIDByTile(int x, int y, int layer) {
  KGLayer* found = GetLayer(layer);
  // 0xFFFF is the answer for a missing layer.
  return found != nullptr ? found->GetTileIDByTile(x, y) : 0xFFFF;
}

bool KGLevel::SetTileIDByTile(std::uint16_t id, int x, int y, int layer) {
  KGLayer* found = GetLayer(layer);
  return found != nullptr && found->SetTileIDByTile(id, x, y);
}

// Shared by the view queries below. When no layer is found, -1 included, it leaves the output
// untouched, so the caller's starting value survives.
KGLayer* KGLevel::GetLayerCoordsByView(KGViewPort* view, int x, int y, int layer, KTPoint<int>* out) {
  KGLayer* found = layer == -1 ? nullptr : GetLayer(layer);
  if (found != nullptr && out != nullptr) *out = found->GetTileCoordsByView(view, x, y);
  return found;
}

KTPoint<int> KGLevel::GetTileCoordsByView(KGViewPort* view, int x, int y, int layer) {
  // This start value is what the caller gets when the layer does not exist.
  KTPoint<int> tile(-1, -1);
  GetLayerCoordsByView(view, x, y, layer, &tile);
  return tile;
}

// The column and row pointers may be null, and neither is written when the layer is missing.
std::uint16_t KGLevel::GetTileIDByView(KGViewPort* view, int x, int y, int layer, int* column, int* row) {
  KTPoint<int> tile;
  KGLayer* found = GetLayerCoordsByView(view, x, y, layer, &tile);
  if (found == nullptr) return 0xFFFF;
  if (column != nullptr) *column = tile.x;
  if (row != nullptr) *row = tile.y;
  return found->GetTileIDByTile(tile.x, tile.y);
}

bool KGLevel::SetTileIDByView(std::uint16_t id, KGViewPort* view, int x, int y, int layer) {
  KTPoint<int> tile;
  KGLayer* found = GetLayerCoordsByView(view, x, y, layer, &tile);
  return found != nullptr && found->SetTileIDByTile(id, tile.x, tile.y);
}

KGLayer* KGLevel::GetTileXY(KGViewPort* view, int x, int y, int layer, int* column, int* row) {
  KTPoint<int> tile;
  KGLayer* found = GetLayerCoordsByView(view, x, y, layer, &tile);
  if (found == nullptr) return nullptr;
  if (column != nullptr) *column = tile.x;
  if (row != nullptr) *row = tile.y;
  return found;
}

KGLevel* KGLevels::Get(int id) {
  for (int i = 0; i < levels_->NumItems(); ++i) {
    if (levels_->Get(i)->GetID() == id) return levels_->Get(i);
  }
  return nullptr;
}

// Takes over the level in both outcomes: it is filed, or deleted when the result is an error. Ids
// are not checked for duplicates, and Get returns the first match.
KGError KGLevels::Adopt(KGLevel* level, const KGError& result) {
  if (level == nullptr) return KGError("Level Class Creation Failure");
  if (result.IsError()) {
    delete level;
    return result;
  }
  levels_->Add(level);
  return KGError();
}

// Must run before the level is removed, or a viewport would keep pointing at it.
void KGLevels::UnbindLevel(KGLevel* level) {
  if (level == nullptr) return;
  for (int i = 0; i < engine_->GetNumViewPorts(); ++i) {
    KGViewPort* view = engine_->GetViewPortByIndex(i);
    if (view->GetLevel() == level) view->SetLevel(nullptr);
  }
}

KGError KGLevels::Save(const char* path, int position) {
  KGLevel* level = GetIndex(position);
  if (level == nullptr) return KGError("Desired Level Not Found");
  return level->Save(path);
}

void KGLevels::Free() {
  for (int i = 0; i < levels_->NumItems(); ++i) UnbindLevel(levels_->Get(i));
  levels_->Clear();
}

// Frees the first level with the id. An unknown id and a refused removal give the same error.
KGError KGLevels::Free(int id) {
  for (int i = 0; i < levels_->NumItems(); ++i) {
    if (levels_->Get(i)->GetID() == id) {
      UnbindLevel(levels_->Get(i));
      if (levels_->Remove(i)) return KGError();
      break;
    }
  }
  return KGError("Couldn't Free Level");
}
