#pragma once
// Switches a list of characters on while they are within `activationDistance` of the player and off
// beyond it, once per frame. A switched-off character keeps its place and comes back on when the
// player returns.

#include "platform/declare.h"

namespace cr {

class CharacterActivation final : public Component {
  CR_COMPONENT(CharacterActivation)
 public:
  Ref<Transform> player;
  float activationDistance = 150;   // world units; at exactly this distance a character is on
  RefArray<GameObject> characters;  // entries may be empty

  void update() override;
  static void describe(Declaration<CharacterActivation>& d);
};

}  // namespace cr
