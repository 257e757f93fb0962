// The in-level interface: volume sliders, control modes, pause and resume, restart, home, next level,
// and the rewarded double speed of the cut-scenes.

#include "director/Gamplay.h"
#include "platform/runtime.h"
#include "shell/Level_Selection.h"
#include "shell/prefs_keys.h"
#include "triggers/quenzarcarplayer.h"

namespace cr {

namespace {
constexpr int kLastLevel = 9;
constexpr int kInfoBannerSlot = 2;
constexpr float kDoubleSpeedScale = 3;

/// In level 10, the chase car's script of this scene; null in other levels and until it has started
/// (a reference left from an earlier scene reads as absent).
quenzarcarplayer* chaseCarInLevel10() {
  return Level_Selection::LevelNO == kLastLevel ? quenzarcarplayer::instance.get() : nullptr;
}
}  // namespace

void Gamplay::SetMusicVolume(float volume) {
  if (AudioSource* a = Music.get()) a->setVolume(volume);
}

void Gamplay::SetSoundEffectsVolume(float volume) {
  if (AudioSource* a = Sound.get()) a->setVolume(volume);
}

// The three control-mode buttons all store 0, not the mode: nothing reads the key back.
void Gamplay::steering() {
  prefs().setInt(prefs_keys::kLevelMobileController, 0);
  runtime().vehicles().mobileInputMode = VehicleSettings::kSteeringWheel;
}

void Gamplay::Buttons() {
  prefs().setInt(prefs_keys::kLevelMobileController, 0);
  runtime().vehicles().mobileInputMode = VehicleSettings::kTouchButtons;
}

void Gamplay::gyro() {
  prefs().setInt(prefs_keys::kLevelMobileController, 0);
  runtime().vehicles().mobileInputMode = VehicleSettings::kTilt;
}

void Gamplay::pause() {
  ads().showInterstitial();
  ads().showBanner(kInfoBannerSlot);
  if (quenzarcarplayer* chase = chaseCarInLevel10()) chase->measuretext->setActive(false);
  Pausepanel->setActive(true);
  GameControl->setActive(false);
  walkothings->setActive(false);
  time().setTimeScale(0);
  runtime().setListenerVolume(0);
}

// Brings back the control layer whatever showed before the pause; the on-foot controls stay off until a
// later sequence switches them on.
void Gamplay::Resume() {
  ads().showInterstitial();
  ads().hideBanner(kInfoBannerSlot);
  if (quenzarcarplayer* chase = chaseCarInLevel10()) chase->measuretext->setActive(true);
  Pausepanel->setActive(false);
  GameControl->setActive(true);
  time().setTimeScale(1);
  runtime().setListenerVolume(1);
}

void Gamplay::Restart() {
  ads().showInterstitial();
  ads().hideBanner(kInfoBannerSlot);
  time().setTimeScale(1);
  scenes().load("Gamplay");
}

void Gamplay::Home() {
  ads().showInterstitial();
  ads().hideBanner(kInfoBannerSlot);
  time().setTimeScale(1);
  scenes().load("MainMenu");
}

// Keeps the time scale in force. From the last level it goes back to the menu without an advert.
void Gamplay::Next() {
  if (Level_Selection::LevelNO >= kLastLevel) {
    scenes().load("MainMenu");
    return;
  }
  ads().showInterstitial();
  ads().hideBanner(kInfoBannerSlot);
  Level_Selection::LevelNO += 1;
  scenes().load("Gamplay");
}

void Gamplay::addoublespeed() {
  ads().showRewardedInterstitial(*this, [this] { doublespeed(); });
}

void Gamplay::doublespeed() { time().setTimeScale(kDoubleSpeedScale); }

}  // namespace cr
