/*
 * Shows a small live demonstration of the game's objects with sliding text panels, built on the
 * placeholder level. ShowInstructions(true) creates the actors and arrows, sets the panels off to
 * the side and resets the clock; UpdateInstructions then derives positions, colours and alpha
 * values from that clock, through FadeIn for the first second and Pulse afterwards. Bones, enemies
 * and sparkles live in the same Game lists that a run uses, so ShowInstructions(false) must empty
 * them before the lists serve anything else.
 */
#include "game/shell/Instructions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine/core/KGOverlay.h"
#include "engine/core/KGSpriteInstances.h"
#include "engine/core/KGTextArea.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/effects/EffectTypes.h"
#include "game/effects/WindArrow.h"
#include "game/play/Actor.h"
#include "game/play/BonePickup.h"
#include "game/play/CourseSetUp.h"
#include "game/play/EffectSprite.h"
#include "game/play/Enemy.h"
#include "game/play/TileSets.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/GameState.h"
#include "game/shell/ScreenModes.h"
#include "game/shell/ScreenObjects.h"

namespace {

constexpr int kArrowLayer = 1;
constexpr int kArrowSegments = 6;
constexpr int kHeroTemplate = 0;
constexpr int kHeroItem = 2;
constexpr int kHeroSequence = 3;
constexpr float kHeroX = 64.0f;
constexpr float kHeroY = 128.0f;
constexpr float kHeroBob = 16.0f;
constexpr int kBobPeriod = 3000;
constexpr int kFadeInEnd = 1000;
constexpr int kSparkleCycle = 1500;
constexpr int kPromptCycle = 500;
constexpr double kSparkleAlpha = 64.0;
constexpr double kSlide = 425.0;
constexpr double kSlideTime = 600.0;
constexpr std::uint32_t kPromptColour = 0xFFFFFF;
constexpr std::uint32_t kPromptFlash = 0xC0C000;

struct Place {
  float x;
  float y;
};

constexpr Place kBones[] = {{448, 272}, {512, 208}, {576, 272}};
constexpr Place kEnemies[] = {{64, 336}, {128, 400}};

struct Sparkle {
  int objectTemplate;
  Place place;
};

constexpr Sparkle kSparkles[] = {{600, {510, 284}}, {610, {197, 381}}};

// The three strips: where they rest, the side they come from (+1 from the
// right), when they start and their row.
struct Strip {
  double restX;
  double side;
  int start;
  double y;
};

constexpr Strip kStrips[] = {{364, 1, 0, 102}, {53, -1, 200, 221}, {258, 1, 400, 338}};
constexpr Place kPrompt = {210, 454};

const std::vector<WindArrowPlacement>& DemonstrationArrows() {
  static const std::vector<WindArrowPlacement> arrows = {{128, 64, kArrowSegments, false},
                                                         {128, 128, kArrowSegments, true}};
  return arrows;
}

void MakeWindArrows() {
  const KGError error =
      CreateWindArrows(kPlaceholderLevel, kArrowLayer, DemonstrationArrows(), "Instructions Screen");
  // A failure is only logged; the rest of the screen is still built.
  if (error.IsError()) LogError(error);
}

void MakeBones() {
  for (const Place& p : kBones) {
    auto* bone = new BonePickup(kPlaceholderLevel);
    bone->SetPosition(p.x, p.y);
    bone->SetOrigin(p.x, p.y);
    Game.BoneList->Add(bone);
  }
}

void MakeHero() {
  // Any hero left by another screen goes first, since Game.ScreenHero is shared.
  delete Game.ScreenHero;
  Game.ScreenHero = new Actor(kHeroTemplate, kPlaceholderLevel, -1);
  Game.ScreenHero->UseAnimSequence(kHeroItem, kHeroSequence);
  Game.ScreenHero->RunAnimSequence(kHeroItem, 0);
  Game.ScreenHero->SetPosition(kHeroX, kHeroY);
}

void MakeEnemies() {
  for (const Place& p : kEnemies) {
    auto* enemy = new StaticEnemy(kPlaceholderLevel);
    enemy->SetPosition(p.x, p.y);
    Game.EnemyList->Add(enemy);
  }
}

void MakeSparkles() {
  for (const Sparkle& s : kSparkles) {
    auto* sparkle = new EffectSprite(s.objectTemplate, kPlaceholderLevel);
    sparkle->SetPosition(s.place.x, s.place.y);
    sparkle->UseAnimSequence(0, 1);
    sparkle->SetAnimSpeed(0, 0.75f);
    sparkle->RunAnimSequence(0, 0);
    Game.EffectList->Add(sparkle);
  }
}

void PlacePanels() {
  for (int k = 0; k < 3; ++k) {
    // Full slide distance to begin with: the first strip starts at 364 + 425 = 789, the second at
    // 53 - 425 = -372.
    Screens.InstructionPanels[k]->SetLocation(kStrips[k].restX + kStrips[k].side * kSlide, kStrips[k].y);
  }
  KGOverlay* prompt = Screens.InstructionPanels[3];
  prompt->SetLocation(kPrompt.x, kPrompt.y);
  // The prompt does not slide; it stays invisible until FadeIn raises its alpha in the last
  // quarter second.
  prompt->SetAlpha(0);
  prompt->SetColor(kPromptColour);
  for (KGOverlay* panel : Screens.InstructionPanels) panel->InvalidateState();
  Screens.InstructionsTitle->SetDefaultAlpha(0);
  Screens.InstructionsTitle->InvalidateState();
}

void SetTextsShown(bool shown) {
  for (KGOverlay* panel : Screens.InstructionPanels) panel->SetVisibility(shown);
  Screens.InstructionsTitle->SetVisibility(shown);
}

void SetSpriteAlpha(Actor* actor, std::uint8_t alpha) {
  if (actor != nullptr && actor->GetSpriteInstance() != nullptr) actor->GetSpriteInstance()->SetAlpha(alpha);
}

template <class List, class Visit>
void ForEachActor(List* list, Visit visit) {
  // GetFirst and GetNext share the list's own position, so visit must not walk the same list.
  for (auto* actor = list->GetFirst(); actor != nullptr; actor = list->GetNext()) visit(actor);
}

void SetArrowsAlpha(std::uint8_t alpha) {
  KGraphicsEngine::ObjectList* arrows = Game.Engine->GetCustomObjectList(KEffectWindArrow);
  if (arrows == nullptr) return;
  for (KGBaseObject* object = arrows->GetFirst(); object != nullptr; object = arrows->GetNext()) {
    // The cast picks out the wind arrows; any other object in the list is passed over.
    if (auto* arrow = dynamic_cast<KWindArrow*>(object)) arrow->SetAlpha(alpha);
  }
}

void SetSparklesAlpha(std::uint8_t alpha) {
  ForEachActor(Game.EffectList, [alpha](EffectSprite* sparkle) { SetSpriteAlpha(sparkle, alpha); });
}

// Truncates, so 127.5 becomes 127. Callers must keep the value within 0 to 255.
std::uint8_t Byte(double value) { return static_cast<std::uint8_t>(value); }

double Cube(double v) { return v * v * v; }

// The strips slide in over 600 ms each, the later ones starting later, and
// everything else fades in over the first second.
void FadeIn(unsigned int t) {
  for (int k = 0; k < 3; ++k) {
    // s falls from 1 to 0 over the strip's 600 ms; the clamp holds it at 1 before the start. For
    // the second strip at t = 500, s = 0.5 and its cube 0.125, leaving 53 of the 425 to go. Cubing
    // makes the strip rush in and settle gently, and t is cast first because an unsigned
    // difference would wrap before the start.
    const double s = std::clamp(1.0 - (static_cast<double>(t) - kStrips[k].start) / kSlideTime, 0.0, 1.0);
    Screens.InstructionPanels[k]->SetLocationX(kStrips[k].restX + kStrips[k].side * kSlide * Cube(s));
  }
  // Zero until 750 ms and full at 1000: at 875 the factor is 0.5 and the alpha 127.
  Screens.InstructionPanels[3]->SetAlpha(Byte(std::clamp((t / 1000.0 - 0.75) * 4.0, 0.0, 1.0) * 255.0));
  const double g = t / 1000.0;
  // Needs t of at most 1000, which UpdateInstructions ensures; beyond it the alpha would pass 255.
  const std::uint8_t alpha = Byte(g * 255.0);
  Screens.InstructionsTitle->SetDefaultAlpha(alpha);
  SetSpriteAlpha(Game.ScreenHero, alpha);
  for (int i = 0; i < Game.EnemyList->NumItems(); ++i) SetSpriteAlpha(Game.EnemyList->Get(i), alpha);
  ForEachActor(Game.BoneList, [alpha](BonePickup* bone) { SetSpriteAlpha(bone, alpha); });
  SetArrowsAlpha(Byte(g * kWindArrowAlpha));
  SetSparklesAlpha(Byte(g * kSparkleAlpha));
}

// Afterwards the sparkles pulse and the prompt flashes.
void Pulse(unsigned int t) {
  const double phase = static_cast<double>((t - kFadeInEnd) % kSparkleCycle) / kSparkleCycle;
  // A triangle wave: r is 0 at t = 1000, 1 at 1750 and 0 again at 2500. The sparkle alpha thus
  // moves between 64 and 128, starting from the value the fade-in leads up to.
  const double r = 1.0 - 2.0 * std::abs(0.5 - phase);
  SetSparklesAlpha(Byte(kSparkleAlpha + kSparkleAlpha * r));
  // The blend weight falls from 255 to 0 and climbs back within each 500 ms.
  const double w = std::abs(250.0 - static_cast<double>(t % kPromptCycle)) / 250.0 * 255.0;
  Screens.InstructionPanels[3]->SetColor(ColorBlend(kPromptFlash, kPromptColour, static_cast<std::uint32_t>(w)));
}

void EmptyDemonstration() {
  Game.Engine->DeleteCustomObject(KEffectWindArrow, -1);
  Game.EnemyList->Clear();
  Game.BoneList->Clear();
  Game.EffectList->Clear();
  delete Game.ScreenHero;
  Game.ScreenHero = nullptr;
  ForgetCourseSetUp();
}

}  // namespace

