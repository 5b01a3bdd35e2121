// The ending credits: the pictures of the run's courses, the figure of the
// difficulty, the opening title, the pages over time with their picture and
// character fades, the end and the button, and the hiding; then the screen
// driven by the real frame driver, with its music.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "engine/core/KGOverlay.h"
#include "engine/core/KGSpriteInstances.h"
#include "engine/core/KGTextArea.h"
#include "game/shell/EndingCredits.h"
#include "game/shell/EndingCreditsPages.h"
#include "game/shell/InputActions.h"
#include "game/shell/ScreenModes.h"
#include "tests/game/shell/front_end_fixture.h"
#include "tests/game/shell/screens_fixture.h"

namespace {

constexpr unsigned int kRightRightLeftRight = 0xD0000005u;
constexpr int kPage = kEndingPageLength;
// Kept apart from 10000 to 10004, the surfaces of the screen's own five pictures, so loading a
// picture for comparison never overwrites one under test.
constexpr int kReferenceSurface = 20000;

// One character of a page line and the alpha escape in front of it (-1 when
// it has none).
struct ShownCharacter {
  int alpha;
  char character;
};

// The characters of a line after its leading escapes; any other escape but
// an alpha one is not expected past them.
std::vector<ShownCharacter> CharactersOf(const std::string& line) {
  std::vector<ShownCharacter> shown;
  // Steps over the leading layout and colour escapes by jumping past each closing '^'. For
  // "^L03^^CB0D0FF^Credits" `at` goes 0, 5, 14 and stops at the 'C' of the text. An 'A' escape
  // ends the skipping, because it belongs to the character after it.
  std::size_t at = 0;
  while (at < line.size() && line[at] == '^' && line[at + 1] != 'A') at = line.find('^', at + 1) + 1;
  int alpha = -1;
  while (at < line.size()) {
    if (line[at] == '^') {
      const std::size_t end = line.find('^', at + 1);
      // The digits lie between "^A" and the closing '^': for "^A128^" at 0, `end` is 5 and the
      // three characters from 2 on give 128.
      alpha = std::atoi(line.substr(at + 2, end - at - 2).c_str());
      at = end + 1;
      continue;
    }
    shown.push_back({alpha, line[at]});
    // An alpha counts for one character only, so a character without its own escape reads as -1
    // instead of taking over its neighbour's value.
    alpha = -1;
    ++at;
  }
  return shown;
}

std::string Line(KGTextArea* area, int line) {
  // A line without text comes back as an empty string, since a std::string must not be built from
  // a null pointer.
  const char* text = area->GetText(line);
  return text != nullptr ? text : "";
}

std::string PlainText(const std::vector<ShownCharacter>& shown) {
  std::string text;
  for (const ShownCharacter& c : shown) text += c.character;
  return text;
}

// Gives the tests a finished run of five courses, set before the screen is shown because showing
// it picks the pictures from the run. The helpers jump to a moment of the credits and read back
// what the text area, the pictures and the figure hold there.
class EndingCreditsTest : public shell_test::FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    Game.RunRoute = kRightRightLeftRight;
    Game.RunCoursesDone = 5;
  }

  void TearDown() override {
    // Some tests have already hidden the screen themselves, so hiding it twice in a row has to
    // work.
    ShowEndingCredits(false);
    FrontEndTest::TearDown();
  }

  // The screen's step that ends at `t` ms.
  static void UpdateTo(int t) {
    // One step of 20 ms is added by the update, so the clock is set 20 ms early: UpdateTo(2000)
    // sets 1980 and the step lands on 2000. The steps between are not run, and a test may also
    // jump backwards, so what is shown has to follow from the time alone.
    Game.CreditsTime = t - 20;
    UpdateEndingCredits(20);
  }

  // At difficulty 0 the figure is the screen's hero and EndingActor stays null; at 1 and 2 it is
  // EndingActor. Call this only while the screen is shown, as both are null after hiding.
  static Actor* Figure() { return Game.EndingActor != nullptr ? Game.EndingActor : Game.ScreenHero; }
  static int FigureAlpha() { return Figure()->GetSpriteInstance()->GetPrimaryItem()->GetAlpha(); }

  // Every character of the page's shown lines, in reading order.
  static std::vector<ShownCharacter> PageCharacters() {
    // The lines are joined into one sequence because the character fades run on across line ends:
    // on the page "Art" the name's first character has index 3, not 0.
    std::vector<ShownCharacter> all;
    for (int line = 0; line < Screens.EndingText->GetNumTextLines(); ++line) {
      const std::vector<ShownCharacter> shown = CharactersOf(Line(Screens.EndingText, line));
      all.insert(all.end(), shown.begin(), shown.end());
    }
    return all;
  }

  bool SurfacesMatch(int surface, int reference) {
    const KGDirect3DMemorySurface* a = Objects().GetMemorySurface(surface, true);
    const KGDirect3DMemorySurface* b = Objects().GetMemorySurface(reference, true);
    // The sizes are compared before the pixels, so the comparison cannot run past the end of the
    // smaller picture. A surface that is not there matches nothing.
    if (a == nullptr || b == nullptr || a->width != b->width || a->height != b->height) return false;
    return std::equal(a->pixels, a->pixels + static_cast<std::size_t>(a->width) * a->height, b->pixels);
  }

  // Loads the course picture of that letter for comparison.
  void LoadReference(char letter) {
    const std::string path = std::string("Data\\Source\\Credits\\stage") + letter + ".png";
    // The same surface number is used for each reference, so a new one replaces the last. A failed
    // load fails the test but returns only from this helper, not from its caller.
    ASSERT_FALSE(Engine()->LoadBitmapToSurface(path.c_str(), kReferenceSurface, 0, 0, 0xFFFFFFFFu).IsError());
  }
};

