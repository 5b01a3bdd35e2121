// The real program run as a separate process on an event script, headless
// on the virtual clock, in the current (scratch) folder; and its captures
// read back as pictures.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/game/shell/data_mirror.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/support/libpng_memory.h"

namespace shell_test {

// The default options with a frame-rate cap of 25, so that the virtual clock
// draws 25 frames a second instead of one a millisecond.
inline const std::vector<std::uint8_t> kCappedConfig = {0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
                                                        0x64, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x03, 0x00,
                                                        0x00, 0x00, 0x01, 0x19, 0x00, 0x00, 0x00, 0x01};

// Runs the program on the script, with the options and command-line
// arguments given; its exit status.
inline int RunProgramOnScript(const char* script, const std::vector<std::uint8_t>& config = kCappedConfig,
                              const std::string& arguments = "") {
  MirrorData("data", {});
  std::ofstream("walk.txt") << script;
  WriteFileBytes("config.dat", config);
  const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PLATFORM_CLOCK=virtual "
                              "PLATFORM_EVENT_SCRIPT=walk.txt " +
                              std::string(WINDHOUND_PROGRAM) + " " + arguments + " 2>program.err";
  return std::system(command.c_str());
}

struct Picture {
  test_support::LibpngPicture png;
  int channels = 0;

  int Channel(int x, int y, int c) const {
    return png.pixels[(static_cast<std::size_t>(y) * png.width + static_cast<std::size_t>(x)) * channels + c];
  }
};

inline Picture ReadPicture(const std::string& path) {
  Picture picture;
  if (!test_support::DecodeWithLibpng(ReadBytes(path), picture.png) || picture.png.height == 0) return picture;
  picture.channels = static_cast<int>(picture.png.pixels.size() / (picture.png.width * picture.png.height));
  return picture;
}

}  // namespace shell_test
