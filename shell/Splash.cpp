/*
 * Passes the loadingTransition sequence to startSequence at start; building the sequence alone
 * would not run it.
 */
#include "shell/Splash.h"

#include "shell/loading_transition.h"

namespace cr {

void Splash::describe(Declaration<Splash>& d) {
  d.field("Loading", &Splash::Loading).sequence("splashy", &Splash::splashy);
}

void Splash::start() { startSequence(splashy()); }

Sequence Splash::splashy() { return loadingTransition(*this, Loading, "MainMenu"); }

}  // namespace cr
