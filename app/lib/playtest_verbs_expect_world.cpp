// Expectations about the game as a whole: script fields, time, sound, input mode, preferences, the
// scene, the log, adverts, and the device services.

#include "app/lib/playtest_session.h"

namespace cr::playtest {

namespace {

// Checks engine-wide state against a playtest line: a script field, time scale, volume,
// preferences, the log, adverts and device services. As in any verb table, kRows pairs a verb with
// its arguments and handler, and worldExpectations hands the rows out. Only expectValue gets a
// resolved FieldTarget; the others go through the session's engine. Each handler works out a found
// value and passes it with the wanted one to check, number or fail. Advert requests are counted
// from base values kept in the session, not from the start of the run.
void expectValue(Session& s, const Command& c, const FieldTarget& t) {
  Value found;
  if (c.ref->index) {
    const auto items = t.field.access->getArray(t.owner);
    if (*c.ref->index >= items.size())
      return s.fail(c, c.value->text, t.field.label + " with " + std::to_string(items.size()) + " entries");
    found = items[*c.ref->index];
  } else {
    found = t.field.access->get(t.owner);
  }
  Value want;
  wordToValue(elementKind(t.field.kind), *c.value, want);
  bool ok = false;
  if (auto* w = std::get_if<float>(&want); w && std::holds_alternative<float>(found))
    ok = near(std::get<float>(found), *w, kTolerance);
  else if (auto* wi = std::get_if<int>(&want); wi && std::holds_alternative<int>(found))
    ok = std::get<int>(found) == *wi;
  else
    ok = found == want;
  s.check(c, ok, describe(want), describe(found));
}

void expectTimescale(Session& s, const Command& c) { s.number(c, s.engine.time().timeScale(), c.numbers[0]); }
void expectListener(Session& s, const Command& c) { s.number(c, s.engine.listenerVolume(), c.numbers[0]); }

// The mode is a whole number, so it is compared exactly, without the tolerance that floats get
// elsewhere.
void expectInputmode(Session& s, const Command& c) {
  const int mode = s.engine.vehicles().mobileInputMode;
  s.check(c, mode == c.numbers[0], fmt(c.numbers[0]), std::to_string(mode));
}

// Names the stored type as well as the value, so a failed expect pref shows whether the int 1 or
// the string "1" was stored.
std::string describeStored(const Preferences::Stored& stored) {
  if (auto* i = std::get_if<int>(&stored)) return "int " + std::to_string(*i);
  if (auto* f = std::get_if<float>(&stored)) return "float " + fmt(*f);
  return "string " + inQuotes(std::get<std::string>(stored));
}

/// The stored value equals VALUE read as the stored type.
void expectPref(Session& s, const Command& c) {
  const auto& values = s.engine.prefs().values();
  auto it = values.find(c.name);
  if (it == values.end())
    return s.fail(c, inQuotes(c.value->text), "no value stored under \"" + c.name + "\"");
  bool ok = false;
  // The stored type decides how VALUE is read. With the int 3 stored, a bare 3 passes and a quoted
  // "3" fails, since quotes mark a string.
  if (auto* i = std::get_if<int>(&it->second)) {
    int want = 0;
    ok = !c.value->quoted && parseInt(c.value->text, want) && want == *i;
  } else if (auto* fl = std::get_if<float>(&it->second)) {
    double want = 0;
    // Floats get kTolerance because a decimal such as 0.1 has no exact float form.
    ok = !c.value->quoted && parseNumber(c.value->text, want) && near(*fl, want, kTolerance);
  } else {
    // For a stored string the quotes make no difference: a bare 3 and a quoted "3" both match the
    // stored text 3.
    ok = std::get<std::string>(it->second) == c.value->text;
  }
  s.check(c, ok, c.value->quoted ? inQuotes(c.value->text) : c.value->text, describeStored(it->second));
}

void expectScene(Session& s, const Command& c) {
  Scene* scene = s.engine.current();
  const std::string name = scene ? scene->name() : std::string();
  // The pointer is tested first, so with no scene loaded the check fails even though name is then
  // an empty string.
  s.check(c, scene && name == c.name, inQuotes(c.name), scene ? inQuotes(name) : "no scene");
}

// Returns the first line in the log's order that contains the text, or null. The match is a
// case-sensitive substring search over the message alone, not the level.
const LogLine* logLineWith(Session& s, const std::string& text) {
  for (const LogLine& l : s.engine.log().lines())
    if (l.text.find(text) != std::string::npos) return &l;
  return nullptr;
}

void expectLog(Session& s, const Command& c) {
  s.check(c, logLineWith(s, c.name), "a log line containing " + inQuotes(c.name),
          "none among " + std::to_string(s.engine.log().lines().size()) + " lines");
}

void expectNolog(Session& s, const Command& c) {
  const LogLine* hit = logLineWith(s, c.name);
  // The found text quotes the offending line with its level; with no hit it stays empty, as the
  // check passes.
  s.check(c, !hit, "no log line containing " + inQuotes(c.name),
          hit ? std::string(levelName(hit->level)) + ": " + hit->text : std::string());
}

void expectInterstitials(Session& s, const Command& c) {
  // Requests made before the base was taken do not count: with a base of 2 and a total of 5, the
  // line must expect 3. The match is exact, so more requests than expected also fail.
  // expectRewarded works the same way with its own base.
  const int n = s.engine.adSimulator().interstitialRequests() - s.interstitialBase;
  s.check(c, n == c.numbers[0], fmt(c.numbers[0]) + " interstitial requests", std::to_string(n));
}

void expectRewarded(Session& s, const Command& c) {
  const int n = s.engine.adSimulator().rewardedRequests() - s.rewardedBase;
  s.check(c, n == c.numbers[0], fmt(c.numbers[0]) + " rewarded requests", std::to_string(n));
}

void expectBanner(Session& s, const Command& c) {
  const bool shown = s.engine.adSimulator().bannerShown(static_cast<int>(c.numbers[0]));
  s.check(c, shown == c.shown, c.shown ? "shown" : "hidden", shown ? "shown" : "hidden");
}

void expectOpened(Session& s, const Command& c) {
  const auto& opened = s.engine.deviceServices().openedAddresses();
  std::string found;
  bool ok = false;
  // One matching address is enough, whatever else was opened. The loop still runs to the end so
  // that a failure can list them all.
  for (const auto& a : opened) {
    ok = ok || a == c.name;
    found += (found.empty() ? "" : ", ") + inQuotes(a);
  }
  s.check(c, ok, inQuotes(c.name), opened.empty() ? "no address opened" : found);
}

void expectAwake(Session& s, const Command& c) {
  const bool on = s.engine.deviceServices().keepScreenAwake();
  s.check(c, on, "the screen kept awake", on ? "awake" : "keep-awake off");
}

void expectQuit(Session& s, const Command& c) {
  const bool q = s.engine.deviceServices().quitRequested();
  s.check(c, q, "a quit request", q ? "quit" : "no quit request");
}

// Handlers index numbers by the order of the number arguments here; for expect banner the slot is
// numbers[0], while the choice arrives in shown. Keep a row and its handler in step.
constexpr VerbRow kRows[] = {
    {Verb::ExpectValue, "expect value", {ref(kValueField), value("X")}, expectValue},
    {Verb::ExpectTimescale, "expect timescale", {number("X")}, expectTimescale},
    {Verb::ExpectListener, "expect listener", {number("X")}, expectListener},
    {Verb::ExpectInputmode, "expect inputmode", {wholeNumber("N")}, expectInputmode},
    {Verb::ExpectPref, "expect pref", {text("KEY"), value("VALUE")}, expectPref},
    {Verb::ExpectScene, "expect scene", {text("NAME")}, expectScene},
    {Verb::ExpectLog, "expect log", {anyText("\"substring\"")}, expectLog},
    {Verb::ExpectNolog, "expect nolog", {anyText("\"substring\"")}, expectNolog},
    {Verb::ExpectInterstitials, "expect ads interstitials", {count("N")}, expectInterstitials},
    {Verb::ExpectRewarded, "expect ads rewarded", {count("N")}, expectRewarded},
    {Verb::ExpectBanner, "expect banner", {wholeNumber("SLOT"), choice("shown|hidden")}, expectBanner},
    {Verb::ExpectOpened, "expect opened", {text("\"address\"")}, expectOpened},
    {Verb::ExpectAwake, "expect awake", {}, expectAwake},
    {Verb::ExpectQuit, "expect quit", {}, expectQuit},
};

}  // namespace

std::span<const VerbRow> worldExpectations() { return kRows; }

}  // namespace cr::playtest
