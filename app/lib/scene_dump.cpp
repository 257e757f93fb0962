// The `dump` verb: the current scene through the component declarations, as JSON.

#include "app/lib/scene_dump.h"

#include <cmath>

#include "platform/animator.h"
#include "platform/audio.h"

namespace cr {

namespace {

using json = nlohmann::json;

// JSON has no NaN or infinity, so a non-finite number becomes null in the tree itself: a position
// with a NaN x comes out as [null, y, z].
json number(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

// std::visit compiles only when the visitor accepts every alternative Value can hold and all
// overloads return the same type, which is why even the plain cases return json.
json toJson(const Value& v) {
  struct {
    json operator()(std::monostate) const { return nullptr; }
    json operator()(bool b) const { return b; }
    json operator()(int i) const { return i; }
    // The float widens to double before it is stored, so 0.1f prints as 0.10000000149011612.
    json operator()(float f) const { return number(f); }
    json operator()(const std::string& s) const { return s; }
    json operator()(const Vec3& p) const { return json::array({number(p.x), number(p.y), number(p.z)}); }
    json operator()(const Color& c) const {
      return json::array({number(c.r), number(c.g), number(c.b), number(c.a)});
    }
  } visitor;
  return std::visit(visitor, v);
}

/// A reference as the path of its object (a component target adds "#Class"), or null when absent.
json targetJson(Handled* h) {
  // A null `h` fails both casts, because dynamic_cast of a null pointer yields null, and so
  // reaches the final return.
  if (auto* o = dynamic_cast<GameObject*>(h)) return o->path();
  if (auto* c = dynamic_cast<Component*>(h)) return c->gameObject().path() + "#" + std::string(c->typeName());
  return nullptr;
}

json fieldJson(const FieldInfo& f, Component& c) {
  switch (f.kind) {
    case FieldKind::Ref:
      return targetJson(f.access->target(c, 0));
    case FieldKind::RefArray: {
      json out = json::array();
      // An absent target is pushed as null rather than skipped, so positions in the output match
      // the indices in the field.
      for (size_t i = 0; i < f.access->count(c); ++i) out.push_back(targetJson(f.access->target(c, i)));
      return out;
    }
    case FieldKind::StringArray:
    case FieldKind::FloatArray: {
      json out = json::array();
      for (const Value& v : f.access->getArray(c)) out.push_back(toJson(v));
      return out;
    }
    default:
      return toJson(f.access->get(c));
  }
}

json componentJson(Component& c) {
  json out = {{"type", std::string(c.typeName())}, {"enabled", c.enabled()}};
  json fields = json::object();
  // Statics are left out here because sceneDump() gathers them once for the whole scene instead of
  // repeating them in every component.
  for (const FieldInfo& f : c.type().fields)
    if (!f.isStatic() && f.kind != FieldKind::Other) fields[f.name] = fieldJson(f, c);
  if (!fields.empty()) out["fields"] = std::move(fields);
  // State of engine components that no declared field shows.
  if (auto* a = dynamic_cast<Animator*>(&c)) {
    json layers = json::array();
    for (const auto& l : a->layers()) layers.push_back({{"name", l.name}, {"state", l.current}});
    out["layers"] = std::move(layers);
  }
  if (auto* s = dynamic_cast<AudioSource*>(&c)) out["playing"] = s->isPlaying();
  return out;
}

// Recurses through the children without testing the active flags, so inactive objects and their
// subtrees are dumped too.
json objectJson(GameObject& o) {
  const Vec3 p = o.transform().position();
  json out = {{"name", o.name()},
              {"path", o.path()},
              {"tag", o.tag()},
              {"active", o.activeSelf()},
              {"shown", o.activeInHierarchy()},
              {"position", toJson(Value(p))}};
  json comps = json::array();
  for (const auto& c : o.components())
    if (c.get() != &o.transform()) comps.push_back(componentJson(*c));
  out["components"] = std::move(comps);
  json children = json::array();
  for (Transform* t : o.transform().children()) children.push_back(objectJson(t->gameObject()));
  out["children"] = std::move(children);
  return out;
}

}  // namespace

// Without a current scene, "scene" is null while "objects" and "statics" stay present but empty.
json sceneDump(Engine& engine) {
  json out = {{"frame", engine.frames()},
              {"time", number(engine.time().time())},
              {"timeScale", number(engine.time().timeScale())}};
  Scene* scene = engine.current();
  out["scene"] = scene ? json(scene->name()) : json(nullptr);
  json objects = json::array();
  json statics = json::object();
  if (scene) {
    for (GameObject* r : scene->roots()) objects.push_back(objectJson(*r));
    // Statics are reached through component instances, so a class with no component in the scene
    // adds none. The first instance visited supplies the value for a label and later ones are
    // skipped.
    scene->visit([&](GameObject& o) {
      for (const auto& c : o.components())
        for (const FieldInfo& f : c->type().fields)
          if (f.isStatic() && !statics.contains(f.label)) statics[f.label] = fieldJson(f, *c);
    });
  }
  out["objects"] = std::move(objects);
  out["statics"] = std::move(statics);
  return out;
}

std::string sceneDumpText(Engine& engine) {
  // Names and texts come from scene files and scripts: replace invalid UTF-8 rather than throw.
  return sceneDump(engine).dump(2, ' ', false, json::error_handler_t::replace);
}

}  // namespace cr
