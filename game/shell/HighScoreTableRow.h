// One line of a high-score table on screen: a six-column text area (place,
// initials, bones, time, date, and the route column the icons sit in) and
// one icon per course of the run's route.
#pragma once

#include <cstdint>

#include "game/shell/HighScoresData.h"

class KGOverlay;
class KGTextArea;

inline constexpr int kRouteIconsMax = 5;

// The courses of a route, in the order flown; a run has at most five, so
// that is all a route from the file can name. Answers their number.
int RouteCourses(std::uint32_t route, int courses[kRouteIconsMax]);

class KHighScoreRow {
 public:
  static constexpr int kRestX = 100;

  // Place 0-9, or -1 for the latest-run row.
  explicit KHighScoreRow(int place);
  ~KHighScoreRow();
  KHighScoreRow(const KHighScoreRow&) = delete;
  KHighScoreRow& operator=(const KHighScoreRow&) = delete;

  void Fill(const KHighScoreEntry& entry);
  // With snap the row jumps there without interpolating from its old place.
  void SetLocation(double newX, double newY, bool snap);
  // Showing also makes the text and the icons fully opaque.
  void SetVisible(bool show);
  // Text colour and alpha of the text and the icons together.
  void SetColourAndAlpha(std::uint32_t colour, std::uint8_t alpha);
  void SetTextColour(std::uint32_t colour);
  void Destroy();

  KGTextArea* textArea = nullptr;
  KGOverlay* icons[kRouteIconsMax] = {};
  bool latestRun = false;
  int x = kRestX;
  int y = 0;

 private:
  void DeleteIcons();
  void CreateIcon(int k, int course);
};
