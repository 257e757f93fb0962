// Expectations about one object of the scene: its flags, text, picture, animator, sound, body,
// position, and whether the window's view holds it.

#include "app/lib/playtest_session.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace cr::playtest {

namespace {

std::string quotedPath(const Target& t) { return "\"" + t.object.path() + "\""; }

/// The object has no component of the kind the expectation reads.
void missing(Session& s, const Command& c, const Target& t, const std::string& part) {
  // Goes through fail rather than failAction, so the line reads as an unmet expectation: for a
  // body, expected "a RigidBody", found "no RigidBody on" and the quoted path.
  s.fail(c, "a " + part, "no " + part + " on " + quotedPath(t));
}

// The wanted state is a template argument because a table row holds a plain function pointer,
// which leaves no room for an extra parameter.
template <bool wantOn>
void expectOnOff(Session& s, const Command& c, const Target& t) {
  // Reads the object's own switch only, so a child left on under a switched-off parent passes both
  // `expect on` and `expect hidden`.
  const bool on = t.object.activeSelf();
  s.check(c, on == wantOn, wantOn ? "on" : "off", on ? "on" : "off");
}

template <bool wantShown>
void expectShownHidden(Session& s, const Command& c, const Target& t) {
  const bool shown = t.object.activeInHierarchy();
  s.check(c, shown == wantShown, wantShown ? "shown" : "hidden", shown ? "shown" : hiddenReason(t.object));
}

void expectText(Session& s, const Command& c, const Target& t) {
  std::string text;
  // The first kind found decides: an object with both a UIText and a Button is judged by the
  // UIText, not the button's label.
  if (auto* x = t.part<UIText>())
    text = x->text;
  else if (auto* f = t.part<InputField>())
    text = f->text;
  else if (auto* b = t.part<Button>())
    text = b->label;
  else
    return missing(s, c, t, "UIText");
  // The match is exact, and the row accepts an empty string, so `expect text REF ""` checks that
  // nothing is written.
  s.check(c, text == c.name, inQuotes(c.name), inQuotes(text));
}

void expectSprite(Session& s, const Command& c, const Target& t) {
  auto* img = t.part<Image>();
  if (!img) return missing(s, c, t, "Image");
  s.check(c, img->sprite == c.name, inQuotes(c.name), inQuotes(img->sprite));
}

void expectState(Session& s, const Command& c, const Target& t) {
  auto* a = t.part<Animator>();
  if (!a) return missing(s, c, t, "Animator");
  const auto& layers = a->layers();
  if (c.layer) {
    int index = -1;
    // A word that parses as a whole number is taken as an index, so a layer named "1" cannot be
    // picked by that name. Otherwise the names are searched, and the last of several equal names
    // wins.
    if (!parseInt(*c.layer, index))
      for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == *c.layer) index = static_cast<int>(i);
    // Guards the indexing below. With two layers, 0 and 1 get through, while 2 and -1 fail the
    // line.
    if (index < 0 || static_cast<size_t>(index) >= layers.size())
      return s.fail(c, inQuotes(c.name) + " on layer " + *c.layer,
                    "the animator on " + quotedPath(t) + " has no layer " + *c.layer);
    const auto& l = layers[static_cast<size_t>(index)];
    return s.check(c, l.current == c.name, inQuotes(c.name),
                   "layer " + std::to_string(index) + " (" + inQuotes(l.name) + ") playing " +
                       (l.current.empty() ? "nothing" : inQuotes(l.current)));
  }
  std::string found;
  bool ok = false;
  // Without a layer, one layer playing the state is enough. The loop still visits the rest so that
  // a failure can list them all, as in: Base: "Idle", Arms: nothing.
  for (const auto& l : layers) {
    ok = ok || l.current == c.name;
    found +=
        (found.empty() ? "" : ", ") + l.name + ": " + (l.current.empty() ? "nothing" : inQuotes(l.current));
  }
  s.check(c, ok, inQuotes(c.name), layers.empty() ? "an animator with no layers" : found);
}

template <bool wantPlaying>
void expectPlayingStopped(Session& s, const Command& c, const Target& t) {
  auto* src = t.part<AudioSource>();
  // A missing source fails `expect stopped` too; silence for want of an AudioSource does not count
  // as stopped.
  if (!src) return missing(s, c, t, "AudioSource");
  s.check(c, src->isPlaying() == wantPlaying, wantPlaying ? "playing" : "stopped",
          src->isPlaying() ? "playing" : "stopped");
}

