// The window tests run with no display, no sound card and no leak check of the GL and D-Bus libraries
// (they leak on their own). Set before any test opens SDL; a variable already set by the caller wins.

#include <cstdlib>

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {
const bool kTestEnvironment = [] {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("LP_NUM_THREADS", "2", 0);  // the software renderer would take every core
  return true;
}();
}  // namespace