TEST_F(EndingCreditsTest, ShowingLoadsThePicturesOfTheRunsCoursesHidden) {
  // The colour and the clock start at values other than zero, so that finding them zero afterwards
  // shows that the call reset them.
  Engine()->SetBackBufferColor(0x123456);
  Game.CreditsTime = 777;
  ShowEndingCredits(true);
  EXPECT_EQ(Game.ScreenMode, kScreenEnding);
  EXPECT_EQ(Game.CreditsTime, 0);
  EXPECT_EQ(Engine()->GetBackBufferColor(), 0u);
  EXPECT_TRUE(Screens.EndingText->GetVisibility());
  // The letter at index k belongs to picture k and to surface 10000 + k.
  const char letters[5] = {'A', 'C', 'F', 'I', 'N'};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    KGOverlay* picture = Game.EndingPictures[k];
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 300);
    EXPECT_EQ(picture->GetHeight(), 200);
    EXPECT_FALSE(picture->GetVisibility());
    LoadReference(letters[k]);
    EXPECT_TRUE(SurfacesMatch(10000 + k, kReferenceSurface)) << "stage " << letters[k];
    // A course other than the one expected is loaded: B for the first picture, whose own letter is
    // A, and A for the rest. Without this, pictures that all look the same would pass the match
    // above.
    LoadReference(k == 0 ? 'B' : 'A');
    EXPECT_FALSE(SurfacesMatch(10000 + k, kReferenceSurface)) << "the pictures differ, so the match above tells";
  }
}

