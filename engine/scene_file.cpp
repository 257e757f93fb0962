// The scene loader. Two passes: the first creates every object and component and sets plain fields;
// the second, once every object exists, points references and control bindings at their targets, so
// a field may name an object that comes later in the file. Any error ends the load with one message
// "file: object/path: Class.field: what"; the caller throws the half-filled scene away.

#include "engine/scene_file.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_map>

#include "engine/bounded_read.h"
#include "engine/engine_access.h"
#include "engine/lifecycle.h"
#include "platform/animator.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace cr {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// The count starts at the root's own brace and covers one file. An object n levels deep opens
// bracket 2n + 1, an array and a brace per level, so bare objects can nest 127 levels in a file.
// This also bounds how far readObjects and readObject recurse.
constexpr int kMaxNesting = 256;  // brackets, objects inside arrays inside objects ...
// The root file is depth 0. An include in a file at depth 7 is followed, and one in a file at
// depth 8 is refused.
constexpr int kMaxIncludeDepth = 8;

/// Where in the files a problem is: file, object path, field label. Thrown as one message.
struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Passed down the readers and copied into pending work, so that a problem found in the second pass
// still names the file, object and field it was written in.
struct Where {
  std::string file;
  std::string object;  // "" outside any object
  std::string field;   // "" outside any field

  // Empty parts are left out of the message. Being noreturn matters to the callers: toInt ends in
  // this call without a return, and switch cases that fail need no break.
  [[noreturn]] void fail(const std::string& what) const {
    std::string m = file;
    if (!object.empty()) m += ": " + object;
    if (!field.empty()) m += ": " + field;
    throw LoadError(m + ": " + what);
  }
};

// Integers and other numbers get different words, so 2.5 in an integer field reads "expected an
// integer, found a number".
std::string describeJson(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "an integer";
    case json::value_t::number_float:
      return "a number";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    default:
      return "an unknown value";
  }
}

/// The library's document builder with a bound on nesting, checked while parsing.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  using Base = nlohmann::detail::json_sax_dom_parser<json>;
  // The second argument makes the base throw on a syntax error, and parseDocument takes the
  // parser's position text from that exception.
  explicit DepthLimitedBuilder(json& out) : Base(out, true) {}
  // Returning false makes the parser stop at once, so the 257th open bracket is refused before the
  // base builds anything for it. These methods are not virtual; they are used because sax_parse is
  // given a pointer to this type.
  bool start_object(std::size_t n) { return deeper() && Base::start_object(n); }
  bool start_array(std::size_t n) { return deeper() && Base::start_array(n); }
  // Each end undoes the count of its start, so the depth is the number of brackets open now, not
  // the number seen so far.
  bool end_object() { return --depth_, Base::end_object(); }
  bool end_array() { return --depth_, Base::end_array(); }
  bool tooDeep() const { return tooDeep_; }

 private:
  bool deeper() {
    if (++depth_ <= kMaxNesting) return true;
    tooDeep_ = true;
    return false;
  }
  int depth_ = 0;
  bool tooDeep_ = false;
};

// There are two ways to fail: a syntax error arrives as a json exception, while the depth limit
// makes sax_parse return false. The LoadError thrown inside the try is no json::exception, so it
// passes the catch unchanged.
json parseDocument(std::string_view text, const Where& at) {
  json doc;
  DepthLimitedBuilder builder(doc);
  try {
    if (!json::sax_parse(withoutByteOrderMark(text), &builder)) {
      if (builder.tooDeep()) at.fail("nesting deeper than " + std::to_string(kMaxNesting));
      at.fail("not valid JSON");
    }
  } catch (const json::exception& e) {
    std::string what = e.what();
    // "[json.exception.parse_error.101] parse error at line 3, ..." -> "parse error at line 3, ..."
    if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
    at.fail("not valid JSON: " + what);
  }
  return doc;
}

std::string pastBytes(uint64_t bytes) {
  return "the load would read more than " + std::to_string(bytes) + " bytes (the budget of one scene load)";
}

// ---- plain values ----