void expectVolume(Session& s, const Command& c, const Target& t) {
  auto* src = t.part<AudioSource>();
  if (!src) return missing(s, c, t, "AudioSource");
  // Uses the default kTolerance, which absorbs the rounding of a float against the script's
  // double.
  s.number(c, src->volume(), c.numbers[0]);
}

void expectDrag(Session& s, const Command& c, const Target& t) {
  auto* b = t.part<RigidBody>();
  if (!b) return missing(s, c, t, "RigidBody");
  s.number(c, b->drag, c.numbers[0]);
}

void expectPosition(Session& s, const Command& c, const Target& t) {
  const Vec3 p = t.object.transform().position();
  // The tolerance applies to each axis separately, not to the distance: with 0.5, an object at
  // (1.4, 2.4, 3.4) passes for (1, 2, 3) though it is about 0.69 away.
  const double tol = c.tolerance.value_or(kTolerance);
  const bool ok =
      near(p.x, c.numbers[0], tol) && near(p.y, c.numbers[1], tol) && near(p.z, c.numbers[2], tol);
  s.check(c, ok, "(" + fmt(c.numbers[0]) + ", " + fmt(c.numbers[1]) + ", " + fmt(c.numbers[2]) + ")",
          describe(Value(p)));
}

void expectInview(Session& s, const Command& c, const Target& t) {
  if (!s.input.inView) return s.fail(c, "the view of a window", "no window (run without --headless)");
  std::string found;
  // Only the object's position is tested, not its extent, so a large object partly on screen fails
  // when that point lies outside the view.
  const bool in = s.input.inView(t.object.transform().position(), found);
  s.check(c, in, quotedPath(t) + " inside the view", found);
}

/// Upright: the object's up axis within kUprightDegrees of the world's.
constexpr double kUprightDegrees = 30;

void expectUpright(Session& s, const Command& c, const Target& t) {
  const Vec3 up = t.object.transform().up();
  // The y part of a unit up axis is the cosine of its tilt: 0.9 gives about 26 degrees and passes,
  // 0.8 about 37 and fails. Rounding can push it just past 1, where acos returns NaN and an
  // upright object would fail, hence the clamp.
  const double tilt = glm::degrees(std::acos(std::clamp(static_cast<double>(up.y), -1.0, 1.0)));
  s.check(c, tilt <= kUprightDegrees, "up within " + fmt(kUprightDegrees) + " degrees of the world's",
          "tilted " + fmt(tilt) + " degrees");
}

// Slot order fixes what the functions read: X, Y and Z become numbers[0] to numbers[2], while the
// tolerance has its own place in the Command.
constexpr VerbRow kRows[] = {
    {Verb::ExpectOn, "expect on", {ref(kObjectRefs)}, expectOnOff<true>},
    {Verb::ExpectOff, "expect off", {ref(kObjectRefs)}, expectOnOff<false>},
    {Verb::ExpectShown, "expect shown", {ref(kObjectRefs)}, expectShownHidden<true>},
    {Verb::ExpectHidden, "expect hidden", {ref(kObjectRefs)}, expectShownHidden<false>},
    {Verb::ExpectText, "expect text", {ref(kObjectRefs), anyText("\"s\"")}, expectText},
    {Verb::ExpectSprite, "expect sprite", {ref(kObjectRefs), anyText("\"name\"")}, expectSprite},
    {Verb::ExpectState, "expect state", {ref(kObjectRefs), text("\"State\""), layer("[LAYER]")}, expectState},
    {Verb::ExpectPlaying, "expect playing", {ref(kObjectRefs)}, expectPlayingStopped<true>},
    {Verb::ExpectStopped, "expect stopped", {ref(kObjectRefs)}, expectPlayingStopped<false>},
    {Verb::ExpectVolume, "expect volume", {ref(kObjectRefs), number("X")}, expectVolume},
    {Verb::ExpectDrag, "expect drag", {ref(kObjectRefs), number("X")}, expectDrag},
    {Verb::ExpectPosition,
     "expect position",
     {ref(kObjectRefs), number("X"), number("Y"), number("Z"), tolerance("[TOLERANCE]")},
     expectPosition},
    {Verb::ExpectInview, "expect inview", {ref(kObjectRefs)}, expectInview},
    {Verb::ExpectUpright, "expect upright", {ref(kObjectRefs)}, expectUpright},
};

}  // namespace

// The span stays valid after the return because kRows has static storage.
std::span<const VerbRow> objectExpectations() { return kRows; }

}  // namespace cr::playtest
