// Held input into the driven car and the hero; one-press keys.

#include "app/window/input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/lib/replay.h"
#include "app/window/frame_view.h"
#include "app/window/renderer.h"
#include "engine/engine_access.h"
#include "platform/packages.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace cr {
namespace {

// The cast to unsigned char matters: tolower is undefined for a negative char, which a byte of 128
// or more can be. It works byte by byte, so letters outside ASCII in UTF-8 are not folded
// reliably.
std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Readings under 0.15 become exactly 0, so later code can test a stick with == 0 to see if it is
// at rest: raw 4915 gives 0, raw 4916 about 0.15. The rest is not rescaled. The clamp is for
// -32768, which divides to slightly below -1.
float axis(Sint16 raw) {
  const float v = static_cast<float>(raw) / 32767.0f;
  return std::fabs(v) < 0.15f ? 0.0f : std::clamp(v, -1.0f, 1.0f);
}

// The position is the key: entry 0 is key 1, entry 3 is key 4. The strings are looked up as
// operation names on the target's type, so they must match it exactly, case included.
constexpr const char* kCombatOps[4] = {"Flipbtn", "flipsecbrn", "Butterflykickbtn", "InvertedDoublekickbtn"};

}  // namespace

// Fills the pedals for every mode but only the steering fields that `mode` reads; the others keep
// their defaults. It keeps no state, so equal input gives equal controls.
DrivingControls drivingControls(int mode, const HeldInput& held) {
  DrivingControls c;
  // The analog triggers act as switches here: nothing happens until they pass half their travel.
  c.accelerate = held.up || held.gasPedal || held.triggerRight > 0.5f;
  c.brake = held.down || held.brakePedal || held.triggerLeft > 0.5f;
  c.handbrake = held.handbrake;
  // Left and right together cancel to 0, which then counts as no key and lets the stick or mouse
  // steer.
  const float keys = (held.right ? 1.0f : 0.0f) - (held.left ? 1.0f : 0.0f);
  const DrivingInputTuning tuning;
  switch (mode) {
    case DrivingInput::kTilt: {
      float tilt = keys != 0 ? keys : held.stickX;
      // The mouse counts only when keys and stick are both at rest. A pointer at 0.7 gives (0.7 -
      // 0.5) / 0.4 = 0.5, half tilt; at 0.1 and below or 0.9 and above the tilt is full.
      if (tilt == 0) tilt = std::clamp((held.mouseX - 0.5f) / 0.4f, -1.0f, 1.0f);
      c.tiltDegrees = tilt * tuning.fullTiltDegrees;
      break;
    }
    case DrivingInput::kSteeringWheel:
      // Keys win over the stick, and the stick over the dragged wheel, whose degrees pass through
      // unscaled.
      c.wheelDegrees = keys != 0
                           ? keys * tuning.fullWheelDegrees
                           : (held.stickX != 0 ? held.stickX * tuning.fullWheelDegrees : held.wheelDegrees);
      break;
    case DrivingInput::kJoystick:
      // Keys and stick add up here instead of one replacing the other: the right key with the
      // stick at -0.4 gives 0.6.
      c.joystickX = std::clamp(keys + held.stickX, -1.0f, 1.0f);
      c.joystickY =
          std::clamp((held.up ? 1.0f : 0.0f) - (held.down ? 1.0f : 0.0f) + held.stickY, -1.0f, 1.0f);
      break;
    // Any mode number without a case of its own also steers by buttons. The stick then works as
    // two switches, past half its travel either way.
    default:
      c.steerLeft = held.left || held.steerLeft || held.stickX < -0.5f;
      c.steerRight = held.right || held.steerRight || held.stickX > 0.5f;
      break;
  }
  return c;
}

