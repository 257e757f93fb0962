#include "engine/scene_check.h"

#include "platform/animator.h"
#include "platform/declare.h"

namespace cr {

namespace {

constexpr size_t kLevels = 10;

GameObject* objectOf(Handled* h) {
  if (auto* o = dynamic_cast<GameObject*>(h)) return o;
  if (auto* c = dynamic_cast<Component*>(h)) return &c->gameObject();
  return nullptr;
}

Component* firstOfType(const Scene& scene, std::string_view type) {
  Component* found = nullptr;
  scene.visit([&](GameObject& o) {
    for (const auto& c : o.components())
      if (!found && c->typeName() == type) found = c.get();
  });
  return found;
}

void checkFields(Component& c, const std::string& where, std::vector<std::string>& out) {
  for (const FieldInfo& f : c.type().fields) {
    if (f.isStatic() || !f.required()) continue;
    const FieldAccess& a = *f.access;
    if (f.kind == FieldKind::Ref) {
      if (!a.assigned(c, 0)) out.push_back(where + ": " + f.label + " is not filled");
    } else if (f.kind == FieldKind::RefArray) {
      const size_t n = a.count(c);
      if (f.flags & kPerLevel) {
        // One entry per level; a level that needs none may leave its entry empty.
        if (n != kLevels)
          out.push_back(where + ": " + f.label + " holds " + std::to_string(n) + " entries, not " +
                        std::to_string(kLevels));
      } else if (n == 0) {
        out.push_back(where + ": " + f.label + " is empty");
      } else {
        for (size_t i = 0; i < n; ++i)
          if (!a.assigned(c, i))
            out.push_back(where + ": " + f.label + "[" + std::to_string(i) + "] is not filled");
      }
    }
  }
}

/// The objects behind a played-states entry: the script's own object, one of its fields, or a field
/// of another script of the scene ("Class.field").
std::vector<GameObject*> playedOn(const Scene& scene, Component& c, const std::string& field,
                                  std::string& label) {
  if (field.empty()) {
    label = std::string(c.typeName());
    return {&c.gameObject()};
  }
  Component* owner = &c;
  std::string name = field;
  if (auto dot = field.find('.'); dot != std::string::npos) {
    owner = firstOfType(scene, field.substr(0, dot));
    name = field.substr(dot + 1);
    if (!owner) return {};
  }
  const FieldInfo* f = owner->type().field(name);
  if (!f) return {};
  label = f->label;
  std::vector<GameObject*> out;
  for (size_t i = 0; i < f->access->count(*owner); ++i)
    if (GameObject* o = objectOf(f->access->target(*owner, i))) out.push_back(o);
  return out;  // an empty field is reported by checkFields
}

void checkStates(const Scene& scene, Component& c, const std::string& where, std::vector<std::string>& out) {
  for (const PlayedStates& p : c.type().played) {
    std::string label;
    for (GameObject* o : playedOn(scene, c, p.field, label)) {
      const auto* animator = o->getComponent<Animator>();
      if (!animator) {
        out.push_back(where + ": " + label + ": \"" + o->path() + "\" has no Animator");
        continue;
      }
      for (const std::string& s : p.states)
        if (!animator->hasState(s))
          out.push_back(where + ": " + label + ": the animator on \"" + o->path() + "\" has no state \"" + s +
                        "\"");
    }
  }
}

}  // namespace

std::vector<std::string> checkScene(const Scene& scene) {
  std::vector<std::string> out;
  scene.visit([&](GameObject& o) {
    const std::string where = o.path();
    for (const auto& c : o.components()) {
      checkFields(*c, where, out);
      checkStates(scene, *c, where, out);
    }
  });
  return out;
}

}  // namespace cr
