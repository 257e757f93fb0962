// cityrun: the game's command line (see app/lib/cli.h and `cityrun --help`).

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/cli.h"

#ifdef CITYRUN_HAS_WINDOW
#include "app/window/renderer.h"
#include "app/window/window.h"
#include "app/window/window_autopilot.h"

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
    // Keys and the pointer go onto the window's event queue, as a person's input does.
    auto input = std::make_shared<cr::EventInput>(*session);
    hooks.input.key = [session, input](const std::string& name, bool down, std::string& reason) {
      return input->key(name, down, reason);
    };
    hooks.input.pointer = [session, input](float x, float y, bool down) { input->pointer(x, y, down); };
    hooks.input.inView = [session](cr::Vec3 point, std::string& found) {
      const cr::CameraView& view = session->renderer().lastView();
      const float aspect =
          session->height() > 0 ? static_cast<float>(session->width()) / static_cast<float>(session->height()) : 1;
      if (cr::inView(view, point, aspect)) return true;
      const cr::Vec3 local = glm::inverse(view.rotation) * (point - view.position);
      char text[160];
      std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f), %.1f m %s camera \"%s\"", point.x, point.y, point.z,
                    static_cast<double>(glm::length(point - view.position)),
                    local.z > 0 ? "from the view's middle line of" : "behind", view.cameraName.c_str());
      found = text;
      return false;
    };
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
  f.autoplay = [](cr::Engine& engine, const cr::autopilot::Options& options, std::ostream& out) {
    cr::WindowOptions window;
    window.vsync = false;  // frames of the autopilot's length, as fast as they draw
    window.sound = false;
    return cr::playInWindow(engine, options, window, out);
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
