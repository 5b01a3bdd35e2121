/*
 * Runs the high-score screen from one millisecond clock, Game.HighScoreTime. ShowHighScoreTable
 * resets it, fills the rows and record texts and shows the shared objects; UpdateHighScoreTable
 * then advances it and derives page, positions, colours and alphas from it. After a run the page
 * stays on the run's difficulty. Otherwise the clock turns pages 0 to 3, and while browsing it is
 * held until the button moves it on. Game.TableAfterRun and Game.BrowseAllTables select the
 * behaviour, so they must be set before the screen is shown. Game.HighScorePageShown is -1 until
 * the first update has laid out its page.
 */
#include "game/shell/HighScoreTable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/core/KGOverlay.h"
#include "engine/core/KGTextArea.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/effects/ScreenTint.h"
#include "game/play/Actor.h"
#include "game/shell/EndingCredits.h"
#include "game/shell/FrameDriver.h"
#include "game/shell/GameState.h"
#include "game/shell/HighScoreTableRow.h"
#include "game/shell/Menus.h"
#include "game/shell/ScreenModes.h"
#include "game/shell/ScreenObjects.h"

namespace {

constexpr int kRecordsPage = 3;
constexpr int kIconSurface = 40;
constexpr int kCourses = 15;
constexpr int kHeadingRestX[5] = {141, 220, 307, 402, 472};
constexpr double kNewestLabelRestX = 246.0;
constexpr double kNewestLabelY = 280.0;
constexpr int kLatestRowY = 310;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kDimBlue = 0x202080;

// Clamps first, so a fade may pass in values beyond 0 to 1, and then truncates: 0.5 gives 127.
std::uint8_t Byte(double amount) { return static_cast<std::uint8_t>(std::clamp(amount, 0.0, 1.0) * 255.0); }

// Rounds but does not clamp, so the caller must stay within 0 to 1; a negative amount would wrap
// to a huge unsigned weight. 0.5 gives 128.
std::uint32_t Weight(double amount) { return static_cast<std::uint32_t>(std::lround(amount * 255.0)); }

// A null overlay is skipped. With snap the new state applies at once instead of being interpolated
// from the last one, which matters when an object reappears elsewhere.
void SetShownAlpha(KGOverlay* overlay, bool shown, std::uint8_t alpha, bool snap) {
  if (overlay == nullptr) return;
  overlay->SetVisibility(shown);
  overlay->SetAlpha(alpha);
  if (snap) overlay->InvalidateState();
}

void Place(KGOverlay* overlay, double x, double y, bool snap) {
  if (overlay == nullptr) return;
  overlay->SetLocation(x, y);
  if (snap) overlay->InvalidateState();
}

// Does not check the list: it must exist and hold `place`. ForEachRowOf makes both checks before
// calling this.
KHighScoreRow* Row(int difficulty, int place) { return Game.HighScoreRows[difficulty]->Get(place); }

template <typename F>
void ForEachRowOf(int difficulty, F f) {
  if (Game.HighScoreRows[difficulty] == nullptr) return;
  for (int place = 0; place < Game.HighScoreRows[difficulty]->NumItems(); ++place) f(place, Row(difficulty, place));
}

// The titles lie in pairs, the two layers of difficulty d at 2d and 2d + 1. Showing rows also
// resets them to full alpha, so a fade has to be applied after this call.
void SetDifficultyShown(int d, bool shown) {
  Screens.DifficultyTitles[2 * d]->SetVisibility(shown);
  Screens.DifficultyTitles[2 * d + 1]->SetVisibility(shown);
  ForEachRowOf(d, [&](int, KHighScoreRow* row) { row->SetVisible(shown); });
  if (Game.LatestRunRows[d] != nullptr) Game.LatestRunRows[d]->SetVisible(shown);
}

// Rows and table entries are matched by index, so a table needs at least as many entries as there
// are rows. White clears the blink or fade colour left from an earlier showing. Fill makes new,
// hidden icons, so visibility has to be set afterwards.
void FillRows() {
  for (int d = 0; d < kDifficultyCount; ++d) {
    ForEachRowOf(d, [&](int place, KHighScoreRow* row) {
      row->Fill((*Game.HighScoreTables[d])[place]);
      row->SetTextColour(kWhite);
    });
    if (Game.LatestRunRows[d] == nullptr) continue;
    Game.LatestRunRows[d]->Fill(Game.LatestRunEntries[d]);
    Game.LatestRunRows[d]->SetTextColour(kWhite);
  }
}

void CreateCourseIcon(int d, int n, bool hasRecord) {
  // A reference to the slot, so the engine's result lands directly in Game.CourseRecordIcons; an
  // old icon must have been deleted before.
  KGOverlay*& icon = Game.CourseRecordIcons[d][n];
  // The icons lie five to a row on the surface: course 7 is at x = 2 * 13 + 4 = 30, y = 1 * 20 + 3
  // = 23. Courses without a record share the one picture at 72, 43.
  const int sourceX = hasRecord ? (n % 5) * 13 + 4 : 72;
  const int sourceY = hasRecord ? (n / 5) * 20 + 3 : 43;
  if (Game.Engine->CreateOverlay(&icon, 0, KGBindNoneOnTop, KGBindNoneOnTop, kIconSurface, sourceX, sourceY, 13, 15,
                                 INT_MAX, true)
          .IsError()) {
    // A null slot is passed over by ForEachCourseIcon and DeleteCourseIcons, so a failed icon is
    // just absent.
    icon = nullptr;
    return;
  }
  icon->SetLocation(50 + 200 * d, 79 + 16 * n);
  icon->SetVisibility(false);
}

void WriteCourseRecordLines(KGTextArea* text) {
  for (int n = 0; n < kCourses; ++n) {
    for (int d = 0; d < kDifficultyCount; ++d) {
      const CourseRecord& record = Game.CourseRecords[d][n];
      // Whole seconds decide whether there is a record: 83456 ms gives 83 and prints "1:23", while
      // 999 ms gives 0 and prints dashes.
      const int s = static_cast<int>(record.time / 1000);
      const int line = (3 * n + d) * 2 + 6;
      if (s != 0) {
        text->SetText(line, "%i:%02i", s / 60, s % 60);
        text->SetText(line + 1, "%02i/%02i ", static_cast<int>(record.Collected()), static_cast<int>(record.Available()));
      } else {
        text->SetText(line, "-:--");
        text->SetText(line + 1, "--/-- ");
      }
      CreateCourseIcon(d, n, s != 0);
    }
  }
  text->InsertEscapeSequence(90, 0, "^L16^");
}

void WriteMarathonLines(KGTextArea* text) {
  for (int d = 0; d < kDifficultyCount; ++d) {
    const CourseRecord& record = Game.CourseRecords[d][kMarathonRecord];
    text->SetText(96 + 2 * d, "^L10^");
    text->SetText(97 + 2 * d, "MARATHON   ");
    const int s = static_cast<int>(record.time / 1000);
    if (record.time != 0) {
      text->SetText(102 + 2 * d, "%02i:%02i", s / 60, s % 60);
      text->SetText(103 + 2 * d, "%03i/%03i", static_cast<int>(record.Collected()), static_cast<int>(record.Available()));
    } else {
      text->SetText(102 + 2 * d, "--:--");
      text->SetText(103 + 2 * d, "---/---");
    }
  }
}

void DeleteCourseIcons() {
  for (auto& icons : Game.CourseRecordIcons) {
    for (KGOverlay*& icon : icons) {
      // Without an engine the pointers are only cleared, so this may also run after the engine is
      // gone, or twice.
      if (icon != nullptr && Game.Engine != nullptr) Game.Engine->DeleteOverlay(&icon);
      icon = nullptr;
    }
  }
}

template <typename F>
void ForEachCourseIcon(F f) {
  for (auto& icons : Game.CourseRecordIcons) {
    for (KGOverlay* icon : icons) {
      if (icon != nullptr) f(icon);
    }
  }
}

void ShowTableObjects() {
  Screens.HighScoreBackground->SetVisibility(true);
  for (KGOverlay* title : Screens.HighScoreTitle) title->SetVisibility(true);
  SetShownAlpha(Screens.NewestLabel, true, 255, false);
  for (KGOverlay* heading : Screens.ColumnLabels) SetShownAlpha(heading, true, 255, false);
  // When the pages turn by themselves no difficulty is shown yet; ShowPage does that in the first
  // update.
  for (int d = 0; d < kDifficultyCount; ++d) SetDifficultyShown(d, Game.TableAfterRun && d == Game.Difficulty);
  Screens.CourseRecordsText->SetVisibility(false);
  Screens.TableHelpText->SetVisibility(Game.BrowseAllTables);
  // The help text starts invisible and is faded in by BringInHintAndLatestRun.
  if (Game.BrowseAllTables) Screens.TableHelpText->SetDefaultAlpha(0);
}

void HideTableObjects() {
  Screens.HighScoreBackground->SetVisibility(false);
  for (KGOverlay* title : Screens.HighScoreTitle) title->SetVisibility(false);
  for (KGOverlay* title : Screens.DifficultyTitles) title->SetVisibility(false);
  Screens.NewestLabel->SetVisibility(false);
  for (KGOverlay* heading : Screens.ColumnLabels) heading->SetVisibility(false);
  Screens.StatisticsTitle->SetVisibility(false);
  Screens.CourseRecordsText->SetVisibility(false);
  Screens.TableHelpText->SetVisibility(false);
  for (int d = 0; d < kDifficultyCount; ++d) {
    ForEachRowOf(d, [](int, KHighScoreRow* row) { row->SetVisible(false); });
    if (Game.LatestRunRows[d] != nullptr) Game.LatestRunRows[d]->SetVisible(false);
  }
}

// Without a run the pages change by themselves; each new page is laid out here.
void ShowPage(int p) {
  // On the records page d == p holds for no difficulty, so this hides all three tables. The
  // difficulty titles are shown again below as column heads, which is why this must come first.
  for (int d = 0; d < kDifficultyCount; ++d) SetDifficultyShown(d, d == p);
  if (p < kRecordsPage && Game.LatestRunRows[p] != nullptr) {
    // Only page 0 has the slide-in of the latest run. Later pages need the row put at rest here;
    // on page 0 RunIntro moves it below again in the same update.
    Game.LatestRunRows[p]->SetLocation(KHighScoreRow::kRestX, kLatestRowY, true);
  }
  const bool records = p == kRecordsPage;
  if (records) {
    for (KGOverlay* title : Screens.HighScoreTitle) title->SetVisibility(false);
    for (KGOverlay* heading : Screens.ColumnLabels) heading->SetVisibility(false);
    Screens.NewestLabel->SetVisibility(false);
    for (int d = 0; d < kDifficultyCount; ++d) {
      KGOverlay* head = Screens.DifficultyTitles[2 * d];
      // Centres the three heads on x = 120, 320 and 520, over their record columns.
      Place(head, 120 + 200 * d - head->GetWidth() / 2, 35, true);
      SetShownAlpha(head, true, 0, true);
    }
  }
  // The records objects start at alpha 0 and FadeRecordPageIn raises them; on the table pages this
  // same code hides them.
  SetShownAlpha(Screens.StatisticsTitle, records, 0, true);
  Screens.CourseRecordsText->SetVisibility(records);
  Screens.CourseRecordsText->SetDefaultAlpha(0);
  Screens.CourseRecordsText->InvalidateState();
  ForEachCourseIcon([&](KGOverlay* icon) { SetShownAlpha(icon, records, 0, true); });
}

// Centres the screen title and the difficulty title as a pair with a gap of 10. With widths 300
// and 130, x1 is 100 and x2 is 410, leaving 100 free on both sides of a width of 640. Both layers
// get alpha 0 and stay unseen until FlashTitles raises them.
void PlaceTitles(int p) {
  const int w1 = Screens.HighScoreTitle[0]->GetWidth();
  const int w2 = Screens.DifficultyTitles[2 * p]->GetWidth();
  const int x1 = (630 - w1 - w2) / 2;
  const int x2 = x1 + w1 + 10;
  for (int layer = 0; layer < 2; ++layer) {
    Place(Screens.HighScoreTitle[layer], x1, 13, true);
    SetShownAlpha(Screens.HighScoreTitle[layer], Screens.HighScoreTitle[layer]->GetVisibility(), 0, true);
    Place(Screens.DifficultyTitles[2 * p + layer], x2, 10, true);
    SetShownAlpha(Screens.DifficultyTitles[2 * p + layer], Screens.DifficultyTitles[2 * p + layer]->GetVisibility(), 0,
                  true);
  }
}

// The moment within the title's flash, or -1 outside both windows.
int FlashMoment(int t) {
  if (t >= 2000 && t <= 3000) return t - 2000;
  // Besides the opening flash, pages 1 and 2 flash for their first second, from 8500 and from
  // 13500.
  if (!Game.TableAfterRun && t >= 8500 && t < 18500 && (t - 8500) % 5000 <= 1000) return (t - 8500) % 5000;
  return -1;
}

// For 250 ms the first layers fade in while their colour goes to white. Then the second layers
// take over at full alpha, tinted, and fade out over 750 ms above the first layers, whose colour
// is now 0. Outside a flash only the second layers are touched, so FadePageOut can dim the first
// ones undisturbed.
void FlashTitles(int p, int t) {
  KGOverlay* first[2] = {Screens.HighScoreTitle[0], Screens.DifficultyTitles[2 * p]};
  KGOverlay* second[2] = {Screens.HighScoreTitle[1], Screens.DifficultyTitles[2 * p + 1]};
  const int u = FlashMoment(t);
  if (u < 0) {
    for (KGOverlay* layer : second) layer->SetAlpha(0);
    return;
  }
  for (KGOverlay* layer : first) layer->SetAlpha(Byte(u / 250.0));
  if (u < 250) {
    for (KGOverlay* layer : second) layer->SetAlpha(0);
    for (KGOverlay* layer : first) layer->SetColor(ColorBlend(0x404040, kWhite, Weight(u / 250.0)));
    return;
  }
  const double fade = (u - 250) / 750.0;
  for (KGOverlay* layer : first) layer->SetColor(0);
  for (KGOverlay* layer : second) layer->SetAlpha(Byte(1.0 - fade));
  second[0]->SetColor(ColorBlend(kWhite, 0x40FFFF, Weight(fade)));
  second[1]->SetColor(ColorBlend(kWhite, 0x40FF80, Weight(fade)));
}

void FadeRow(KHighScoreRow* row, double f) {
  row->SetColourAndAlpha(ColorBlend(kDimBlue, kWhite, static_cast<std::uint32_t>(f * 255.0)), Byte(f));
}

// `order(i)` is the delay step of row i; `fraction(u, s)` its state. With
// `headingsFollow` the headings and the label take the last row's alpha.
template <typename Order, typename Fraction>
void FadeRows(int p, int u, bool headingsFollow, Order order, Fraction fraction) {
  double last = 0.0;
  ForEachRowOf(p, [&](int i, KHighScoreRow* row) {
    const double f = std::clamp(fraction(u, order(i)), 0.0, 1.0);
    FadeRow(row, f);
    // The latest-run row has no step of its own; it goes with the top row.
    if (i == 0 && Game.LatestRunRows[p] != nullptr) FadeRow(Game.LatestRunRows[p], f);
    last = f;
  });
  if (headingsFollow) {
    for (KGOverlay* heading : Screens.ColumnLabels) heading->SetAlpha(Byte(last));
    Screens.NewestLabel->SetAlpha(Byte(last));
  }
}

// The middle rows go first, the top and bottom rows last.
void FadePageOut(int p, int t) {
  if (Game.TableAfterRun || t < 8000 || t >= 18500 || p > 2) return;
  // The three half seconds before a page turn: from 8000, 13000 and 18000.
  const int u = (t - 8000) % 5000;
  if (u > 499) return;
  Screens.HighScoreTitle[0]->SetAlpha(Byte(1.0 - u / 500.0));
  Screens.DifficultyTitles[2 * p]->SetAlpha(Byte(1.0 - u / 500.0));
  // Rows 4 and 5 have step 0 and fade from 0 to 250 ms; rows 0 and 9 have step 4 and fade from 250
  // to 500 ms. Only page 2 takes the headings along, because the records page after it has none.
  FadeRows(
      p, u, p == 2, [](int i) { return i < 5 ? 4 - i : i - 5; },
      [](int at, int s) { return 1.0 - (at - 62.5 * s) / 250.0; });
}

// Rows appear alternately from the top and the bottom towards the middle.
void FadePageIn(int p, int t) {
  if (Game.TableAfterRun || t < 8500 || t >= 18500 || p > 2) return;
  const int u = (t - 8500) % 5000;
  if (u > 1000) return;
  // Steps 0, 1, 2, 3 belong to rows 0, 9, 1, 8, and step 9 to row 5. That one starts at 9 * 700 /
  // 9 = 700 ms and lasts 300 ms, so the page is complete at 1000.
  FadeRows(
      p, u, false, [](int i) { return i < 5 ? 2 * i : 19 - 2 * i; },
      [](int at, int s) { return (at - s * 700.0 / 9.0) / 300.0; });
}

void FadeRecordPageIn(int t) {
  if (Game.TableAfterRun || t < 18500 || t >= 23500) return;
  const int u = (t - 18500) % 5000;
  if (u > 1000) return;
  const std::uint8_t alpha = Byte(u / 1000.0);
  Screens.StatisticsTitle->SetAlpha(alpha);
  Screens.CourseRecordsText->SetDefaultAlpha(alpha);
  for (int d = 0; d < kDifficultyCount; ++d) Screens.DifficultyTitles[2 * d]->SetAlpha(alpha);
  ForEachCourseIcon([&](KGOverlay* icon) { icon->SetAlpha(alpha); });
}

// Up to 3000 the rows rise from 480 pixels below and the headings come in from 640 to the left,
// both slowing down by a cubic. Row 3 starts at about 700; at 1150 f is 0.5, and the row is 480 *
// 0.125 = 60 pixels below its rest. Row 9 and heading 0 arrive last, at 3000.
void RunIntro(int p, int t, bool first) {
  if (t <= 3000) {
    ForEachRowOf(p, [&](int i, KHighScoreRow* row) {
      const double f = std::clamp(1.0 - (t - 233.33 * i) / 900.0, 0.0, 1.0);
      row->SetLocation(row->x, row->y + 480.0 * f * f * f, first);
      row->SetTextColour(ColorBlend(kWhite, kDimBlue, static_cast<std::uint32_t>(f * 255.0)));
    });
    for (int j = 0; j < 5; ++j) {
      const double f = std::clamp(1.0 - (t - 450.0 * (4 - j)) / 1200.0, 0.0, 1.0);
      Screens.ColumnLabels[j]->SetLocationX(kHeadingRestX[j] - 640.0 * f * f * f);
      if (first) Screens.ColumnLabels[j]->InvalidateState();
    }
    // Parks the label and the latest-run row where BringInHintAndLatestRun picks them up at 3000:
    // 246 - 446 = -200, and 310 + 200.
    Place(Screens.NewestLabel, -200.0, kNewestLabelY, true);
    if (Game.LatestRunRows[p] != nullptr) Game.LatestRunRows[p]->SetLocation(KHighScoreRow::kRestX, kLatestRowY + 200, true);
    return;
  }
  if (p > 2) return;
  // A frame can step past 3000 before the slides have quite ended, so rows and headings are set to
  // their exact rest positions from then on.
  ForEachRowOf(p, [](int, KHighScoreRow* row) { row->SetLocation(row->x, row->y, false); });
  for (int j = 0; j < 5; ++j) Screens.ColumnLabels[j]->SetLocationX(kHeadingRestX[j]);
}

void BringInHintAndLatestRun(int p, int t) {
  if (t < 3000 || t > 4000 || p > 2) return;
  const double g = (t - 3000) / 1000.0;
  Screens.TableHelpText->SetDefaultAlpha(Byte(g));
  const double h = (1.0 - g) * (1.0 - g) * (1.0 - g);
  Screens.NewestLabel->SetLocationX(kNewestLabelRestX - 446.0 * h);
  if (Game.LatestRunRows[p] != nullptr) {
    Game.LatestRunRows[p]->SetLocation(KHighScoreRow::kRestX, kLatestRowY + 200.0 * h, false);
  }
}

void BlinkRunRows(int t) {
  if (!Game.TableAfterRun) return;
  // A triangle wave with a period of 500 ms: 1 at 0, 0 at 250, back to 1 at 500. Until 3000
  // RunIntro runs later in the same update and recolours the ten table rows, so there only the
  // latest-run row blinks.
  const double w = std::abs(250 - t % 500) / 250.0;
  const std::uint32_t colour = ColorBlend(0xFFB0EF, 0xFF4080, Weight(w));
  const int d = Game.Difficulty;
  if (Game.NewEntryIndex >= 0 && Game.NewEntryIndex < kTablePlaces) Row(d, Game.NewEntryIndex)->SetTextColour(colour);
  if (!Game.MarathonMode && Game.LatestRunRows[d] != nullptr) Game.LatestRunRows[d]->SetTextColour(colour);
}

void HoldBrowsedPage() {
  if (!Game.BrowseAllTables) return;
  const int t = Game.HighScoreTime;
  const int k = std::clamp((t - 3500) / 5000, 0, 3);
  // Sets the clock back to 500 ms before the fade-out, so that fade never begins by itself: page 0
  // loops at 7500. The upper bound excludes 8000, the time the button sets to let the page go.
  if (t > 7500 + 5000 * k && t < 8000 + 5000 * k) Game.HighScoreTime = 7500 + 5000 * k;
}

}  // namespace