TEST_F(EndingCreditsTest, TheFigureFollowsTheDifficulty) {
  // Difficulty 0 shows the hero with object 0; 1 and 2 show a separate actor made from template
  // 2000 or 2001.
  const struct {
    int difficulty;
    int objectTemplate;
    bool hound;
  } cases[] = {{0, 0, true}, {1, 2000, false}, {2, 2001, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.difficulty);
    Game.Difficulty = c.difficulty;
    ShowEndingCredits(true);
    Actor* figure = c.hound ? Game.ScreenHero : Game.EndingActor;
    ASSERT_NE(figure, nullptr);
    // Only one of the two pointers may be set, so this checks that the one not in use is null.
    EXPECT_EQ(c.hound ? Game.EndingActor : Game.ScreenHero, nullptr);
    EXPECT_EQ(figure->GetObjectId(), c.objectTemplate);
    EXPECT_EQ(figure->GetSpriteInstance()->GetSpriteObjectID(), c.objectTemplate);
    EXPECT_FLOAT_EQ(figure->GetSpriteX(), 320.0f);
    EXPECT_FLOAT_EQ(figure->GetSpriteY(), 320.0f);
    EXPECT_EQ(FigureAlpha(), 0);
    if (c.hound) {
      // All three items are put on sequence 1, but item 1 must stand still while 0 and 2 run.
      for (int item : {0, 1, 2}) EXPECT_EQ(figure->GetAnimSequence(item), 1) << "item " << item;
      EXPECT_TRUE(figure->IsAnimRunning(0));
      EXPECT_FALSE(figure->IsAnimRunning(1));
      EXPECT_TRUE(figure->IsAnimRunning(2));
    } else {
      EXPECT_TRUE(figure->IsAnimRunning(0));
    }
    // Hiding ends each case, so the next difficulty starts without a figure and the null checks
    // cannot be met by something left over.
    ShowEndingCredits(false);
    EXPECT_EQ(Game.ScreenHero, nullptr);
    EXPECT_EQ(Game.EndingActor, nullptr);
  }
}

