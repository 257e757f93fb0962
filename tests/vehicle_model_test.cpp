// The driving model: a car on Bullet's raycast vehicle, driven by its controller's pedals and wheel, and
// the driving input that fills those from the player's controls in each mobile input mode.

#include "engine/vehicle_model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/driving_input.h"
#include "platform/audio.h"
#include "platform/packages.h"
#include "tests/physics_support.h"

namespace cr::testing {
namespace {

// Gives its tests a car that already stands at rest on the ground, with a horn and an engine
// source on the same object. GoogleTest builds a new fixture for each test, so settings such as a
// lowered maximum speed or raised drag do not leak between tests. Loops inside one test do share
// the car and must reset it themselves.
class Driving : public PhysicsFixture {
 protected:
  Driving() {
    ground(0, 1000);
    car = &drivenCar();
    GameObject& c = car->gameObject();
    // With the horn added first, a lookup that simply took the first AudioSource would return the
    // wrong one. That lets the sound tests tell a choice by clip from the fallback.
    horn = &c.addComponent<AudioSource>();
    horn->clip = "horn";
    engineSound = &c.addComponent<AudioSource>();
    engineSound->clip = "Car_Engine_Loop";
    engineSound->loop = true;
    f.start();
    f.frames(60);  // settles on its suspension
  }

  Transform& t() { return car->transform(); }
  RigidBody& rb() { return *car->gameObject().getComponent<RigidBody>(); }
  // Looks the vehicle up again at each call, so it holds no stale reference after the car was
  // switched off and on. The lookup yields null while the car is off, so check vehicleOf before
  // calling this in such a test.
  VehicleModel& model() { return *physics->vehicleOf(car->gameObject()); }
  // The arguments are x then z, so a forward vector of (1, 0, 0) gives 90. The result wraps at
  // 180: a car that turns further than half a circle reports the opposite sign.
  float heading() const {  // degrees, 0 along +z, positive toward +x
    const Vec3 fw = car->transform().forward();
    return glm::degrees(std::atan2(fw.x, fw.z));
  }
  // The pedal and wheel stay as set after the time has run. Leaving out the steering straightens
  // the wheels, while brake and handbrake are not touched, so a test that used them must release
  // them before driving off again.
  void drive(float throttle, float seconds, float steering = 0) {
    car->throttle = throttle;
    car->steering = steering;
    f.advance(seconds);
  }

