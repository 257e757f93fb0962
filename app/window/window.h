#pragma once
// The game in a desktop window: SDL2 window and OpenGL 3.3 core context, the 3-D view, the interface
// (Dear ImGui), input, sound and adverts around one Engine.
//
// One frame (WindowSession::frame):
//   1. window events: quit, resize, minimise and restore, F11 fullscreen, one-press game keys;
//   2. held input read; what the player did in the interface the frame before carried out
//      (UiLayer::applyIntents); advert countdowns advanced;
//   3. Engine::frame (just before physics, what the player controls is brought up to date, since a
//      click or an advert may have handed the controls over, and the driven car's or the hero's input is
//      written), then the frame gathered once (frame_view.h), the view of the frame chosen from it (the
//      gameplay camera follows on the frame's real length) and the interface's items read;
//   4. the playing audio sources handed to the mixer, the screen kept awake while the game asks;
//   5. unless minimised: the interface read (UiLayer::collect), the scene drawn, then the interface
//      (with the on-screen controls; clicks, slides and edits kept as intents for step 2), the HUD,
//      banners and adverts over it, and shown.
// Screenshots draw the same state again into an offscreen image and read that, so they work between
// frames and show what the last frame showed. (Drawing to the window directly and redrawing for a
// screenshot is cheaper under software rendering than copying an offscreen image every frame.)

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/window_settings.h"
#include "app/window/frame_view.h"
#include "engine/ad_simulator.h"

union SDL_Event;

namespace cr {

class Engine;
class SceneRenderer;
class CameraPicker;
class UiLayer;
class Hud;
class AdvertOverlay;
class InputRouter;
class Mixer;
class FrameGather;
namespace replay {
class Recorder;
class Player;
}  // namespace replay

struct WindowOptions {
  int width = 1280;  // window size in pixels at start
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool sound = true;  // false: no audio device is opened
  std::string title = "City Run";
  double maxFrameSeconds = 0.25;  // a longer real frame (a stall) is fed to the engine as this
  /// The player's window: the size is shrunk to fit the display's usable area with kDisplayMargin
  /// pixels to spare. Otherwise (scripts, benchmarks) it opens at the size asked for. Either way it is
  /// centred and its top-left corner is on the display.
  bool fitToDisplay = false;
  static constexpr int kDisplayMargin = 32;
  /// Adverts paced as a network serves them (the player's window); none leaves the simulator as it is.
  std::optional<AdSimulator::Pacing> advertPacing;
  /// Records the player's input of every frame (the player's window); null records nothing.
  replay::Recorder* recorder = nullptr;
  /// Shows the game without taking input (a replay): no keys, pointer or controller reach the game or
  /// the interface, the engine's before-physics hook is left to the caller and the adverts' countdowns
  /// and loading are not advanced.
  bool showOnly = false;
  /// "dawn", "morning", "midday", "afternoon", "dusk" or "night" in every scene; "" leaves each level
  /// its own time of day.
  std::string timeOfDay;
  /// Holds the 3-D view's quality at this step (gfx/quality.h: 0 best); none follows the frame time.
  /// Scripted runs hold one, so their screenshots do not depend on how busy the machine is.
  std::optional<int> quality;
  /// Measures the game frame, the 3-D view's passes and the interface of one frame in ten, with
  /// glFinish() fences between them (benchmarks): frameTimes().
  bool timed = false;
  /// false: the 3-D view is not drawn (a plain background instead), everything else of the frame runs
  /// as usual: the gather, the camera, the interface and its shade, the HUD, the sound, the input. For
  /// tests of layout, state and input, whose pixels of the city no one looks at.
  bool drawWorld = true;
};

/// How a window was left, to be remembered for the next run.
struct WindowState {
  bool opened = false;
  WindowSize openedSize;    // the size it opened at (window coordinates)
  WindowSize windowedSize;  // the last size it had while neither full screen nor minimised
  bool fullscreen = false;
};

/// A window around `engine` for as long as it lives. Frames are run by the caller: runWindow() with
/// real frame lengths, or a script runner and tests with lengths of their own.
class WindowSession {
 public:
  WindowSession(Engine& engine, const WindowOptions& options);
  ~WindowSession();
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  /// False when the window or its OpenGL context could not be made; error() says why.
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  /// Runs one frame of `seconds` (see the file comment). Returns false once the player closed the
  /// window or the game asked to quit.
  bool frame(double seconds);

  /// Writes the last drawn frame as a PNG; false (with error()) when it cannot.
  bool saveScreenshot(const std::string& pngPath);
  /// The last drawn frame, RGBA, top row first; width() x height() pixels.
  std::vector<uint8_t> pixels();
  int width() const { return width_; }
  int height() const { return height_; }
  bool minimised() const { return minimised_; }
  bool fullscreen() const;
  /// The window's size (window coordinates) when it was last neither full screen nor minimised.
  WindowSize windowedSize() const { return windowed_; }
  /// The size it opened at, before the player or the desktop changed it.
  WindowSize openedSize() const { return opened_; }
  /// Whether an audio device opened (the game is silent otherwise).
  bool soundOn() const;

