// Ambient motion: spinning props, rotors, rotating parts, wheel models and drifting objects, in scaled
// time and about their own axes.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/services.h"
#include "props/CarWheelModel.h"
#include "props/Helicopterfans.h"
#include "props/Movement.h"
#include "props/Rotateobject.h"
#include "props/Rotationscript.h"
#include "tests/support/fixture.h"

namespace cr::testing {
namespace {

// Angle in degrees between two rotations.
float degreesBetween(Quat a, Quat b) {
  // The absolute value is needed because q and -q are the same rotation. The cap at 1 keeps
  // rounding from handing acos a value outside its domain, which would give NaN.
  const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
  // The dot product is the cosine of half the angle, hence the doubling: a 90 degree turn gives
  // 0.707, whose acos is 45. The result lies in 0 to 180 and has no sign, so a turn of 270 reads
  // as 90. One float step below 1 already reads as about 0.04 degrees, so tighter limits pass only
  // when the dot rounds to 1.
  return glm::degrees(2 * std::acos(d));
}

// A tilted object under a turned parent, so that turning about world axes or the parent's axes cannot
// pass for turning about the object's own.
GameObject& tiltedObject(ScriptFixture& f, const std::string& name) {
  GameObject& parent = f.object(name + "Parent");
  // Turning the parent about z moves both its right and its up axis away from the world's.
  parent.transform().setLocalRotation(angleAxis(40, {0, 0, 1}));
  GameObject& o = f.object(name, &parent);
  // The 30 degree tilt takes the object's up axis off the parent's. The 25 degree turn does the
  // same for its right axis, which a tilt about x alone would leave in place.
  o.transform().setLocalRotation(angleAxis(30, {1, 0, 0}) * angleAxis(25, {0, 1, 0}));
  return o;
}

// One rotating script: it is put on the object (or on the parent of the wheel) with the given rate and
// returns the transform that turns; `axis` is that transform's own axis.
struct Spinner {
  // Becomes part of the generated test name, so it may hold only letters, digits and underscores.
  const char* name;
  Vec3 axis;
  std::function<Transform&(ScriptFixture&, float rate)> make;
};
void PrintTo(const Spinner& c, std::ostream* os) { *os << c.name; }

// The axis carries the sign of a positive rate: Rotationscript is expected to turn about negative
// right, the wheels about positive right.
const Spinner kSpinners[] = {
    {"Rotateobject", kUp,
     [](ScriptFixture& f, float rate) -> Transform& {
       GameObject& o = tiltedObject(f, "Prop");
       o.addComponent<Rotateobject>().speed = rate;
       return o.transform();
     }},
    {"Helicopterfans", kUp,
     [](ScriptFixture& f, float rate) -> Transform& {
       GameObject& o = tiltedObject(f, "Rotor");
       o.addComponent<Helicopterfans>().rotationalspeed = rate;
       return o.transform();
     }},
    {"Rotationscript", -kRight,
     [](ScriptFixture& f, float rate) -> Transform& {
       GameObject& o = tiltedObject(f, "Part");
       o.addComponent<Rotationscript>().rotationvalue = rate;
       return o.transform();
     }},
    {"CarWheelModel", kRight,
     [](ScriptFixture& f, float rate) -> Transform& {
       GameObject& car = tiltedObject(f, "CarModel");
       car.addComponent<CarWheelModel>().Wheelrotation = rate;
       // The measured wheel is created before the other three so that it is the car's first child.
       GameObject& wheel = f.object("Wheel0", &car);
       // The wheel gets a tilt of its own, otherwise its right axis would coincide with the car's
       // and turning about either would pass.
       wheel.transform().setLocalRotation(angleAxis(15, {0, 0, 1}));
       for (int i = 1; i < 4; ++i) f.object("Wheel" + std::to_string(i), &car);
       return wheel.transform();
     }},
};

struct Rate {
  const char* name;
  float degreesPerSecond;
  float timeScale;
};
void PrintTo(const Rate& c, std::ostream* os) { *os << c.name; }

// Zero and Paused must both leave the object still, one through the rate and the other through the
// clock. Negative fixes the direction, and TimeScaleThree expects 90 * 3 = 270 degrees.
const Rate kRates[] = {
    {"Positive", 90, 1}, {"Negative", -90, 1}, {"Zero", 0, 1}, {"Paused", 90, 0}, {"TimeScaleThree", 90, 3},
};

class Spinning : public ::testing::TestWithParam<std::tuple<Spinner, Rate>> {};

// Runs each script at each rate, 4 * 5 = 20 cases, and compares whole rotations instead of angles,
// so a turn of the right size about a wrong axis or in the wrong direction fails.
TEST_P(Spinning, TurnsRateTimesScaledTimeAboutItsOwnAxis) {
  const auto& [spinner, rate] = GetParam();
  ScriptFixture f;
  Transform& t = spinner.make(f, rate.degreesPerSecond);
  f.engine.time().setTimeScale(rate.timeScale);
  f.start();
  // Read after the start because Rotateobject makes a random turn there, which must not count
  // towards the measured one.
  const Quat atStart = t.localRotation();
  f.advance(1);  // 60 frames of 1/60 s
  const float degrees = rate.degreesPerSecond * rate.timeScale;
  // Multiplying on the right applies the turn in the object's own axes; on the left it would turn
  // about the parent's.
  const Quat expected = atStart * angleAxis(degrees, spinner.axis);
  EXPECT_LT(degreesBetween(t.localRotation(), expected), 0.05f)
      << "expected " << degrees << " degrees, turned " << degreesBetween(t.localRotation(), atStart);
}

// Combine pairs every script with every rate, and the name generator joins both names, as in
// RotateobjectPaused. The joined names must stay unique within the suite.
INSTANTIATE_TEST_SUITE_P(Scripts, Spinning,
                         ::testing::Combine(::testing::ValuesIn(kSpinners), ::testing::ValuesIn(kRates)),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).name) + std::get<1>(p.param).name;
                         });

