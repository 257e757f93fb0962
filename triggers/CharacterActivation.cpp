#include "triggers/CharacterActivation.h"

#include "platform/log.h"

namespace cr {

void CharacterActivation::describe(Declaration<CharacterActivation>& d) {
  d.field("player", &CharacterActivation::player)
      .field("activationDistance", &CharacterActivation::activationDistance)
      .optional("characters", &CharacterActivation::characters);
}

void CharacterActivation::update() {
  const Transform* p = player.get();
  if (!p) {
    log().warning("Player reference is not assigned!");
    return;
  }
  const Vec3 here = p->position();
  for (const Ref<GameObject>& entry : characters) {
    GameObject* character = entry.get();
    if (!character) continue;  // empty or destroyed
    // Written on every pass; setActive does nothing when the flag already has that value.
    character->setActive(distance(here, character->transform().position()) <= activationDistance);
  }
}

}  // namespace cr
