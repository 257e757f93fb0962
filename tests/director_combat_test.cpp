// The combat move buttons: each plays its state on the on-foot hero's animator at once, on layer 0,
// cutting off a move under way, whether or not the hero is on.

#include <gtest/gtest.h>

#include "engine/engine_access.h"
#include "tests/director_fixture.h"

namespace cr::testing {
namespace {

struct Move {
  const char* button;
  void (*press)(Gamplay&);
  const char* state;
};

void PrintTo(const Move& m, std::ostream* os) { *os << m.button; }

const Move kMoves[] = {
    {"Flipbtn", [](Gamplay& g) { g.Flipbtn(); }, "FrontFlip"},
    {"flipsecbrn", [](Gamplay& g) { g.flipsecbrn(); }, "Flipsecond"},
    {"Butterflykickbtn", [](Gamplay& g) { g.Butterflykickbtn(); }, "Butterflyflip"},
    {"InvertedDoublekickbtn", [](Gamplay& g) { g.InvertedDoublekickbtn(); }, "InvertedDoublekick"},
};

/// A level in play with the hero on foot; its animator has a second layer holding the same states, so
/// a move played on the wrong layer shows.
class CombatMove : public ::testing::TestWithParam<Move> {
 protected:
  CombatMove() : s(2) {
    const std::vector<std::string> states = {"Idle", "FrontFlip", "Flipsecond", "Butterflyflip",
                                             "InvertedDoublekick"};
    hero.addLayer("Base", states);
    hero.addLayer("Upper", states);
    s.f.start();
    s.g.stopAllSequences();
    s.obj("Gangster1").setActive(true);
  }
  DirectorScene s;
  Animator& hero = s.obj("Gangster1").addComponent<Animator>();
};

TEST_P(CombatMove, PlaysItsStateOnLayerZeroAtOnceAndNothingElse) {
  const Move& m = GetParam();
  m.press(s.g);
  EXPECT_EQ(hero.current(0), m.state);
  EXPECT_EQ(hero.layers()[0].plays, 1);
  EXPECT_DOUBLE_EQ(hero.layers()[0].stateTime, 0) << "from its start, no blend";
  EXPECT_EQ(hero.current(1), "Idle");
  EXPECT_EQ(s.g.runningSequences(), 0u);
  EXPECT_EQ(s.f.errors(), std::vector<std::string>{});
}

TEST_P(CombatMove, CutsOffEveryOtherMoveAndRestartsItself) {
  const Move& m = GetParam();
  for (const Move& other : kMoves) {
    other.press(s.g);
    s.f.frames(12);
    ASSERT_GT(hero.layers()[0].stateTime, 0);
    m.press(s.g);
    EXPECT_EQ(hero.current(0), m.state) << "after " << other.button;
    EXPECT_DOUBLE_EQ(hero.layers()[0].stateTime, 0) << "after " << other.button;
  }
}

TEST_P(CombatMove, WithTheHeroOffChangesNothingVisible) {
  const Move& m = GetParam();
  s.obj("Gangster1").setActive(false);  // at the wheel
  m.press(s.g);
  s.f.frames(10);
  EXPECT_FALSE(s.on("Gangster1"));
  EXPECT_FALSE(s.obj("Gangster1").activeInHierarchy());
  EXPECT_EQ(s.f.errors(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Buttons, CombatMove, ::testing::ValuesIn(kMoves),
                         [](const auto& p) { return std::string(p.param.button); });

TEST(CombatMoves, FlipSecondDuringFrontFlipSwitchesStraightToIt) {
  DirectorScene s(2);
  Animator& hero = s.obj("Gangster1").addComponent<Animator>();
  hero.addLayer("Base", {"Idle", "FrontFlip", "Flipsecond", "Butterflyflip", "InvertedDoublekick"});
  s.f.start();
  s.obj("Gangster1").setActive(true);
  s.g.Flipbtn();
  s.f.frames(20);
  EXPECT_EQ(hero.current(0), "FrontFlip");
  s.g.flipsecbrn();
  EXPECT_EQ(hero.current(0), "Flipsecond");
  EXPECT_EQ(hero.layers()[0].plays, 2);
  EXPECT_DOUBLE_EQ(hero.layers()[0].stateTime, 0);
}

// Called by name as a button binding is, inside the engine's guard.
TEST(CombatMoves, AHeroWithoutAnAnimatorIsASceneDataErrorOfOneLine) {
  DirectorScene s(2);
  s.f.start();
  const OpInfo* op = s.g.type().op("Butterflykickbtn");
  ASSERT_NE(op, nullptr);
  EngineAccess::guarded(s.g, op->name, [&] { op->invoke(s.g, Value()); });
  EXPECT_EQ(s.f.logCount(LogLevel::Error, "Gamplay.Gangster1"), 1u);
  EXPECT_EQ(s.f.errors().size(), 1u);
}

}  // namespace
}  // namespace cr::testing
