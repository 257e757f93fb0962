// Game shell scripts: what the playtests cannot reach (slider set-up order, the order of panel switches
// and advert requests inside one operation, refused web addresses, the profile's flush, picture arrays
// shorter than the previews, and the transition under a time scale).

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "engine/engine_access.h"
#include "platform/declare.h"
#include "shell/Level_Selection.h"
#include "shell/MainMenu.h"
#include "shell/Splash.h"
#include "shell/playersprofle.h"
#include "tests/support/fixture.h"

namespace cr::testing {
namespace {

/// Notes each switch of its object with the advert requests made so far.
class PanelProbe final : public Component {
  CR_COMPONENT(PanelProbe)
 public:
  // Borrowed from the test, which must keep it alive until the last switch. While it is null the
  // probe stays silent, so switches before the assignment go unrecorded.
  std::vector<std::string>* journal = nullptr;
  void onEnable() override { note("on"); }
  void onDisable() override { note("off"); }
  static void describe(Declaration<PanelProbe>&) {}

 private:
  // Reads the advert state at the moment of the switch, so an entry shows whether a request came
  // before or after it. The cast to a reference throws if the engine runs with any other advert
  // service than the simulator.
  void note(const char* what) {
    if (!journal) return;
    auto& ads = dynamic_cast<AdSimulator&>(this->ads());
    // An entry such as "Setting on 1 banner" means the panel came on after one interstitial
    // request, with banner slot 2 showing. The suffix is left out when that banner is hidden.
    journal->push_back(gameObject().name() + " " + what + " " + std::to_string(ads.interstitialRequests()) +
                       (ads.bannerShown(2) ? " banner" : ""));
  }
};

// Leaves the fixture unstarted, so a test can still change the referenced objects before f.start()
// runs the menu's set-up.
MainMenu& menuWithReferences(ScriptFixture& f) {
  auto& menu = f.add<MainMenu>("Menu");
  f.fillReferences(menu);
  return menu;
}

TEST(MainMenuSetUp, SlidersTakeTheVolumesBeforeTheirListenersAreAdded) {
  ScriptFixture f;
  MainMenu& menu = menuWithReferences(f);
  // A music slider that cannot reach the music's volume: had its listener been added first, setting
  // the slider would have pulled the music down to 0.5.
  menu.Musicimg->maxValue = 0.5f;
  menu.Music->setVolume(0.8f);
  menu.Sound->setVolume(0.3f);
  f.start();

  // The slider holds 0.8 down to its maximum of 0.5, while the music itself stays at 0.8 because
  // nothing was listening yet.
  EXPECT_FLOAT_EQ(menu.Musicimg->value(), 0.5f);
  EXPECT_FLOAT_EQ(menu.Music->volume(), 0.8f);
  EXPECT_FLOAT_EQ(menu.soundimg->value(), 0.3f);
  EXPECT_EQ(menu.Musicimg->listenerCount(), 1u);
  EXPECT_EQ(menu.soundimg->listenerCount(), 1u);

  // From here the listeners are live. Each slider must move its own source and leave the other
  // where it was, which would show up two listeners wired crosswise.
  menu.Musicimg->setValue(0.2f);
  EXPECT_FLOAT_EQ(menu.Music->volume(), 0.2f);
  EXPECT_FLOAT_EQ(menu.Sound->volume(), 0.3f);
  menu.soundimg->setValue(0.9f);
  EXPECT_FLOAT_EQ(menu.Sound->volume(), 0.9f);
  EXPECT_FLOAT_EQ(menu.Music->volume(), 0.2f);
  EXPECT_TRUE(f.errors().empty());
}

TEST(MainMenuSetUp, SliderOutlivingTheMenuCallsNothing) {
  ScriptFixture f;
  MainMenu& menu = menuWithReferences(f);
  // Both references are taken while the menu exists, because the fields that lead to them go with
  // it.
  Slider& music = *menu.Musicimg;
  AudioSource& source = *menu.Music;
  f.start();
  f.scene().destroy(menu.gameObject());
  f.frames(1);
  music.setValue(0.1f);
  // The source is still at its untouched volume of 1. A listener that had survived the menu would
  // have set it to 0.1.
  EXPECT_FLOAT_EQ(source.volume(), 1.0f);
  EXPECT_TRUE(f.errors().empty());
}

TEST(MainMenuVolumes, AbsentAudioSourcesAreLeftAlone) {
  ScriptFixture f;
  // The fixture is not started either: the two setters are called directly on a menu whose audio
  // references are empty.
  auto& menu = f.add<MainMenu>("Menu");  // no references filled
  EXPECT_NO_THROW(menu.SetMusicVolume(0.4f));
  EXPECT_NO_THROW(menu.SetSoundEffectsVolume(0.4f));
  EXPECT_TRUE(f.errors().empty());
}

struct PanelCase {
  // Looked up by name in the menu's type description, so it must match the declared operation
  // exactly.
  const char* op;
  std::vector<const char*> onBefore;  // panels switched on before the operation (the rest are off)
  bool bannerBefore;                  // banner slot 2 shown before the operation
  std::vector<std::string> journal;   // switches with the interstitials requested and banner 2 at each
  // Counted after the whole operation, so it can exceed the number in the last journal entry.
  // "Exiting" notes 0 at both switches yet ends at 1: its request follows the switches, whereas
  // "Sett" makes its request before them.
  int interstitials;
  bool bannerAfter;
};

TEST(MainMenuPanels, EachOperationSwitchesAndRequestsInItsOrder) {
  const std::vector<PanelCase> cases = {
      {"Sett", {"MainMenupanel"}, false, {"Setting on 1 banner", "MainMenupanel off 1 banner"}, 1, true},
      {"BackfromSetting", {"Setting"}, true, {"Setting off 1", "MainMenupanel on 1"}, 1, false},
      {"Exiting", {"MainMenupanel"}, false, {"Exit on 0", "MainMenupanel off 0"}, 1, true},
      {"No", {"Exit"}, true, {"Exit off 0 banner", "MainMenupanel on 0 banner"}, 1, false},
      {"levelselectionopn",
       {"ModeSelectionpanel"},
       false,
       {"ModeSelectionpanel off 0", "LevelSelection on 0"},
       1,
       false},
      {"BackfromLevelSelection",
       {"LevelSelection"},
       true,
       {"ModeSelectionpanel on 0 banner", "LevelSelection off 0 banner"},
       1,
       true},
      {"backfrommodeselection",
       {"ModeSelectionpanel"},
       false,
       {"ModeSelectionpanel off 0", "MainMenupanel on 0"},
       0,
       false},
  };
  // These are field names of the menu, and the journal expects the panel objects to carry the same
  // names. "Loading" is in no expected journal, so an operation that switched it would fail its
  // case.
  const char* panels[] = {"LevelSelection", "MainMenupanel", "Setting",
                          "Exit",           "Loading",       "ModeSelectionpanel"};
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.op);
    std::vector<std::string> journal;  // outlives the fixture, whose teardown switches the panels off
    ScriptFixture f;
    MainMenu& menu = menuWithReferences(f);
    for (const char* name : panels) {
      // The cast is unchecked, so every name in the list must be a field that refers to a
      // GameObject.
      GameObject* panel = static_cast<GameObject*>(menu.type().field(name)->access->target(menu, 0));
      panel->addComponent<PanelProbe>().journal = &journal;
      // Compares the text through string_view; comparing the two char pointers would test
      // addresses instead.
      panel->setActive(std::find_if(c.onBefore.begin(), c.onBefore.end(), [&](const char* on) {
                         return std::string_view(on) == name;
                       }) != c.onBefore.end());
    }
    f.start();
    AdSimulator& ads = f.engine.adSimulator();
    if (c.bannerBefore) ads.showBanner(2);
    // Drops the requests made during set-up so that the case counts from 0, but leaves shown
    // banners showing. The journal is emptied next for the same reason: arranging the panels has
    // already written to it.
    ads.resetCounts();
    journal.clear();