TEST_F(EndingCreditsTest, TheTitleCreditsShowsFirstAndFadesInItsLastHalfSecond) {
  ShowEndingCredits(true);
  // The title lasts 2000 ms and its alpha falls over the last 500: at 1750 it is 255 * 250 / 500 =
  // 127.5, cut to 127, and at 1980 it is 255 * 20 / 500 = 10.2, cut to 10. The whole line fades by
  // the area's default alpha, not by escapes for each character.
  const struct {
    int t;
    int alpha;
  } cases[] = {{20, 255}, {1500, 255}, {1750, 127}, {1980, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    UpdateTo(c.t);
    KGTextArea* text = Screens.EndingText;
    EXPECT_EQ(text->GetNumTextLines(), 1);
    EXPECT_EQ(Line(text, 0), "^CB0D0FF^Credits");
    EXPECT_DOUBLE_EQ(text->x, 320.0);
    EXPECT_DOUBLE_EQ(text->y, 240.0);
    EXPECT_EQ(text->GetVertAlign(), KGTextAreaAlignCenter);
    EXPECT_EQ(text->GetDefaultAlpha(), c.alpha);
    for (KGOverlay* picture : Game.EndingPictures) EXPECT_FALSE(picture->GetVisibility());
  }
}

TEST_F(EndingCreditsTest, EachPageShowsItsPictureAndPlacesItsText) {
  ShowEndingCredits(true);
  // Page p starts at 2000 + p * kPage, and both sides of a change are tried: 20 ms before page 1
  // starts, page 0 still stands, and at its very start page 1 has replaced it. Page 5 has no
  // picture, so its picture place is given as 0, 0 and not checked. 39980 is the last step before
  // the credits end.
  const struct {
    int t;
    int page;
    double pictureX, pictureY, textX, textY;
    KGTextAreaAlign vertical;
    const char* heading;
  } cases[] = {
      {2000, 0, 45, 140, 503, 240, KGTextAreaAlignCenter, "Programming"},
      {2000 + kPage - 20, 0, 45, 140, 503, 240, KGTextAreaAlignCenter, "Programming"},
      {2000 + kPage, 1, 305, 220, 167, 60, KGTextAreaAlignTop, "Art"},
      {2000 + 2 * kPage + 3000, 2, 35, 60, 513, 420, KGTextAreaAlignBottom, "Music"},
      {2000 + 3 * kPage + 3000, 3, 170, 30, 320, 450, KGTextAreaAlignBottom, "Audio Compression Library"},
      {2000 + 5 * kPage - 20, 4, 315, 140, 157, 240, KGTextAreaAlignCenter, "Special Thanks"},
      {2000 + 5 * kPage, 5, 0, 0, 320, 100, KGTextAreaAlignTop, "Thanks for Playing!"},
      {39980, 5, 0, 0, 320, 100, KGTextAreaAlignTop, "Thanks for Playing!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    UpdateTo(c.t);
    for (int k = 0; k < 5; ++k) {
      // For page 5 no k is equal to the page, so all five pictures must be hidden.
      EXPECT_EQ(Game.EndingPictures[k]->GetVisibility(), k == c.page) << "picture " << k;
    }
    if (c.page < 5) {
      EXPECT_DOUBLE_EQ(Game.EndingPictures[c.page]->x, c.pictureX);
      EXPECT_DOUBLE_EQ(Game.EndingPictures[c.page]->y, c.pictureY);
    }
    KGTextArea* text = Screens.EndingText;
    EXPECT_DOUBLE_EQ(text->x, c.textX);
    EXPECT_DOUBLE_EQ(text->y, c.textY);
    EXPECT_EQ(text->GetVertAlign(), c.vertical);
    // On the pages the area itself stays opaque; the fades are written into the lines as alpha
    // escapes for each character.
    EXPECT_EQ(text->GetDefaultAlpha(), 255);
    EXPECT_EQ(PlainText(CharactersOf(Line(text, 0))), c.heading);
  }
  EXPECT_EQ(Game.TransitionState, kTransitionIdle) << "the pages run until 40 s";
}

TEST_F(EndingCreditsTest, PicturesFadeInAndOutAndTheLastPageFadesTheFigureInOnly) {
  ShowEndingCredits(true);
  // `u` is the time within the page. A picture stays at 0 until 500 and is full at 1000, so 750
  // gives 255 * 250 / 500, cut to 127. It fades out over the last 500 ms: 20 ms before the end
  // leaves 10. The figure on page 5 fades in the same way but is still at 255 past the page's
  // length.
  const struct {
    int page;
    int u;
    int alpha;
  } cases[] = {{0, 0, 0},          {0, 499, 0},         {0, 750, 127},       {0, 1000, 255},
               {2, 3000, 255},     {3, kPage - 500, 255}, {4, kPage - 250, 127}, {4, kPage - 20, 10},
               {5, 0, 0},          {5, 750, 127},       {5, kPage + 1, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " at " << c.u);
    UpdateTo(2000 + c.page * kPage + c.u);
    if (c.page < 5) {
      EXPECT_EQ(Game.EndingPictures[c.page]->GetAlpha(), c.alpha);
      EXPECT_EQ(FigureAlpha(), 0) << "the figure waits for its page";
    } else {
      EXPECT_EQ(FigureAlpha(), c.alpha);
    }
  }
}

TEST_F(EndingCreditsTest, CharactersFadeInFromTheFirstAndOutFromTheLast) {
  ShowEndingCredits(true);
  // Page 1: "Art" and one name of 12 characters, 15 in all.
  UpdateTo(2000 + kPage + 700);
  std::vector<ShownCharacter> shown = PageCharacters();
  // The indices below reach up to 14, so a wrong count has to stop the test here.
  ASSERT_EQ(shown.size(), 15u);
  // These numbers fit a fade of 200 ms for each character, with the starts spread over 550 ms from
  // 500 on. At 700 character 1 is 200 - 550 / 14 = 160.7 ms in, which gives 204; character 5 is
  // 3.6 ms in, which gives 4; character 6 has not started.
  EXPECT_EQ(shown[0].alpha, 255);
  EXPECT_EQ(shown[1].alpha, 204);
  EXPECT_EQ(shown[5].alpha, 4);
  EXPECT_EQ(shown[6].alpha, 0);
  EXPECT_EQ(shown[14].alpha, 0);

  // At 500 nothing shows yet, and at 1250 the last character is full. At 100 ms before the end the
  // first is still at 170 while the last is gone, so the fade-out runs from the end of the text
  // backwards.
  const struct {
    int u;
    int first;
    int last;
  } moments[] = {{500, 0, 0}, {1250, 255, 255}, {kPage - 750, 255, 255}, {kPage - 100, 170, 0}};
  for (const auto& m : moments) {
    SCOPED_TRACE(m.u);
    UpdateTo(2000 + m.u);
    shown = PageCharacters();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().alpha, m.first);
    EXPECT_EQ(shown.back().alpha, m.last);
    // The alphas never rise along the page, in the fade-in as in the fade-out, so one comparison
    // serves for both.
    for (std::size_t j = 1; j < shown.size(); ++j) {
      EXPECT_LE(shown[j].alpha, shown[j - 1].alpha) << "character " << j << " never ahead of the one before";
    }
  }
}

TEST_F(EndingCreditsTest, BetweenTheFadesTheLinesAreWrittenPlainlyWithTheirLeadingAndColours) {
  ShowEndingCredits(true);
  // 1251 and kPage - 751 lie 1 ms inside the two fades. At 1250 and kPage - 750 themselves the
  // characters still carry an alpha escape of 255, as the test above expects. Page 5 has no
  // fade-out, so its text is plain at kPage - 100 and beyond its length too.
  const struct {
    int page;
    int u;
  } cases[] = {{0, 1251}, {3, 3000}, {4, kPage - 751}, {5, kPage - 100}, {5, kPage + 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " at " << c.u);
    UpdateTo(2000 + c.page * kPage + c.u);
    KGTextArea* text = Screens.EndingText;
    ASSERT_GE(text->GetNumTextLines(), 2);
    // rfind with position 0 looks only at the start of the line, so this is a test for the prefix.
    // The heading has its own leading and colour; the line below it has others.
    EXPECT_EQ(Line(text, 0).rfind("^L03^^CB0D0FF^", 0), 0u) << Line(text, 0);
    EXPECT_EQ(Line(text, 1).rfind("^L0^^C000000^", 0), 0u) << Line(text, 1);
    for (const ShownCharacter& character : PageCharacters()) EXPECT_EQ(character.alpha, -1);
  }
}

// Reads the page table directly, so no game is started for it.
TEST(EndingPages, HaveTheirHeadingsAndLineCountsAndNoEscapes) {
  const struct {
    const char* heading;
    int contentLines;
  } pages[kEndingPageCount] = {{"Programming", 1},    {"Art", 1},           {"Music", 2},
                               {"Audio Compression Library", 2}, {"Special Thanks", 3}, {"Thanks for Playing!", 1}};
  for (int p = 0; p < kEndingPageCount; ++p) {
    SCOPED_TRACE(p);
    const std::string text = EndingPageAt(p).text;
    EXPECT_EQ(text.substr(0, text.find('\n')), pages[p].heading);
    // Each line break opens one line below the heading, so the number of breaks is the number of
    // content lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), pages[p].contentLines);
    // A '^' in a page's text would be taken for the start of an escape once the line is written
    // with its colours and alphas.
    EXPECT_EQ(text.find_first_of("^%"), std::string::npos);
    EXPECT_EQ(text.find("\n\n"), std::string::npos) << "no empty line";
  }
  EXPECT_NE(std::string(EndingPageAt(3).text).find("\nOgg Vorbis\n"), std::string::npos);
}

TEST_F(EndingCreditsTest, AtFortySecondsTheWayToTheRecordsStartsWhenNoTransitionRuns) {
  ShowEndingCredits(true);
  UpdateTo(39980);
  EXPECT_EQ(Game.TransitionState, kTransitionIdle);
  Game.TransitionState = kTransitionFadeIn;
  // At 40000 a fade-in still runs and holds the ending back. The step to 40020 then starts it, so
  // the condition has to hold from 40 s on, not just at the step that reaches it.
  UpdateTo(40000);
  EXPECT_EQ(Game.TransitionState, kTransitionFadeIn) << "a running fade is not cut";
  Game.TransitionState = kTransitionIdle;
  // Set to a value other than zero, so the check below shows that the new transition starts its
  // own clock.
  Game.TransitionTime = 300;
  UpdateTo(40020);
  EXPECT_EQ(Game.TransitionState, kTransitionEndingDone);
  EXPECT_EQ(Game.TransitionTime, 0);
}

TEST_F(EndingCreditsTest, TheButtonOrQuitSkipsToTheRecordsAtOnce) {
  for (int action : {kActionButton, kActionQuit}) {
    SCOPED_TRACE(action);
    ShowEndingCredits(true);
    // 400 ms is still within the title, so the skip has to work before the first page as well.
    UpdateTo(400);
    Game.TransitionState = kTransitionFadeIn;
    KIActionEvent press;
    press.actionId = action;
    press.state = 0;
    // The same press is sent twice, and only the transition state differs between the two, so that
    // state alone decides whether it counts.
    OnInputAction(&press);
    EXPECT_EQ(Game.TransitionState, kTransitionFadeIn) << "not while the screen fades in";
    Game.TransitionState = kTransitionIdle;
    OnInputAction(&press);
    EXPECT_EQ(Game.TransitionState, kTransitionEndingDone);
    Game.TransitionState = kTransitionIdle;
    ShowEndingCredits(false);
  }
}

TEST_F(EndingCreditsTest, HidingTakesEverythingAway) {
  // At difficulty 2 the figure is EndingActor, so the null check on it below has something to
  // prove.
  Game.Difficulty = 2;
  ShowEndingCredits(true);
  UpdateTo(3000);
  Engine()->SetBackBufferColor(0x123456);
  ShowEndingCredits(false);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(Game.EndingPictures[k], nullptr);
    EXPECT_EQ(Objects().GetMemorySurface(10000 + k, true), nullptr) << "surface " << 10000 + k;
  }
  EXPECT_EQ(Game.EndingActor, nullptr);
  EXPECT_EQ(Game.ScreenHero, nullptr);
  EXPECT_FALSE(Screens.EndingText->GetVisibility());
  EXPECT_EQ(Engine()->GetBackBufferColor(), 0u);
  ShowEndingCredits(true);
  EXPECT_NE(Game.EndingPictures[4], nullptr) << "shown again afresh";
}

