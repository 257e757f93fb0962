// The state a playtest run shares between its verbs, the resolution of REFs, and the dispatch of each
// line to its verb's row.

#include "app/lib/playtest_session.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace cr::playtest {

// Each script line enters through execute, which finds its table row, checks that the line carries
// what the row needs, resolves the REF, and only then calls the row's function. Resolvers return
// null on failure and leave a reason in `why`, except that resolveField sets notAField for a REF
// that names no declared field. The row's function gets the Session back and reports through its
// check, fail and failAction, which keep the counters and the printed lines together. The free
// functions turn values into report text and script words into typed values.
std::string fmt(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

std::string inQuotes(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

// Value's alternatives each have an overload; a new one needs its own here, or the visit fails to
// compile or picks a converting overload.
std::string describe(const Value& v) {
  struct {
    std::string operator()(std::monostate) const { return "(no value)"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(float f) const { return fmt(f); }
    std::string operator()(const std::string& s) const { return inQuotes(s); }
    std::string operator()(const Vec3& p) const {
      return "(" + fmt(p.x) + ", " + fmt(p.y) + ", " + fmt(p.z) + ")";
    }
    std::string operator()(const Color& c) const {
      return "(" + fmt(c.r) + ", " + fmt(c.g) + ", " + fmt(c.b) + ", " + fmt(c.a) + ")";
    }
  } visitor;
  return std::visit(visitor, v);
}

// The bound is inclusive. NaN compares false, so a NaN on either side never counts as near.
bool near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

std::string hiddenReason(const GameObject& o) {
  if (!o.activeSelf()) return "hidden (switched off itself)";
  for (GameObject* p = o.parent(); p; p = p->parent())
    if (!p->activeSelf()) return "hidden (parent \"" + p->path() + "\" is off)";
  return "hidden";
}

FieldKind elementKind(FieldKind k) {
  if (k == FieldKind::StringArray) return FieldKind::String;
  if (k == FieldKind::FloatArray) return FieldKind::Float;
  return k;
}

FieldKind argFieldKind(ArgKind a) {
  switch (a) {
    case ArgKind::Int:
      return FieldKind::Int;
    case ArgKind::Float:
      return FieldKind::Float;
    case ArgKind::Bool:
      return FieldKind::Bool;
    case ArgKind::String:
      return FieldKind::String;
    case ArgKind::None:
      break;
  }
  // wordToValue rejects Other, so a word given to an operation without an argument leaves call's
  // `arg` empty.
  return FieldKind::Other;
}

// `out` is written only on success. Quotes mark a word as text, so a quoted "true" or "5" fits
// String alone.
bool wordToValue(FieldKind kind, const Word& w, Value& out) {
  switch (kind) {
    case FieldKind::Bool:
      if (w.quoted || (w.text != "true" && w.text != "false")) return false;
      out = w.text == "true";
      return true;
    case FieldKind::Int: {
      int i = 0;
      if (w.quoted || !parseInt(w.text, i)) return false;
      out = i;
      return true;
    }
    case FieldKind::Float: {
      double d = 0;
      // The range check comes before the cast, because converting a double beyond float's range is
      // undefined: 1e39 is refused, 1e38 passes.
      if (w.quoted || !parseNumber(w.text, d) || std::fabs(d) > std::numeric_limits<float>::max())
        return false;
      out = static_cast<float>(d);
      return true;
    }
    case FieldKind::String:
      out = w.text;
      return true;
    default:
      return false;
  }
}

namespace {

/// Whether a command carries every part its row's words fill; a script that did not come through the
/// parser may lack one, and its line then fails instead of reaching nothing.
bool fitsRow(const Command& c, const VerbRow& row) {
  size_t numbers = 0;
  for (const Slot& s : row.words()) {
    if (s.optional) continue;
    if (s.kind == Slot::Kind::Ref && !c.ref) return false;
    if (s.kind == Slot::Kind::Value && !c.value) return false;
    if (s.kind == Slot::Kind::Int || s.kind == Slot::Kind::Number) ++numbers;
  }
  // Only the count matters here: slide has one Number slot, so a command with an empty list stops
  // here, before slide reads numbers[0].
  return c.numbers.size() >= numbers;
}

}  // namespace

// The default driver keeps a reference to the engine, so the engine must outlive the session.
Session::Session(Engine& e, const ComponentRegistry& r, std::string f, std::ostream& o)
    : engine(e), registry(r), file(std::move(f)), out(o), frame([&e](double seconds) { e.frame(seconds); }) {}

Session::~Session() = default;

void Session::execute(const Command& c) {
  const VerbRow* row = rowOf(c.verb);
  if (!row) return failAction(c, "no verb is declared for this line");
  if (!fitsRow(c, *row)) return failAction(c, "the line does not fit \"" + row->usage() + "\"");
  std::string why;
  if (row->onObject) {
    Component* component = nullptr;
    GameObject* object = resolveObject(*c.ref, component, why);
    // An expectation reports expected and found, an action only the reason; both add one to
    // `failed`.
    if (!object) return row->expectation() ? fail(c, "an object", why) : failAction(c, why);
    return row->onObject(*this, c, Target{*object, component});
  }
  if (row->onField) {
    Component* owner = nullptr;
    // Separates a REF that names no declared field from one whose field exists but has no usable
    // instance right now, as the two get different messages.
    bool notAField = false;
    const FieldInfo* f = resolveField(*c.ref, owner, why, notAField);
    if (!f) {
      if (row->expectation())
        return notAField ? fail(c, "Class.field or Class.static", c.ref->text)
                         : fail(c, c.value ? c.value->text : "a value", why);
      return failAction(c, notAField ? c.ref->text + " is not a field of a class" : why);
    }
    return row->onField(*this, c, FieldTarget{*f, *owner});
  }
  // VerbRow's constructors each set one of the three functions, so rows that get here resolve what
  // they need themselves, as call does with instanceOf.
  if (row->plain) row->plain(*this, c);
}

void Session::fail(const Command& c, const std::string& expected, const std::string& found) {
  ++failed;
  out << file << ":" << c.line << ": " << c.source << ": expected " << expected << ", found " << found
      << std::endl;
}

void Session::failAction(const Command& c, const std::string& why) {
  ++failed;
  out << file << ":" << c.line << ": " << c.source << ": " << why << std::endl;
}

void Session::check(const Command& c, bool ok, const std::string& expected, const std::string& found) {
  if (ok)
    pass();
  else
    fail(c, expected, found);
}

// `found` comes before `expected` here, the reverse of check and fail.
void Session::number(const Command& c, double found, double expected, double tolerance) {
  check(c, near(found, expected, tolerance), fmt(expected), fmt(found));
}

bool Session::loadScene(const Command* c, const std::string& name) {
  // Remembers where the log ended, so that an error from an earlier load is not blamed on this
  // one.
  const size_t before = engine.log().lines().size();
  if (engine.loadNow(name)) return true;
  std::string why = "scene \"" + name + "\" did not load";
  const auto& lines = engine.log().lines();
  // Walks back from the newest line to the first one this load wrote: with 5 lines before and 7
  // now, it looks at 6, then 5, and stops.
  for (size_t i = lines.size(); i-- > 0 && i >= before;)
    if (lines[i].level == LogLevel::Error) {
      why += ": " + lines[i].text;
      break;
    }
  if (c) {
    failAction(*c, why);
  } else {
    ++failed;
    out << file << ": start: " << why << std::endl;
  }
  return false;
}

void Session::frames(long long count) {
  for (long long i = 0; i < count; ++i) frame(dt);
}

bool Session::framesOf(const Command& c, double seconds, long long& count) {
  // Rounds to the nearest frame, since 1/60 is not exact in binary: 0.5 s gives 30 frames, while
  // 0.005 s is 0.3 of a frame and gives 0.
  const double n = std::round(seconds / dt);
  // Must precede the cast, as a double too large for long long has no defined conversion.
  if (n > kMaxLineFrames) {
    failAction(c, "that is " + fmt(n) + " frames of " + fmt(dt) + " s; at most " + fmt(kMaxLineFrames) +
                      " in one line");
    return false;
  }
  count = static_cast<long long>(n);
  return true;
}

Component& Session::staticCarrier() {
  // Kept for the session's lifetime once made, so the returned reference stays valid between
  // lines.
  if (!statics_) statics_ = std::make_unique<declared::StaticCarrier>(engine);
  return statics_->get();
}

Component* Session::instanceOf(const std::string& className, std::string& why) {
  Scene* scene = engine.current();
  if (!scene) {
    why = "no scene is loaded";
    return nullptr;
  }
  std::vector<Component*> found;
  scene->visit([&](GameObject& o) {
    if (o.destroyed()) return;
    for (const auto& comp : o.components())
      if (comp->typeName() == className) found.push_back(comp.get());
  });
  // A sole instance is returned even when it is inactive or disabled; that state only decides
  // between several.
  if (found.size() == 1) return found.front();
  if (found.empty()) {
    why = "no " + className + " in scene \"" + scene->name() + "\"";
    return nullptr;
  }
  // Several: the one that is active and enabled, if only one is.
  Component* live = nullptr;
  int liveCount = 0;
  for (Component* comp : found)
    if (comp->isActiveAndEnabled()) live = comp, ++liveCount;
  if (liveCount == 1) return live;
  why = std::to_string(found.size()) + " instances of " + className + " (on";
  for (size_t i = 0; i < found.size() && i < 4; ++i) why += " \"" + found[i]->gameObject().path() + "\"";
  why += found.size() > 4 ? " ...)" : ")";
  return nullptr;
}

GameObject* Session::resolveObject(const RefExpr& ref, Component*& component, std::string& why) {
  component = nullptr;
  Scene* scene = engine.current();
  if (!scene) {
    why = "no scene is loaded";
    return nullptr;
  }
  GameObject* object = nullptr;
  switch (ref.kind) {
    case RefExpr::Kind::Path:
      object = scene->find(ref.name);
      if (!object) {
        why = "no object \"" + ref.name + "\" in scene \"" + scene->name() + "\"";
        return nullptr;
      }
      break;
    case RefExpr::Kind::Tag: {
      auto it = lastByTag.find(ref.name);
      // enter, leave and collide record the object they used, so tag:TAG means that one first;
      // when its Ref yields null, the scene is searched instead.
      object = it != lastByTag.end() ? it->second.get() : nullptr;
      if (!object) object = scene->findWithTag(ref.name);
      if (!object) {
        why = "no object tagged \"" + ref.name + "\" in scene \"" + scene->name() + "\"";
        return nullptr;
      }
      break;
    }
    case RefExpr::Kind::Class: {
      const TypeInfo* type = registry.find(ref.name);
      const FieldInfo* f = type && !ref.field.empty() ? type->field(ref.field) : nullptr;
      Component* owner = nullptr;
      // A static needs no live instance, so it resolves even where the class is absent from the
      // scene.
      if (f && f->isStatic()) {
        owner = &staticCarrier();
      } else {
        owner = instanceOf(ref.name, why);
        if (!owner) return nullptr;
      }
      if (!f) {
        object = &owner->gameObject();
        component = owner;
        break;
      }
      // A missing index means entry 0, so an empty array fails here too. With 3 entries, [2] is
      // the last that passes.
      const size_t element = ref.index.value_or(0);
      if (element >= f->access->count(*owner)) {
        why = f->label + " has " + std::to_string(f->access->count(*owner)) + " entries, no [" +
              std::to_string(element) + "]";
        return nullptr;
      }
      Handled* h = f->access->target(*owner, element);
      if (auto* o = dynamic_cast<GameObject*>(h)) {
        object = o;
      } else if (auto* comp = dynamic_cast<Component*>(h)) {
        object = &comp->gameObject();
        // Keeping the component lets Target::part choose the very one the field points at when its
        // object carries several of that type.
        component = comp;
      } else {
        why = f->label + (ref.index ? "[" + std::to_string(element) + "]" : "") +
              " is empty (not assigned, or its object was destroyed)";
        return nullptr;
      }
      break;
    }
  }
  // Each number steps one level down: /0/2 takes child 0, then that object's child 2. The message
  // names the object where the walk stopped.
  for (size_t n : ref.children) {
    if (n >= object->childCount()) {
      why = "\"" + object->path() + "\" has " + std::to_string(object->childCount()) +
            " children, no child " + std::to_string(n);
      return nullptr;
    }
    object = &object->child(n);
    // The component belongs to the object just left; kept, it would make Target::part act on the
    // parent.
    component = nullptr;
  }
  return object;
}

const FieldInfo* Session::resolveField(const RefExpr& ref, Component*& owner, std::string& why,
                                       bool& notAField) {
  const TypeInfo* type = ref.kind == RefExpr::Kind::Class ? registry.find(ref.name) : nullptr;
  const FieldInfo* f = type && !ref.field.empty() ? type->field(ref.field) : nullptr;
  // Set before the early return, which leaves `why` empty; execute then builds its message from
  // the REF's own text.
  notAField = !f;
  if (!f) return nullptr;
  // ref.index is not checked here and FieldTarget does not carry it, so a row's function has to
  // take it from the command.
  owner = f->isStatic() ? &staticCarrier() : instanceOf(ref.name, why);
  return owner ? f : nullptr;
}

}  // namespace cr::playtest
