// The HUD: which objective is current, what every level shows at each of its steps, the speed readout,
// the map's projection, and when the HUD is drawn over the shipped gameplay scene in a window.

#include "app/window/hud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/lib/autopilot.h"
#include "app/lib/game_scripts.h"
#include "app/window/adverts.h"
#include "app/window/frame_view.h"
#include "app/window/window.h"
#include "director/Gamplay.h"
#include "engine/bullet_physics.h"
#include "engine/engine.h"
#include "engine/scene_file.h"
#include "platform/objective.h"
#include "platform/packages.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "shell/Level_Selection.h"
#include "tests/support/fixture.h"
#include "tests/support/shipped_scenes.h"
#include "tests/window/gathered.h"
#include "tests/window/window_fixture.h"

namespace cr::testing {
namespace {

// ---- the current objective ----

struct Entry {
  const char* name;
  int step;
  const char* control = "";
  const char* leadsTo = "";
  bool on = true;       // the objective's object active
  bool enabled = true;  // the component enabled
  bool done = false;    // its doneWhenOn object switched on
};

struct ChoiceCase {
  const char* what;
  std::vector<Entry> objectives;  // in hierarchy order
  bool driving;
  const char* expected;  // the name of the current objective's object; "" for none
};

TEST(CurrentObjective, IsTheLowestOpenStepThatFitsOrTheWayToIt) {
  const ChoiceCase cases[] = {
      {"the lowest step wins", {{"later", 1, "foot"}, {"first", 0, "foot"}}, false, "first"},
      {"equal steps: the first in hierarchy order", {{"a", 0}, {"b", 0}}, true, "a"},
      {"at the goal's step the one that fits", {{"drive", 0, "car"}, {"walk", 0, "foot"}}, false, "walk"},
      {"no control named fits both", {{"any", 0}}, true, "any"},
      {"a switched-off volume is closed",
       {{"gone", 0, "foot", "", false}, {"next", 1, "foot"}},
       false,
       "next"},
      {"a disabled objective is closed", {{"off", 0, "foot", "", true, false}, {"next", 1}}, false, "next"},
      {"met once its prop is on", {{"met", 0, "foot", "", true, true, true}, {"next", 1}}, false, "next"},
      {"a goal at the wheel, on foot: the way to the car, not the later walk",
       {{"drive there", 0, "car"}, {"walk in", 1, "foot"}, {"get in", 9, "foot", "car"}},
       false,
       "get in"},
      {"a goal at the wheel with no way open: the goal itself",
       {{"drive there", 0, "car"}, {"walk in", 1, "foot"}},
       false,
       "drive there"},
      {"a way that leads elsewhere is no way",
       {{"drive there", 0, "car"}, {"get out", 5, "foot", "foot"}},
       false,
       "drive there"},
      {"a way to what the player already has counts for nothing",
       {{"get in", 0, "foot", "car"}, {"pick up", 1, "car"}},
       true,
       "pick up"},
      {"nothing open", {{"gone", 0, "", "", false}}, false, ""},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptFixture f;
    f.engine.beginScene("Test");
    GameObject& prop = f.object("prop");
    for (const Entry& s : c.objectives) {
      Objective& o = f.add<Objective>(s.name);
      o.step = s.step;
      o.control = s.control;
      o.leadsTo = s.leadsTo;
      o.text = s.name;
      o.setEnabled(s.enabled);
      if (s.done) o.doneWhenOn = Ref<GameObject>(&prop);
      o.gameObject().setActive(s.on);
    }
    f.start();
    const std::vector<Ref<Objective>> all = gatherObjectives(f.scene());
    ASSERT_EQ(all.size(), c.objectives.size());
    const Objective* current = currentObjective(all, c.driving);
    EXPECT_EQ(current ? current->gameObject().name() : std::string(), c.expected);
  }
}

TEST(ShippedObjectives, SayWhatToDoAndSitOnTheVolumesTheyMark) {
  ScriptFixture f;
  Scene& scene = f.engine.beginScene("Gamplay");
  std::string error;
  ASSERT_TRUE(loadSceneFile(scene, CITYRUN_SCENE_DIR, "Gamplay", allComponents(), error)) << error;
  const std::vector<Ref<Objective>> all = gatherObjectives(scene);
  ASSERT_GE(all.size(), 20u);
  auto oneOf = [](const std::string& s) { return s.empty() || s == "car" || s == "foot"; };
  for (const Ref<Objective>& r : all) {
    const Objective& o = *r.get();
    SCOPED_TRACE(o.gameObject().name());
    EXPECT_FALSE(o.text.empty());
    EXPECT_LE(o.text.size(), 48u);  // one line of the plate at the reference size
    EXPECT_TRUE(oneOf(o.control)) << o.control;
    EXPECT_TRUE(oneOf(o.leadsTo)) << o.leadsTo;
    if (!o.marker) continue;
    // A place to reach is a trigger volume.
    const Collider* volume = o.gameObject().getComponent<Collider>();
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->isTrigger);
  }
}

// ---- every level's objectives, played by the autopilot through the real physics ----

struct LevelObjectives {
  int level;
  std::vector<std::string> shown;  // the objective lines in play, in the order they come
  bool lose = false;               // the route that skips the opening and loses the level
};

const LevelObjectives kLevels[] = {
    {1,
     {"Get into the car", "Drive to the pub", "Walk in through the pub door", "Talk to the waiter",
      "Meet the boss's man at the back table"}},
    {2, {"Get into the car", "Drive north to the villa"}},
    {3, {"Drive Nathaliyan home to her gate"}},
    {4, {"Get into the car", "Drive home to Brenlow's house", "Walk into the house"}},
    {5,
     {"Get into the Zemrada", "Pick up the first man of the crew", "Pick up the second man",
      "Drive the crew to the bank"}},
    {6, {"Get into the Zemrada", "Chase down the thief"}},
    {7, {"Drive to Nathaliyan's gate"}},
    {8,
     {"Get into the car", "Drive to Brenlow's house", "Go inside and pack",
      "Take the road north out of the city"}},
    {9, {"Get into the car", "Pick up the passenger at the shelter", "Drive the passenger to the drop-off"}},
    {10, {"Lose the police car: get far ahead of it"}},
    {10, {"Lose the police car: get far ahead of it"}, true},
};

void PrintTo(const LevelObjectives& l, std::ostream* os) {
  *os << "level " << l.level << (l.lose ? " lost" : "");
}

class LevelWalkthrough : public ::testing::TestWithParam<LevelObjectives> {};

TEST_P(LevelWalkthrough, ShowsAnObjectiveAtEveryStepOfPlayInTheStorysOrder) {
  const LevelObjectives& expected = GetParam();
  EngineOptions eo;
  eo.echoLog = false;
  eo.seed = 1;
  Engine engine(eo);
  useShippedScenes(engine);

  // Each frame, before physics (where a window reads its input), what the HUD would show.
  Hud hud;
  Gathered gathered(engine);
  Ref<Gamplay> gatheredFor;
  std::vector<Ref<Objective>> objectives;
  std::vector<std::string> shown;
  std::vector<std::string> problems;
  int framesInPlay = 0;
  engine.setBeforePhysics([&] {
    Scene* scene = engine.current();
    Gamplay* director = Gamplay::instance.get();
    if (!scene || !director || &director->gameObject().scene() != scene) return;
    if (gatheredFor.get() != director) {
      gatheredFor = Gamplay::instance;
      objectives = gatherObjectives(*scene);
    }
    // The player closes the level-10 instruction panel, as its close button does.
    if (GameObject* panel = director->Instructionpanel.get(); panel && panel->activeSelf())
      panel->setActive(false);
    const FrameView& game = gathered(*scene);
    if (hud.hiddenBecause(game)) return;
    ++framesInPlay;
    const Controlled c = game.controlled;
    const Objective* o = currentObjective(objectives, c.kind == Controlled::Kind::Car);
    if (!o || o->text.empty()) {
      problems.push_back("no objective in play frame " + std::to_string(framesInPlay) + ", controlling " +
                         c.body->name());
      return;
    }
    if (shown.empty() || shown.back() != o->text) shown.push_back(o->text);
  });
  autopilot::Options options;
  options.level = expected.level;
  options.lose = expected.lose;
  std::ostringstream out;
  ASSERT_EQ(autopilot::play(engine, options, out), autopilot::kLevelEnded) << out.str();
  EXPECT_GT(framesInPlay, 60);
  EXPECT_EQ(problems, std::vector<std::string>{});
  EXPECT_EQ(shown, expected.shown);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelWalkthrough, ::testing::ValuesIn(kLevels));

// ---- the speed readout and the map ----

TEST(HudSpeed, ReadsWholeKmhForwardOrBackAndNothingForANonNumber) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float kmh;
    const char* text;
  } cases[] = {
      {0, "0 km/h"},        {-0.0f, "0 km/h"},   {0.49f, "0 km/h"},
      {42.5f, "43 km/h"},   {-17.2f, "17 km/h"},  // reversing reads as speed, not a minus sign
      {998.6f, "999 km/h"}, {5e9f, "999 km/h"},   // a blown-up simulation cannot overflow the readout
      {std::nanf(""), ""},  {inf, ""},           {-inf, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kmh);
    EXPECT_EQ(Hud::speedText(c.kmh), c.text);
  }
}

