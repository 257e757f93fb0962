// The shipped gameplay scene in play, through the real physics as the autopilot plays it: a car knocks a
// walking pedestrian down, a combat move strikes a pub dancer, the waiter's round makes the dancers
// listen, and the level-10 police car, started by the instruction panel's button, catches a player who
// stands still and hunts one across the city around the buildings. Nothing here tags or builds objects
// of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "app/lib/game_scripts.h"
#include "director/Gamplay.h"
#include "engine/bullet_physics.h"
#include "engine/engine.h"
#include "engine/scene_file.h"
#include "platform/animator.h"
#include "platform/packages.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "props/EnableRagdolls.h"
#include "shell/Level_Selection.h"
#include "triggers/quenzarcarplayer.h"

namespace cr::testing {
namespace {

constexpr double kFrame = 1.0 / 60.0;

/// The gameplay scene of one level (1 to 10), loaded from the shipped files with the real physics.
class ShippedWorld {
 public:
  explicit ShippedWorld(int level) : engine_(options()) {
    engine_.setPhysics(std::make_unique<BulletPhysics>());
    const std::filesystem::path folder = CITYRUN_SCENE_DIR;
    std::vector<std::string> names;
    std::string error;
    loaded_ = readBuildList(folder, names, error);
    engine_.setBuildList(names);
    engine_.setSceneSource(sceneFolderSource(folder, allComponents()));
    Level_Selection::LevelNO = level - 1;
    loaded_ = loaded_ && engine_.loadNow("Gamplay") && Gamplay::instance.get();
  }

  bool loaded() const { return loaded_; }
  Gamplay& director() { return Gamplay::instance.require(); }
  GameObject& at(const std::string& path) {
    GameObject* o = engine_.current()->find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }

  /// Runs frames until `done` holds (checked before each frame) or `seconds` of frames have run;
  /// returns whether it held.
  bool runUntil(double seconds, const std::function<bool()>& done) {
    for (double t = 0; t < seconds; t += kFrame) {
      if (done()) return true;
      engine_.frame(kFrame);
    }
    return done();
  }
  void run(double seconds) {
    runUntil(seconds, [] { return false; });
  }

  bool logged(std::string_view text) {
    const auto& lines = engine_.log().lines();
    return std::any_of(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text == text; });
  }

  /// Puts the hero on foot at `position`, facing +z, as the physics will see it on the next step.
  void placeHero(Vec3 position) {
    Transform& t = director().Gangster1->transform();
    t.setPosition(position);
    t.setRotation(Quat(1, 0, 0, 0));
  }