// Every page's lines stand wholly on the screen: no text reaches its left or
// right edge, which the pictures never touch.
TEST_F(EndingCreditsTest, EveryPageFitsTheScreen) {
  ShowEndingCredits(true);
  for (int page = 0; page < kEndingPageCount; ++page) {
    SCOPED_TRACE(page);
    // 3000 ms into a page the fades in are over and those out have not begun, so the text stands
    // at its full strength.
    const int t = 2000 + page * kPage + 3000;
    UpdateTo(t);
    DrawFrameAt(static_cast<std::uint32_t>(t));
    const platform::d3d::Pixels frame = platform::d3d::ReadFrontBuffer(Objects().GetDevice());
    int lit = 0;
    int edge = 0;
    for (int y = 0; y < frame.height; ++y) {
      // A row counts once, whether its left end, its right end or both are lit. The mask drops the
      // alpha byte, so opaque black is not taken for lit.
      edge += (frame.At(0, y) & 0xFFFFFF) != 0 || (frame.At(frame.width - 1, y) & 0xFFFFFF) != 0 ? 1 : 0;
      for (int x = 0; x < frame.width; ++x) lit += (frame.At(x, y) & 0xFFFFFF) != 0 ? 1 : 0;
    }
    // A blank frame would have clean edges too, so the page must first be seen to draw something.
    EXPECT_GT(lit, 2000) << "the page shows";
    EXPECT_EQ(edge, 0) << "rows lit at the screen's edges";
  }
}

