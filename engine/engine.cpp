/*
 * Runs the game frame by frame: frame() advances time, steps physics, updates components, runs due
 * sequences and closes the frame, and only then applies a scene load asked for earlier. Both
 * load() overloads merely record a name and build index in pendingLoad_; replaceScene() does the
 * swap and fills the next scene completely before dropping the current one, so a failed load
 * leaves the game where it was. A scene made with beginScene() needs startScene() once it is
 * filled.
 */
#include "engine/engine.h"

#include <algorithm>

#include "engine/engine_access.h"
#include "engine/overlap_physics.h"

namespace cr {

namespace {
std::unique_ptr<Preferences> makePreferences(const EngineOptions& o, Log& log) {
  if (!o.prefsFolder) return std::make_unique<Preferences>();
  return std::make_unique<Preferences>(*o.prefsFolder / Preferences::kFileName, &log);
}
}  // namespace

// The comma expression in prefs_ applies the echo setting before makePreferences() runs, so
// anything logged while preferences are read already obeys it. This relies on options_ and log_
// being declared before prefs_.
Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      prefs_((log_.setEcho(options_.echoLog), makePreferences(options_, log_))),
      ads_(&log_),
      services_(options_.seed, options_.openWebForReal, &log_),
      sequences_(log_, time_),
      physics_(std::make_unique<OverlapPhysics>()) {}

Engine::~Engine() {
  scene_.reset();  // its hooks may still write preferences
  // Saves what those hooks changed, since no later frame will do it.
  EngineAccess::endFrame(*prefs_);
}

void Engine::setPhysics(std::unique_ptr<PhysicsWorld> physics) {
  physics_ = std::move(physics);
  // Time owed to the previous world is dropped, so the new one does not begin with catch-up steps.
  physicsDebt_ = 0;
}

// A name outside the build list is still queued, with index -1; the source lookup decides later
// whether it can be loaded. A second request before then replaces the first.
void Engine::load(std::string_view name) {
  const auto it = std::find(buildList_.begin(), buildList_.end(), name);
  const int index = it == buildList_.end() ? -1 : static_cast<int>(it - buildList_.begin());
  pendingLoad_ = {std::string(name), index};
}

void Engine::load(int buildIndex) {
  if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= buildList_.size()) {
    log_.error("no scene at position " + std::to_string(buildIndex) + " of the build's scene list");
    return;
  }
  pendingLoad_ = {buildList_[static_cast<size_t>(buildIndex)], buildIndex};
}

bool Engine::loadNow(const std::string& name) {
  const auto it = std::find(buildList_.begin(), buildList_.end(), name);
  return replaceScene(name, it == buildList_.end() ? -1 : static_cast<int>(it - buildList_.begin()));
}

bool Engine::replaceScene(const std::string& name, int buildIndex) {
  std::optional<SceneSource> source = sources_ ? sources_(name) : std::nullopt;
  if (!source) {
    log_.error("cannot load scene \"" + name + "\": it is not in the build");
    return false;
  }
  auto next = std::make_unique<Scene>(*this, name, buildIndex);
  std::string error;
  if (!(*source)(*next, error)) {
    log_.error("cannot load scene \"" + name + "\": " + error);
    return false;  // `next` goes with everything half-built in it; the current scene stays
  }
  if (physics_) physics_->sceneReplaced();
  physicsDebt_ = 0;
  // Reset apart from the assignment, so that current() returns null while the old scene is
  // destroyed, not a new scene that has yet to start.
  scene_.reset();
  scene_ = std::move(next);
  pendingLoad_.reset();  // a load the old scene asked for goes with it; the new one may ask again
  EngineAccess::startScene(*scene_);
  return true;
}

Scene& Engine::beginScene(std::string name) {
  if (physics_) physics_->sceneReplaced();
  scene_.reset();
  scene_ = std::make_unique<Scene>(*this, std::move(name), -1);
  return *scene_;
}

void Engine::startScene() {
  if (scene_) EngineAccess::startScene(*scene_);
}

void Engine::frame(double unscaledSeconds) {
  EngineAccess::advance(time_, unscaledSeconds);
  ads_.dispatch();
  if (beforePhysics_) beforePhysics_();
  if (scene_ && physics_) {
    physicsDebt_ += static_cast<double>(time_.deltaTime());
    int steps = 0;
    // The 1e-9 tolerance accepts a step that rounding left a hair short of 1/60 s. If deltaTime()
    // is 0.5, 30 steps are owed: 8 run, and the clamp below cuts the other 22 to one, so the game
    // slows down instead of replaying them.
    while (physicsDebt_ + 1e-9 >= kFixedStep && steps < kMaxSubSteps) {
      physics_->step(*scene_, kFixedStep);
      physicsDebt_ -= kFixedStep;
      ++steps;
    }
    if (steps == kMaxSubSteps) physicsDebt_ = std::min(physicsDebt_, kFixedStep);  // drop the backlog
  }
  if (scene_) EngineAccess::runUpdates(*scene_);
  sequences_.runDue();
  if (scene_) EngineAccess::endFrame(*scene_);
  EngineAccess::endFrame(*prefs_);
  applyPendingLoad();
}

void Engine::applyPendingLoad() {
  if (!pendingLoad_) return;
  // Taking the request out first means a load that fails is not retried every frame, and the
  // copied name outlives the pendingLoad_.reset() in replaceScene().
  auto [name, index] = *std::exchange(pendingLoad_, std::nullopt);
  replaceScene(name, index);
}

}  // namespace cr
