// The scene's kept component lists (Scene::componentsOf): after every kind of change to a scene they
// hold what a visit() with getComponents() finds, in the same order; a steady scene's queries only read.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio.h"
#include "platform/declare.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tests/support/fixture.h"
#include "tests/support/shipped_scenes.h"

namespace cr::testing {
namespace {

// What the lists must equal: a visit over the live objects, each object's matches in component order.
template <class T>
std::vector<T*> walked(Scene& scene) {
  std::vector<T*> out;
  scene.visit([&](GameObject& o) {
    if (o.destroyed()) return;  // its destruction is running: no longer live
    for (T* c : o.getComponents<T>()) out.push_back(c);
  });
  return out;
}

// The types checked: every component, a base class with three kinds under it, two plain kinds.
void expectListsMatch(Scene& scene, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(scene.componentsOf<Component>(), walked<Component>(scene));
  EXPECT_EQ(scene.componentsOf<Collider>(), walked<Collider>(scene));
  EXPECT_EQ(scene.componentsOf<BoxCollider>(), walked<BoxCollider>(scene));
  EXPECT_EQ(scene.componentsOf<Renderer>(), walked<Renderer>(scene));
}

// Runs a check from its onDestroy, when its object's destruction (or the scene's teardown) runs.
class DestroyProbe final : public Component {
  CR_COMPONENT(DestroyProbe)
 public:
  std::function<void()> check;
  void onDestroy() override {
    if (check) check();
  }
  static void describe(Declaration<DestroyProbe>&) {}
};

// a(Renderer, BoxCollider)
//   a1(SphereCollider, DestroyProbe)
//   a2(Renderer)
// b(BoxCollider, Renderer)
//   b1(Renderer, CapsuleCollider)
// c
struct World {
  World() {
    a.addComponent<Renderer>();
    a.addComponent<BoxCollider>();
    a1.addComponent<SphereCollider>();
    a2.addComponent<Renderer>();
    b.addComponent<BoxCollider>();
    b.addComponent<Renderer>();
    b1.addComponent<Renderer>();
    b1.addComponent<CapsuleCollider>();
    f.start();
  }
  Scene& scene() { return f.scene(); }
  // Runs `act` on the visit's first object, then checks the lists from inside the walk.
  void duringWalk(const std::function<void()>& act, const std::string& where) {
    bool done = false;
    scene().visit([&](GameObject&) {
      if (std::exchange(done, true)) return;
      act();
      expectListsMatch(scene(), where + ", inside the walk");
    });
  }

