// Level 3's car driven like a player chasing traffic cars through the shipped city, through the real
// physics: pedal down, steering at the nearest traffic car, input only while the car is in the
// player's hands. Reports how often the car rolled onto its side or roof and how long each time it took
// to be back on its wheels; fails if it lay there past the righting time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/lib/autopilot.h"
#include "director/Gamplay.h"
#include "engine/engine.h"
#include "platform/packages.h"
#include "shell/Level_Selection.h"
#include "tests/support/shipped_scenes.h"

namespace cr::testing {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kChases = 120;
constexpr double kChaseSeconds = 8;  // a chase ends when the car reaches its quarry, or after this
constexpr float kCaught = 5;         // metres between centres
constexpr float kQuarryReach = 90;   // metres: traffic farther than this is not chased
constexpr float kFreshQuarry = 15;   // metres: the next quarry is one this far off, not the one caught
constexpr float kTippedUp = 0.5f;    // the chassis's up axis more than 60 degrees from the world's
constexpr float kOnWheelsUp = 0.9f;  // and back within 25 degrees of it: on its wheels
// The righting puts a car on its side or roof back on its wheels after 2 s; a second more for the
// set-down to settle.
constexpr double kRightingSeconds = 3;
constexpr double kOutOfHandsSeconds = 3;  // the story has taken the car this long: play the level again

/// Level 3 of the shipped game, played again whenever the story takes the car out of the player's
/// hands (it reached the house, and the level ends).
class Level3 {
 public:
  Level3() : engine_(options()) {}

  bool load() {
    useShippedScenes(engine_);
    hands_ = std::make_unique<autopilot::DirectActuator>(engine_);
    Level_Selection::LevelNO = 2;
    return engine_.loadNow("Gamplay") && Gamplay::instance.get() && Gamplay::instance->Car.get();
  }
  Gamplay& director() { return Gamplay::instance.require(); }
  VehicleController& car() { return *director().Car->getComponent<VehicleController>(); }
  /// The driving controls are on screen and the car answers them.
  bool inHands() {
    Gamplay& g = director();
    return car().isActiveAndEnabled() && g.drivocavas && g.drivocavas->activeInHierarchy();
  }
  std::vector<GameObject*> traffic() {
    const TrafficSystem* t = director().trafficComponent.get();
    return t ? t->cars() : std::vector<GameObject*>{};
  }
  void drive(float steering, float pedal) { hands_->drive(engine_, car(), steering, pedal, kFrame); }
  void letGo() { hands_->letGo(); }
  bool frame() {
    std::string why;
    return hands_->frame(kFrame, why);
  }

 private:
  static EngineOptions options() {
    EngineOptions o;
    o.echoLog = false;
    return o;
  }
  Engine engine_;
  std::unique_ptr<autopilot::DirectActuator> hands_;
};

TEST(HarnessChase, Level3sCarChasedThroughTrafficIsNeverLeftOnItsSideOrRoof) {
  auto level = std::make_unique<Level3>();
  ASSERT_TRUE(level->load());
  int chases = 0, rolls = 0, plays = 1;
  std::vector<double> recoveries;  // seconds from tipping to back on its wheels
  double chaseFor = 0, outOfHands = 0, tippedFor = -1, longestTipped = 0;
  Ref<GameObject> quarry;
  for (int frame = 0; chases < kChases; ++frame) {
    ASSERT_LT(frame, kChases * kChaseSeconds * 2 / kFrame) << "the chases never ended";
    if (!level->inHands()) {
      level->letGo();
      if ((outOfHands += kFrame) > kOutOfHandsSeconds) {
        level = std::make_unique<Level3>();
        ASSERT_TRUE(level->load());
        ++plays;
        outOfHands = 0;
        tippedFor = -1;
        quarry = Ref<GameObject>();
      }
      ASSERT_TRUE(level->frame());
      continue;
    }
    outOfHands = 0;
    const Transform& t = level->car().transform();
    Vec3 forward = t.forward();
    forward.y = 0;
    forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : Vec3{0, 0, 1};

    // The quarry: the nearest traffic car, one ahead before one behind.
    GameObject* q = quarry.get();
    if (q && (!q->activeInHierarchy() || chaseFor > kChaseSeconds ||
              distance(q->transform().position(), t.position()) < kCaught)) {
      ++chases;
      q = nullptr;
    }
    if (!q) {
      chaseFor = 0;
      float best = kQuarryReach;
      for (GameObject* c : level->traffic()) {
        Vec3 d = c->transform().position() - t.position();
        d.y = 0;
        const float score = glm::length(d) + (glm::dot(d, forward) < 0 ? kQuarryReach / 2 : 0);
        if (glm::length(d) > kFreshQuarry && score < best) {
          best = score;
          q = c;
        }
      }
      quarry = Ref<GameObject>(q);
    }
    chaseFor += kFrame;

    float steering = 0;
    if (q) {
      Vec3 to = q->transform().position() - t.position();
      to.y = 0;
      if (glm::length(to) > 1e-3f) {
        to = glm::normalize(to);
        const float side = forward.z * to.x - forward.x * to.z;  // positive to the right
        steering = std::clamp(std::atan2(side, glm::dot(forward, to)) / 0.5f, -1.0f, 1.0f);
      }
    }
    level->drive(steering, q ? 1.0f : 0.3f);
    ASSERT_TRUE(level->frame());

    // On its side or roof, and back on its wheels.
    const float up = level->car().transform().up().y;
    if (tippedFor < 0 && up < kTippedUp) {
      ++rolls;
      tippedFor = 0;
    } else if (tippedFor >= 0) {
      tippedFor += kFrame;
      longestTipped = std::max(longestTipped, tippedFor);
      if (up > kOnWheelsUp) {
        recoveries.push_back(tippedFor);
        tippedFor = -1;
      }
    }
    EXPECT_LT(tippedFor, kRightingSeconds) << "on its side or roof past the righting time, chase " << chases;
    if (tippedFor >= kRightingSeconds) break;
  }
  double mean = 0;
  for (double r : recoveries) mean += r / static_cast<double>(recoveries.size());
  std::printf(
      "harness chase: %d chases (%d plays of level 3), %d rolls, %zu back on its wheels; "
      "recovery mean %.2f s, longest on its side or roof %.2f s\n",
      chases, plays, rolls, recoveries.size(), mean, longestTipped);
  EXPECT_EQ(recoveries.size() + (tippedFor >= 0 ? 1u : 0u), static_cast<size_t>(rolls));
  RecordProperty("rolls", rolls);
  RecordProperty("chases", chases);
}

}  // namespace
}  // namespace cr::testing
