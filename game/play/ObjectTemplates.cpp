/*
 * Describes sprite objects as plain data and then builds them in the engine. Small helpers put
 * frames into sequences, sequences into items and items into templates, and MakeObjectTemplates
 * gathers the results into one list. DefineObjectTemplates walks that list, has each entry built
 * item by item and sequence by sequence, and stops at the first one the engine refuses. Making the
 * list needs no engine, but Game.Engine has to be set before DefineObjectTemplates is called.
 */
#include "game/play/ObjectTemplates.h"

#include <algorithm>
#include <climits>
#include <initializer_list>

#include "engine/core/KGraphicsEngine.h"
#include "game/shell/GameState.h"

namespace {

constexpr int kRoot = KGSpriteObject::NoParent;
constexpr int kDefault = KGSpriteAnimSequence::DefaultFrame;
// The empty sprite of sequences that start invisible.
constexpr int kEmpty = 100000;

std::vector<TemplateFrame> Frames(std::initializer_list<int> sprites, int duration) {
  std::vector<TemplateFrame> frames;
  for (int sprite : sprites) frames.push_back({sprite, duration});
  return frames;
}

// Sprites first, first + 1, ..., last, each for the same time.
std::vector<TemplateFrame> Run(int first, int last, int duration) {
  std::vector<TemplateFrame> frames;
  for (int sprite = first; sprite <= last; ++sprite) frames.push_back({sprite, duration});
  return frames;
}

// Strings frame lists together in order, for sequences whose parts run at different speeds.
std::vector<TemplateFrame> Join(std::initializer_list<std::vector<TemplateFrame>> parts) {
  std::vector<TemplateFrame> frames;
  for (const auto& part : parts) frames.insert(frames.end(), part.begin(), part.end());
  return frames;
}

TemplateSequence Once(int id, int defaultSprite, std::vector<TemplateFrame> frames = {},
                      std::vector<ChildShift> shifts = {}) {
  return {id, defaultSprite, KGSpriteAnimOnce, std::move(frames), std::move(shifts)};
}

TemplateSequence Loop(int id, int defaultSprite, std::vector<TemplateFrame> frames,
                      std::vector<ChildShift> shifts = {}) {
  return {id, defaultSprite, KGSpriteAnimLoop, std::move(frames), std::move(shifts)};
}

// The root is item 0, the number by which child items name their parent; only the hero's head
// hangs on another item.
TemplateItem Root(std::vector<TemplateSequence> sequences) { return {0, kRoot, 0, 0, 0, std::move(sequences)}; }

ObjectTemplate OneItem(int id, int zOrder, std::vector<TemplateSequence> sequences) {
  return {id, zOrder, {Root(std::move(sequences))}};
}

// A still picture: a sequence without frames rests on its default sprite.
void AddStills(std::vector<ObjectTemplate>& out, int firstTemplate, int lastTemplate, int zOrder, int firstSprite) {
  for (int id = firstTemplate; id <= lastTemplate; ++id) {
    // Ids and sprites count up together: in a run from template 700 and sprite 7000, template 702
    // shows sprite 7002.
    out.push_back(OneItem(id, zOrder, {Once(0, firstSprite + id - firstTemplate)}));
  }
}

void AddStillTemplates(std::vector<ObjectTemplate>& out) {
  AddStills(out, 700, 702, 1, 7000);
  AddStills(out, 710, 712, 1, 7100);
  AddStills(out, 720, 722, 1, 7200);
  AddStills(out, 730, 730, 1, 7300);
  AddStills(out, 800, 800, 3, 8000);
  AddStills(out, 810, 810, 2, 8100);
  AddStills(out, 820, 820, 1, 8200);
  AddStills(out, 830, 830, 0, 8300);
  AddStills(out, 900, 911, 0, 9000);
  AddStills(out, 920, 931, 0, 9100);
  AddStills(out, 940, 940, 0, 9200);
  AddStills(out, 1000, 1000, 3, 10000);
  // 1001 has a line of its own for its z-order of 31; the sprites still run on from 10000 to
  // 10003.
  AddStills(out, 1001, 1001, 31, 10001);
  AddStills(out, 1002, 1003, 3, 10002);
  AddStills(out, 1010, 1013, 3, 10100);
  AddStills(out, 1020, 1023, 3, 10200);
  AddStills(out, 1030, 1030, 3, 10300);
  AddStills(out, 1300, 1301, INT_MAX, 13000);
  AddStills(out, 1400, 1404, INT_MAX - 1, 14000);
  AddStills(out, 1500, 1502, INT_MAX, 15000);
}

ObjectTemplate Critter(int id) {
  // Each critter has ten sprite numbers, of which b to b + 8 are used: 402 starts at 4020.
  const int b = 4000 + 10 * (id - 400);
  return OneItem(id, 10,
                 {Once(0, b), Loop(1, b, Frames({b + 4, b}, 125)), Loop(2, b, Frames({b + 5, b + 6}, 100)),
                  Once(3, b + 7), Once(4, b + 1), Loop(5, b, Frames({b + 2, b + 8, b + 3}, 65))});
}

ObjectTemplate SwayingFaller(int id) {
  const int b = 18000 + 100 * (id - 1800);
  // Two swings of 400 ms, each passing its middle picture twice: b + 1 around b, then b + 4 around
  // b + 3.
  return OneItem(id, INT_MAX - 200,
                 {Loop(0, b, Frames({b + 1, b, b + 1, b + 2, b + 4, b + 3, b + 4, b + 5}, 100))});
}

void AddAnimatedTemplates(std::vector<ObjectTemplate>& out) {
  out.push_back(OneItem(100, 1, {Loop(0, 1000, Run(1000, 1011, 100))}));
  // Both sequences hold the same two pictures and differ only in which comes first, so two objects
  // can run in opposite phase.
  out.push_back(OneItem(200, 10, {Loop(0, 2000, Frames({2000, 2001}, 800)), Loop(1, 2000, Frames({2001, 2000}, 800))}));
  out.push_back(OneItem(310, 5, {Loop(0, 3200, Frames({3200, 3201, 3202, 3201}, 100))}));
  for (int id = 400; id <= 403; ++id) out.push_back(Critter(id));
  // The id follows from the base: 6000 gives 600 and 6100 gives 610, the effects the hero's code
  // places on a collected bone and on an enemy that hit.
  for (int base : {6000, 6100}) {
    out.push_back(OneItem(600 + (base - 6000) / 10, 2,
                          {Once(0, base, Frames({base}, 150)), Loop(1, base + 1, Frames({base + 1, base + 2}, 100))}));
  }
  for (int id = 1100; id <= 1102; ++id) {
    const int s = 11000 + 10 * (id - 1100);
    out.push_back(OneItem(id, 0, {Loop(0, s, Run(s, s + 4, 150))}));
  }
  for (int id = 1200; id <= 1201; ++id) {
    const int s = 12000 + 10 * (id - 1200);
    out.push_back(OneItem(id, 5, {Loop(0, s, Run(s, s + 3, 75))}));
  }
  out.push_back(OneItem(1410, INT_MAX, {Once(0, kEmpty, Run(14100, 14104, 100))}));
  for (int id = 1600; id <= 1601; ++id) {
    // Each id has three sprites, hence the stride of 3: 1601 uses 16003 to 16005.
    const int s = 16000 + 3 * (id - 1600);
    out.push_back(OneItem(id, INT_MAX, {Loop(0, s, Run(s, s + 2, 50))}));
  }
  for (int id = 1800; id <= 1802; ++id) out.push_back(SwayingFaller(id));
  for (int id = 2000; id <= 2001; ++id) {
    const int s = 20000 + 100 * (id - 2000);
    out.push_back(OneItem(id, INT_MIN, {Loop(0, s, Frames({s, s + 1}, 250))}));
  }
}

ObjectTemplate Hero() {
  // Moves child 1 up by a pixel in each of the four frames of sequence 2. The entries go by frame
  // index, so they have to match the frame list there.
  const std::vector<ChildShift> legsUp = {{0, 1, 0, -1}, {1, 1, 0, -1}, {2, 1, 0, -1}, {3, 1, 0, -1}};
  TemplateItem body = Root({Once(0, 0), Loop(1, 10, Frames({10, 11}, 100)),
                            Loop(2, 20, Frames({20, 21, 22, 23}, 100), legsUp),
                            Once(3, 0, Frames({31, 30, 0, 31, 30, 0, 31, 30, 0}, 200)), Once(4, 0, Frames({40}, 2000))});
  // Sequence 3 lasts 2000 ms in all: 300 leading in, 1400 switching between two pictures and 300
  // leading back out.
  TemplateItem middle{1, 0, -2, 0, 0,
                      {Once(0, 100), Once(1, 101), Once(2, 101, Run(110, 116, 100)),
                       Once(3, 100,
                            Join({Frames({120, 121, 122}, 100), Frames({123, 124, 123, 124, 123, 124, 123}, 200),
                                  Frames({122, 121, 120}, 100)})),
                       Once(4, 101, Frames({130}, 2000))}};
  // The head's parent is item 1, not the root, so legsUp names child 1 alone.
  TemplateItem head{2, 1, -1, 1, -31,
                    {Once(0, 200, Run(201, 205, 100)), Once(1, 204, Join({Frames({201}, 100), Frames({202, 203}, 150)})),
                     Once(2, 200, Frames({205}, 200)), Loop(3, 200, Run(201, 205, 100))}};
  return {0, 0, {body, middle, head}};
}

ObjectTemplate Gunner() {
  return {300, 10, {Root({Loop(0, 3000, Frames({3000, 3001, 3002}, 100))}), {1, 0, 10, 0, 21, {Once(0, 3100)}}}};
}

ObjectTemplate Dropper() {
  // The root's sequence 1 and the child's sequence both last 600 ms. The child shows a picture
  // only in the middle 200, so if both start together it appears with 5002. That picture, 5100, is
  // also the default of DroppedObject's sequence 0.
  return {500,
          10,
          {Root({Once(0, 5000), Once(1, 5004, Frames({5001, 5002, 5003}, 200)), Loop(2, 5000, Frames({5004, 5005}, 200))}),
           {1, 0, -5, 25, 8, {Once(0, kEmpty, Frames({kEmpty, 5100, kEmpty}, 200))}}}};
}

ObjectTemplate DroppedObject() {
  // The two looks are told apart by sequence number, 0 or 1, so root and child have to be switched
  // to the same one.
  return {510,
          5,
          {Root({Once(0, 5100), Once(1, 5200)}),
           {1, 0, 10, 0, 0, {Loop(0, 5110, Frames({5110, 5111}, 100)), Loop(1, 5210, Frames({5210, 5211}, 100))}}}};
}

// The root's default frames carry the right sign's layout (sequence 0) and
// the left sign's (sequence 1).
ObjectTemplate NextAreaSign() {
  // Item 1 has no entry in either layout, so its own coordinates serve for both. Items 3 to 5
  // stand 13 px apart, to the right of the root's origin here and to the left of it in the other
  // layout.
  const std::vector<ChildShift> right = {
      {kDefault, 2, -64, -32}, {kDefault, 3, 14, -17}, {kDefault, 4, 27, -17}, {kDefault, 5, 40, -17}};
  const std::vector<ChildShift> left = {
      {kDefault, 2, -2, -32}, {kDefault, 3, -33, -17}, {kDefault, 4, -20, -17}, {kDefault, 5, -7, -17}};
  // Items 3 to 5 loop the same three sprites, each starting one further on, so the pictures run
  // along the row every 200 ms. Item 2 needs the same sequence number as the root, 0 for the right
  // sign and 1 for the left.
  return {1700,
          INT_MAX,
          {Root({Once(0, 17000, {}, right), Once(1, 17000, {}, left)}),
           {1, 0, -2, 0, 21, {Loop(0, 17001, Run(17001, 17004, 75))}},
           {2, 0, -2, 0, 0, {Once(0, 17005), Once(1, 17006)}},
           {3, 0, -3, 0, 0, {Loop(0, 17007, Frames({17007, 17008, 17009}, 200))}},
           {4, 0, -3, 0, 0, {Loop(0, 17008, Frames({17008, 17009, 17007}, 200))}},
           {5, 0, -3, 0, 0, {Loop(0, 17009, Frames({17009, 17007, 17008}, 200))}}}};
}

std::vector<ObjectTemplate> MakeObjectTemplates() {
  std::vector<ObjectTemplate> templates = {Hero(), Gunner(), Dropper(), DroppedObject(), NextAreaSign()};
  AddStillTemplates(templates);
  AddAnimatedTemplates(templates);
  // std::sort does not keep equal entries in order, but no id occurs twice, so the result is fully
  // determined, from 0 up to 2001.
  std::sort(templates.begin(), templates.end(),
            [](const ObjectTemplate& a, const ObjectTemplate& b) { return a.id < b.id; });
  return templates;
}

bool BuildSequence(KGSpriteObjectItem* item, const TemplateSequence& spec) {
  KGSpriteAnimSequence* sequence = item->CreateSpriteAnimSequence(spec.id, spec.defaultSprite, spec.type);
  if (sequence == nullptr) return false;
  // Frames go in first, because the shifts below address them by index.
  for (const TemplateFrame& frame : spec.frames) {
    if (!sequence->AppendAnimFrame(frame.sprite, frame.duration)) return false;
  }
  // When a root's sequences are built, the children named here have not been made yet, as
  // BuildObjectTemplate finishes one item before it starts the next.
  for (const ChildShift& shift : spec.shifts) {
    item->SetAnimSequenceChildPos(spec.id, shift.frame, shift.child, shift.x, shift.y);
  }
  return true;
}

}  // namespace

// The list is made on the first call and shared by all callers; the reference stays valid until
// the program ends.
const std::vector<ObjectTemplate>& ObjectTemplates() {
  static const std::vector<ObjectTemplate> templates = MakeObjectTemplates();
  return templates;
}

// Items are made in the order listed, so a parent has to stand before its children. After a
// failure the parts already made are not taken back.
bool BuildObjectTemplate(KGraphicsEngine* engine, const ObjectTemplate& spec) {
  KGSpriteObject* object = engine->NewSpriteObject(spec.id, spec.zOrder);
  if (object == nullptr) return false;
  for (const TemplateItem& itemSpec : spec.items) {
    KGSpriteObjectItem* item = object->NewSpriteObjectItem(itemSpec.parent, itemSpec.id, itemSpec.zOrder);
    if (item == nullptr) return false;
    item->SetCoord(itemSpec.x, itemSpec.y);
    for (const TemplateSequence& sequence : itemSpec.sequences) {
      if (!BuildSequence(item, sequence)) return false;
    }
  }
  return true;
}

bool DefineObjectTemplates() {
  for (const ObjectTemplate& spec : ObjectTemplates()) {
    if (!BuildObjectTemplate(Game.Engine, spec)) return false;
  }
  return true;
}