  /// Pointer state given to the interface instead of the real mouse, in window pixels (tests, scripted
  /// runs); nullopt returns to the real mouse.
  struct Pointer {
    float x = 0, y = 0;
    bool down = false;
  };
  void injectPointer(std::optional<Pointer> pointer) { injected_ = pointer; }
  /// Puts an input event on SDL's queue for the next frame, addressed to this window: key, mouse and
  /// controller events pushed here take the path a person's input takes.
  void pushEvent(SDL_Event event);
  /// Where the pointer is (window pixels) and whether its main button is down, by the events seen.
  Pointer pointer() const { return {pointerX_, pointerY_, pointerHeld_}; }

  /// Text typed into the focused input field during the next frame.
  void injectText(std::string text) { injectedText_ += std::move(text); }

  /// Seconds spent in the measured frames, with WindowOptions::timed.
  struct FrameTimes {
    int frames = 0;
    double game = 0, shadows = 0, scene = 0, interface = 0, total = 0;
  };
  const FrameTimes& frameTimes() const { return times_; }
  void resetFrameTimes() { times_ = {}; }

  SceneRenderer& renderer() { return *renderer_; }
  /// The view of the last frame (input steers the hero relative to it; sound is heard from it).
  const CameraView& view() const;
  UiLayer& ui() { return *ui_; }
  Hud& hud() { return *hud_; }
  AdvertOverlay& adverts() { return *adverts_; }
  InputRouter& input() { return *input_; }
  Mixer& mixer() { return *mixer_; }
  /// The game as the last frame gathered it (what the player controls, the panels, the camera's
  /// inputs); read it between frames.
  const FrameView& frameView() const { return view_; }

 private:
  struct Platform;  // SDL window, GL context, ImGui context, offscreen image
  void handleEvents();
  /// Brings what the player controls up to date with the game as it stands (between the gather after
  /// the engine's frame and the next one, clicks, keys and adverts may hand the controls over).
  void refreshControl();
  /// Reads the interface's items of the gathered frame, and hands its full-screen shade to the 3-D view.
  void collectInterface();
  /// Follows the pointer and its main button from mouse events (the interface reads this state, not
  /// SDL's, so pushed events count as real ones).
  void trackPointer(const SDL_Event& event);
  /// Hands mouse and finger events to the player's camera turns, with where the interface's controls are.
  void trackTurns(const SDL_Event& event);
  /// Draws the frame into the window (and shows it), or into the offscreen image for reading back.
  void render(bool toWindow);
  bool resizeTarget();

  Engine& engine_;
  WindowOptions options_;
  bool ok_ = false;
  bool quit_ = false;
  bool minimised_ = false;
  bool drawn_ = false;  // a frame has been drawn into the offscreen image
  int width_ = 0, height_ = 0;
  double frameSeconds_ = 1.0 / 60;  // the length of the frame being run, the interface's clock step
  std::string error_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<SceneRenderer> renderer_;
  std::unique_ptr<CameraPicker> cameras_;
  std::unique_ptr<UiLayer> ui_;
  std::unique_ptr<Hud> hud_;
  std::unique_ptr<AdvertOverlay> adverts_;
  std::unique_ptr<InputRouter> input_;
  std::unique_ptr<Mixer> mixer_;
  std::unique_ptr<FrameGather> gather_;
  FrameView view_;  // gathered after each engine frame; its controls brought up to date before the next
  std::optional<Pointer> injected_;
  float pointerX_ = -1, pointerY_ = -1;
  bool pointerHeld_ = false;
  bool pointerPressed_ = false;  // pressed since the interface last looked, so a quick click is seen
  std::string injectedText_;
  WindowSize windowed_, opened_;
  FrameTimes times_;
  uint64_t frames_ = 0;
  bool sampled_ = false;                                            // this frame is measured part by part
  std::optional<std::chrono::steady_clock::time_point> lastShown_;  // when the last frame was shown
  uint64_t savesPersisted_ = 0;  // the preferences' saves copied to the browser's storage
};

/// A session played in real time: each step() runs one frame of the time since the last step, a stall
/// counted as `maxFrameSeconds`. The desktop calls it in a loop, the browser on each animation frame.
class RealTimeLoop {
 public:
  RealTimeLoop(WindowSession& session, double maxFrameSeconds);
  /// False once the player closed the window or the game asked to quit.
  bool step();

 private:
  WindowSession& session_;
  double maxFrameSeconds_;
  uint64_t last_;  // SDL's performance counter at the last step
};

/// Opens a window and runs frames of real length until the player quits; returns the exit code (0, or
/// 1 when no window could be opened, with the reason on standard error). `last` (optional) receives
/// how the window was left.
int runWindow(Engine& engine, const WindowOptions& options, WindowState* last = nullptr);

/// Shows `player`'s replay in a window at the pace it was recorded at, until it ends or the window is
/// closed. Prints what it played to `out`; returns 0 when every recorded state was reached (or the
/// window was closed first with none missed), 1 otherwise.
int showReplay(Engine& engine, WindowOptions options, replay::Player& player, std::ostream& out);

/// Saves the last frame of the window whose OpenGL context is current (between frames of a
/// WindowSession); false when there is none or the file cannot be written.
bool saveScreenshot(const std::string& pngPath);

/// Renders `frames` frames of 1/60 s of the engine's current scene without waiting for the display and
/// writes the frames per second measured to `out`. Returns the exit code.
int benchFrames(Engine& engine, const WindowOptions& options, int frames, std::ostream& out);

}  // namespace cr
