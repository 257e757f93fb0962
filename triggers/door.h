#pragma once
// Door animations of the trigger scripts: a door volume plays one named state on its door's animator.

#include <string>
#include <string_view>

#include "platform/animator.h"

namespace cr {

/// Layer argument meaning "the first layer that has the state".
inline constexpr int kFirstLayerWithState = -1;

/// Plays `state` from its start on `layer` of the animator on `door`. A missing door or animator throws
/// MissingReference, which the engine logs as one error line for the event.
inline void playDoor(const Ref<GameObject>& door, std::string_view state, int layer) {
  Animator* animator = door->getComponent<Animator>();
  if (!animator) throw MissingReference(door.label() + " (Animator)");
  animator->play(state, layer);
}

}  // namespace cr
