/*
 * Gathers an avatar, a gender and a name, which may arrive in any order. SelectPlayer records the
 * index that PlayerSave later uses to look up both pictures. SelectGender and NameEntered each set
 * their own flag and test the other's, so whichever comes second reveals the create button.
 */
#include "shell/playersprofle.h"

#include "platform/preferences.h"
#include "shell/prefs_keys.h"

namespace cr {

namespace {

/// Entry `index` of a picture array; an index outside it is reported like an absent reference, so a
/// scene whose arrays differ in length logs one error instead of reading past the end.
const std::string& pictureAt(const std::vector<std::string>& pictures, int index, const char* label) {
  // The negative test comes first because the cast would turn -1 into a huge number. With three
  // pictures, indexes 0 to 2 pass and 3 throws.
  if (index < 0 || static_cast<size_t>(index) >= pictures.size())
    throw MissingReference(std::string(label) + "[" + std::to_string(index) + "]");
  return pictures[static_cast<size_t>(index)];
}

}  // namespace

void playersprofle::describe(Declaration<playersprofle>& d) {
  d.field("SelectedPlayers", &playersprofle::SelectedPlayers)
      .field("MaleSelected", &playersprofle::MaleSelected)
      .field("FemaleSelected", &playersprofle::FemaleSelected)
      .field("CharacterSelectBtn", &playersprofle::CharacterSelectBtn)
      .field("CreateProfileBtn", &playersprofle::CreateProfileBtn)
      .field("PlayerImageMain", &playersprofle::PlayerImageMain)
      .field("PlayerImageMainMenu", &playersprofle::PlayerImageMainMenu)
      .field("PlayerSprites", &playersprofle::PlayerSprites)
      .field("PlayerSpritesMenu", &playersprofle::PlayerSpritesMenu)
      .field("NameInputFields", &playersprofle::NameInputFields)
      .field("PlayerName", &playersprofle::PlayerName)
      .privateField("SelectPlayerNum", &playersprofle::SelectPlayerNum)
      .privateField("IsSelected", &playersprofle::IsSelected)
      .privateField("ValueEnter", &playersprofle::ValueEnter)
      .op("EditProfile", &playersprofle::EditProfile)
      .op("BackProfile", &playersprofle::BackProfile)
      .op("SelectPlayer", &playersprofle::SelectPlayer)
      .op("PlayerSave", &playersprofle::PlayerSave)
      .op("SelectGender", &playersprofle::SelectGender)
      .op("NameEntered", &playersprofle::NameEntered)
      .op("CrateProfileSuccess", &playersprofle::CrateProfileSuccess);
}

void playersprofle::SelectPlayer(int Num) {
  // Switching every entry off first leaves one on without needing to know the previous choice.
  for (size_t i = 0; i < SelectedPlayers.size(); ++i) SelectedPlayers[i]->setActive(false);
  SelectedPlayers[static_cast<size_t>(Num)]->setActive(true);
  SelectPlayerNum = Num;
  prefs().setInt(prefs_keys::kSelectedPlayer, Num);
  CharacterSelectBtn->setActive(true);
}

// The two arrays are filled separately in the scene, so the index is checked against each one on
// its own.
void playersprofle::PlayerSave() {
  PlayerImageMain->sprite = pictureAt(PlayerSprites, SelectPlayerNum, "playersprofle.PlayerSprites");
  PlayerImageMainMenu->sprite =
      pictureAt(PlayerSpritesMenu, SelectPlayerNum, "playersprofle.PlayerSpritesMenu");
}

void playersprofle::SelectGender(bool Male) {
  MaleSelected->setActive(Male);
  FemaleSelected->setActive(!Male);
  IsSelected = true;
  // Neither flag is ever cleared, so changing the gender later keeps the button on.
  if (ValueEnter) CreateProfileBtn->setActive(true);
}

// The value is ignored because CrateProfileSuccess reads the field itself, picking up the text as
// it stands on confirming.
void playersprofle::NameEntered(const std::string& /*value*/) {
  ValueEnter = true;
  if (IsSelected) CreateProfileBtn->setActive(true);
}

void playersprofle::CrateProfileSuccess() {
  // One copy feeds both the label and the store, so the two get the same text.
  const std::string name = NameInputFields->text;
  PlayerName->text = name;
  prefs().setString(prefs_keys::kMyName, name);
  prefs().flush();
}

}  // namespace cr
