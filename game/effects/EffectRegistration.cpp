#include "game/effects/EffectRegistration.h"

#include "engine/core/KGraphicsEngine.h"
#include "game/effects/Logo.h"
#include "game/effects/ScreenTint.h"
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
    {KEffectLogo, &Register<KLogoDirect3DType>},
};

}  // namespace

// The DirectDraw twins come with the DirectDraw back end; until then that
// back end registers nothing.
void RegisterEffectTypes(bool direct3d) {
  if (!direct3d) return;
  for (const EffectTypeRow& row : kEffectTypes) row.direct3d(Game.Engine, row.id);
}
