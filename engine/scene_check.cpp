#include "engine/scene_check.h"

#include <map>
#include <set>

#include "platform/animator.h"
#include "platform/declare.h"
#include "platform/ui.h"

namespace cr {

namespace {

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
        if (n != f.levels)
          out.push_back(where + ": " + f.label + " holds " + std::to_string(n) + " entries, not " +
                        std::to_string(f.levels));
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

bool hasComponent(const GameObject& o, std::string_view type) {
  for (const auto& c : o.components())
    if (c->typeName() == type) return true;
  return false;
}

void checkNeeds(const Scene& scene, Component& c, const std::string& where, std::vector<std::string>& out) {
  for (const NeededComponent& n : c.type().needs) {
    std::string label;
    for (GameObject* o : playedOn(scene, c, n.field, label))
      if (!hasComponent(*o, n.component))
        out.push_back(where + ": " + label + ": \"" + o->path() + "\" has no " + n.component);
  }
}

/// Tags the scene's objects carry, and those the engine gives to objects it makes for the scene's
/// components at run time.
std::set<std::string, std::less<>> carriedTags(const Scene& scene) {
  std::set<std::string, std::less<>> tags;
  scene.visit([&](GameObject& o) {
    if (!o.tag().empty()) tags.insert(o.tag());
    for (const auto& c : o.components())
      for (const std::string& t : c->type().makesTags) tags.insert(t);
  });
  return tags;
}

/// Each class once (at its first object): a tag it reacts to that nothing in play can carry.
void checkTags(const Scene& scene, std::vector<std::string>& out) {
  const auto tags = carriedTags(scene);
  std::set<std::string_view> seen;
  scene.visit([&](GameObject& o) {
    for (const auto& c : o.components()) {
      if (!seen.insert(c->typeName()).second) continue;
      for (const std::string& t : c->type().reactsTo)
        if (!tags.contains(t))
          out.push_back(o.path() + ": " + std::string(c->typeName()) + " reacts to the tag \"" + t +
                        "\", which no object carries");
    }
  });
}

/// Objects something can switch on: those a script's contract requires it to hold, and those a button
/// switches on by itself.
std::set<const GameObject*> switchable(const Scene& scene) {
  std::set<const GameObject*> out;
  scene.visit([&](GameObject& o) {
    for (const auto& c : o.components()) {
      for (const FieldInfo& f : c->type().fields) {
        if (f.isStatic() || !f.required() || f.targetType != "GameObject") continue;
        for (size_t i = 0; i < f.access->count(*c); ++i)
          if (const GameObject* t = objectOf(f.access->target(*c, i))) out.insert(t);
      }
      if (const auto* b = dynamic_cast<const Button*>(c.get()))
        for (const Ref<GameObject>& r : b->shows)
          if (const GameObject* t = r.get()) out.insert(t);
    }
  });
  return out;
}

/// Buttons bound to nothing, and buttons under a hidden object that nothing switches on.
void checkButtons(const Scene& scene, std::vector<std::string>& out) {
  const auto canShow = switchable(scene);
  scene.visit([&](GameObject& o) {
    const auto* b = o.getComponent<Button>();
    if (!b) return;
    // A hold control is read by the front end each frame; it runs no operation.
    if (b->actionCount() == 0 && b->hold.empty())
      out.push_back(o.path() + ": Button is bound to no operation");
    for (const GameObject* up = &o; up; up = up->parent())
      if (!up->activeSelf() && !canShow.contains(up)) {
        out.push_back(o.path() + ": Button can never be pressed: \"" + up->path() +
                      "\" starts hidden and nothing switches it on");
        break;
      }
  });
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
      checkNeeds(scene, *c, where, out);
    }
  });
  checkTags(scene, out);
  checkButtons(scene, out);
  return out;
}

}  // namespace cr
