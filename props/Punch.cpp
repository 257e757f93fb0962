/*
 * Answers trigger contacts by tag: a hit starts the timed Dely sequence, while the listening tag
 * only switches the animation and starts no timer.
 */
#include "props/Punch.h"

namespace cr {

namespace {
constexpr double kReactionSeconds = 0.45;    // scaled seconds of the hit reaction before dancing again
constexpr std::string_view kHitTag = "Hit";  // a striking collider
constexpr std::string_view kListenTag = "waitering";  // the waiter's volume
}  // namespace

void Punch::describe(Declaration<Punch>& d) {
  d.field("scream", &Punch::scream)
      .sequence("Dely", &Punch::Dely)
      .plays("", {"Standingreact", "Dancing", "man_listen"})
      .reactsTo(kHitTag)
      .reactsTo(kListenTag);
}

Ref<Animator> Punch::animator() const {
  Ref<Animator> a(gameObject().getComponent<Animator>());
  a.setName("Punch: Animator on its own object");
  return a;
}

// Each hit has its own timer: hits at 0 and 0.3 s ask for dancing again at about 0.45 and 0.75 s.
Sequence Punch::Dely() {
  animator()->play("Standingreact", 0);
  scream->play();
  co_await wait(kReactionSeconds);
  animator()->play("Dancing", 0);
}

void Punch::onTriggerEnter(GameObject& other) {
  const std::string& tag = other.tag();
  if (tag == kHitTag)
    startSequence(Dely());
  else if (tag == kListenTag)
    animator()->play("man_listen", 0);
}

}  // namespace cr