// A plain TEST can share the suite name because the parameterised tests are registered under the
// prefixed name Scripts/Spinning.
TEST(Spinning, HalfAFrameRateTurnsTheSameInTheSameTime) {
  float turned[2];
  for (int i = 0; i < 2; ++i) {
    ScriptFixture f;
    auto& o = f.object("Rotor");
    o.addComponent<Helicopterfans>();  // default 100 degrees per second
    f.start();
    // The same 0.3 s is cut into 18 frames and then into 9; at 100 degrees per second both must
    // give 30. A turn of fixed size per frame would give results a factor of two apart.
    f.advance(0.3, i == 0 ? 1.0 / 60 : 1.0 / 30);
    turned[i] = degreesBetween(o.transform().localRotation(), Quat(1, 0, 0, 0));
  }
  EXPECT_NEAR(turned[0], 30, 0.05f);
  EXPECT_NEAR(turned[1], 30, 0.05f);
}

// Builds the components without an object or engine, so only the initial field values are read.
// Other tests here rely on the rotor's 100.
TEST(Spinning, DefaultsAreAHundredForRotorsAndThreeSixtyForWheels) {
  EXPECT_EQ(Helicopterfans().rotationalspeed, 100);
  EXPECT_EQ(CarWheelModel().Wheelrotation, 360);
}

TEST(Spinning, OperationsTurnOneFrameEachWhenCalled) {
  ScriptFixture f;
  auto& rotor = f.add<Helicopterfans>("Rotor");
  auto& part = f.add<Rotationscript>("Part");
  part.rotationvalue = 60;
  f.start();
  // With scaled time stopped, the explicit calls below must turn nothing either, since they use
  // the same frame time as the per-frame call.
  f.engine.time().setTimeScale(0);
  f.frames(1, 0.5);  // a paused frame: the per-frame call turns nothing
  rotor.Helicopter();
  part.rotationalaetting();
  EXPECT_LT(degreesBetween(rotor.transform().localRotation(), Quat(1, 0, 0, 0)), 1e-3f);
  f.engine.time().setTimeScale(1);
  f.frames(1, 0.5);    // turns by one frame
  rotor.Helicopter();  // and once more by the same frame
  part.rotationalaetting();
  // At 100 degrees per second a 0.5 s frame turns 50, and the explicit call adds another 50. The
  // part turns 30 + 30 = 60 in the same way.
  EXPECT_LT(degreesBetween(rotor.transform().localRotation(), angleAxis(100, kUp)), 0.01f);
  EXPECT_LT(degreesBetween(part.transform().localRotation(), angleAxis(60, -kRight)), 0.01f);
}

