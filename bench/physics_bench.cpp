// Simulated physics costs on a city-sized scene: one frame's fixed step with cars driving, pedestrians
// and the hero walking and trigger volumes waiting; the rescan after the scene's contents change; and
// the gameplay camera's query for what stands between it and the hero.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/bullet_physics.h"
#include "platform/packages.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "tests/support/fixture.h"

namespace cr {
namespace {

constexpr int kBlocks = 20;       // a 20 x 20 grid of buildings
constexpr float kBlockSize = 40;  // metres from one block to the next
constexpr int kPedestrians = 40;
constexpr int kVolumes = 30;

/// Builds the city: ground, buildings, trigger volumes along the roads, `cars` cars driving down the
/// avenues, pedestrians and the hero walking.
void buildCity(testing::ScriptFixture& f, int cars) {
  GameObject& ground = f.object("ground");
  ground.transform().setPosition({0, -0.5f, 0});
  ground.addComponent<BoxCollider>().size = {kBlocks * kBlockSize, 1, kBlocks * kBlockSize};
  const float origin = -kBlocks * kBlockSize / 2;
  for (int i = 0; i < kBlocks; ++i)
    for (int j = 0; j < kBlocks; ++j) {
      GameObject& b = f.object("building");
      b.transform().setPosition({origin + kBlockSize * (static_cast<float>(i) + 0.5f), 10,
                                 origin + kBlockSize * (static_cast<float>(j) + 0.5f)});
      b.addComponent<BoxCollider>().size = {24, 20, 24};
    }
  for (int v = 0; v < kVolumes; ++v) {
    GameObject& o = f.object("volume");
    o.transform().setPosition(
        {origin + kBlockSize * static_cast<float>(v % kBlocks), 1, 15.0f * static_cast<float>(v)});
    BoxCollider& c = o.addComponent<BoxCollider>();
    c.isTrigger = true;
    c.size = {4, 2, 4};
  }
  for (int c = 0; c < cars; ++c) {
    GameObject& car = f.object("car");
    // Down the avenues between the blocks, spaced along them.
    car.transform().setPosition({origin + kBlockSize * static_cast<float>(c % kBlocks), 0.4f,
                                 origin + 20 + 30.0f * static_cast<float>(c / kBlocks)});
    car.addComponent<RigidBody>().mass = 1200;
    BoxCollider& body = car.addComponent<BoxCollider>();
    body.size = {1.8f, 1, 4.2f};
    body.center = {0, 0.9f, 0};
    car.addComponent<VehicleController>().throttle = 0.6f;
  }
  for (int p = 0; p < kPedestrians; ++p) {
    GameObject& ped = f.object("pedestrian");
    ped.transform().setPosition({origin + kBlockSize * static_cast<float>(p % kBlocks) + 14, 0,
                                 origin + 5.0f * static_cast<float>(p)});
    ped.addComponent<RigidBody>().mass = 70;
    CapsuleCollider& cap = ped.addComponent<CapsuleCollider>();
    cap.center = {0, 0.9f, 0};
    cap.radius = 0.3f;
    cap.height = 1.8f;
  }
  GameObject& hero = f.object("hero");
  hero.transform().setPosition({origin + 20, 0, origin + 20});
  hero.addComponent<CharacterController>().moveInput = {0, 0, 1};
}

// One frame of the city with `cars` cars (one fixed step and its events).
void BM_CityFrame(benchmark::State& state) {
  testing::ScriptFixture f;
  f.engine.setPhysics(std::make_unique<BulletPhysics>());
  buildCity(f, static_cast<int>(state.range(0)));
  f.start();
  f.frames(60);  // settled
  for (auto _ : state) f.frames(1);
  state.SetLabel("400 buildings, 40 pedestrians, 30 volumes, the hero");
}
BENCHMARK(BM_CityFrame)->Arg(0)->Arg(24)->Unit(benchmark::kMicrosecond);

// The first step after an object is added to the running city (traffic spawning a car).
void BM_CityRescanAfterSpawn(benchmark::State& state) {
  testing::ScriptFixture f;
  f.engine.setPhysics(std::make_unique<BulletPhysics>());
  buildCity(f, 24);
  f.start();
  f.frames(10);
  for (auto _ : state) {
    GameObject& car = f.object("spawned");
    car.transform().setPosition({0, 0.4f, 0});
    car.addComponent<RigidBody>().mass = 1200;
    car.addComponent<BoxCollider>().size = {1.8f, 1, 4.2f};
    f.frames(1);
    state.PauseTiming();
    f.scene().destroy(car);
    f.frames(1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CityRescanAfterSpawn)->Unit(benchmark::kMicrosecond);

// The gameplay camera's query of one frame, from a hero's chest to a place 4.5 m behind and above:
// 0 the scenery ray (a thin ray meeting bodiless colliders only), 1 the solid sweep (a 0.25 m ball
// meeting buildings, cars and people alike, the hero's own body passed through).
void BM_CameraQuery(benchmark::State& state) {
  testing::ScriptFixture f;
  auto owned = std::make_unique<BulletPhysics>();
  const BulletPhysics& physics = *owned;
  f.engine.setPhysics(std::move(owned));
  buildCity(f, 24);
  f.start();
  f.frames(10);
  GameObject* hero = nullptr;
  for (GameObject* root : f.scene().roots())
    if (root->name() == "hero") hero = root;
  // On an avenue between two rows of buildings, 8 m from their walls.
  const float avenue = -kBlocks * kBlockSize / 2 + 2 * kBlockSize;
  const Vec3 pivot{avenue, 1.4f, avenue + 10};
  const Vec3 camera = pivot + Vec3{0, 0.8f, -4.5f};
  const bool sweep = state.range(0) == 1;
  for (auto _ : state) {
    const std::optional<float> hit =
        sweep ? physics.solidSweep(pivot, camera, 0.25f, hero) : physics.sceneryRay(pivot, camera);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_CameraQuery)->ArgName("sweep")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cr
