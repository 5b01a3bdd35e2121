// Rounding halves away from zero, and the command-line switches.
#include <gtest/gtest.h>

#include <string>

#include "game/shell/CommandLine.h"
#include "game/shell/GameState.h"
#include "game/shell/Rounding.h"

namespace {

TEST(RoundHalfAwayTest, HalvesGoAwayFromZero) {
  struct Case {
    float x;
    int rounded;
  };
  // The negative half tells this rule from rounding half up, which would turn -2.5 into -2. The
  // halves 2.5 and 0.5 tell it from rounding to even, which would give 2 and 0.
  const Case cases[] = {{2.5f, 3}, {-2.5f, -3}, {2.49f, 2}, {-2.49f, -2}, {0.0f, 0}, {0.5f, 1}, {-0.5f, -1}, {7.0f, 7}};
  for (const Case& c : cases) EXPECT_EQ(RoundHalfAway(c.x), c.rounded) << c.x;
}

// The cases fill these five flags by position, so reordering the fields would silently change what
// each case means.
struct Switches {
  bool acceleration3D;
  bool fullScreen;
  bool soundOff;
  bool verticalSync;
  bool antiAliasing;

  bool operator==(const Switches&) const = default;
};

constexpr Switches kDefaults{true, true, false, true, true};

// Game is global, so it is reset before the line is applied and again after the flags are copied
// out; no case sees another's switches.
Switches AfterCommandLine(const char* line) {
  ResetGameState();
  // ApplyCommandLine cuts the tokens inside its argument, so it gets a writable copy instead of
  // the string literal.
  std::string writable = line;
  ApplyCommandLine(writable.data());
  const Switches result{Game.Acceleration3D, Game.FullScreen, Game.SoundOff, Game.VerticalSync, Game.AntiAliasing};
  ResetGameState();
  return result;
}

TEST(CommandLineTest, SwitchesApplyInOrderWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* line;
    Switches expected;
  };
  const Case cases[] = {
      {"empty", "", kDefaults},
      {"later tokens win", "-3d -2d", {false, true, false, true, true}},
      {"later tokens win back", "-2d -3d", kDefaults},
      {"capitals", "-WIN", {true, false, false, true, true}},
      {"window then full screen", "-Win -FULL", kDefaults},
      {"two blanks apply both", "-nosound  -novsync", {true, true, true, false, true}},
      {"a tab separates nothing", "-nosound\t-novsync", kDefaults},
      {"unknown tokens are ignored", "-fast -noaa --win", {true, true, false, true, false}},
      {"every switch", "-2d -win -nosound -novsync -noaa", {false, false, true, false, false}},
      {"a trailing blank", "-2d ", {false, true, false, true, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(AfterCommandLine(c.line), c.expected) << c.name;
}

TEST(CommandLineTest, ANullLineChangesNothing) {
  ResetGameState();
  // Moved off its default of true, so that a null line that reset the state would be noticed.
  Game.FullScreen = false;
  ApplyCommandLine(nullptr);
  EXPECT_FALSE(Game.FullScreen);
  ResetGameState();
}

TEST(CommandLineTest, TokensAreCutInPlace) {
  ResetGameState();
  // The blank at index 4 becomes the terminator of "-win", which leaves the second token starting
  // at index 5.
  char line[] = "-win -2d";
  ApplyCommandLine(line);
  EXPECT_STREQ(line, "-win");
  EXPECT_STREQ(line + 5, "-2d");
  ResetGameState();
}

}  // namespace
