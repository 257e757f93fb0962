// The player's camera turns from mouse drags, finger drags and the right stick.

#include "app/window/camera_turn.h"

#include <algorithm>
#include <cmath>

namespace cr {

// Turns SDL input into one camera turn per frame. Mouse and finger events add pixel motion to a
// shared sum while a drag is held, and take() converts that sum and the stick's deflection to
// radians, then clears only the sum. Holds and the stick therefore last across frames until an up
// event, a new stick value or release() changes them.
void CameraTurnInput::track(const SDL_Event& event, const OnControl& onControl, int windowWidth,
                            int windowHeight) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN: {
      if (event.button.which == SDL_TOUCH_MOUSEID) break;  // a finger: its own events turn
      const auto x = static_cast<float>(event.button.x), y = static_cast<float>(event.button.y);
      lastX_ = x;
      lastY_ = y;
      // The right button takes over a left drag; letting go of the left then changes nothing, as
      // drag_ no longer names it.
      if (event.button.button == SDL_BUTTON_RIGHT)
        drag_ = Drag::RightButton;
      else if (event.button.button == SDL_BUTTON_LEFT && drag_ == Drag::None &&
               !(onControl && onControl(x, y)))
        drag_ = Drag::LeftButton;
      break;
    }
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID) break;
      if ((event.button.button == SDL_BUTTON_RIGHT && drag_ == Drag::RightButton) ||
          (event.button.button == SDL_BUTTON_LEFT && drag_ == Drag::LeftButton))
        drag_ = Drag::None;
      break;
    case SDL_MOUSEMOTION: {
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;
      // From the places, not SDL's relative motion: injected events carry places only.
      const auto x = static_cast<float>(event.motion.x), y = static_cast<float>(event.motion.y);
      // The place is stored even with no drag on, so a drag's first motion is a small step, not a
      // jump.
      if (drag_ != Drag::None) addPixels(x - lastX_, y - lastY_);
      lastX_ = x;
      lastY_ = y;
      break;
    }
    case SDL_FINGERDOWN:
      // While one finger turns the camera, further fingers are ignored.
      if (!finger_ && !(onControl && onControl(event.tfinger.x * static_cast<float>(windowWidth),
                                               event.tfinger.y * static_cast<float>(windowHeight))))
        finger_ = event.tfinger.fingerId;
      break;
    case SDL_FINGERMOTION:
      if (finger_ == event.tfinger.fingerId)
        addPixels(event.tfinger.dx * static_cast<float>(windowWidth),
                  event.tfinger.dy * static_cast<float>(windowHeight));
      break;
    case SDL_FINGERUP:
      if (finger_ == event.tfinger.fingerId) finger_.reset();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) release();
      break;
    default:
      break;
  }
}

CameraTurn CameraTurnInput::take(double seconds) {
  // A stall counts as 0.25 s at most, so a full stick yaws no more than 2.5 * 0.25 = 0.625
  // radians.
  const float dt = std::isfinite(seconds) ? static_cast<float>(std::clamp(seconds, 0.0, 0.25)) : 0.0f;
  const auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  CameraTurn turn;
  turn.yawRadians = finite(dx_) * kRadiansPerPixel + finite(stickX_) * kStickRadiansPerSecond * dt;
  turn.pitchRadians = finite(dy_) * kRadiansPerPixel + finite(stickY_) * kStickRadiansPerSecond * 0.6f * dt;
  // A motionless hold still counts as a turn, which keeps CameraRig from easing back behind the
  // body.
  turn.held = drag_ != Drag::None || finger_.has_value() || stickX_ != 0 || stickY_ != 0;
  dx_ = dy_ = 0;
  return turn;
}

void CameraTurnInput::release() {
  drag_ = Drag::None;
  finger_.reset();
  dx_ = dy_ = 0;
  stickX_ = stickY_ = 0;
}

}  // namespace cr
