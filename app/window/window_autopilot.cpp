// Key and pointer events as a person makes them, and the autopilot's decisions carried out with them.

#include "app/window/window_autopilot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "app/window/adverts.h"
#include "app/window/camera_picker.h"
#include "app/window/frame_view.h"
#include "app/window/renderer.h"
#include "app/window/ui.h"
#include "app/window/window.h"
#include "engine/engine.h"
#include "platform/ui.h"

namespace cr {

namespace {

/// Window coordinates (what mouse events carry) per drawable pixel (what the interface is laid out in).
std::pair<float, float> windowPerDrawable(const WindowSession& window) {
  int ww = 0, wh = 0;
  if (SDL_Window* w = SDL_GL_GetCurrentWindow()) SDL_GetWindowSize(w, &ww, &wh);
  if (ww <= 0 || wh <= 0 || window.width() <= 0 || window.height() <= 0) return {1.0f, 1.0f};
  return {static_cast<float>(ww) / static_cast<float>(window.width()),
          static_cast<float>(wh) / static_cast<float>(window.height())};
}

}  // namespace

bool EventInput::key(const std::string& name, bool down, std::string& why) {
  const SDL_Keycode code = SDL_GetKeyFromName(name.c_str());
  const SDL_Scancode scan = code == SDLK_UNKNOWN ? SDL_SCANCODE_UNKNOWN : SDL_GetScancodeFromKey(code);
  if (scan == SDL_SCANCODE_UNKNOWN) {
    why = "\"" + name + "\" is no key SDL knows (names as SDL gives them: W, Up, Left Shift, Escape)";
    return false;
  }
  key(scan, down);
  return true;
}

void EventInput::key(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.timestamp = SDL_GetTicks();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  window_.pushEvent(e);
}

void EventInput::pointer(float x, float y, bool down) {
  const int ix = static_cast<int>(std::lround(x)), iy = static_cast<int>(std::lround(y));
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.timestamp = SDL_GetTicks();
  m.motion.x = ix;
  m.motion.y = iy;
  m.motion.state = buttonDown_ ? SDL_BUTTON_LMASK : 0;
  window_.pushEvent(m);
  if (down == buttonDown_) return;
  SDL_Event b{};
  b.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  b.button.timestamp = SDL_GetTicks();
  b.button.button = SDL_BUTTON_LEFT;
  b.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  b.button.clicks = 1;
  b.button.x = ix;
  b.button.y = iy;
  window_.pushEvent(b);
  buttonDown_ = down;
}

void EventInput::look(float dx, float dy) {
  int ww = 0, wh = 0;
  if (SDL_Window* w = SDL_GL_GetCurrentWindow()) SDL_GetWindowSize(w, &ww, &wh);
  const int x = ww / 2, y = wh / 2;
  const int tx = x + static_cast<int>(std::lround(dx)), ty = y + static_cast<int>(std::lround(dy));
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.timestamp = SDL_GetTicks();
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.state = SDL_PRESSED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  window_.pushEvent(e);
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.timestamp = SDL_GetTicks();
  m.motion.state = SDL_BUTTON_RMASK;
  m.motion.x = tx;
  m.motion.y = ty;
  window_.pushEvent(m);
  e.type = SDL_MOUSEBUTTONUP;
  e.button.state = SDL_RELEASED;
  e.button.x = tx;
  e.button.y = ty;
  window_.pushEvent(e);
}

WindowActuator::WindowActuator(Engine& engine, WindowSession& window)
    : engine_(engine), window_(window), input_(window) {}

void WindowActuator::holdOnly(const std::set<SDL_Scancode>& keys) {
  for (SDL_Scancode k : held_)
    if (!keys.count(k)) input_.key(k, false);
  for (SDL_Scancode k : keys)
    if (!held_.count(k)) input_.key(k, true);
  held_ = keys;
}

void WindowActuator::walk(CharacterController&, Vec3 direction, bool run) {
  // The keys move the hero relative to the heading of the view the window drew last.
  Vec3 forward = window_.view().rotation * kForward;
  forward.y = 0;
  if (glm::length(forward) < 1e-4f) forward = kForward;
  forward = glm::normalize(forward);
  const Vec3 right{forward.z, 0, -forward.x};
  const float ahead = glm::dot(direction, forward), aside = glm::dot(direction, right);
  // Eight headings: a key is held for a component beyond sin(22.5 degrees).
  constexpr float kHeld = 0.38f;
  std::set<SDL_Scancode> keys;
  if (ahead > kHeld) keys.insert(SDL_SCANCODE_W);
  if (ahead < -kHeld) keys.insert(SDL_SCANCODE_S);
  if (aside > kHeld) keys.insert(SDL_SCANCODE_D);
  if (aside < -kHeld) keys.insert(SDL_SCANCODE_A);
  if (run && !keys.empty()) keys.insert(SDL_SCANCODE_LSHIFT);
  holdOnly(keys);
}

void WindowActuator::drive(Engine& engine, VehicleController&, float steering, float pedal, float) {
  // As the buttons of the touch mode are held: pressed for a request beyond a tenth. In the modes
  // where a key turns fully (tilt, wheel, stick) the turn is given as the share of frames it is held.
  constexpr float kPressed = 0.1f;
  std::set<SDL_Scancode> keys;
  if (pedal > kPressed) keys.insert(SDL_SCANCODE_UP);
  if (pedal < -kPressed) keys.insert(SDL_SCANCODE_DOWN);
  if (engine.vehicles().mobileInputMode == 0) {
    if (steering > kPressed) keys.insert(SDL_SCANCODE_RIGHT);
    if (steering < -kPressed) keys.insert(SDL_SCANCODE_LEFT);
  } else {
    steerCarry_ += std::clamp(steering, -1.0f, 1.0f);
    if (steerCarry_ >= 0.5f) {
      keys.insert(SDL_SCANCODE_RIGHT);
      steerCarry_ -= 1;
    } else if (steerCarry_ <= -0.5f) {
      keys.insert(SDL_SCANCODE_LEFT);
      steerCarry_ += 1;
    }
  }
  holdOnly(keys);
}

std::optional<std::pair<float, float>> WindowActuator::clickPoint(const GameObject& object) const {
  const std::optional<UiLayer::Drawn> rect = window_.ui().drawnRect(object);
  if (!rect) return std::nullopt;
  const float w = static_cast<float>(window_.width()), h = static_cast<float>(window_.height());
  const auto& drawn = window_.ui().drawn();
  auto free = [&](float x, float y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    // A player does not click what a banner hides.
    for (int slot : {0, 2}) {
      if (!window_.adverts().bannerShown(slot)) continue;
      const AdvertOverlay::Rect b = AdvertOverlay::bannerStrip(slot, w, h);
      if (y >= b.y && y < b.y + b.h) return false;
    }
    // The interface gives the pointer to the first control drawn under it.
    for (const UiLayer::Drawn& d : drawn) {
      if (d.object.get() == &object) return true;
      if (d.control && x >= d.x0 && x < d.x1 && y >= d.y0 && y < d.y1) return false;
    }
    return true;
  };
  // The middle first, then points spread over the rectangle.
  constexpr int kSteps = 8;
  std::optional<std::pair<float, float>> best;
  float bestDistance = 0;
  const float cx = (rect->x0 + rect->x1) / 2, cy = (rect->y0 + rect->y1) / 2;
  for (int i = 0; i <= kSteps; ++i)
    for (int j = 0; j <= kSteps; ++j) {
      const float x = rect->x0 + (rect->x1 - rect->x0) * (0.05f + 0.9f * static_cast<float>(i) / kSteps);
      const float y = rect->y0 + (rect->y1 - rect->y0) * (0.05f + 0.9f * static_cast<float>(j) / kSteps);
      if (!free(x, y)) continue;
      const float d = std::hypot(x - cx, y - cy);
      if (!best || d < bestDistance) {
        best = std::make_pair(x, y);
        bestDistance = d;
      }
    }
  return best;
}

bool WindowActuator::press(Button& button) {
  holdOnly({});
  if (clicking_.get() == &button) {
    // Pressed in the last frame: released now, the click is drawn in the next frame and carried out
    // at the start of the one after.
    input_.pointer(clickAt_.first, clickAt_.second, false);
    clicking_ = Ref<Button>();
    return true;
  }
  // The interface still gives the pointer to an advert for a frame after it went: wait a little, as a
  // player's hand does.
  if (framesWithoutAdvert_ < kSettleFrames) return false;
  const std::optional<std::pair<float, float>> at = clickPoint(button.gameObject());
  if (!at) return false;  // not drawn yet, or covered
  const auto [sx, sy] = windowPerDrawable(window_);
  clickAt_ = {at->first * sx, at->second * sy};
  if (clicking_.get()) input_.pointer(clickAt_.first, clickAt_.second, false);  // another click given up
  input_.pointer(clickAt_.first, clickAt_.second, true);
  clicking_ = Ref<Button>(&button);
  return false;
}

void WindowActuator::letGo() {
  holdOnly({});
  steerCarry_ = 0;
}

bool WindowActuator::controls(GameObject& body) {
  const FrameView& game = window_.frameView();
  return game.scene && game.scene == engine_.current() && game.controlled.body == &body;
}

bool WindowActuator::advert(double seconds, std::ostream& out) {
  const AdvertOverlay& ads = window_.adverts();
  const bool rewarded = engine_.adSimulator().showing() == AdSimulator::Showing::Rewarded;
  if (rewardedShown_ && !rewarded) out << "[" << oneDecimal(seconds) << " s] rewarded advert watched\n";
  rewardedShown_ = rewarded;
  if (closing_) {
    closing_ = false;
    const AdvertOverlay::Rect r =
        AdvertOverlay::closeButton(static_cast<float>(window_.width()), static_cast<float>(window_.height()));
    const auto [sx, sy] = windowPerDrawable(window_);
    input_.pointer((r.x + r.w / 2) * sx, (r.y + r.h / 2) * sy, false);
    return ads.showing();
  }
  if (!ads.showing()) {
    ++framesWithoutAdvert_;
    advertFrames_ = 0;
    return false;
  }
  framesWithoutAdvert_ = 0;
  ++advertFrames_;
  letGo();
  if (clicking_.get()) {
    // A click the advert came over is given up.
    input_.pointer(clickAt_.first, clickAt_.second, false);
    clicking_ = Ref<Button>();
  }
  // A rewarded advert pays once watched to its end; an interstitial is closed as soon as it lets.
  if (!rewarded && ads.closable() && advertFrames_ > kSettleFrames) {
    const AdvertOverlay::Rect r =
        AdvertOverlay::closeButton(static_cast<float>(window_.width()), static_cast<float>(window_.height()));
    const auto [sx, sy] = windowPerDrawable(window_);
    input_.pointer((r.x + r.w / 2) * sx, (r.y + r.h / 2) * sy, true);
    closing_ = true;
  }
  return true;
}

bool WindowActuator::frame(double seconds, std::string& why) {
  const auto start = std::chrono::steady_clock::now();
  const bool open = window_.frame(seconds);
  if (inPlay_) {
    playWallSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++playFrames_;
  }
  inPlay_ = false;
  if (!open) {
    why = "the window closed";
    return false;
  }
  Scene* scene = engine_.current();
  if (!scene || window_.minimised() || window_.height() <= 0) return true;
  const float aspect = static_cast<float>(window_.width()) / static_cast<float>(window_.height());
  const bool ok = watch_.check(window_.frameView(), window_.view(), aspect, seconds, why);
  inPlay_ = watch_.inPlay();
  return ok;
}

int playInWindow(Engine& engine, const autopilot::Options& options, const WindowOptions& window,
                 std::ostream& out) {
  WindowSession session(engine, window);
  if (!session.ok()) {
    out << "autopilot: no window: " << session.error() << "\n";
    return autopilot::kLevelFailed;
  }
  WindowActuator hands(engine, session);
  const int code = autopilot::play(engine, options, out, &hands);
  out << "longest out of view " << oneDecimal(hands.watch().longestOut()) << " s\n";
  if (hands.playFrames() > 0)
    out << "in play: " << hands.playFrames() << " frames at " << session.width() << "x" << session.height()
        << ", " << oneDecimal(hands.playFrames() / hands.playWallSeconds()) << " frames per second\n";
  return code;
}

}  // namespace cr
