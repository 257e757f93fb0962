// Component lifecycle order, activation through the hierarchy, destruction and references.

#include <gtest/gtest.h>

#include "platform/declare.h"
#include "tests/support/fixture.h"

namespace cr::testing {
namespace {

std::vector<std::string>* gJournal = nullptr;  // set by each test for the probes below

// Writes the hooks it receives to the shared journal as "id.hook", so a test can compare the order
// of calls across several objects.
class Probe final : public Component {
  CR_COMPONENT(Probe)
 public:
  std::string id;
  int updates = 0;
  void awake() override { note("awake"); }
  void onEnable() override { note("enable"); }
  void start() override { note("start"); }
  void update() override {
    ++updates;
    // Only the first update is journaled, which keeps runs of many frames short; `updates` counts
    // them all.
    if (updates == 1) note("update");
  }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
  static void describe(Declaration<Probe>& d) { d.field("id", &Probe::id); }

 private:
  void note(const char* what) {
    // A hook that runs while no journal is set is dropped here instead of failing.
    if (gJournal) gJournal->push_back(id + "." + what);
  }
};

class Holder final : public Component {
  CR_COMPONENT(Holder)
 public:
  Ref<GameObject> target;
  RefArray<GameObject> many;
  static void describe(Declaration<Holder>& d) {
    d.field("target", &Holder::target).field("many", &Holder::many);
  }
};

class Faulty final : public Component {
  CR_COMPONENT(Faulty)
 public:
  // Never assigned, so the arrow in update() throws. describe() declares no field, so the label
  // has to be given here by hand.
  Ref<GameObject> missing{"Faulty.missing"};
  void update() override { missing->setActive(true); }
  static void describe(Declaration<Faulty>&) {}
};

class Lifecycle : public ::testing::Test {
 protected:
  Lifecycle() { gJournal = &journal; }
  // Runs before the members are destroyed: f goes first, then journal. A hook fired by f's
  // teardown therefore finds a null pointer and writes nothing.
  ~Lifecycle() override { gJournal = nullptr; }
  // The id is set only after add() returns, so a hook run inside add() would be noted with an
  // empty id. The tests create their probes before f.start().
  Probe& probe(const std::string& id, GameObject* parent = nullptr) {
    auto& p = f.add<Probe>(id, parent);
    p.id = id;
    return p;
  }
  std::vector<std::string> journal;
  ScriptFixture f;
};

// b is a child of a, and c is a second root, so the expected order fits a parent-first walk. Awake
// and enable come as a pair for each object, and the first start waits for the last pair.
TEST_F(Lifecycle, SceneStartAwakesAndEnablesEveryComponentBeforeAnyStart) {
  Probe& a = probe("a");
  probe("b", &a.gameObject());
  probe("c");
  f.start();
  EXPECT_EQ(journal, (std::vector<std::string>{"a.awake", "a.enable", "b.awake", "b.enable", "c.awake",
                                               "c.enable", "a.start", "b.start", "c.start"}));
  journal.clear();
  f.frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.update", "b.update", "c.update"}));
}

TEST_F(Lifecycle, InactiveObjectIsAwokenOnlyWhenFirstSwitchedOnAndStartsNextFrame) {
  Probe& p = probe("p");
  p.gameObject().setActive(false);
  f.start();
  f.frames(2);
  EXPECT_TRUE(journal.empty());
  p.gameObject().setActive(true);
  // Awake and enable have run by the time setActive() returns, with no frame in between; start is
  // left to the next frame, just ahead of the first update.
  EXPECT_EQ(journal, (std::vector<std::string>{"p.awake", "p.enable"}));
  f.frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"p.awake", "p.enable", "p.start", "p.update"}));
}

TEST_F(Lifecycle, ChildOfInactiveParentIsInactiveAndFollowsItsParent) {
  GameObject& parent = f.object("parent");
  Probe& child = probe("child", &parent);
  parent.setActive(false);
  f.start();
  // The child's own flag stays true while its parent is off; activeInHierarchy needs both.
  EXPECT_TRUE(child.gameObject().activeSelf());
  EXPECT_FALSE(child.gameObject().activeInHierarchy());
  parent.setActive(true);
  EXPECT_TRUE(child.gameObject().activeInHierarchy());
  parent.setActive(false);
  EXPECT_EQ(journal, (std::vector<std::string>{"child.awake", "child.enable", "child.disable"}));
  // A child switched off itself stays off when its parent comes back.
  child.gameObject().setActive(false);
  parent.setActive(true);
  EXPECT_FALSE(child.gameObject().activeInHierarchy());
}

