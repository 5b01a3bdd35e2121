// Levels at run time: the level collection, a level over its document, its
// tile-map layers with their coordinate arithmetic, and the per-viewport view
// states every layer keeps. Each back end derives its level and layer classes
// and draws the tiles; the game reads a state's camera by layout.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/core/KGBoundObjects.h"
#include "engine/core/KGError.h"
#include "engine/files/KLevel.h"
#include "engine/templates/KFunc.h"
#include "engine/templates/KGeometry.h"
#include "engine/templates/KTVector.h"
#include "engine/templates/KTVectorP.h"
#include "platform/win_types.h"

class KGraphicsEngine;
class KGViewPort;
class KGLevel;
class KGLayer;
class KGTile;
class KGTileSet;

enum KGCoordinateType : std::int32_t { KGCoordinateHorizontal = 0, KGCoordinateVertical = 1 };

// One run of tiles on one tile row under an isometric view.
class KGLayerStateIsoRow : public KTItemBaseClass {
 public:
  KGLayerStateIsoRow() = default;
  KGLayerStateIsoRow(const KGLayerStateIsoRow&) = default;
  KGLayerStateIsoRow& operator=(const KGLayerStateIsoRow&) = default;

  int mapRow;
  int firstColumn;
  int lastColumn;
  int tileCount;
  unsigned int* firstCell;
  unsigned int* rowEnd;
  // Left edge of the first tile and top of the row, relative to the camera.
  double x;
  double y;
};

// What the trace delegate receives for each tile of an isometric view.
struct KGIsoViewTraceData {
  KGLayerStateIsoRow row{};
  int rowNumber = 0;
  int tileNumber = 0;
  float x = 0.0f;
  float y = 0.0f;
  int column = 0;
  int mapRow = 0;
  unsigned int* cell = nullptr;
  unsigned int* rowEnd = nullptr;
  KPoint corners[4];
};

using KGIsoViewTraceFunc = KFunc<void, KArgList<KGIsoViewTraceData*, KNullArg>>;

// A layer's view through one viewport. The game reads the camera by layout:
// keep the viewport, layer and camera fields first.
class KGLayerState : public KGStateBase {
 public:
  KGLayerState();
  KGLayerState(const KGLayerState&) = delete;
  ~KGLayerState();
  // Copies everything from the camera on; viewport and layer stay.
  KGLayerState& operator=(const KGLayerState& other);

  void Init(KGViewPort* view, KGLayer* owner) {
    viewPort = view;
    layer = owner;
  }

  // This state becomes the mix of two states, then derives the rest.
  void InterpolateState(KGStateBase* from, KGStateBase* to, float t) override;

  KGPointReal GetCameraPos() const { return KGPointReal(cameraX, cameraY); }
  float GetZoomFactor() const { return zoom; }
  int GetTotalIsoTiles() const;
  // Camera, screen position, view size and zoom from the viewport.
  void FirstCompute();
  // Tile range, offsets, wrapped bounds and map pointers from those.
  void SecondCompute();

  KGViewPort* viewPort = nullptr;
  KGLayer* layer = nullptr;
  double cameraX = 0.0;
  double cameraY = 0.0;
  int screenLeft = 0;
  int screenTop = 0;
  int viewWidth = 0;
  int viewHeight = 0;
  int viewLeft = 0;
  int viewTop = 0;
  int viewRight = 0;
  int viewBottom = 0;
  int firstColumn = 0;
  int firstRow = 0;
  int lastColumn = 0;
  int lastRow = 0;
  float zoom = 1.0f;
  int offsetX = 0;
  int offsetY = 0;
  int tileScreenX = 0;
  int tileScreenY = 0;
  int firstColumnCopy = 0;
  int firstRowCopy = 0;
  int lastColumnCopy = 0;
  int lastRowCopy = 0;
  int columnSpan = 0;
  int rowSpan = 0;
  int screenRight = 0;
  int screenBottom = 0;
  int wrappedFirstColumn = 0;
  int wrappedLastColumn = 0;
  int wrappedFirstRow = 0;
  std::uint32_t noSeam = 0;
  double subViewLeft = 0.0;
  double subViewTop = 0.0;
  double subViewRight = 0.0;
  double subViewBottom = 0.0;
  double subOffsetX = 0.0;
  double subOffsetY = 0.0;
  double subTileScreenX = 0.0;
  double subTileScreenY = 0.0;
  int columnSpan2 = 0;
  int rowSpan2 = 0;
  int cellCount = 0;
  unsigned int* firstCell = nullptr;
  unsigned int* firstRowEnd = nullptr;
  unsigned int* mapEnd = nullptr;
  KTVector<KGLayerStateIsoRow>* isoRows;
  KTPoint<double> quad[4];

