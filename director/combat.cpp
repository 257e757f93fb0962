// The combat move buttons: each plays one state on the on-foot hero's animator, on layer 0 and at once,
// cutting off a move under way. Nothing is checked first: with Gangster1 off nothing shows.

#include "director/Gamplay.h"

namespace cr {

void Gamplay::Flipbtn() { part<Animator>(Gangster1).play("FrontFlip", 0); }
void Gamplay::flipsecbrn() { part<Animator>(Gangster1).play("Flipsecond", 0); }
void Gamplay::Butterflykickbtn() { part<Animator>(Gangster1).play("Butterflyflip", 0); }
void Gamplay::InvertedDoublekickbtn() { part<Animator>(Gangster1).play("InvertedDoublekick", 0); }

}  // namespace cr
