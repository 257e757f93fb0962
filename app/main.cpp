// cityrun: the game's command line (see app/lib/cli.h and `cityrun --help`).

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/cli.h"

#ifdef CITYRUN_HAS_WINDOW
#include "app/window/camera_picker.h"
#include "app/window/renderer.h"
#include "app/window/view_watch.h"
#include "app/window/window.h"
#include "app/window/window_autopilot.h"
#include "engine/engine.h"
#include "platform/log.h"
#ifdef __EMSCRIPTEN__
#include "app/web/page.h"
#endif

namespace {

constexpr cr::WindowSize kDefaultWindowSize{1280, 720};
static_assert(cr::cli::kCheapestQuality == cr::gfx::AdaptiveQuality::kSteps - 1,
              "--quality takes the renderer's steps");

/// The size and full-screen choice a window opens with: those asked for, else `remembered`.
cr::WindowOptions windowOptions(const cr::cli::WindowRequest& request, const cr::WindowSettings& remembered) {
  cr::WindowOptions options;
  const cr::WindowSize size = request.size.value_or(remembered.size.value_or(kDefaultWindowSize));
  options.width = size.width;
  options.height = size.height;
  // A size given on the command line is a window of that size, unless full screen is asked for too.
  options.fullscreen = request.fullscreen || (!request.size && remembered.fullscreen);
  options.timeOfDay = request.timeOfDay.value_or("");
  options.drawWorld = request.drawWorld;
  options.quality = request.quality;
  return options;
}

/// The player's window: opened as the command line and the settings folder say, fitted to the display,
/// adverts paced; its size and full-screen choice written back when the player leaves.
int playInWindow(cr::Engine& engine, const cr::cli::WindowRequest& request, cr::replay::Recorder* recorder) {
  const std::filesystem::path folder = request.settings.value_or(cr::defaultSettingsFolder());
  std::string problem;
  cr::WindowSettings settings = cr::readWindowSettings(folder, problem);
  if (!problem.empty()) engine.log().warning(problem);
  cr::WindowOptions options = windowOptions(request, settings);
  options.fitToDisplay = true;
#ifdef __EMSCRIPTEN__
  // In the browser the window fills the tab, and follows its size.
  const cr::web::PageSize page = cr::web::pageSize();
  if (page.width > 0 && page.height > 0) {
    options.width = page.width;
    options.height = page.height;
  }
  options.fitToDisplay = false;
  options.fullscreen = false;
#endif
  options.recorder = recorder;
  options.advertPacing = cr::AdSimulator::Pacing{
      request.advertWait.value_or(settings.interstitialLoadSeconds), settings.rewardedLoadSeconds};
  cr::WindowState last;
  const int code = cr::runWindow(engine, options, &last);
  if (!last.opened) return code;
  // A window the player did not resize keeps the size it was asked for, not the one a small display
  // shrank it to; a window dragged smaller than any size we would open is not remembered.
  const cr::WindowSize left = last.windowedSize == last.openedSize
                                  ? cr::WindowSize{options.width, options.height}
                                  : last.windowedSize;
  if (left.width >= cr::kMinWindowSide && left.height >= cr::kMinWindowSide &&
      left.width <= cr::kMaxWindowSide && left.height <= cr::kMaxWindowSide)
    settings.size = left;
  settings.fullscreen = last.fullscreen;
  std::string error;
  if (!cr::writeWindowSettings(folder, settings, error))
    engine.log().warning("window settings not saved: " + error);
  return code;
}

/// The window front end as the command line sees it.
cr::cli::FrontEnd windowFrontEnd() {
  auto request = std::make_shared<cr::cli::WindowRequest>();
  cr::cli::FrontEnd f;
  f.configure = [request](const cr::cli::WindowRequest& r) { *request = r; };
  f.play = [request](cr::Engine& engine, cr::replay::Recorder* recorder) {
    return playInWindow(engine, *request, recorder);
  };
  f.replay = [request](cr::Engine& engine, cr::replay::Player& player, std::ostream& out) {
    return cr::showReplay(engine, windowOptions(*request, {}), player, out);
  };
  f.openForScript = [request](cr::Engine& engine,
                              std::string& why) -> std::optional<cr::playtest::WindowHooks> {
    // Scripts open at the size asked for (1280x720 unless --size): nothing remembered, nothing fitted.
    cr::WindowOptions options = windowOptions(*request, {});
    options.vsync = false;                           // scripted frames run as fast as they draw
    options.quality = request->quality.value_or(2);  // the same pictures however fast they draw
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
    hooks.input.look = [session, input](float dx, float dy) { input->look(dx, dy); };
    hooks.input.inView = [session](cr::Vec3 point, std::string& found) {
      const cr::CameraView& view = session->view();
      const float aspect = session->height() > 0
                               ? static_cast<float>(session->width()) / static_cast<float>(session->height())
                               : 1;
      if (cr::inView(view, point, aspect)) return true;
      const cr::Vec3 local = glm::inverse(view.rotation) * (point - view.position);
      char text[160];
      std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f), %.1f m %s camera \"%s\"", point.x, point.y,
                    point.z, static_cast<double>(glm::length(point - view.position)),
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
  f.bench = [request](cr::Engine& engine, int frames, std::ostream& out) {
    return cr::benchFrames(engine, windowOptions(*request, {}), frames, out);
  };
  f.autoplay = [request](cr::Engine& engine, const cr::autopilot::Options& options, std::ostream& out) {
    cr::WindowOptions window;
    if (request->size) {
      window.width = request->size->width;
      window.height = request->size->height;
    }
    window.fullscreen = request->fullscreen;
    window.timeOfDay = request->timeOfDay.value_or("");
    window.drawWorld = request->drawWorld;
    window.quality = request->quality;
    window.vsync = false;  // frames of the autopilot's length, as fast as they draw
    window.sound = false;
    return cr::playInWindow(engine, options, window, out);
  };
  f.headlessAutoplay = cr::playWatched;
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