Vec3 walkingMove(const HeldInput& held, Vec3 cameraForward) {
  float x = (held.right ? 1.0f : 0.0f) - (held.left ? 1.0f : 0.0f) + held.stickX;
  float z = (held.up ? 1.0f : 0.0f) - (held.down ? 1.0f : 0.0f) + held.stickY;
  // Dropping the height keeps a camera that looks down from pushing the hero into the ground or
  // shortening the step.
  Vec3 forward{cameraForward.x, 0, cameraForward.z};
  // A camera looking straight up or down leaves almost no heading, and normalizing a zero vector
  // would yield NaN.
  if (glm::length(forward) < 1e-4f) forward = kForward;
  forward = glm::normalize(forward);
  // Right of a heading in these axes (x right, y up, z forward): turn the heading a quarter to the right.
  const Vec3 right{forward.z, 0, -forward.x};
  Vec3 move = right * x + forward * z;
  const float length = glm::length(move);
  // Keeps diagonals from being faster: up and right give (1, 0, 1), length 1.41, cut to about 0.71
  // on each axis. Shorter moves stay as they are, so a half-pushed stick gives a half-length move.
  if (length > 1) move /= length;
  return move;
}

namespace {

/// The first interactable button among `buttons` (hierarchy order) on an object active in the hierarchy
/// whose name contains `word` (any case).
Button* buttonNamed(const std::vector<Button*>& buttons, const std::string& word) {
  const std::string w = lowered(word);
  for (Button* b : buttons) {
    const GameObject& o = b->gameObject();
    // The object's first button decides, as getComponent would find it.
    if (!o.activeInHierarchy() || o.getComponent<Button>() != b) continue;
    if (b->enabled() && b->interactable && lowered(o.name()).find(w) != std::string::npos) return b;
  }
  return nullptr;
}

/// `target` when it has the operation `op` taking no argument; nullptr otherwise (or with no target).
Component* withOperation(Component* target, const std::string& op) {
  if (!target) return nullptr;
  const OpInfo* info = target->type().op(op);
  return info && info->arg == ArgKind::None ? target : nullptr;
}

Component* operationTarget(Scene& scene, const std::string& typeName, const std::string& op) {
  Component* target = nullptr;
  scene.visit([&](GameObject& o) {
    if (target || !o.activeInHierarchy()) return;
    for (const auto& c : o.components())
      if (c->typeName() == typeName && c->enabled()) {
        target = c.get();
        break;
      }
  });
  return withOperation(target, op);
}

// The press is recorded before the click runs, while the object is still where the player found
// it. True means there was a button to click, not that its handler succeeded.
bool click(Button* button, replay::Recorder* recorder) {
  if (!button) return false;
  if (recorder)
    recorder->add({.kind = replay::Event::Kind::Press, .place = replay::placeOf(button->gameObject())});
  EngineAccess::guarded(*button, "click", [&] { button->click(); });
  return true;
}

// `target` must come from operationTarget with the same `op`: the looked-up operation is used
// below without a null check.
bool call(Component* target, const std::string& op, replay::Recorder* recorder) {
  if (!target) return false;
  if (recorder)
    recorder->add({.kind = replay::Event::Kind::Call,
                   .place = replay::placeOf(target->gameObject()),
                   .type = std::string(target->typeName()),
                   .op = op});
  const OpInfo* info = target->type().op(op);
  EngineAccess::guarded(*target, op, [&] { info->invoke(*target, Value{}); });
  return true;
}

}  // namespace

bool clickButtonNamed(Scene& scene, const std::string& word) {
  return click(buttonNamed(scene.componentsOf<Button>(), word), nullptr);
}

bool callOperation(Scene& scene, Runtime& /*runtime*/, const std::string& typeName, const std::string& op) {
  return call(operationTarget(scene, typeName, op), op, nullptr);
}

