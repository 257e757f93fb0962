// The operations of levels 5 to 10 and the cut-scene skip, in the director's declaration.

#include "director/Gamplay.h"

namespace cr {

void Gamplay::describeLevels5to10(Declaration<Gamplay>&) {}

}  // namespace cr
