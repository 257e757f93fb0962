// The parts of a full street of cars for one drawn frame: the player's car and a traffic budget of 24,
// each moved a step since the last frame (wheels rolled, steering and lights worked out).

#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include "app/window/look/car_model.h"
#include "platform/packages.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "tests/support/fixture.h"

namespace cr {
namespace {

void BM_CarParts(benchmark::State& state) {
  testing::ScriptFixture f;
  std::vector<GameObject*> cars;
  for (int i = 0; i < 25; ++i) {
    GameObject& c = f.object(i == 0 ? "Car" : "TrafficCar" + std::to_string(i));
    c.addComponent<Renderer>().model = i == 0 ? "car:gang" : "car:traffic";
    c.addComponent<BoxCollider>().size = i == 0 ? Vec3(2, 1.5f, 4.5f) : Vec3(1.8f, 1.4f, 4.2f);
    c.addComponent<RigidBody>().isKinematic = i != 0;
    if (i == 0) c.addComponent<VehicleController>();
    c.transform().setPosition({static_cast<float>(i) * 8, 0, 0});
    cars.push_back(&c);
  }
  look::CarLooks looks;
  look::Parts parts;
  look::LookFrame frame;
  frame.dt = 1.0f / 60;
  for (auto _ : state) {
    frame.time += frame.dt;
    parts.clear();
    for (GameObject* c : cars) {
      const Vec3 p = c->transform().position() + Vec3(0, 0, 0.2f);
      c->transform().setPosition(p);
      const glm::mat4 world = glm::translate(glm::mat4(1.0f), p);
      looks.append(*c->getComponent<Renderer>(), world, frame, parts);
    }
    benchmark::DoNotOptimize(parts.data());
  }
  state.counters["parts"] = static_cast<double>(parts.size());
}
BENCHMARK(BM_CarParts)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cr
