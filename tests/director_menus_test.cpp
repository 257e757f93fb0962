// The in-level interface: pause and resume, restart, home, next level, control modes, volume sliders
// and the rewarded double speed, with the advert requests each makes in its order.

#include <gtest/gtest.h>

#include "platform/runtime.h"
#include "tests/director_fixture.h"
#include "triggers/quenzarcarplayer.h"

namespace cr::testing {
namespace {

using Banner = AdSimulator::BannerRequest;

// Presses the in-level menu operations on a director scene and checks the panels, time scale,
// sound, stored settings and advert requests that result. Menus starts its scene first and then
// clears the simulated advert counts, so that a test counts from its own presses. Tests that need
// another level, or two scenes in turn, build their own DirectorScene. A button's direct effects
// are checked at once, while a scene load or an earned reward needs one more frame to show.
class Menus : public ::testing::Test {
 protected:
  Menus() : s(2) {  // level 3: no opening runs
    s.f.start();
    s.ads().resetCounts();
  }
  DirectorScene s;
};

TEST_F(Menus, PauseShowsThePanelHidesTheControlsAndStopsTimeAndSound) {
  s.obj("GameControl").setActive(true);
  s.obj("walkothings").setActive(true);
  s.g.pause();
  EXPECT_EQ(s.ads().interstitialRequests(), 1);
  EXPECT_EQ(s.ads().bannerRequests(), (std::vector<Banner>{{true, 2}}));
  EXPECT_TRUE(s.on("Pausepanel"));
  EXPECT_FALSE(s.on("GameControl"));
  EXPECT_FALSE(s.on("walkothings"));
  EXPECT_FLOAT_EQ(s.timeScale(), 0);
  EXPECT_FLOAT_EQ(s.f.engine.listenerVolume(), 0);
}

TEST_F(Menus, ResumeOnFootBringsBackTheControlLayerButNotTheOnFootControls) {
  s.obj("walkothings").setActive(true);
  s.g.pause();
  // Lets Resume's own requests be counted apart from those the pause just made.
  s.ads().resetCounts();
  s.g.Resume();
  EXPECT_EQ(s.ads().interstitialRequests(), 1);
  EXPECT_EQ(s.ads().bannerRequests(), (std::vector<Banner>{{false, 2}}));
  EXPECT_FALSE(s.on("Pausepanel"));
  EXPECT_TRUE(s.on("GameControl"));
  EXPECT_FALSE(s.on("walkothings"));
  EXPECT_FLOAT_EQ(s.timeScale(), 1);
  EXPECT_FLOAT_EQ(s.f.engine.listenerVolume(), 1);
}

TEST(ChaseCarDistance, PauseHidesAndResumeShowsItInLevelTenOnly) {
  for (int level : {9, 8}) {
    SCOPED_TRACE(level);
    DirectorScene s(level);
    auto& chase = s.f.add<quenzarcarplayer>("ChaseCar");
    s.f.fillReferences(chase);
    s.f.start();
    chase.measuretext->setActive(true);
    quenzarcarplayer::instance = &chase;
    s.g.pause();
    EXPECT_EQ(chase.measuretext->activeSelf(), level != 9);
    // Switched off by hand so that Resume's effect stands alone: at level index 9 it must come on
    // again, at index 8 it must stay off.
    chase.measuretext->setActive(false);
    s.g.Resume();
    EXPECT_EQ(chase.measuretext->activeSelf(), level == 9);
    EXPECT_TRUE(s.f.errors().empty());
  }
}

TEST(ChaseCarDistance, PauseAndResumeInLevelTenSkipAChaseCarOfAnEarlierScene) {
  {
    // The static instance outlives the inner scope, while the car it points to goes with its
    // scene. Pause and Resume must pass over the dead target without an error line.
    DirectorScene earlier(9);
    auto& chase = earlier.f.add<quenzarcarplayer>("ChaseCar");
    earlier.f.fillReferences(chase);
    quenzarcarplayer::instance = &chase;
  }  // that scene is gone
  DirectorScene s(9);
  s.f.start();
  s.g.pause();
  EXPECT_TRUE(s.on("Pausepanel"));
  s.g.Resume();
  EXPECT_FALSE(s.on("Pausepanel"));
  EXPECT_TRUE(s.f.errors().empty());
}

TEST_F(Menus, ResumeUnmutesAListenerThatALevelEndMuted) {
  // Resume sets the volume to 1 outright and needs no pause before it.
  s.f.engine.setListenerVolume(0);
  s.g.Resume();
  EXPECT_FLOAT_EQ(s.f.engine.listenerVolume(), 1);
}

// levelAfter is the value of Level_Selection::LevelNO right after the press, before the new scene
// arrives. hidesBanner stands for exactly one request, {false, 2}; without it no banner request is
// accepted at all.
struct LoadCase {
  const char* name;
  int level;
  std::function<void(Gamplay&)> press;
  const char* scene;
  int levelAfter;
  int interstitials;
  bool hidesBanner;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// Next adds one to the level index and loads Gamplay again, up to index 9. From there it goes to
// MainMenu, keeps the index at 9 and asks for no adverts.
const LoadCase kLoads[] = {
    {"RestartInLevel4", 3, [](Gamplay& g) { g.Restart(); }, "Gamplay", 3, 1, true},
    {"HomeFromLevel6", 5, [](Gamplay& g) { g.Home(); }, "MainMenu", 5, 1, true},
    {"NextFromLevel1", 0, [](Gamplay& g) { g.Next(); }, "Gamplay", 1, 1, true},
    {"NextFromLevel9", 8, [](Gamplay& g) { g.Next(); }, "Gamplay", 9, 1, true},
    {"NextFromLevel10", 9, [](Gamplay& g) { g.Next(); }, "MainMenu", 9, 0, false},
};

class SceneButtons : public ::testing::TestWithParam<LoadCase> {};

TEST_P(SceneButtons, LoadTheirSceneAtOnceAfterTheirAdvertRequests) {
  const LoadCase& c = GetParam();
  DirectorScene s(c.level);
  s.f.start();
  // Starting from triple speed makes the two outcomes differ: Restart and Home go back to 1, Next
  // leaves 3.
  s.g.doublespeed();
  s.ads().resetCounts();
  c.press(s.g);
  EXPECT_EQ(s.ads().interstitialRequests(), c.interstitials);
  const std::vector<Banner> banners = c.hidesBanner ? std::vector<Banner>{{false, 2}} : std::vector<Banner>{};
  EXPECT_EQ(s.ads().bannerRequests(), banners);
  EXPECT_EQ(Level_Selection::LevelNO, c.levelAfter);
  // The expected time scale is chosen by the row's name, so renaming a Next row changes what it
  // tests.
  const bool next = std::string(c.name).starts_with("Next");
  EXPECT_FLOAT_EQ(s.timeScale(), next ? 3.0f : 1.0f) << "Next keeps the time scale in force";
  s.f.frames(1);  // the load lands at the end of the frame
  EXPECT_EQ(s.sceneName(), c.scene);
}

INSTANTIATE_TEST_SUITE_P(Menus, SceneButtons, ::testing::ValuesIn(kLoads),
                         [](const auto& p) { return std::string(p.param.name); });

struct ModeCase {
  const char* name;
  void (*press)(Gamplay&);
  int mode;
};

TEST_F(Menus, ControlModesStoreZeroAndSetTheInputMode) {
  const ModeCase modes[] = {{"steering", [](Gamplay& g) { g.steering(); }, 2},
                            {"gyro", [](Gamplay& g) { g.gyro(); }, 1},
                            {"Buttons", [](Gamplay& g) { g.Buttons(); }, 0},
                            {"steering again", [](Gamplay& g) { g.steering(); }, 2}};
  for (const ModeCase& m : modes) {
    // Storing 7 first makes the 0 below proof of a write. The same 0 is stored for each mode, so
    // only mobileInputMode tells them apart.
    s.f.engine.prefs().setInt("Mobilecontroller", 7);
    m.press(s.g);
    EXPECT_EQ(s.f.engine.vehicles().mobileInputMode, m.mode) << m.name;
    EXPECT_EQ(s.f.engine.prefs().getInt("Mobilecontroller"), 0) << m.name;
    EXPECT_FALSE(s.f.engine.prefs().hasKey("MobileController")) << "the main menu's key is another key";
  }
}

TEST_F(Menus, VolumeOperationsSetOnlyTheirSourceAndSkipAnAbsentOne) {
  // Equal starting volumes let a change to the wrong source show.
  s.g.Music->setVolume(0.5f);
  s.g.Sound->setVolume(0.5f);
  s.g.SetMusicVolume(0);
  EXPECT_FLOAT_EQ(s.g.Music->volume(), 0);
  EXPECT_FLOAT_EQ(s.g.Sound->volume(), 0.5f);
  s.g.SetSoundEffectsVolume(0.9f);
  EXPECT_FLOAT_EQ(s.g.Sound->volume(), 0.9f);
  EXPECT_FLOAT_EQ(s.f.engine.listenerVolume(), 1);

  s.g.Music.reset();
  s.g.SetMusicVolume(0.3f);
  EXPECT_TRUE(s.f.errors().empty());
}

TEST_F(Menus, DoubleSpeedComesOnlyWithTheEarnedReward) {
  s.ads().setReady(false);
  s.g.addoublespeed();
  s.f.frames(1);
  EXPECT_FLOAT_EQ(s.timeScale(), 1) << "no advert ready: nothing happens";
  EXPECT_EQ(s.ads().rewardedRequests(), 1);

  s.ads().setReady(true);
  s.g.addoublespeed();
  s.f.frames(1);
  EXPECT_FLOAT_EQ(s.timeScale(), 1) << "not watched to its end yet";
  ASSERT_TRUE(s.ads().earn());
  s.f.frames(1);
  EXPECT_FLOAT_EQ(s.timeScale(), 3);
  // A pause costs the player the earned speed: Resume sets 1 and does not bring back the 3.
  s.g.pause();
  EXPECT_FLOAT_EQ(s.timeScale(), 0);
  s.g.Resume();
  EXPECT_FLOAT_EQ(s.timeScale(), 1);
}

}  // namespace
}  // namespace cr::testing