 protected:
  void ComputeIsoRowListFromQuad(KTVector<KGLayerStateIsoRow>* rows, KTPoint<double>* corners,
                                 KTPoint<double> center);

 private:
  void ApplyLayerCamera();
  void ComputeIsoView();
  void ComputeTileRange(bool smooth);
  void ComputeDerivedValues(bool smooth);
};

// The current and the previous state of a layer for one viewport.
class KGLayerViewPortState {
 public:
  KGLayerViewPortState(KGViewPort* view, KGLayer* layer);
  KGLayerViewPortState(const KGLayerViewPortState&) = delete;
  KGLayerViewPortState& operator=(const KGLayerViewPortState&) = delete;

  void Update();
  // Writes the mix into the layer's own state.
  void Interpolate(KGLayer* layer, float t);
  void Compute();

  KGViewPort* viewPort;
  KGLayerState current;
  KGLayerState previous;
  bool valid = false;
};

class KGLayer : public KGLayerState, public virtual KGBoundObjectBase {
 public:
  KGLayer(KGraphicsEngine* engine, KGLevel* level);
  ~KGLayer() override;

  KGLayer(const KGLayer&) = delete;
  KGLayer& operator=(const KGLayer&) = delete;

 protected:
  // Binds the layer to its document record and takes the record's tile set.
  virtual bool GrabFromKLayer(KLayer* record);
  virtual void NewIsoViewTraceRow();
  virtual void NewIsoViewTraceCol() {}

 public:
  virtual bool SetTileSet(int internalId);
  virtual bool SetTileSet(KGTileSet* set);
  virtual bool ChangeDimensions(unsigned int width, unsigned int height);
  virtual bool InsertRow(unsigned int at, unsigned int count);
  virtual bool InsertCol(unsigned int at, unsigned int count);
  virtual bool DeleteRow(unsigned int at, unsigned int count);
  virtual bool DeleteCol(unsigned int at, unsigned int count);
  // Null when a coordinate comes out as a before or after sentinel.
  virtual unsigned int* GetTilePtr(int x, int y, bool force);
  // The cell operations below always wrap into the map.
  virtual unsigned int GetTile(int x, int y);
  virtual bool SetTile(int x, int y, unsigned int cell);
  virtual std::uint16_t GetTileID(int x, int y);
  virtual bool SetTileID(int x, int y, std::uint16_t id);
  virtual std::uint16_t GetTileSettings(int x, int y);
  virtual bool SetTileSettings(int x, int y, std::uint16_t settings);
  virtual bool GetTileSettingsFlag(int x, int y, KTileSettingsFlagType flag);
  virtual bool SetTileSettingsFlag(int x, int y, KTileSettingsFlagType flag, bool set);
  virtual bool FlipTileSettingsFlag(int x, int y, KTileSettingsFlagType flag);
  virtual void InitIsoViewTrace(KGIsoViewTraceFunc trace, KGViewPort* view);
  // False when every tile of every run was handed to the delegate.
  virtual bool ContinueIsoViewTrace();
  virtual KGError BindToViewPort(int viewPortId);
  virtual KGError UnbindFromViewPort(int viewPortId);
  virtual void Update(KGViewPort* view);
  virtual KGError Draw(int viewPortId);
  virtual KGError AfterEffects();

