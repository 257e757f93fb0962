#pragma once
// The playtest verbs, each declared once: its spelling, the words after it, the REF forms it takes and
// what it runs. The parser, the check and the runner all read this table; docs/playtest.md lists it.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "app/lib/playtest_parser.h"

namespace cr::playtest {

class Session;
struct Target;
struct FieldTarget;

/// The REF forms a verb takes (a set of these bits).
enum RefForm : unsigned {
  kClassObject = 1u << 0,  // Class, Class/N: the object carrying the live instance
  kObjectField = 1u << 1,  // Class.field, Class.field[i] or Class.static that points at an object
  kTagRef = 1u << 2,       // tag:TAG
  kPathRef = 1u << 3,      // @path
  kValueField = 1u << 4,   // Class.field, Class.field[i] or Class.static of a number, boolean or string
  kOperation = 1u << 5,    // Class.operation
};
/// Every form that names an object.
inline constexpr unsigned kObjectRefs = kClassObject | kObjectField | kTagRef | kPathRef;

/// One word (or run of words) after a verb's spelling, and where the parser puts it in the Command.
struct Slot {
  enum class Kind {
    Ref,        // -> ref, of the forms in `refs`
    Scene,      // -> name, or buildIndex for #N
    Int,        // -> numbers
    Number,     // -> numbers
    Tolerance,  // -> tolerance (a number)
    Text,       // -> name
    Value,      // -> value, any word
    Layer,      // -> layer, any word
    Choice,     // -> shown: true for the first of `choices`
    Key,        // -> name: one or more words joined by blanks, as many as the later slots leave
    File,       // -> name, ending in `extension`
  };
  Kind kind = Kind::Value;
  std::string_view usage;  // as a usage line shows it: REF, SECONDS, "text", [LAYER]
  bool optional = false;
  unsigned refs = 0;
  bool hasMin = false;
  bool strictMin = false;  // above `min` rather than at least
  double min = 0;
  double max = 0;  // Int: at most this many, when above 0
  bool mayBeEmpty = false;
  std::string_view choices;    // Choice: "shown|hidden"
  std::string_view extension;  // File: ".png"
};

namespace slot {
constexpr Slot make(Slot::Kind kind, std::string_view usage) {
  Slot s;
  s.kind = kind;
  s.usage = usage;
  return s;
}
constexpr Slot bounded(Slot s, double min, bool strict) {
  s.hasMin = true;
  s.min = min;
  s.strictMin = strict;
  return s;
}
constexpr Slot optional(Slot s) {
  s.optional = true;
  return s;
}
}  // namespace slot

constexpr Slot ref(unsigned forms, std::string_view usage = "REF") {
  Slot s = slot::make(Slot::Kind::Ref, usage);
  s.refs = forms;
  return s;
}
constexpr Slot scene(std::string_view usage) { return slot::make(Slot::Kind::Scene, usage); }
constexpr Slot wholeNumber(std::string_view usage) { return slot::make(Slot::Kind::Int, usage); }
/// A whole number from 0, at most `max` when above 0.
constexpr Slot count(std::string_view usage, double max = 0) {
  Slot s = slot::bounded(slot::make(Slot::Kind::Int, usage), 0, false);
  s.max = max;
  return s;
}
constexpr Slot number(std::string_view usage) { return slot::make(Slot::Kind::Number, usage); }
constexpr Slot atLeastZero(std::string_view usage) {
  return slot::bounded(slot::make(Slot::Kind::Number, usage), 0, false);
}
constexpr Slot aboveZero(std::string_view usage) {
  return slot::bounded(slot::make(Slot::Kind::Number, usage), 0, true);
}
constexpr Slot tolerance(std::string_view usage) {
  return slot::optional(slot::bounded(slot::make(Slot::Kind::Tolerance, usage), 0, false));
}
constexpr Slot text(std::string_view usage) { return slot::make(Slot::Kind::Text, usage); }
constexpr Slot anyText(std::string_view usage) {
  Slot s = slot::make(Slot::Kind::Text, usage);
  s.mayBeEmpty = true;
  return s;
}
constexpr Slot value(std::string_view usage) { return slot::make(Slot::Kind::Value, usage); }
constexpr Slot optionalValue(std::string_view usage) {
  return slot::optional(slot::make(Slot::Kind::Value, usage));
}
constexpr Slot layer(std::string_view usage) { return slot::optional(slot::make(Slot::Kind::Layer, usage)); }
constexpr Slot choice(std::string_view choices) {
  Slot s = slot::make(Slot::Kind::Choice, choices);
  s.choices = choices;
  return s;
}
constexpr Slot key(std::string_view usage) { return slot::make(Slot::Kind::Key, usage); }
constexpr Slot file(std::string_view usage, std::string_view extension) {
  Slot s = slot::make(Slot::Kind::File, usage);
  s.extension = extension;
  return s;
}

/// What a verb runs. A verb that takes an object REF is handed the object it names, one that takes a
/// value REF the field and its owner: the runner resolves them first and fails the line when it cannot.
using PlainAction = void (*)(Session&, const Command&);
using ObjectAction = void (*)(Session&, const Command&, const Target&);
using FieldAction = void (*)(Session&, const Command&, const FieldTarget&);

inline constexpr size_t kMaxSlots = 7;

struct VerbRow {
  Verb verb = Verb::Dump;
  std::string_view spelling;  // the verb's own words: "expect value"
  std::array<Slot, kMaxSlots> slots{};
  size_t slotCount = 0;
  PlainAction plain = nullptr;
  ObjectAction onObject = nullptr;
  FieldAction onField = nullptr;

  constexpr VerbRow(Verb v, std::string_view s, std::initializer_list<Slot> words, PlainAction a)
      : verb(v), spelling(s), plain(a) {
    take(words);
  }
  constexpr VerbRow(Verb v, std::string_view s, std::initializer_list<Slot> words, ObjectAction a)
      : verb(v), spelling(s), onObject(a) {
    take(words);
  }
  constexpr VerbRow(Verb v, std::string_view s, std::initializer_list<Slot> words, FieldAction a)
      : verb(v), spelling(s), onField(a) {
    take(words);
  }

  std::span<const Slot> words() const { return {slots.data(), slotCount}; }
  /// The verbs spelled `expect ...` check something: they count as passed or failed.
  constexpr bool expectation() const { return spelling.starts_with("expect "); }
  /// The REF forms the verb takes; 0 for none.
  unsigned refs() const;
  /// The usage line: the spelling and every slot's word ("expect state REF \"State\" [LAYER]").
  std::string usage() const;

 private:
  constexpr void take(std::initializer_list<Slot> words) {
    for (const Slot& w : words) slots[slotCount++] = w;
  }
};

/// Every declared verb, in the order of docs/playtest.md.
std::span<const VerbRow> verbTable();
/// The row of a verb; null for a value no row declares.
const VerbRow* rowOf(Verb verb);

// Each family of verbs declares its rows beside what they run (playtest_verbs_*.cpp).
std::span<const VerbRow> sceneVerbs();
std::span<const VerbRow> controlVerbs();
std::span<const VerbRow> stateVerbs();
std::span<const VerbRow> inputVerbs();
std::span<const VerbRow> objectExpectations();
std::span<const VerbRow> worldExpectations();

}  // namespace cr::playtest