float toFloat(const json& v, const Where& at) {
  if (!v.is_number()) at.fail("expected a number, found " + describeJson(v));
  const double d = v.get<double>();
  // Written as a negated <= so that NaN fails too. The check comes before the cast because a
  // double such as 1e39 has no float value; a tiny one such as 1e-50 passes and becomes 0.
  if (!(std::fabs(d) <= std::numeric_limits<float>::max())) at.fail("number out of range");
  return static_cast<float>(d);
}

// Accepts whole-number literals only: 3.0 is stored as a float and refused.
int toInt(const json& v, const Where& at) {
  if (v.is_number_integer()) {
    // The parser stores non-negative literals as unsigned and negative ones as signed, so each is
    // compared in its own type. 2147483648 is refused here, while -2147483648 passes the signed
    // check below.
    if (v.is_number_unsigned()) {
      const auto u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) at.fail("integer out of range");
      return static_cast<int>(u);
    }
    const auto s = v.get<int64_t>();
    if (s < std::numeric_limits<int>::min() || s > std::numeric_limits<int>::max())
      at.fail("integer out of range");
    return static_cast<int>(s);
  }
  at.fail("expected an integer, found " + describeJson(v));
}

Vec3 toVec3(const json& v, const Where& at) {
  if (!v.is_array() || v.size() != 3) at.fail("expected [x, y, z], found " + describeJson(v));
  return {toFloat(v[0], at), toFloat(v[1], at), toFloat(v[2], at)};
}

Color toColor(const json& v, const Where& at) {
  if (!v.is_array() || v.size() != 4) at.fail("expected [r, g, b, a], found " + describeJson(v));
  return {toFloat(v[0], at), toFloat(v[1], at), toFloat(v[2], at), toFloat(v[3], at)};
}

// The reference points into the document, so it is valid only while that document lives. Work kept
// for later copies the string.
const std::string& toString(const json& v, const Where& at) {
  if (!v.is_string()) at.fail("expected a string, found " + describeJson(v));
  return v.get_ref<const std::string&>();
}

bool toBool(const json& v, const Where& at) {
  if (!v.is_boolean()) at.fail("expected true or false, found " + describeJson(v));
  return v.get<bool>();
}

const json& requireArray(const json& v, const Where& at) {
  if (!v.is_array()) at.fail("expected an array, found " + describeJson(v));
  return v;
}

const json& requireObject(const json& v, const Where& at) {
  if (!v.is_object()) at.fail("expected an object, found " + describeJson(v));
  return v;
}

// Converts the single-value kinds. Reference and array kinds are handled by readField, which calls
// this for the items of string and float arrays.
Value toValue(FieldKind kind, const json& v, const Where& at) {
  switch (kind) {
    case FieldKind::Bool:
      return toBool(v, at);
    case FieldKind::Int:
      return toInt(v, at);
    case FieldKind::Float:
      return toFloat(v, at);
    case FieldKind::String:
      return toString(v, at);
    case FieldKind::Vector3:
      return toVec3(v, at);
    case FieldKind::ColorRGBA:
      return toColor(v, at);
    default:
      return {};
  }
}

// ---- the loader ----

class Loader {
 public:
  Loader(Scene& scene, fs::path folder, const ComponentRegistry& registry, const SceneBudget& budget,
         uint64_t rootBytes)
      : scene_(scene), folder_(std::move(folder)), registry_(registry), budget_(budget), bytes_(rootBytes) {}

  // Materials are read before objects because a renderer looks its material up at once, not in the
  // second pass. resolve comes last, when the objects of the root and its includes are all in
  // paths_.
  void loadRoot(const json& doc, const std::string& file) {
    Where at{file, "", ""};
    requireObject(doc, at);
    for (const auto& [key, value] : doc.items())
      if (key != "objects" && key != "materials") at.fail("unknown key \"" + key + "\"");
    if (auto m = doc.find("materials"); m != doc.end()) readMaterials(*m, at);
    if (auto o = doc.find("objects"); o != doc.end()) readObjects(requireArray(*o, at), nullptr, "", file, 0);
    resolve();
  }

