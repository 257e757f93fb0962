// Characters switched on near the player and off far from it, every frame.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/fixture.h"
#include "triggers/CharacterActivation.h"

namespace cr {
namespace {

// Places characters at known distances from a player, runs whole frames and reads back activeSelf,
// so the component is checked only through its effect on the scene. The fixture creates the
// component and the player but leaves ca.player unset. A test that needs a player assigns it, and
// the last one relies on the gap. Characters are registered through character() before f.start().
class CharacterActivationTest : public ::testing::Test {
 protected:
  testing::ScriptFixture f;
  CharacterActivation& ca = f.add<CharacterActivation>("Activation");
  GameObject& player = f.object("Player");

  GameObject& character(Vec3 at) {
    GameObject& c = f.object("Character");
    c.transform().setPosition(at);
    ca.characters.push_back(Ref<GameObject>(&c));
    return c;
  }
};

TEST_F(CharacterActivationTest, OnAtOrInsideTheDistanceOffBeyondItInThreeDimensions) {
  ca.player = &player.transform();
  player.transform().setPosition({10, 0, 0});
  // Read from the component, so the boundary cases follow its setting. The two diagonal cases
  // don't: they need a distance between about 141.4 and 151.7.
  const float d = ca.activationDistance;
  struct Case {
    const char* name;
    Vec3 at;
    bool on;
  };
  const Case cases[] = {
      {"on the player", {10, 0, 0}, true},
      {"exactly at the distance", {10 + d, 0, 0}, true},
      {"just beyond it", {std::nextafter(10 + d, 1e9f), 0, 0}, false},
      {"beyond it only upwards", {10, d + 1, 0}, false},
      {"inside on a diagonal", {10 + 100, 100, 0}, true},    // 141.4
      {"beyond on a diagonal", {10 + 100, 100, 55}, false},  // 151.7
  };
  std::vector<GameObject*> objects;
  for (const Case& c : cases) objects.push_back(&character(c.at));
  f.start();
  f.frames(1);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(objects[i]->activeSelf(), cases[i].on) << cases[i].name;
}

TEST_F(CharacterActivationTest, ACharacterSwitchedOffComesBackWhenThePlayerReturns) {
  ca.player = &player.transform();
  GameObject& c = character({100, 0, 0});
  f.start();
  f.frames(1);
  ASSERT_TRUE(c.activeSelf());
  // Now 200 m apart, against 100 m before and after, so the test needs an activation distance
  // between those two.
  player.transform().setPosition({-100, 0, 0});
  f.frames(1);
  EXPECT_FALSE(c.activeSelf());
  EXPECT_EQ(c.transform().position(), Vec3(100, 0, 0));
  player.transform().setPosition({0, 0, 0});
  f.frames(1);
  EXPECT_TRUE(c.activeSelf());
  // Another script switching it off is overruled on the next pass: the flag is written every pass.
  c.setActive(false);
  f.frames(1);
  EXPECT_TRUE(c.activeSelf());
}

TEST_F(CharacterActivationTest, EmptyAndDestroyedEntriesAreSkipped) {
  ca.player = &player.transform();
  ca.characters.push_back(Ref<GameObject>());
  GameObject& gone = character({1, 0, 0});
  GameObject& far = character({1000, 0, 0});
  f.start();
  f.scene().destroy(gone);
  // Two frames, because a destroyed object lasts until the end of its frame; the second pass meets
  // the dead entry. The far character is last in the list, so switching it off proves the pass
  // went on beyond both gaps.
  f.frames(2);
  EXPECT_FALSE(far.activeSelf());
  EXPECT_TRUE(f.errors().empty());
  EXPECT_EQ(f.logCount(LogLevel::Warning, ""), 0u);
}

TEST_F(CharacterActivationTest, WithoutAPlayerItWarnsEveryFrameAndChangesNothing) {
  GameObject& far = character({1000, 0, 0});
  f.start();
  f.frames(3);
  EXPECT_EQ(f.logCount(LogLevel::Warning, "Player reference is not assigned!"), 3u);
  EXPECT_TRUE(far.activeSelf());
  ca.player = &player.transform();
  f.scene().destroy(player);  // gone at the end of this frame, whose pass still sees it
  f.frames(1);
  EXPECT_FALSE(far.activeSelf());
  // Switched on by hand, so a pass that still measured from the destroyed player would show by
  // switching it off again.
  far.setActive(true);
  f.frames(2);  // a destroyed player counts as missing too
  // Three from before the player was assigned and two from after it was gone; the frame that
  // destroyed it adds none.
  EXPECT_EQ(f.logCount(LogLevel::Warning, "Player reference is not assigned!"), 5u);
  EXPECT_TRUE(far.activeSelf());
}

}  // namespace
}  // namespace cr