  int GetIndex() const { return index_; }
  void SetIndex(int index) { index_ = index; }
  KGLevel* GetOwnerLevel() const { return level_; }
  KLayer* GetRecord() const { return record_; }
  unsigned int* GetTileMap() const;
  unsigned int* GetSettings() const;
  void SetSettings(unsigned int* settings);
  unsigned int GetWidth() const;
  unsigned int GetHeight() const;
  unsigned int GetPixelWidth();
  unsigned int GetPixelHeight();
  KGTileSet* GetTileSet() const { return tileSet_; }
  int GetTileWidth() const { return tileWidth_; }
  int GetTileHeight() const { return tileHeight_; }
  KLayerScrollType GetScrollTypeX() const;
  KLayerScrollType GetScrollTypeY() const;
  void SetScrollTypeX(KLayerScrollType type);
  void SetScrollTypeY(KLayerScrollType type);
  KPoint GetRelativeOffset() const;
  KPoint GetConstantScroll() const;
  void SetRelativeOffset(KPoint offset);
  void SetConstantScroll(KPoint scroll);
  void SetRelativeOffsetX(double x);
  void SetRelativeOffsetY(double y);
  void AddToRelativeOffset(double dx, double dy);
  void AddToRelativeOffsetX(double dx) { AddToRelativeOffset(dx, 0.0); }
  void AddToRelativeOffsetY(double dy) { AddToRelativeOffset(0.0, dy); }
  bool GetVisibility() const { return visible_; }
  void SetVisibility(bool visible) { visible_ = visible; }
  void SetWrapping(bool horz, bool vert) {
    horzWrap_ = horz;
    vertWrap_ = vert;
  }
  bool GetHorzWrapping() const { return horzWrap_; }
  bool GetVertWrapping() const { return vertWrap_; }
  void SetCullLayer(bool cull) { cull_ = cull; }
  bool GetCullLayer() const { return cull_; }
  void SetIgnoreWhileCulling(bool ignore) { ignoreWhileCulling_ = ignore; }
  bool GetIgnoreWhileCulling() const { return ignoreWhileCulling_; }
  bool HasPowerOfTwoTiles() const { return powerOfTwo_; }
  int GetTileShiftX() const { return shiftX_; }
  int GetTileShiftY() const { return shiftY_; }
  KGLayer* GetPrimaryLayer() const;
  KRect GetPixelView() const { return KRect(viewLeft, viewTop, viewRight, viewBottom); }
  KRect GetPixelViewReal() const { return KRect(subViewLeft, subViewTop, subViewRight, subViewBottom); }
  int GetViewWidth() const { return viewWidth; }
  int GetViewHeight() const { return viewHeight; }
  KGViewPort* GetCurrentViewPort() const { return currentViewPort_; }

  std::uint16_t GetTileIDByTile(int x, int y);
  bool SetTileIDByTile(std::uint16_t id, int x, int y);

  // Wrap a coordinate into the map, or flag it -1 (before) or -2 (after)
  // on an axis that does not wrap unless forced.
  int ValidateCoord(int v, KGCoordinateType axis, bool force);
  void ValidateCoord(int* v, KGCoordinateType axis, bool force) { *v = ValidateCoord(*v, axis, force); }
  POINT ValidateXY(int x, int y, bool force);
  void ValidateXY(int* x, int* y, bool force);
  int ValidatePCoord(int p, KGCoordinateType axis, bool force);
  double ValidatePCoord(double p, KGCoordinateType axis, bool force);
  void ValidatePCoord(int* p, KGCoordinateType axis, bool force) { *p = ValidatePCoord(*p, axis, force); }
  void ValidatePCoord(double* p, KGCoordinateType axis, bool force) { *p = ValidatePCoord(*p, axis, force); }
  POINT ValidatePXY(int x, int y, bool force);
  KGPointReal ValidatePXY(double x, double y, bool force);
  void ValidatePXY(int* x, int* y, bool force);
  void ValidatePXY(double* x, double* y, bool force);
  int GetTileX(int px, bool force);
  int GetTileY(int py, bool force);
  int GetTileX(double px, bool force);
  int GetTileY(double py, bool force);
  KTPoint<int> GetTileXY(int x, int y, bool force) { return KTPoint<int>(GetTileX(x, force), GetTileY(y, force)); }
  int ComputeXDistance(int a, int b);
  int ComputeYDistance(int a, int b);
  // A layer position relative to the view's left (top) edge; on a wrapping
  // layer the copy nearest the view, the extent being the object's size.
  int ViewportizeX(int x, int extent);
  int ViewportizeY(int y, int extent);
  double ViewportizeX(double x, double extent);
  double ViewportizeY(double y, double extent);
  KTPoint<int> GetTileCoordsByView(KGViewPort* view, int x, int y);

  KGLayerViewPortState* GetViewPortState(KGViewPort* view);
  bool AreStatesValid(KGViewPort* view);
  void InvalidateStates(KGViewPort* view);
  void RecomputeView(KGViewPort* view);
  void ComputeView(KGViewPort* view);
  // The tile shown now for an animated tile; the id goes to `id` when given.
  KGTile* ComputeActualTile(KGTile* tile, std::uint16_t* id);
  const KGIsoViewTraceData& GetIsoViewTraceData() const { return trace_; }

 protected:
  friend class KGLevel;
  void CheckTileDimensions();
  unsigned int SizeOn(KGCoordinateType axis) const { return axis == KGCoordinateHorizontal ? GetWidth() : GetHeight(); }
  bool WrapsOn(KGCoordinateType axis) const { return axis == KGCoordinateHorizontal ? horzWrap_ : vertWrap_; }