 private:
  // A reference waiting for the second pass. The element is the index within a reference array,
  // and 0 for a single reference.
  struct PendingRef {
    Component* component;
    const FieldInfo* field;
    size_t element;
    std::string path;
    Where at;
  };
  // The binding is a pointer into parsed JSON. Bindings of the root file point into the document
  // loadSceneText holds, which outlives the loader; those of includes point into docs_.
  struct PendingBinding {
    Component* control;
    const json* binding;  // lives in a document kept by docs_
    Where at;
  };

  // Files share one material table, so a material from an include is also known to entries read
  // after that include, but not to those before it.
  void readMaterials(const json& materials, const Where& at) {
    requireObject(materials, at);
    for (const auto& [name, def] : materials.items()) {
      Where here{at.file, "", "material \"" + name + "\""};
      requireObject(def, here);
      // Equal keys within one JSON object have already collapsed into one, so this catches a name
      // given by two files, or by one file with materials that is included twice.
      if (materials_.count(name)) here.fail("defined twice");
      auto m = std::make_shared<Material>();
      m->name = name;
      for (const auto& [key, value] : def.items()) {
        if (key == "mainColor") {
          m->mainColor = toColor(value, here);
        } else if (key == "colors") {
          for (const auto& [property, c] : requireObject(value, here).items())
            m->colors[property] = toColor(c, here);
        } else {
          here.fail("unknown key \"" + key + "\"");
        }
      }
      materials_[name] = std::move(m);
    }
  }

  // The depth counts includes, not levels of the object tree: readObject passes it on unchanged to
  // its children.
  void readObjects(const json& list, GameObject* parent, const std::string& parentPath,
                   const std::string& file, int includeDepth) {
    for (const json& entry : list) {
      Where at{file, parentPath, ""};
      requireObject(entry, at);
      if (entry.contains("include"))
        readInclude(entry, parent, parentPath, at, includeDepth);
      else
        readObject(entry, parent, parentPath, file, includeDepth);
    }
  }

  // The included objects are spliced in where the entry stands: they get the same parent and path
  // prefix as their neighbours, and the include adds no object of its own.
  void readInclude(const json& entry, GameObject* parent, const std::string& parentPath, const Where& at,
                   int includeDepth) {
    if (entry.size() != 1) at.fail("an include entry holds only \"include\"");
    const std::string& rel = toString(entry["include"], at);
    const fs::path relPath(rel);
    bool upward = false;
    // Looks at whole path parts, so "a/../b.json" is refused while a file called "a..b.json" is
    // accepted.
    for (const auto& part : relPath)
      if (part == "..") upward = true;
    if (rel.empty() || relPath.is_absolute() || upward || relPath.extension() != ".json")
      at.fail("include \"" + rel + "\" must be a relative .json path inside the scenes folder");
    if (includeDepth + 1 > kMaxIncludeDepth)
      at.fail("includes nested deeper than " + std::to_string(kMaxIncludeDepth));
    // The stack holds only includes still being read, so a file may be included twice side by side
    // but not from within itself.
    for (const std::string& open : includeStack_)
      if (open == rel) at.fail("include \"" + rel + "\" includes itself");
    // Counts includes over the whole load, which the depth limit cannot do: one file may hold a
    // long flat list of them.
    if (++includes_ > budget_.includes)
      at.fail("more than " + std::to_string(budget_.includes) + " includes (the budget of one scene load)");

    const std::string file = (folder_.filename() / relPath).generic_string();
    std::string text, why;
    // Only what is left of the budget may be read. The root's size was checked against the budget
    // before the loader was built, so the unsigned subtraction does not wrap at the start. With a
    // budget of 100 bytes and a root of 60, the first include may have 40.
    switch (readRegularFile(folder_ / relPath, budget_.bytes - bytes_, text, why)) {
      case ReadResult::Read:
        break;
      case ReadResult::Unreadable:
        at.fail("cannot read included file \"" + rel + "\"");
      case ReadResult::NotRegular:
        at.fail("included file \"" + rel + "\" is not a regular file");
      case ReadResult::TooLarge:
        at.fail("included file \"" + rel + "\": " + pastBytes(budget_.bytes));
    }
    bytes_ += text.size();
    Where fileAt{file, "", ""};
    // Each document is held by its own pointer, so growing the vector does not move it. That keeps
    // the binding pointers and the doc reference below valid while nested includes add more.
    docs_.push_back(std::make_unique<json>(parseDocument(text, fileAt)));
    const json& doc = *docs_.back();
    requireObject(doc, fileAt);
    for (const auto& [key, value] : doc.items())
      if (key != "objects" && key != "materials") fileAt.fail("unknown key \"" + key + "\"");
    if (auto m = doc.find("materials"); m != doc.end()) readMaterials(*m, fileAt);
    // Pushed only around the reading of objects, the one part of a file that can hold further
    // includes. A failure skips the pop, but it also ends the load.
    includeStack_.push_back(rel);
    if (auto o = doc.find("objects"); o != doc.end())
      readObjects(requireArray(*o, fileAt), parent, parentPath, file, includeDepth + 1);
    includeStack_.pop_back();
  }

