// Verbs that change what the game sees or print it: adverts, script fields, preferences, a body put
// somewhere, dump, screenshot.

#include <cmath>
#include <limits>

#include "app/lib/playtest_session.h"
#include "app/lib/scene_dump.h"
#include "platform/physics.h"

namespace cr::playtest {

namespace {

void adsReady(Session& s, const Command&) { s.engine.adSimulator().setReady(true); }
void adsUnready(Session& s, const Command&) { s.engine.adSimulator().setReady(false); }
// With no rewarded advert showing this does nothing.
void adsEarn(Session& s, const Command&) { s.engine.adSimulator().earn(); }

void set(Session& s, const Command& c, const FieldTarget& t) {
  Value v;
  wordToValue(elementKind(t.field.kind), *c.value, v);
  if (c.ref->index) {
    auto items = t.field.access->getArray(t.owner);
    if (*c.ref->index >= items.size())
      return s.failAction(c, t.field.label + " has " + std::to_string(items.size()) + " entries");
    items[*c.ref->index] = v;
    t.field.access->setArray(t.owner, items);
  } else if (!t.field.access->set(t.owner, v)) {
    return s.failAction(c, t.field.label + " did not take " + describe(v));
  }
}

/// An int when the value is a whole number, a float when it is a number, else a string (a quoted value
/// is always a string).
void setPref(Session& s, const Command& c) {
  Preferences& p = s.engine.prefs();
  int i = 0;
  double d = 0;
  if (!c.value->quoted && parseInt(c.value->text, i))
    p.setInt(c.name, i);
  else if (!c.value->quoted && parseNumber(c.value->text, d) &&
           std::fabs(d) <= std::numeric_limits<float>::max())
    p.setFloat(c.name, static_cast<float>(d));
  else
    p.setString(c.name, c.value->text);
}

void clearPrefs(Session& s, const Command&) { s.engine.prefs().deleteAll(); }

/// Puts the object at X Y Z (world), turned YAW degrees about the vertical, then PITCH about its side
/// axis and ROLL about its forward axis (angles left out are 0). A body is moved as a script moves one
/// and left at rest.
void place(Session&, const Command& c, const Target& t) {
  const auto angle = [&](size_t i) { return c.numbers.size() > i ? static_cast<float>(c.numbers[i]) : 0.0f; };
  const Vec3 at{static_cast<float>(c.numbers[0]), static_cast<float>(c.numbers[1]),
                static_cast<float>(c.numbers[2])};
  const Quat turn =
      angleAxis(angle(3), kUp) * angleAxis(angle(4), Vec3{1, 0, 0}) * angleAxis(angle(5), kForward);
  if (auto* body = t.part<RigidBody>()) {
    body->movePosition(at);
    body->moveRotation(turn);
    body->velocity = Vec3{0, 0, 0};
  } else {
    t.object.transform().setPosition(at);
    t.object.transform().setRotation(turn);
  }
}

void dump(Session& s, const Command&) { s.out << sceneDumpText(s.engine) << std::endl; }

void screenshot(Session& s, const Command& c) {
  std::string why;
  if (!s.screenshot) return s.failAction(c, "no window to take it from (run without --headless)");
  if (!s.screenshot(c.name, why)) return s.failAction(c, why);
}

constexpr VerbRow kRows[] = {
    {Verb::AdsReady, "ads ready", {}, adsReady},
    {Verb::AdsUnready, "ads unready", {}, adsUnready},
    {Verb::AdsEarn, "ads earn", {}, adsEarn},
    {Verb::Set, "set", {ref(kValueField), value("VALUE")}, set},
    {Verb::SetPref, "set pref", {text("KEY"), value("VALUE")}, setPref},
    {Verb::ClearPrefs, "clear prefs", {}, clearPrefs},
    {Verb::Place,
     "place",
     {ref(kObjectRefs), number("X"), number("Y"), number("Z"), slot::optional(number("[YAW")),
      slot::optional(number("PITCH")), slot::optional(number("ROLL]"))},
     place},
    {Verb::Dump, "dump", {}, dump},
    {Verb::Screenshot, "screenshot", {file("FILE.png", ".png")}, screenshot},
};

}  // namespace

std::span<const VerbRow> stateVerbs() { return kRows; }

}  // namespace cr::playtest