 private:
  static EngineOptions options() {
    EngineOptions o;
    o.echoLog = false;
    return o;
  }
  Engine engine_;
  bool loaded_ = false;
};

const Animator& animatorOf(GameObject& o) {
  const Animator* a = o.getComponent<Animator>();
  if (!a) throw std::runtime_error("no animator on " + o.path());
  return *a;
}

bool onFoot(Gamplay& g) { return g.Gangster1->activeInHierarchy() && g.walkothings->activeInHierarchy(); }

TEST(ShippedWorldInPlay, TheCarDrivenIntoAWalkingPedestrianKnocksItDown) {
  ShippedWorld w(3);  // level 3 starts at the wheel of the car, the third group of pedestrians out
  ASSERT_TRUE(w.loaded());
  Gamplay& g = w.director();
  w.run(0.5);
  // The second of the group walks towards the third, who stands 10 m on: the car is set down between
  // them, 5 m ahead of the walker, facing it.
  GameObject& walker = w.at("WalkingPeoples3/Pedestrian2");
  auto& pedestrian = *walker.getComponent<EnableRagdolls>();
  ASSERT_TRUE(walker.activeInHierarchy());
  ASSERT_TRUE(pedestrian.AllowMoving) << "the pedestrian walks its round";
  ASSERT_FALSE(w.logged("Attacking"));

  // Driven straight at it.
  const Transform& p = walker.transform();
  Vec3 ahead = p.forward();
  ahead.y = 0;
  ahead = glm::normalize(ahead);
  GameObject& car = *g.Car;
  auto& body = *car.getComponent<RigidBody>();
  body.movePosition(Vec3{p.position().x, car.transform().position().y, p.position().z} + ahead * 5.0f);
  body.moveRotation(angleAxis(glm::degrees(std::atan2(-ahead.x, -ahead.z)), kUp));
  auto& controls = *car.getComponent<VehicleController>();
  controls.throttle = 1;
  controls.brake = 0;
  EXPECT_TRUE(w.runUntil(6, [&] { return w.logged("Attacking"); })) << "the car never struck the pedestrian";

  EXPECT_FALSE(pedestrian.AllowMoving);
  EXPECT_TRUE(walker.getComponent<RigidBody>()->isKinematic) << "its own body held while the limbs fall";
  EXPECT_FALSE(pedestrian.mainCollider->enabled());
  EXPECT_FALSE(pedestrian.ThiHGuyAnimator->enabled());
}

TEST(ShippedWorldInPlay, ACombatMoveStrikesADancerWhoReactsAndDancesAgain) {
  ShippedWorld w(1);
  ASSERT_TRUE(w.loaded());
  Gamplay& g = w.director();
  ASSERT_TRUE(w.runUntil(120, [&] { return onFoot(g); })) << "the hero never came on foot";

  GameObject& dancer = w.at("PubDancers/Dancer2");
  const Vec3 d = dancer.transform().position();
  w.placeHero(Vec3{d.x, 0, d.z - 0.9f});  // just in front of the dancer, facing it
  w.run(0.5);
  ASSERT_TRUE(dancer.activeInHierarchy()) << "the dancers come on with the hero near";
  const Animator& reacts = animatorOf(dancer);
  const int playsBefore = reacts.layers()[0].plays;
  EXPECT_EQ(reacts.current(0), "Dancing") << "standing beside a dancer strikes nothing";

  g.Flipbtn();
  EXPECT_TRUE(w.runUntil(0.3, [&] { return reacts.current(0) == "Standingreact"; })) << reacts.current(0);
  EXPECT_GT(reacts.layers()[0].plays, playsBefore);
  // The move ends by itself and takes its striking reach with it; the dancer dances on, struck once.
  w.run(1.5);
  EXPECT_EQ(animatorOf(*g.Gangster1).current(0), "Idle");
  EXPECT_EQ(reacts.current(0), "Dancing");
  const int playsAfter = reacts.layers()[0].plays;
  w.run(1.0);
  EXPECT_EQ(reacts.layers()[0].plays, playsAfter) << "no strike once the move is over";
}

TEST(ShippedWorldInPlay, TheWaitersRoundMakesADancerListen) {
  ShippedWorld w(1);
  ASSERT_TRUE(w.loaded());
  Gamplay& g = w.director();
  ASSERT_TRUE(w.runUntil(120, [&] { return onFoot(g); })) << "the hero never came on foot";
  const Vec3 pub = g.pub->transform().position();
  w.placeHero(Vec3{pub.x - 4, 0, pub.z - 4});  // at the pub, away from the dancers
  w.run(0.5);
  auto listening = [&] {
    for (const char* name : {"PubDancers/Dancer1", "PubDancers/Dancer2", "PubDancers/Dancer3"})
      if (animatorOf(w.at(name)).current(0) == "man_listen") return true;
    return false;
  };
  ASSERT_FALSE(listening()) << "no dancer listens before the waiter comes round";
  g.waiterhub();
  EXPECT_TRUE(w.runUntil(15, listening)) << "the waiter's volume never reached a dancer";
}

TEST(ShippedWorldInPlay, TheEnterButtonShowsBesideTheCarOnEitherSideAndAtItsEndsAndNotFarFromIt) {
  // Level 8 begins on foot by the player's car; level 6 by the Zemrada, after its opening.
  const struct {
    int level;
    Ref<GameObject> Gamplay::*car;
    Ref<GameObject> Gamplay::*button;
  } cars[] = {{8, &Gamplay::Car, &Gamplay::CarEnterButton}, {6, &Gamplay::Zemrada, &Gamplay::zemradadoor}};
  for (const auto& c : cars) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    ShippedWorld w(c.level);
    ASSERT_TRUE(w.loaded());
    Gamplay& g = w.director();
    if (c.level == 6) g.skip();  // the rewarded advert's reward: the opening is skipped
    ASSERT_TRUE(w.runUntil(5, [&] { return onFoot(g); }));
    const Transform& car = (g.*c.car)->transform();
    const Vec3 centre = car.position(), right = car.right(), forward = car.forward();
    // The car's box is 2 m wide and 4.5 m long; the hero stands against it, a hand's width away.
    const struct {
      const char* where;
      Vec3 offset;
      bool shown;
    } places[] = {
        {"far away", right * 12.0f, false},       {"at the left door", right * -1.6f, true},
        {"walked away", right * -12.0f, false},   {"at the right door", right * 1.6f, true},
        {"far in front", forward * 14.0f, false}, {"at the bonnet", forward * 2.9f, true},
        {"far behind", forward * -14.0f, false},  {"at the boot", forward * -2.9f, true},
    };
    for (const auto& p : places) {
      SCOPED_TRACE(p.where);
      const Vec3 at = centre + p.offset;
      w.placeHero(Vec3{at.x, 0, at.z});
      w.run(0.3);
      EXPECT_EQ((g.*c.button)->activeSelf(), p.shown);
    }
  }
}

