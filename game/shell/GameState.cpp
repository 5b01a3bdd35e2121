/*
 * Holds the single `Game` object and resets it by assigning a fresh one.
 */
#include "game/shell/GameState.h"

GameState Game;

void ResetGameState() { Game = GameState{}; }
