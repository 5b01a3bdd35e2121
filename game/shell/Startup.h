// Building the running game after the main window exists, and taking it down
// again in a fixed order.
#pragma once

// True when the game can run; on false the failure has been reported.
bool InitializeGame(bool reinitialise);

// Safe at any stage, twice in a row and before anything was built.
void ShutdownGame(bool keepAudio);

// The process's terminate handler: restores the display and ends the process.
[[noreturn]] void OnTerminate();
