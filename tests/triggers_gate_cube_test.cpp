// The house gate that opens the house door for the player, and the car cube that shows the enter-car
// button while the player stands beside the car.

#include <gtest/gtest.h>

#include "tests/triggers_fixture.h"
#include "triggers/CubeScript.h"
#include "triggers/MainGate.h"

namespace cr {
namespace {

using testing::TriggerScene;

TEST(MainGateTrigger, EveryPlayerEntryReplaysTheOpeningFromItsStart) {
  TriggerScene s;
  MainGate& gate = s.f.add<MainGate>("Gate");
  s.f.start();
  GameObject& door = s.obj("HouseDoor");
  door.setActive(true);
  const Animator::Layer& base = TriggerScene::layer(door, 0);
  GameObject& player = s.volume("Player");

  sendTriggerEnter(gate.gameObject(), player);
  EXPECT_EQ(base.current, "DoorOpenig");
  EXPECT_EQ(TriggerScene::layer(door, 1).current, "Idle");
  s.f.advance(0.5);
  ASSERT_GT(base.stateTime, 0.4);
  sendTriggerExit(gate.gameObject(), player);  // leaving does not close it
  EXPECT_EQ(base.current, "DoorOpenig");
  EXPECT_EQ(base.plays, 1);
  sendTriggerEnter(gate.gameObject(), player);
  EXPECT_EQ(base.plays, 2);
  EXPECT_EQ(base.stateTime, 0);
  EXPECT_TRUE(player.activeSelf());

  for (const char* tag : {"", "player", "PLAYER", "Player ", "HouseDoor", "Gate"})
    sendTriggerEnter(gate.gameObject(), s.volume(tag));
  EXPECT_EQ(base.plays, 2);
  EXPECT_TRUE(s.f.errors().empty());
}

TEST(CubeScriptTrigger, TheButtonFollowsEachPlayerEntryAndLeaving) {
  TriggerScene s;
  CubeScript& cube = s.f.add<CubeScript>("CarCube");
  s.f.start();
  GameObject& player = s.volume("Player");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    sendTriggerEnter(cube.gameObject(), player);
    EXPECT_TRUE(s.on("CarEnterButton"));
    sendTriggerExit(cube.gameObject(), player);
    EXPECT_FALSE(s.on("CarEnterButton"));
  }
  // Other tags change nothing, shown or hidden.
  for (bool shown : {false, true}) {
    s.obj("CarEnterButton").setActive(shown);
    for (const char* tag : {"", "player", "Gate", "pubcube"}) {
      GameObject& other = s.volume(tag);
      sendTriggerEnter(cube.gameObject(), other);
      sendTriggerExit(cube.gameObject(), other);
      sendTriggerEnter(cube.gameObject(), other);
      EXPECT_EQ(s.on("CarEnterButton"), shown) << tag;
    }
  }
  EXPECT_TRUE(s.f.errors().empty());
}

}  // namespace
}  // namespace cr
