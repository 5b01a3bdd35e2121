// Arbitrary bytes as "config.dat": a refused file leaves every option as it
// was; an accepted one holds only values the options screen can produce,
// and saving and loading it again gives the same options.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "game/shell/GameState.h"
#include "game/shell/Settings.h"
#include "platform/file_system.h"
#include "scratch_folder.h"

namespace {

using fuzz_support::Require;

// Feeds one input through the options loader and then takes one of two paths: after a refusal the
// options must equal the snapshot taken before, after an acceptance they are checked for range and
// sent through a save and a second load. The options live in the global Game, so known values are
// put there before each load, or leftovers of the last run could hide a mistake. A broken property
// aborts the process.
constexpr std::size_t kLargestInput = 256;

std::vector<std::int64_t> Options() {
  return {Game.AccessibleMenus, Game.Acceleration3DOption, Game.Acceleration3D, Game.RefreshRate,
          Game.MusicVolume,     Game.SoundVolume,          Game.EffectsLevel,   Game.SmoothScrolling,
          Game.FramerateCap,    Game.FullScreen};
}

// Options unlike the defaults, so a partial change shows.
void PutKnownOptions() {
  Game.AccessibleMenus = true;
  Game.Acceleration3DOption = false;
  Game.Acceleration3D = false;
  Game.RefreshRate = 0;
  // The two volumes differ from each other, so a load that mixed them up would show in the
  // comparison as well.
  Game.MusicVolume = 37;
  Game.SoundVolume = 63;
  Game.EffectsLevel = 1;
  Game.SmoothScrolling = false;
  Game.FramerateCap = 50;
  Game.FullScreen = false;
}

void CheckWithinWhatTheOptionsScreenProduces() {
  Require(Game.MusicVolume >= 0 && Game.MusicVolume <= 100, "music volume in 0-100");
  Require(Game.SoundVolume >= 0 && Game.SoundVolume <= 100, "sound volume in 0-100");
  Require(Game.EffectsLevel >= 0 && Game.EffectsLevel <= 3, "effects level in 0-3");
  const int cap = Game.FramerateCap;
  Require(cap == 0 || cap == 25 || cap == 50 || cap == 100, "frame-rate cap one of the offered");
  Require(Game.RefreshRate == 0 || DisplayOffersRefreshRate(Game.RefreshRate), "refresh rate offered or optimal");
  Require(Game.Acceleration3D == Game.Acceleration3DOption, "the back end follows the option");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Oversized inputs are dropped before the scratch folder is entered or any option is touched.
  if (size > kLargestInput) return 0;
  const fuzz_support::InScratchFolder scratch;
  PutKnownOptions();
  const std::vector<std::int64_t> before = Options();
  if (!fuzz_support::WriteInput("config.dat", data, size)) return 0;
  if (!LoadConfig()) {
    Require(Options() == before, "a refused file changes no option");
    return 0;
  }
  CheckWithinWhatTheOptionsScreenProduces();
  const std::vector<std::int64_t> loaded = Options();
  Require(SaveConfig(), "accepted options can be saved");
  // Wipes out the accepted values, so the second load must really bring them back from the file;
  // without this a load that did nothing would pass.
  PutKnownOptions();
  Require(LoadConfig(), "saved options load");
  Require(Options() == loaded, "saving and loading again gives the same options");
  platform::RemoveFile("config.dat");
  return 0;
}