TEST(ShippedWorldInPlay, TheHandOverFiguresStandAtTheCarWhereverItIsAndTheDriveHasItsCamera) {
  ShippedWorld w(8);  // level 8 begins on foot, the car parked at its own place
  ASSERT_TRUE(w.loaded());
  Gamplay& g = w.director();
  ASSERT_TRUE(w.runUntil(5, [&] { return onFoot(g); }));
  auto nearCar = [&](const Ref<GameObject>& figure) {
    return distance(figure->transform().position(), g.Car->transform().position());
  };
  g.CarOpenDoor();
  w.run(1);
  ASSERT_TRUE(g.Gangster2->activeInHierarchy());
  EXPECT_LT(nearCar(g.Gangster2), 2.5f) << "the get-in figure stands at the car's door";
  w.run(4);
  ASSERT_TRUE(g.driver->activeInHierarchy());
  EXPECT_LT(nearCar(g.driver), 1.0f) << "the driver sits in the car";
  EXPECT_TRUE(g.drivocam->activeInHierarchy()) << "the drive has the car camera";

  // Driven off somewhere else, the figures go with the car.
  auto& body = *g.Car->getComponent<RigidBody>();
  body.movePosition(g.Car->transform().position() + Vec3{-30, 0, 40});
  w.run(0.5);
  EXPECT_LT(nearCar(g.driver), 1.0f);
  g.carstopbtn();
  w.run(0.5);
  ASSERT_TRUE(g.Gangster3->activeInHierarchy());
  EXPECT_LT(nearCar(g.Gangster3), 2.5f) << "the get-out figure stands at the car's door";
}

/// Level 10 through its opening to the instruction panel, and the panel's button pressed.
void startTheChase(ShippedWorld& w) {
  Gamplay& g = w.director();
  ASSERT_TRUE(w.runUntil(70, [&] { return g.Instructionpanel->activeInHierarchy(); }));
  ASSERT_FALSE(g.policecar->activeSelf()) << "the opening leaves the police car off";
  g.startbtn->getComponent<Button>()->click();
  EXPECT_FALSE(g.Instructionpanel->activeSelf());
  EXPECT_TRUE(g.GameControl->activeSelf());
  EXPECT_TRUE(g.policecar->activeInHierarchy()) << "the button starts the chase as the skip does";
}

TEST(ShippedWorldInPlay, ThePoliceCarStartedByTheInstructionPanelCatchesAPlayerWhoStandsStill) {
  ShippedWorld w(10);
  ASSERT_TRUE(w.loaded());
  Gamplay& g = w.director();
  startTheChase(w);
  const Vec3 start = g.policecar->transform().position();
  EXPECT_TRUE(w.runUntil(30, [&] { return g.Levelfail10->activeSelf(); })) << "not caught in 30 s";
  EXPECT_GT(distance(g.policecar->transform().position(), start), 0) << "the police car drove";
  EXPECT_FALSE(g.EndCutsceneLevel10->activeSelf());
}

