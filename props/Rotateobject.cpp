/*
 * Applies one random turn at start, then adds speed times frame time every update, so only the
 * starting angle is random.
 */
#include "props/Rotateobject.h"

#include "platform/services.h"
#include "platform/time.h"

namespace cr {

void Rotateobject::describe(Declaration<Rotateobject>& d) { d.field("speed", &Rotateobject::speed); }

void Rotateobject::start() { transform().rotateLocal(kUp, services().randomRange(0, 360)); }

void Rotateobject::update() { transform().rotateLocal(kUp, speed * time().deltaTime()); }

}  // namespace cr