TEST(HudDistance, ReadsMetresThenTensThenKilometresAndNothingForANonNumber) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float metres;
    const char* text;
  } cases[] = {
      {0, "0 m"},          {7.4f, "7 m"},      {99.4f, "99 m"},   {99.5f, "100 m"},
      {123, "120 m"},      {125.1f, "130 m"},  {994.9f, "990 m"}, {995, "1.0 km"},
      {1449, "1.4 km"},    {12345, "12.3 km"}, {-40, "40 m"},  // a distance has no sign
      {std::nanf(""), ""}, {inf, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.metres);
    EXPECT_EQ(Hud::distanceText(c.metres), c.text);
  }
}

TEST(HudMap, ProjectsTheGroundAroundThePlayerWithTheViewsHeadingUp) {
  MapProjection map;
  map.centreX = 116;
  map.centreY = 236;
  map.halfSide = 100;
  map.pixelsPerMetre = 0.5f;
  map.playerX = 10;
  map.playerZ = 20;
  const struct {
    const char* what;
    float upX, upZ;
    float x, z;    // world
    float px, py;  // window
  } cases[] = {
      {"the player is the centre", 0, 1, 10, 20, 116, 236},
      {"facing +z: ahead is up", 0, 1, 10, 60, 116, 216},
      {"facing +z: +x is right", 0, 1, 50, 20, 136, 236},
      {"facing +x: ahead is up", 1, 0, 50, 20, 116, 216},
      {"facing +x: -z is right", 1, 0, 10, -20, 136, 236},
      {"facing -z: +x is left", 0, -1, 50, 20, 96, 236},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    map.upX = c.upX;
    map.upZ = c.upZ;
    const MapProjection::Point p = map.toWindow(c.x, c.z);
    EXPECT_NEAR(p.x, c.px, 1e-3);
    EXPECT_NEAR(p.y, c.py, 1e-3);
  }

  // North is marked on the rim, the way +z lies from the player as the map is turned.
  const struct {
    const char* what;
    float upX, upZ;
    float px, py;  // window
  } north[] = {
      {"facing north: at the top", 0, 1, 116, 236 - 90},
      {"facing east: on the left", 1, 0, 116 - 90, 236},
      {"facing south: at the bottom", 0, -1, 116, 236 + 90},
      {"facing west: on the right", -1, 0, 116 + 90, 236},
  };
  for (const auto& c : north) {
    SCOPED_TRACE(c.what);
    map.upX = c.upX;
    map.upZ = c.upZ;
    const MapProjection::Point n = map.northOnRim(10);
    EXPECT_NEAR(n.x, c.px, 1e-2);
    EXPECT_NEAR(n.y, c.py, 1e-2);
  }
  map.upX = 0;
  map.upZ = 1;

  // A place beyond the edge is shown on the rim, on the line from the centre towards it.
  map.upX = 0;
  map.upZ = 1;
  const MapProjection::Point far = map.toWindow(10 + 1000, 20 + 500);  // 500 px right, 250 px up
  EXPECT_FALSE(map.inside(far, 9));
  const MapProjection::Point rim = map.onRim(far, 9);
  EXPECT_NEAR(rim.x, 116 + 91, 1e-3);
  EXPECT_NEAR(rim.y, 236 - 45.5f, 1e-3);
  const MapProjection::Point near = map.toWindow(30, 40);
  EXPECT_TRUE(map.inside(near, 9));
  EXPECT_NEAR(map.onRim(near, 9).x, near.x, 1e-6);
}

