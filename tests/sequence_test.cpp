// Timed sequences: start inside the call, waits in scaled time on both sides of their edge, stop all,
// owners switched off, absent references inside a step.

#include <gtest/gtest.h>

#include "platform/declare.h"
#include "tests/support/fixture.h"

namespace cr::testing {
namespace {

// Each sequence appends a line to steps before and after its waits, so a test can compare exactly
// which parts ran and in what order.
class Director final : public Component {
  CR_COMPONENT(Director)
 public:
  std::vector<std::string> steps;
  // It is left unassigned, so using it exercises the absent-reference path. The text given here is
  // what the logged error is searched for.
  Ref<GameObject> missing{"Director.missing"};

  // The name is taken by value because a coroutine keeps its parameters in its own frame. A
  // reference to the caller's temporary would dangle by the time the second step reads it.
  Sequence twoSteps(std::string name, double seconds) {
    steps.push_back(name + ".1");
    co_await wait(seconds);
    steps.push_back(name + ".2");
  }
  // Stops everything in its second step, then keeps going within that step.
  Sequence stopper(double seconds) {
    steps.push_back("stopper.1");
    co_await wait(seconds);
    steps.push_back("stopper.2a");
    // This does not cut off the running step: "stopper.2b" is still noted. The sequence goes no
    // further than the next co_await, so "stopper.3" does not appear.
    stopAllSequences();
    steps.push_back("stopper.2b");
    co_await wait(0.1);
    steps.push_back("stopper.3");
  }
  Sequence usesMissing() {
    steps.push_back("missing.1");
    co_await wait(1);
    steps.push_back("missing.2a");
    // The sequence ends at this use of the absent reference, so "missing.2b" is not reached.
    missing->setActive(true);
    steps.push_back("missing.2b");
  }
  static void describe(Declaration<Director>& d) { d.optional("missing", &Director::missing); }
};

class Sequences : public ::testing::Test {
 protected:
  Sequences() : d(f.add<Director>("director")) { f.start(); }
  const std::vector<std::string>& steps() { return d.steps; }
  // This must stay declared before d, which is initialised through it.
  ScriptFixture f;
  Director& d;
};

TEST_F(Sequences, FirstStepRunsInsideTheStartingCall) {
  d.startSequence(d.twoSteps("a", 1));
  EXPECT_EQ(steps(), (std::vector<std::string>{"a.1"}));
  EXPECT_EQ(d.runningSequences(), 1u);
}

TEST_F(Sequences, AnUnstartedSequenceDoesNothingAndIsFreed) {
  { Sequence s = d.twoSteps("a", 1); }
  // The sequence left its scope without being passed to startSequence. Calling the coroutine ran
  // none of its body, not even the first push_back, and its frame is gone with the handle.
  f.advance(2);
  EXPECT_TRUE(steps().empty());
  EXPECT_EQ(f.engine.sequences().live(), 0u);
}

struct ScaleCase {
  float scale;
  // At scale 1, 40 s take 40 * 60 = 2400 frames, so 2399 is the last one still waiting. At scale 3
  // they take 800, so it is 799.
  int framesBefore;  // frames at 1/60 s after which the 40-s wait has not yet passed
};

// Sequences is already a gtest fixture, so only the parameter interface is added. TestWithParam
// would bring in a second ::testing::Test base.
class FortySecondWait : public Sequences, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(FortySecondWait, ResumesInTheFirstFrameAfterItsScaledTime) {
  const ScaleCase c = GetParam();
  f.engine.time().setTimeScale(c.scale);
  d.startSequence(d.twoSteps("a", 40));
  f.frames(c.framesBefore);
  EXPECT_EQ(steps().size(), 1u) << "still waiting just before the edge";
  f.frames(1);
  EXPECT_EQ(steps().size(), 2u) << "resumed just after the edge";
}

// The scale is cast to int for the test's name, giving "scale1" and "scale3". A float would print
// a dot, which gtest does not allow in names.
INSTANTIATE_TEST_SUITE_P(TimeScales, FortySecondWait,
                         ::testing::Values(ScaleCase{1, 2399}, ScaleCase{3, 799}),
                         [](const auto& p) { return "scale" + std::to_string(int(p.param.scale)); });

TEST_F(Sequences, TimeScaleZeroHoldsAWaitUntilTimeMovesAgain) {
  d.startSequence(d.twoSteps("a", 40));
  f.advance(20);
  f.engine.time().setTimeScale(0);
  // 20 of the 40 seconds have passed by now, and 1000 s at scale 0 add nothing to them. The
  // remaining 20 s need 1200 frames at scale 1: still waiting after 1199, resumed by the next.
  f.advance(1000);
  EXPECT_EQ(steps().size(), 1u);
  f.engine.time().setTimeScale(1);
  f.frames(1199);
  EXPECT_EQ(steps().size(), 1u);
  f.frames(1);
  EXPECT_EQ(steps().size(), 2u);
}

TEST_F(Sequences, AZeroWaitResumesInTheNextFrameNotTheSameOne) {
  d.startSequence(d.twoSteps("a", 0));
  EXPECT_EQ(steps().size(), 1u);
  f.frames(1);
  EXPECT_EQ(steps().size(), 2u);
}

TEST_F(Sequences, TwoInstancesOfOneSequenceRunSideBySide) {
  d.startSequence(d.twoSteps("a", 1));
  f.advance(0.5);
  // The second call makes a coroutine with a wait of its own. The first is due at 1 s, this one at
  // 1.5 s, so the two "a.2" entries arrive half a second apart.
  d.startSequence(d.twoSteps("a", 1));
  EXPECT_EQ(d.runningSequences(), 2u);
  f.advance(0.5);
  EXPECT_EQ(steps(), (std::vector<std::string>{"a.1", "a.1", "a.2"}));
  f.advance(0.5);
  EXPECT_EQ(steps(), (std::vector<std::string>{"a.1", "a.1", "a.2", "a.2"}));
  EXPECT_EQ(d.runningSequences(), 0u);
}

TEST_F(Sequences, StopAllFromInsideAStepLetsTheRestOfThatStepRunAndNoLaterStep) {
  d.startSequence(d.twoSteps("other", 5));
  d.startSequence(d.stopper(1));
  f.advance(1);
  EXPECT_EQ(steps(), (std::vector<std::string>{"other.1", "stopper.1", "stopper.2a", "stopper.2b"}));
  EXPECT_EQ(d.runningSequences(), 0u);
  // This runs past the 5 s wait of "other" and the 0.1 s wait in stopper, so either would have
  // added a step had it survived.
  f.advance(10);
  EXPECT_EQ(steps().size(), 4u);
  EXPECT_EQ(f.engine.sequences().live(), 0u);
}

TEST_F(Sequences, StopAllEndsOnlyTheOwnersSequences) {
  Director& other = f.add<Director>("other");
  f.frames(1);
  other.startSequence(other.twoSteps("x", 1));
  d.startSequence(d.twoSteps("a", 1));
  d.stopAllSequences();
  f.advance(1);
  EXPECT_EQ(other.steps, (std::vector<std::string>{"x.1", "x.2"}));
  EXPECT_EQ(steps(), (std::vector<std::string>{"a.1"}));
}

TEST_F(Sequences, SwitchingTheOwnersObjectOffEndsItsSequences) {
  GameObject& parent = f.object("parent");
  Director& child = f.add<Director>("child", &parent);
  f.frames(1);
  child.startSequence(child.twoSteps("a", 1));
  // The child's own switch is not touched; it goes off with its parent. Switching back on before a
  // frame passes shows that the sequence ends at the switch-off itself and is not revived.
  parent.setActive(false);  // through the parent, too
  parent.setActive(true);
  f.advance(2);
  EXPECT_EQ(child.steps, (std::vector<std::string>{"a.1"}));
  EXPECT_EQ(child.runningSequences(), 0u);
}

TEST_F(Sequences, AStartOnASwitchedOffObjectIsRefusedWithAWarning) {
  d.gameObject().setActive(false);
  d.startSequence(d.twoSteps("a", 1));
  // Not even the first step ran, although a start normally runs it inside the call.
  EXPECT_TRUE(steps().empty());
  EXPECT_EQ(f.logCount(LogLevel::Warning, "switched off"), 1u);
}

TEST_F(Sequences, AnAbsentReferenceInAStepLogsOneLineAndEndsOnlyThatSequence) {
  // This one waits 2 s and the failing one 1 s, so "a.2" comes after the error and proves that the
  // other sequence lived on.
  d.startSequence(d.twoSteps("a", 2));
  d.startSequence(d.usesMissing());
  f.advance(3);
  EXPECT_EQ(steps(), (std::vector<std::string>{"a.1", "missing.1", "missing.2a", "a.2"}));
  ASSERT_EQ(f.errors().size(), 1u);
  EXPECT_NE(f.errors()[0].find("Director.missing"), std::string::npos);
  EXPECT_EQ(f.engine.sequences().live(), 0u);
}

TEST_F(Sequences, ReplacingTheSceneEndsEverySequence) {
  d.startSequence(d.twoSteps("a", 1));
  f.engine.beginScene("Next");
  f.engine.startScene();
  f.advance(2);
  // The check asks the engine and not d, whose object belonged to the replaced scene.
  EXPECT_EQ(f.engine.sequences().live(), 0u);
}

TEST_F(Sequences, ManyWaitingSequencesResumeInDeadlineOrder) {
  // They start with the longest wait first, 0.5 s down to 0.1 s, so resuming in start order would
  // give the reverse of the expected list.
  for (int i = 5; i >= 1; --i) d.startSequence(d.twoSteps(std::to_string(i), i * 0.1));
  // This drops the five first-step entries and leaves only the resumes to compare.
  d.steps.clear();
  f.advance(1);
  EXPECT_EQ(steps(), (std::vector<std::string>{"1.2", "2.2", "3.2", "4.2", "5.2"}));
}

}  // namespace
}  // namespace cr::testing
