// The object templates every actor and figure of the game is made from: a
// tree of items per template, each with its animation sequences, described
// as data and built into the engine in ascending template id.
#pragma once

#include <vector>

#include "engine/core/KGSprites.h"

class KGraphicsEngine;

struct TemplateFrame {
  int sprite;
  int duration;  // ms
};

// Moves a child item while the sequence shows the frame.
struct ChildShift {
  int frame;  // KGSpriteAnimSequence::DefaultFrame for the default frame
  int child;
  int x;
  int y;
};

struct TemplateSequence {
  int id;
  int defaultSprite;
  KGSpriteAnimSequenceType type;
  std::vector<TemplateFrame> frames;
  std::vector<ChildShift> shifts;
};

struct TemplateItem {
  int id;
  int parent;  // KGSpriteObject::NoParent for the root
  int zOrder;
  int x;
  int y;
  std::vector<TemplateSequence> sequences;
};

struct ObjectTemplate {
  int id;
  int zOrder;
  std::vector<TemplateItem> items;  // parents before their children
};

// Every template, in ascending id.
const std::vector<ObjectTemplate>& ObjectTemplates();

// False at the first template, item or sequence the engine refuses.
bool BuildObjectTemplate(KGraphicsEngine* engine, const ObjectTemplate& spec);
bool DefineObjectTemplates();
