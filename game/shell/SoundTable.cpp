/*
 * Lists the sounds that StartAudio registers with the audio engine, one row per sound. The three
 * course tracks take their id and file name from `MusicTrack`, so the options screen and the audio
 * engine cannot disagree about them.
 */
#include "game/shell/SoundTable.h"

#include <array>

#include "game/shell/Settings.h"

namespace {

constexpr int kMusicGroup = 0;
constexpr int kSoundGroup = 1;
// The play modes have separate values, 2 and 4, and a row uses one of them or 0.
constexpr int kExclusiveMusic = 2;
constexpr int kNoOverlap = 4;

// The file pointer refers to the array inside `MusicTrack`, which lives as long as the program.
// Track 0 gives id 10 and "track1.ogg"; an index outside 0 to 2 reads past the table.
SoundResource CourseMusic(int track) {
  return {MusicTrack[track].soundId, MusicTrack[track].file, kMusicGroup, 1, kExclusiveMusic, 500};
}

// The columns are id, file, group, loop, play mode and fade-out in milliseconds. The size is fixed
// by `kSoundResourceCount`: one row too many does not compile, but one too few leaves a zeroed row
// with a null file name, so change both together.
const std::array<SoundResource, kSoundResourceCount> kSounds = {{
    {0, "title.ogg", kMusicGroup, 1, kExclusiveMusic, 500},
    {1, "credits.ogg", kMusicGroup, 0, kExclusiveMusic, 500},
    {2, "highscores.ogg", kMusicGroup, 1, kExclusiveMusic, 500},
    CourseMusic(0),
    CourseMusic(1),
    CourseMusic(2),
    {30, "victory.ogg", kMusicGroup, 0, kExclusiveMusic, 0},
    {31, "timeover.ogg", kMusicGroup, 1, kExclusiveMusic, 0},
    {100, "menuchange.ogg", kSoundGroup, 0, 0, 0},
    {101, "menuselect.ogg", kSoundGroup, 0, 0, 0},
    {102, "gamestart.ogg", kSoundGroup, 0, 0, 0},
    {200, "flap.ogg", kSoundGroup, 0, 0, 0},
    {201, "wallimpact.ogg", kSoundGroup, 0, 0, 0},
    {202, "foodpickup.ogg", kSoundGroup, 0, 0, 0},
    {203, "houndhit.ogg", kSoundGroup, 0, 0, 0},
    {204, "houndland.ogg", kSoundGroup, 0, 0, 0},
    {208, "ridearrows.ogg", kSoundGroup, 0, 0, 300},
    {209, "ridearrowstwinkle.ogg", kSoundGroup, 0, kNoOverlap, 400},
    {300, "tally.ogg", kSoundGroup, 1, 0, 0},
    {301, "ticker.ogg", kSoundGroup, 0, 0, 0},
    {302, "checkpoint.ogg", kSoundGroup, 0, 0, 0},
    {400, "bubbles.ogg", kSoundGroup, 0, kNoOverlap, 0},
    {401, "thunderambient.ogg", kSoundGroup, 1, 0, 500},
    {402, "thundercrack1.ogg", kSoundGroup, 0, 0, 0},
    {403, "thundercrack2.ogg", kSoundGroup, 0, 0, 0},
    {404, "thundercrack3.ogg", kSoundGroup, 0, 0, 0},
    {500, "ufolaser.ogg", kSoundGroup, 0, 0, 0},
}};

}  // namespace

const SoundResource* SoundResources() { return kSounds.data(); }
