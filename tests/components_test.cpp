// The engine components whose state scripts drive: sliders, buttons, input fields, animators, audio
// sources, renderers' materials, rigid bodies and the path follower.

#include <gtest/gtest.h>

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/packages.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tests/support/fixture.h"

namespace cr::testing {
namespace {

// Drives single engine components through their public calls and checks the state, callbacks and
// log lines that result. GoogleTest builds a new fixture for each test, so components, clock and
// log start fresh every time. Tests of pure state act on the component straight after adding it.
// Those that depend on enabling or on passing time call start() first, then advance() by seconds.
class Components : public ::testing::Test {
 protected:
  ScriptFixture f;
};

TEST_F(Components, SliderRunsListenersOnlyForChangesAfterTheyWereAdded) {
  Slider& s = f.add<Slider>("slider");
  s.setValue(0.3f);  // before any listener: nobody hears it
  std::vector<float> heard;
  s.addListener([&](float v) { heard.push_back(v); });
  // Equal to the value stored before the listener existed, so the comparison is with the slider's
  // own value and not with what was last reported.
  s.setValue(0.3f);  // no change
  s.setValue(0.8f);
  // Listeners get the clamped value: 5 is heard as 1 and -1 as 0.
  s.setValue(5);  // clamped to the range
  s.setValue(-1);
  EXPECT_EQ(heard, (std::vector<float>{0.8f, 1.0f, 0.0f}));
  EXPECT_FLOAT_EQ(s.value(), 0);
}

TEST_F(Components, ButtonAndInputFieldRunTheirBoundOperations) {
  Button& b = f.add<Button>("button");
  int clicks = 0;
  b.addAction([&] { ++clicks; });
  b.addAction([&] { clicks += 10; });
  b.click();
  // Both actions run on one click, 1 + 10 = 11. Once the button is not interactable a click adds
  // nothing, so the sum stays 11.
  EXPECT_EQ(clicks, 11);
  b.interactable = false;
  b.click();
  EXPECT_EQ(clicks, 11);

  InputField& in = f.add<InputField>("field");
  std::string got = "unset";
  in.addEndEditListener([&](const std::string& t) { got = t; });
  // Letters outside ASCII and quote marks must reach the listener unchanged.
  in.text = "Ünïcødé \"name\"";
  in.endEdit();
  EXPECT_EQ(got, "Ünïcødé \"name\"");
}

TEST_F(Components, AnimatorPlaysOnTheGivenLayerOrTheFirstLayerThatHasTheState) {
  Animator& a = f.add<Animator>("door");
  a.addLayer("Base", {"Idle", "Open"});
  a.addLayer("Upper", {"Wave", "Open"});
  a.play("Wave");  // no layer given: the first layer that has it
  EXPECT_EQ(a.current(1), "Wave");
  // A layer shows its first state until something is played on it, which is why "Idle" is expected
  // here without any play call.
  EXPECT_EQ(a.current(0), "Idle");
  a.play("Open", 1);
  EXPECT_EQ(a.current(1), "Open");
  EXPECT_EQ(a.current(0), "Idle");
  // Both layers have "Open" and layer 1 already shows it; without a layer the search still begins
  // at layer 0.
  a.play("Open");
  EXPECT_EQ(a.current(0), "Open");
  // The state's name is the same before and after a replay, so the play counter is what proves it.
  const int before = a.layers()[0].plays;
  a.play("Open", 0);  // replays from its start
  EXPECT_EQ(a.layers()[0].plays, before + 1);
}

TEST_F(Components, AnimatorStateThatIsNotThereWarnsOnceAndChangesNothing) {
  Animator& a = f.add<Animator>("door");
  a.addLayer("Base", {"Idle"});
  a.addLayer("Upper", {"Wave"});
  a.play("Missing");
  // A given layer is binding: there is no fallback to layer 1, which does have the state.
  a.play("Wave", 0);  // exists, but not on layer 0
  EXPECT_EQ(a.current(0), "Idle");
  EXPECT_EQ(a.current(1), "Wave");
  // Layer 1 shows "Wave" from the start, so its name alone could not tell whether it was played;
  // the counter of 0 does.
  EXPECT_EQ(a.layers()[1].plays, 0);
  EXPECT_EQ(f.logCount(LogLevel::Warning, "\"Missing\""), 1u);
  EXPECT_EQ(f.logCount(LogLevel::Warning, "\"Wave\" on layer 0"), 1u);
}

TEST_F(Components, AudioSourceKeepsPlayStateVolumeAndOneShots) {
  AudioSource& a = f.add<AudioSource>("music");
  a.clip = "theme";
  a.clipLength = 2;
  f.start();
  a.setVolume(1.7f);
  EXPECT_FLOAT_EQ(a.volume(), 1);
  a.setVolume(-3);
  EXPECT_FLOAT_EQ(a.volume(), 0);
  a.play();
  EXPECT_TRUE(a.isPlaying());
  f.engine.time().setTimeScale(0);  // sound runs in real time
  // The clip lasts 2 s: still playing at 1.9 s and over at 2.1 s, although scaled time stands
  // still.
  f.advance(1.9);
  EXPECT_TRUE(a.isPlaying());
  f.advance(0.2);
  EXPECT_FALSE(a.isPlaying());
  a.playOneShot("click");
  a.playOneShot("click");
  EXPECT_EQ(EngineAccess::takeOneShots(a).size(), 2u);
  a.setEnabled(false);
  a.playOneShot("click");
  // The count is a running total: taking the pending one-shots did not lower it, and the third
  // call, made while disabled, did not raise it.
  EXPECT_EQ(a.oneShotCount(), 2);
}

TEST_F(Components, AudioSourcePlaysOnEnableWhenSetToPlayOnAwake) {
  AudioSource& a = f.add<AudioSource>("voice");
  a.playOnAwake = true;
  // Disabled before the start, so that enabling is what begins the sound; it plays within
  // setEnabled, with no frame in between.
  a.setEnabled(false);
  f.start();
  EXPECT_FALSE(a.isPlaying());
  a.setEnabled(true);
  EXPECT_TRUE(a.isPlaying());
}

TEST_F(Components, MaterialInstanceIsAPrivateCopy) {
  auto shared = std::make_shared<Material>();
  Renderer& r1 = f.add<Renderer>("a");
  Renderer& r2 = f.add<Renderer>("b");
  r1.material = r2.material = shared;
  // Gives r1 its own material in place of the shared one. Without the copy the red set next would
  // show on r2 too.
  Material& own = r1.instanceMaterial();
  own.setColor("_EmissionColor", Color{1, 0, 0, 1});
  EXPECT_EQ(r2.material->color("_EmissionColor"), (Color{0, 0, 0, 1}));
  // A second call must return the same copy, or colours set through an earlier reference would be
  // lost.
  EXPECT_EQ(&r1.instanceMaterial(), &own);
}

TEST_F(Components, PathFollowerMovesAlongItsRouteOnlyOnceEnabled) {
  PathFollower& p = f.add<PathFollower>("waiter");
  GameObject& m1 = f.object("m1");
  GameObject& m2 = f.object("m2");
  m1.transform().setPosition({3, 0, 0});
  m2.transform().setPosition({3, 0, 3});
  p.route.push_back(Ref<Transform>(&m1.transform()));
  p.route.push_back(Ref<Transform>(&m2.transform()));
  p.speed = 1;
  // Must come before the start, or the first second would already move the object.
  p.setEnabled(false);
  f.start();
  f.advance(1);
  EXPECT_EQ(p.transform().position(), Vec3(0, 0, 0));
  p.setEnabled(true);
  // The route is 3 units along x, then 3 along z. At speed 1, 4 s covers the first leg and 1 unit
  // of the second, giving (3, 0, 1); the tolerance on z is a little over one frame of travel.
  f.advance(4);
  const Vec3 at = p.transform().position();
  EXPECT_NEAR(at.x, 3, 1e-3);
  EXPECT_NEAR(at.z, 1, 2e-2);
  f.advance(10);
  EXPECT_NEAR(p.transform().position().z, 3, 1e-4);
  // At the end of the route the index equals the number of markers, so it no longer names one.
  EXPECT_EQ(p.nextMarker(), 2u);
}

TEST_F(Components, RigidBodyMovesItsObjectAtOnce) {
  RigidBody& rb = f.add<RigidBody>("car");
  // No start and no frame here: both calls must write the transform themselves.
  rb.movePosition({1, 2, 3});
  rb.moveRotation(angleAxis(90, kUp));
  EXPECT_EQ(rb.transform().position(), Vec3(1, 2, 3));
  // The dot product of two unit quaternions is 1 when they are equal.
  EXPECT_NEAR(glm::dot(rb.transform().rotation(), angleAxis(90, kUp)), 1, 1e-6);
  EXPECT_EQ(rb.moves(), 2u);
}

}  // namespace
}  // namespace cr::testing