// ---- the HUD over the shipped gameplay scene ----

/// The shipped game in a window, started straight into the gameplay scene of one level.
class HudWindow : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  void open(int levelNumber, int width = 1280, int height = 720) {
    useShippedScenes(engine);
    Level_Selection::LevelNO = levelNumber - 1;
    ASSERT_TRUE(engine.loadNow("Gamplay"));
    WindowOptions options;
    options.width = width;
    options.height = height;
    options.sound = false;
    options.vsync = false;
    options.drawWorld = drawWorldForShots("CITYRUN_HUD_SHOTS");
    session = std::make_unique<WindowSession>(engine, options);
    ASSERT_TRUE(session->ok()) << session->error();
    director = Gamplay::instance.get();
    ASSERT_NE(director, nullptr);
  }
  void TearDown() override {
    session.reset();
    Level_Selection::LevelNO = 0;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) session->frame(kFrame);
  }
  const HudFrame& hud() { return session->hud().last(); }

  Engine engine{ScriptFixture::quietOptions()};
  std::unique_ptr<WindowSession> session;
  Gamplay* director = nullptr;
};

TEST_F(HudWindow, AtTheWheelShowsSpeedMapAndObjectiveAndHidesThemUnderPanelsAndCutScenes) {
  open(3);  // level 3 starts at the wheel
  frames(3);
  ASSERT_TRUE(hud().drawn);
  EXPECT_EQ(hud().objective, "Drive Nathaliyan home to her gate");
  EXPECT_EQ(hud().speed, "0 km/h");
  EXPECT_GT(hud().roadSegments, 0u);
  EXPECT_TRUE(hud().marker);
  // The map in its reference rect (16, 136, 200, 200), placed as the interface placed the reference
  // screen (clear of the banner level 3 shows).
  const UiPlacement& place = session->ui().lastLayout().placement;
  EXPECT_FLOAT_EQ(hud().mapCentreX, place.x(116));
  EXPECT_FLOAT_EQ(hud().mapCentreY, place.y(236));
  ASSERT_TRUE(hud().north) << "the map shows north";
  EXPECT_GE(hud().northX, place.x(16));
  EXPECT_LE(hud().northX, place.x(216));
  EXPECT_GE(hud().northY, place.y(136));
  EXPECT_LE(hud().northY, place.y(336));
  EXPECT_LT(place.y(336), static_cast<float>(session->height()) - AdvertOverlay::stripHeight(720))
      << "the map stays above the bottom banner";

  // 10 m/s along the car's heading reads as 36 km/h (the next physics step slows it a little).
  GameObject& car = *director->Car.get();
  car.getComponent<RigidBody>()->velocity = car.transform().forward() * 10.0f;
  frames(1);
  const std::string speed = hud().speed;
  EXPECT_TRUE(speed == "36 km/h" || speed == "35 km/h") << speed;

  // Far from the goal (Nathaliyan's gate, west of the start), its place is shown on the map's rim,
  // inside the map's plate, on the side it lies.
  car.getComponent<RigidBody>()->movePosition(Vec3{400, 0.5f, -10});
  frames(2);
  ASSERT_TRUE(hud().marker);
  EXPECT_TRUE(hud().markerOnRim);
  EXPECT_GE(hud().markerX, 16);
  EXPECT_LE(hud().markerX, 216);
  EXPECT_GE(hud().markerY, 136);
  EXPECT_LE(hud().markerY, 336);
  if (const char* shots = std::getenv("CITYRUN_HUD_SHOTS"))
    session->saveScreenshot(std::string(shots) + "/rim.png");

  // A panel over the play hides the whole HUD; closing it brings the HUD back.
  for (GameObject* panel : {director->Pausepanel.get(), director->WinPanel.get(), director->failpanel.get(),
                            director->Loading.get()}) {
    SCOPED_TRACE(panel->name());
    panel->setActive(true);
    frames(1);
    EXPECT_FALSE(hud().drawn);
    EXPECT_EQ(hud().objective, "");
    panel->setActive(false);
    frames(1);
    EXPECT_TRUE(hud().drawn);
  }
  engine.time().setTimeScale(0);
  frames(1);
  EXPECT_FALSE(hud().drawn);
  engine.time().setTimeScale(1);

  // The house cut-scene ends the level: no HUD from its first step to the win panel.
  director->HomeNathaliyan();
  frames(1);
  EXPECT_FALSE(hud().drawn);
  EXPECT_STREQ(session->hud().hiddenBecause(session->frameView()), "cut-scene");
}

