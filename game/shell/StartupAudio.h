// The audio part of start-up: the audio engine, its music volume and the
// game's sounds. Kept apart because the audio and Direct3D stand-ins are
// never included together.
#pragma once

// Only when no audio engine exists yet, so a re-initialisation keeps it.
// False after a fatal failure, which has been reported.
bool StartAudio();