  // Creates the object, sets its plain keys, then reads its components and last its children.
  // Errors name the parent until the object's own name is known to be valid.
  void readObject(const json& entry, GameObject* parent, const std::string& parentPath,
                  const std::string& file, int includeDepth) {
    Where at{file, parentPath, ""};
    auto nameIt = entry.find("name");
    if (nameIt == entry.end()) at.fail("an object without a \"name\"");
    const std::string& name = toString(*nameIt, at);
    // Paths are joined with '/', so a name holding one could not be told from a child's path:
    // "Room/Door" must mean Door under Room.
    if (name.empty() || name.find('/') != std::string::npos)
      at.fail("object name \"" + name + "\" is empty or holds a '/'");
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    at.object = path;
    // Checked before the object is created, so exactly the budgeted number can exist and the next
    // one ends the load.
    if (++objects_ > budget_.objects)
      at.fail("more than " + std::to_string(budget_.objects) + " objects (the budget of one scene load)");

    GameObject& o = scene_.createObject(name, parent);
    paths_.emplace(path, &o);  // the first of equally named siblings wins, as Scene::find does
    Transform& t = o.transform();
    // Remembered, not read on the spot: items() goes through keys in sorted order, so "children"
    // would come before "components", "position" and "tag". Reading them after the loop gives the
    // object its own state first.
    const json* children = nullptr;
    const json* components = nullptr;
    for (const auto& [key, value] : entry.items()) {
      if (key == "name") continue;
      if (key == "tag") {
        o.setTag(toString(value, at));
      } else if (key == "active") {
        o.setActive(toBool(value, at));
      } else if (key == "position") {
        t.setLocalPosition(toVec3(value, at));
      } else if (key == "rotation") {
        const Vec3 e = toVec3(value, at);
        // Rotations do not commute, so the order of the factors is part of the file format: y,
        // then x, then z. Changing it would turn objects that have more than one non-zero angle
        // differently.
        t.setLocalRotation(angleAxis(e.y, kUp) * angleAxis(e.x, kRight) * angleAxis(e.z, kForward));
      } else if (key == "scale") {
        t.setLocalScale(toVec3(value, at));
      } else if (key == "components") {
        components = &requireArray(value, at);
      } else if (key == "children") {
        children = &requireArray(value, at);
      } else {
        at.fail("unknown key \"" + key + "\"");
      }
    }
    if (components)
      for (const json& c : *components) readComponent(o, c, at);
    if (children) readObjects(*children, &o, path, file, includeDepth);
  }

  // The position is taken by value because each key writes its own field label into it; the
  // caller's copy must stay without one for the next component.
  void readComponent(GameObject& o, const json& def, Where at) {
    requireObject(def, at);
    auto typeIt = def.find("type");
    if (typeIt == def.end()) at.fail("a component without a \"type\"");
    const std::string& typeName = toString(*typeIt, at);
    const TypeInfo* info = registry_.find(typeName);
    // A type that is registered but has no create function is refused just like an unknown one.
    if (!info || !info->create) at.fail("unknown component type \"" + typeName + "\"");
    Component& c = info->create(o);

    for (const auto& [key, value] : def.items()) {
      if (key == "type") continue;
      at.field = typeName + "." + key;
      if (key == "enabled") {
        // The order of these tests decides who gets a key: "enabled" first, then the engine
        // components' special keys, then the type's declared fields.
        c.setEnabled(toBool(value, at));
      } else if (readSpecial(c, key, value, at)) {
        // handled
      } else if (const FieldInfo* f = info->field(key)) {
        readField(c, *f, value, at);
      } else {
        at.fail("unknown field");
      }
    }
  }

