// Story texts giving way to panels and to cut-scenes they are not part of.

#include "app/window/story_text.h"

#include <algorithm>

#include "app/window/frame_view.h"
#include "platform/cutscene.h"
#include "platform/scene.h"

namespace cr {
namespace {

// The walk starts at `o` itself, so an object counts as its own ancestor.
bool isAncestor(const GameObject& ancestor, const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}

}  // namespace

void StoryTextFilter::update(const FrameView& game) {
  panelUp_ = game.panel == Panel::Win || game.panel == Panel::Fail || game.panel == Panel::Loading ||
             game.panel == Panel::Pause;
  telling_.clear();
  static const std::vector<Captions*> kNoCaptions;
  static const std::vector<Component*> kNoTypewriters;
  captions_ = game.lists ? &game.lists->captions : &kNoCaptions;
  typewriters_ = game.lists ? &game.lists->typewriters : &kNoTypewriters;
  // A new scene (its first typewriter line is not the one seen before) forgets the lines retired in the
  // old one.
  Component* mark = typewriters_->empty() ? nullptr : typewriters_->front();
  if (sceneMark_.get() != mark || (mark == nullptr && sceneMark_.wasAssigned())) {
    retired_.clear();
    sceneMark_ = Ref<Component>(mark);
  }
  for (const Captions* c : *captions_) {
    if (!c->enabled() || !c->gameObject().activeInHierarchy() || c->current() < 0) continue;
    const GameObject& o = c->gameObject();
    telling_.push_back(o.parent() ? o.parent() : &o);
  }
  // A line that a cut-scene has pushed aside has had its time: it does not come back after the scene.
  for (const Component* t : *typewriters_) {
    if (!t->gameObject().activeInHierarchy() || !outside(t->gameObject()) || isRetired(t->gameObject()))
      continue;
    retired_.emplace_back(&t->gameObject());
  }
}

bool StoryTextFilter::outside(const GameObject& o) const {
  // With no captions running the list is empty and this is false, so no text is outside.
  return std::any_of(telling_.begin(), telling_.end(),
                     [&](const GameObject* root) { return !isAncestor(*root, o); });
}

bool StoryTextFilter::isRetired(const GameObject& o) const {
  return std::any_of(retired_.begin(), retired_.end(),
                     [&](const Ref<GameObject>& r) { return r.get() == &o; });
}

bool StoryTextFilter::hides(const GameObject& o) const {
  const auto on = [&o](const auto* list) {
    return list &&
           std::any_of(list->begin(), list->end(), [&o](const auto* c) { return &c->gameObject() == &o; });
  };
  const bool typed = on(typewriters_);
  if (!typed && !on(captions_)) return false;
  if (panelUp_) return true;
  return typed && (outside(o) || isRetired(o));
}

}  // namespace cr
