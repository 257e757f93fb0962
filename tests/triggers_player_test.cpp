// The player trigger script: its door rows, its mission rows into the level director, the pub arrival
// that runs as its own sequence, and the Nathaliyan gate closing on entry and opening on leaving.

#include <gtest/gtest.h>

#include <functional>

#include "engine/bullet_physics.h"
#include "tests/triggers_fixture.h"
#include "triggers/Player.h"
#include "triggers/zemradaplayer.h"

namespace cr {
namespace {

using testing::TriggerScene;

class PlayerTriggers : public ::testing::Test {
 protected:
  PlayerTriggers() {
    TriggerScene::door(ownDoor, {}, {"GangsterHousedooropen", "GangsterHousedooropeninnerside"});
    player.MainDoor = &ownDoor;
    s.f.start();
  }
  void enter(GameObject& volume) { sendTriggerEnter(player.gameObject(), volume); }

  TriggerScene s;
  GameObject& ownDoor = s.f.object("GangsterHouseDoor");
  Player& player = s.f.add<Player>("PlayerCar");
};

// What a row must leave behind: the volume's flag, the door state on its layer, the director's sequence.
struct Row {
  const char* tag;
  bool volumeOn;           // the volume's own flag after the row
  const char* door;        // a director field, "own" for the script's MainDoor, nullptr for none
  const char* state;       // the state the door then plays
  int layer;               // where it plays (the other layer stays "Idle")
  const char* sequenceOn;  // an object the started sequence's first step switches on, or nullptr
};

TEST_F(PlayerTriggers, EachTagRunsItsOwnRow) {
  const Row rows[] = {
      {"Gate", true, "own", "GangsterHousedooropen", 1, nullptr},
      {"villahouseDoor", true, "VillaHouseDoor", "GangsterHousedooropen", 0, nullptr},
      {"inopeningdoor", true, "own", "GangsterHousedooropeninnerside", 1, nullptr},
      {"VillahouseDoor2", true, "VillaHouseDoor", "GangsterHousedooropeninnerside", 0, nullptr},
      {"KIdnapersLevel2", false, nullptr, nullptr, 0, "CutSceneEndLevel2"},
      {"Nathalyanhouse", false, nullptr, nullptr, 0, "NathaliyanhousecutScene"},
      {"NathlayingHouseDoor", true, "NathalyainHouseDoor", "MainGAteBusniessManHouseClose", 0, nullptr},
      {"BrenlowHousecube", true, nullptr, nullptr, 0, "lighting"},
      {"CubeLevel8brenlowhouse", false, nullptr, nullptr, 0, "cubemidlevel8"},
      {"EndCutsceneLevel8", false, nullptr, nullptr, 0, "EndCutsceneLevel8things"},
      {"4thCubepicklevel9", false, nullptr, nullptr, 0, "PersonsLevel9pickscene[3]"},
      {"4thcubedroplevel9", false, nullptr, nullptr, 0, "personsleve9ldropscene[3]"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.tag);
    TriggerScene fresh;
    GameObject& door = fresh.f.object("GangsterHouseDoor");
    TriggerScene::door(door, {}, {"GangsterHousedooropen", "GangsterHousedooropeninnerside"});
    Player& p = fresh.f.add<Player>("PlayerCar");
    p.MainDoor = &door;
    fresh.f.start();
    const size_t before = fresh.g.runningSequences();
    GameObject& v = fresh.volume(r.tag);
    sendTriggerEnter(p.gameObject(), v);

    EXPECT_EQ(v.activeSelf(), r.volumeOn);
    if (r.door) {
      GameObject& d = std::string(r.door) == "own" ? door : fresh.obj(r.door);
      EXPECT_EQ(TriggerScene::layer(d, r.layer).current, r.state);
      EXPECT_EQ(TriggerScene::layer(d, 1 - r.layer).current, "Idle");
    }
    if (r.sequenceOn) {
      EXPECT_TRUE(fresh.on(r.sequenceOn));
      EXPECT_EQ(fresh.g.runningSequences(), before + 1);
    } else {
      EXPECT_EQ(fresh.g.runningSequences(), before);
    }
    EXPECT_EQ(fresh.f.logCount(LogLevel::Info, "Printer"), std::string(r.tag) == "Gate" ? 1u : 0u);
    EXPECT_TRUE(fresh.f.errors().empty()) << ::testing::PrintToString(fresh.f.errors());
  }
}

TEST_F(PlayerTriggers, UnknownMissingAndMiscasedTagsDoNothing) {
  for (const char* tag : {"", "Untagged", "gate", "PUBCUBE", "Gate ", "Zemradacube", "policecar"}) {
    SCOPED_TRACE(tag);
    GameObject& v = s.volume(tag);
    const size_t before = s.g.runningSequences();
    enter(v);
    sendTriggerExit(player.gameObject(), v);
    EXPECT_TRUE(v.activeSelf());
    EXPECT_EQ(s.g.runningSequences(), before);
    EXPECT_EQ(player.runningSequences(), 0u);
    for (const char* d : {"VillaHouseDoor", "NathalyainHouseDoor"})
      for (int l : {0, 1}) EXPECT_EQ(TriggerScene::layer(s.obj(d), l).current, "Idle") << d;
    EXPECT_EQ(TriggerScene::layer(ownDoor, 1).current, "Idle");
  }
  EXPECT_EQ(s.f.logCount(LogLevel::Info, "Printer"), 0u);
  EXPECT_TRUE(s.f.errors().empty());
}

TEST_F(PlayerTriggers, DoorVolumesStayOnAndReplayTheirStateFromTheStartOnEveryEntry) {
  GameObject& gate = s.volume("Gate");
  enter(gate);
  s.f.advance(0.5);
  const Animator::Layer& upper = TriggerScene::layer(ownDoor, 1);
  s.f.advance(0.5);
  ASSERT_GT(upper.stateTime, 0.4);
  enter(gate);
  EXPECT_EQ(upper.plays, 2);
  EXPECT_EQ(upper.stateTime, 0);
  EXPECT_EQ(s.f.logCount(LogLevel::Info, "Printer"), 2u);
  EXPECT_TRUE(gate.activeSelf());
}

TEST_F(PlayerTriggers, TheInnerDoorRowUsesTheMostRecentPlayersDoor) {
  GameObject& laterDoor = s.f.object("LaterDoor");
  TriggerScene::door(laterDoor, {}, {"GangsterHousedooropeninnerside"});
  Player& later = s.f.add<Player>("LaterCar");
  later.MainDoor = &laterDoor;
  s.f.frames(1);  // the later script starts and becomes the instance
  ASSERT_EQ(Player::instance.get(), &later);
  enter(s.volume("inopeningdoor"));
  EXPECT_EQ(TriggerScene::layer(laterDoor, 1).current, "GangsterHousedooropeninnerside");
  EXPECT_EQ(TriggerScene::layer(ownDoor, 1).current, "Idle");
}

TEST_F(PlayerTriggers, TheHouseVolumeStaysOnAndEachEntryStartsAnotherArrival) {
  GameObject& cube = s.volume("BrenlowHousecube");
  const size_t before = s.g.runningSequences();
  enter(cube);
  s.f.advance(0.1);
  enter(cube);
  EXPECT_TRUE(cube.activeSelf());
  EXPECT_EQ(s.g.runningSequences(), before + 2);
}

// The pub arrival waits 1 s and then puts the hero down at the pub, switching cubelevel1 on.
TEST_F(PlayerTriggers, ThePubArrivalIsThePlayersOwnSequence) {
  GameObject& cube = s.volume("pubcube");
  const size_t directors = s.g.runningSequences();
  enter(cube);
  EXPECT_FALSE(cube.activeSelf());
  EXPECT_TRUE(s.on("blackimg"));
  EXPECT_EQ(player.runningSequences(), 1u);
  EXPECT_EQ(s.g.runningSequences(), directors);

  s.g.stopAllSequences();  // as the skip and the level ends do
  EXPECT_EQ(player.runningSequences(), 1u);
  s.f.advance(0.95);
  EXPECT_FALSE(s.on("cubelevel1"));
  s.f.advance(0.1);
  EXPECT_TRUE(s.on("cubelevel1"));
  EXPECT_FALSE(s.on("blackimg"));
  EXPECT_EQ(player.runningSequences(), 0u);
}

TEST_F(PlayerTriggers, SwitchingThePlayersObjectOffEndsThePubArrival) {
  enter(s.volume("pubcube"));
  ASSERT_EQ(player.runningSequences(), 1u);
  s.f.advance(0.5);
  player.gameObject().setActive(false);
  EXPECT_EQ(player.runningSequences(), 0u);
  s.f.advance(1);
  EXPECT_FALSE(s.on("cubelevel1"));
  EXPECT_TRUE(s.on("blackimg"));  // the first step stands; the second never runs
}

TEST_F(PlayerTriggers, OnlyTheNathaliyanGateVolumePlaysOnLeaving) {
  const Animator::Layer& gate = TriggerScene::layer(s.obj("NathalyainHouseDoor"), 0);
  for (const char* tag : {"Gate", "villahouseDoor", "BrenlowHousecube", "Nathalyanhouse", ""})
    sendTriggerExit(player.gameObject(), s.volume(tag));
  EXPECT_EQ(gate.plays, 0);
  GameObject& v = s.volume("NathlayingHouseDoor");
  enter(v);
  EXPECT_EQ(gate.current, "MainGAteBusniessManHouseClose");
  sendTriggerExit(player.gameObject(), v);
  EXPECT_EQ(gate.current, "MainGAteBusniessManHouseOpen");
  EXPECT_TRUE(v.activeSelf());
}

TEST_F(PlayerTriggers, TheInstanceIsTheStartedScriptAndAGoneSceneLeavesItAbsent) {
  EXPECT_EQ(Player::instance.get(), &player);
  s.f.engine.setSceneSource([](const std::string&) -> std::optional<SceneSource> {
    return SceneSource([](Scene&, std::string&) { return true; });
  });
  s.f.engine.scenes().load("Other");
  s.f.frames(1);
  EXPECT_TRUE(Player::instance.wasAssigned());
  EXPECT_EQ(Player::instance.get(), nullptr);
}

// With real physics: the car driving through the gate volume closes it on entry and opens it on
// leaving; once the boss's car has switched the volume off, the player's car no longer moves the gate.
TEST(NathaliyanGate, ClosesOnEnteringOpensOnLeavingUntilTheBossCarSwitchesItOff) {
  TriggerScene s;
  s.f.engine.setPhysics(std::make_unique<BulletPhysics>());
  GameObject& gateVolume = s.f.object("GateVolume");
  gateVolume.setTag("NathlayingHouseDoor");
  gateVolume.transform().setPosition({0, 0, 10});
  BoxCollider& box = gateVolume.addComponent<BoxCollider>();
  box.size = {2, 2, 2};
  box.isTrigger = true;
  auto car = [&](const char* name) -> GameObject& {
    GameObject& c = s.f.object(name);
    c.transform().setPosition({-40, 0, 10});
    c.addComponent<RigidBody>().isKinematic = true;
    c.addComponent<BoxCollider>().size = {1, 1, 1};
    return c;
  };
  GameObject& playerCar = car("PlayerCar");
  playerCar.addComponent<Player>();
  GameObject& bossCar = car("BossCar");
  bossCar.addComponent<zemradaplayer>();
  s.f.start();
  const Animator::Layer& gate = TriggerScene::layer(s.obj("NathalyainHouseDoor"), 0);
  // Drives a car through the volume along x and back out of the way, noting each change of the gate.
  auto driveThrough = [&](GameObject& c) {
    std::vector<std::string> seen{gate.current};
    for (float x = -4; x <= 4; x += 0.5f) {
      c.transform().setPosition({x, 0, 10});
      s.f.frames(1);
      if (seen.back() != gate.current) seen.push_back(gate.current);
    }
    c.transform().setPosition({-40, 0, 10});
    s.f.frames(1);
    return seen;
  };

  EXPECT_EQ(driveThrough(playerCar), (std::vector<std::string>{"Idle", "MainGAteBusniessManHouseClose",
                                                               "MainGAteBusniessManHouseOpen"}));
  EXPECT_EQ(gate.plays, 2);
  EXPECT_TRUE(gateVolume.activeSelf());

  EXPECT_EQ(driveThrough(bossCar),
            (std::vector<std::string>{"MainGAteBusniessManHouseOpen", "MainGAteBusniessManHouseClose"}));
  EXPECT_FALSE(gateVolume.activeSelf());
  EXPECT_EQ(driveThrough(playerCar), (std::vector<std::string>{"MainGAteBusniessManHouseClose"}));
  EXPECT_EQ(gate.plays, 3);
  EXPECT_TRUE(s.f.errors().empty()) << ::testing::PrintToString(s.f.errors());
}

}  // namespace
}  // namespace cr
