// The autopilot: the menu's buttons, then the level's route, frame by frame, with the story events it sees.

#include "app/lib/autopilot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>

#include "app/lib/autopilot_driver.h"
#include "app/lib/declared.h"
#include "engine/driving_input.h"
#include "engine/engine.h"
#include "platform/packages.h"
#include "platform/ui.h"
#include "shell/prefs_keys.h"

namespace cr::autopilot {

namespace {

// The level director's declared class: the run reads its fields through the declaration, by name.
constexpr std::string_view kDirector = "Gamplay";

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
  void attach(Scene* scene, Component* director) {
    scene_ = scene;
    watched_.clear();
    if (!director) return;
    const TypeInfo* type = declared::type(kDirector);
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

/// The object a step names: a path in the scene when it holds a '/', else the field of that name of
/// `director` (route markers cannot hold a '/' in their names).
GameObject* resolve(Scene& scene, Component* director, const std::string& target) {
  if (target.find('/') != std::string::npos) return scene.find(target);
  const FieldInfo* f = declared::field(kDirector, target);
  if (!director || !f || f->kind != FieldKind::Ref || f->isStatic() || f->access->count(*director) == 0)
    return scene.find(target);
  return declared::object(*f, *director);
}

/// The button at `target`, when the player could press it now.
Button* pressable(Scene& scene, Component* director, const std::string& target) {
  GameObject* o = resolve(scene, director, target);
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

void DirectActuator::walk(CharacterController& hero, Vec3 direction, bool run) {
  hands_->walk(hero, direction, run);
}

void DirectActuator::drive(Engine& engine, VehicleController& car, float steering, float pedal,
                           float seconds) {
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
          "\" is not a step: write \"walk NAME\", \"drive NAME\", \"race NAME\", \"press NAME\" or \"wait "
          "NAME\"";
    return false;
  }
  const std::string& verb = words[0];
  if (verb == "walk")
    step.kind = Step::Kind::Walk;
  else if (verb == "drive")
    step.kind = Step::Kind::Drive;
  else if (verb == "race")
    step.kind = Step::Kind::Race;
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

namespace {

/// The director's fields a run reads, reached by name through the director's declaration.
struct DirectorFields {
  const FieldInfo* instance = declared::field(kDirector, "instance");
  const FieldInfo* winPanel = declared::field(kDirector, "WinPanel");
  const FieldInfo* failPanel = declared::field(kDirector, "failpanel");
  const FieldInfo* traffic = declared::field(kDirector, "trafficComponent");

  /// The first of them the declaration lacks; empty when it has them all.
  std::string missing() const {
    if (!instance) return "instance";
    if (!winPanel) return "WinPanel";
    if (!failPanel) return "failpanel";
    if (!traffic) return "trafficComponent";
    return "";
  }
};

/// One run of the autopilot over a level, or over the ten in a row, frame by frame through its phases.
/// Whatever the phase, every frame first checks the time cap, watches the story and the coins, and
/// looks for the level's end (its win or fail panel).
class Run {
 public:
  Run(Engine& engine, const Options& options, std::ostream& out, Actuator& hands)
      : engine_(engine),
        o_(options),
        out_(out),
        hands_(hands),
        statics_(engine),
        level_(options.level == kAllLevels ? 1 : options.level),
        dt_(static_cast<float>(options.frameSeconds)) {}

  /// Plays to the end: kLevelEnded, or kLevelFailed with the reason printed.
  int play() {
    if (begin())
      while (frame()) seconds_ += o_.frameSeconds;
    return result_;
  }

 private:
  /// Where the run is in the current level.
  enum class Phase {
    Buttons,   // pressing the buttons that lead into the level: the menu's, or the last win panel's Next
    Arriving,  // the buttons are pressed: waiting for the level's gameplay scene and its director
    Route,     // following the level's route, one step at a time
    Ending,    // the route is done: hands off until the win or fail panel shows
  };
  /// What the level's end means for the run this frame.
  enum class End { Playing, Failed, RunOver, NextLevel };

  /// Checks the options and loads the start-up scene; false when the run cannot start.
  bool begin() {
    const bool all = o_.level == kAllLevels;
    if (!all && (o_.level < 1 || o_.level > 10)) return fail("no level " + std::to_string(o_.level));
    if (all && o_.lose) return fail("--lose plays one level, not all of them");
    if (const std::string field = fields_.missing(); !field.empty())
      return fail("the director's declaration has no field " + field);
    const auto& build = engine_.buildList();
    if (build.empty()) return fail("the build's scene list is empty");
    engine_.adSimulator().setReady(true);
    if (!engine_.loadNow(build.front()))
      return fail("the start-up scene \"" + build.front() + "\" did not load");
    startCoins_ = coins_ = levelStartCoins_ = engine_.prefs().getInt(prefs_keys::kCoins);
    steps_ = menuSteps(level_);
    phase_ = Phase::Buttons;
    return true;
  }

  /// One frame of the run, ending with the engine's; false when the run is over (see result_).
  bool frame() {
    if (seconds_ - levelStart_ >= o_.capSeconds)
      return fail("timed out after " + fmt(seconds_ - levelStart_) + " s of game time, waiting on " +
                  waitingOn());
    Scene* scene = engine_.current();
    if (!scene) return fail("no scene is loaded");
    Component* director = currentDirector();
    observe(*scene, director);
    // Next was pressed: the level just won stays behind until the next level's director is there.
    if (leaving() && director && !finished_.get()) finished_.reset();
    if (director && !leaving()) {
      switch (levelEnd(*director)) {
        case End::Playing:
          break;
        case End::Failed:
          return false;
        case End::RunOver:
          return finish();
        case End::NextLevel:
          nextLevel(*director);
          break;
      }
    }
    // An advert on screen holds the route up until it is dealt with.
    if (hands_.advert(seconds_, out_)) return engineFrame();
    if (phase_ == Phase::Arriving && !arrive(*scene, director)) return false;
    if (phase_ == Phase::Buttons || phase_ == Phase::Route) {
      if (!followStep(*scene, director)) return false;
    } else if (phase_ == Phase::Ending) {
      letGo();
    }
    return engineFrame();
  }

  /// The story's panels and cut-scenes that came on, and the coins' changes, one line each.
  void observe(Scene& scene, Component* director) {
    // A new scene or a new director (a reloaded gameplay scene may reuse the old one's address).
    if (&scene != watch_.scene() || watched_.get() != director) {
      out_ << stamp() << "scene " << scene.name() << "\n";
      watch_.attach(&scene, director);
      watched_ = director;
    }
    watch_.poll(seconds_, out_);
    if (const int now = engine_.prefs().getInt(prefs_keys::kCoins); now != coins_) {
      out_ << stamp() << "coins " << now << " (" << (now > coins_ ? "+" : "") << now - coins_ << ")\n";
      coins_ = now;
    }
  }

  /// The level's end: the win or fail panel of `director`, checked against what the run expects.
  End levelEnd(Component& director) {
    GameObject* win = declared::object(*fields_.winPanel, director);
    GameObject* lost = declared::object(*fields_.failPanel, director);
    const bool won = win && win->activeInHierarchy();
    const bool lostIt = lost && lost->activeInHierarchy();
    if (!won && !lostIt) return End::Playing;
    if (won && o_.lose) return failed("the win panel showed where the fail panel was expected");
    if (lostIt && !o_.lose) return failed("the fail panel showed");
    const int added = coins_ - levelStartCoins_;
    out_ << stamp() << "level " << level_ << (won ? " won" : " lost") << "\n";
    if (won && added != 5000)
      return failed("the win panel showed with " + std::to_string(added) + " coins added, not 5000");
    if (lostIt && added != 0)
      return failed("the fail panel showed with " + std::to_string(added) + " coins added, not none");
    return o_.level != kAllLevels || level_ == 10 ? End::RunOver : End::NextLevel;
  }

  /// On to the next level through the win panel's Next button.
  void nextLevel(Component& director) {
    letGo();
    ++level_;
    levelStart_ = seconds_;
    levelStartCoins_ = coins_;
    finished_ = &director;
    Step nextButton;
    nextButton.kind = Step::Kind::Press;
    nextButton.target = "nextbtn";
    nextButton.label = "press nextbtn";
    steps_ = {nextButton};
    next_ = 0;
    phase_ = Phase::Buttons;
  }

  /// Reads the level's route once its gameplay scene and director are there; the route goes on from
  /// this frame. False when the route cannot be read.
  bool arrive(Scene& scene, Component* director) {
    if (leaving() || !director || scene.name() != "Gamplay") return true;
    std::vector<Step> route;
    std::string why;
    if (!readRoute(scene, routePath(level_, o_.lose), route, why)) return fail(why);
    steps_.insert(steps_.end(), route.begin(), route.end());
    phase_ = Phase::Route;
    return true;
  }

  /// Carries out the current step for a frame; moves on when it is done. False when the run failed.
  bool followStep(Scene& scene, Component* director) {
    const Step& s = steps_[next_];
    bool done = false;
    switch (s.kind) {
      case Step::Kind::Press:
        letGo();
        if (Button* b = pressable(scene, director, s.target); b && hands_.press(*b)) {
          out_ << stamp() << "press " << s.target << "\n";
          done = true;
        }
        break;
      case Step::Kind::Wait: {
        letGo();
        GameObject* target = resolve(scene, director, s.target);
        done = target && target->activeInHierarchy();
        break;
      }
      case Step::Kind::Walk:
      case Step::Kind::Drive:
      case Step::Kind::Race:
        if (!move(scene, director, s, done)) return false;
        break;
    }
    if (done) {
      ++next_;
      progressStep_ = kNoStep;
      if (next_ >= steps_.size()) phase_ = phase_ == Phase::Route ? Phase::Ending : Phase::Arriving;
    }
    return true;
  }

  /// A walk or a drive step for a frame: `done` once the walker or car reaches its marker, or the story
  /// takes it over near there. False when it is stuck.
  bool move(Scene& scene, Component* director, const Step& s, bool& done) {
    GameObject* target = resolve(scene, director, s.target);
    const bool walking = s.kind == Step::Kind::Walk;
    CharacterController* hero = target && walking ? target->getComponent<CharacterController>() : nullptr;
    VehicleController* car = target && !walking ? target->getComponent<VehicleController>() : nullptr;
    Component* mover = walking ? static_cast<Component*>(hero) : car;
    // A player walks or drives only with the on-foot or driving touch controls on screen.
    GameObject* controls = resolve(scene, director, walking ? "walkothings" : "drivocavas");
    const bool inHands = mover && mover->isActiveAndEnabled() && controls && controls->activeInHierarchy() &&
                         hands_.controls(*target);
    const Vec3 at = target ? target->transform().position() : Vec3{0, 0, 0};
    const float left = flatDistance(at, s.position);
    if (!inHands) {
      letGo();  // not in play yet (a cut-scene or a hand-over is running)
      // Taken out of the player's hands near the marker: the volume there started the story.
      if (progressStep_ == next_ && target && left <= (walking ? kWalkTakeOver : kDriveTakeOver)) {
        out_ << stamp() << s.label << ": taken over by the story at " << where(at) << "\n";
        done = true;
      }
      return true;
    }
    if (left <= (walking ? kWalkReach : kDriveReach)) {
      done = true;
      return true;
    }
    // A race keeps to the line from the last marker it drove to, else from where it set off.
    if (progressStep_ != next_) {
      const Step* last = next_ > 0 ? &steps_[next_ - 1] : nullptr;
      legFrom_ =
          last && (last->kind == Step::Kind::Drive || last->kind == Step::Kind::Race) ? last->position : at;
    }
    if (progressStep_ != next_ || left < bestDistance_ - kProgressMetres) {
      progressStep_ = next_;
      bestDistance_ = left;
      bestAt_ = seconds_;
    } else if (seconds_ - bestAt_ > kStuckSeconds) {
      return fail("stuck on step \"" + s.label + "\" at " + where(at) + ", " + fmt(left) + " m from " +
                  where(s.position));
    }
    // A car that has made no headway for a while backs off for a moment and tries again.
    const double stalled = seconds_ - bestAt_;
    const bool backOff = std::fmod(stalled, kBackOffEvery) > kBackOffEvery - kBackOffSeconds;
    if (walking) {
      const Vec3 d{s.position.x - at.x, 0, s.position.z - at.z};
      const float length = glm::length(d);
      driver_.reset();
      hands_.walk(*hero, length > 1e-3f ? d / length : Vec3{0, 0, 0}, length > 3);
    } else {
      const TrafficSystem* traffic =
          director ? dynamic_cast<TrafficSystem*>(declared::component(*fields_.traffic, *director)) : nullptr;
      const std::vector<GameObject*> others = traffic ? traffic->cars() : std::vector<GameObject*>{};
      const Driver::Controls c = driver_.decide(*car, s.position, dt_, backOff, others,
                                                s.kind == Step::Kind::Race ? &legFrom_ : nullptr);
      hands_.drive(engine_, *car, c.steering, c.pedal, dt_);
      // Time spent giving way to traffic is no time without headway.
      if (driver_.gaveWay()) bestAt_ += o_.frameSeconds;
    }
    return true;
  }

  /// The engine's frame; false when the hands stop the run.
  bool engineFrame() {
    std::string why;
    return hands_.frame(o_.frameSeconds, why) || fail(why);
  }

  /// The director of the current level (its declared static `instance`); nullptr outside the gameplay
  /// scene.
  Component* currentDirector() const { return declared::component(*fields_.instance, statics_.get()); }

  /// Whether Next was pressed on a won level and the next level's director is not there yet.
  bool leaving() const { return finished_.wasAssigned(); }

  /// What the run waits on, for the time cap's report.
  std::string waitingOn() const {
    if (next_ < steps_.size()) return "step \"" + steps_[next_].label + "\"";
    return phase_ == Phase::Ending ? "the level's ending" : "the gameplay scene";
  }

  /// Letting go of a car also forgets its speed, as a walk does.
  void letGo() {
    hands_.letGo();
    driver_.reset();
  }

  std::string stamp() const { return "[" + fmt(seconds_) + " s] "; }

  /// Prints why the run failed and the coin total; always false, so that callers return it.
  bool fail(const std::string& why) {
    out_ << "autopilot: level " << level_ << " failed: " << why << "\n";
    out_ << "coins " << engine_.prefs().getInt(prefs_keys::kCoins) << "\n";
    out_.flush();
    result_ = kLevelFailed;
    return false;
  }

  End failed(const std::string& why) {
    fail(why);
    return End::Failed;
  }

  /// Prints the run's coins; the run is over, as expected.
  bool finish() {
    out_ << "coins " << coins_ << " (" << (coins_ - startCoins_ >= 0 ? "+" : "") << coins_ - startCoins_
         << ")\n";
    out_.flush();
    result_ = kLevelEnded;
    return false;
  }

  static constexpr size_t kNoStep = static_cast<size_t>(-1);

  Engine& engine_;
  const Options& o_;
  std::ostream& out_;
  Actuator& hands_;
  const DirectorFields fields_;
  const declared::StaticCarrier statics_;  // hands the declared statics a component
  Driver driver_;
  StoryWatch watch_;
  Ref<Component> watched_;   // the director the watch was built from
  Ref<Component> finished_;  // the director of the level just won, while Next loads the next one
  int result_ = kLevelFailed;
  int level_;
  Phase phase_ = Phase::Buttons;
  std::vector<Step> steps_;  // the buttons, then the level's route after them
  size_t next_ = 0;          // the current step
  int startCoins_ = 0, coins_ = 0, levelStartCoins_ = 0;
  double seconds_ = 0;     // game time of the whole run
  double levelStart_ = 0;  // when the current level's try began
  const float dt_;
  // Progress of the current walk or drive, to tell a stuck one.
  float bestDistance_ = 0;
  double bestAt_ = 0;
  size_t progressStep_ = kNoStep;
  Vec3 legFrom_{0, 0, 0};  // where the current race's line starts
};

}  // namespace

int play(Engine& engine, const Options& o, std::ostream& out, Actuator* actuator) {
  DirectActuator direct(engine);
  return Run(engine, o, out, actuator ? *actuator : direct).play();
}

}  // namespace cr::autopilot
