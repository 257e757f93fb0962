// Input: the driving command per mobile input mode, walking relative to the camera, which car or hero
// receives it, and the one-press keys.

#include "app/window/input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/window/renderer.h"
#include "platform/packages.h"
#include "platform/ui.h"
#include "tests/director_fixture.h"
#include "tests/support/fixture.h"
#include "tests/window/gathered.h"

namespace cr::testing {

namespace {

// Each row gives a mode, the input held and the full command expected from drivingControls. Fields
// that a row leaves out of the expected command stay at their defaults and are compared too, so a
// row also fails when an input leaks into a control of another mode.
TEST(DrivingControls, EachMobileInputModeTakesItsOwnControls) {
  struct Case {
    const char* what;
    int mode;
    HeldInput held;
    DrivingControls expected;
  };
  // Starts from an untouched HeldInput and lets the row change it, so a row names only the fields
  // that matter to it.
  auto held = [](auto set) {
    HeldInput h;
    set(h);
    return h;
  };
  auto controls = [](auto set) {
    DrivingControls c;
    set(c);
    return c;
  };
  // The tilt rows pin both a scale and a limit. The pointer runs from 0 to 1 with 0.5 level, and
  // 0.3 gives -15 degrees, which is 75 degrees per window width. At that rate the right edge would
  // give 0.5 * 75 = 37.5, but 30 is expected, so full tilt is reached at 0.9 already.
  const Case cases[] = {
      {"nothing held", 0, {}, {}},
      {"up accelerates", 0, held([](HeldInput& h) { h.up = true; }),
       controls([](DrivingControls& c) { c.accelerate = true; })},
      {"gas pedal", 2, held([](HeldInput& h) { h.gasPedal = true; }),
       controls([](DrivingControls& c) { c.accelerate = true; })},
      {"down brakes", 1, held([](HeldInput& h) { h.down = true; }),
       controls([](DrivingControls& c) { c.brake = true; })},
      {"half a trigger is not a press", 0, held([](HeldInput& h) { h.triggerRight = 0.4f; }), {}},
      {"handbrake", 0, held([](HeldInput& h) { h.handbrake = true; }),
       controls([](DrivingControls& c) { c.handbrake = true; })},
      {"buttons: left key", 0, held([](HeldInput& h) { h.left = true; }),
       controls([](DrivingControls& c) { c.steerLeft = true; })},
      {"buttons: right arrow on screen", 0, held([](HeldInput& h) { h.steerRight = true; }),
       controls([](DrivingControls& c) { c.steerRight = true; })},
      {"buttons ignore the pointer", 0, held([](HeldInput& h) { h.mouseX = 1; }), {}},
      {"tilt: pointer in the middle is level", 1, held([](HeldInput& h) { h.mouseX = 0.5f; }), {}},
      {"tilt: pointer a fifth left", 1, held([](HeldInput& h) { h.mouseX = 0.3f; }),
       controls([](DrivingControls& c) { c.tiltDegrees = -15; })},
      {"tilt: pointer at the edge", 1, held([](HeldInput& h) { h.mouseX = 1; }),
       controls([](DrivingControls& c) { c.tiltDegrees = 30; })},
      {"tilt: a key wins over the pointer", 1, held([](HeldInput& h) {
         // The pointer alone would tilt to +30 and the key tilts to -30, so the sign of the result
         // tells which of the two won.
         h.mouseX = 1;
         h.left = true;
       }),
       controls([](DrivingControls& c) { c.tiltDegrees = -30; })},
      {"tilt ignores the on-screen arrows", 1, held([](HeldInput& h) { h.steerLeft = true; }), {}},
      {"wheel turned", 2, held([](HeldInput& h) { h.wheelDegrees = 45; }),
       controls([](DrivingControls& c) { c.wheelDegrees = 45; })},
      {"wheel: a key turns it fully", 2, held([](HeldInput& h) { h.right = true; }),
       controls([](DrivingControls& c) { c.wheelDegrees = 180; })},
      {"wheel ignores the pointer", 2, held([](HeldInput& h) { h.mouseX = 0; }), {}},
      {"joystick from the stick", 3, held([](HeldInput& h) { h.stickX = -0.4f; }),
       controls([](DrivingControls& c) { c.joystickX = -0.4f; })},
      {"joystick from the keys", 3, held([](HeldInput& h) { h.up = h.right = true; }),
       controls([](DrivingControls& c) {
         // In joystick mode the up key does two things: it still accelerates, as in the other
         // modes, and it also pushes the stick forward.
         c.accelerate = true;
         c.joystickX = 1;
         c.joystickY = 1;
       })},
  };
  for (const Case& c : cases) {
    const DrivingControls got = drivingControls(c.mode, c.held);
    EXPECT_EQ(got.accelerate, c.expected.accelerate) << c.what;
    EXPECT_EQ(got.brake, c.expected.brake) << c.what;
    EXPECT_EQ(got.handbrake, c.expected.handbrake) << c.what;
    EXPECT_EQ(got.steerLeft, c.expected.steerLeft) << c.what;
    EXPECT_EQ(got.steerRight, c.expected.steerRight) << c.what;
    // The flags are compared exactly, but the analogue values are computed in floating point and
    // get a small tolerance.
    EXPECT_NEAR(got.tiltDegrees, c.expected.tiltDegrees, 1e-3) << c.what;
    EXPECT_NEAR(got.wheelDegrees, c.expected.wheelDegrees, 1e-3) << c.what;
    EXPECT_NEAR(got.joystickX, c.expected.joystickX, 1e-5) << c.what;
    EXPECT_NEAR(got.joystickY, c.expected.joystickY, 1e-5) << c.what;
  }
}

// walkingMove turns the held keys into a direction on the ground, taking forward and right from
// the camera's heading.
TEST(WalkingMove, KeysMoveRelativeToTheCameraHeading) {
  struct Case {
    const char* what;
    Vec3 cameraForward;
    bool up, right;
    Vec3 expected;
  };
  // About 0.7071: two equal components of this size make a vector of length 1, the same as a
  // single key gives.
  const float d = std::sqrt(0.5f);
  // Right is a quarter turn clockwise seen from above, so for a view along +x it is -z. The tilted
  // camera leaves only 0.1 of its forward vector on the ground, yet the move must have length 1.
  // Looking straight down leaves no heading at all, and +z stands in for it.
  const Case cases[] = {
      {"forward, camera along +z", {0, 0, 1}, true, false, {0, 0, 1}},
      {"right, camera along +z", {0, 0, 1}, false, true, {1, 0, 0}},
      {"forward, camera along +x", {1, 0, 0}, true, false, {1, 0, 0}},
      {"right, camera along +x", {1, 0, 0}, false, true, {0, 0, -1}},
      {"camera tilted down: only its heading counts", {0, -0.9f, 0.1f}, true, false, {0, 0, 1}},
      {"diagonal is not faster", {0, 0, 1}, true, true, {d, 0, d}},
      {"camera straight down: forward is +z", {0, -1, 0}, true, false, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    HeldInput h;
    h.up = c.up;
    h.right = c.right;
    const Vec3 got = walkingMove(h, c.cameraForward);
    EXPECT_NEAR(got.x, c.expected.x, 1e-5) << c.what;
    // Checked against zero in every row, since the camera's tilt must never lift the walk off the
    // ground.
    EXPECT_NEAR(got.y, 0, 1e-6) << c.what;
    EXPECT_NEAR(got.z, c.expected.z, 1e-5) << c.what;
  }
}

// A gameplay scene around a level director, its control layers as the shipped scene starts them (the
// driving controls on, the on-foot controls off). Level 3 hands `Car` to the traffic system and switches
// `GameControl` on; the hero carries a character controller.
class InputRouterTest : public ::testing::Test {
 protected:
  // The hero reference is bound to a component added to an object of the level, so the level
  // member has to be declared, and thus built, before it.
  InputRouterTest() : hero(level.obj("Gangster1").addComponent<CharacterController>()) {
    level.obj("drivocavas").setActive(true);
  }
  // Gathers the scene afresh on each call, so layers and objects a test has just switched are seen
  // by the router. Pass true for blocked to act as if an advert covered the window.
  void apply(bool blocked = false) {
    router.apply(gathered(level.f.scene()), level.f.engine, camera, blocked);
  }

  // The index counts from 0, so 2 is level 3. The members below hold on to this scene or its
  // engine, so it must stay first.
  DirectorScene level{2};
  CharacterController& hero;
  Gathered gathered{level.f.engine};
  // One router serves a whole test and remembers between calls: held keys stay held until the test
  // clears them, and a walk keeps its heading.
  InputRouter router;
  CameraView camera;  // at (0, 20, -30), looking along +z
};

TEST_F(InputRouterTest, TheControlLayersDecideWhetherTheTrafficPlayersCarOrTheHeroIsMoved) {
  level.f.start();
  VehicleController& car = level.vehicle("Car");
  // Another car, nearer the camera and ready to drive, that the story has not handed over.
  level.obj("Zemrada").setActive(true);
  level.obj("Zemrada").transform().setPosition({0, 0, -25});
  VehicleController& other = level.vehicle("Zemrada");
  // Stays held to the end of the test, so every later change in who moves comes from the layers or
  // the advert, not from the keys.
  router.held().up = true;
  apply();
  EXPECT_TRUE(router.driving());
  EXPECT_EQ(car.throttle, 1);
  EXPECT_EQ(other.throttle, 0);

  // The hero gets out: the on-foot layer on. The car is left at rest and the hero walks.
  level.obj("walkothings").setActive(true);
  // The driving layer is not switched off here, so the on-foot layer has to win while both are on.
  level.obj("Gangster1").setActive(true);
  apply();
  EXPECT_FALSE(router.driving());
  EXPECT_EQ(car.throttle, 0);
  EXPECT_NEAR(hero.moveInput.z, 1, 1e-5);
  router.held().run = true;
  apply();
  EXPECT_TRUE(hero.run);

  // An advert on screen holds everything still.
  apply(true);
  // Up and run are still held, so the zero move and the cleared run flag come from the block
  // alone.
  EXPECT_EQ(hero.moveInput, Vec3(0, 0, 0));
  EXPECT_FALSE(hero.run);

  // Back at the wheel (the hero stays on the street): the hero stops and the car drives.
  apply();
  // The call just before set the hero walking and running again, so the checks below show that the
  // hand-back itself stops him.
  level.obj("walkothings").setActive(false);
  apply();
  EXPECT_EQ(hero.moveInput, Vec3(0, 0, 0));
  EXPECT_FALSE(hero.run);
  EXPECT_EQ(car.throttle, 1);
}

TEST_F(InputRouterTest, NothingMovesWhileTheStoryHasTheControls) {
  GameObject& cutScene = level.obj("NathaliyanhousecutScene");
  // A child of the cut-scene object, so switching the parent on brings the camera on with it.
  level.f.object("NathaliyanhousecutSceneCamera", &cutScene);
  level.f.start();
  VehicleController& car = level.vehicle("Car");
  router.held().up = true;
  // Held as well, so that the steering check below has an input to suppress.
  router.held().left = true;
  struct Case {
    const char* what;
    std::function<void()> take, giveBack;
  };
  // The returned function runs after toggle has ended, so it copies the name and the flag instead
  // of referring to the parameters.
  auto toggle = [&](const char* name, bool on) { return [&, name, on] { level.obj(name).setActive(on); }; };
  const Case cases[] = {
      {"the in-level controls off (paused, or a hand-over)", toggle("GameControl", false),
       toggle("GameControl", true)},
      {"the driving controls off", toggle("drivocavas", false), toggle("drivocavas", true)},
      {"a cut-scene's camera on over the driving layers", toggle("NathaliyanhousecutScene", true),
       toggle("NathaliyanhousecutScene", false)},
      {"the car's controller disabled", [&] { car.setEnabled(false); }, [&] { car.setEnabled(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    apply();
    // Having the car driven before each case makes the loss of control meaningful, and also shows
    // that the previous case gave the controls back.
    ASSERT_TRUE(router.driving());
    ASSERT_EQ(car.throttle, 1);
    c.take();
    apply();
    EXPECT_FALSE(router.driving());
    // The throttle was 1 a moment ago and the keys are still down, so the router must write zero,
    // not merely stop writing.
    EXPECT_EQ(car.throttle, 0);
    EXPECT_EQ(car.steering, 0);
    c.giveBack();
  }
}

TEST_F(InputRouterTest, AWalkKeepsTheHeadingTheCameraHadWhenItsKeysChangedOrThePlayerLastTurned) {
  level.f.start();
  level.obj("walkothings").setActive(true);
  level.obj("Gangster1").setActive(true);
  auto lookAlong = [&](float yawDegrees) { camera.rotation = angleAxis(yawDegrees, kUp); };
  auto expectMove = [&](Vec3 want, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_NEAR(hero.moveInput.x, want.x, 1e-4f);
    EXPECT_NEAR(hero.moveInput.z, want.z, 1e-4f);
  };
  const float half = std::sqrt(0.5f);
  router.held().up = true;  // W with the view along +z
  apply();
  expectMove({0, 0, 1}, "W goes down");
  lookAlong(60);  // the view swings round on its own: the walk goes on as it began
  apply();
  expectMove({0, 0, 1}, "the view swung");
  router.held().right = true;  // D joins: the heading of the view now, +x at 90 degrees
  lookAlong(90);
  apply();
  // With the view along +x, forward is (1, 0, 0) and right is (0, 0, -1); their sum scaled to
  // length 1 is (0.7071, 0, -0.7071).
  expectMove({half, 0, -half}, "W and D, after D went down");
  router.held().right = false;  // D let go: W along the view's heading as it stands
  lookAlong(45);
  apply();
  expectMove({half, 0, half}, "D let go");
  // The player's own turn steers the walk at once.
  router.turns().addPixels(100, 0);
  // W has been down since the last call with no key changed, so only this turn can make the walk
  // take up the new heading of 180 degrees.
  router.takeTurn(1.0 / 60);
  lookAlong(180);
  apply();
  expectMove({0, 0, -1}, "the player turned the view");
  // No pixels were added since the last call, so the next change of heading is left to the keys.
  router.takeTurn(1.0 / 60);
  router.held().up = false;
  router.held().down = true;  // S walks toward the camera
  // The walk's last heading was 180 degrees, from which S would lead to +z. Expecting -z shows
  // that the heading was taken anew when the keys changed.
  lookAlong(0);
  apply();
  expectMove({0, 0, -1}, "S goes down");
}

TEST_F(InputRouterTest, TheDrivenCarSteersByTheMobileInputModeOfTheVehicleSettings) {
  level.f.start();
  VehicleController& v = level.vehicle("Car");
  // 0.4 right of the middle, which at 75 degrees per window width is the full 30 degrees of tilt,
  // hence steering 1 in mode 1. Mode 0 ignores the pointer. The mode is changed between calls on
  // the same router, so it must be read each time.
  router.held().mouseX = 0.9f;
  level.f.engine.vehicles().mobileInputMode = 0;
  apply();
  EXPECT_EQ(v.steering, 0);
  level.f.engine.vehicles().mobileInputMode = 1;
  apply();
  EXPECT_FLOAT_EQ(v.steering, 1);
}

TEST(InputKeys, EscapeClicksThePauseButtonOrWhilePausedTheResumeButton) {
  ScriptFixture f;
  GameObject& control = f.object("GameControl");
  Button& pause = f.object("PauseBtn", &control).addComponent<Button>();
  GameObject& panel = f.object("Pausepanel");
  Button& resume = f.object("ResumeButton", &panel).addComponent<Button>();
  panel.setActive(false);
  int pauses = 0, resumes = 0;
  // The two actions swap which button is active, as a real pause does: the pause button goes off
  // with its parent and the resume button comes on with the panel. That swap is what sends the
  // next Escape to the other button.
  pause.addAction([&] {
    ++pauses;
    control.setActive(false);
    panel.setActive(true);
    f.engine.time().setTimeScale(0);
  });
  resume.addAction([&] {
    ++resumes;
    control.setActive(true);
    panel.setActive(false);
    f.engine.time().setTimeScale(1);
  });
  f.start();
  InputRouter router;
  Gathered gathered(f.engine);
  SDL_Event escape{};
  escape.type = SDL_KEYDOWN;
  escape.key.keysym.sym = SDLK_ESCAPE;

  // True means that the key was used. The scene is gathered again for each press, because the
  // press before has changed which button is active.
  EXPECT_TRUE(router.handleEvent(escape, gathered(f.scene()), f.engine));
  EXPECT_EQ(pauses, 1);
  EXPECT_TRUE(router.handleEvent(escape, gathered(f.scene()), f.engine));
  EXPECT_EQ(resumes, 1);
  EXPECT_EQ(pauses, 1);

  escape.key.repeat = 1;  // a held key does not repeat the press
  // Play has resumed and the pause button is active again, so only the repeat flag keeps it from
  // being clicked.
  EXPECT_FALSE(router.handleEvent(escape, gathered(f.scene()), f.engine));
  EXPECT_EQ(pauses, 1);

  escape.key.repeat = 0;
  // With a fresh press and the button showing, being not interactable is the one thing left that
  // refuses the click.
  pause.interactable = false;
  EXPECT_FALSE(router.handleEvent(escape, gathered(f.scene()), f.engine));
  EXPECT_EQ(pauses, 1);
}

TEST(InputKeys, KeysOneToFourPlayTheCombatMovesOfTheActiveLevelDirector) {
  DirectorScene level{7};
  level.f.start();
  // Ends the sequences running on the director, so that they cannot interfere with the hero or the
  // error count.
  level.g.stopAllSequences();
  Gathered gathered(level.f.engine);
  InputRouter router;
  auto press = [&](SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return router.handleEvent(e, gathered(level.f.scene()), level.f.engine);
  };
  // A move that fails (the hero has no animator yet) is one error line, like any button.
  EXPECT_TRUE(press(SDLK_4));
  // The press still counts as handled: the failure is logged and does not reach the caller.
  EXPECT_EQ(level.f.errors().size(), 1u);

  Animator& hero = level.obj("Gangster1").addComponent<Animator>();
  hero.addLayer("Base", {"Idle", "FrontFlip", "Flipsecond", "Butterflyflip", "InvertedDoublekick"});
  const std::pair<SDL_Keycode, const char*> moves[] = {{SDLK_1, "FrontFlip"},
                                                       {SDLK_2, "Flipsecond"},
                                                       {SDLK_3, "Butterflyflip"},
                                                       {SDLK_4, "InvertedDoublekick"}};
  for (const auto& [key, state] : moves) {
    EXPECT_TRUE(press(key)) << state;
    EXPECT_EQ(hero.current(0), state);
  }
  EXPECT_FALSE(press(SDLK_5));
  // Still the one error from before the animator was added, so none of the four moves failed.
  EXPECT_EQ(level.f.errors().size(), 1u);

  level.g.gameObject().setActive(false);  // no active director: the keys do nothing
  // The hero was left in the last move's state; from Idle, a move that played in spite of the
  // inactive director would show.
  hero.play("Idle", 0);
  EXPECT_FALSE(press(SDLK_1));
  EXPECT_EQ(hero.current(0), "Idle");
  EXPECT_FALSE(callOperation(level.f.scene(), level.f.engine, "Gamplay", "noSuchOperation"));
}

}  // namespace
}  // namespace cr::testing
