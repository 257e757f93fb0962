// The adverts a player meets in the window, paced as the player's window paces them, from start-up to
// level 1's play through the game's own scenes: the player closes each interstitial as soon as its
// countdown allows and watches each rewarded advert to its end.

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "app/lib/game_scripts.h"
#include "app/lib/playtest_runner.h"
#include "app/lib/window_settings.h"
#include "app/window/adverts.h"
#include "app/window/window.h"
#include "engine/bullet_physics.h"
#include "engine/scene_file.h"
#include "tests/support/fixture.h"

namespace cr::testing {
namespace {

class PlayerAdverts : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineOptions eo;
    eo.echoLog = false;
    eo.seed = 1;
    eo.prefsFolder = prefs.path();
    engine = std::make_unique<Engine>(eo);
    engine->setPhysics(std::make_unique<BulletPhysics>());
    std::vector<std::string> names;
    std::string error;
    ASSERT_TRUE(readBuildList(CITYRUN_SCENE_DIR, names, error)) << error;
    engine->setBuildList(std::move(names));
    engine->setSceneSource(sceneFolderSource(CITYRUN_SCENE_DIR, allComponents()));

    // The player's window as it opens with no settings file: adverts paced by the defaults.
    const WindowSettings defaults;
    WindowOptions options;
    options.width = 640;
    options.height = 360;
    options.sound = false;
    options.vsync = false;
    options.advertPacing =
        AdSimulator::Pacing{defaults.interstitialLoadSeconds, defaults.rewardedLoadSeconds};
    options.drawWorld = false;
    session = std::make_unique<WindowSession>(*engine, options);
    ASSERT_TRUE(session->ok()) << session->error();
  }
  void TearDown() override { session.reset(); }

  /// Runs `script` with frames of the window; after each frame the player closes an interstitial
  /// whose countdown is over. Returns what the runner printed; fails the test on a failed line.
  std::string play(const std::string& script) {
    playtest::WindowHooks hooks;
    hooks.frame = [this](double seconds) {
      session->frame(seconds);
      if (engine->adSimulator().showing() == AdSimulator::Showing::Interstitial &&
          session->adverts().closable()) {
        session->adverts().pressClose();
        ++closed;
      }
    };
    std::ostringstream out, err;
    const int code =
        playtest::runPlaytest(*engine, allComponents(), script, "player_adverts", 1.0 / 60, out, err, &hooks);
    EXPECT_EQ(code, playtest::kAllPassed) << out.str() << err.str();
    return out.str();
  }

  TempFolder prefs;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<WindowSession> session;
  int closed = 0;
};

TEST_F(PlayerAdverts, FromStartUpToLevelOnesPlayOneInterstitialShowsAndTheNextOnlyAMinuteLater) {
  play(R"(
frames 1
advance 3.2                        # the splash: its interstitial shows over the opening menu
expect scene MainMenu
advance 4                          # its countdown ends and the player closes it
call MainMenu.Sett
advance 2
call MainMenu.BackfromSetting
advance 2
call MainMenu.Playing
advance 3.2
call MainMenu.levelselectionopn
advance 2
call Level_Selection.SelectLevel 0
advance 3.2
expect scene Gamplay
expect on Gamplay.StartcutsceneLevel1
call Gamplay.skiping               # the rewarded advert is loaded: it shows
advance 5.5                        # watched to its end: the opening is skipped
expect on Gamplay.walkothings
expect off Gamplay.StartcutsceneLevel1
call Gamplay.pause
advance 1
call Gamplay.Resume
advance 1
expect ads interstitials 7
expect ads rewarded 1
call Gamplay.addoublespeed         # 7.5 s after the first rewarded advert: none loaded, nothing shows
advance 1
expect timescale 1
advance 7                          # 15 s after it the next has loaded
call Gamplay.addoublespeed
advance 5.5
expect timescale 3
dt 0.05
advance 22                         # a minute after the first interstitial showed
dt 0.016666666666666666
call Gamplay.pause                 # the next has loaded: it shows
advance 6
call Gamplay.Resume                # and that used it up
advance 1
expect ads interstitials 9
expect ads rewarded 3
)");
  const AdSimulator& ads = engine->adSimulator();
  EXPECT_EQ(ads.interstitialRequests(), 9);
  EXPECT_EQ(ads.interstitialsShown(), 2) << "the splash's, and the pause's a minute later";
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(ads.rewardedRequests(), 3);
  EXPECT_EQ(ads.rewardedShown(), 2);
  EXPECT_EQ(ads.rewardsPaid(), 2);
  EXPECT_EQ(ads.showing(), AdSimulator::Showing::None);
}

}  // namespace
}  // namespace cr::testing
