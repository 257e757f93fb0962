#pragma once
// The engine: one run of the game. Owns the services scripts reach through Runtime, the current scene
// and the frame loop.
//
// One frame (Engine::frame):
//   1. time advances by the frame length given (scaled by the time scale);
//   2. the advertising service delivers earned rewards (between frames, main thread);
//   3. fixed physics steps of kFixedStep scaled seconds (at most kMaxSubSteps), with their trigger and
//      collision events;
//   4. start() for components switched on since, then update() on every active-and-enabled component;
//   5. sequence steps whose wait is due;
//   6. deferred destruction, preferences saved if changed, then a requested scene load is applied
//      (the new scene runs awake/onEnable/start before frame() returns).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ad_simulator.h"
#include "engine/physics_world.h"
#include "engine/sequence_scheduler.h"
#include "engine/services.h"
#include "platform/runtime.h"

namespace cr {

class FolderLock;

struct EngineOptions {
  /// Folder of the preferences file; none keeps preferences in memory only.
  std::optional<std::filesystem::path> prefsFolder;
  /// The lock on that folder, taken before the engine reads it and held while the engine lives.
  std::shared_ptr<const FolderLock> prefsLock;
  uint64_t seed = 0;
  /// Hand web addresses to the desktop's opener (otherwise only record them).
  bool openWebForReal = false;
  bool echoLog = true;
};

/// Fills an empty scene with the objects of the named scene; false (with a message) when it cannot.
using SceneSource = std::function<bool(Scene& scene, std::string& error)>;
using SceneSourceLookup = std::function<std::optional<SceneSource>(const std::string& name)>;

class Engine final : public Runtime, public SceneManager {
 public:
  static constexpr double kFixedStep = 1.0 / 60.0;  // seconds of scaled time per physics step
  static constexpr int kMaxSubSteps = 8;            // bounded catch-up after a long frame

  explicit Engine(EngineOptions options = {});
  ~Engine() override;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Runtime
  Time& time() override { return time_; }
  Log& log() override { return log_; }
  Preferences& prefs() override { return *prefs_; }
  AdService& ads() override { return ads_; }
  Services& services() override { return services_; }
  SceneManager& scenes() override { return *this; }
  SequenceScheduler& sequences() override { return sequences_; }
  VehicleSettings& vehicles() override { return vehicles_; }
  float listenerVolume() const override { return listenerVolume_; }
  void setListenerVolume(float v) override { listenerVolume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }

  // SceneManager
  void load(std::string_view name) override;
  void load(int buildIndex) override;
  Scene* current() override { return scene_.get(); }
  const std::vector<std::string>& buildList() const override { return buildList_; }

  // Set-up
  void setBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }
  void setSceneSource(SceneSourceLookup lookup) { sources_ = std::move(lookup); }
  void setPhysics(std::unique_ptr<PhysicsWorld> physics);
  /// The physics world that steps the scene (for queries between frames); null when none was set.
  const PhysicsWorld* physics() const { return physics_.get(); }
  AdSimulator& adSimulator() { return ads_; }
  DeviceServices& deviceServices() { return services_; }

  /// Loads a scene by name now (not at the end of a frame): for the first scene of a run and tests.
  bool loadNow(const std::string& name);
  /// Replaces the current scene with an empty one built in code; call startScene() when it is filled.
  Scene& beginScene(std::string name);
  void startScene();

  /// Runs one frame of `unscaledSeconds` (see the file comment).
  void frame(double unscaledSeconds);
  /// Frames since the run began.
  uint64_t frames() const { return time_.frameCount(); }
  /// Extra work at fixed points of a frame (front ends: input before physics).
  void setBeforePhysics(std::function<void()> f) { beforePhysics_ = std::move(f); }

 private:
  bool replaceScene(const std::string& name, int buildIndex);
  void applyPendingLoad();

  EngineOptions options_;
  Log log_;
  Time time_;
  std::unique_ptr<Preferences> prefs_;
  AdSimulator ads_;
  DeviceServices services_;
  SequenceScheduler sequences_;
  VehicleSettings vehicles_;
  float listenerVolume_ = 1;
  std::vector<std::string> buildList_;
  SceneSourceLookup sources_;
  std::unique_ptr<PhysicsWorld> physics_;
  double physicsDebt_ = 0;  // scaled seconds not yet stepped
  std::unique_ptr<Scene> scene_;
  std::optional<std::pair<std::string, int>> pendingLoad_;
  std::function<void()> beforePhysics_;
};

}  // namespace cr