TEST_F(HudWindow, TheGoalsDistanceAndTheWayThereFollowThePlayerAndTheWayIsFoundAgainOnlyWhenLeft) {
  open(3);  // at the wheel; the goal is Nathaliyan's gate at (-88, 0, 0)
  frames(3);
  ASSERT_TRUE(hud().drawn);
  const FrameView& game = session->frameView();
  ASSERT_NE(game.goal.objective, nullptr);
  EXPECT_EQ(game.goal.objective->text, "Drive Nathaliyan home to her gate");
  EXPECT_EQ(game.goal.at, (Vec3{-88, 0, 0}));
  GameObject& car = *director->Car.get();
  const Vec3 at = car.transform().position();
  EXPECT_EQ(hud().distance, Hud::distanceText(std::hypot(at.x + 88, at.z)));
  const auto drawn = [&](const std::string& text) {
    return std::count_if(hud().texts.begin(), hud().texts.end(),
                         [&](const HudFrame::Text& t) { return t.text == text; });
  };
  EXPECT_EQ(drawn(hud().distance), 1) << "the distance is drawn beside the objective, on its plate";
  EXPECT_GT(hud().routeSegments, 0u);
  const std::vector<GroundPoint>& way = session->hud().route();
  ASSERT_GE(way.size(), 3u);
  EXPECT_NEAR(way.back().x, -88, 1e-3);
  EXPECT_NEAR(way.back().z, 0, 1e-3);
  const size_t searched = session->hud().routeSearches();
  frames(30);
  EXPECT_EQ(session->hud().routeSearches(), searched) << "not searched every frame";

  // Driven far east, off the way: a new distance (488 m east, 10 m south of the gate) and a new way.
  car.getComponent<RigidBody>()->movePosition(Vec3{400, 0.5f, -10});
  frames(2);
  EXPECT_EQ(hud().distance, "490 m");
  EXPECT_EQ(session->hud().routeSearches(), searched + 1);
  EXPECT_NEAR(session->hud().route().front().x, 400, 2);

  // Under a panel there is no beacon over the goal; in play there is one, at the goal.
  EXPECT_TRUE(game.render.beacon);
  EXPECT_EQ(game.render.beaconAt, (Vec3{-88, 0, 0}));
  director->Pausepanel->setActive(true);
  frames(1);
  EXPECT_FALSE(session->frameView().render.beacon);
  EXPECT_EQ(hud().distance, "");
  director->Pausepanel->setActive(false);
  frames(1);
  EXPECT_TRUE(session->frameView().render.beacon);
}