bool InputRouter::handleEvent(const SDL_Event& event, const FrameView& game, Runtime& runtime) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (!controller_) controller_ = SDL_GameControllerOpen(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (controller_ &&
          SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) == event.cdevice.which) {
        // Its input stops with it (poll() reads nothing without a controller); another one still
        // plugged in takes over.
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
          if (SDL_IsGameController(i) && SDL_JoystickGetDeviceInstanceID(i) != event.cdevice.which)
            controller_ = SDL_GameControllerOpen(i);
      }
      return true;
    case SDL_KEYDOWN: {
      if (event.key.repeat) return false;
      const SDL_Keycode key = event.key.keysym.sym;
      if (key == SDLK_ESCAPE) {
        // Paused (time scale 0): Escape resumes; otherwise it pauses.
        const bool paused = runtime.time().timeScale() == 0;
        return game.lists && click(buttonNamed(game.lists->buttons, paused ? "resume" : "pause"), recorder_);
      }
      if (key == SDLK_r) {
        // The car in the player's hands back on its wheels (the physics lets one request in 3 s).
        VehicleController* car = game.controlled.car;
        if (!car) return false;
        car->putRight = true;
        if (recorder_)
          recorder_->add(
              {.kind = replay::Event::Kind::PutRight, .place = replay::placeOf(car->gameObject())});
        return true;
      }
      if (key >= SDLK_1 && key <= SDLK_4) {
        // The moves are the level director's operations; outside the gameplay scene they do nothing.
        const std::string op = kCombatOps[key - SDLK_1];
        Component* director = game.director.director;
        return call(withOperation(director && director->isActiveAndEnabled() ? director : nullptr, op), op,
                    recorder_);
      }
      return false;
    }
    default:
      return false;
  }
}

void InputRouter::trackKeys(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Scancodes name physical places on the keyboard, so WASD keeps its shape on other layouts;
      // handleEvent goes by key symbols instead.
      const SDL_Scancode code = event.key.keysym.scancode;
      // The range check protects the bitset, whose [] does not check its index.
      if (code > SDL_SCANCODE_UNKNOWN && code < SDL_NUM_SCANCODES) keys_[code] = event.type == SDL_KEYDOWN;
      break;
    }
    case SDL_WINDOWEVENT:
      // The key-up of a key held while the window lost the focus goes elsewhere: nothing stays held.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) keys_.reset();
      break;
    default:
      break;
  }
}

void InputRouter::poll(float pointerX, bool keyboard) {
  auto key = [&](SDL_Scancode a, SDL_Scancode b) { return keyboard && (keys_[a] || keys_[b]); };
  held_.up = key(SDL_SCANCODE_UP, SDL_SCANCODE_W);
  held_.down = key(SDL_SCANCODE_DOWN, SDL_SCANCODE_S);
  held_.left = key(SDL_SCANCODE_LEFT, SDL_SCANCODE_A);
  held_.right = key(SDL_SCANCODE_RIGHT, SDL_SCANCODE_D);
  held_.handbrake = key(SDL_SCANCODE_SPACE, SDL_SCANCODE_SPACE);
  held_.run = key(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT);
  held_.mouseX = std::clamp(pointerX, 0.0f, 1.0f);
  held_.stickX = held_.stickY = held_.triggerLeft = held_.triggerRight = 0;
  turns_.setStick(0, 0);
  if (controller_) {
    held_.stickX = axis(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX));
    held_.stickY = -axis(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY));
    held_.triggerRight =
        std::max(0.0f, axis(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)));
    held_.triggerLeft =
        std::max(0.0f, axis(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERLEFT)));
    turns_.setStick(axis(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_RIGHTX)),
                    axis(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_RIGHTY)));
    held_.handbrake = held_.handbrake || SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_A);
    held_.run = held_.run || SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  }
}

bool InputRouter::enteredNewScene(Scene& scene) {
  const bool first = scene_ == nullptr;
  // Scenes are replaced whole, so a new one may sit at the old one's address: its objects tell them
  // apart (scripts never destroy objects, so the first root lives as long as its scene).
  const bool changed = !first && (&scene != scene_ || (sceneMark_.wasAssigned() && !sceneMark_.get()));
  // As long as no mark has been assigned, this is tried again on every call, but that alone does
  // not count as a change.
  if (first || changed || !sceneMark_.wasAssigned()) {
    scene_ = &scene;
    sceneMark_ = scene.roots().empty() ? nullptr : scene.roots().front();
  }
  return changed;
}

