/*
 * Tells the graphics engine how to make each effect, by walking a constant table that pairs an
 * effect id with one registering function per back end. The functions are instances of one
 * template, which builds a creator for the id and hands it to the engine, so the table itself
 * needs only plain function pointers. The caller's flag picks the column for the whole walk.
 * Game.Engine has to be set before the call, since registering goes through it.
 */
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

// A type without a DirectDraw class is never registered with that back end.
struct EffectTypeRow {
  KEffectType id;
  Registration direct3d;
  Registration directDraw;
};

// In ascending id.
constexpr EffectTypeRow kEffectTypes[] = {
    {KEffectScreenTint, &Register<KScreenTintDirect3DType>, &Register<KScreenTintDirectDrawType>},
    {KEffectWindArrow, &Register<KWindArrowDirect3DType>, &Register<KWindArrowDirectDrawType>},
    {KEffectStarField, &Register<KStarFieldDirect3DType>, &Register<KStarFieldDirectDrawType>},
    {KEffectStarFieldBackground, &Register<KStarFieldBackgroundType>, nullptr},
    {KEffectPlanet, &Register<KJupiterType>, nullptr},
    {KEffectGlitter, &Register<KGlitterDirect3DType>, &Register<KGlitterDirectDrawType>},
    {KEffectSnowfall, &Register<KSnowfallType>, nullptr},
    {KEffectLogo, &Register<KLogoDirect3DType>, &Register<KLogoDirectDrawType>},
    {KEffectUnderwaterDistortion, &Register<KUnderwaterDistortionType>, nullptr},
    {KEffectTextureScroller, &Register<KTextureScrollerType>, nullptr},
    {KEffectLightBeams, &Register<KLightBeamsType>, nullptr},
    {KEffectLayerLightBeams, &Register<KLayerLightBeamsType>, nullptr},
};

}  // namespace

void RegisterEffectTypes(bool direct3d) {
  for (const EffectTypeRow& row : kEffectTypes) {
    // With direct3d false, the KEffectPlanet row gives null and is passed over, while
    // KEffectGlitter gives its DirectDraw creator. A new effect therefore needs a row here, with
    // null where a back end has no class for it.
    const Registration registration = direct3d ? row.direct3d : row.directDraw;
    if (registration != nullptr) registration(Game.Engine, row.id);
  }
}