TEST_F(HudWindow, OnFootShowsTheMapAndObjectiveButNoSpeedScaledToTheWindow) {
  // The map's centre is (116, 236) of the reference screen, which the interface scales and centres in
  // the part of the window the shown banners leave; the map (200 reference pixels across) stays inside
  // that part.
  for (const auto& size : {std::pair{1920, 1080}, std::pair{800, 600}}) {
    SCOPED_TRACE(size.first);
    open(8, size.first, size.second);  // level 8 starts on foot, with no opening
    frames(3);
    ASSERT_TRUE(hud().drawn);
    EXPECT_EQ(hud().objective, "Get into the car");
    EXPECT_EQ(hud().speed, "");
    EXPECT_TRUE(hud().marker);
    const UiLayout& layout = session->ui().lastLayout();
    const UiPlacement& place = layout.placement;
    EXPECT_FLOAT_EQ(hud().mapCentreX, place.x(116));
    EXPECT_FLOAT_EQ(hud().mapCentreY, place.y(236));
    const ScreenRect map{place.x(16), place.y(136), 200 * place.scale, 200 * place.scale};
    EXPECT_GE(map.x, 0);
    EXPECT_LE(map.right(), static_cast<float>(size.first));
    for (const ScreenRect& banner : layout.banners) EXPECT_FALSE(map.overlaps(banner));
    EXPECT_GT(place.scale, 0.9f * std::min(size.first / 1280.0f, size.second / 720.0f))
        << "the map scales with the window";
    session.reset();
  }
}

TEST_F(HudWindow, ASkippedOpeningLeavesTheHudInPlayThoughItsButtonsStayUp) {
  open(1);
  frames(3);
  EXPECT_FALSE(hud().drawn);
  director->skip();  // the rewarded advert's callback; the skip leaves skipbtn and doublesppedbtn on
  frames(3);
  ASSERT_TRUE(director->skipbtn->activeSelf());
  EXPECT_TRUE(hud().drawn);
  EXPECT_EQ(hud().objective, "Get into the car");
}

TEST_F(HudWindow, AnOpeningCutSceneShowsNoHud) {
  open(1);  // level 1 opens with a cut-scene, the driving layers still on from the scene's start
  frames(3);
  EXPECT_FALSE(hud().drawn);
  EXPECT_STREQ(session->hud().hiddenBecause(session->frameView()), "cut-scene");
}

TEST_F(HudWindow, AOnePixelWindowKeepsTheHudInsideIt) {
  open(3, 1, 1);
  frames(3);
  ASSERT_TRUE(hud().drawn);
  EXPECT_GE(hud().mapCentreX, 0);
  EXPECT_LE(hud().mapCentreX, 1);
  EXPECT_GE(hud().mapCentreY, 0);
  EXPECT_LE(hud().mapCentreY, 1);
}

}  // namespace
}  // namespace cr::testing