// Pages change at 8500, 13500 and 18500: 8499 gives 4999 / 5000 = 0. Times before 3500 are
// negative here, but the division rounds toward zero and they stay on page 0.
int HighScorePageAt(int time) { return std::clamp((time - 3500) / 5000, 0, 3); }

// Starts slowly: at 2000 the background has moved only 78.75 of the 480 pixels. The curve reaches
// -480 at 4000, so the fixed value after that joins without a jump.
double HighScoreBackgroundY(int time) {
  const double x = time / 4000.0;
  if (x >= 1.0) return -480.0;
  return -480.0 * x * (x * x * x * (1.0 - x * x) + x * x * (1.0 - std::pow(1.0 - x, 4)));
}

void ShowHighScoreTable(bool show) {
  if (!show) {
    Game.TableAfterRun = false;
    Game.BrowseAllTables = false;
    DeleteCourseIcons();
    HideTableObjects();
    return;
  }
  ShowMainMenu(false);
  ShowOptionsMenu(false);
  delete Game.ScreenHero;
  Game.ScreenHero = nullptr;
  Screens.HighScoreBackground->SetVisibility(false);
  Screens.InitialsHeader->SetVisibility(false);
  Screens.InitialsPrompt->SetVisibility(false);
  ShowEndingCredits(false);
  Game.ScreenMode = kScreenHighScores;
  Game.HighScoreTime = 0;
  // No page has this number, so the first update counts as a new page and snaps what it places.
  Game.HighScorePageShown = -1;
  Place(Screens.HighScoreBackground, 0, 0, true);
  SetShown(Screens.ScreenTint, 0);
  FillRows();
  // Must precede the record lines, which create new icons in the same slots and would otherwise
  // lose the old ones.
  DeleteCourseIcons();
  WriteCourseRecordLines(Screens.CourseRecordsText);
  WriteMarathonLines(Screens.CourseRecordsText);
  ShowTableObjects();
}