  /// `{ "state": S, "after": seconds, "next": N, "strikes": CHILD }` of an animator layer's "ends".
  static Animator::TimedState readTimedState(const json& e, const Where& at) {
    requireObject(e, at);
    Animator::TimedState t;
    bool after = false;
    for (const auto& [k, v] : e.items()) {
      if (k == "state")
        t.state = toString(v, at);
      else if (k == "after") {
        t.seconds = toFloat(v, at);
        after = true;
      } else if (k == "next")
        t.next = toString(v, at);
      else if (k == "strikes")
        t.strikes = toString(v, at);
      else
        at.fail("unknown key \"" + k + "\" of a state's end");
    }
    // A missing "state" or "next" and an empty one are the same here. The time is tested after
    // conversion to float, so a value that rounds to 0 is refused as well.
    if (t.state.empty() || t.next.empty() || !after || !(t.seconds > 0))
      at.fail("a state's end needs \"state\", \"next\" and \"after\" above 0 seconds");
    return t;
  }

  /// The extra keys of engine components (animator layers, control bindings, materials, placement).
  bool readSpecial(Component& c, const std::string& key, const json& value, const Where& at) {
    if (key != "layers" && key != "onClick" && key != "onValueChanged" && key != "onEndEdit" &&
        key != "material" && key != "rect")
      return false;
    // From here on a key counts only if the component is of the matching kind. Otherwise the
    // method returns false, and a script may have an ordinary field called "material" or "rect".
    if (auto* a = dynamic_cast<Animator*>(&c); a && key == "layers") {
      for (const json& layer : requireArray(value, at)) {
        requireObject(layer, at);
        std::string name;
        std::vector<std::string> states;
        std::vector<Animator::TimedState> timed;
        for (const auto& [k, v] : layer.items()) {
          if (k == "name")
            name = toString(v, at);
          else if (k == "states")
            for (const json& s : requireArray(v, at)) states.push_back(toString(s, at));
          else if (k == "ends")
            for (const json& e : requireArray(v, at)) timed.push_back(readTimedState(e, at));
          else
            at.fail("unknown layer key \"" + k + "\"");
        }
        // Checked after the whole layer is read, since "ends" sorts before "states" and the list
        // is still empty when the ends are parsed. It must also come before the move below, which
        // empties the list.
        for (const Animator::TimedState& t : timed)
          for (const std::string* s : {&t.state, &t.next})
            if (std::find(states.begin(), states.end(), *s) == states.end())
              at.fail("layer \"" + name + "\" ends a state it does not have: \"" + *s + "\"");
        a->addLayer(std::move(name), std::move(states)).timed = std::move(timed);
      }
      return true;
    }
    const bool binds = (key == "onClick" && dynamic_cast<Button*>(&c)) ||
                       (key == "onValueChanged" && dynamic_cast<Slider*>(&c)) ||
                       (key == "onEndEdit" && dynamic_cast<InputField*>(&c));
    if (binds) {
      // Only queued, as the target object may come later in the file. The address of the JSON
      // element is kept, not a copy.
      for (const json& b : requireArray(value, at)) bindings_.push_back({&c, &requireObject(b, at), at});
      return true;
    }
    if (auto* r = dynamic_cast<Renderer*>(&c); r && key == "material") {
      const std::string& name = toString(value, at);
      auto it = materials_.find(name);
      if (it == materials_.end()) at.fail("unknown material \"" + name + "\"");
      // Renderers naming the same material share one Material object, so a change made through one
      // shows on the others.
      r->material = it->second;
      return true;
    }
    if (auto* u = dynamic_cast<UIElement*>(&c); u && key == "rect") {
      if (!value.is_array() || value.size() != 4)
        at.fail("expected [x, y, w, h], found " + describeJson(value));
      u->rect = {toFloat(value[0], at), toFloat(value[1], at), toFloat(value[2], at), toFloat(value[3], at)};
      return true;
    }
    return false;
  }

