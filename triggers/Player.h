#pragma once
// Player: the trigger script on the car the player drives through the story levels. Door volumes play
// their door's opening or closing state; mission volumes (most switched off as they fire) call the level
// director, whose operation starts the next sequence of the level. Which rows apply in a level is decided
// by which tagged volumes that level has switched on, not by the level number.

#include "platform/declare.h"

namespace cr {

class Player final : public Component {
  CR_COMPONENT(Player)

 public:
  /// The Player that started most recently; absent once its scene is gone.
  static Ref<Player> instance;

  /// The gangster-house door, an animator with "GangsterHousedooropen" and
  /// "GangsterHousedooropeninnerside".
  Ref<GameObject> MainDoor;

  void start() override;
  void onTriggerEnter(GameObject& other) override;
  void onTriggerExit(GameObject& other) override;

  static void describe(Declaration<Player>& d);
};

}  // namespace cr
