// The autopilot: the menu's buttons, then the level's route, frame by frame, with the story events it sees.

#include "app/lib/autopilot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>

#include "app/lib/game_scripts.h"
#include "director/Gamplay.h"
#include "engine/driving_input.h"
#include "engine/engine.h"
#include "platform/packages.h"
#include "platform/ui.h"

namespace cr::autopilot {

namespace {

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string fmt(double v, int decimals = 1) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string where(Vec3 p) { return "(" + fmt(p.x) + ", " + fmt(p.y) + ", " + fmt(p.z) + ")"; }

float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// How near a walker or a car must come to a marker, metres.
constexpr float kWalkReach = 0.8f;
constexpr float kDriveReach = 4.0f;
// A walker or car taken out of the player's hands this near its marker has reached it (a volume there
// started a sequence that stopped it short of the marker), metres.
constexpr float kWalkTakeOver = 3.0f;
constexpr float kDriveTakeOver = 10.0f;
// A walker or car that comes no nearer than this in this long is stuck.
constexpr float kProgressMetres = 1.0f;
constexpr double kStuckSeconds = 20;
// A stalled car reverses for the last kBackOffSeconds of every kBackOffEvery seconds without headway.
constexpr double kBackOffEvery = 4;
constexpr double kBackOffSeconds = 1.5;

/// The objects whose switching on is a story event: the director's panels and cut-scene roots.
class StoryWatch {
 public:
  /// Rebuilds the watch list from the current scene's director (none outside the gameplay scene).
  void attach(Scene* scene) {
    scene_ = scene;
    watched_.clear();
    Gamplay* director = Gamplay::instance.get();
    if (!director) return;
    const TypeInfo* type = allComponents().find("Gamplay");
    if (!type) return;
    for (const FieldInfo& f : type->fields) {
      if (f.targetType != "GameObject" || f.isStatic()) continue;
      // Arrays of scene roots, one entry a scene (the level-9 pick-up and drop-off scenes).
      if (f.kind == FieldKind::RefArray && lowered(f.name).find("scene") != std::string::npos) {
        for (size_t i = 0; i < f.access->count(*director); ++i)
          if (auto* o = dynamic_cast<GameObject*>(f.access->target(*director, i)))
            watched_.push_back(
                {f.name + "[" + std::to_string(i) + "]", "cut-scene ", Ref<GameObject>(o), false});
        continue;
      }
      if (f.kind != FieldKind::Ref) continue;
      if (f.access->count(*director) == 0) continue;
      auto* object = dynamic_cast<GameObject*>(f.access->target(*director, 0));
      if (!object) continue;
      // Cut-scene roots are the director's objects under the scene's "CutScenes" group.
      const GameObject* top = object;
      while (top->parent()) top = top->parent();
      const std::string name = lowered(f.name);
      const bool panel = name.find("panel") != std::string::npos || name == "loading";
      const bool cutScene = top != object && top->name() == "CutScenes";
      if (!panel && !cutScene) continue;
      // Already on when the scene starts (an opening) counts as coming on.
      watched_.push_back({f.name, panel ? "panel " : "cut-scene ", Ref<GameObject>(object), false});
    }
  }
  Scene* scene() const { return scene_; }

  /// Prints a line for every watched object that came on since the last poll.
  void poll(double seconds, std::ostream& out) {
    for (Watched& w : watched_) {
      GameObject* o = w.object.get();
      const bool on = o && o->activeInHierarchy();
      if (on && !w.on) out << "[" << fmt(seconds) << " s] " << w.kind << w.name << " shown\n";
      w.on = on;
    }
  }