TEST_F(Lifecycle, DisabledComponentGetsNoUpdateButItsObjectStaysActive) {
  Probe& p = probe("p");
  f.start();
  f.frames(1);
  p.setEnabled(false);
  f.frames(3);
  EXPECT_EQ(p.updates, 1);
  EXPECT_TRUE(p.gameObject().activeInHierarchy());
  p.setEnabled(true);
  f.frames(1);
  EXPECT_EQ(p.updates, 2);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "p.enable"), 2);
}

TEST_F(Lifecycle, DestroyingAnObjectRunsDisableThenDestroyAtFrameEndAndItsReferencesReadAbsent) {
  Probe& p = probe("p");
  Probe& child = probe("child", &p.gameObject());
  f.start();
  Ref<GameObject> obj(&p.gameObject());
  Ref<Probe> comp(&child);
  f.scene().destroy(p.gameObject());
  EXPECT_TRUE(obj.alive());  // deferred to the end of the frame
  f.frames(1);
  EXPECT_FALSE(obj.alive());
  EXPECT_FALSE(comp.alive());
  // Absent after destruction can still be told apart from never assigned.
  EXPECT_TRUE(comp.wasAssigned());
  // Only the last four entries are compared, whatever ran earlier. The whole subtree is disabled
  // before any of it is destroyed, with the parent first in both passes.
  const std::vector<std::string> tail(journal.end() - 4, journal.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"p.disable", "child.disable", "p.destroy", "child.destroy"}));
}

TEST_F(Lifecycle, ReferencesIntoAReplacedSceneReadAbsentAndThrowWhenUsed) {
  Probe& p = probe("p");
  f.start();
  Ref<Probe> r("Test.probe");
  // Assigning a pointer keeps the label given in the constructor, which the exception reports
  // below.
  r = &p;
  ASSERT_TRUE(r.alive());
  // Replacing the scene destroys its objects at once, with no frame run, so p must not be touched
  // after this line.
  f.engine.beginScene("Next");
  EXPECT_FALSE(r.alive());
  EXPECT_EQ(r.get(), nullptr);
  try {
    (void)r->id;
    FAIL() << "an absent reference must throw";
  } catch (const MissingReference& e) {
    EXPECT_EQ(e.field(), "Test.probe");
  }
  EXPECT_EQ(journal.back(), "p.destroy");
}

TEST_F(Lifecycle, FieldReferencesAreLabelledWithClassAndField) {
  Holder& h = f.add<Holder>("h");
  EXPECT_EQ(h.target.label(), "Holder.target");
  // Nothing was put in the array, yet reading element 12 gives an absent reference with its own
  // label instead of failing.
  EXPECT_EQ(h.many[12].label(), "Holder.many[12]");
  EXPECT_FALSE(h.many[12].alive());
}

TEST_F(Lifecycle, AnExceptionInAHookIsLoggedOnceAndTheFrameGoesOn) {
  f.add<Faulty>("bad");
  Probe& after = probe("after");
  f.start();
  f.frames(1);
  EXPECT_EQ(after.updates, 1);
  ASSERT_EQ(f.errors().size(), 1u);
  EXPECT_NE(f.errors()[0].find("Faulty.missing"), std::string::npos);
  EXPECT_NE(f.errors()[0].find("Faulty.update"), std::string::npos);
}

TEST_F(Lifecycle, TransformWorldValuesFollowTheParent) {
  GameObject& parent = f.object("parent");
  GameObject& child = f.object("child", &parent);
  parent.transform().setPosition({10, 0, 0});
  parent.transform().setRotation(angleAxis(90, kUp));
  child.transform().setLocalPosition({0, 0, 1});
  const Vec3 p = child.transform().position();
  // A quarter turn about up carries the child's local (0, 0, 1) to (1, 0, 0); added to the
  // parent's (10, 0, 0), that gives x = 11 and z = 0.
  EXPECT_NEAR(p.x, 11, 1e-5);
  EXPECT_NEAR(p.z, 0, 1e-5);
  child.transform().setPosition({0, 5, 0});
  EXPECT_NEAR(child.transform().position().y, 5, 1e-5);
  EXPECT_EQ(&parent.child(0), &child);
  EXPECT_THROW(parent.child(1), MissingReference);
  child.transform().setParent(nullptr);
  EXPECT_NEAR(child.transform().position().y, 5, 1e-5);
  EXPECT_EQ(f.scene().roots().size(), 2u);
}

