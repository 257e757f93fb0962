// Animator states that end by themselves: a combat move returns to its named state after its length,
// switches its striking colliders on only while it plays, and does not wait for a hidden character to
// show again. The scene file's "ends" of a layer, read and refused.

#include <gtest/gtest.h>

#include "app/lib/game_scripts.h"
#include "engine/scene_file.h"
#include "platform/animator.h"
#include "platform/physics.h"
#include "tests/support/fixture.h"

namespace cr::testing {
namespace {

class AnimatorEnds : public ::testing::Test {
 protected:
  AnimatorEnds() : hero(f.object("Hero")), strike(f.object("HitBox", &hero)) {
    box = &strike.addComponent<BoxCollider>();
    box->isTrigger = true;
    box->setEnabled(false);
    a = &hero.addComponent<Animator>();
    a->addLayer("Base", {"Idle", "FrontFlip", "Wave"}).timed = {{"FrontFlip", 1.0, "Idle", "HitBox"}};
    f.start();
  }
  ScriptFixture f;
  GameObject& hero;
  GameObject& strike;
  BoxCollider* box = nullptr;
  Animator* a = nullptr;
};

TEST_F(AnimatorEnds, AMoveReturnsToItsNamedStateAfterItsLengthStrikingOnlyMeanwhile) {
  a->play("FrontFlip", 0);
  EXPECT_TRUE(box->enabled());
  f.advance(0.95);
  EXPECT_EQ(a->current(0), "FrontFlip");
  EXPECT_TRUE(box->enabled());
  f.advance(0.1);
  EXPECT_EQ(a->current(0), "Idle");
  EXPECT_FALSE(box->enabled());
  // Idle does not end: it stays.
  f.advance(3);
  EXPECT_EQ(a->current(0), "Idle");
}

TEST_F(AnimatorEnds, AMoveCutOffByAnotherStateTakesItsStrikeAlongAndAReplayRestartsItsLength) {
  a->play("FrontFlip", 0);
  f.advance(0.5);
  a->play("FrontFlip", 0);  // from its start again: a full second more
  f.advance(0.7);
  EXPECT_EQ(a->current(0), "FrontFlip");
  a->play("Wave", 0);
  EXPECT_FALSE(box->enabled());
  f.advance(2);
  EXPECT_EQ(a->current(0), "Wave") << "only the timed state ends by itself";
}

TEST_F(AnimatorEnds, AMovePressedWhileTheCharacterIsHiddenIsOverWhenItShows) {
  hero.setActive(false);
  a->play("FrontFlip", 0);
  f.advance(0.2);
  hero.setActive(true);
  EXPECT_EQ(a->current(0), "Idle");
  EXPECT_FALSE(box->enabled());
  // A state that does not end is kept across hiding.
  hero.setActive(false);
  a->play("Wave", 0);
  hero.setActive(true);
  EXPECT_EQ(a->current(0), "Wave");
}

TEST(AnimatorEndsInSceneFiles, AreReadFromTheLayerAndRefusedWhenIncomplete) {
  const auto layer = [](const std::string& ends) {
    return R"({"objects": [{"name": "Hero", "components": [{"type": "Animator", "layers": [{"name": "Base",
      "states": ["Idle", "FrontFlip"], "ends": [)" +
           ends + "]}]}]}]}";
  };
  struct Case {
    const char* ends;
    const char* error;  // empty: loads
  };
  const Case cases[] = {
      {R"({"state": "FrontFlip", "after": 1.2, "next": "Idle", "strikes": "HitBox"})", ""},
      {R"({"state": "Backflip", "after": 1, "next": "Idle"})", "ends a state it does not have: \"Backflip\""},
      {R"({"state": "FrontFlip", "after": 1, "next": "Run"})", "ends a state it does not have: \"Run\""},
      {R"({"state": "FrontFlip", "next": "Idle"})", "needs \"state\", \"next\" and \"after\" above 0"},
      {R"({"state": "FrontFlip", "after": 0, "next": "Idle"})",
       "needs \"state\", \"next\" and \"after\" above 0"},
      {R"({"state": "FrontFlip", "after": 1, "next": "Idle", "loop": true})", "unknown key \"loop\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ends);
    ScriptFixture f;
    std::string error;
    const bool ok = loadSceneText(f.scene(), layer(c.ends), "hero.json", ".", allComponents(), error);
    if (!*c.error) {
      ASSERT_TRUE(ok) << error;
      const Animator* a = f.scene().find("Hero")->getComponent<Animator>();
      ASSERT_EQ(a->layers()[0].timed.size(), 1u);
      const Animator::TimedState& t = a->layers()[0].timed[0];
      EXPECT_EQ(t.state, "FrontFlip");
      EXPECT_DOUBLE_EQ(t.seconds, 1.2f);
      EXPECT_EQ(t.next, "Idle");
      EXPECT_EQ(t.strikes, "HitBox");
    } else {
      EXPECT_FALSE(ok);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace cr::testing