  // References are queued for resolve and other kinds are set at once. A failed set is an error,
  // so a value is not dropped silently.
  void readField(Component& c, const FieldInfo& f, const json& value, const Where& at) {
    if (f.isStatic()) at.fail("a static cannot be set from a scene");
    switch (f.kind) {
      case FieldKind::Ref:
        // null leaves the field unfilled without an error here; checkScene reports it if the field
        // is required.
        if (!value.is_null()) refs_.push_back({&c, &f, 0, toString(value, at), at});
        return;
      case FieldKind::RefArray: {
        requireArray(value, at);
        // Sized by the file's list, nulls included, so that positions keep their meaning: ["A",
        // null, "B"] gives three elements and queues references for 0 and 2 only. This must come
        // before resolve, which assigns by index.
        EngineAccess::resize(f, c, value.size());
        for (size_t i = 0; i < value.size(); ++i)
          if (!value[i].is_null()) refs_.push_back({&c, &f, i, toString(value[i], at), at});
        return;
      }
      case FieldKind::StringArray:
      case FieldKind::FloatArray: {
        const FieldKind item = f.kind == FieldKind::StringArray ? FieldKind::String : FieldKind::Float;
        std::vector<Value> items;
        for (const json& v : requireArray(value, at)) items.push_back(toValue(item, v, at));
        f.access->setArray(c, items);
        return;
      }
      case FieldKind::Other:
        at.fail("cannot be set from a scene");
      default:
        if (!f.access->set(c, toValue(f.kind, value, at))) at.fail("value does not fit the field");
    }
  }

  GameObject* findPath(const std::string& path) const {
    auto it = paths_.find(path);
    return it == paths_.end() ? nullptr : it->second;
  }

  // The second pass. It stops at the first path that names no object, or at a target lacking what
  // the field's type asks for.
  void resolve() {
    for (const PendingRef& r : refs_) {
      GameObject* target = findPath(r.path);
      if (!target) r.at.fail("no object \"" + r.path + "\"");
      if (!EngineAccess::assign(*r.field, *r.component, r.element, target))
        r.at.fail("object \"" + r.path + "\" has no " + r.field->targetType);
    }
    for (const PendingBinding& b : bindings_) bind(b);
  }

