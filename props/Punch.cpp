#include "props/Punch.h"

namespace cr {

namespace {
constexpr double kReactionSeconds = 0.45;  // scaled seconds of the hit reaction before dancing again
}  // namespace

void Punch::describe(Declaration<Punch>& d) {
  d.field("scream", &Punch::scream)
      .sequence("Dely", &Punch::Dely)
      .plays("", {"Standingreact", "Dancing", "man_listen"});
}

Ref<Animator> Punch::animator() const {
  Ref<Animator> a(gameObject().getComponent<Animator>());
  a.setName("Punch: Animator on its own object");
  return a;
}

Sequence Punch::Dely() {
  animator()->play("Standingreact", 0);
  scream->play();
  co_await wait(kReactionSeconds);
  animator()->play("Dancing", 0);
}

void Punch::onTriggerEnter(GameObject& other) {
  const std::string& tag = other.tag();
  if (tag == "Hit")
    startSequence(Dely());
  else if (tag == "waitering")
    animator()->play("man_listen", 0);
}

}  // namespace cr
