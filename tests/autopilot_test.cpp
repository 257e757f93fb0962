// The autopilot: reading route markers, its command-line option, and a run that cannot reach its level.

#include "app/lib/autopilot.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/lib/autopilot_driver.h"
#include "app/lib/cli.h"
#include "app/lib/game_scripts.h"
#include "engine/engine.h"
#include "engine/scene_file.h"
#include "platform/packages.h"
#include "tests/support/fixture.h"

namespace cr::testing {
namespace {

using autopilot::Step;

// A marker name is an optional number, a lower-case verb and exactly one target. The kind and
// target in the refused rows only fill the struct: the loop moves on before it compares them.
TEST(AutopilotRoute, ReadsEachStepFormAndRefusesOthers) {
  struct Case {
    const char* name;
    bool ok;
    Step::Kind kind;
    const char* target;
  };
  // The rows pin the edges of the form: extra blanks are skipped, a path with slashes stays one
  // target, a number without a verb is refused, and so are a second target and a capitalised verb.
  const Case cases[] = {
      {"walk Gangster1", true, Step::Kind::Walk, "Gangster1"},
      {"02 drive Car", true, Step::Kind::Drive, "Car"},
      {"03 race quenzarcar", true, Step::Kind::Race, "quenzarcar"},
      {"  press   CarEnterButton ", true, Step::Kind::Press, "CarEnterButton"},
      {"10 wait drivocavas", true, Step::Kind::Wait, "drivocavas"},
      {"wait Canvas/MainPanel/Play", true, Step::Kind::Wait, "Canvas/MainPanel/Play"},
      {"walk", false, Step::Kind::Wait, ""},
      {"03", false, Step::Kind::Wait, ""},
      {"", false, Step::Kind::Wait, ""},
      {"fly Car", false, Step::Kind::Wait, ""},
      {"walk Gangster1 Car", false, Step::Kind::Wait, ""},
      {"Walk Gangster1", false, Step::Kind::Wait, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh Step for each row, so a field that parseStep leaves unset cannot pass on the value
    // of the row before.
    Step s;
    std::string why;
    const bool ok = autopilot::parseStep(c.name, Vec3{1, 2, 3}, s, why);
    EXPECT_EQ(ok, c.ok) << why;
    if (!c.ok) {
      // The reason has to quote the marker's name, because that is how someone editing a scene
      // finds the marker to correct.
      EXPECT_NE(why.find(c.name), std::string::npos) << why;
      continue;
    }
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.target, c.target);
    EXPECT_EQ(s.position, (Vec3{1, 2, 3}));
    // The label keeps the name exactly as written, number and blanks included, while the target
    // holds only the parsed word.
    EXPECT_EQ(s.label, c.name);
  }
}

TEST(AutopilotRoute, ReadsTheLevelsMarkersInOrderWithTheirWorldPositions) {
  Engine engine;
  Scene& scene = engine.beginScene("Gamplay");
  GameObject& root = scene.createObject("Autopilot");
  GameObject& level = scene.createObject("Level3", &root);
  // The level is moved off the origin so that local and world positions differ: the first marker's
  // local x of 1 must come back as 1 + 100 = 101.
  level.transform().setLocalPosition(Vec3{100, 0, 0});
  scene.createObject("01 walk Gangster1", &level).transform().setLocalPosition(Vec3{1, 0, 2});
  scene.createObject("02 press CarEnterButton", &level);
  scene.createObject("03 drive Car", &level).transform().setLocalPosition(Vec3{0, 0, -50});

  std::vector<Step> route;
  std::string why;
  EXPECT_EQ(autopilot::routePath(3, false), "Autopilot/Level3");
  EXPECT_EQ(autopilot::routePath(10, true), "Autopilot/Level10Lose");
  // Stops the test on failure, since the checks below index into the route.
  ASSERT_TRUE(autopilot::readRoute(scene, autopilot::routePath(3, false), route, why)) << why;
  ASSERT_EQ(route.size(), 3u);
  EXPECT_EQ(route[0].kind, Step::Kind::Walk);
  EXPECT_EQ(route[0].position, (Vec3{101, 0, 2}));
  EXPECT_EQ(route[1].kind, Step::Kind::Press);
  EXPECT_EQ(route[1].target, "CarEnterButton");
  EXPECT_EQ(route[2].kind, Step::Kind::Drive);
  EXPECT_EQ(route[2].position, (Vec3{100, 0, -50}));

  // Another level's route is not there; an empty one and a bad marker are refused with their names.
  EXPECT_FALSE(autopilot::readRoute(scene, autopilot::routePath(4, false), route, why));
  EXPECT_NE(why.find("Autopilot/Level4"), std::string::npos) << why;
  // This level exists but has no markers, so it must be told apart from the missing Level4 by a
  // different reason.
  scene.createObject("Level5", &root);
  EXPECT_FALSE(autopilot::readRoute(scene, autopilot::routePath(5, false), route, why));
  EXPECT_NE(why.find("no steps"), std::string::npos) << why;
  // Added to Level3 only after its good read above: one bad marker makes the whole route fail,
  // even though the three before it are well formed.
  scene.createObject("04 jump Car", &level);
  EXPECT_FALSE(autopilot::readRoute(scene, autopilot::routePath(3, false), route, why));
  EXPECT_NE(why.find("04 jump Car"), std::string::npos) << why;
}

TEST(AutopilotCommandLine, ParsesTheLevelAndRefusesWhatDoesNotGoWithIt) {
  cli::Options o;
  std::string error;
  ASSERT_TRUE(cli::parseArgs({"--headless", "--autoplay", "3"}, o, error)) << error;
  EXPECT_EQ(o.mode, cli::Mode::Autoplay);
  EXPECT_EQ(o.autoplay, 3);
  EXPECT_FALSE(o.lose);
  ASSERT_TRUE(cli::parseArgs({"--autoplay", "10", "--lose"}, o, error)) << error;
  EXPECT_EQ(o.autoplay, 10);
  EXPECT_TRUE(o.lose);
  ASSERT_TRUE(cli::parseArgs({"--autoplay", "all"}, o, error)) << error;
  EXPECT_EQ(o.mode, cli::Mode::Autoplay);
  EXPECT_EQ(o.autoplay, autopilot::kAllLevels);
  // The same Options object still holds the "all" run from the parse before, so this also shows
  // that parseArgs clears what an earlier call set.
  ASSERT_TRUE(cli::parseArgs({"--headless"}, o, error)) << error;
  EXPECT_FALSE(o.autoplay);
  // In a window: the same run, played by key presses and clicks.
  ASSERT_TRUE(cli::parseArgs({"--window", "--autoplay", "7"}, o, error)) << error;
  EXPECT_EQ(o.mode, cli::Mode::Autoplay);
  EXPECT_EQ(o.autoplay, 7);
  EXPECT_TRUE(o.window);

  // Levels 0 and 11 lie just outside the accepted 1 to 10. The first list spells out its type
  // because the loop deduces the element type from it; the bare braces after it have no type of
  // their own.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--autoplay", "0"},
                                               {"--autoplay", "11"},
                                               {"--autoplay", "x"},
                                               {"--autoplay"},
                                               {"--lose"},
                                               {"--autoplay", "all", "--lose"},
                                               {"--autoplay", "1", "--window", "--headless"},
                                               {"--autoplay", "1", "--window", "--bench-frames", "5"},
                                               {"--autoplay", "1", "--frames", "5"},
                                               {"--autoplay", "1", "--check"}}) {
    SCOPED_TRACE(args.back());
    EXPECT_FALSE(cli::parseArgs(args, o, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(AutopilotDriving, GivesWayToATrafficCarAboutToCrossItsPathAndToNoOther) {
  // The car at the origin heading along +z (forward), 8 m/s unless told; traffic speeds in m/s.
  struct Case {
    const char* what;
    float speed;
    // Relative to the car: x is to its right and z ahead, in metres.
    Vec3 other, otherVelocity;
    bool givesWay;
  };
  // Most rows come down to when the two cars reach the same spot. In the first, the car covers 12
  // m at 8 m/s in 1.5 s and the other car covers its 12 m sideways in the same time, so they meet.
  // In the "gone before" row the other is past the path after about 0.1 s, while the car needs
  // 3.75 s to get there. The row starting 60 m away would also meet, but only after 7.5 s, which
  // is too far ahead to brake for.
  const Case cases[] = {
      {"crossing from the left, meeting it ahead", 8, {-12, 0, 12}, {8, 0, 0}, true},
      {"crossing from the right, meeting it ahead", 8, {12, 0, 12}, {-8, 0, 0}, true},
      {"crossing from the right ahead of a standing car, which would pull into it",
       0,
       {10, 0, 3},
       {-8, 0, 0},
       true},
      {"heading straight at a standing car, which might as well go", 0, {0, 0, 12}, {0, 0, -8}, false},
      {"crossing at the place it is while it moves off: going on leaves more room",
       8,
       {-12, 0, 0},
       {8, 0, 0},
       false},
      {"oncoming in its own lane: waiting keeps more room", 8, {0, 0, 20}, {0, 0, -8}, true},
      {"already alongside", 8, {2, 0, 1}, {0, 0, -8}, false},
      {"crossing well ahead, gone before the car comes", 8, {-1, 0, 30}, {8, 0, 0}, false},
      {"crossing too far away to matter yet", 8, {-60, 0, 60}, {8, 0, 0}, false},
      {"oncoming in the next lane but one", 8, {6, 0, 20}, {0, 0, -8}, false},
      {"ahead and drawing away", 8, {0, 0, 10}, {0, 0, 12}, false},
      {"ahead, passed just now, moving off", 8, {3, 0, 1}, {9, 0, 0}, false},
      {"standing in the way: it waits for the car", 8, {0, 0, 8}, {0, 0, 0}, false},
      {"creeping below walking pace", 8, {0, 0, 8}, {0, 0, -0.5f}, false},
      {"behind, coming up faster", 8, {0, 0, -8}, {0, 0, 14}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(autopilot::mustGiveWay({0, 0, 0}, {0, 0, 1}, c.speed, c.other, c.otherVelocity), c.givesWay);
    // The same seen from elsewhere in the city, facing another way: only the two cars' relation counts.
    const Quat turn = glm::angleAxis(glm::radians(130.0f), Vec3{0, 1, 0});
    // Positions are turned and then shifted by this point, velocities only turned: a velocity has
    // no origin, and shifting it would change the other car's speed.
    const Vec3 from{40, 1.2f, -75};
    EXPECT_EQ(autopilot::mustGiveWay(from, turn * Vec3{0, 0, 1}, c.speed, from + turn * c.other,
                                     turn * c.otherVelocity),
              c.givesWay);
  }
}

TEST(AutopilotDriving, ARaceKeepsToItsLineFlatOutAndGivesWayToNobody) {
  // The car 3 m to the right of the line from the origin to a marker 400 m along +z, heading along it at
  // 8 m/s; a traffic car crossing from the left at 8 m/s about to meet it. Three decisions a frame
  // apart: the driver sees both move, at a steady speed.
  ScriptFixture f;
  VehicleController& car = f.add<VehicleController>("Car");
  GameObject& traffic = f.object("Traffic");
  f.start();
  const Vec3 marker{0, 0, 400}, lineFrom{0, 0, 0};
  constexpr float kFrame = 1.0f / 60;
  struct Decision {
    autopilot::Driver::Controls controls;
    bool gaveWay;
  };
  // Plays the same three frames with a new driver, so the careful run leaves nothing behind for
  // the race. A null `raceFrom` asks for a careful drive; otherwise it points to the start of the
  // race line.
  auto decide = [&](const Vec3* raceFrom) {
    autopilot::Driver driver;
    autopilot::Driver::Controls c;
    for (int frame = 0; frame < 3; ++frame) {
      // Both cars are placed by hand and no engine frame runs, so the driver has only these
      // positions and kFrame to judge speed by: 8 m/s is about 0.13 m a frame. The car reaches z =
      // 12 after 1.5 s, when the traffic car is at x = 0, 3 m to its left and still closing.
      car.transform().setPosition({3, 0, 8 * kFrame * frame});
      traffic.transform().setPosition({-12 + 8 * kFrame * frame, 0, 12});
      // Each pass overwrites the controls, so the result is the third decision, made once movement
      // has been seen.
      c = driver.decide(car, marker, kFrame, false, {&traffic}, raceFrom);
    }
    return Decision{c, driver.gaveWay()};
  };
  const Decision careful = decide(nullptr), race = decide(&lineFrom);
  EXPECT_TRUE(careful.gaveWay);
  EXPECT_LT(careful.controls.pedal, 0) << "it brakes for the crossing car";
  EXPECT_FALSE(race.gaveWay);
  EXPECT_EQ(race.controls.pedal, 1) << "flat out";
  // Negative steering is to the left. The marker is 400 m off, so heading for it from 3 m aside
  // needs a turn of under half a degree; a race must close the 3 m itself and steers clearly
  // harder.
  EXPECT_LT(race.controls.steering, -0.2f) << "back to its line, on the left";
  EXPECT_GT(careful.controls.steering, race.controls.steering) << "a careful drive heads for the marker";
}

TEST(AutopilotPlay, ARunThatNeverReachesItsLevelFailsWithWhereItWaited) {
  // The runner's small test scenes have no main menu: the first menu button never shows.
  const std::filesystem::path folder = std::filesystem::path(CITYRUN_PLAYTEST_DIR) / "scenes";
  EngineOptions eo;
  eo.echoLog = false;
  Engine engine(eo);
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(readBuildList(folder, names, error)) << error;
  engine.setBuildList(names);
  engine.setSceneSource(sceneFolderSource(folder, allComponents()));

  autopilot::Options o;
  o.level = 2;
  // The awaited button never comes, so this cap is what ends the run; the message below repeats it
  // as "5.0 s".
  o.capSeconds = 5;
  std::ostringstream out;
  EXPECT_EQ(autopilot::play(engine, o, out), autopilot::kLevelFailed);
  const std::string text = out.str();
  EXPECT_NE(text.find("level 2 failed: timed out after 5.0 s"), std::string::npos) << text;
  // The report names the step it was stuck on, verb and target, so a failed run can be traced to a
  // place in the menu or route.
  EXPECT_NE(text.find("press Canvas/MainPanel/Play"), std::string::npos) << text;
  EXPECT_NE(text.find("coins 0"), std::string::npos) << text;
}

}  // namespace
}  // namespace cr::testing
