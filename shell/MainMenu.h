#pragma once
// MainMenu: the controller of the main-menu scene. It shows the coin total, keeps the screen awake,
// sets up the music and sound-effect sliders, moves the player between the menu's panels (main,
// settings, exit confirmation, mode selection, level selection), sets the driving control mode and
// opens the four web pages whose addresses are settings of the scene.

#include <string>

#include "platform/audio.h"
#include "platform/declare.h"
#include "platform/ui.h"

namespace cr {

class MainMenu final : public Component {
  CR_COMPONENT(MainMenu)

 public:
  // Panels.
  Ref<GameObject> LevelSelection;
  Ref<GameObject> MainMenupanel;
  Ref<GameObject> Setting;
  Ref<GameObject> Exit;
  /// Shown for 3 s between the main panel and the mode selection.
  Ref<GameObject> Loading;
  Ref<GameObject> ModeSelectionpanel;
  // Volumes.
  Ref<Slider> soundimg;
  Ref<Slider> Musicimg;
  Ref<AudioSource> Music;
  Ref<AudioSource> Sound;
  // The three places that show the coin total.
  Ref<UIText> Reward1;
  Ref<UIText> Reward2;
  Ref<UIText> Reward3;
  // Web pages (https addresses): the publisher's store page, the privacy policy, and the store pages
  // of two other games.
  std::string moregamesAddress;
  std::string privacyAddress;
  std::string mainmenuadAddress;
  std::string modeSelectionAdAddress;

  /// The menu set-up: banner, screen kept awake, coin texts, listener volume, sliders.
  void start() override;

  /// Volume of `Music` (0..1), if it is set.
  void SetMusicVolume(float volume);
  /// Volume of `Sound` (0..1), if it is set.
  void SetSoundEffectsVolume(float volume);

  /// Starts Player: the main panel to the mode selection through the loading panel.
  void Playing();
  /// Loading panel on for 3 s of scaled time, then the mode selection. No advert, no scene load.
  Sequence Player();

  void backfrommodeselection();
  void levelselectionopn();
  void BackfromLevelSelection();
  void Sett();
  void BackfromSetting();
  void Exiting();
  void No();
  /// Quits the application.
  void Yes();

  // Driving control modes of the vehicle package (in force for the rest of the run).
  void Buttons();
  void Gyro();
  void steering();

  void Moregames();
  void privacy();
  void mainmenuad();
  void ModeSelectionAD();

  static void describe(Declaration<MainMenu>& d);

 private:
  void showCoins(UIText& text);
  void setControlMode(int mode);
  /// Opens `address` when it is an https address; anything else is refused with a warning.
  void openPage(const std::string& address, const char* setting);
};

}  // namespace cr
