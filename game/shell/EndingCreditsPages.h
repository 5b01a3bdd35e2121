// The six pages of the ending credits and the timing of their fades: which
// page shows at a time, how its picture fades, and the page's text with each
// character's own alpha while the text comes and goes.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/KGTextArea.h"

inline constexpr int kEndingPageCount = 6;
// The opening title shows until the first page.
inline constexpr int kEndingPagesStart = 2000;
inline constexpr int kEndingPagesEnd = 40000;
inline constexpr int kEndingPageLength = (kEndingPagesEnd - kEndingPagesStart) / kEndingPageCount;
// The last page stands beside the ending's figure instead of a picture.
inline constexpr int kEndingFigurePage = kEndingPageCount - 1;

struct EndingPage {
  // The heading, then the content lines, separated by "\n".
  const char* text;
  double pictureX;
  double pictureY;
  double textX;
  double textY;
  KGTextAreaAlign vertical;
};

const EndingPage& EndingPageAt(int page);

struct EndingMoment {
  int page;
  // Milliseconds into the page.
  int u;
};

// The page shown `t` ms into the ending, from the first page's start on.
EndingMoment EndingMomentAt(int t);

// The alpha of the page's picture (on the last page, of the figure).
std::uint8_t EndingPictureAlpha(const EndingMoment& at);

// The page's text as the text area gets it: while the text fades in or out
// every character has an alpha escape of its own; the heading and the first
// content line start with their leading and colour.
std::string EndingPageText(const EndingMoment& at);