  VehicleController* car = nullptr;
  AudioSource* horn = nullptr;
  AudioSource* engineSound = nullptr;
};

TEST_F(Driving, CarSettlesOnItsFourWheelsAndStandsStill) {
  ASSERT_NE(physics->vehicleOf(car->gameObject()), nullptr);
  EXPECT_EQ(model().wheelsOnGround(), 4);
  f.advance(1);
  EXPECT_LT(car->currentSpeedKmh(), 0.5f);
  EXPECT_GT(t().position().y, 0.0f);  // on its wheels, the chassis off the road
  EXPECT_LT(t().position().y, 0.6f);
  EXPECT_NEAR(glm::dot(t().up(), kUp), 1, 1e-3f);
  // The position is compared as well because the speed limit alone would let a slow creep pass:
  // 0.5 km/h is about 0.14 m/s, or 0.28 m over these two seconds, against the 0.02 m allowed here.
  const Vec3 settled = t().position();
  f.advance(2);
  EXPECT_LT(distance(t().position(), settled), 0.02f);
}

TEST_F(Driving, ThrottleAcceleratesItForwardAndTheSpeedIsReportedInKmh) {
  drive(1, 1);
  const float afterOne = car->currentSpeedKmh();
  EXPECT_GT(afterOne, 10.0f);
  // This continues the same run, so the second reading is taken after three seconds of full
  // throttle in total.
  drive(1, 2);
  const float afterThree = car->currentSpeedKmh();
  EXPECT_GT(afterThree, afterOne + 10);
  EXPECT_NEAR(afterThree, glm::length(rb().velocity) * 3.6f, 1.0f);
  EXPECT_GT(t().position().z, 10.0f);  // forward is +z
  EXPECT_NEAR(t().position().x, 0, 0.2f);
  EXPECT_NEAR(heading(), 0, 1);
}

TEST_F(Driving, SpeedIsHeldAtTheControllersMaximum) {
  // The lower bound matters as much as the upper: the car has to reach the limit and be held
  // there, not just fail to get that fast. Under its default maximum it passes 60 km/h within four
  // seconds, as the braking test requires.
  car->maxSpeedKmh = 40;
  drive(1, 8);
  EXPECT_GT(car->currentSpeedKmh(), 36.0f);
  EXPECT_LT(car->currentSpeedKmh(), 42.0f);
}

TEST_F(Driving, NegativeThrottleReversesAndSpeedStaysPositive) {
  drive(-1, 2);
  EXPECT_LT(t().position().z, -1.0f);
  EXPECT_GT(car->currentSpeedKmh(), 5.0f);
  // The controller reports a magnitude and the model a signed speed, so only the model tells
  // reversing from driving forward.
  EXPECT_LT(model().forwardSpeedKmh(), -5.0f);
}

TEST_F(Driving, BrakeAndHandbrakeSlowItMoreThanRollingOn) {
  struct Case {
    const char* how;
    float brake;
    bool handbrake;
    // The bands for half and full brake do not overlap (at most 22 against at least 25), so a
    // brake that ignored how far it is pressed would fail one of them.
    float minDropKmh;  // over one second
    float maxDropKmh;
  };
  const Case cases[] = {
      {"rolling on", 0, false, 0.5f, 5},
      {"full brake", 1, false, 25, 40},
      {"half brake", 0.5f, false, 10, 22},
      {"handbrake", 0, true, 12, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // The cases share one car, so it is put back at the origin, facing +z and at rest. The brakes
    // are released too, since drive() leaves them alone, and the 30 frames let the car settle from
    // the height it is placed at.
    rb().movePosition({0, 0.4f, 0});
    rb().moveRotation(Quat(1, 0, 0, 0));
    rb().velocity = {0, 0, 0};
    car->brake = 0;
    car->handbrake = false;
    f.frames(30);
    drive(1, 4);
    const float start = car->currentSpeedKmh();
    ASSERT_GT(start, 60.0f);
    car->throttle = 0;
    car->brake = c.brake;
    car->handbrake = c.handbrake;
    f.advance(1);
    EXPECT_GE(start - car->currentSpeedKmh(), c.minDropKmh);
    EXPECT_LE(start - car->currentSpeedKmh(), c.maxDropKmh);
  }
  // Held on, the full brake stops the car and keeps it stopped (it does not back away).
  car->handbrake = false;
  // The throttle is still 0 from the last case. At this level the brake only brakes; turning a
  // held brake into reverse is done by DrivingInput, as the button test at the end shows.
  car->brake = 1;
  f.advance(4);
  EXPECT_LT(car->currentSpeedKmh(), 0.5f);
  const float z = t().position().z;
  f.advance(1);
  EXPECT_NEAR(t().position().z, z, 0.05f);
}

TEST_F(Driving, SteeringTurnsTheCarTowardItsSide) {
  struct Case {
    float steering;
    float side;  // sign of the turn: +1 toward +x
    float minDegrees;
  };
  for (const Case c : {Case{1, 1, 45}, Case{-1, -1, 45}, Case{0.3f, 1, 10}}) {
    SCOPED_TRACE("steering " + std::to_string(c.steering));
    rb().movePosition({0, 0.4f, 0});
    // The heading is measured against the world, not against the start of the case, so the turn
    // left by the previous case has to be undone.
    rb().moveRotation(Quat(1, 0, 0, 0));
    rb().velocity = {0, 0, 0};
    drive(0, 0.5f);
    drive(0.5f, 3, c.steering);
    // Multiplying by the side lets one comparison serve both directions: a left turn to -50
    // degrees gives -1 * -50 = 50, which passes the 45 degree minimum.
    EXPECT_GT(c.side * heading(), c.minDegrees);
    EXPECT_GT(c.side * t().position().x, 1.0f);
    EXPECT_GT(c.side * model().steeringDegrees(), 0.0f);
  }
  drive(0.5f, 0.5f, 0);
  EXPECT_NEAR(model().steeringDegrees(), 0, 1e-3f);
}

// The volume runs linearly from idle to maximum with the size of the throttle, whatever its sign:
// 0.2 + (0.9 - 0.2) * 0.5 = 0.55, and full reverse is as loud as full forward. It must arrive
// within a single frame, so smoothing the volume over time would break this test.
TEST_F(Driving, EngineSoundFollowsTheThrottleBetweenIdleAndMaximum) {
  struct Case {
    float idle, max, throttle, volume;
  };
  const Case cases[] = {
      {0.2f, 0.9f, 0, 0.2f},  {0.2f, 0.9f, 1, 0.9f}, {0.2f, 0.9f, 0.5f, 0.55f},
      {0.2f, 0.9f, -1, 0.9f}, {1, 1, 0.3f, 1},       {0, 0, 1, 0},  // engine sound off
      {0.2f, 0.9f, 7, 0.9f},                                        // out-of-range input is clamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "idle " << c.idle << " max " << c.max << " throttle " << c.throttle);
    car->idleEngineSoundVolume = c.idle;
    car->maxEngineSoundVolume = c.max;
    car->throttle = c.throttle;
    f.frames(1);
    EXPECT_NEAR(engineSound->volume(), c.volume, 1e-4f);
    EXPECT_FLOAT_EQ(horn->volume(), 1);  // the horn is not the engine
  }
}

TEST_F(Driving, HighDragStopsADrivingCar) {
  drive(1, 3);
  ASSERT_GT(car->currentSpeedKmh(), 30.0f);
  // The throttle is released first, so that the drag does not have to work against the engine.
  // Both changes of drag must take effect on the running car, without switching it off and on.
  car->throttle = 0;
  rb().drag = 1000;
  f.frames(2);
  EXPECT_LT(car->currentSpeedKmh(), 1.0f);
  rb().drag = 0.05f;
  drive(1, 1);
  EXPECT_GT(car->currentSpeedKmh(), 10.0f);  // drives on once the drag is lifted
}

TEST_F(Driving, CarSwitchedOffLeavesTheWorldAndComesBackWhereItIsPut) {
  car->gameObject().setActive(false);
  f.frames(1);
  EXPECT_EQ(physics->vehicleOf(car->gameObject()), nullptr);
  // The car is moved through its transform while it has no vehicle in the world. On its return the
  // vehicle must be set up from this position, not from where the body was last simulated.
  car->transform().setPosition({20, 0.4f, 5});
  car->gameObject().setActive(true);
  f.frames(30);
  ASSERT_NE(physics->vehicleOf(car->gameObject()), nullptr);
  EXPECT_NEAR(t().position().x, 20, 0.05f);
  EXPECT_NEAR(t().position().z, 5, 0.05f);
  EXPECT_EQ(model().wheelsOnGround(), 4);
}

TEST_F(Driving, CarDrivenThroughATaggedVolumeEntersAndLeavesItOnce) {
  GameObject& house = f.object("house volume");
  house.setTag("Nathalyanhouse");
  house.transform().setPosition({0, 1, 30});
  // The box spans z 28 to 32 and y -0.5 to 2.5, so the wheels as well as the chassis pass through
  // it. One enter and one leave on either side means the parts of the car do not report
  // separately.
  BoxCollider& v = house.addComponent<BoxCollider>();
  v.isTrigger = true;
  v.size = {8, 3, 4};
  EventJournal& houseSide = house.addComponent<EventJournal>();
  EventJournal& carSide = car->gameObject().addComponent<EventJournal>();
  drive(1, 6);
  // The car must be well past the far side at z 32, or a missing leave event could simply mean
  // that it had not driven far enough.
  ASSERT_GT(t().position().z, 45.0f);
  EXPECT_EQ(houseSide.names(), (std::vector<std::string>{"enter Car", "leave Car"}));
  EXPECT_EQ(carSide.names(), (std::vector<std::string>{"enter house volume", "leave house volume"}));
  EXPECT_EQ(model().wheelsOnGround(), 4);  // the volume never held the wheels up
}

// The clip decides when the engine clip is present, although the horn comes first. An object
// without sources gives null, and one whose only source has another clip gives that source.
TEST_F(Driving, EngineSoundIsTheEngineClipOrTheFirstSource) {
  EXPECT_EQ(VehicleModel::engineSoundOf(car->gameObject()), engineSound);
  GameObject& other = f.object("other");
  EXPECT_EQ(VehicleModel::engineSoundOf(other), nullptr);
  AudioSource& only = other.addComponent<AudioSource>();
  only.clip = "tyres";
  EXPECT_EQ(VehicleModel::engineSoundOf(other), &only);
}

// ---- Driving input ----

class DrivingInputMapping : public ::testing::Test {
 protected:
  // There is no ground and no physics set up here, and these tests call apply() directly without
  // running frames. The body's velocity is therefore exactly what a test writes to it.
  DrivingInputMapping() {
    GameObject& c = f.object("Car");
    rb = &c.addComponent<RigidBody>();
    car = &c.addComponent<VehicleController>();
  }
  ScriptFixture f;
  RigidBody* rb = nullptr;
  VehicleController* car = nullptr;
  // Carries button steering over from one apply() to the next, so tests with independent cases
  // call release() between them.
  DrivingInput input;
};

TEST_F(DrivingInputMapping, EachModeReadsItsOwnSteeringControl) {
  struct Case {
    const char* what;
    int mode;
    DrivingControls controls;
    float steering;
  };
  // Builds a set of controls from the defaults with just the named ones changed, so a case row
  // shows only what matters to it. The wheel rows put full lock at 180 degrees (-45 gives -0.25),
  // and a joystick value of 0.55 reads as 0.5, which fits a dead zone of 0.1 with the rest
  // stretched: 0.45 / 0.9.
  auto with = [](auto set) {
    DrivingControls c;
    set(c);
    return c;
  };
  const Case cases[] = {
      {"tilt half right", 1, with([](auto& c) { c.tiltDegrees = 16; }), 0.5f},
      {"tilt past full left", 1, with([](auto& c) { c.tiltDegrees = -80; }), -1},
      {"tilt inside the dead zone", 1, with([](auto& c) { c.tiltDegrees = 1.5f; }), 0},
      {"tilt mode ignores the buttons", 1, with([](auto& c) { c.steerRight = true; }), 0},
      {"wheel quarter left", 2, with([](auto& c) { c.wheelDegrees = -45; }), -0.25f},
      {"wheel past full right", 2, with([](auto& c) { c.wheelDegrees = 400; }), 1},
      {"wheel mode ignores the tilt", 2, with([](auto& c) { c.tiltDegrees = 30; }), 0},
      {"joystick right", 3, with([](auto& c) { c.joystickX = 0.55f; }), 0.5f},
      {"joystick in its dead zone", 3, with([](auto& c) { c.joystickX = -0.05f; }), 0},
      {"not a number", 1, with([](auto& c) { c.tiltDegrees = std::nanf(""); }), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    input.release();
    input.controls = c.controls;
    f.engine.vehicles().mobileInputMode = c.mode;
    input.apply(*car, 1.0f / 60);
    EXPECT_NEAR(car->steering, c.steering, 1e-5f);
  }
}

TEST_F(DrivingInputMapping, ButtonSteeringBuildsUpToFullLockInAQuarterSecondAndReturns) {
  f.engine.vehicles().mobileInputMode = 0;
  input.controls.steerRight = true;
  // Steering moves by 4 per second, so 14 frames give 14 * 4 / 60 = 0.933 and the 15th reaches 1.
  // Further frames must not go past it.
  for (int i = 0; i < 14; ++i) input.apply(*car, 1.0f / 60);
  EXPECT_LT(car->steering, 1.0f);  // 14 frames: just short of full lock
  EXPECT_NEAR(car->steering, 14 * 4.0f / 60, 1e-4f);
  input.apply(*car, 1.0f / 60);
  EXPECT_FLOAT_EQ(car->steering, 1);  // the 15th frame reaches it
  input.apply(*car, 1.0f / 60);
  EXPECT_FLOAT_EQ(car->steering, 1);

  input.controls.steerLeft = true;  // both sides held: back toward the middle
  input.apply(*car, 1.0f / 60);
  EXPECT_NEAR(car->steering, 1 - 4.0f / 60, 1e-4f);
  input.controls = {};
  input.controls.steerLeft = true;
  // From 0.933 to -1 takes 29 frames at that rate, so 45 leaves a margin and also checks that the
  // steering stops at full left.
  for (int i = 0; i < 45; ++i) input.apply(*car, 1.0f / 60);
  EXPECT_FLOAT_EQ(car->steering, -1);
  f.engine.vehicles().mobileInputMode = 7;  // not a mode: read as buttons
  input.apply(*car, 1.0f / 60);
  EXPECT_FLOAT_EQ(car->steering, -1);
}

TEST_F(DrivingInputMapping, PedalsAccelerateBrakeWhileRollingAndReverseFromAStandstill) {
  struct Case {
    const char* what;
    int mode;
    DrivingControls controls;
    // This decides what the brake control means: while the car rolls forward it fills the brake,
    // and at a standstill or when backing it becomes negative throttle.
    float forwardMps;  // the car's speed along its forward axis
    float throttle, brake;
    bool handbrake;
  };
  auto with = [](auto set) {
    DrivingControls c;
    set(c);
    return c;
  };
  const Case cases[] = {
      {"accelerate", 0, with([](auto& c) { c.accelerate = true; }), 0, 1, 0, false},
      {"nothing pressed", 0, {}, 5, 0, 0, false},
      {"brake while rolling", 0, with([](auto& c) { c.brake = true; }), 5, 0, 1, false},
      {"brake at a standstill reverses", 1, with([](auto& c) { c.brake = true; }), 0, -1, 0, false},
      {"brake while backing keeps reversing", 2, with([](auto& c) { c.brake = true; }), -3, -1, 0, false},
      {"brake wins over the throttle", 0, with([](auto& c) { c.brake = c.accelerate = true; }), 5, 0, 1,
       false},
      {"handbrake", 2, with([](auto& c) { c.handbrake = c.accelerate = true; }), 5, 1, 0, true},
      {"joystick forward", 3, with([](auto& c) { c.joystickY = 1; }), 0, 1, 0, false},
      {"joystick back while rolling", 3, with([](auto& c) { c.joystickY = -0.55f; }), 5, 0, 0.5f, false},
      {"joystick back at a standstill", 3, with([](auto& c) { c.joystickY = -1; }), 0, -1, 0, false},
      {"joystick mode ignores the pedal buttons", 3, with([](auto& c) { c.accelerate = true; }), 0, 0, 0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    input.controls = c.controls;
    rb->velocity = car->transform().forward() * c.forwardMps;
    f.engine.vehicles().mobileInputMode = c.mode;
    input.apply(*car, 1.0f / 60);
    EXPECT_NEAR(car->throttle, c.throttle, 1e-5f);
    EXPECT_NEAR(car->brake, c.brake, 1e-5f);
    EXPECT_EQ(car->handbrake, c.handbrake);
  }
}

// Checks controlsFor() and apply() as a pair: the first turns a wanted steering and pedal into
// controls for a mode, the second must read them back. Analogue controls return the value itself,
// so their dead zones have to be allowed for. Buttons can only be held or not: in mode 2 a pedal
// of 0.05 reads back as 0, and in mode 0 a steering of 0.5 gives one frame's step, 4 / 60.
TEST_F(DrivingInputMapping, ControlsForARequestReadBackAsThatRequestInEveryMode) {
  struct Case {
    int mode;
    float steering, pedal;
    float steeringRead, throttleRead, brakeRead;  // after one frame, the car rolling forward
  };
  const Case cases[] = {
      {1, 0.4f, 1, 0.4f, 1, 0},      {1, -1, -1, -1, 0, 1},          {2, 0.25f, 0.05f, 0.25f, 0, 0},
      {2, -0.7f, 1, -0.7f, 1, 0},    {3, 0.6f, 0.3f, 0.6f, 0.3f, 0}, {3, -0.2f, -0.8f, -0.2f, 0, 0.8f},
      {0, 0.5f, 1, 4.0f / 60, 1, 0}, {0, -0.05f, -0.05f, 0, 0, 0},  // a small request holds no button
      {9, -3, 7, -4.0f / 60, 1, 0},                                 // out of range: buttons, clamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "mode " << c.mode << " steering " << c.steering << " pedal " << c.pedal);
    // The button rows expect exactly one step away from the middle, so the steering has to start
    // from zero.
    input.release();
    input.controls = DrivingInput::controlsFor(c.mode, c.steering, c.pedal, c.mode == 2);
    // Rolling forward makes a negative pedal read back as brake; at a standstill the same request
    // would come back as reverse throttle.
    rb->velocity = car->transform().forward() * 5.0f;
    // The mode is passed in here, so the engine-wide input mode has no part in the result.
    input.apply(*car, c.mode, 1.0f / 60);
    EXPECT_NEAR(car->steering, c.steeringRead, 1e-4f);
    EXPECT_NEAR(car->throttle, c.throttleRead, 1e-4f);
    EXPECT_NEAR(car->brake, c.brakeRead, 1e-4f);
    EXPECT_EQ(car->handbrake, c.mode == 2);
  }
}

TEST_F(Driving, ButtonsDriveTheCarThroughTheInputMode) {
  DrivingInput input;
  f.engine.vehicles().mobileInputMode = 0;
  float furthest = 0;
  // Applies the input before each frame, as the controller has to hold the new values when the car
  // is simulated. Rounding the frame count keeps a product just under a whole number from losing a
  // frame.
  auto run = [&](double seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) {
      input.apply(*car, 1.0f / 60);
      f.frames(1);
      furthest = std::max(furthest, t().position().z);
    }
  };
  input.controls.accelerate = true;
  input.controls.steerRight = true;
  run(0.5);
  input.controls.steerRight = false;
  run(1.5);
  EXPECT_GT(car->currentSpeedKmh(), 25.0f);
  EXPECT_GT(heading(), 2.0f);  // the right button turned it right
  input.controls = {};
  input.controls.brake = true;
  run(1);
  EXPECT_LT(car->currentSpeedKmh(), 15.0f);  // braking, still rolling forward
  EXPECT_GT(model().forwardSpeedKmh(), 0.0f);
  run(2);  // held on: stops, then backs away
  EXPECT_LT(model().forwardSpeedKmh(), -5.0f);
  // The car ends up ahead of its starting point even after backing, so it is compared with the
  // furthest z it reached rather than with the origin.
  EXPECT_LT(t().position().z, furthest - 1);
}

}  // namespace
}  // namespace cr::testing