void ShowInstructions(bool show) {
  if (!show) {
    // The lists are shared, so hiding must do nothing while another screen is up, or it would
    // clear that screen's actors.
    if (Game.ScreenMode != kScreenInstructions) return;
    EmptyDemonstration();
    SetTextsShown(false);
    return;
  }
  MakeWindArrows();
  MakeBones();
  MakeHero();
  MakeEnemies();
  MakeSparkles();
  PlacePanels();
  Game.ScreenMode = kScreenInstructions;
  Game.InstructionsTime = 0;
  SetTextsShown(true);
}

void UpdateInstructions(int ms) {
  Game.InstructionsTime += static_cast<unsigned int>(ms);
  const unsigned int t = Game.InstructionsTime;
  if (Game.ScreenHero != nullptr) {
    // One bob takes 3000 ms: 750 ms in, the sine is 1 and y is 144; at 2250 it is 112.
    const double bob = std::sin(std::numbers::pi * (t % kBobPeriod) / 1500.0);
    Game.ScreenHero->SetPosition(kHeroX, kHeroY + static_cast<float>(kHeroBob * bob));
  }
  WindPhase = t / 15.0;
  ForEachActor(Game.BoneList, [ms](BonePickup* bone) { bone->Update(ms); });
  if (t <= kFadeInEnd) {
    FadeIn(t);
  } else {
    Pulse(t);
  }
}