TEST_F(EndingCreditsTest, TheFrameShowsThePageAndItsPicture) {
  ShowEndingCredits(true);
  UpdateTo(2000 + 3000);
  DrawFrameAt(5000);
  const platform::d3d::Pixels frame = platform::d3d::ReadFrontBuffer(Objects().GetDevice());
  const KGDirect3DMemorySurface* picture = Objects().GetMemorySurface(10000, true);
  // Three points inside the 300 x 200 picture, whose corner is at 45, 140 on page 0: 150, 100 is
  // read at 195, 240 of the frame. The picture is at full alpha here, so the colours must be equal
  // and not just close.
  for (const auto& [x, y] : {std::pair{10, 10}, std::pair{150, 100}, std::pair{290, 190}}) {
    SCOPED_TRACE(testing::Message() << x << ", " << y);
    EXPECT_EQ(frame.At(45 + x, 140 + y) & 0xFFFFFF, picture->pixels[y * picture->width + x] & 0xFFFFFF);
  }
  // The picture ends at row 339, so row 400 in the same columns shows the bare background.
  EXPECT_EQ(frame.At(45 + 150, 400) & 0xFFFFFF, 0u) << "black below the picture";
}

class EndingWithoutAPictureTest : public EndingCreditsTest {
 protected:
  // Course F is the third of the run, so the gap falls in the middle, with two pictures before it
  // and two after.
  std::set<std::string> LeftOut() const override { return {"source/credits/stageF.png"}; }
};

