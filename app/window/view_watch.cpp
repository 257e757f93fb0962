// The autopilot's check that what the player controls stays in view (view_watch.h).

#include "app/window/view_watch.h"

#include <algorithm>
#include <cstdio>
#include <glm/gtc/quaternion.hpp>

#include "app/window/camera_picker.h"
#include "app/window/frame_view.h"
#include "engine/engine.h"

namespace cr {

std::string oneDecimal(double v) {
  char buf[64];
  // A value too long for the buffer, such as 1e100, is cut to 63 characters instead of overrunning
  // it.
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

bool ViewWatch::check(const FrameView& game, const CameraView& view, float aspect, double seconds,
                      std::string& why) {
  const Controlled& now = game.controlled;
  inPlay_ = now.body != nullptr;
  // Having nothing to control ends the streak, so absences on either side of such a frame are not
  // added together.
  if (!now.body) {
    outOfView_ = 0;
    return true;
  }
  const Vec3 at = now.body->transform().position();
  if (inView(view, at, aspect)) {
    outOfView_ = 0;
    return true;
  }
  // The whole frame counts as out of view. With frames of 0.25 s, the second brings the streak to
  // exactly 0.5 and still passes; the third makes it 0.75 and fails.
  outOfView_ += seconds;
  longestOut_ = std::max(longestOut_, outOfView_);
  if (outOfView_ <= kOutOfViewSeconds) return true;
  why = std::string(now.kind == Controlled::Kind::Car ? "the car " : "the hero ") + "\"" + now.body->path() +
        "\" at (" + oneDecimal(at.x) + ", " + oneDecimal(at.y) + ", " + oneDecimal(at.z) +
        ") was out of the view of camera \"" +
        (view.cameraName.empty() ? std::string("(fallback)") : view.cameraName) + "\" at (" +
        oneDecimal(view.position.x) + ", " + oneDecimal(view.position.y) + ", " +
        oneDecimal(view.position.z) + ") for " + oneDecimal(outOfView_) + " s of play";
  return false;
}

struct ViewedActuator::View {
  explicit View(Engine& engine) : gather(engine) {}
  FrameGather gather;
  CameraPicker cameras;
  FrameView frame;
};

ViewedActuator::ViewedActuator(Engine& engine)
    : DirectActuator(engine), engine_(engine), view_(std::make_unique<View>(engine)) {}

// Defaulted here, where View is complete, because unique_ptr needs the full type to delete it.
ViewedActuator::~ViewedActuator() = default;

bool ViewedActuator::frame(double seconds, std::string& why) {
  if (!DirectActuator::frame(seconds, why)) return false;
  Scene* scene = engine_.current();
  // Without a scene the watch is not called, so its streak and inPlay() keep their last values.
  if (!scene) return true;
  View& v = *view_;
  // A new scene starts from an empty frame, so nothing gathered from the previous one reaches the
  // picker or the check.
  if (v.frame.scene != scene) {
    v.frame = FrameView{};
    v.frame.scene = scene;
  }
  v.gather.gatherControl(*scene, v.frame);
  constexpr float kAspect = 16.0f / 9.0f;  // the window's default 1280x720
  // The empty last field is the player's turn of the view: none here.
  const CameraView view =
      v.cameras.pick(v.frame, CameraFrame{seconds, kAspect, solidSweepOf(engine_.physics()), {}});
  return watch_.check(v.frame, view, kAspect, seconds, why);
}

int playWatched(Engine& engine, const autopilot::Options& options, std::ostream& out) {
  ViewedActuator hands(engine);
  return autopilot::play(engine, options, out, &hands);
}

}  // namespace cr
