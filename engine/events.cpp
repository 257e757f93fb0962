/*
 * Delivers trigger and collision events to both objects of a pair, first a and then b, by calling
 * the hook on their components in order. An object inactive in the hierarchy gets nothing, not
 * even an exit event, and delivery stops once a handler switches its own object off.
 */
#include "engine/lifecycle.h"
#include "engine/physics_world.h"

namespace cr {

namespace {
template <class F>
void deliver(GameObject& to, std::string_view hook, F&& f) {
  if (!to.activeInHierarchy()) return;
  // Index loop: a handler may add components.
  for (size_t i = 0; i < to.components().size(); ++i) {
    Component& c = *to.components()[i];
    // A std::exception from one handler is logged here, so the remaining components still get the
    // event.
    detail::Lifecycle::guarded(c, hook, [&] { f(c); });
    if (!to.activeInHierarchy()) return;  // a handler switched its own object off
  }
}
}  // namespace

void sendTriggerEnter(GameObject& a, GameObject& b) {
  // The Ref is tested before each call, so once a handler has made the partner go away, later
  // components are skipped.
  Ref<GameObject> rb(&b);
  deliver(a, "onTriggerEnter", [&](Component& c) {
    if (rb) c.onTriggerEnter(*rb);
  });
  Ref<GameObject> ra(&a);
  deliver(b, "onTriggerEnter", [&](Component& c) {
    if (ra) c.onTriggerEnter(*ra);
  });
}

void sendTriggerExit(GameObject& a, GameObject& b) {
  deliver(a, "onTriggerExit", [&](Component& c) { c.onTriggerExit(b); });
  deliver(b, "onTriggerExit", [&](Component& c) { c.onTriggerExit(a); });
}

void sendCollision(GameObject& a, GameObject& b) {
  deliver(a, "onCollisionEnter", [&](Component& c) { c.onCollisionEnter(b); });
  deliver(b, "onCollisionEnter", [&](Component& c) { c.onCollisionEnter(a); });
}

}  // namespace cr
