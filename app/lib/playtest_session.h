#pragma once
// What the verbs of a running playtest share: the engine, the report, the frame driver and window
// hooks, and the resolution of REFs to objects and fields.

#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "app/lib/declared.h"
#include "app/lib/playtest_runner.h"
#include "app/lib/playtest_verbs.h"

namespace cr::playtest {

/// The object a REF names, and the component a field names when it names one.
struct Target {
  GameObject& object;
  Component* component = nullptr;

  template <class T>
  T* part() const {
    if (auto* t = dynamic_cast<T*>(component)) return t;
    return object.getComponent<T>();
  }
};

/// The declared field a value REF names and the component that holds it (a stand-in for a static).
struct FieldTarget {
  const FieldInfo& field;
  Component& owner;
};

// One line runs at most this many frames (over four months of game time at 1/60 s), so a mistyped
// number ends with a failure instead of running for ever.
inline constexpr double kMaxLineFrames = 1e9;

std::string fmt(double v);
/// A text in double quotes, escaped the way scripts write it.
std::string inQuotes(const std::string& s);
/// A value as failure lines show it.
std::string describe(const Value& v);
bool near(double a, double b, double tolerance);
/// Why an object is hidden: itself switched off, or the first switched-off parent.
std::string hiddenReason(const GameObject& o);

FieldKind elementKind(FieldKind k);
FieldKind argFieldKind(ArgKind a);
/// Converts a script word to a value of `kind`; false when it does not fit.
bool wordToValue(FieldKind kind, const Word& w, Value& out);

class Session {
 public:
  Session(Engine& engine, const ComponentRegistry& registry, std::string file, std::ostream& out);
  ~Session();

  Engine& engine;
  const ComponentRegistry& registry;
  const std::string file;
  std::ostream& out;
  double dt = 1.0 / 60.0;
  int passed = 0;
  int failed = 0;
  int interstitialBase = 0;
  int rewardedBase = 0;
  std::map<std::string, Ref<GameObject>, std::less<>> lastByTag;
  Runner::FrameDriver frame;
  Runner::Screenshotter screenshot;
  Runner::Input input;

  /// Runs one line: checks it fits its verb's row, resolves its REF, runs the row's action.
  void execute(const Command& c);

  void pass() { ++passed; }
  /// An expectation that does not hold: "FILE:LINE: line: expected ..., found ...".
  void fail(const Command& c, const std::string& expected, const std::string& found);
  /// An action that cannot be carried out: "FILE:LINE: line: why".
  void failAction(const Command& c, const std::string& why);
  void check(const Command& c, bool ok, const std::string& expected, const std::string& found);
  void number(const Command& c, double found, double expected, double tolerance = kTolerance);

  /// Loads a scene now; a failure counts against `c`, or against the start when `c` is null.
  bool loadScene(const Command* c, const std::string& name);
  /// Runs `count` frames of the current length.
  void frames(long long count);
  /// The frames of `seconds` at the current length; false (the line failed) when more than one line
  /// may run.
  bool framesOf(const Command& c, double seconds, long long& count);
  /// The component instance of a class in the current scene, or why there is none (or several).
  Component* instanceOf(const std::string& className, std::string& why);
  /// A component to hand to static field accessors, which do not use it.
  Component& staticCarrier();

 private:
  /// Resolves an object REF (and the component a field names), or says why not and returns null.
  GameObject* resolveObject(const RefExpr& ref, Component*& component, std::string& why);
  /// Resolves a value REF to its field and owner, or says why not.
  const FieldInfo* resolveField(const RefExpr& ref, Component*& owner, std::string& why, bool& notAField);

  std::unique_ptr<declared::StaticCarrier> statics_;  // made when a line first reaches a static
};

}  // namespace cr::playtest
