/*
 * Draws one table line as a text area with route icons beside it, and decodes a packed route into
 * course numbers. Fill writes the texts and replaces the icons, which start hidden, so SetVisible
 * has to follow before they appear. The row owns its text area and icons through the engine;
 * whichever could not be created stays null and is skipped.
 */
#include "game/shell/HighScoreTableRow.h"

#include <algorithm>
#include <climits>

#include "engine/core/KGFont.h"
#include "engine/core/KGOverlay.h"
#include "engine/core/KGTextArea.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/shell/GameState.h"
#include "game/shell/ScreenObjects.h"

namespace {

constexpr int kIconSurface = 40;
constexpr int kIconWidth = 13;
constexpr int kIconHeight = 15;
constexpr int kIconsFromX = 380;
constexpr double kColumns[] = {0, 60, 120, 210, 290, 400};

enum RowLine : int { kPlaceLine, kNameLine, kBonesLine, kTimeLine, kDateLine };

}  // namespace

// The low four bits hold the count, capped at five; the choices follow from bit 31 downward. Step
// k adds k plus its bit, so the courses form a triangle: 0, then 1-2, 3-5, 6-9, 10-14. Route
// 0x80000003 has count 3 and choices 1 and 0, giving 0, 2, 4. Entries beyond the returned count
// are not written.
int RouteCourses(std::uint32_t route, int courses[kRouteIconsMax]) {
  const int count = std::min(static_cast<int>(route & 15u), kRouteIconsMax);
  for (int k = 0; k < count; ++k) {
    courses[k] = k == 0 ? 0 : courses[k - 1] + k + static_cast<int>((route >> (31 - (k - 1))) & 1u);
  }
  return count;
}

// Needs the engine and the small font to exist already. Place 3 rests at y = 75 + 60 = 135. The
// five line breaks make six lines, one per column. The place number is written only here, because
// it belongs to the row and not to the entry.
KHighScoreRow::KHighScoreRow(int place)
    : latestRun(place < 0), y(place < 0 ? 310 : 75 + 20 * place) {
  const KGError error = Game.Engine->CreateTextArea(
      &textArea, KGTextAreaColumns, KGTextAreaAlignLeft, KGTextAreaAlignTop, Screens.SmallFont->GetID(), 0,
      KGBindNoneOnTop, KGBindNoneOnTop, 0, 0, "\n\n\n\n\n", INT_MIN, 255, 0, 0, 0, 0, 0, 0, 0);
  if (error.IsError()) {
    textArea = nullptr;
    return;
  }
  textArea->SetNumColumns(6);
  for (int k = 0; k < 6; ++k) textArea->SetColumn(k, KGTextAreaAlignLeft, kColumns[k]);
  if (!latestRun) textArea->SetText(kPlaceLine, "%i.", place + 1);
  textArea->SetVisibility(false);
}

KHighScoreRow::~KHighScoreRow() { Destroy(); }

void KHighScoreRow::Fill(const KHighScoreEntry& entry) {
  if (textArea != nullptr) {
    // The initials are bytes, never a format, and need no terminator.
    if (!latestRun) textArea->SetText(kNameLine, "%.3s", entry.initials);
    textArea->SetText(kBonesLine, "%06u", entry.bones);
    // The entry's time is in seconds: 125 prints "02:05".
    textArea->SetText(kTimeLine, "%02u:%02u", entry.time / 60, entry.time % 60);
    textArea->SetText(kDateLine, "%02u/%02u/%02u", entry.month, entry.day, entry.year % 100);
  }
  // The new route may have fewer courses, and CreateIcon overwrites the slots, so the old icons
  // must go first.
  DeleteIcons();
  int courses[kRouteIconsMax];
  const int count = RouteCourses(entry.route, courses);
  for (int k = 0; k < count; ++k) CreateIcon(k, courses[k]);
}

void KHighScoreRow::CreateIcon(int k, int course) {
  KGOverlay* icon = nullptr;
  const KGError error =
      Game.Engine->CreateOverlay(&icon, 0, KGBindNoneOnTop, KGBindNoneOnTop, kIconSurface, (course % 5) * 13 + 4,
                                 (course / 5) * 20 + 3, kIconWidth, kIconHeight, INT_MAX, true);
  if (error.IsError() || icon == nullptr) return;
  icon->SetVisibility(false);
  // Uses the text area's present position, not the rest position, so icons made while the row is
  // displaced still line up.
  if (textArea != nullptr) icon->SetLocation(textArea->x + kIconsFromX + kIconWidth * k, textArea->y - 2);
  icons[k] = icon;
}

// Leaves the members x and y alone: they keep the rest position, from which the table screen
// computes its slide offsets.
void KHighScoreRow::SetLocation(double newX, double newY, bool snap) {
  if (textArea != nullptr) {
    textArea->SetLocation(KGPointReal(newX, newY));
    if (snap) textArea->InvalidateState();
  }
  for (int k = 0; k < kRouteIconsMax; ++k) {
    if (icons[k] == nullptr) continue;
    icons[k]->SetLocation(newX + kIconsFromX + kIconWidth * k, newY - 2);
    if (snap) icons[k]->InvalidateState();
  }
}

// Full alpha on showing undoes an earlier fade; hiding leaves the alpha as it is.
void KHighScoreRow::SetVisible(bool show) {
  if (textArea != nullptr) {
    textArea->SetVisibility(show);
    if (show) textArea->SetDefaultAlpha(255);
  }
  for (KGOverlay* icon : icons) {
    if (icon == nullptr) continue;
    icon->SetVisibility(show);
    if (show) icon->SetAlpha(255);
  }
}

void KHighScoreRow::SetColourAndAlpha(std::uint32_t colour, std::uint8_t alpha) {
  SetTextColour(colour);
  if (textArea != nullptr) textArea->SetDefaultAlpha(alpha);
  for (KGOverlay* icon : icons) {
    if (icon != nullptr) icon->SetAlpha(alpha);
  }
}

void KHighScoreRow::SetTextColour(std::uint32_t colour) {
  if (textArea != nullptr) textArea->SetDefaultColor(colour);
}

void KHighScoreRow::DeleteIcons() {
  for (KGOverlay*& icon : icons) {
    if (icon != nullptr && Game.Engine != nullptr) Game.Engine->DeleteOverlay(&icon);
    icon = nullptr;
  }
}

// Clears the pointers even when the engine is gone, so the destructor can follow an explicit call
// without deleting twice.
void KHighScoreRow::Destroy() {
  DeleteIcons();
  if (textArea != nullptr && Game.Engine != nullptr) Game.Engine->DeleteTextArea(&textArea);
  textArea = nullptr;
}
