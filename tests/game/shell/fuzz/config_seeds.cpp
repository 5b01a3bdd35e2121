// Writes the "config.dat" seeds with the game's own saver, over the edges
// of every option, and a file too short, a longer one and another version.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/shell/GameState.h"
#include "game/shell/Settings.h"
#include "tests/engine/files/fuzz/stream_seed_folder.h"

namespace {

// Enters the seed folder given as the one argument, saves the options as they start and again at
// their edges, and derives four more seeds from the first by changing its length or a single byte.
// SaveAs must therefore have made "defaults.dat" before WriteChanged reads it. A failed step does
// not stop the later ones, but it makes the exit code 1.
bool SaveAs(const std::string& name) {
  if (!SaveConfig()) return false;
  std::error_code error;
  std::filesystem::rename("config.dat", name, error);
  return !error;
}

bool WriteChanged(const std::string& from, const std::string& to, std::size_t size, std::size_t at, char value) {
  std::ifstream in(from, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  bytes.resize(size, 0);
  // An offset past the new size changes no byte: "short.dat" asks for offset 99 in 27 bytes and so
  // is only cut.
  if (at < bytes.size()) bytes[at] = value;
  std::ofstream out(to, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !stream_seeds::EnterSeedFolder(argv[1])) return 1;
  bool ok = SaveAs("defaults.dat");
  Game.AccessibleMenus = true;
  Game.Acceleration3DOption = false;
  Game.MusicVolume = 0;
  Game.SoundVolume = 100;
  Game.EffectsLevel = 0;
  Game.SmoothScrolling = false;
  Game.FramerateCap = 100;
  Game.FullScreen = false;
  ok &= SaveAs("edges.dat");
  ok &= WriteChanged("defaults.dat", "short.dat", 27, 99, 0);
  ok &= WriteChanged("defaults.dat", "longer.dat", 40, 30, 7);
  ok &= WriteChanged("defaults.dat", "version.dat", 28, 2, 2);
  // 101 is one more than the highest volume the fuzz harness accepts.
  ok &= WriteChanged("defaults.dat", "volume.dat", 28, 10, 101);
  return ok ? 0 : 1;
}
