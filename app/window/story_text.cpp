// Story texts giving way to panels and to cut-scenes they are not part of.

#include "app/window/story_text.h"

#include <algorithm>

#include "director/Gamplay.h"
#include "platform/cutscene.h"
#include "platform/scene.h"
#include "props/AutoTypeText.h"

namespace cr {
namespace {

// An empty reference counts as not shown, so a panel the director lacks never hides the texts.
bool shown(const Ref<GameObject>& o) {
  const GameObject* g = o.get();
  return g && g->activeInHierarchy();
}

// The walk starts at `o` itself, so an object counts as its own ancestor.
bool isAncestor(const GameObject& ancestor, const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}

}  // namespace

void StoryTextFilter::update(Scene& scene) {
  panelUp_ = false;
  telling_.clear();
  const Gamplay* director = Gamplay::instance.get();
  // A director belonging to another scene is ignored, which leaves `panelUp_` false.
  if (director && &director->gameObject().scene() == &scene)
    panelUp_ = shown(director->WinPanel) || shown(director->failpanel) || shown(director->Loading) ||
               shown(director->Pausepanel);

  const uint64_t versions[] = {scene.componentVersion(Captions::typeInfo()),
                               scene.componentVersion(AutoTypeText::typeInfo())};
  const auto dead = [](const auto& ref) { return !ref.alive(); };
  const bool newScene = &scene != scene_ || std::any_of(captions_.begin(), captions_.end(), dead) ||
                        std::any_of(typewriters_.begin(), typewriters_.end(), dead);
  // Retirement lasts until the scene changes or a tracked component dies; a mere version change
  // below rebuilds the lists but keeps it.
  if (newScene) retired_.clear();
  if (newScene || versions[0] != versions_[0] || versions[1] != versions_[1]) {
    scene_ = &scene;
    versions_[0] = versions[0];
    versions_[1] = versions[1];
    captions_.clear();
    typewriters_.clear();
    scene.visit([&](GameObject& o) {
      if (Captions* c = o.getComponent<Captions>()) captions_.emplace_back(c);
      if (AutoTypeText* t = o.getComponent<AutoTypeText>()) typewriters_.emplace_back(t);
    });
  }
  for (const Ref<Captions>& ref : captions_) {
    const Captions* c = ref.get();
    if (!c || !c->enabled() || !c->gameObject().activeInHierarchy() || c->current() < 0) continue;
    const GameObject& o = c->gameObject();
    // The parent is the root, so texts beside the captions object count as part of its cut-scene.
    // These are raw pointers, refilled on each update().
    telling_.push_back(o.parent() ? o.parent() : &o);
  }
  // A line that a cut-scene has pushed aside has had its time: it does not come back after the scene.
  for (const Ref<AutoTypeText>& ref : typewriters_) {
    const AutoTypeText* t = ref.get();
    // The isRetired() test keeps an object from being added again on every update while the
    // cut-scene runs.
    if (!t || !t->gameObject().activeInHierarchy() || !outside(t->gameObject()) || isRetired(t->gameObject()))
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

// Uses what the last update() gathered. Captions give way to panels only; typed texts also give
// way to cut-scenes they are outside of, and stay hidden once retired.
bool StoryTextFilter::hides(const GameObject& o) const {
  const bool typed = o.getComponent<AutoTypeText>() != nullptr;
  if (!typed && !o.getComponent<Captions>()) return false;
  if (panelUp_) return true;
  return typed && (outside(o) || isRetired(o));
}

}  // namespace cr