 private:
  struct Watched {
    std::string name;
    const char* kind;
    Ref<GameObject> object;
    bool on = false;
  };
  Scene* scene_ = nullptr;
  std::vector<Watched> watched_;
};

// How long a driver giving way waits after the other car last looked like coming its way, seconds.
constexpr float kYieldHoldSeconds = 0.75f;
// A traffic car that moved further than this in a frame was taken off the road and put back, metres.
constexpr float kRespawnMetres = 5.0f;

/// A traffic car where the driver last saw it.
struct SeenCar {
  Ref<GameObject> object;
  Vec3 position{0, 0, 0};
};

/// Where a car should steer and how hard to press the pedal to reach a marker: the route's driving
/// decision, the same whoever carries it out. Like a careful driver it gives way to a traffic car that
/// is about to cross its path: traffic cars are kinematic, and one that runs into the side of a car
/// turning at speed rolls it onto its roof, where no pedal moves it again.
class Driver {
 public:
  struct Controls {
    float steering = 0, pedal = 0;
  };
  /// `backOff`: reverse away from whatever stopped the car, wheels turned the other way, unless it gives
  /// way (backing into the traffic it waits for is what rolls it over). `traffic`: the traffic cars on
  /// the road now.
  Controls decide(const VehicleController& car, Vec3 target, float seconds, bool backOff,
                  const std::vector<GameObject*>& traffic = {}) {
    const Transform& t = car.transform();
    Vec3 forward = t.forward();
    forward.y = 0;
    Vec3 to = target - t.position();
    to.y = 0;
    const float distanceLeft = glm::length(to);
    float steering = 0;
    if (glm::length(forward) > 1e-4f) forward = glm::normalize(forward);
    if (distanceLeft > 1e-3f) {
      to /= distanceLeft;
      // Signed angle to the target, positive to the right (x right, z forward).
      const float side = forward.z * to.x - forward.x * to.z;
      const float angle = std::atan2(side, glm::dot(forward, to));
      steering = std::clamp(angle / 0.6f, -1.0f, 1.0f);
    }
    // Slow down for the marker and for sharp turns; speeds in km/h.
    float wanted = std::min(45.0f, 10.0f + distanceLeft * 1.2f);
    if (std::abs(steering) > 0.5f) wanted = std::min(wanted, 10.0f);
    // Signed speed along the car's heading, km/h, from its motion since the last frame (the
    // controller's speed has no sign, and a car rolling backwards must not read as too fast).
    float speed = 0;
    const bool sameCar = lastCar_ == &car && seconds > 0;
    if (sameCar) speed = glm::dot(t.position() - lastPosition_, forward) / seconds * 3.6f;
    lastCar_ = &car;
    lastPosition_ = t.position();
    if (std::isnan(speed)) speed = 0;
    // Once it gives way it waits a moment after the last sign of the other car coming: the pedal does
    // not flick between brake and throttle while the two are at the edge of the clearance.
    if (!sameCar)
      seeTraffic(traffic);
    else if (givesWay(t.position(), forward, speed / 3.6f, traffic, seconds))
      yieldingFor_ = kYieldHoldSeconds;
    gaveWay_ = yieldingFor_ > 0;
    if (gaveWay_) {
      wanted = 0;
      yieldingFor_ -= seconds;
    } else if (backOff) {
      wanted = -8;
      steering = -steering;
    }
    return {steering, std::clamp((wanted - speed) / 8.0f, -1.0f, 1.0f)};
  }
  /// Whether the last decision was to give way: waiting, not stuck.
  bool gaveWay() const { return gaveWay_; }
  /// Forgets the last car's place and the traffic it saw (the next decision has no speed to go on).
  void reset() {
    lastCar_ = nullptr;
    seen_.clear();
    yieldingFor_ = 0;
    gaveWay_ = false;
  }

 private:
  /// Whether any of `traffic` makes the car give way this frame; remembers where each one is.
  bool givesWay(Vec3 position, Vec3 forward, float speed, const std::vector<GameObject*>& traffic,
                float seconds) {
    bool yield = false;
    for (GameObject* o : traffic) {
      const Vec3 at = o->transform().position();
      const auto it =
          std::find_if(seen_.begin(), seen_.end(), [o](const SeenCar& c) { return c.object.get() == o; });
      if (it == seen_.end() || seconds <= 0 || !o->activeInHierarchy()) continue;
      // A car taken off the road comes back somewhere else: that is no motion.
      if (flatDistance(at, it->position) > kRespawnMetres) continue;
      yield = yield || mustGiveWay(position, forward, speed, at, (at - it->position) / seconds);
    }
    seeTraffic(traffic);
    return yield;
  }
  void seeTraffic(const std::vector<GameObject*>& traffic) {
    seen_.clear();
    for (GameObject* o : traffic) seen_.push_back({Ref<GameObject>(o), o->transform().position()});
  }

