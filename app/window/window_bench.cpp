// benchFrames: a level's frames drawn as fast as they can be, and the figures of them.

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>

#include "app/window/gfx/gl.h"
#include "app/window/gfx/quality.h"
#include "app/window/renderer.h"
#include "app/window/window.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace cr {

namespace {

/// The frames of a benchmark after its first: counted by the quality step each was drawn at (the
/// frames, their wall time and, of the measured ones among them, the parts) and since the step last
/// changed. Valid while its session lives.
class BenchRun {
 public:
  explicit BenchRun(WindowSession& session) : session_(session) {}

  /// Starts the clock; the first frame (caches built, the font uploaded) has been run.
  void begin() {
    session_.resetFrameTimes();
    start_ = before_ = std::chrono::steady_clock::now();
  }

  /// Runs one frame of 1/60 s; false once the game asked to quit.
  bool frame() {
    const int step = session_.renderer().quality().index();
    const WindowSession::FrameTimes was = session_.frameTimes();
    if (!session_.frame(1.0 / 60)) return false;
    const auto after = std::chrono::steady_clock::now();
    const double took = std::chrono::duration<double>(after - before_).count();
    before_ = after;
    const WindowSession::FrameTimes& now = session_.frameTimes();
    Held& h = held_[step];
    ++h.frames;
    h.seconds += took;
    h.parts.frames += now.frames - was.frames;
    h.parts.game += now.game - was.game;
    h.parts.shadows += now.shadows - was.shadows;
    h.parts.scene += now.scene - was.scene;
    h.parts.interface += now.interface - was.interface;
    h.parts.total += now.total - was.total;
    steadySeconds_ += took;
    ++done_;
    if (session_.renderer().quality().index() != step) {
      lastChange_ = done_;
      steadySeconds_ = 0;
    }
    return true;
  }

  int done() const { return done_; }

  /// The rate since begin(), the buffer drawn to, the parts of a frame, the step it settled on and
  /// each step's share.
  void report(std::ostream& out) const {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double fps = seconds > 0 ? done_ / seconds : 0;
    out << done_ << " frames at " << session_.width() << "x" << session_.height() << " in " << seconds
        << " s: " << fps << " frames per second\n";
    // Per frame, each part fenced by glFinish(); "other" is event handling, sound and showing the frame.
    const auto breakdown = [&out](const WindowSession::FrameTimes& t) {
      const auto ms = [&t](double s) { return s * 1000 / t.frames; };
      out << ms(t.total) << " ms = game " << ms(t.game) << " ms, shadows " << ms(t.shadows) << " ms, scene "
          << ms(t.scene) << " ms, interface " << ms(t.interface) << " ms, other "
          << ms(t.total - t.game - t.shadows - t.scene - t.interface) << " ms";
    };
    const int step = session_.renderer().quality().index();
    const WindowSession::FrameTimes& t = session_.frameTimes();
    if (t.frames > 0) {
      const gfx::QualityStep& q = gfx::AdaptiveQuality::step(step);
      out << "per frame: ";
      breakdown(t);
      out << "; quality step " << step << " (shadow map " << q.shadowSize << ", draw distance "
          << q.drawDistance << " m)\n";
    }
    // The step it settled on: the frames since the quality last changed.
    const int steadyFrames = done_ - lastChange_;
    if (steadyFrames > 0 && steadySeconds_ > 0)
      out << "steady state: quality step " << step << ", " << steadyFrames << " frames, "
          << steadyFrames / steadySeconds_ << " frames per second\n";
    for (int k = 0; k < gfx::AdaptiveQuality::kSteps; ++k) {
      const Held& h = held_[k];
      if (h.frames == 0) continue;
      out << "quality step " << k << ": " << h.frames << " frames, " << h.frames / h.seconds
          << " frames per second";
      if (h.parts.frames > 0) {
        out << "; per frame ";
        breakdown(h.parts);
      }
      out << "\n";
    }
  }

 private:
  struct Held {
    int frames = 0;
    double seconds = 0;
    WindowSession::FrameTimes parts;
  };
  WindowSession& session_;
  Held held_[gfx::AdaptiveQuality::kSteps];
  int done_ = 0;
  int lastChange_ = 0;  // the frame after the quality last changed
  double steadySeconds_ = 0;
  std::chrono::steady_clock::time_point start_, before_;
};

}  // namespace

int benchFrames(Engine& engine, const WindowOptions& options, int frames, std::ostream& out) {
  WindowOptions o = options;
  o.vsync = false;
  o.sound = false;
  o.timed = true;
#ifdef __EMSCRIPTEN__
  // In the browser the frames run on its animation frames, as a player's do: each frame is shown
  // before the next starts, so its length is what steers the quality step (and the render scale). A
  // loop that never yields would only queue the drawing in the browser's GPU process. As in
  // runWindow, this never returns and the state lives as long as the page.
  struct Bench {
    std::unique_ptr<WindowSession> session;
    std::optional<BenchRun> run;  // from the second frame on
    int frames = 0;
    std::ostream* out = nullptr;
  };
  auto bench = std::make_unique<Bench>();
  bench->session = std::make_unique<WindowSession>(engine, o);
  if (!bench->session->ok()) {
    out << "cityrun: " << bench->session->error() << "\n";
    return 1;
  }
  bench->frames = frames;
  bench->out = &out;
  emscripten_set_main_loop_arg(
      [](void* state) {
        auto& b = *static_cast<Bench*>(state);
        bool more = false;
        if (!b.run) {
          more = b.session->frame(1.0 / 60);  // builds caches and uploads the font
          b.run.emplace(*b.session);
          b.run->begin();
        } else {
          more = b.run->frame();
        }
        if (more && b.run->done() < b.frames) return;
        emscripten_cancel_main_loop();
        b.run->report(*b.out);
      },
      bench.release(), 0, 1);
  return 0;
#else
  WindowSession session(engine, o);
  if (!session.ok()) {
    out << "cityrun: " << session.error() << "\n";
    return 1;
  }
  session.frame(1.0 / 60);  // the first frame builds caches and uploads the font
  BenchRun run(session);
  run.begin();
  while (run.done() < frames && run.frame()) {
  }
  glFinish();
  run.report(out);
  return 0;
#endif
}

}  // namespace cr
