// One level of audio muting in and out: deactivation and pause each take a
// level, so the sound returns only when neither holds. The audio engine must
// exist.
#pragma once

void MuteAudio();
void UnmuteAudio();
