/*
 * Turns the rotor a little each frame, scaled by frame time: at 100 degrees per second, a 0.02 s
 * frame adds 2 degrees.
 */
#include "props/Helicopterfans.h"

#include "platform/time.h"

namespace cr {

void Helicopterfans::describe(Declaration<Helicopterfans>& d) {
  d.field("rotationalspeed", &Helicopterfans::rotationalspeed).op("Helicopter", &Helicopterfans::Helicopter);
}

void Helicopterfans::Helicopter() { transform().rotateLocal(kUp, rotationalspeed * time().deltaTime()); }

void Helicopterfans::update() { Helicopter(); }

}  // namespace cr