  // Turns one binding into a callback on its control. Names, operation and argument type are
  // settled here, so a mistake fails the load and not the first click.
  void bind(const PendingBinding& pending) {
    const json& b = *pending.binding;
    const Where& at = pending.at;
    for (const auto& [key, value] : b.items())
      if (key != "object" && key != "op" && key != "arg") at.fail("unknown binding key \"" + key + "\"");
    if (!b.contains("object") || !b.contains("op")) at.fail("a binding needs \"object\" and \"op\"");
    const std::string& path = toString(b["object"], at);
    const std::string& opName = toString(b["op"], at);
    GameObject* target = findPath(path);
    if (!target) at.fail("no object \"" + path + "\"");
    // Split at the first dot: "Door.Open" looks for a component of type Door on the target and
    // then for its operation Open.
    const auto dot = opName.find('.');
    if (dot == std::string::npos) at.fail("operation \"" + opName + "\" is not written Class.operation");
    const std::string className = opName.substr(0, dot);
    if (className == "GameObject") return bindSetActive(pending, *target, opName);
    Component* component = nullptr;
    for (const auto& c : target->components())
      if (c->typeName() == className) {
        // With several components of this type on the object, the first one is bound.
        component = c.get();
        break;
      }
    if (!component) at.fail("object \"" + path + "\" has no " + className);
    const OpInfo* op = component->type().op(opName.substr(dot + 1));
    if (!op) at.fail("no operation \"" + opName + "\"");

    Value arg;
    const bool hasArg = b.contains("arg");
    if (hasArg) {
      const json& a = b["arg"];
      switch (op->arg) {
        case ArgKind::None:
          at.fail(opName + " takes no argument");
        case ArgKind::Int:
          arg = toInt(a, at);
          break;
        case ArgKind::Float:
          arg = toFloat(a, at);
          break;
        case ArgKind::Bool:
          arg = toBool(a, at);
          break;
        case ArgKind::String:
          arg = toString(a, at);
          break;
      }
    }
    // The callback can outlive its target, so it holds a Ref and does nothing once that is empty.
    // The operation is held as a bare pointer, so the type's description must live as long as the
    // control does.
    Ref<Component> ref(component);
    auto run = [ref, op](const Value& v) {
      if (Component* c = ref.get()) detail::Lifecycle::guarded(*c, op->name, [&] { op->invoke(*c, v); });
    };
    Component& control = *pending.control;
    if (auto* button = dynamic_cast<Button*>(&control)) {
      // A click carries no value, so an operation that takes one must get it from the file.
      if (op->arg != ArgKind::None && !hasArg) at.fail(opName + " needs an \"arg\"");
      button->addAction([run, arg] { run(arg); });
    } else if (auto* slider = dynamic_cast<Slider*>(&control)) {
      // A fixed "arg" wins over the slider's value: with "arg": 0.5 each change passes 0.5.
      // Without one, only a float operation can take the live value.
      if (hasArg || op->arg == ArgKind::None)
        slider->addListener([run, arg](float) { run(arg); });
      else if (op->arg == ArgKind::Float)
        slider->addListener([run](float v) { run(Value(v)); });
      else
        at.fail(opName + " needs an \"arg\": a slider passes a float");
    } else if (auto* field = dynamic_cast<InputField*>(&control)) {
      // Same rule as for the slider, with the entered text as the live value, so only a string
      // operation may go without an "arg".
      if (hasArg || op->arg == ArgKind::None)
        field->addEndEditListener([run, arg](const std::string&) { run(arg); });
      else if (op->arg == ArgKind::String)
        field->addEndEditListener([run](const std::string& text) { run(Value(text)); });
      else
        at.fail(opName + " needs an \"arg\": an input field passes its text");
    }
  }

  /// "GameObject.SetActive" with a bool: a button that opens or closes a panel by itself.
  void bindSetActive(const PendingBinding& pending, GameObject& target, const std::string& opName) {
    const json& b = *pending.binding;
    const Where& at = pending.at;
    if (opName != "GameObject.SetActive") at.fail("no operation \"" + opName + "\"");
    auto* button = dynamic_cast<Button*>(pending.control);
    if (!button) at.fail("GameObject.SetActive is bound to buttons only");
    if (!b.contains("arg")) at.fail("GameObject.SetActive needs an \"arg\"");
    const bool on = toBool(b["arg"], at);
    Ref<GameObject> ref(&target);
    // Recorded on the button so that checkButtons, through switchable, knows this object can be
    // switched on and does not report the buttons under it. Switching off proves nothing of the
    // kind, so it is not recorded.
    if (on) button->shows.push_back(ref);
    button->addAction([ref, on] {
      if (GameObject* o = ref.get()) o->setActive(on);
    });
  }

  Scene& scene_;
  fs::path folder_;
  const ComponentRegistry& registry_;
  const SceneBudget& budget_;
  uint64_t bytes_ = 0;   // read so far, the root's text included
  size_t objects_ = 0;   // created so far
  size_t includes_ = 0;  // include entries followed so far
  std::map<std::string, std::shared_ptr<Material>, std::less<>> materials_;
  // Keyed by full path from the top of the scene, across files, so a reference in one file may
  // name an object from another.
  std::unordered_map<std::string, GameObject*> paths_;
  std::vector<PendingRef> refs_;
  std::vector<PendingBinding> bindings_;
  std::vector<std::unique_ptr<json>> docs_;
  std::vector<std::string> includeStack_;
};

// Only the folder's last part is kept: "data/scenes" and "Menu" give "scenes/Menu.json", so
// messages do not depend on where the folder lies.
std::string fileLabel(const fs::path& folder, const std::string& name) {
  return (folder.filename() / (name + ".json")).generic_string();
}

}  // namespace

