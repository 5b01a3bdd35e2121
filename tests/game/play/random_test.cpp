// The game's random generator: the rand/srand contract with its own state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "game/play/GameRandom.h"

namespace {

// The length of the expected list also sets how many numbers the test draws.
struct SeedCase {
  std::string name;
  unsigned seed;
  std::vector<int> first;
};

void PrintTo(const SeedCase& c, std::ostream* os) { *os << c.name; }

class GameRandomTest : public ::testing::TestWithParam<SeedCase> {};

TEST_P(GameRandomTest, ASeedGivesTheSameSequenceEveryTime) {
  // The second round starts from a generator that has already been used, so seeding must replace
  // its whole state and not merely add to it.
  for (int round = 0; round < 2; ++round) {
    GameSrand(GetParam().seed);
    std::vector<int> drawn;
    for (std::size_t k = 0; k < GetParam().first.size(); ++k) drawn.push_back(GameRand());
    EXPECT_EQ(drawn, GetParam().first);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, GameRandomTest,
                         ::testing::Values(SeedCase{"One", 1, {16838, 5758, 10113}},
                                           SeedCase{"Zero", 0, {0, 21468, 9988}},
                                           SeedCase{"Large", 4000000000u, {6608, 25567, 29223}}),
                         [](const auto& info) { return info.param.name; });

TEST(GameRandom, StaysInRangeAndReachesBothEnds) {
  GameSrand(7);
  // The extremes start at the opposite ends, so any draw in range can move them. With the seed
  // fixed, the same 200000 values come every run, and reaching both ends is not left to chance.
  int lowest = kGameRandMax;
  int highest = 0;
  for (int k = 0; k < 200000; ++k) {
    const int value = GameRand();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, kGameRandMax);
    lowest = std::min(lowest, value);
    highest = std::max(highest, value);
  }
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, kGameRandMax);
}

TEST(GameRandom, DrawsFromTheCLibraryLeaveItsSequenceAlone) {
  GameSrand(1);
  const int first = GameRand();
  // Both seeding and drawing from the C library come between the two game draws. The undisturbed
  // replay from seed 1 below must give the same pair, which it could not if the two generators
  // shared state.
  std::srand(99);
  for (int k = 0; k < 10; ++k) std::rand();
  const int second = GameRand();
  GameSrand(1);
  EXPECT_EQ(GameRand(), first);
  EXPECT_EQ(GameRand(), second);
}

}  // namespace
