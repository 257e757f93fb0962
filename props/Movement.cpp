/*
 * Adds movementVector times the frame time to the position each update, so speed is independent of
 * frame rate.
 */
#include "props/Movement.h"

#include "platform/time.h"

namespace cr {

void Movement::describe(Declaration<Movement>& d) { d.field("movementVector", &Movement::movementVector); }

void Movement::update() {
  transform().setPosition(transform().position() + movementVector * time().deltaTime());
}

}  // namespace cr
