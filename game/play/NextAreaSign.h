// A sign naming the course a branch of the summit leads to: it bobs at the
// bottom of the screen on its side until the hero has flown past it on that
// side, then flies off upwards and is carried over into the next course.
#pragma once

#include "game/play/Enemy.h"

class KGLevel;
class KGTextArea;

class NextAreaSign : public Enemy {
 public:
  static constexpr int kObjectTemplate = 1700;

  NextAreaSign(int levelId, bool rightSide, const char* text);
  // A copy of a released sign on a new course's level, moved down by that
  // level's height less the screen's so that it keeps its place on screen.
  NextAreaSign(NextAreaSign* other, KGLevel* level);
  ~NextAreaSign() override;

  bool Update(Hero* hero, int ms) override;

  bool IsReleased() const { return released_; }
  KGTextArea* GetTextArea() const { return textArea_; }
  // The sign's text, empty when it has no text area.
  const char* GetText() const;

 private:
  void CreateText(int levelId, float x, const char* text);
  void MoveText();
  void CheckRelease(const Hero& hero, int ms);

  int age_ = 0;
  KGTextArea* textArea_ = nullptr;
  bool released_ = false;
};
