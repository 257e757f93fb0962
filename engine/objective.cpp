#include "platform/objective.h"

namespace cr {

void Objective::describe(Declaration<Objective>& d) {
  d.field("text", &Objective::text)
      .field("control", &Objective::control)
      .field("step", &Objective::step)
      .field("marker", &Objective::marker);
}

}  // namespace cr
