// Verbs that act as the player or the game's services would: call, press, slide, type, and the
// trigger and collision events enter, leave, collide.

#include "app/lib/playtest_session.h"
#include "engine/engine_access.h"
#include "engine/physics_world.h"
#include "platform/ui.h"

namespace cr::playtest {

namespace {

void call(Session& s, const Command& c) {
  std::string why;
  Component* comp = s.instanceOf(c.ref->name, why);
  if (!comp) return s.failAction(c, why);
  const OpInfo* op = comp->type().op(c.ref->field);
  if (!op) return s.failAction(c, c.ref->name + " has no operation \"" + c.ref->field + "\"");
  Value arg;
  if (c.value) wordToValue(argFieldKind(op->arg), *c.value, arg);
  EngineAccess::guarded(*comp, op->name, [&] { op->invoke(*comp, arg); });
}

/// A control the player could not reach (its object hidden) is not used: the line fails.
bool reachable(Session& s, const Command& c, const Target& t) {
  if (t.object.activeInHierarchy()) return true;
  s.failAction(c,
               "\"" + t.object.path() + "\" is " + hiddenReason(t.object) + ": the player cannot reach it");
  return false;
}

void press(Session& s, const Command& c, const Target& t) {
  if (!reachable(s, c, t)) return;
  auto* b = t.part<Button>();
  if (!b) return s.failAction(c, "\"" + t.object.path() + "\" has no Button");
  if (!b->isActiveAndEnabled() || !b->interactable)
    return s.failAction(c, "the button on \"" + t.object.path() + "\" is not interactable");
  b->click();
}

void slide(Session& s, const Command& c, const Target& t) {
  if (!reachable(s, c, t)) return;
  auto* slider = t.part<Slider>();
  if (!slider) return s.failAction(c, "\"" + t.object.path() + "\" has no Slider");
  slider->setValue(static_cast<float>(c.numbers[0]));
}

void type(Session& s, const Command& c, const Target& t) {
  if (!reachable(s, c, t)) return;
  auto* f = t.part<InputField>();
  if (!f) return s.failAction(c, "\"" + t.object.path() + "\" has no InputField");
  f->text = c.name;
  f->endEdit();
}

/// An event between the object and an active object carrying the tag (the first in hierarchy order),
/// else a temporary object with that tag, removed after the event.
template <void (*send)(GameObject&, GameObject&)>
void event(Session& s, const Command& c, const Target& t) {
  Scene* scene = s.engine.current();
  if (!scene) return s.failAction(c, "no scene is loaded");
  GameObject* other = nullptr;
  scene->visit([&](GameObject& o) {
    if (!other && o.tag() == c.name && o.activeInHierarchy() && !o.destroyed() && &o != &t.object) other = &o;
  });
  bool temporary = false;
  if (!other) {
    other = &scene->createObject("playtest " + c.name);
    other->setTag(c.name);
    temporary = true;
  }
  s.lastByTag[c.name] = Ref<GameObject>(other);
  send(t.object, *other);
  if (temporary && !other->destroyed()) scene->destroy(*other);
}

constexpr VerbRow kRows[] = {
    {Verb::Call, "call", {ref(kOperation, "Class.operation"), optionalValue("[ARG]")}, call},
    {Verb::Press, "press", {ref(kObjectRefs)}, press},
    {Verb::Slide, "slide", {ref(kObjectRefs), number("VALUE")}, slide},
    {Verb::Type, "type", {ref(kObjectRefs), anyText("\"text\"")}, type},
    {Verb::Enter, "enter", {ref(kObjectRefs), text("TAG")}, event<sendTriggerEnter>},
    {Verb::Leave, "leave", {ref(kObjectRefs), text("TAG")}, event<sendTriggerExit>},
    {Verb::Collide, "collide", {ref(kObjectRefs), text("TAG")}, event<sendCollision>},
};

}  // namespace

std::span<const VerbRow> controlVerbs() { return kRows; }

}  // namespace cr::playtest
