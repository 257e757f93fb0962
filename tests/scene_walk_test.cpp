// Hooks and visit() callbacks that make, re-parent and destroy objects while the scene walks them: the
// walk reaches each of its objects once, never a freed one, and applies the deferred changes at its end.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/declare.h"
#include "tests/support/fixture.h"

namespace cr::testing {
namespace {

enum class Hook { awake, onEnable, start, update, onDisable, onDestroy };

// Runs `act` once, in the hook it is set for.
class Meddler final : public Component {
  CR_COMPONENT(Meddler)
 public:
  Hook when = Hook::awake;
  std::function<void()> act;
  void awake() override { at(Hook::awake); }
  void onEnable() override { at(Hook::onEnable); }
  void start() override { at(Hook::start); }
  void update() override { at(Hook::update); }
  void onDisable() override { at(Hook::onDisable); }
  void onDestroy() override { at(Hook::onDestroy); }
  static void describe(Declaration<Meddler>&) {}

 private:
  void at(Hook h) {
    if (h == when && act) std::exchange(act, {})();
  }
};

std::vector<std::string>* gJournal = nullptr;

// Notes its object's hooks as "name.hook".
class Note final : public Component {
  CR_COMPONENT(Note)
 public:
  void awake() override { note("awake"); }
  void onEnable() override { note("enable"); }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
  static void describe(Declaration<Note>&) {}

 private:
  void note(const char* hook) {
    if (gJournal) gJournal->push_back(gameObject().name() + "." + hook);
  }
};

// a(a1, a2), b(b1), c: every object carries a Note.
struct Tree {
  Tree() { gJournal = &journal; }
  ~Tree() { gJournal = nullptr; }
  GameObject& make(const char* name, GameObject* parent = nullptr) {
    GameObject& o = f.object(name, parent);
    o.addComponent<Note>();
    return o;
  }
  std::vector<std::string> visitNames() {
    std::vector<std::string> names;
    f.scene().visit([&](GameObject& o) { names.push_back(o.name()); });
    return names;
  }
  size_t count(std::string_view entry) const { return std::count(journal.begin(), journal.end(), entry); }

