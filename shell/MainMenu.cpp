/*
 * Drives the main menu from button and slider calls. No variable records the current panel: the
 * panels' active flags are the only state, so each move must switch one panel on and the one it
 * leaves off. Volume changes run from a slider through its listener to a setter and on to the
 * audio source. The control-mode buttons and the web-page buttons each funnel into one shared
 * helper.
 */
#include "shell/MainMenu.h"

#include "platform/ads.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "shell/prefs_keys.h"

namespace cr {

namespace {
constexpr int kMainBanner = 0;   // shown when the menu opens, never hidden
constexpr int kPanelBanner = 2;  // shown with the settings and exit panels
}  // namespace

void MainMenu::describe(Declaration<MainMenu>& d) {
  d.field("LevelSelection", &MainMenu::LevelSelection)
      .field("MainMenupanel", &MainMenu::MainMenupanel)
      .field("Setting", &MainMenu::Setting)
      .field("Exit", &MainMenu::Exit)
      .field("Loading", &MainMenu::Loading)
      .field("ModeSelectionpanel", &MainMenu::ModeSelectionpanel)
      .field("soundimg", &MainMenu::soundimg)
      .field("Musicimg", &MainMenu::Musicimg)
      .field("Music", &MainMenu::Music)
      .field("Sound", &MainMenu::Sound)
      .field("Reward1", &MainMenu::Reward1)
      .field("Reward2", &MainMenu::Reward2)
      .field("Reward3", &MainMenu::Reward3)
      .optional("moregamesAddress", &MainMenu::moregamesAddress)
      .optional("privacyAddress", &MainMenu::privacyAddress)
      .optional("mainmenuadAddress", &MainMenu::mainmenuadAddress)
      .optional("modeSelectionAdAddress", &MainMenu::modeSelectionAdAddress)
      .op("SetMusicVolume", &MainMenu::SetMusicVolume)
      .op("SetSoundEffectsVolume", &MainMenu::SetSoundEffectsVolume)
      .op("Playing", &MainMenu::Playing)
      .sequence("Player", &MainMenu::Player)
      .op("backfrommodeselection", &MainMenu::backfrommodeselection)
      .op("levelselectionopn", &MainMenu::levelselectionopn)
      .op("BackfromLevelSelection", &MainMenu::BackfromLevelSelection)
      .op("Sett", &MainMenu::Sett)
      .op("BackfromSetting", &MainMenu::BackfromSetting)
      .op("Exiting", &MainMenu::Exiting)
      .op("No", &MainMenu::No)
      .op("Yes", &MainMenu::Yes)
      .op("Buttons", &MainMenu::Buttons)
      .op("Gyro", &MainMenu::Gyro)
      .op("steering", &MainMenu::steering)
      .op("Moregames", &MainMenu::Moregames)
      .op("privacy", &MainMenu::privacy)
      .op("mainmenuad", &MainMenu::mainmenuad)
      .op("ModeSelectionAD", &MainMenu::ModeSelectionAD);
}

void MainMenu::start() {
  ads().showBanner(kMainBanner);
  services().setKeepScreenAwake(true);
  // Each text reads the stored total itself.
  showCoins(*Reward1);
  showCoins(*Reward2);
  showCoins(*Reward3);
  runtime().setListenerVolume(1);
  // The audio sources supply the starting values, so the sliders open at the volumes already in
  // force.
  Musicimg->setValue(Music->volume());
  soundimg->setValue(Sound->volume());
  // Listeners go on only now, so setting the first values above does not call them.
  Ref<MainMenu> self(this);
  // The listener captures a Ref instead of a bare pointer and tests it on every call, so a slider
  // event that arrives when the menu is gone does nothing.
  Musicimg->addListener([self](float v) {
    if (MainMenu* m = self.get()) m->SetMusicVolume(v);
  });
  soundimg->addListener([self](float v) {
    if (MainMenu* m = self.get()) m->SetSoundEffectsVolume(v);
  });
}

void MainMenu::showCoins(UIText& text) { text.text = std::to_string(prefs().getInt(prefs_keys::kCoins)); }

void MainMenu::SetMusicVolume(float volume) {
  if (Music) Music->setVolume(volume);
}

void MainMenu::SetSoundEffectsVolume(float volume) {
  if (Sound) Sound->setVolume(volume);
}

void MainMenu::Playing() { startSequence(Player()); }

Sequence MainMenu::Player() {
  Loading->setActive(true);
  MainMenupanel->setActive(false);
  // Two waits of 1.5 s make 3 s, the same length as loadingTransition.
  co_await wait(1.5);
  co_await wait(1.5);
  Loading->setActive(false);
  ModeSelectionpanel->setActive(true);
}

void MainMenu::backfrommodeselection() {
  ModeSelectionpanel->setActive(false);
  MainMenupanel->setActive(true);
}

// Goes one panel deeper and BackfromLevelSelection reverses it; both ask for an interstitial after
// the panels have been switched.
void MainMenu::levelselectionopn() {
  ModeSelectionpanel->setActive(false);
  LevelSelection->setActive(true);
  ads().showInterstitial();
}

void MainMenu::BackfromLevelSelection() {
  ModeSelectionpanel->setActive(true);
  LevelSelection->setActive(false);
  ads().showInterstitial();
}

// The panel banner shown here stays until BackfromSetting hides it, so the two methods must stay
// paired.
void MainMenu::Sett() {
  ads().showInterstitial();
  ads().showBanner(kPanelBanner);
  Setting->setActive(true);
  MainMenupanel->setActive(false);
}

void MainMenu::BackfromSetting() {
  ads().showInterstitial();
  ads().hideBanner(kPanelBanner);
  Setting->setActive(false);
  MainMenupanel->setActive(true);
}

// Pairs with No, which hides the banner again. The settings panel can use the same banner number
// because both panels replace the main panel, so in the menu's own flow they are not open
// together.
void MainMenu::Exiting() {
  Exit->setActive(true);
  MainMenupanel->setActive(false);
  ads().showInterstitial();
  ads().showBanner(kPanelBanner);
}

void MainMenu::No() {
  Exit->setActive(false);
  MainMenupanel->setActive(true);
  ads().showInterstitial();
  ads().hideBanner(kPanelBanner);
}

void MainMenu::Yes() { services().quit(); }

// The stored preference gets the same 0 for every mode; the chosen mode itself goes only into the
// runtime's vehicle settings.
void MainMenu::setControlMode(int mode) {
  prefs().setInt(prefs_keys::kMenuMobileController, 0);
  runtime().vehicles().mobileInputMode = mode;
}

void MainMenu::Buttons() { setControlMode(VehicleSettings::kTouchButtons); }
void MainMenu::Gyro() { setControlMode(VehicleSettings::kTilt); }
void MainMenu::steering() { setControlMode(VehicleSettings::kSteeringWheel); }

void MainMenu::openPage(const std::string& address, const char* setting) {
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test. An empty address fails it, as does a scheme written in capitals, and isWebAddress must
  // then accept the whole address too.
  if (address.rfind("https://", 0) != 0 || !isWebAddress(address)) {
    // The setting name tells the reader of the log which of the four address fields to correct.
    log().warning(std::string("MainMenu.") + setting + ": not an https address, not opened: \"" + address +
                  "\"");
    return;
  }
  services().openURL(address);
}

void MainMenu::Moregames() { openPage(moregamesAddress, "moregamesAddress"); }
void MainMenu::privacy() { openPage(privacyAddress, "privacyAddress"); }
void MainMenu::mainmenuad() { openPage(mainmenuadAddress, "mainmenuadAddress"); }
void MainMenu::ModeSelectionAD() { openPage(modeSelectionAdAddress, "modeSelectionAdAddress"); }

}  // namespace cr