  ScriptFixture f;
  GameObject& a = f.object("a");
  GameObject& a1 = f.object("a1", &a);
  GameObject& a2 = f.object("a2", &a);
  GameObject& b = f.object("b");
  GameObject& b1 = f.object("b1", &b);
  GameObject& c = f.object("c");
};

TEST(ComponentLists, FollowEveryChangeInHierarchyOrder) {
  World w;
  std::vector<std::string> reached;  // objects the walk with a new object reached
  size_t probeChecks = 0;
  struct Step {
    const char* what;
    std::function<void()> act;
  };
  const Step steps[] = {
      {"the started scene", [] {}},
      {"an object made under b, with components",
       [&] {
         GameObject& d = w.f.object("d", &w.b);
         d.addComponent<BoxCollider>();
         d.addComponent<Renderer>();
       }},
      {"components added to started objects",
       [&] {
         w.a1.addComponent<Renderer>();
         w.c.addComponent<SphereCollider>();
         w.a.addComponent<Renderer>();  // a second one, last on its object
       }},
      {"a2 destroyed: still listed until the frame's end", [&] { w.scene().destroy(w.a2); }},
      {"the frame's end", [&] { w.f.frames(1); }},
      {"b1 re-parented under a at once", [&] { w.b1.transform().setParent(&w.a.transform()); }},
      {"c re-parented under a1 during a walk: the order changes at the walk's end",
       [&] { w.duringWalk([&] { w.c.transform().setParent(&w.a1.transform()); }, "setParent"); }},
      {"a1 made the last root, c with it", [&] { w.a1.transform().setParent(nullptr); }},
      {"an object made during a walk is listed at once",
       [&] {
         bool made = false;
         w.scene().visit([&](GameObject& o) {
           reached.push_back(o.name());
           if (std::exchange(made, true)) return;
           GameObject& e = w.f.object("e", &w.b);
           e.addComponent<CapsuleCollider>();
           e.addComponent<Renderer>();
           expectListsMatch(w.scene(), "createObject, inside the walk");
         });
       }},
      {"objects switched off and components disabled stay listed",
       [&] {
         w.b.setActive(false);
         w.a.getComponent<Renderer>()->setEnabled(false);
       }},
      {"frames of the per-frame pass", [&] { w.f.frames(3); }},
      {"a1 destroyed, c with it: a1's onDestroy no longer finds a1",
       [&] {
         auto* probe = &w.a1.addComponent<DestroyProbe>();
         probe->check = [&, probe] {
           expectListsMatch(w.scene(), "in a1's onDestroy");
           for (Component* c : w.scene().componentsOf<Component>())
             EXPECT_NE(&c->gameObject(), &probe->gameObject());
           ++probeChecks;
         };
         w.scene().destroy(w.a1);
         w.f.frames(1);
       }},
      {"b destroyed with its children at the frame's end",
       [&] {
         w.scene().destroy(w.b);
         w.f.frames(1);
       }},
  };
  for (const Step& s : steps) {
    s.act();
    expectListsMatch(w.scene(), s.what);
  }
  EXPECT_EQ(probeChecks, 1u);
  EXPECT_EQ(std::count(reached.begin(), reached.end(), "e"), 0)
      << "the walk in progress reached a new object";
  // The shape the steps leave, spelled out once so that a list and a walk both wrong the same way fail.
  std::vector<std::string> owners;
  for (Renderer* r : w.scene().componentsOf<Renderer>()) owners.push_back(r->gameObject().name());
  EXPECT_EQ(owners, (std::vector<std::string>{"a", "a", "b1"}));

  // The teardown: hooks that run while the scene is torn down still read it whole.
  Scene& old = w.scene();  // the engine lets go of it before the teardown begins
  auto& probe = w.a.addComponent<DestroyProbe>();
  probe.check = [&] {
    expectListsMatch(old, "in the teardown");
    EXPECT_EQ(old.componentsOf<Collider>().size(), 2u);  // a's box, b1's capsule
    ++probeChecks;
  };
  w.f.engine.beginScene("next");
  EXPECT_EQ(probeChecks, 2u);
  EXPECT_TRUE(w.scene().componentsOf<Component>().empty());
}

TEST(ComponentLists, SteadySceneReadsTheKeptListAndAChangeRefillsOnlyItsTypes) {
  World w;
  const std::vector<Renderer*>& renderers = w.scene().componentsOf<Renderer>();
  const std::vector<BoxCollider*>& boxes = w.scene().componentsOf<BoxCollider>();
  const std::vector<Renderer*> renderersThen = renderers;
  const std::vector<BoxCollider*> boxesThen = boxes;
  const uint64_t refills = w.scene().componentListRefills();
  // Frames, switching on and off, enabling and disabling: nothing added, destroyed or moved.
  for (int i = 0; i < 3; ++i) {
    w.b.setActive(i % 2 == 0);
    w.a.getComponent<Renderer>()->setEnabled(i % 2 != 0);
    w.f.frames(2);
    EXPECT_EQ(&w.scene().componentsOf<Renderer>(), &renderers);
    EXPECT_EQ(w.scene().componentsOf<BoxCollider>(), boxesThen);
  }
  EXPECT_EQ(w.scene().componentListRefills(), refills);
  EXPECT_EQ(renderers, renderersThen);

  // A renderer added: its list is refilled once however often it is asked for; the boxes' is not.
  Renderer& added = w.c.addComponent<Renderer>();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(w.scene().componentsOf<Renderer>().back(), &added);
    EXPECT_EQ(w.scene().componentsOf<BoxCollider>().size(), 2u);
  }
  EXPECT_EQ(w.scene().componentListRefills(), refills + 1);

  // A re-parenting changes the order of everything: each list is refilled once.
  w.c.transform().setParent(&w.a.transform());
  for (int i = 0; i < 2; ++i) {
    (void)w.scene().componentsOf<Renderer>();
    (void)w.scene().componentsOf<BoxCollider>();
  }
  EXPECT_EQ(w.scene().componentListRefills(), refills + 3);
  EXPECT_EQ(&w.scene().componentsOf<Renderer>(), &renderers);
}

// The shipped gameplay scene after a little play: the engine's own kinds, as the front end asks for them.
TEST(ComponentLists, ShippedGameplaySceneMatchesItsWalk) {
  ScriptFixture f;
  useShippedScenes(f.engine);
  ASSERT_TRUE(f.engine.loadNow("Gamplay"));
  f.advance(1);
  Scene& scene = f.scene();
  EXPECT_FALSE(scene.componentsOf<Renderer>().empty());
  EXPECT_FALSE(scene.componentsOf<AudioSource>().empty());
  EXPECT_FALSE(scene.componentsOf<UIElement>().empty());
  EXPECT_EQ(scene.componentsOf<Renderer>(), walked<Renderer>(scene));
  EXPECT_EQ(scene.componentsOf<AudioSource>(), walked<AudioSource>(scene));
  EXPECT_EQ(scene.componentsOf<UIElement>(), walked<UIElement>(scene));
  EXPECT_EQ(scene.componentsOf<Collider>(), walked<Collider>(scene));
  EXPECT_EQ(scene.componentsOf<Component>(), walked<Component>(scene));
  // Play on (traffic comes and goes) and ask again.
  f.advance(2);
  EXPECT_EQ(scene.componentsOf<Renderer>(), walked<Renderer>(scene));
  EXPECT_EQ(scene.componentsOf<Collider>(), walked<Collider>(scene));
}

}  // namespace
}  // namespace cr::testing
