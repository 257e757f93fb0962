// Cut-scene contents: the camera's route and the captions, timed from the moment their root comes on.

#include "platform/cutscene.h"

#include <gtest/gtest.h>

#include "platform/time.h"
#include "platform/ui.h"
#include "tests/support/fixture.h"

namespace cr {
namespace {

// Puts a camera path or a set of captions under one root object, lets time pass and reads back the
// camera's position or the text on show. Switching the root on starts either from zero, and
// switching it off empties the caption. Both follow scaled time, so a stopped or faster clock
// changes them. The constant is one frame at 60 per second, used as the margin on either side of a
// caption's time.
constexpr double kFrame = 1.0 / 60;

class CutsceneTest : public ::testing::Test {
 protected:
  testing::ScriptFixture f;
  // Declared after the fixture because its initializer creates the object through it.
  GameObject& root = f.object("Cutscene");

  GameObject& marker(const std::string& name, Vec3 at) {
    GameObject& m = f.object(name);
    m.transform().setPosition(at);
    return m;
  }
  // Three markers make two legs, each taking half the length whatever its distance: with length 4,
  // the 10 units from A to B and the 20 from B to C take 2 s each. The markers are not put under
  // the root, so they stay on when it goes off.
  CameraPath& camera(float length) {
    auto& path = f.add<CameraPath>("CutsceneCamera", &root);
    path.length = length;
    path.points.push_back(Ref<Transform>(&marker("A", {0, 5, 0}).transform()));
    path.points.push_back(Ref<Transform>(&marker("B", {10, 5, 0}).transform()));
    path.points.push_back(Ref<Transform>(&marker("C", {10, 5, 20}).transform()));
    return path;
  }
  Captions& captions(float length) {
    GameObject& o = f.object("Caption", &root);
    o.addComponent<UIText>().text = "left over";
    auto& c = o.addComponent<Captions>();
    // The two lists run in parallel: "Two" shows from 2 s until "Three" replaces it at 4 s, and
    // the last line lasts until the length.
    c.lines = {"One", "Two", "Three"};
    c.times = {0.5f, 2, 4};
    c.length = length;
    return c;
  }
  // Reads the root's first child, so the caption object must be the first one put under the root.
  std::string shown() { return root.transform().child(0).gameObject().getComponent<UIText>()->text; }
};

TEST_F(CutsceneTest, CameraReachesEachMarkerAtItsShareOfTheLengthAndStopsAtTheLast) {
  root.setActive(false);
  CameraPath& path = camera(4);
  f.start();
  // Frames that pass while the root is off must not count towards the route.
  f.frames(10);
  root.setActive(true);  // placed at the first marker at once
  EXPECT_NEAR(path.transform().position().x, 0, 1e-4);
  f.advance(1);
  EXPECT_NEAR(path.transform().position().x, 5, 0.01);  // a quarter: half way to B
  f.advance(1);
  EXPECT_NEAR(path.transform().position().x, 10, 0.01);
  EXPECT_NEAR(path.transform().position().z, 0, 0.01);
  // 3 s is half way along the second leg, so z is 10 of 20.
  f.advance(1);
  EXPECT_NEAR(path.transform().position().z, 10, 0.01);
  // 6 s in all, past the length of 4: position and elapsed time are both held at the end.
  f.advance(3);
  EXPECT_NEAR(path.transform().position().z, 20, 1e-4);
  EXPECT_DOUBLE_EQ(path.elapsed(), 4);

  root.setActive(false);
  root.setActive(true);  // switched on again: from the start
  EXPECT_NEAR(path.transform().position().x, 0, 1e-4);
  EXPECT_NEAR(path.transform().position().z, 0, 1e-4);
}

TEST_F(CutsceneTest, CameraLooksAtItsTargetAndHoldsWhileTimeIsStopped) {
  CameraPath& path = camera(4);
  path.lookAt = Ref<Transform>(&marker("Target", {0, 5, 30}).transform());
  f.start();
  f.advance(1);
  const Vec3 towards = glm::normalize(Vec3{0, 5, 30} - path.transform().position());
  EXPECT_GT(glm::dot(path.transform().forward(), towards), 0.999f);

  const Vec3 held = path.transform().position();
  f.engine.time().setTimeScale(0);
  f.advance(2);
  // Compared exactly, since a stopped clock must not move the camera even by rounding.
  EXPECT_EQ(path.transform().position(), held);
}

TEST_F(CutsceneTest, CaptionsChangeOnBothSidesOfTheirTimesAndEndWithTheLength) {
  root.setActive(false);
  Captions& c = captions(6);
  f.start();
  root.setActive(true);
  EXPECT_EQ(shown(), "");  // what the text held is replaced
  const struct {
    double at;  // seconds since the root came on
    const char* text;
  } table[] = {{0.5 - 2 * kFrame, ""}, {0.5 + kFrame, "One"}, {2 - kFrame, "One"},   {2 + kFrame, "Two"},
               {4 - kFrame, "Two"},    {4 + kFrame, "Three"}, {6 - kFrame, "Three"}, {6 + 2 * kFrame, ""}};
  double now = 0;
  for (const auto& row : table) {
    // The table holds absolute times while advance() takes a duration, so each row moves on by its
    // difference from the last.
    f.advance(row.at - now);
    now = row.at;
    EXPECT_EQ(shown(), row.text) << "at " << row.at << " s";
  }
  // -1 stands for no caption on show.
  EXPECT_EQ(c.current(), -1);

  root.setActive(false);
  root.setActive(true);
  f.advance(0.6);
  EXPECT_EQ(shown(), "One");  // on again: told from the start
}

TEST_F(CutsceneTest, CaptionsEmptyTheirTextWhenTheirRootOrTheyThemselvesGoOff) {
  Captions& c = captions(6);
  f.start();
  f.advance(2.5);
  ASSERT_EQ(shown(), "Two");

  root.setActive(false);  // the cut-scene ends early, as a skip ends it
  // No frame has run since the switch, so the text is emptied by the switching off itself.
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(c.current(), -1);
  f.advance(2);  // nothing runs while off
  EXPECT_EQ(shown(), "");

  root.setActive(true);
  f.advance(0.6);
  ASSERT_EQ(shown(), "One");
  // Only the component goes off here; its root stays on, and the text must still be emptied.
  c.setEnabled(false);
  EXPECT_EQ(shown(), "");
  f.advance(2);
  EXPECT_EQ(shown(), "");
}

TEST_F(CutsceneTest, DoubleSpeedShortensCaptionsInRealTime) {
  captions(6);
  f.start();
  f.engine.time().setTimeScale(3);
  // "Two" covers 2 to 4 s. Another 1.1 s brings scaled time to 6.3 s, past the length of 6.
  f.advance(1.0);  // 3 s of scaled time
  EXPECT_EQ(shown(), "Two");
  f.advance(1.1);
  EXPECT_EQ(shown(), "");
}

}  // namespace
}  // namespace cr
