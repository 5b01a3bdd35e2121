// Headless tests: SDL's dummy video and audio drivers are chosen before
// anything starts SDL, whatever display or sound device the machine has, so
// windows have sizes without a screen and performances mix into the null
// output.
#include <stdlib.h>

namespace {

const bool kDummyDriversChosen = [] {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return true;
}();

}  // namespace
