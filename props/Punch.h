#pragma once
// Punch: the hit reaction of a dancing non-player character.
//
// A striking collider tagged "Hit" makes the character play a short hit reaction with a scream and go
// back to dancing 0.45 s later; a volume tagged "waitering" makes it take a listening pose. It works on
// its own object's animator only and keeps no state: every hit runs its own `Dely` sequence.

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/declare.h"

namespace cr {

class Punch final : public Component {
  CR_COMPONENT(Punch)

 public:
  /// Plays once per hit.
  Ref<AudioSource> scream;

  /// The hit-reaction sequence, not started: reaction and scream, 0.45 s, back to dancing.
  Sequence Dely();

  void onTriggerEnter(GameObject& other) override;

  static void describe(Declaration<Punch>& d);

 private:
  /// The animator on this object; absent reads as a missing reference when used.
  Ref<Animator> animator() const;
};

}  // namespace cr
