// The playtest runner: checks a parsed script against the component declarations, then runs it. What
// each verb takes and runs is its row in the verb table (playtest_verbs.h).

#include "app/lib/playtest_runner.h"

#include <ostream>

#include "app/lib/playtest_session.h"
#include "app/lib/playtest_verbs.h"

namespace cr::playtest {

namespace {

bool isObjectKind(FieldKind k) { return k == FieldKind::Ref || k == FieldKind::RefArray; }
bool isPlainKind(FieldKind k) {
  return k == FieldKind::Bool || k == FieldKind::Int || k == FieldKind::Float || k == FieldKind::String;
}

const char* kindName(FieldKind k) {
  switch (k) {
    case FieldKind::Bool:
      return "a boolean (true or false)";
    case FieldKind::Int:
      return "a whole number";
    case FieldKind::Float:
      return "a number";
    case FieldKind::String:
      return "a string";
    default:
      return "a value";
  }
}

/// Checks an operation REF and its argument against the declarations.
bool checkOperation(const Command& c, const TypeInfo& type, std::string& why) {
  // c.ref is dereferenced without a test: checkCommand() calls this only after it has seen a REF
  // and found its class.
  const RefExpr& r = *c.ref;
  const OpInfo* op = type.op(r.field);
  if (!op) {
    why = r.name + " has no operation \"" + r.field + "\"";
    return false;
  }
  if (op->arg == ArgKind::None && c.value) {
    why = r.text + " takes no argument";
    return false;
  }
  if (op->arg != ArgKind::None) {
    const FieldKind k = argFieldKind(op->arg);
    // The converted value is thrown away; wordToValue() runs here just to learn whether the word
    // fits the argument's kind.
    Value ignored;
    if (!c.value) {
      why = r.text + " needs an argument: " + kindName(k);
      return false;
    }
    if (!wordToValue(k, *c.value, ignored)) {
      why = r.text + " takes " + kindName(k) + ", not \"" + c.value->text + "\"";
      return false;
    }
  }
  return true;
}

/// Checks one command's REF against the forms its verb takes and the declarations; false with a reason.
bool checkCommand(const Command& c, const VerbRow& row, const ComponentRegistry& registry, std::string& why) {
  if (!c.ref) return true;
  const RefExpr& r = *c.ref;
  const unsigned takes = row.refs();
  // Returns false in every case, so the checks below can return its result directly.
  const auto namesAnObject = [&] {
    why = r.text + " names an object; " + std::string(row.spelling) + " needs Class.field or Class.static";
    return false;
  };
  // Tags and paths are judged by form alone. Whether such an object exists is not looked up here,
  // since the declarations describe classes, not scene contents.
  if (r.kind != RefExpr::Kind::Class) {
    const unsigned form = r.kind == RefExpr::Kind::Tag ? kTagRef : kPathRef;
    return (takes & form) ? true : namesAnObject();
  }
  const TypeInfo* type = registry.find(r.name);
  if (!type) {
    why = "unknown class \"" + r.name + "\"";
    return false;
  }
  // Has to come before the field lookup: for an operation verb r.field holds an operation's name,
  // not a field's.
  if (takes & kOperation) return checkOperation(c, *type, why);
  if (r.field.empty()) return (takes & kClassObject) ? true : namesAnObject();
  const FieldInfo* f = type->field(r.field);
  if (!f) {
    why = r.name + " has no field \"" + r.field + "\"";
    return false;
  }
  // An array needs an index and anything else must not have one, so past the next two checks the
  // REF stands for a single value or reference.
  const bool array =
      f->kind == FieldKind::RefArray || f->kind == FieldKind::StringArray || f->kind == FieldKind::FloatArray;
  if (r.index && !array) {
    why = f->label + " is not an array";
    return false;
  }
  if (!r.index && array) {
    why = f->label + " is an array: write " + f->label + "[i]";
    return false;
  }
  // The element's kind picks the one form bit to test against the row. A kind that is neither
  // object nor plain gets 0, which matches no mask, so one of the checks below rejects it.
  const FieldKind k = elementKind(f->kind);
  const unsigned form = isObjectKind(k) ? kObjectField : isPlainKind(k) ? kValueField : 0u;
  // Tested ahead of the general mismatch further down, so that a verb taking object fields gets
  // the message about references; the later message is left for verbs that take none.
  if (!(takes & form) && (takes & kObjectField)) {
    why = f->label + " is a value, not a reference to an object";
    return false;
  }
  if (!r.children.empty() && !isObjectKind(k)) {
    why = f->label + " is a value: it has no children";
    return false;
  }
  if (!(takes & form)) {
    why = f->label + " is not a number, boolean or string field";
    return false;
  }
  Value ignored;
  if (form == kValueField && c.value && !wordToValue(k, *c.value, ignored)) {
    why = f->label + " holds " + kindName(k) + ", not \"" + c.value->text + "\"";
    return false;
  }
  return true;
}

}  // namespace

// Commands are checked in script order and the first failure ends the loop, with error carrying
// that command's line. A script without commands passes.
bool validateScript(const Script& script, const ComponentRegistry& registry, ParseError& error) {
  for (const Command& c : script.commands) {
    const VerbRow* row = rowOf(c.verb);
    std::string why;
    if (!row) {
      why = "no verb is declared for this line";
    } else if (checkCommand(c, *row, registry, why)) {
      continue;
    }
    error = {c.line, why};
    return false;
  }
  return true;
}

// ---- runner ----

Runner::Runner(Engine& engine, const ComponentRegistry& registry, std::string file, std::ostream& out)
    : session_(std::make_unique<Session>(engine, registry, std::move(file), out)) {}

Runner::~Runner() = default;

void Runner::setFrameDriver(FrameDriver driver) { session_->frame = std::move(driver); }
void Runner::setScreenshotter(Screenshotter s) { session_->screenshot = std::move(s); }
void Runner::setInput(Input input) { session_->input = std::move(input); }
void Runner::setFrameLength(double seconds) { session_->dt = seconds; }
double Runner::frameLength() const { return session_->dt; }
int Runner::passed() const { return session_->passed; }
int Runner::failed() const { return session_->failed; }

int Runner::run(const Script& script) {
  Session& s = *session_;
  Engine& engine = s.engine;
  // Both request counts are taken before the first scene loads, so requests made by that scene
  // come after the base.
  s.interstitialBase = engine.adSimulator().interstitialRequests();
  s.rewardedBase = engine.adSimulator().rewardedRequests();
  engine.adSimulator().setReady(true);
  const auto& build = engine.buildList();
  // An empty build list counts as one failure but does not end the run: the commands below still
  // execute, without a scene loaded here.
  if (build.empty()) {
    s.out << s.file << ": start: the build's scene list is empty\n";
    ++s.failed;
  } else {
    s.loadScene(nullptr, build.front());
  }
  for (const Command& c : script.commands) s.execute(c);
  s.out << s.passed << " passed, " << s.failed << " failed" << std::endl;
  return s.failed > 0 ? kSomeFailed : kAllPassed;
}

int runPlaytest(Engine& engine, const ComponentRegistry& registry, std::string_view text,
                const std::string& file, double frameLength, std::ostream& out, std::ostream& err,
                const WindowHooks* window) {
  Script script;
  ParseError error;
  // The || keeps validateScript() from seeing a script that did not parse; either one fills the
  // same error. The return comes before a Runner exists, so a malformed line anywhere means no
  // command runs.
  if (!parseScript(text, script, error) || !validateScript(script, registry, error)) {
    err << file << ":" << error.line << ": malformed line: " << error.message << std::endl;
    return kMalformed;
  }
  Runner runner(engine, registry, file, out);
  runner.setFrameLength(frameLength);
  // With a null window the session keeps the frame, screenshot and input hooks it was built with.
  if (window) {
    runner.setFrameDriver(window->frame);
    runner.setScreenshotter(window->screenshot);
    runner.setInput(window->input);
  }
  return runner.run(script);
}

}  // namespace cr::playtest
