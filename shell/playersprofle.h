#pragma once
// playersprofle: the controller of the main menu's profile panel. The player picks an avatar, male or
// female, types a name and confirms; the panel and the menu show the choices. The avatar index and the
// name are stored, but nothing reads them back: every visit of the menu starts from the scene's data.

#include <string>
#include <vector>

#include "platform/declare.h"
#include "platform/ui.h"

namespace cr {

class playersprofle final : public Component {
  CR_COMPONENT(playersprofle)

 public:
  /// One preview or highlight per avatar; exactly one is on after a choice. Parallel to the two
  /// picture arrays below.
  RefArray<GameObject> SelectedPlayers;
  Ref<GameObject> MaleSelected;
  Ref<GameObject> FemaleSelected;
  /// Shown once an avatar has been chosen.
  Ref<GameObject> CharacterSelectBtn;
  /// Shown once both a gender and a name have been given.
  Ref<GameObject> CreateProfileBtn;
  Ref<Image> PlayerImageMain;
  Ref<Image> PlayerImageMainMenu;
  /// Picture names for PlayerImageMain and PlayerImageMainMenu, one per avatar.
  std::vector<std::string> PlayerSprites;
  std::vector<std::string> PlayerSpritesMenu;
  Ref<InputField> NameInputFields;
  Ref<UIText> PlayerName;

  /// Opening and closing the panel is scene data: these do nothing.
  void EditProfile() {}
  void BackProfile() {}
  void SelectPlayer(int Num);
  /// Shows the pictures of the chosen avatar (avatar 0 before any choice).
  void PlayerSave();
  void SelectGender(bool Male);
  /// The name field's edit ended; any text counts, the empty one included.
  void NameEntered(const std::string& value);
  /// Shows and stores the name in the field, and flushes the store at once.
  void CrateProfileSuccess();

  static void describe(Declaration<playersprofle>& d);

 private:
  int SelectPlayerNum = 0;
  bool IsSelected = false;  // a gender has been chosen
  bool ValueEnter = false;  // a name has been entered
};

}  // namespace cr
