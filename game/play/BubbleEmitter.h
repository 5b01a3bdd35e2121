// A fixed emitter that turns through a five-second cycle and, outside its
// quiet middle part, throws bubbles (thrown drifting sprites) to its side
// with a bubbling sound at the start of each burst.
#pragma once

#include "game/play/AmbientActor.h"

class BubbleEmitter : public AmbientActor {
 public:
  static constexpr int kObjectTemplate = 940;

  BubbleEmitter(int levelId, int layer, int x, int y);
  bool Update(int ms) override;

 private:
  void Emit(int ms);
  void ThrowBubble();

  int levelId_;
  int layer_;
  int clock_ = 0;
  int accumulator_ = 0;
  bool emitting_ = false;
};

// The emitter's angle in degrees at `phase` ms (0 to 4999) of its cycle.
float EmitterAngle(int phase);
