// Scene loading: by name and position, at the end of the frame, unknown scenes, statics kept.

#include <gtest/gtest.h>

#include "platform/declare.h"
#include "tests/support/fixture.h"

namespace cr::testing {
namespace {

// The source in Scenes puts one Marker on the root of each scene it builds without error. Its
// statics outlive the scenes, so a test can see whether instance follows the newest one and how
// many have started.
class Marker final : public Component {
  CR_COMPONENT(Marker)
 public:
  static inline Ref<Marker> instance{"Marker.instance"};
  static inline int starts = 0;
  void awake() override { instance = this; }
  void start() override { ++starts; }
  static void describe(Declaration<Marker>& d) { d.staticField("instance", &Marker::instance); }
};

class Forward final : public Component {
  CR_COMPONENT(Forward)
 public:
  // This asks for a load while its own scene is still starting. The request stays pending when
  // loadNow returns, and the tests built on Forward depend on that.
  void start() override { scenes().load("Menu"); }
  static void describe(Declaration<Forward>&) {}
};

class Scenes : public ::testing::Test {
 protected:
  Scenes() {
    // The count is static and carries over from one test to the next, so it is zeroed before the
    // checks that expect an exact number.
    Marker::starts = 0;
    // Positions count from zero: "Splash" is 1, "Menu" is 2, and 7 lies past the end.
    f.engine.setBuildList({"Boot", "Splash", "Menu"});
    f.engine.setSceneSource([this](const std::string& name) -> std::optional<SceneSource> {
      if (name == "Broken")
        return SceneSource([](Scene& s, std::string& error) {
          // An object and its component exist before the failure is reported, so the failed load
          // has something to clean up.
          s.createObject("half").addComponent<Marker>();
          error = "bad data";
          return false;
        });
      // nullopt says there is no source for the name, while a source that returns false was found
      // and then failed.
      if (name != "Boot" && name != "Splash" && name != "Menu" && name != "Extra") return std::nullopt;
      return SceneSource([this, name](Scene& s, std::string&) {
        // The name is noted when a scene is built, not when it is asked for, so a dropped request
        // leaves no entry.
        loads.push_back(name);
        s.createObject(name + "-root").addComponent<Marker>();
        return true;
      });
    });
  }
  // The callbacks held by the engine write here through this. Declared before f, the list is
  // destroyed after it.
  std::vector<std::string> loads;
  ScriptFixture f;
};

TEST_F(Scenes, ALoadReplacesTheSceneAtTheEndOfTheFrame) {
  ASSERT_TRUE(f.engine.loadNow("Boot"));
  // This is a copy, so it keeps pointing at Boot's marker once instance is set to Menu's.
  Ref<Marker> first = Marker::instance;
  f.engine.load("Menu");
  EXPECT_EQ(f.engine.current()->name(), "Boot");
  f.frames(1);
  EXPECT_EQ(f.engine.current()->name(), "Menu");
  EXPECT_EQ(f.engine.current()->buildIndex(), 2);
  EXPECT_FALSE(first.alive());
  EXPECT_TRUE(Marker::instance.alive());  // the static was set again by the new scene
  // One start comes from Boot and one from Menu.
  EXPECT_EQ(Marker::starts, 2);
}

TEST_F(Scenes, LoadByPositionUsesTheBuildList) {
  f.engine.load(1);
  f.frames(1);
  EXPECT_EQ(f.engine.current()->name(), "Splash");
  f.engine.load(7);
  f.frames(1);
  EXPECT_EQ(f.engine.current()->name(), "Splash");
  EXPECT_EQ(f.logCount(LogLevel::Error, "position 7"), 1u);
}

TEST_F(Scenes, ASceneNotInTheBuildOrFailingToLoadLeavesTheCurrentOneInPlay) {
  ASSERT_TRUE(f.engine.loadNow("Boot"));
  // The count is taken with Boot already live, so an equal count later means that Boot's handles
  // remain and the half-built scene's are gone.
  const int live = static_cast<int>(EngineAccess::liveHandles());
  f.engine.load("Nowhere");
  f.frames(1);
  f.engine.load("Broken");
  f.frames(1);
  EXPECT_EQ(f.engine.current()->name(), "Boot");
  EXPECT_EQ(f.logCount(LogLevel::Error, "\"Nowhere\""), 1u);
  EXPECT_EQ(f.logCount(LogLevel::Error, "bad data"), 1u);
  EXPECT_EQ(static_cast<int>(EngineAccess::liveHandles()), live);  // nothing half-loaded stays
}

TEST_F(Scenes, TheLastLoadAskedForInAFrameWins) {
  f.engine.load("Splash");
  f.engine.load("Menu");
  f.frames(1);
  EXPECT_EQ(loads, (std::vector<std::string>{"Menu"}));
}

TEST_F(Scenes, ASceneAskingForALoadAsItStartsMovesOnAtTheEndOfTheNextFrame) {
  // This replaces the fixture's source. Only Boot gets a Forward, so Menu asks for nothing further
  // once it is loaded.
  f.engine.setSceneSource([this](const std::string& name) -> std::optional<SceneSource> {
    return SceneSource([this, name](Scene& s, std::string&) {
      loads.push_back(name);
      if (name == "Boot") s.createObject("boot").addComponent<Forward>();
      return true;
    });
  });
  ASSERT_TRUE(f.engine.loadNow("Boot"));
  EXPECT_EQ(f.engine.current()->name(), "Boot");
  f.frames(1);
  EXPECT_EQ(f.engine.current()->name(), "Menu");
}

TEST_F(Scenes, ALoadAskedForByAReplacedSceneIsForgotten) {
  f.engine.setSceneSource([this](const std::string& name) -> std::optional<SceneSource> {
    return SceneSource([this, name](Scene& s, std::string&) {
      loads.push_back(name);
      if (name == "Boot") s.createObject("boot").addComponent<Forward>();
      return true;
    });
  });
  ASSERT_TRUE(f.engine.loadNow("Boot"));  // asks for "Menu" as it starts
  ASSERT_TRUE(f.engine.loadNow("Splash"));
  // A request that had survived the second loadNow would show up within these frames, both in the
  // current name and in loads.
  f.frames(2);
  EXPECT_EQ(f.engine.current()->name(), "Splash");
  EXPECT_EQ(loads, (std::vector<std::string>{"Boot", "Splash"}));
}

}  // namespace
}  // namespace cr::testing