  const VehicleController* lastCar_ = nullptr;  // the car lastPosition_ belongs to
  Vec3 lastPosition_{0, 0, 0};
  std::vector<SeenCar> seen_;  // the traffic where it was at the last decision
  float yieldingFor_ = 0;      // seconds it goes on giving way
  bool gaveWay_ = false;
};

/// The object a step names: a path in the scene when it holds a '/', else the director's field of that
/// name (route markers cannot hold a '/' in their names).
GameObject* resolve(Scene& scene, const std::string& target) {
  if (target.find('/') != std::string::npos) return scene.find(target);
  Gamplay* director = Gamplay::instance.get();
  const TypeInfo* type = allComponents().find("Gamplay");
  const FieldInfo* f = type ? type->field(target) : nullptr;
  if (!director || !f || f->kind != FieldKind::Ref || f->isStatic() || f->access->count(*director) == 0)
    return scene.find(target);
  Handled* h = f->access->target(*director, 0);
  if (auto* o = dynamic_cast<GameObject*>(h)) return o;
  if (auto* c = dynamic_cast<Component*>(h)) return &c->gameObject();
  return nullptr;
}

/// The button at `target`, when the player could press it now.
Button* pressable(Scene& scene, const std::string& target) {
  GameObject* o = resolve(scene, target);
  if (!o || !o->activeInHierarchy()) return nullptr;
  Button* b = o->getComponent<Button>();
  return b && b->isActiveAndEnabled() && b->interactable ? b : nullptr;
}

/// The menu steps every level starts with, from the start-up scene to the level button.
std::vector<Step> menuSteps(int level) {
  std::vector<Step> steps;
  for (const std::string& path :
       {std::string("Canvas/MainPanel/Play"), std::string("Canvas/ModeSelectionPanel/StoryMode"),
        "Canvas/LevelSelectionPanel/Levels/Level" + std::to_string(level)}) {
    Step s;
    s.kind = Step::Kind::Press;
    s.target = path;
    s.label = "press " + path;
    steps.push_back(s);
  }
  return steps;
}

}  // namespace

/// Holds the one walker or car a step controls, and lets go of the last one when that changes.
struct DirectActuator::Hands {
  void walk(CharacterController& hero, Vec3 direction, bool run) {
    letGoOfCar();
    hero_ = &hero;
    hero.moveInput = direction;
    hero.run = run;
  }
  void drive(Engine& engine, VehicleController& car, float steering, float pedal, float seconds) {
    letGoOfHero();
    if (car_.get() != &car) letGoOfCar();
    car_ = &car;
    const int mode = engine.vehicles().mobileInputMode;
    input_.controls = DrivingInput::controlsFor(mode, steering, pedal, false, input_.tuning);
    input_.apply(car, mode, seconds);
  }
  void letGo() {
    letGoOfHero();
    letGoOfCar();
  }
  void letGoOfHero() {
    if (CharacterController* h = hero_.get()) {
      h->moveInput = Vec3{0, 0, 0};
      h->run = false;
    }
    hero_ = Ref<CharacterController>();
  }
  void letGoOfCar() {
    if (VehicleController* c = car_.get()) {
      c->throttle = c->steering = 0;
      c->brake = 1;  // a car the autopilot leaves stands still
      c->handbrake = false;
    }
    car_ = Ref<VehicleController>();
    input_.release();
  }

