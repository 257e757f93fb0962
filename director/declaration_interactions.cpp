// The operations of the interaction sequences and the combat moves, in the director's declaration.

#include "director/Gamplay.h"

namespace cr {

void Gamplay::describeInteractions(Declaration<Gamplay>&) {}

}  // namespace cr
