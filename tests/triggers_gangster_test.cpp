// The trigger scripts of the hero on foot and of the boss's car: their rows into the level director,
// their doors, and the two buttons shown exactly while the hero stands in their volumes.

#include <gtest/gtest.h>

#include "tests/triggers_fixture.h"
#include "triggers/GangsterPlayer.h"
#include "triggers/zemradaplayer.h"

namespace cr {
namespace {

using testing::TriggerScene;

// What a row must leave behind.
struct Row {
  const char* tag;
  bool volumeOn;           // the volume's own flag after the row
  const char* door;        // the director's door field played, or nullptr
  const char* state;       // the state it then plays
  int layer;               // where it plays (the other layer stays "Idle")
  const char* switchedOn;  // an object then on: the row's own, or the started sequence's first step
  bool startsSequence;     // the director runs one more sequence
};

template <class Script>
void checkRows(const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    SCOPED_TRACE(r.tag);
    TriggerScene s;
    Script& script = s.f.add<Script>("Body");
    s.f.start();
    const size_t before = s.g.runningSequences();
    GameObject& v = s.volume(r.tag);
    sendTriggerEnter(script.gameObject(), v);

    EXPECT_EQ(v.activeSelf(), r.volumeOn);
    if (r.door) {
      EXPECT_EQ(TriggerScene::layer(s.obj(r.door), r.layer).current, r.state);
      EXPECT_EQ(TriggerScene::layer(s.obj(r.door), 1 - r.layer).current, "Idle");
    }
    if (r.switchedOn) {
      EXPECT_TRUE(s.on(r.switchedOn));
    }
    EXPECT_EQ(s.g.runningSequences(), before + (r.startsSequence ? 1 : 0));
    EXPECT_TRUE(s.f.errors().empty()) << ::testing::PrintToString(s.f.errors());
  }
}

TEST(GangsterPlayerTriggers, EachTagRunsItsOwnRow) {
  checkRows<GangsterPlayer>({
      {"Pubdoor", false, "PubDoor", "pubDooropen", 0, "pubing", false},
      {"pubgangster", false, nullptr, nullptr, 0, "pubCutScene", true},
      {"HouseDoor", false, "HouseDoor", "DoorOpenig", 0, nullptr, false},
      {"waitercube", false, nullptr, nullptr, 0, "GangsterCamera", true},
      {"EndsceneLevel4", false, nullptr, nullptr, 0, "brenlowlastCutsceneLevel4", true},
      {"Zemradacube", true, nullptr, nullptr, 0, "zemradadoor", false},
      {"Brenlowhouselevel8cube", false, nullptr, nullptr, 0, "Level8CutSceneThings", true},
      {"dancingcube", true, nullptr, nullptr, 0, "dancigbtn", false},
  });
}

TEST(ZemradaPlayerTriggers, EachTagRunsItsOwnRow) {
  checkRows<zemradaplayer>({
      {"Gate", true, "MainDoor", "GangsterHousedooropen", 1, nullptr, false},
      {"inopeningdoor", true, "ThiefHouseDoor", "GangsterHousedooropeninnerside", 0, nullptr, false},
      {"Level51stperson", false, nullptr, nullptr, 0, "firstpersonLevel5", true},
      {"Level52ndperson", false, nullptr, nullptr, 0, "SecondpersonLevel5", true},
      {"endcutsceneLevel5", true, nullptr, nullptr, 0, "doublesppedbtn", true},
      {"endLevel6", false, nullptr, nullptr, 0, "EndSceneLevel6things", true},
      {"NathlayingHouseDoor", false, "NathalyainHouseDoor", "MainGAteBusniessManHouseClose", 0, nullptr,
       false},
      {"ThiefhousedoorLevel6", true, "ThiefHouseDoor", "GangsterHousedooropeninnerside", 0, nullptr, false},
  });
}

// Tags of the other scripts' tables, miscased tags and no tag change nothing, on entering or leaving.
template <class Script>
void checkIgnored(std::initializer_list<const char*> tags) {
  TriggerScene s;
  Script& script = s.f.add<Script>("Body");
  s.f.start();
  const size_t before = s.g.runningSequences();
  for (const char* tag : tags) {
    SCOPED_TRACE(tag);
    GameObject& v = s.volume(tag);
    sendTriggerEnter(script.gameObject(), v);
    sendTriggerExit(script.gameObject(), v);
    EXPECT_TRUE(v.activeSelf());
  }
  EXPECT_EQ(s.g.runningSequences(), before);
  for (const char* d : {"PubDoor", "HouseDoor", "MainDoor", "ThiefHouseDoor", "NathalyainHouseDoor"})
    for (int l : {0, 1}) EXPECT_EQ(TriggerScene::layer(s.obj(d), l).current, "Idle") << d;
  for (const char* o : {"pubing", "zemradadoor", "dancigbtn"}) EXPECT_FALSE(s.on(o)) << o;
  EXPECT_TRUE(s.f.errors().empty());
}

TEST(GangsterPlayerTriggers, OtherTagsDoNothing) {
  checkIgnored<GangsterPlayer>(
      {"", "pubdoor", "Gate", "pubcube", "Level51stperson", "zemradacube", "Player"});
}

TEST(ZemradaPlayerTriggers, OtherTagsDoNothing) {
  checkIgnored<zemradaplayer>({"", "gate", "pubcube", "Zemradacube", "NathaliyanHouseLevel7", "Pubdoor"});
}

TEST(GangsterPlayerTriggers, ButtonsShowExactlyWhileTheHeroStandsInTheirVolumes) {
  TriggerScene s;
  GangsterPlayer& hero = s.f.add<GangsterPlayer>("Hero");
  s.f.start();
  struct Case {
    const char* tag;
    const char* button;
    const char* other;
  };
  for (const Case c :
       {Case{"Zemradacube", "zemradadoor", "dancigbtn"}, Case{"dancingcube", "dancigbtn", "zemradadoor"}}) {
    SCOPED_TRACE(c.tag);
    GameObject& v = s.volume(c.tag);
    for (int round = 0; round < 2; ++round) {
      sendTriggerEnter(hero.gameObject(), v);
      EXPECT_TRUE(s.on(c.button));
      s.f.advance(30);  // no timer hides it
      EXPECT_TRUE(s.on(c.button));
      EXPECT_FALSE(s.on(c.other));
      sendTriggerExit(hero.gameObject(), v);
      EXPECT_FALSE(s.on(c.button));
      EXPECT_TRUE(v.activeSelf());
    }
  }
  // Leaving any other volume leaves a shown button alone.
  sendTriggerEnter(hero.gameObject(), s.volume("dancingcube"));
  for (const char* tag : {"Pubdoor", "HouseDoor", "", "Dancingcube"})
    sendTriggerExit(hero.gameObject(), s.volume(tag));
  EXPECT_TRUE(s.on("dancigbtn"));
}

TEST(ZemradaPlayerTriggers, TheLevel5EndVolumeStaysOnAndEachEntryStartsAnotherEnding) {
  TriggerScene s;
  zemradaplayer& car = s.f.add<zemradaplayer>("Boss car");
  s.f.start();
  GameObject& v = s.volume("endcutsceneLevel5");
  const size_t before = s.g.runningSequences();
  sendTriggerEnter(car.gameObject(), v);
  s.f.advance(1);
  sendTriggerEnter(car.gameObject(), v);
  EXPECT_TRUE(v.activeSelf());
  EXPECT_EQ(s.g.runningSequences(), before + 2);
}

TEST(ZemradaPlayerTriggers, GateRowsReplayTheirDoorFromTheStart) {
  TriggerScene s;
  zemradaplayer& car = s.f.add<zemradaplayer>("Boss car");
  s.f.start();
  s.obj("MainDoor").setActive(true);
  GameObject& gate = s.volume("Gate");
  sendTriggerEnter(car.gameObject(), gate);
  s.f.advance(0.5);
  const Animator::Layer& upper = TriggerScene::layer(s.obj("MainDoor"), 1);
  ASSERT_GT(upper.stateTime, 0.4);
  sendTriggerEnter(car.gameObject(), gate);
  EXPECT_EQ(upper.plays, 2);
  EXPECT_EQ(upper.stateTime, 0);
}

}  // namespace
}  // namespace cr