TEST_F(Lifecycle, CachedWorldValuesFollowEveryChangeAboveThem) {
  GameObject& root = f.object("root");
  GameObject& mid = f.object("mid", &root);
  GameObject& leaf = f.object("leaf", &mid);
  mid.transform().setLocalPosition({0, 0, 2});
  leaf.transform().setLocalPosition({1, 0, 0});
  EXPECT_NEAR(leaf.transform().position().x, 1, 1e-5);  // read once: now cached
  uint32_t version = leaf.transform().poseVersion();

  // Compares with the version last seen and then remembers the new one, so a call reports only
  // changes since the call before.
  const auto changed = [&] {
    const bool c = leaf.transform().poseVersion() != version;
    version = leaf.transform().poseVersion();
    return c;
  };
  root.transform().setPosition({10, 0, 0});
  EXPECT_TRUE(changed());
  EXPECT_NEAR(leaf.transform().position().x, 11, 1e-5);
  root.transform().setRotation(angleAxis(180, kUp));
  EXPECT_TRUE(changed());
  // Half a turn flips the leaf's offset (1, 0, 2) to (-1, 0, -2), so from the root's x = 10 it
  // lands at x = 9, z = -2.
  EXPECT_NEAR(leaf.transform().position().x, 9, 1e-4);
  EXPECT_NEAR(leaf.transform().position().z, -2, 1e-4);
  root.transform().setRotation(Quat(1, 0, 0, 0));
  mid.transform().setLocalScale({3, 3, 3});
  EXPECT_TRUE(changed());
  // With the rotation undone, mid's scale of 3 stretches the leaf's local x from 1 to 3: 10 + 3 =
  // 13.
  EXPECT_NEAR(leaf.transform().position().x, 13, 1e-4);
  EXPECT_NEAR(leaf.transform().lossyScale().x, 3, 1e-5);

  // Two changes with no read between them still show as a change, and reading changes nothing.
  root.transform().setLocalPosition({0, 0, 0});
  root.transform().setLocalPosition({0, 1, 0});
  EXPECT_TRUE(changed());
  EXPECT_NEAR(leaf.transform().position().y, 1, 1e-5);
  EXPECT_FALSE(changed());

  GameObject& other = f.object("other");
  other.transform().setPosition({0, 50, 0});
  mid.transform().setParent(&other.transform());  // keeps its world pose
  EXPECT_NEAR(leaf.transform().position().y, 1, 1e-4);
  other.transform().setPosition({0, 60, 0});
  EXPECT_TRUE(changed());
  // mid kept its world pose under `other`, so raising `other` from 50 to 60 lifts the leaf by 10,
  // from 1 to 11.
  EXPECT_NEAR(leaf.transform().position().y, 11, 1e-4);
  root.transform().setPosition({100, 0, 0});  // no longer above it
  EXPECT_FALSE(changed());
}

TEST_F(Lifecycle, WatchedTransformsAreHandedOverOnceForEachStretchOfChanges) {
  GameObject& root = f.object("root");
  GameObject& watched = f.object("watched", &root);
  GameObject& other = f.object("other");
  watched.transform().setWatched(true);
  // Taking the list also empties it, so a call returns only what moved since the last one.
  // References become addresses for the comparison.
  const auto moved = [&] {
    std::vector<Transform*> out;
    for (const Ref<Transform>& r : EngineAccess::takeMovedTransforms(f.scene())) out.push_back(r.get());
    return out;
  };
  // Drops whatever the setup above put in the list.
  moved();
  other.transform().setPosition({1, 0, 0});
  EXPECT_TRUE(moved().empty());  // not watched
  for (int i = 0; i < 5; ++i)
    root.transform().setPosition({0, static_cast<float>(i), 0});      // through its parent
  EXPECT_EQ(moved(), std::vector<Transform*>{&watched.transform()});  // once, however often
  EXPECT_TRUE(moved().empty());
  watched.transform().setLocalRotation(angleAxis(30, kUp));
  EXPECT_EQ(moved(), std::vector<Transform*>{&watched.transform()});
}

}  // namespace
}  // namespace cr::testing