// The name becomes one path component, so separators and a leading dot, which covers "..", are
// refused. A NUL can arrive through a JSON escape and would cut the path short in system calls.
// The empty test must stay first, because front() needs a character.
bool isSceneName(const std::string& name) {
  return !name.empty() && name.find_first_of("/\\") == std::string::npos && name.front() != '.' &&
         name.find('\0') == std::string::npos;
}

// Turns every std::exception of the load into false and one message; on success the error string
// is left as it was.
bool loadSceneText(Scene& scene, std::string_view text, const std::string& file, const fs::path& folder,
                   const ComponentRegistry& registry, std::string& error, const SceneBudget& budget) {
  try {
    const Where at{file, "", ""};
    // Must precede the Loader, which subtracts this size from the budget when it reads an include.
    if (text.size() > budget.bytes) at.fail(pastBytes(budget.bytes));
    const json doc = parseDocument(text, at);
    Loader(scene, folder, registry, budget, text.size()).loadRoot(doc, file);
    return true;
  } catch (const LoadError& e) {
    error = e.what();
  } catch (const std::exception& e) {  // out of memory and the like: still one message
    error = file + ": " + e.what();
  }
  return false;
}

bool loadSceneFile(Scene& scene, const fs::path& folder, const std::string& name,
                   const ComponentRegistry& registry, std::string& error, const SceneBudget& budget) {
  if (!isSceneName(name)) {
    error = "\"" + name + "\" is not a scene name: a plain file name inside " +
            folder.filename().generic_string() + "/";
    return false;
  }
  const std::string file = fileLabel(folder, name);
  std::string text, why;
  switch (readRegularFile(folder / (name + ".json"), budget.bytes, text, why)) {
    case ReadResult::Read:
      return loadSceneText(scene, text, file, folder, registry, error, budget);
    case ReadResult::Unreadable:
      error = file + ": cannot read the file";
      break;
    case ReadResult::NotRegular:
      error = file + ": not a regular file";
      break;
    case ReadResult::TooLarge:
      error = file + ": " + pastBytes(budget.bytes);
      break;
  }
  return false;
}

// The caller's list is replaced only when the whole file is good; on failure it keeps its old
// content. Order and repeated names are kept as written.
bool readBuildList(const fs::path& folder, std::vector<std::string>& names, std::string& error) {
  const std::string file = (folder.filename() / "build.json").generic_string();
  std::string text, why;
  if (const ReadResult r = readRegularFile(folder / "build.json", SceneBudget{}.bytes, text, why);
      r != ReadResult::Read) {
    error = file + ": " + (r == ReadResult::Unreadable ? std::string("cannot read the file") : why);
    return false;
  }
  try {
    Where at{file, "", ""};
    const json doc = parseDocument(text, at);
    requireObject(doc, at);
    for (const auto& [key, value] : doc.items())
      if (key != "scenes") at.fail("unknown key \"" + key + "\"");
    if (!doc.contains("scenes")) at.fail("no \"scenes\" list");
    std::vector<std::string> out;
    for (const json& n : requireArray(doc["scenes"], at)) {
      const std::string& s = toString(n, at);
      if (!isSceneName(s)) at.fail("scene name \"" + s + "\" is not a plain file name");
      out.push_back(s);
    }
    if (out.empty()) at.fail("the scene list is empty");
    names = std::move(out);
    return true;
  } catch (const LoadError& e) {
    error = e.what();
    return false;
  }
}

// The list is read once, here, while a scene's file is read anew each time its source runs. If the
// list cannot be read, names stays empty and the lookup finds no scene. The registry is held by
// reference and must outlive both the lookup and the sources it returns.
SceneSourceLookup sceneFolderSource(fs::path folder, const ComponentRegistry& registry) {
  std::vector<std::string> names;
  std::string ignored;
  readBuildList(folder, names, ignored);
  return [folder = std::move(folder), &registry,
          names = std::move(names)](const std::string& name) -> std::optional<SceneSource> {
    if (std::find(names.begin(), names.end(), name) == names.end()) return std::nullopt;
    // Captures its own copies of folder and name, so a source still works after the lookup that
    // made it is gone.
    return SceneSource([folder, &registry, name](Scene& scene, std::string& error) {
      return loadSceneFile(scene, folder, name, registry, error);
    });
  };
}

}  // namespace cr