void InputRouter::releaseAll() {
  keys_.reset();
  const float mouseX = held_.mouseX;
  held_ = HeldInput{};
  held_.mouseX = mouseX;
  touch_ = TouchHolds{};
  turns_.release();
  walkKeys_ = 0;
  drivingInput_.release();
}

void InputRouter::apply(const FrameView& game, Runtime& runtime, const CameraView& camera, bool blocked) {
  // Nothing held before a scene change counts after it: a key still down must be pressed again, so a
  // press whose let-go went missing in the change (behind a loading screen, a panel) cannot stick.
  if (game.scene && enteredNewScene(*game.scene)) releaseAll();
  const Controlled& now = game.controlled;
  VehicleController* car = now.car;
  CharacterController* hero = now.hero;
  // A car or hero that stops receiving input is left at rest, not holding the last keys.
  if (VehicleController* old = car_.get(); old && old != car) {
    old->throttle = old->steering = old->brake = 0;
    old->handbrake = false;
    drivingInput_.release();
    if (recorder_)
      recorder_->add({.kind = replay::Event::Kind::ReleaseCar, .place = replay::placeOf(old->gameObject())});
  }
  if (CharacterController* old = hero_.get(); old && old != hero) {
    old->moveInput = Vec3{0, 0, 0};
    old->run = false;
    if (recorder_)
      recorder_->add({.kind = replay::Event::Kind::ReleaseHero, .place = replay::placeOf(old->gameObject())});
  }
  car_ = car;
  hero_ = hero;
  driving_ = car != nullptr;
  HeldInput held = held_;
  held.gasPedal = held.gasPedal || touch_.gas;
  held.brakePedal = held.brakePedal || touch_.brake;
  held.steerLeft = held.steerLeft || touch_.left;
  held.steerRight = held.steerRight || touch_.right;
  if (touch_.wheelHeld) held.wheelDegrees = touch_.wheelDegrees;
  if (car) {
    const int mode = runtime.vehicles().mobileInputMode;
    drivingInput_.controls = blocked ? DrivingControls{} : drivingControls(mode, held);
    drivingInput_.apply(*car, mode, runtime.time().unscaledDeltaTime());
    if (recorder_)
      recorder_->add({.kind = replay::Event::Kind::Car,
                      .place = replay::placeOf(car->gameObject()),
                      .value = {car->throttle, car->steering, car->brake, 0},
                      .flag = car->handbrake});
  }
  if (hero) {
    if (touch_.joystickX != 0 || touch_.joystickY != 0) {
      held.stickX = std::clamp(held.stickX + touch_.joystickX, -1.0f, 1.0f);
      held.stickY = std::clamp(held.stickY + touch_.joystickY, -1.0f, 1.0f);
    }
    // The heading to walk along is taken afresh when the walking keys change or the player turns.
    const unsigned keys = (held.up ? 1u : 0u) | (held.down ? 2u : 0u) | (held.left ? 4u : 0u) |
                          (held.right ? 8u : 0u) | (held.stickX != 0 || held.stickY != 0 ? 16u : 0u);
    if (keys != walkKeys_ || keys == 0 || turnedNow_) walkForward_ = camera.rotation * kForward;
    walkKeys_ = keys;
    hero->moveInput = blocked ? Vec3{0, 0, 0} : walkingMove(held, walkForward_);
    hero->run = !blocked && held.run;
    if (recorder_)
      recorder_->add({.kind = replay::Event::Kind::Hero,
                      .place = replay::placeOf(hero->gameObject()),
                      .value = {hero->moveInput.x, hero->moveInput.y, hero->moveInput.z, 0},
                      .flag = hero->run});
  }
}

}  // namespace cr