  KGLevel* level_;
  int index_ = 0;
  KLayer* record_ = nullptr;
  KGTileSet* tileSet_ = nullptr;
  bool visible_ = false;
  bool horzWrap_ = true;
  bool vertWrap_ = true;
  bool cull_ = true;
  bool ignoreWhileCulling_ = false;
  unsigned int width_ = 0;
  unsigned int height_ = 0;
  unsigned int* tileMap_ = nullptr;
  unsigned int* settings_ = nullptr;
  KLayerScrollType scrollTypeX_{};
  KLayerScrollType scrollTypeY_{};
  float relativeOffsetX_ = 0.0f;
  float relativeOffsetY_ = 0.0f;
  float constantScrollX_ = 0.0f;
  float constantScrollY_ = 0.0f;
  int tileWidth_ = 0;
  int tileHeight_ = 0;
  bool powerOfTwo_ = false;
  int shiftX_ = 0;
  int shiftY_ = 0;
  KTVectorP<KGLayerViewPortState*>* states_;
  KGViewPort* currentViewPort_ = nullptr;
  unsigned int seenWidth_ = 0;
  unsigned int seenHeight_ = 0;
  unsigned int pixelWidth_ = 0;
  unsigned int pixelHeight_ = 0;
  KGIsoViewTraceFunc traceFunc_;
  KGIsoViewTraceData trace_;
  float zoomedTileWidth_ = 0.0f;
  float zoomedTileHeight_ = 0.0f;

 private:
  int PixelValue(int p, unsigned int size, bool wraps, bool force) const;
  double PixelValue(double p, unsigned int size, bool wraps, bool force) const;
  int Distance(int a, int b, unsigned int size, bool wraps) const;
  bool Wrapped(int* x, int* y);
};

// A viewport showing a level, and how many times it was bound.
class KGBoundViewPort : public KTItemBaseClass {
 public:
  KGBoundViewPort() = default;
  explicit KGBoundViewPort(int id) : viewPortId(id), bindCount(1) {}
  KGBoundViewPort(const KGBoundViewPort&) = default;
  KGBoundViewPort& operator=(const KGBoundViewPort&) = default;

  int viewPortId;
  int bindCount;
};

class KGLevel : public virtual KGBoundObjectBase {
 public:
  KGLevel(KGraphicsEngine* engine, int id);
  ~KGLevel() override;

  KGLevel(const KGLevel&) = delete;
  KGLevel& operator=(const KGLevel&) = delete;

  // The base edits the document; back ends add and remove run-time layers.
  virtual bool InsertLayer(int index, int tileSetId, int width, int height);
  virtual bool DeleteLayer(int index);
  virtual bool MoveLayer(int from, int to);
  virtual bool CopyLayer(int from, int to);
  virtual KGError BindToViewPort(int viewPortId);
  virtual KGError UnbindFromViewPort(int viewPortId);
  // Make or read the document only; back ends then build their layers.
  virtual KGError New(int levelId, int tileSetId, int width, int height, int layerCount);
  virtual KGError Load(const char* path);
  virtual KGError Save(const char* path);
  virtual void Update(KGViewPort* view);
  virtual void Interpolate(KGViewPort* view);
  virtual KGError Draw(int viewPortId);
  virtual bool CameraMoved(KGViewPort* view);

  int GetID() const { return id_; }
  int GetInternalID() const { return internalId_; }
  void SetInternalID(int id) {
    if (id >= 0) internalId_ = id;
  }
  int GetNumLayers() const { return layers_->NumItems(); }
  // Null outside the layers.
  KGLayer* GetLayer(int index) { return layers_->Get(index); }
  int GetPrimaryLayer() const { return primaryIndex_; }
  KGLayer* GetLayerPrimary() const { return primaryLayer_; }
  void SetPrimaryLayer(int index);
  KLayerInitialViewType GetCameraPosType() const { return cameraPosType_; }
  void SetCameraPosType(KLayerInitialViewType type) { cameraPosType_ = type; }
  POINT GetInitialCameraPos() const { return POINT{initialColumn_, initialRow_}; }
  void SetInitialCameraPos(POINT position) {
    initialColumn_ = position.x;
    initialRow_ = position.y;
  }
  void SetWrapping(bool horz, bool vert) { SetWrapping(primaryIndex_, horz, vert); }
  bool GetHorzWrapping() { return GetHorzWrapping(primaryIndex_); }
  bool GetVertWrapping() { return GetVertWrapping(primaryIndex_); }
  void SetWrapping(int layer, bool horz, bool vert);
  bool GetHorzWrapping(int layer);
  bool GetVertWrapping(int layer);