    menu.type().op(c.op)->invoke(menu, {});
    // Compares the whole list, so a switch that is extra, missing or out of order fails the case.
    EXPECT_EQ(journal, c.journal);
    EXPECT_EQ(ads.interstitialRequests(), c.interstitials);
    EXPECT_EQ(ads.bannerShown(2), c.bannerAfter);
    EXPECT_TRUE(ads.bannerShown(0));  // from the set-up, never hidden
    EXPECT_EQ(ads.rewardedRequests(), 0);
  }
}

TEST(MainMenuLinks, OnlyHttpsAddressesAreOpened) {
  ScriptFixture f;
  MainMenu& menu = menuWithReferences(f);
  f.start();
  // A reference to the live list, so it shows each later opening without being fetched again.
  const auto& opened = f.engine.deviceServices().openedAddresses();
  const std::vector<std::string> refused = {
      "",
      "http://www.example.com/privacy",
      "javascript:alert(1)",
      "file:///etc/passwd",
      "https://",
      "https://www.example.com/a b",
      "https://www.example.com/\nrm -rf /",
      "www.example.com/privacy",
  };
  for (const std::string& address : refused) {
    SCOPED_TRACE(address);
    // Cleared for each address, so the count of one warning belongs to this address and not to the
    // ones before it.
    f.engine.log().clear();
    menu.privacyAddress = address;
    menu.privacy();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(f.logCount(LogLevel::Warning, "MainMenu.privacyAddress: not an https address"), 1u);
  }
  menu.privacyAddress = "https://www.example.com/privacy?lang=en";
  f.engine.log().clear();
  menu.privacy();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened.back(), "https://www.example.com/privacy?lang=en");
  EXPECT_EQ(f.logCount(LogLevel::Warning, "not an https address"), 0u);
}

