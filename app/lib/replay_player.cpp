// Playing a recorded run back to the same state (see replay.h).

#include <exception>
#include <functional>
#include <string>

#include "app/lib/replay.h"
#include "engine/engine.h"
#include "engine/engine_access.h"
#include "platform/log.h"
#include "platform/packages.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "shell/Level_Selection.h"

namespace cr::replay {

// Feeds a recorded run back into the engine frame by frame and compares state hashes on the way.
// The header supplies the starting preferences and level number, and the constructor sets up the
// adverts and a before-physics hook. Each step() carries out one recorded frame: presses and
// calls, interface actions, advert loading, the engine's frame, then closes. Car and hero controls
// take another path: the hook reads them from current_, which step() has just set. The first
// failure is written to error_, and step() refuses to go on from then, so that text tells a failed
// run from a finished one.
void Player::prepare(Engine& engine, const Header& header) {
  Preferences& prefs = engine.prefs();
  // Keys the recording does not name must go too, or the game could read a value left by an
  // earlier run.
  prefs.deleteAll();
  for (const auto& [key, value] : header.prefs) {
    if (const int* i = std::get_if<int>(&value)) prefs.setInt(key, *i);
    if (const float* f = std::get_if<float>(&value)) prefs.setFloat(key, *f);
    if (const std::string* s = std::get_if<std::string>(&value)) prefs.setString(key, *s);
  }
  prefs.flush();
  Level_Selection::LevelNO = header.levelNO;
}

Player::Player(Engine& engine, const Recording& recording) : engine_(engine), recording_(recording) {
  // As the window sets them up once the first scene is there.
  engine_.adSimulator().setAutoClose(recording.header.advertsAutoClose);
  engine_.adSimulator().setPacing(recording.header.pacing);
  engine_.setBeforePhysics([this] { applyControls(); });
}

// The hook holds a bare pointer to this player, so it has to be emptied before the player is gone.
Player::~Player() { engine_.setBeforePhysics({}); }

void Player::applyControls() {
  // Once an error is set, further calls in the same frame do nothing, so the first message is
  // kept.
  if (!current_ || !error_.empty()) return;
  Scene* scene = engine_.current();
  if (!scene) return;
  for (const Event& e : current_->events) {
    const bool car =
        e.kind == Event::Kind::Car || e.kind == Event::Kind::ReleaseCar || e.kind == Event::Kind::PutRight;
    const bool hero = e.kind == Event::Kind::Hero || e.kind == Event::Kind::ReleaseHero;
    // The other kinds are carried out by step() itself, outside the physics hook.
    if (!car && !hero) continue;
    GameObject* o = objectAt(*scene, e.place);
    if (car) {
      VehicleController* v = o ? o->getComponent<VehicleController>() : nullptr;
      if (!v) {
        // The hook cannot stop the frame in progress; step() looks at error_ once the frame has
        // run.
        error_ = "frame at line " + std::to_string(current_->line) + ": no car at " + e.place;
        return;
      }
      if (e.kind == Event::Kind::PutRight) {
        // Only raises the flag: throttle, steering and brakes keep their values.
        v->putRight = true;
        continue;
      }
      // A Car event with values 1, -0.5, 0 sets throttle 1, steering -0.5 and brake 0; ReleaseCar
      // sets all three to 0 and lets the handbrake go. A frame with no car event writes nothing
      // here.
      const bool set = e.kind == Event::Kind::Car;
      v->throttle = set ? e.value[0] : 0;
      v->steering = set ? e.value[1] : 0;
      v->brake = set ? e.value[2] : 0;
      v->handbrake = set && e.flag;
    } else {
      CharacterController* c = o ? o->getComponent<CharacterController>() : nullptr;
      if (!c) {
        error_ = "frame at line " + std::to_string(current_->line) + ": no hero at " + e.place;
        return;
      }
      const bool set = e.kind == Event::Kind::Hero;
      c->moveInput = set ? Vec3{e.value[0], e.value[1], e.value[2]} : Vec3{0, 0, 0};
      c->run = set && e.flag;
    }
  }
}

// Carries out one event against the object at its place. Returns false, with error_ set, only when
// the target is missing; kinds handled elsewhere fall through to true.
bool Player::run(const Event& e, bool& ok) {
  Scene* scene = engine_.current();
  GameObject* o = scene && !e.place.empty() ? objectAt(*scene, e.place) : nullptr;
  auto missing = [&](const char* what) {
    error_ = "frame at line " + std::to_string(current_->line) + ": no " + what + " at " + e.place;
    ok = false;
    return false;
  };
  auto guardedUi = [&](const std::string& what, const std::function<void()>& action) {
    // As the interface runs its actions: an exception is one error line.
    try {
      action();
    } catch (const std::exception& ex) {
      // The replay goes on after a throwing action, because the recorded run may have logged the
      // same error and continued.
      engine_.log().error(what + " failed: " + ex.what());
    }
  };
  switch (e.kind) {
    case Event::Kind::Press: {
      Button* b = o ? o->getComponent<Button>() : nullptr;
      if (!b) return missing("button");
      EngineAccess::guarded(*b, "click", [&] { b->click(); });
      return true;
    }
    case Event::Kind::Call: {
      Component* target = nullptr;
      // The first component with the recorded type name is taken, so a second one of that type on
      // the same object is not reached.
      if (o)
        for (const auto& c : o->components())
          if (c->typeName() == e.type) {
            target = c.get();
            break;
          }
      const OpInfo* info = target ? target->type().op(e.op) : nullptr;
      // Operations that take an argument are refused like unknown ones, since the call below
      // passes only an empty Value.
      if (!info || info->arg != ArgKind::None) return missing("operation");
      EngineAccess::guarded(*target, e.op, [&] { info->invoke(*target, Value{}); });
      return true;
    }
    case Event::Kind::Click: {
      Button* b = o ? o->getComponent<Button>() : nullptr;
      if (!b) return missing("button");
      // The path is read before the click runs, so the error line can name the button whatever the
      // click does to the object.
      guardedUi("button " + o->path(), [b] { b->click(); });
      return true;
    }
    case Event::Kind::Slide: {
      Slider* s = o ? o->getComponent<Slider>() : nullptr;
      if (!s) return missing("slider");
      const float v = e.value[0];
      guardedUi("slider " + o->path(), [s, v] { s->setValue(v); });
      return true;
    }
    case Event::Kind::Text: {
      InputField* f = o ? o->getComponent<InputField>() : nullptr;
      if (!f) return missing("input field");
      // Sets the text alone; the end of editing is an event of its own.
      f->text = e.text;
      return true;
    }
    case Event::Kind::EndEdit: {
      InputField* f = o ? o->getComponent<InputField>() : nullptr;
      if (!f) return missing("input field");
      guardedUi("input field " + o->path(), [f] { f->endEdit(); });
      return true;
    }
    case Event::Kind::Close:
      engine_.adSimulator().close();
      return true;
    default:
      return true;
  }
}

bool Player::step() {
  return step([this](double seconds) { engine_.frame(seconds); });
}

bool Player::step(const std::function<void(double seconds)>& runFrame) {
  // False means either the end of the recording or an earlier error.
  if (!error_.empty() || next_ >= recording_.frames.size()) return false;
  const Frame& f = recording_.frames[next_];
  current_ = &f;
  bool ok = true;
  // Before the frame: the keys, the interface's actions, then the adverts' loading and a reward
  // watched to its end.
  for (const Event& e : f.events)
    if ((e.kind == Event::Kind::Press || e.kind == Event::Kind::Call) && !run(e, ok)) return false;
  for (const Event& e : f.events) {
    const bool ui = e.kind == Event::Kind::Click || e.kind == Event::Kind::Slide ||
                    e.kind == Event::Kind::Text || e.kind == Event::Kind::EndEdit;
    if (ui && !run(e, ok)) return false;
  }
  // Loading advances by the recorded frame length, not by the clock, so adverts become ready at
  // the same frame on each replay.
  engine_.adSimulator().advance(f.seconds);
  for (const Event& e : f.events)
    if (e.kind == Event::Kind::Earn) engine_.adSimulator().earn();
  runFrame(f.seconds);  // the controls go in before the physics steps (applyControls)
  if (!error_.empty()) return false;
  for (const Event& e : f.events) {
    if (e.kind == Event::Kind::Close && !run(e, ok)) return false;
  }
  // The frame has run, so it counts as played even if a check below fails.
  ++next_;
  const bool changed = watch_.changed(engine_.current());
  // A hash is expected exactly on the frames where the scene was replaced. Either mismatch is an
  // error: a replacement without a recorded hash, or a hash without a replacement.
  if (changed != f.hash.has_value()) {
    error_ = "frame at line " + std::to_string(f.line) + ": the scene was " +
             (changed ? "replaced, but not in the recording" : "not replaced, as it was in the recording");
    return false;
  }
  if (f.hash) {
    const std::string now = stateHash(engine_);
    if (now != *f.hash) {
      error_ = "frame at line " + std::to_string(f.line) + ": the state's hash is " + now + ", recorded " +
               *f.hash;
      return false;
    }
    ++checked_;
  }
  return true;
}

bool Player::checkFinal() {
  // A recording without a final hash passes, and checked_ does not count it.
  if (!recording_.finalHash) return true;
  const std::string now = stateHash(engine_);
  if (now != *recording_.finalHash) {
    error_ = "at the end: the state's hash is " + now + ", recorded " + *recording_.finalHash;
    return false;
  }
  ++checked_;
  return true;
}

}  // namespace cr::replay