  std::uint16_t GetTileIDByTile(int x, int y, int layer);
  std::uint16_t GetTileXYID(int x, int y, int layer) { return GetTileIDByTile(x, y, layer); }
  bool SetTileIDByTile(std::uint16_t id, int x, int y, int layer);
  bool SetTileXYID(int x, int y, std::uint16_t id, int layer) { return SetTileIDByTile(id, x, y, layer); }
  KTPoint<int> GetTileCoordsByView(KGViewPort* view, int x, int y, int layer);
  std::uint16_t GetTileIDByView(KGViewPort* view, int x, int y, int layer, int* column, int* row);
  std::uint16_t GetTileID(KGViewPort* view, int x, int y, int layer, int* column, int* row) {
    return GetTileIDByView(view, x, y, layer, column, row);
  }
  bool SetTileIDByView(std::uint16_t id, KGViewPort* view, int x, int y, int layer);
  bool SetTileID(KGViewPort* view, int x, int y, std::uint16_t id, int layer) {
    return SetTileIDByView(id, view, x, y, layer);
  }
  KGLayer* GetTileXY(KGViewPort* view, int x, int y, int layer, int* column, int* row);
  int GetTilesDrawn() const { return tilesDrawn_; }
  int GetTilesCulled() const { return tilesCulled_; }
  KLevel* GetDocument() const { return document_; }
  int GetNumBoundViewPorts() const { return boundViewPorts_->NumItems(); }

 protected:
  // The back end's layer class; null in the base.
  virtual KGLayer* CreateLayer();
  // One layer per document layer through CreateLayer, each bound with
  // GrabFromKLayer, then the primary layer; both back ends call it after New
  // and Load. On a failure the document goes, and the error has the type
  // each back end gives it.
  KGError BuildLayers(KGErrorTypeEnum creationFailure, KGErrorTypeEnum bindingFailure);
  bool BuildLayersFromDocument();
  // Binds a made layer to document layer `index` and to every viewport
  // showing the level, and inserts it there; deletes it on failure.
  bool AdoptLayer(int index, KGLayer* layer);
  void DeleteDocument();
  void RefreshPrimaryLayer();
  void RenumberLayers(int first, int last);
  int ViewPortBound(int viewPortId);
  KGLayer* GetLayerCoordsByView(KGViewPort* view, int x, int y, int layer, KTPoint<int>* out);
  void CloseFile();

  KTVectorP<KGLayer*>* layers_;
  int primaryIndex_ = 0;
  KLayerInitialViewType cameraPosType_{};
  LONG initialColumn_ = 0;
  LONG initialRow_ = 0;
  KGLayer* primaryLayer_ = nullptr;
  KGLayer* drawnLayer_ = nullptr;
  int drawIndex_ = 0;
  KTVector<KGBoundViewPort>* boundViewPorts_;
  KLevel* document_ = nullptr;
  FILE* file_ = nullptr;
  KLevelHeader* header_ = nullptr;
  KLayers* records_ = nullptr;
  int tilesDrawn_ = 0;
  int tilesCulled_ = 0;

 private:
  void TakeHeader();
  KGError DrawLayer(KGLayer* layer, KGViewPort* view, int viewPortId);

  int id_;
  int internalId_ = -1;
};

class KGLevels {
 public:
  explicit KGLevels(KGraphicsEngine* engine);
  virtual ~KGLevels();

  KGLevels(const KGLevels&) = delete;
  KGLevels& operator=(const KGLevels&) = delete;

  virtual KGError New(int levelId, int tileSetId, int width, int height, int layerCount, int id) = 0;
  virtual KGError Load(const char* path, int id) = 0;
  // `position` is the level's place in the collection, not its id.
  virtual KGError Save(const char* path, int position);
  virtual void Free();
  virtual KGError Free(int id);

  // The first level with that id, or null.
  KGLevel* Get(int id);
  KGLevel* GetInternal(int id) { return Get(id); }
  KGLevel* GetIndex(int index) { return levels_->Get(index); }
  int GetNumLevels() const { return levels_->NumItems(); }

 protected:
  // Files a level the back end made once its New or Load answered `result`;
  // a level that failed (or was never made) is deleted and stays out.
  KGError Adopt(KGLevel* level, const KGError& result);
  void UnbindLevel(KGLevel* level);

  KGraphicsEngine* engine_;
  KTVectorP<KGLevel*>* levels_;
};
