/*
 * Each draw advances one shared state and returns its bits 16 to 30.
 */
#include "game/play/GameRandom.h"

#include <cstdint>

namespace {

std::uint32_t state = 1;

}  // namespace

int GameRand() {
  state = state * 1103515245u + 12345u;
  return static_cast<int>((state >> 16) & kGameRandMax);
}

void GameSrand(unsigned seed) { state = seed; }
