// Every input test runs headless: SDL's dummy video and audio drivers are
// chosen before anything starts SDL, whatever display the machine has.
#include <stdlib.h>

namespace {

const bool kDummyDriversChosen = [] {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return true;
}();

}  // namespace