  std::vector<std::string> journal;
  ScriptFixture f;
  GameObject& a = make("a");
  GameObject& a1 = make("a1", &a);
  GameObject& a2 = make("a2", &a);
  GameObject& b = make("b");
  GameObject& b1 = make("b1", &b);
  GameObject& c = make("c");
};

using Names = std::vector<std::string>;

// The same meddling from each hook, run by the walk that calls it: a1 makes a child of a and a new
// root, moves a2 (its later sibling) under c and destroys b1.
TEST(SceneWalk, EachHookMakesReparentsAndDestroysUnderTheWalkRules) {
  struct Case {
    const char* name;
    Hook hook;
    std::function<void(Tree&)> before;   // before the scene starts
    std::function<void(Tree&)> trigger;  // runs the walk that calls the hook
  };
  const auto nothing = [](Tree&) {};
  const std::vector<Case> cases = {
      {"awake, in the scene's start", Hook::awake, nothing, [](Tree& t) { t.f.start(); }},
      {"onEnable, in the scene's start", Hook::onEnable, nothing, [](Tree& t) { t.f.start(); }},
      {"onEnable, switched on later", Hook::onEnable, [](Tree& t) { t.a.setActive(false); },
       [](Tree& t) {
         t.f.start();
         t.a.setActive(true);
       }},
      {"start, in the scene's start", Hook::start, nothing, [](Tree& t) { t.f.start(); }},
      {"update, in the frame's pass", Hook::update, nothing,
       [](Tree& t) {
         t.f.start();
         t.f.frames(1);
       }},
      {"onDisable, its object switched off", Hook::onDisable, nothing,
       [](Tree& t) {
         t.f.start();
         t.a1.setActive(false);
       }},
      {"onDestroy, at the end of the frame", Hook::onDestroy, nothing,
       [](Tree& t) {
         t.f.start();
         t.f.scene().destroy(t.a1);
         t.f.frames(1);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Tree t;
    Scene& scene = t.f.scene();
    Ref<GameObject> b1(t.b1), made, madeRoot;
    bool acted = false, walking = false, b1Alive = false;
    GameObject* a2Parent = nullptr;
    auto& m = t.a1.addComponent<Meddler>();
    m.when = k.hook;
    m.act = [&] {
      acted = true;
      walking = scene.walking();
      made = &scene.createObject("made", &t.a);
      madeRoot = &scene.createObject("madeRoot");
      t.a2.transform().setParent(&t.c.transform());
      scene.destroy(t.b1);
      a2Parent = t.a2.parent();
      b1Alive = !t.b1.destroyed();
    };
    k.before(t);
    k.trigger(t);
    ASSERT_TRUE(acted);
    EXPECT_TRUE(walking);
    EXPECT_EQ(a2Parent, &t.a) << "the move waits for the walk's end";
    EXPECT_TRUE(b1Alive) << "the destroy waits for the frame's end";
    EXPECT_FALSE(scene.walking());
    EXPECT_EQ(t.a2.parent(), &t.c);
    ASSERT_TRUE(made) << "made at once, and kept";
    EXPECT_EQ(made->parent(), &t.a);
    EXPECT_EQ(made->activeInHierarchy(), t.a.activeInHierarchy()) << "on when its parent is";
    ASSERT_TRUE(madeRoot);
    EXPECT_EQ(scene.roots().back(), madeRoot.get());
    t.f.frames(2);
    EXPECT_FALSE(b1);
    // Every live object once, none freed; nothing logged an error on the way.
    const Names names = t.visitNames();
    EXPECT_EQ(names.size(), scene.objectCount());
    EXPECT_EQ(std::count(names.begin(), names.end(), "b1"), 0);
    EXPECT_EQ(t.f.errors(), Names{});
  }
}

TEST(SceneWalk, AVisitReachesItsObjectsOnceAndMovesTheReparentedOnesAtItsEnd) {
  Tree t;
  Scene& scene = t.f.scene();
  t.f.start();
  Names visited;
  Ref<GameObject> made;
  bool a1StillUnderA = false, nestedLeftItWaiting = false;
  scene.visit([&](GameObject& o) {
    visited.push_back(o.name());
    if (&o == &t.a) {
      made = &scene.createObject("made", &t.a);  // joins the children being walked
      scene.createObject("madeRoot");            // joins the roots being walked
      t.a1.transform().setParent(&t.b.transform());
      scene.destroy(t.b1);
    } else if (&o == &t.a1) {
      a1StillUnderA = t.a1.parent() == &t.a;
    } else if (&o == &t.b) {
      // Asked twice: the last one counts, even though it names the parent a2 has now.
      t.a2.transform().setParent(&t.c.transform());
      t.a2.transform().setParent(&t.a.transform());
    } else if (&o == &t.c) {
      size_t inner = 0;
      scene.visit([&](GameObject&) { ++inner; });  // a nested walk: its end applies nothing
      // It reaches what the outer walk made before it began, and leaves the move waiting.
      nestedLeftItWaiting = inner == 8 && t.a1.parent() == &t.a && scene.walking();
    }
  });
  EXPECT_EQ(visited, (Names{"a", "a1", "a2", "b", "b1", "c"})) << "in the order they stood at its start";
  EXPECT_TRUE(a1StillUnderA);
  EXPECT_TRUE(nestedLeftItWaiting);
  EXPECT_EQ(t.a1.parent(), &t.b);
  EXPECT_EQ(t.a2.parent(), &t.a);
  // Moves apply in the order asked: a2 went under c and back, to the end of a's children.
  EXPECT_EQ(t.visitNames(), (Names{"a", "made", "a2", "b", "b1", "a1", "c", "madeRoot"}));
  t.f.frames(1);
  EXPECT_EQ(t.visitNames(), (Names{"a", "made", "a2", "b", "a1", "c", "madeRoot"}));
  EXPECT_EQ(t.f.errors(), Names{});
}

TEST(SceneWalk, BeforeTheStartADestroyDuringAVisitWaitsForTheVisitsEnd) {
  Tree t;
  Scene& scene = t.f.scene();
  Ref<GameObject> b(t.b), b1(t.b1);
  Names visited;
  bool aliveInTheWalk = false;
  scene.visit([&](GameObject& o) {
    visited.push_back(o.name());
    if (&o == &t.a) scene.destroy(t.b);
    if (&o == &t.b1) aliveInTheWalk = !t.b.destroyed() && !t.b1.destroyed();
  });
  EXPECT_EQ(visited, (Names{"a", "a1", "a2", "b", "b1", "c"}));
  EXPECT_TRUE(aliveInTheWalk);
  EXPECT_FALSE(b);
  EXPECT_FALSE(b1);
  EXPECT_EQ(t.visitNames(), (Names{"a", "a1", "a2", "c"}));
  // Outside a walk it is at once, as before.
  scene.destroy(t.c);
  EXPECT_EQ(t.visitNames(), (Names{"a", "a1", "a2"}));
}

TEST(SceneWalk, AnObjectThatMovesItselfInAwakeLeavesItsLaterSiblingSwitchedOn) {
  Tree t;
  auto& m = t.a1.addComponent<Meddler>();
  m.act = [&] { t.a1.transform().setParent(&t.b.transform()); };
  t.f.start();
  EXPECT_EQ(t.a1.parent(), &t.b);
  EXPECT_TRUE(t.a1.activeInHierarchy());
  EXPECT_TRUE(t.a2.activeInHierarchy());
  EXPECT_EQ(t.count("a2.awake"), 1u);
  EXPECT_EQ(t.count("a1.awake"), 1u);
  EXPECT_EQ(t.count("a1.enable"), 1u) << "moved under an object that is on: no second switch-on";
}

TEST(SceneWalk, DestroyHooksCannotPullObjectsIntoOrOutOfWhatIsBeingFreed) {
  Tree t;
  Scene& scene = t.f.scene();
  Ref<GameObject> late, lateRoot;
  auto& m = t.a.addComponent<Meddler>();
  m.when = Hook::onDestroy;
  m.act = [&] {
    t.a1.transform().setParent(&t.c.transform());  // out of the doomed tree: freed with it all the same
    t.c.transform().setParent(&t.a.transform());   // into it: dropped, c stays a root
    late = &scene.createObject("late", &t.a);      // under it: goes with it
    lateRoot = &scene.createObject("lateRoot");    // elsewhere: stays
  };
  t.f.start();
  scene.destroy(t.a);
  t.f.frames(1);
  EXPECT_FALSE(late);
  ASSERT_TRUE(lateRoot);
  EXPECT_EQ(t.c.parent(), nullptr);
  EXPECT_EQ(t.c.childCount(), 0u);
  EXPECT_EQ(t.visitNames(), (Names{"b", "b1", "c", "lateRoot"}));
  EXPECT_EQ(scene.objectCount(), 4u);
  EXPECT_EQ(t.f.logCount(LogLevel::Warning, "\"late\" is made under \"a\", which is being destroyed"), 1u);
  EXPECT_EQ(t.f.logCount(LogLevel::Warning, "\"c\" stays where it is"), 1u);
  EXPECT_EQ(t.f.logCount(LogLevel::Warning, "\"a1\""), 0u) << "a move of a freed object goes unsaid";
  EXPECT_EQ(t.f.errors(), Names{});
}

TEST(SceneWalk, TeardownSwitchesNothingOnAndRefusesMovesWithOneLineEach) {
  Tree t;
  Scene& scene = t.f.scene();
  auto& first = t.a1.addComponent<Meddler>();
  first.when = Hook::onDisable;
  first.act = [&] {
    scene.createObject("lateChild", &t.a).addComponent<Note>();
    scene.createObject("lateRoot").addComponent<Note>();
    t.a2.transform().setParent(&t.c.transform());
    scene.destroy(t.b1);
  };
  auto& last = t.c.addComponent<Meddler>();
  last.when = Hook::onDestroy;
  last.act = [&] {
    t.a.setActive(false);
    t.a.setActive(true);  // a was switched off by the teardown: it stays off
  };
  t.f.start();
  t.journal.clear();
  t.f.engine.beginScene("next");
  // Each object of the tree: switched off once, then destroyed once; the late ones never woke.
  const Names expected = {"a.disable", "a1.disable", "a2.disable", "b.disable", "b1.disable", "c.disable",
                          "a.destroy", "a1.destroy", "a2.destroy", "b.destroy", "b1.destroy", "c.destroy"};
  EXPECT_EQ(t.journal, expected);
  EXPECT_EQ(t.f.logCount(LogLevel::Warning, "is made while its scene is torn down: it stays switched off"),
            2u);
  EXPECT_EQ(t.f.logCount(LogLevel::Warning, "\"a2\" cannot be re-parented: its scene is being torn down"),
            1u);
  EXPECT_EQ(t.f.errors(), Names{});
}

}  // namespace
}  // namespace cr::testing
