// The marker records a course's level yields when its marker tiles are
// scanned: one vector of each kind per level, kept in two owning lists.
#pragma once

#include "engine/templates/KTVector.h"
#include "engine/templates/KTVectorP.h"

// A run of wind-arrow marker tiles on the primary layer.
class WindArrowMarker : public KTItemBaseClass {
 public:
  int x = 0;  // pixels, the run's first tile
  int y = 0;
  int length = 0;  // tiles
  bool direction = false;  // made of tile 0 (true) or tile 1 (false)
};

// One actor marker of the marker layer, at the centre of its cell.
class ActorMarker : public KTItemBaseClass {
 public:
  int kind = 0;
  int x = 0;
  int y = 0;
  bool flagA = false;
  bool flagB = false;
};

using WindArrowMarkerList = KTVectorP<KTVector<WindArrowMarker>*>;
using ActorMarkerList = KTVectorP<KTVector<ActorMarker>*>;

// Made by LoadTileSets, filled per level by the course set-up.
extern WindArrowMarkerList* WindArrowMarkers;
extern ActorMarkerList* ActorMarkers;