void UpdateHighScoreTable(int ms) {
  const bool first = Game.HighScorePageShown == -1;
  Game.HighScoreTime += ms;
  // Has to run before the clock is read, so that everything below works with the held time.
  HoldBrowsedPage();
  const int t = Game.HighScoreTime;
  Screens.HighScoreBackground->SetLocationY(HighScoreBackgroundY(t));
  const int p = Game.TableAfterRun ? Game.Difficulty : HighScorePageAt(t);
  const bool newPage = p != Game.HighScorePageShown;
  BlinkRunRows(t);
  // Lay-out comes before the fades: ShowPage and PlaceTitles reset alphas, and the fades then set
  // this frame's values over them.
  if (!Game.TableAfterRun && newPage) ShowPage(p);
  if (newPage && p <= 2) PlaceTitles(p);
  if (p <= 2) FlashTitles(p, t);
  FadePageOut(p, t);
  FadePageIn(p, t);
  FadeRecordPageIn(t);
  RunIntro(p, t, first);
  BringInHintAndLatestRun(p, t);
  const bool over = Game.TableAfterRun ? t > 10000 : t > 23500;
  // The clock stays past the limit on later updates, so the idle test keeps a running transition
  // from being started again.
  if (over && TransitionIdle()) StartTransition(kTransitionToTitle);
  Game.HighScorePageShown = p;
}

// Browsing every table, the button turns to the next page once the current
// one is fully shown, and leaves after the last.
void PressButtonOnHighScoreTable() {
  if (!Game.BrowseAllTables) {
    StartTransition(kTransitionToTitle);
    return;
  }
  const int t = Game.HighScoreTime;
  if (t < 3500) return;
  const int page = HighScorePageAt(t);
  const int intoPage = (t - 3500) % 5000;
  // Presses are ignored during the first second, while the page still fades in, and from 4500 on,
  // when its fade-out has begun.
  if (page < 3 && intoPage >= 1001 && intoPage <= 4499) {
    // Jumps to the start of the page's fade-out, just beyond the range HoldBrowsedPage catches;
    // the page then turns 500 ms later.
    Game.HighScoreTime = 8000 + 5000 * page;
  } else if (page == 3 && intoPage > 1000) {
    StartTransition(kTransitionToTitle);
  }
}
