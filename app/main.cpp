// cityrun: the game's command line (see app/lib/cli.h and `cityrun --help`).

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/cli.h"

#ifdef CITYRUN_HAS_WINDOW
#include "app/window/window.h"

namespace {

/// The window front end as the command line sees it.
cr::cli::FrontEnd windowFrontEnd() {
  cr::cli::FrontEnd f;
  f.play = [](cr::Engine& engine) { return cr::runWindow(engine, cr::WindowOptions{}); };
  f.openForScript = [](cr::Engine& engine, std::string& why) -> std::optional<cr::playtest::WindowHooks> {
    cr::WindowOptions options;
    options.vsync = false;  // scripted frames run as fast as they draw
    auto session = std::make_shared<cr::WindowSession>(engine, options);
    if (!session->ok()) {
      why = session->error();
      return std::nullopt;
    }
    // A script is not a player waiting out each advert's countdown: interstitials close at once, as in
    // headless runs, and rewarded ones still wait for `ads earn`.
    engine.adSimulator().setAutoClose(true);
    cr::playtest::WindowHooks hooks;
    hooks.frame = [session](double seconds) { session->frame(seconds); };
    hooks.screenshot = [session](const std::string& file, std::string& reason) {
      if (session->saveScreenshot(file)) return true;
      reason = session->error();
      return false;
    };
    return hooks;
  };
  f.bench = [](cr::Engine& engine, int frames, std::ostream& out) {
    return cr::benchFrames(engine, cr::WindowOptions{}, frames, out);
  };
  return f;
}

}  // namespace
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
#ifdef CITYRUN_HAS_WINDOW
  const cr::cli::FrontEnd frontEnd = windowFrontEnd();
  return cr::cli::run(args, std::cout, std::cerr, &frontEnd);
#else
  return cr::cli::run(args, std::cout, std::cerr);
#endif
}
