#include "game/effects/EffectRegistration.h"

#include "engine/core/KGraphicsEngine.h"
#include "game/effects/Glitter.h"
#include "game/effects/LightBeams.h"
#include "game/effects/Logo.h"
#include "game/effects/Planet.h"
#include "game/effects/ScreenTint.h"
#include "game/effects/Snowfall.h"
#include "game/effects/StarField.h"
#include "game/effects/StarFieldBackground.h"
#include "game/effects/TextureScroller.h"
#include "game/effects/UnderwaterDistortion.h"
#include "game/effects/WindArrow.h"
#include "game/shell/GameState.h"

namespace {

// The engine keeps a clone of the temporary; its answer is not needed.
template <class CreatorType>
void Register(KGraphicsEngine* engine, KEffectType id) {
  CreatorType type(id);
  engine->RegisterCustomObjectType(&type);
}

using Registration = void (*)(KGraphicsEngine*, KEffectType);

struct EffectTypeRow {
  KEffectType id;
  Registration direct3d;
};

// In ascending id; the effects that exist so far.
constexpr EffectTypeRow kEffectTypes[] = {
    {KEffectScreenTint, &Register<KScreenTintDirect3DType>},
    {KEffectWindArrow, &Register<KWindArrowDirect3DType>},
    {KEffectStarField, &Register<KStarFieldDirect3DType>},
    {KEffectStarFieldBackground, &Register<KStarFieldBackgroundType>},
    {KEffectPlanet, &Register<KJupiterType>},
    {KEffectGlitter, &Register<KGlitterDirect3DType>},
    {KEffectSnowfall, &Register<KSnowfallType>},
    {KEffectLogo, &Register<KLogoDirect3DType>},
    {KEffectUnderwaterDistortion, &Register<KUnderwaterDistortionType>},
    {KEffectTextureScroller, &Register<KTextureScrollerType>},
    {KEffectLightBeams, &Register<KLightBeamsType>},
    {KEffectLayerLightBeams, &Register<KLayerLightBeamsType>},
};

}  // namespace

// The DirectDraw twins come with the DirectDraw back end; until then that
// back end registers nothing.
void RegisterEffectTypes(bool direct3d) {
  if (!direct3d) return;
  for (const EffectTypeRow& row : kEffectTypes) row.direct3d(Game.Engine, row.id);
}
