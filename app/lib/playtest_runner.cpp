// The playtest runner: checks a parsed script against the component declarations, then runs it.

#include "app/lib/playtest_runner.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>

#include "app/lib/scene_dump.h"
#include "engine/lifecycle.h"
#include "engine/physics_world.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace cr::playtest {

namespace {

std::string fmt(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

/// A text in double quotes, escaped the way scripts write it.
std::string inQuotes(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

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

bool isObjectKind(FieldKind k) { return k == FieldKind::Ref || k == FieldKind::RefArray; }
bool isPlainKind(FieldKind k) {
  return k == FieldKind::Bool || k == FieldKind::Int || k == FieldKind::Float || k == FieldKind::String;
}
FieldKind elementKind(FieldKind k) {
  if (k == FieldKind::StringArray) return FieldKind::String;
  if (k == FieldKind::FloatArray) return FieldKind::Float;
  return k;
}

/// Converts a script word to a value of `kind`; false when it does not fit.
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
  return FieldKind::Other;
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

enum class Use { None, Object, Value };

Use refUse(Verb v) {
  switch (v) {
    case Verb::Set:
    case Verb::ExpectValue:
      return Use::Value;
    case Verb::Press:
    case Verb::Slide:
    case Verb::Type:
    case Verb::Enter:
    case Verb::Leave:
    case Verb::Collide:
    case Verb::ExpectOn:
    case Verb::ExpectOff:
    case Verb::ExpectShown:
    case Verb::ExpectHidden:
    case Verb::ExpectText:
    case Verb::ExpectState:
    case Verb::ExpectPlaying:
    case Verb::ExpectStopped:
    case Verb::ExpectVolume:
    case Verb::ExpectDrag:
    case Verb::ExpectPosition:
    case Verb::ExpectSprite:
    case Verb::ExpectInview:
      return Use::Object;
    default:
      return Use::None;
  }
}

// One advance line runs at most this many frames (over four months of game time at 1/60 s), so a
// mistyped number ends with a failure instead of running for ever.
constexpr double kMaxAdvanceFrames = 1e9;

bool near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

/// The declared field a Class.field REF names; null for any other REF (the check refuses those).
const FieldInfo* fieldOf(const ComponentRegistry& registry, const RefExpr& ref) {
  const TypeInfo* type = ref.kind == RefExpr::Kind::Class ? registry.find(ref.name) : nullptr;
  return type && !ref.field.empty() ? type->field(ref.field) : nullptr;
}

/// Checks one command's names against the declarations; false with a reason.
bool validateCommand(const Command& c, const ComponentRegistry& registry, std::string& why) {
  if (c.ref && c.ref->kind != RefExpr::Kind::Class && refUse(c.verb) == Use::Value) {
    why = c.ref->text + " names an object; " + (c.verb == Verb::Set ? "set" : "expect value") +
          " needs Class.field or Class.static";
    return false;
  }
  if (!c.ref || c.ref->kind != RefExpr::Kind::Class) return true;
  const RefExpr& r = *c.ref;
  const TypeInfo* type = registry.find(r.name);
  if (!type) {
    why = "unknown class \"" + r.name + "\"";
    return false;
  }
  if (c.verb == Verb::Call) {
    const OpInfo* op = type->op(r.field);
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
  const Use use = refUse(c.verb);
  if (r.field.empty()) {
    if (use == Use::Value) {
      why = r.text + " names an object; " + (c.verb == Verb::Set ? "set" : "expect value") +
            " needs Class.field or Class.static";
      return false;
    }
    return true;
  }
  const FieldInfo* f = type->field(r.field);
  if (!f) {
    why = r.name + " has no field \"" + r.field + "\"";
    return false;
  }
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
  const FieldKind k = elementKind(f->kind);
  if (use == Use::Object && !isObjectKind(k)) {
    why = f->label + " is a value, not a reference to an object";
    return false;
  }
  if (!r.children.empty() && !isObjectKind(k)) {
    why = f->label + " is a value: it has no children";
    return false;
  }
  if (use == Use::Value) {
    if (!isPlainKind(k)) {
      why = f->label + " is not a number, boolean or string field";
      return false;
    }
    Value ignored;
    if (c.value && !wordToValue(k, *c.value, ignored)) {
      why = f->label + " holds " + kindName(k) + ", not \"" + c.value->text + "\"";
      return false;
    }
  }
  return true;
}

/// Why an object is hidden: itself switched off, or the first switched-off parent.
std::string hiddenReason(const GameObject& o) {
  if (!o.activeSelf()) return "hidden (switched off itself)";
  for (GameObject* p = o.parent(); p; p = p->parent())
    if (!p->activeSelf()) return "hidden (parent \"" + p->path() + "\" is off)";
  return "hidden";
}

std::string describeStored(const Preferences::Stored& s) {
  if (auto* i = std::get_if<int>(&s)) return "int " + std::to_string(*i);
  if (auto* f = std::get_if<float>(&s)) return "float " + fmt(*f);
  return "string " + inQuotes(std::get<std::string>(s));
}

}  // namespace

bool validateScript(const Script& script, const ComponentRegistry& registry, ParseError& error) {
  for (const Command& c : script.commands) {
    std::string why;
    if (!validateCommand(c, registry, why)) {
      error = {c.line, why};
      return false;
    }
  }
  return true;
}

// ---- runner ----

struct Runner::Target {
  GameObject* object = nullptr;
  Component* component = nullptr;  // the component a field names, if it names one

  template <class T>
  T* part() const {
    if (auto* t = dynamic_cast<T*>(component)) return t;
    return object->getComponent<T>();
  }
};

Runner::Runner(Engine& engine, const ComponentRegistry& registry, std::string file, std::ostream& out)
    : engine_(engine),
      registry_(registry),
      file_(std::move(file)),
      out_(out),
      frame_([&engine](double seconds) { engine.frame(seconds); }) {}

Runner::~Runner() = default;

int Runner::run(const Script& script) {
  interstitialBase_ = engine_.adSimulator().interstitialRequests();
  rewardedBase_ = engine_.adSimulator().rewardedRequests();
  engine_.adSimulator().setReady(true);
  const auto& build = engine_.buildList();
  if (build.empty()) {
    out_ << file_ << ": start: the build's scene list is empty\n";
    ++failed_;
  } else {
    loadScene(nullptr, build.front());
  }
  for (const Command& c : script.commands) execute(c);
  out_ << passed_ << " passed, " << failed_ << " failed" << std::endl;
  return failed_ > 0 ? kSomeFailed : kAllPassed;
}

void Runner::fail(const Command& c, const std::string& expected, const std::string& found) {
  ++failed_;
  out_ << file_ << ":" << c.line << ": " << c.source << ": expected " << expected << ", found " << found
       << std::endl;
}

void Runner::failAction(const Command& c, const std::string& why) {
  ++failed_;
  out_ << file_ << ":" << c.line << ": " << c.source << ": " << why << std::endl;
}

bool Runner::loadScene(const Command* c, const std::string& name) {
  const size_t before = engine_.log().lines().size();
  if (engine_.loadNow(name)) return true;
  std::string why = "scene \"" + name + "\" did not load";
  const auto& lines = engine_.log().lines();
  for (size_t i = lines.size(); i-- > 0 && i >= before;)
    if (lines[i].level == LogLevel::Error) {
      why += ": " + lines[i].text;
      break;
    }
  if (c) {
    failAction(*c, why);
  } else {
    ++failed_;
    out_ << file_ << ": start: " << why << std::endl;
  }
  return false;
}

Component& Runner::staticCarrier() {
  if (!scratch_) {
    scratch_ = std::make_unique<Scene>(engine_, "playtest statics", -1);
    scratch_->createObject("statics");
  }
  return scratch_->roots().front()->transform();
}

Component* Runner::instanceOf(const std::string& className, std::string& why) {
  Scene* scene = engine_.current();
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

bool Runner::resolveObject(const RefExpr& ref, Target& t, std::string& why) {
  t = Target{};
  Scene* scene = engine_.current();
  if (!scene) {
    why = "no scene is loaded";
    return false;
  }
  switch (ref.kind) {
    case RefExpr::Kind::Path:
      t.object = scene->find(ref.name);
      if (!t.object) {
        why = "no object \"" + ref.name + "\" in scene \"" + scene->name() + "\"";
        return false;
      }
      break;
    case RefExpr::Kind::Tag: {
      auto it = lastByTag_.find(ref.name);
      t.object = it != lastByTag_.end() ? it->second.get() : nullptr;
      if (!t.object) t.object = scene->findWithTag(ref.name);
      if (!t.object) {
        why = "no object tagged \"" + ref.name + "\" in scene \"" + scene->name() + "\"";
        return false;
      }
      break;
    }
    case RefExpr::Kind::Class: {
      const TypeInfo* type = registry_.find(ref.name);
      const FieldInfo* f = type && !ref.field.empty() ? type->field(ref.field) : nullptr;
      Component* owner = nullptr;
      if (f && f->isStatic()) {
        owner = &staticCarrier();
      } else {
        owner = instanceOf(ref.name, why);
        if (!owner) return false;
      }
      if (!f) {
        t.object = &owner->gameObject();
        t.component = owner;
        break;
      }
      const size_t element = ref.index.value_or(0);
      if (element >= f->access->count(*owner)) {
        why = f->label + " has " + std::to_string(f->access->count(*owner)) + " entries, no [" +
              std::to_string(element) + "]";
        return false;
      }
      Handled* h = f->access->target(*owner, element);
      if (auto* o = dynamic_cast<GameObject*>(h)) {
        t.object = o;
      } else if (auto* comp = dynamic_cast<Component*>(h)) {
        t.object = &comp->gameObject();
        t.component = comp;
      } else {
        why = f->label + (ref.index ? "[" + std::to_string(element) + "]" : "") +
              " is empty (not assigned, or its object was destroyed)";
        return false;
      }
      break;
    }
  }
  for (size_t n : ref.children) {
    if (n >= t.object->childCount()) {
      why = "\"" + t.object->path() + "\" has " + std::to_string(t.object->childCount()) +
            " children, no child " + std::to_string(n);
      return false;
    }
    t.object = &t.object->child(n);
    t.component = nullptr;
  }
  return true;
}

void Runner::sendEvent(const Command& c) {
  Target t;
  std::string why;
  if (!resolveObject(*c.ref, t, why)) return failAction(c, why);
  Scene& scene = *engine_.current();
  GameObject* other = nullptr;
  scene.visit([&](GameObject& o) {
    if (!other && o.tag() == c.name && o.activeInHierarchy() && !o.destroyed() && &o != t.object) other = &o;
  });
  bool temporary = false;
  if (!other) {
    other = &scene.createObject("playtest " + c.name);
    other->setTag(c.name);
    temporary = true;
  }
  lastByTag_[c.name] = Ref<GameObject>(other);
  if (c.verb == Verb::Enter)
    sendTriggerEnter(*t.object, *other);
  else if (c.verb == Verb::Leave)
    sendTriggerExit(*t.object, *other);
  else
    sendCollision(*t.object, *other);
  if (temporary && !other->destroyed()) scene.destroy(*other);
}

void Runner::execute(const Command& c) {
  if (isExpectation(c.verb)) return expectation(c);
  Target t;
  std::string why;
  switch (c.verb) {
    case Verb::Load: {
      std::string name = c.name;
      if (c.buildIndex) {
        const auto& build = engine_.buildList();
        if (static_cast<size_t>(*c.buildIndex) >= build.size())
          return failAction(c, "no scene at build position " + std::to_string(*c.buildIndex) +
                                   " (the list holds " + std::to_string(build.size()) + ")");
        name = build[static_cast<size_t>(*c.buildIndex)];
      }
      loadScene(&c, name);
      return;
    }
    case Verb::Frames:
      for (int i = 0; i < static_cast<int>(c.numbers[0]); ++i) frame_(dt_);
      return;
    case Verb::Advance: {
      const double frames = std::round(c.numbers[0] / dt_);
      if (frames > kMaxAdvanceFrames)
        return failAction(c, "that is " + fmt(frames) + " frames of " + fmt(dt_) + " s; at most " +
                                 fmt(kMaxAdvanceFrames) + " in one line");
      for (long long i = 0; i < static_cast<long long>(frames); ++i) frame_(dt_);
      return;
    }
    case Verb::Dt:
      dt_ = c.numbers[0];
      return;
    case Verb::Call: {
      Component* comp = instanceOf(c.ref->name, why);
      if (!comp) return failAction(c, why);
      const OpInfo* op = comp->type().op(c.ref->field);
      if (!op) return failAction(c, c.ref->name + " has no operation \"" + c.ref->field + "\"");
      Value arg;
      if (c.value) wordToValue(argFieldKind(op->arg), *c.value, arg);
      detail::Lifecycle::guarded(*comp, op->name, [&] { op->invoke(*comp, arg); });
      return;
    }
    case Verb::Press:
    case Verb::Slide:
    case Verb::Type: {
      if (!resolveObject(*c.ref, t, why)) return failAction(c, why);
      if (!t.object->activeInHierarchy())
        return failAction(
            c, "\"" + t.object->path() + "\" is " + hiddenReason(*t.object) + ": the player cannot reach it");
      if (c.verb == Verb::Press) {
        auto* b = t.part<Button>();
        if (!b) return failAction(c, "\"" + t.object->path() + "\" has no Button");
        if (!b->isActiveAndEnabled() || !b->interactable)
          return failAction(c, "the button on \"" + t.object->path() + "\" is not interactable");
        b->click();
      } else if (c.verb == Verb::Slide) {
        auto* s = t.part<Slider>();
        if (!s) return failAction(c, "\"" + t.object->path() + "\" has no Slider");
        s->setValue(static_cast<float>(c.numbers[0]));
      } else {
        auto* f = t.part<InputField>();
        if (!f) return failAction(c, "\"" + t.object->path() + "\" has no InputField");
        f->text = c.name;
        f->endEdit();
      }
      return;
    }
    case Verb::Enter:
    case Verb::Leave:
    case Verb::Collide:
      return sendEvent(c);
    case Verb::AdsReady:
      engine_.adSimulator().setReady(true);
      return;
    case Verb::AdsUnready:
      engine_.adSimulator().setReady(false);
      return;
    case Verb::AdsEarn:
      engine_.adSimulator().earn();  // with no rewarded advert showing this does nothing
      return;
    case Verb::Set: {
      const FieldInfo* f = fieldOf(registry_, *c.ref);
      if (!f) return failAction(c, c.ref->text + " is not a field of a class");
      Component* owner = f->isStatic() ? &staticCarrier() : instanceOf(c.ref->name, why);
      if (!owner) return failAction(c, why);
      Value v;
      wordToValue(elementKind(f->kind), *c.value, v);
      if (c.ref->index) {
        auto items = f->access->getArray(*owner);
        if (*c.ref->index >= items.size())
          return failAction(c, f->label + " has " + std::to_string(items.size()) + " entries");
        items[*c.ref->index] = v;
        f->access->setArray(*owner, items);
      } else if (!f->access->set(*owner, v)) {
        return failAction(c, f->label + " did not take " + describe(v));
      }
      return;
    }
    case Verb::SetPref: {
      Preferences& p = engine_.prefs();
      int i = 0;
      double d = 0;
      if (!c.value->quoted && parseInt(c.value->text, i))
        p.setInt(c.name, i);
      else if (!c.value->quoted && parseNumber(c.value->text, d) &&
               std::fabs(d) <= std::numeric_limits<float>::max())
        p.setFloat(c.name, static_cast<float>(d));
      else
        p.setString(c.name, c.value->text);
      return;
    }
    case Verb::ClearPrefs:
      engine_.prefs().deleteAll();
      return;
    case Verb::Screenshot: {
      if (!screenshot_) return failAction(c, "no window to take it from (run without --headless)");
      if (!screenshot_(c.name, why)) return failAction(c, why);
      return;
    }
    case Verb::Dump:
      out_ << sceneDumpText(engine_) << std::endl;
      return;
    case Verb::KeyDown:
    case Verb::KeyUp:
    case Verb::Hold:
    case Verb::Click:
    case Verb::Drag:
      return realInput(c);
    default:
      return;
  }
}

void Runner::frames(long long count) {
  for (long long i = 0; i < count; ++i) frame_(dt_);
}

void Runner::realInput(const Command& c) {
  const bool keys = c.verb == Verb::KeyDown || c.verb == Verb::KeyUp || c.verb == Verb::Hold;
  if (keys ? !input_.key : !input_.pointer)
    return failAction(c, "no window to send it to (run without --headless)");
  std::string why;
  switch (c.verb) {
    case Verb::KeyDown:
    case Verb::KeyUp:
      if (!input_.key(c.name, c.verb == Verb::KeyDown, why)) return failAction(c, why);
      return;
    case Verb::Hold: {
      const double count = std::round(c.numbers[0] / dt_);
      if (count > kMaxAdvanceFrames)
        return failAction(c, "that is " + fmt(count) + " frames of " + fmt(dt_) + " s; at most " +
                                 fmt(kMaxAdvanceFrames) + " in one line");
      if (!input_.key(c.name, true, why)) return failAction(c, why);
      frames(static_cast<long long>(count));
      input_.key(c.name, false, why);
      return;
    }
    case Verb::Click: {
      // Pressed in one frame and released in the next, so the interface sees a whole click.
      const auto x = static_cast<float>(c.numbers[0]), y = static_cast<float>(c.numbers[1]);
      input_.pointer(x, y, true);
      frames(1);
      input_.pointer(x, y, false);
      frames(1);
      return;
    }
    case Verb::Drag: {
      const double count = std::round(c.numbers[4] / dt_);
      if (count > kMaxAdvanceFrames)
        return failAction(c, "that is " + fmt(count) + " frames of " + fmt(dt_) + " s; at most " +
                                 fmt(kMaxAdvanceFrames) + " in one line");
      const double x1 = c.numbers[0], y1 = c.numbers[1], x2 = c.numbers[2], y2 = c.numbers[3];
      auto at = [&](double f, bool down) {
        input_.pointer(static_cast<float>(x1 + (x2 - x1) * f), static_cast<float>(y1 + (y2 - y1) * f), down);
      };
      // Pressed at the start, moved evenly over the frames of SECONDS, released at the end.
      at(0, true);
      frames(1);
      const auto steps = static_cast<long long>(count);
      for (long long i = 1; i <= steps; ++i) {
        at(static_cast<double>(i) / static_cast<double>(steps), true);
        frames(1);
      }
      at(1, false);
      frames(1);
      return;
    }
    default:
      return;
  }
}

void Runner::expectation(const Command& c) {
  auto check = [&](bool ok, const std::string& expected, const std::string& found) {
    if (ok)
      pass();
    else
      fail(c, expected, found);
  };
  auto number = [&](double found, double expected, double tolerance = kTolerance) {
    check(near(found, expected, tolerance), fmt(expected), fmt(found));
  };
  Target t;
  std::string why;
  const Use use = refUse(c.verb);
  if (use == Use::Object && !resolveObject(*c.ref, t, why)) return fail(c, "an object", why);
  const std::string path = t.object ? "\"" + t.object->path() + "\"" : std::string();
  auto missing = [&](const char* part) {
    fail(c, std::string("a ") + part, "no " + std::string(part) + " on " + path);
  };

  switch (c.verb) {
    case Verb::ExpectOn:
    case Verb::ExpectOff: {
      const bool wantOn = c.verb == Verb::ExpectOn;
      return check(t.object->activeSelf() == wantOn, wantOn ? "on" : "off",
                   t.object->activeSelf() ? "on" : "off");
    }
    case Verb::ExpectShown:
    case Verb::ExpectHidden: {
      const bool wantShown = c.verb == Verb::ExpectShown;
      const bool shown = t.object->activeInHierarchy();
      return check(shown == wantShown, wantShown ? "shown" : "hidden",
                   shown ? "shown" : hiddenReason(*t.object));
    }
    case Verb::ExpectText: {
      std::string text;
      if (auto* x = t.part<UIText>())
        text = x->text;
      else if (auto* f = t.part<InputField>())
        text = f->text;
      else if (auto* b = t.part<Button>())
        text = b->label;
      else
        return missing("UIText");
      return check(text == c.name, inQuotes(c.name), inQuotes(text));
    }
    case Verb::ExpectSprite: {
      auto* img = t.part<Image>();
      if (!img) return missing("Image");
      return check(img->sprite == c.name, inQuotes(c.name), inQuotes(img->sprite));
    }
    case Verb::ExpectState: {
      auto* a = t.part<Animator>();
      if (!a) return missing("Animator");
      const auto& layers = a->layers();
      if (c.layer) {
        int index = -1;
        if (!parseInt(*c.layer, index))
          for (size_t i = 0; i < layers.size(); ++i)
            if (layers[i].name == *c.layer) index = static_cast<int>(i);
        if (index < 0 || static_cast<size_t>(index) >= layers.size())
          return fail(c, inQuotes(c.name) + " on layer " + *c.layer,
                      "the animator on " + path + " has no layer " + *c.layer);
        const auto& l = layers[static_cast<size_t>(index)];
        return check(l.current == c.name, inQuotes(c.name),
                     "layer " + std::to_string(index) + " (" + inQuotes(l.name) + ") playing " +
                         (l.current.empty() ? "nothing" : inQuotes(l.current)));
      }
      std::string found;
      bool ok = false;
      for (const auto& l : layers) {
        ok = ok || l.current == c.name;
        found += (found.empty() ? "" : ", ") + l.name + ": " +
                 (l.current.empty() ? "nothing" : inQuotes(l.current));
      }
      return check(ok, inQuotes(c.name), layers.empty() ? "an animator with no layers" : found);
    }
    case Verb::ExpectPlaying:
    case Verb::ExpectStopped: {
      auto* s = t.part<AudioSource>();
      if (!s) return missing("AudioSource");
      const bool want = c.verb == Verb::ExpectPlaying;
      return check(s->isPlaying() == want, want ? "playing" : "stopped",
                   s->isPlaying() ? "playing" : "stopped");
    }
    case Verb::ExpectVolume: {
      auto* s = t.part<AudioSource>();
      if (!s) return missing("AudioSource");
      return number(s->volume(), c.numbers[0]);
    }
    case Verb::ExpectDrag: {
      auto* b = t.part<RigidBody>();
      if (!b) return missing("RigidBody");
      return number(b->drag, c.numbers[0]);
    }
    case Verb::ExpectPosition: {
      const Vec3 p = t.object->transform().position();
      const double tol = c.tolerance.value_or(kTolerance);
      const bool ok =
          near(p.x, c.numbers[0], tol) && near(p.y, c.numbers[1], tol) && near(p.z, c.numbers[2], tol);
      return check(ok, "(" + fmt(c.numbers[0]) + ", " + fmt(c.numbers[1]) + ", " + fmt(c.numbers[2]) + ")",
                   describe(Value(p)));
    }
    case Verb::ExpectValue: {
      const FieldInfo* f = fieldOf(registry_, *c.ref);
      if (!f) return fail(c, "Class.field or Class.static", c.ref->text);
      Component* owner = f->isStatic() ? &staticCarrier() : instanceOf(c.ref->name, why);
      if (!owner) return fail(c, c.value->text, why);
      Value found;
      if (c.ref->index) {
        const auto items = f->access->getArray(*owner);
        if (*c.ref->index >= items.size())
          return fail(c, c.value->text, f->label + " with " + std::to_string(items.size()) + " entries");
        found = items[*c.ref->index];
      } else {
        found = f->access->get(*owner);
      }
      Value want;
      wordToValue(elementKind(f->kind), *c.value, want);
      bool ok = false;
      if (auto* w = std::get_if<float>(&want); w && std::holds_alternative<float>(found))
        ok = near(std::get<float>(found), *w, kTolerance);
      else if (auto* wi = std::get_if<int>(&want); wi && std::holds_alternative<int>(found))
        ok = std::get<int>(found) == *wi;
      else
        ok = found == want;
      return check(ok, describe(want), describe(found));
    }
    case Verb::ExpectTimescale:
      return number(engine_.time().timeScale(), c.numbers[0]);
    case Verb::ExpectListener:
      return number(engine_.listenerVolume(), c.numbers[0]);
    case Verb::ExpectInputmode: {
      const int mode = engine_.vehicles().mobileInputMode;
      return check(mode == static_cast<int>(c.numbers[0]), fmt(c.numbers[0]), std::to_string(mode));
    }
    case Verb::ExpectPref: {
      const auto& values = engine_.prefs().values();
      auto it = values.find(c.name);
      if (it == values.end())
        return fail(c, inQuotes(c.value->text), "no value stored under \"" + c.name + "\"");
      bool ok = false;
      if (auto* i = std::get_if<int>(&it->second)) {
        int want = 0;
        ok = !c.value->quoted && parseInt(c.value->text, want) && want == *i;
      } else if (auto* fl = std::get_if<float>(&it->second)) {
        double want = 0;
        ok = !c.value->quoted && parseNumber(c.value->text, want) && near(*fl, want, kTolerance);
      } else {
        ok = std::get<std::string>(it->second) == c.value->text;
      }
      return check(ok, c.value->quoted ? inQuotes(c.value->text) : c.value->text, describeStored(it->second));
    }
    case Verb::ExpectScene: {
      Scene* s = engine_.current();
      const std::string name = s ? s->name() : std::string();
      return check(s && name == c.name, inQuotes(c.name), s ? inQuotes(name) : "no scene");
    }
    case Verb::ExpectLog:
    case Verb::ExpectNolog: {
      const LogLine* hit = nullptr;
      for (const LogLine& l : engine_.log().lines())
        if (l.text.find(c.name) != std::string::npos) {
          hit = &l;
          break;
        }
      if (c.verb == Verb::ExpectLog)
        return check(hit, "a log line containing " + inQuotes(c.name),
                     "none among " + std::to_string(engine_.log().lines().size()) + " lines");
      return check(!hit, "no log line containing " + inQuotes(c.name),
                   hit ? std::string(levelName(hit->level)) + ": " + hit->text : std::string());
    }
    case Verb::ExpectInterstitials: {
      const int n = engine_.adSimulator().interstitialRequests() - interstitialBase_;
      return check(n == static_cast<int>(c.numbers[0]), fmt(c.numbers[0]) + " interstitial requests",
                   std::to_string(n));
    }
    case Verb::ExpectRewarded: {
      const int n = engine_.adSimulator().rewardedRequests() - rewardedBase_;
      return check(n == static_cast<int>(c.numbers[0]), fmt(c.numbers[0]) + " rewarded requests",
                   std::to_string(n));
    }
    case Verb::ExpectBanner: {
      const bool shown = engine_.adSimulator().bannerShown(static_cast<int>(c.numbers[0]));
      return check(shown == c.shown, c.shown ? "shown" : "hidden", shown ? "shown" : "hidden");
    }
    case Verb::ExpectOpened: {
      const auto& opened = engine_.deviceServices().openedAddresses();
      std::string found;
      bool ok = false;
      for (const auto& a : opened) {
        ok = ok || a == c.name;
        found += (found.empty() ? "" : ", ") + inQuotes(a);
      }
      return check(ok, inQuotes(c.name), opened.empty() ? "no address opened" : found);
    }
    case Verb::ExpectInview: {
      if (!input_.inView) return fail(c, "the view of a window", "no window (run without --headless)");
      std::string found;
      const bool in = input_.inView(t.object->transform().position(), found);
      return check(in, path + " inside the view", found);
    }
    case Verb::ExpectAwake: {
      const bool on = engine_.deviceServices().keepScreenAwake();
      return check(on, "the screen kept awake", on ? "awake" : "keep-awake off");
    }
    case Verb::ExpectQuit: {
      const bool q = engine_.deviceServices().quitRequested();
      return check(q, "a quit request", q ? "quit" : "no quit request");
    }
    default:
      return;
  }
}

int runPlaytest(Engine& engine, const ComponentRegistry& registry, std::string_view text,
                const std::string& file, double frameLength, std::ostream& out, std::ostream& err,
                const WindowHooks* window) {
  Script script;
  ParseError error;
  if (!parseScript(text, script, error) || !validateScript(script, registry, error)) {
    err << file << ":" << error.line << ": malformed line: " << error.message << std::endl;
    return kMalformed;
  }
  Runner runner(engine, registry, file, out);
  runner.setFrameLength(frameLength);
  if (window) {
    runner.setFrameDriver(window->frame);
    runner.setScreenshotter(window->screenshot);
    runner.setInput(window->input);
  }
  return runner.run(script);
}

}  // namespace cr::playtest
