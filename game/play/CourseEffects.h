// Each course level's own decoration, chosen by the tile set of its layer 0
// when the course set is loaded: layer adjustments (wrapping, visibility,
// culling) and the background effects bound to the level, which live as
// long as it does.
#pragma once

#include "game/effects/EffectInitData.h"

// What the effect creation reuses from level to level of one set-up.
struct CourseEffectsWork {
  explicit CourseEffectsWork(bool direct3d);

  KTVector<StarAttractor> attractors;
  // The record of the last distortion object: the next one takes its
  // background texture and shared block, so the whole set shares one each.
  KUnderwaterDistortionInitData distortion;
  KStarFieldBackgroundInitData starFieldBackground;
  // The layer the night sky's star fields bind to: the level itself (-2)
  // with Direct3D, layer 6 with DirectDraw.
  int starFieldLayer;
};

// False after a fatal failure, which has been reported.
bool CreateCourseEffects(int levelId, CourseEffectsWork& work);