TEST(ShippedWorldInPlay, ThePoliceCarHuntsThePlayerAcrossTheCityWithoutEnteringABuilding) {
  ShippedWorld w(10);
  ASSERT_TRUE(w.loaded());
  Gamplay& g = w.director();
  startTheChase(w);
  g.quenzarcar->getComponent<quenzarcarplayer>()->maxdistance =
      1e6f;  // no escape: the chase goes on however far apart
  struct Box {
    Vec3 lo, hi;
  };
  std::vector<Box> buildings;
  for (Transform* b : w.at("City/Buildings").transform().children()) {
    const auto* c = b->gameObject().getComponent<BoxCollider>();
    ASSERT_NE(c, nullptr);
    buildings.push_back({c->worldCenter() - c->worldHalfExtents(), c->worldCenter() + c->worldHalfExtents()});
  }
  ASSERT_GT(buildings.size(), 100u);
  // The player's car waits at one place after another, each across blocks of buildings from the last;
  // it moves on when the police car comes within 25 m of it.
  const Vec3 places[] = {{-50, 0.6f, -20},   {104, 0.6f, 196},  {-196, 0.6f, 304},
                         {-304, 0.6f, -104}, {196, 0.6f, -296}, {404, 0.6f, 104}};
  auto& car = *g.quenzarcar->getComponent<RigidBody>();
  const Transform& police = g.policecar->transform();
  size_t reached = 0, inside = 0;
  for (size_t i = 1; i < std::size(places) && !g.Levelfail10->activeSelf(); ++i) {
    car.movePosition(places[i]);
    car.velocity = {0, 0, 0};
    const bool came = w.runUntil(60, [&] {
      const Vec3 p = police.position();
      for (const Box& b : buildings)
        if (p.x > b.lo.x && p.x < b.hi.x && p.z > b.lo.z && p.z < b.hi.z) ++inside;
      return g.Levelfail10->activeSelf() || distance(p, places[i]) < 25;
    });
    EXPECT_TRUE(came) << "the police car never came near " << places[i].x << ", " << places[i].z << " from "
                      << police.position().x << ", " << police.position().z;
    if (came) ++reached;
  }
  EXPECT_EQ(inside, 0u) << "frames the police car stood inside a building's box";
  EXPECT_GE(reached, 3u);
}

TEST(ShippedWorldInPlay, WalkingPedestriansStayUprightOnTheGroundAndOnTheirRouteInEveryLevel) {
  // With no input for ten minutes of play (over twenty rounds of the longest walk), every pedestrian that is
  // still walking is on the ground it started on, upright, on the line of its first facing and within
  // its far limit. Pedestrians bump into each other at the ends of their rounds.
  constexpr double kSeconds = 600;
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    ShippedWorld w(level);
    ASSERT_TRUE(w.loaded());
    struct Walker {
      GameObject* body;
      const EnableRagdolls* walk;
      Vec3 start, along;
    };
    std::vector<Walker> walkers;
    for (int group = 1; group <= 10; ++group)
      for (int n = 1; n <= 3; ++n) {
        GameObject& o = w.at("WalkingPeoples" + std::to_string(group) + "/Pedestrian" + std::to_string(n));
        Vec3 along = o.transform().forward();
        along.y = 0;
        walkers.push_back(
            {&o, o.getComponent<EnableRagdolls>(), o.transform().position(), glm::normalize(along)});
      }
    int checked = 0;
    float worstHeight = 0, worstTilt = 0, worstAside = 0, worstBeyond = 0;
    for (double t = 0; t < kSeconds; t += 1) {
      w.run(1);
      for (const Walker& p : walkers) {
        if (!p.body->activeInHierarchy() || !p.walk->AllowMoving) continue;
        ++checked;
        const Transform& tr = p.body->transform();
        const Vec3 from = tr.position() - p.start;
        const float along = glm::dot(from, p.along);
        worstHeight = std::max(worstHeight, std::fabs(from.y));
        worstTilt = std::max(worstTilt, glm::degrees(std::acos(std::clamp(tr.up().y, -1.0f, 1.0f))));
        worstAside = std::max(worstAside, glm::length(from - p.along * along - Vec3{0, from.y, 0}));
        worstBeyond = std::max(worstBeyond, std::fabs(along) - p.walk->distanceToMove);
      }
    }
    if (checked == 0) continue;  // no group walks in this level
    EXPECT_LT(worstHeight, 0.05f);
    EXPECT_LT(worstTilt, 1.0f);
    EXPECT_LT(worstAside, 0.1f);
    EXPECT_LT(worstBeyond, 0.5f);
  }
}

}  // namespace
}  // namespace cr::testing
