// The tests never reach a real sound device: SDL's dummy audio driver is
// chosen before anything starts SDL, so performances mix into the null output.
#include <stdlib.h>

namespace {

const bool kDummyDriverChosen = [] {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return true;
}();

}  // namespace