// Rotateobject's starting turn: one draw in [0, 360] from the device's random numbers, about its own up
// axis, applied even at rate 0.
TEST(RotateobjectStart, TurnsByOneRandomDrawAboutItsOwnUpAxis) {
  for (uint64_t seed : {1u, 2u, 99u}) {
    EngineOptions options = ScriptFixture::quietOptions();
    options.seed = seed;
    ScriptFixture f(options);
    GameObject& o = tiltedObject(f, "Prop");
    o.addComponent<Rotateobject>();  // speed 0
    // Taken before the start, unlike in the rate test, because the starting turn itself is
    // measured here.
    const Quat before = o.transform().localRotation();
    // A second device with the same seed repeats the sequence, so its first draw equals the
    // script's as long as nothing else in the fixture draws before it.
    DeviceServices replay(seed, false, nullptr);
    const float draw = replay.randomRange(0, 360);
    f.start();
    EXPECT_LT(degreesBetween(o.transform().localRotation(), before * angleAxis(draw, kUp)), 0.01f) << seed;
    // A further second at speed 0 must leave the pose alone, which shows that the draw is made
    // once and not every frame.
    f.advance(1);
    EXPECT_LT(degreesBetween(o.transform().localRotation(), before * angleAxis(draw, kUp)), 0.01f) << seed;
  }
}

struct WheelCase {
  const char* name;
  int children;
};
void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.name; }

class WheelModels : public ::testing::TestWithParam<WheelCase> {};

// The child counts lie below, at and above four, so missing wheels must be tolerated quietly and
// surplus children ignored.
TEST_P(WheelModels, TurnsTheFirstFourChildrenOnlyAndLogsNothing) {
  ScriptFixture f;
  GameObject& car = f.object("CarModel");
  car.addComponent<CarWheelModel>().Wheelrotation = 180;
  std::vector<GameObject*> children;
  for (int i = 0; i < GetParam().children; ++i)
    children.push_back(&f.object("Child" + std::to_string(i), &car));
  f.start();
  f.advance(0.5);
  for (int i = 0; i < GetParam().children; ++i) {
    const float turned = degreesBetween(children[i]->transform().localRotation(), Quat(1, 0, 0, 0));
    // 180 degrees per second for 0.5 s is 90. Children with index 4 and up stay at 0.
    EXPECT_NEAR(turned, i < 4 ? 90 : 0, 0.05f) << "child " << i;
  }
  // The script sits on the car but must turn its children, not the car itself.
  EXPECT_LT(degreesBetween(car.transform().localRotation(), Quat(1, 0, 0, 0)), 1e-3f);
  EXPECT_TRUE(f.engine.log().lines().empty());
}

const WheelCase kWheelCases[] = {{"None", 0}, {"Two", 2}, {"Four", 4}, {"Six", 6}};
INSTANTIATE_TEST_SUITE_P(Children, WheelModels, ::testing::ValuesIn(kWheelCases),
                         [](const auto& p) { return std::string(p.param.name); });

struct DriftCase {
  const char* name;
  Vec3 velocity;
  float timeScale;
  Vec3 after;  // world position after 1 s of unscaled time from (1, 2, 3)
};
void PrintTo(const DriftCase& c, std::ostream* os) { *os << c.name; }

class Drifting : public ::testing::TestWithParam<DriftCase> {};

TEST_P(Drifting, MovesInWorldSpaceWhateverItsRotation) {
  const DriftCase& c = GetParam();
  ScriptFixture f;
  GameObject& o = tiltedObject(f, "Cloud");
  // Sets the world position, so the parent's 40 degree turn does not shift the starting point.
  o.transform().setPosition({1, 2, 3});
  o.addComponent<Movement>().movementVector = c.velocity;
  f.engine.time().setTimeScale(c.timeScale);
  f.start();
  f.advance(1);
  const Vec3 p = o.transform().position();
  EXPECT_NEAR(p.x, c.after.x, 1e-3f);
  EXPECT_NEAR(p.y, c.after.y, 1e-3f);
  EXPECT_NEAR(p.z, c.after.z, 1e-3f);
}

// Each end point is the start plus velocity times scaled time: TimeScaleThree gives (1, 2, 3) + 3
// * (1, 0, -1) = (4, 2, 0).
const DriftCase kDrifts[] = {
    {"Forward", {0, 0, 2}, 1, {1, 2, 5}},         {"Backward", {-1, 0.5f, 0}, 1, {0, 2.5f, 3}},
    {"Still", {0, 0, 0}, 1, {1, 2, 3}},           {"Paused", {4, 4, 4}, 0, {1, 2, 3}},
    {"TimeScaleThree", {1, 0, -1}, 3, {4, 2, 0}},
};
INSTANTIATE_TEST_SUITE_P(Velocities, Drifting, ::testing::ValuesIn(kDrifts),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace cr::testing