  Ref<CharacterController> hero_;
  Ref<VehicleController> car_;
  DrivingInput input_;
};

DirectActuator::DirectActuator(Engine& engine) : engine_(engine), hands_(std::make_unique<Hands>()) {}
DirectActuator::~DirectActuator() = default;

void DirectActuator::walk(CharacterController& hero, Vec3 direction, bool run) { hands_->walk(hero, direction, run); }

void DirectActuator::drive(Engine& engine, VehicleController& car, float steering, float pedal, float seconds) {
  hands_->drive(engine, car, steering, pedal, seconds);
}

bool DirectActuator::press(Button& button) {
  button.click();
  return true;
}

void DirectActuator::letGo() { hands_->letGo(); }

bool DirectActuator::advert(double seconds, std::ostream& out) {
  // A rewarded advert the player asked for (the skip, for one) is watched to its end.
  if (engine_.adSimulator().showing() == AdSimulator::Showing::Rewarded && engine_.adSimulator().earn())
    out << "[" << fmt(seconds) << " s] rewarded advert watched\n";
  return false;
}

bool DirectActuator::frame(double seconds, std::string&) {
  engine_.frame(seconds);
  return true;
}

bool mustGiveWay(Vec3 position, Vec3 forward, float speed, Vec3 other, Vec3 otherVelocity) {
  otherVelocity.y = 0;
  if (glm::length(otherVelocity) < kMovingMetresPerSecond) return false;
  const Vec3 r{other.x - position.x, 0, other.z - position.z};
  forward.y = 0;
  if (glm::length(forward) > 1e-4f) forward = glm::normalize(forward);
  if (glm::dot(r, forward) < -kBehindMetres) return false;  // behind: it slows for the car ahead of it
  // The nearest the two come in the look-ahead when the traffic car goes on as now and the car moves
  // at `velocity` (0: it stands where it is).
  auto nearest = [&](Vec3 velocity) {
    const Vec3 w = otherVelocity - velocity;
    const float closing = glm::dot(w, w);
    if (closing < 1e-6f || glm::dot(r, w) >= 0) return glm::length(r);  // not closing in
    const float when = std::min(-glm::dot(r, w) / closing, kLookAheadSeconds);
    return glm::length(r + w * when);
  };
  // Going on: at its speed, or pulling away from a standstill. Waiting is chosen only where it leaves
  // more room than going on: one coming at the place the car waits in hits it there as surely.
  const float going = nearest(forward * std::max(speed, kPullAwayMetresPerSecond));
  return going < kClearMetres && nearest(Vec3{0, 0, 0}) > going;
}

bool parseStep(std::string_view name, Vec3 position, Step& step, std::string& why) {
  std::vector<std::string> words;
  std::string word;
  for (char c : name) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  if (!words.empty() && std::all_of(words.front().begin(), words.front().end(),
                                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    words.erase(words.begin());
  if (words.size() != 2) {
    why = "\"" + std::string(name) +
          "\" is not a step: write \"walk NAME\", \"drive NAME\", \"press NAME\" or \"wait NAME\"";
    return false;
  }
  const std::string& verb = words[0];
  if (verb == "walk")
    step.kind = Step::Kind::Walk;
  else if (verb == "drive")
    step.kind = Step::Kind::Drive;
  else if (verb == "press")
    step.kind = Step::Kind::Press;
  else if (verb == "wait")
    step.kind = Step::Kind::Wait;
  else {
    why = "\"" + std::string(name) + "\": unknown step \"" + verb + "\"";
    return false;
  }
  step.target = words[1];
  step.position = position;
  step.label = std::string(name);
  return true;
}

std::string routePath(int level, bool lose) {
  return "Autopilot/Level" + std::to_string(level) + (lose ? "Lose" : "");
}

bool readRoute(const Scene& scene, const std::string& path, std::vector<Step>& route, std::string& why) {
  route.clear();
  GameObject* root = scene.find(path);
  if (!root) {
    why = "no route \"" + path + "\" in scene \"" + scene.name() + "\"";
    return false;
  }
  for (Transform* child : root->transform().children()) {
    Step s;
    if (!parseStep(child->gameObject().name(), child->position(), s, why)) return false;
    route.push_back(std::move(s));
  }
  if (route.empty()) {
    why = "the route \"" + path + "\" has no steps";
    return false;
  }
  return true;
}

int play(Engine& engine, const Options& o, std::ostream& out, Actuator* actuator) {
  DirectActuator direct(engine);
  Actuator& hands = actuator ? *actuator : direct;
  Driver driver;
  // Letting go of a car also forgets its speed, as a walk does.
  auto letGo = [&] {
    hands.letGo();
    driver.reset();
  };
  const bool all = o.level == kAllLevels;
  int level = all ? 1 : o.level;
  auto fail = [&](const std::string& why) {
    out << "autopilot: level " << level << " failed: " << why << "\n";
    out << "coins " << engine.prefs().getInt("Coins") << "\n";
    out.flush();
    return kLevelFailed;
  };
  if (!all && (o.level < 1 || o.level > 10)) return fail("no level " + std::to_string(o.level));
  if (all && o.lose) return fail("--lose plays one level, not all of them");
  const auto& build = engine.buildList();
  if (build.empty()) return fail("the build's scene list is empty");
  engine.adSimulator().setReady(true);
  if (!engine.loadNow(build.front()))
    return fail("the start-up scene \"" + build.front() + "\" did not load");

  const int startCoins = engine.prefs().getInt("Coins");
  int coins = startCoins;
  int levelStartCoins = startCoins;
  std::vector<Step> steps = menuSteps(level);
  size_t next = 0;
  bool routeRead = false;
  StoryWatch watch;
  Ref<Gamplay> watched;   // the director the watch was built from
  Ref<Gamplay> finished;  // the director of the level just won, while Next loads the next one
  bool leaving = false;   // Next pressed: the next level's scene is not there yet
  double seconds = 0;     // game time of the whole run
  double levelStart = 0;  // when the current level's try began
  // Progress of the current walk or drive, to tell a stuck one.
  float bestDistance = 0;
  double bestAt = 0;
  size_t progressStep = static_cast<size_t>(-1);

  const float dt = static_cast<float>(o.frameSeconds);
  for (;; seconds += o.frameSeconds) {
    if (seconds - levelStart >= o.capSeconds) {
      const std::string step = next < steps.size() ? "step \"" + steps[next].label + "\""
                               : routeRead         ? "the level's ending"
                                                   : "the gameplay scene";
      return fail("timed out after " + fmt(seconds - levelStart) + " s of game time, waiting on " + step);
    }
    Scene* scene = engine.current();
    if (!scene) return fail("no scene is loaded");
    // A new scene or a new director (a reloaded gameplay scene may reuse the old one's address).
    if (scene != watch.scene() || watched.get() != Gamplay::instance.get()) {
      out << "[" << fmt(seconds) << " s] scene " << scene->name() << "\n";
      watch.attach(scene);
      watched = Gamplay::instance;
    }
    watch.poll(seconds, out);
    if (const int now = engine.prefs().getInt("Coins"); now != coins) {
      out << "[" << fmt(seconds) << " s] coins " << now << " (" << (now > coins ? "+" : "") << now - coins
          << ")\n";
      coins = now;
    }
    Gamplay* director = Gamplay::instance.get();
    if (leaving && director && !finished.get()) leaving = false;  // the next level's director is there

    // The level's end: the win or fail panel of the current director.
    if (director && !leaving) {
      GameObject* win = director->WinPanel.get();
      GameObject* lost = director->failpanel.get();
      const bool won = win && win->activeInHierarchy();
      const bool failed = lost && lost->activeInHierarchy();
      if (won || failed) {
        if (won && o.lose) return fail("the win panel showed where the fail panel was expected");
        if (failed && !o.lose) return fail("the fail panel showed");
        const int added = coins - levelStartCoins;
        out << "[" << fmt(seconds) << " s] level " << level << (won ? " won" : " lost") << "\n";
        if (won && added != 5000)
          return fail("the win panel showed with " + std::to_string(added) + " coins added, not 5000");
        if (failed && added != 0)
          return fail("the fail panel showed with " + std::to_string(added) + " coins added, not none");
        if (!all || level == 10) break;
        // On to the next level through the win panel's Next button.
        letGo();
        ++level;
        levelStart = seconds;
        levelStartCoins = coins;
        finished = Gamplay::instance;
        leaving = true;
        Step nextButton;
        nextButton.kind = Step::Kind::Press;
        nextButton.target = "nextbtn";
        nextButton.label = "press nextbtn";
        steps = {nextButton};
        next = 0;
        routeRead = false;
      }
    }

    // An advert on screen holds the route up until it is dealt with.
    if (hands.advert(seconds, out)) {
      std::string why;
      if (!hands.frame(o.frameSeconds, why)) return fail(why);
      continue;
    }

    // The menu's steps (or Next) first; the route once the level's gameplay scene is there.
    if (next >= steps.size() && !routeRead && !leaving && director && scene->name() == "Gamplay") {
      std::vector<Step> route;
      std::string why;
      if (!readRoute(*scene, routePath(level, o.lose), route, why)) return fail(why);
      steps.insert(steps.end(), route.begin(), route.end());
      routeRead = true;
    }
    if (next < steps.size()) {
      const Step& s = steps[next];
      GameObject* target = resolve(*scene, s.target);
      bool done = false;
      switch (s.kind) {
        case Step::Kind::Press:
          letGo();
          if (Button* b = pressable(*scene, s.target); b && hands.press(*b)) {
            out << "[" << fmt(seconds) << " s] press " << s.target << "\n";
            done = true;
          }
          break;
        case Step::Kind::Wait:
          letGo();
          done = target && target->activeInHierarchy();
          break;
        case Step::Kind::Walk:
        case Step::Kind::Drive: {
          const bool walking = s.kind == Step::Kind::Walk;
          CharacterController* hero =
              target && walking ? target->getComponent<CharacterController>() : nullptr;
          VehicleController* car = target && !walking ? target->getComponent<VehicleController>() : nullptr;
          Component* mover = walking ? static_cast<Component*>(hero) : car;
          // A player walks or drives only with the on-foot or driving touch controls on screen.
          GameObject* controls = resolve(*scene, walking ? "walkothings" : "drivocavas");
          const bool inHands = mover && mover->isActiveAndEnabled() && controls &&
                               controls->activeInHierarchy() && hands.controls(*target);
          const Vec3 at = target ? target->transform().position() : Vec3{0, 0, 0};
          const float left = flatDistance(at, s.position);
          if (!inHands) {
            letGo();  // not in play yet (a cut-scene or a hand-over is running)
            // Taken out of the player's hands near the marker: the volume there started the story.
            if (progressStep == next && target && left <= (walking ? kWalkTakeOver : kDriveTakeOver)) {
              out << "[" << fmt(seconds) << " s] " << s.label << ": taken over by the story at " << where(at)
                  << "\n";
              done = true;
            }
            break;
          }
          if (left <= (walking ? kWalkReach : kDriveReach)) {
            done = true;
            break;
          }
          if (progressStep != next || left < bestDistance - kProgressMetres) {
            progressStep = next;
            bestDistance = left;
            bestAt = seconds;
          } else if (seconds - bestAt > kStuckSeconds) {
            return fail("stuck on step \"" + s.label + "\" at " + where(at) + ", " + fmt(left) + " m from " +
                        where(s.position));
          }
          // A car that has made no headway for a while backs off for a moment and tries again.
          const double stalled = seconds - bestAt;
          const bool backOff = std::fmod(stalled, kBackOffEvery) > kBackOffEvery - kBackOffSeconds;
          if (walking) {
            const Vec3 d{s.position.x - at.x, 0, s.position.z - at.z};
            const float length = glm::length(d);
            driver.reset();
            hands.walk(*hero, length > 1e-3f ? d / length : Vec3{0, 0, 0}, length > 3);
          } else {
            const TrafficSystem* traffic = director ? director->trafficComponent.get() : nullptr;
            const std::vector<GameObject*> others = traffic ? traffic->cars() : std::vector<GameObject*>{};
            const Driver::Controls c = driver.decide(*car, s.position, dt, backOff, others);
            hands.drive(engine, *car, c.steering, c.pedal, dt);
            // Time spent giving way to traffic is no time without headway.
            if (driver.gaveWay()) bestAt += o.frameSeconds;
          }
          break;
        }
      }
      if (done) {
        ++next;
        progressStep = static_cast<size_t>(-1);
      }
    } else if (routeRead) {
      letGo();  // the route is done: wait for the ending
    }
    std::string why;
    if (!hands.frame(o.frameSeconds, why)) return fail(why);
  }

  out << "coins " << coins << " (" << (coins - startCoins >= 0 ? "+" : "") << coins - startCoins << ")\n";
  out.flush();
  return kLevelEnded;
}

}  // namespace cr::autopilot