TEST_F(EndingWithoutAPictureTest, AMissingPictureEndsTheLoadingThere) {
  ShowEndingCredits(true);
  EXPECT_NE(Game.EndingPictures[0], nullptr);
  EXPECT_NE(Game.EndingPictures[1], nullptr);
  for (int k = 2; k < 5; ++k) EXPECT_EQ(Game.EndingPictures[k], nullptr) << "picture " << k;
  EXPECT_EQ(Objects().GetMemorySurface(10003, true), nullptr) << "stage I is not loaded after the missing F";
  // Moves to page 2, the page of the missing picture, where the update has to manage with a null
  // entry.
  UpdateTo(2000 + 2 * kPage + 3000);
  EXPECT_FALSE(Game.EndingPictures[1]->GetVisibility());
  EXPECT_EQ(PlainText(CharactersOf(Line(Screens.EndingText, 0))), "Music") << "the page goes on without it";
}

class EndingInTheGameTest : public shell_test::ScreensTest {
 protected:
  Sound Sounds() const override { return Sound::kOn; }
};

TEST_F(EndingInTheGameTest, TheCreditsMusicPlaysAndTheFrameDriverRunsThePagesToTheirEnd) {
  Game.RunRoute = kRightRightLeftRight;
  Game.Difficulty = 0;
  // The count before the call is also the number the new instance should get, as instances count
  // from 0: with none played before, the new one is 0 and the count becomes 1.
  const unsigned int before = TimesPlayed(1);
  ShowEndingCredits(true);
  EXPECT_EQ(TimesPlayed(1), before + 1);
  EXPECT_EQ(Game.CurrentMusicInstance, before) << "the credits music's instance is the one kept";
  Steps(1);
  EXPECT_EQ(Game.CreditsTime, 20);
  EXPECT_EQ(Line(Screens.EndingText, 0), "^CB0D0FF^Credits");
  // One driver step leads to 39980, where nothing may start yet, and the next to 40000, where the
  // ending's transition begins.
  Game.CreditsTime = 39960;
  Steps(1);
  EXPECT_EQ(Game.TransitionState, kTransitionIdle);
  Steps(1);
  EXPECT_EQ(Game.TransitionState, kTransitionEndingDone);
  EXPECT_TRUE(LogText().empty()) << LogText();
}

}  // namespace