TEST(PlayerProfile, ConfirmingFlushesAtOnceWhileTheAvatarWaitsForTheFrameEnd) {
  // Declared before the fixture and so destroyed after it, which keeps the folder in place while
  // the engine shuts down.
  TempFolder folder;
  EngineOptions options = ScriptFixture::quietOptions();
  options.prefsFolder = folder.path();
  ScriptFixture f(options);
  auto& profile = f.add<playersprofle>("Profile");
  f.fillReferences(profile, 3);
  f.start();
  // Opens the file afresh on each call, so it sees what has reached the disk and not what the
  // engine's own preferences hold in memory.
  const auto stored = [&] { return Preferences(folder.path() / Preferences::kFileName, nullptr); };

  profile.SelectPlayer(1);
  EXPECT_FALSE(stored().hasKey("SelectedPlayer"));
  f.frames(1);
  EXPECT_EQ(stored().getInt("SelectedPlayer"), 1);

  profile.NameInputFields->text = "Ana \"Lu\"";
  profile.CrateProfileSuccess();
  EXPECT_EQ(stored().getString("MyName"), "Ana \"Lu\"");  // before any frame ends
  EXPECT_EQ(profile.PlayerName->text, "Ana \"Lu\"");
}

TEST(PlayerProfile, PictureIndexOutsideThePictureArraysIsReportedNotRead) {
  ScriptFixture f;
  auto& profile = f.add<playersprofle>("Profile");
  f.fillReferences(profile, 3);
  profile.PlayerSprites = {"a0", "a1", "a2"};
  profile.PlayerSpritesMenu = {"m0", "m1"};  // one picture short of the previews
  profile.PlayerImageMain->sprite = "default";
  profile.PlayerImageMainMenu->sprite = "default menu";
  f.start();

  const FieldInfo* num = profile.type().field("SelectPlayerNum");
  struct Case {
    int index;
    const char* missing;  // the entry reported absent; nullptr when both pictures exist
  };
  // Index 2 has a picture in PlayerSprites but none in PlayerSpritesMenu, so the second array is
  // reported. Index 3 is beyond both, and the report names PlayerSprites, the one looked up first.
  const Case cases[] = {{0, nullptr},
                        {1, nullptr},
                        {2, "playersprofle.PlayerSpritesMenu[2]"},
                        {3, "playersprofle.PlayerSprites[3]"},
                        {-1, "playersprofle.PlayerSprites[-1]"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Sets the number through the type description, since SelectPlayer would stop at an index
    // outside the three previews and never let it reach PlayerSave.
    ASSERT_TRUE(num->access->set(profile, Value(c.index)));
    // Put back each time because a good index replaces it. The check at the end of the loop then
    // shows that a failed save left the menu picture alone.
    profile.PlayerImageMainMenu->sprite = "default menu";
    if (!c.missing) {
      EXPECT_NO_THROW(profile.PlayerSave());
      EXPECT_EQ(profile.PlayerImageMain->sprite, "a" + std::to_string(c.index));
      EXPECT_EQ(profile.PlayerImageMainMenu->sprite, "m" + std::to_string(c.index));
      continue;
    }
    try {
      profile.PlayerSave();
      ADD_FAILURE() << "no MissingReference";
    } catch (const MissingReference& e) {
      EXPECT_EQ(e.field(), c.missing);
    }
    EXPECT_EQ(profile.PlayerImageMainMenu->sprite, "default menu");
  }
}

TEST(PlayerProfile, AvatarOutsideThePreviewsEndsTheChoiceBeforeAnythingIsStored) {
  ScriptFixture f;
  auto& profile = f.add<playersprofle>("Profile");
  f.fillReferences(profile, 3);
  f.start();
  profile.SelectPlayer(1);
  // The guard turns the exception into a logged error, so the test goes on and can check that the
  // earlier choice of 1 still stands.
  EngineAccess::guarded(profile, "SelectPlayer", [&] { profile.SelectPlayer(3); });
  ASSERT_EQ(f.errors().size(), 1u);
  EXPECT_NE(f.errors()[0].find("playersprofle.SelectedPlayers[3]"), std::string::npos) << f.errors()[0];
  EXPECT_EQ(std::get<int>(profile.type().field("SelectPlayerNum")->access->get(profile)), 1);
  EXPECT_EQ(f.engine.prefs().getInt("SelectedPlayer"), 1);
}

TEST(MainMenuLinks, ARefusedAddressCannotStartALogLineOfItsOwn) {
  ScriptFixture f;
  MainMenu& menu = menuWithReferences(f);
  f.start();
  menu.privacyAddress = "x\nerror: forged\r";
  menu.privacy();
  // The line break and carriage return must come out as visible escapes inside this single entry.
  ASSERT_EQ(f.engine.log().lines().size(), 1u);
  const LogLine& line = f.engine.log().lines()[0];
  EXPECT_EQ(line.level, LogLevel::Warning);
  EXPECT_EQ(line.text, "MainMenu.privacyAddress: not an https address, not opened: \"x\\nerror: forged\\r\"");
}

TEST(LevelSelection, ANumberOutsideTheTenLevelsSelectsNothingAndLogsOneLine) {
  // LevelNO is static and outlives each fixture, so it is put back at the end for the tests that
  // follow.
  const int kept = Level_Selection::LevelNO;
  const struct {
    int level;
    bool selects;
  } cases[] = {{0, true}, {9, true}, {-1, false}, {10, false}, {INT_MAX, false}, {INT_MIN, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    ScriptFixture f;
    f.engine.setBuildList({"MainMenu", "Gamplay"});
    f.engine.setSceneSource([](const std::string& name) -> std::optional<SceneSource> {
      if (name != "Gamplay") return std::nullopt;
      return SceneSource([](Scene&, std::string&) { return true; });
    });
    auto& selection = f.add<Level_Selection>("LevelMenu");
    f.fillReferences(selection);
    selection.loding->setActive(false);
    f.start();
    // A start value that is none of the numbers tried, so any write to it shows.
    Level_Selection::LevelNO = 4;
    selection.SelectLevel(c.level);
    EXPECT_EQ(Level_Selection::LevelNO, c.selects ? c.level : 4);
    EXPECT_EQ(selection.loding->activeSelf(), c.selects);
    EXPECT_EQ(
        f.logCount(LogLevel::Warning, "Level_Selection.SelectLevel: no level " + std::to_string(c.level)),
        c.selects ? 0u : 1u);
    // Counts lines of every kind: a good choice logs nothing at all, and a refused one nothing
    // beyond its warning.
    EXPECT_EQ(f.engine.log().lines().size(), c.selects ? 0u : 1u);
    // Time enough for a selected level to load. After a refused number the scene is still the
    // fixture's own "Test".
    f.advance(3.05);
    EXPECT_EQ(f.scene().name(), c.selects ? "Gamplay" : "Test");
    EXPECT_EQ(f.engine.adSimulator().interstitialRequests(), c.selects ? 1 : 0);
  }
  Level_Selection::LevelNO = kept;
}

TEST(LoadingTransition, RunsOnScaledTime) {
  ScriptFixture f;
  f.engine.setBuildList({"Splash", "MainMenu"});
  f.engine.setSceneSource([](const std::string& name) -> std::optional<SceneSource> {
    if (name != "MainMenu") return std::nullopt;
    return SceneSource([](Scene&, std::string&) { return true; });
  });
  auto& splash = f.add<Splash>("Splash");
  f.fillReferences(splash);
  splash.Loading->setActive(false);
  f.engine.time().setTimeScale(0.5f);  // halves the pace: 3 s to the advert, 6 s to the load
  f.start();
  EXPECT_TRUE(splash.Loading->activeSelf());
  AdSimulator& ads = f.engine.adSimulator();

  // The steps add up to 2.95, 3.05, 5.9 and 6 real seconds, which at half pace are 1.475, 1.525,
  // 2.95 and 3 scaled seconds. The advert therefore falls between the first two and the load
  // between the last two.
  f.advance(2.95);
  EXPECT_EQ(ads.interstitialRequests(), 0);
  f.advance(0.1);
  EXPECT_EQ(ads.interstitialRequests(), 1);
  f.advance(2.85);
  EXPECT_EQ(f.scene().name(), "Test");
  f.advance(0.1);
  EXPECT_EQ(f.scene().name(), "MainMenu");
  EXPECT_EQ(ads.interstitialRequests(), 1);
  EXPECT_TRUE(f.errors().empty());
}

}  // namespace
}  // namespace cr::testing
