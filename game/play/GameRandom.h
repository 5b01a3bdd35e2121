// The game's one random generator, for gameplay and effects alike: values 0
// to 32767 with the rand/srand contract (an unseeded generator behaves as
// seeded with 1), the same sequence on every machine and unaffected by other
// code drawing from the C library's generator.
#pragma once

inline constexpr int kGameRandMax = 32767;

int GameRand();
void GameSrand(unsigned seed);
