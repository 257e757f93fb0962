// Story texts giving way to panels and to cut-scenes they are not part of.

#include "app/window/story_text.h"

#include <algorithm>

#include "director/Gamplay.h"
#include "platform/cutscene.h"
#include "platform/scene.h"
#include "props/AutoTypeText.h"

namespace cr {
namespace {

bool shown(const Ref<GameObject>& o) {
  const GameObject* g = o.get();
  return g && g->activeInHierarchy();
}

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
  if (director && &director->gameObject().scene() == &scene)
    panelUp_ = shown(director->WinPanel) || shown(director->failpanel) || shown(director->Loading) ||
               shown(director->Pausepanel);

  const uint64_t version = scene.componentVersion(Captions::typeInfo());
  const bool stale = std::any_of(captions_.begin(), captions_.end(), [](const Ref<Captions>& c) { return !c.alive(); });
  if (&scene != scene_ || version != version_ || stale) {
    scene_ = &scene;
    version_ = version;
    captions_.clear();
    scene.visit([&](GameObject& o) {
      if (Captions* c = o.getComponent<Captions>()) captions_.emplace_back(c);
    });
  }
  for (const Ref<Captions>& ref : captions_) {
    const Captions* c = ref.get();
    if (!c || !c->enabled() || !c->gameObject().activeInHierarchy() || c->current() < 0) continue;
    const GameObject& o = c->gameObject();
    telling_.push_back(o.parent() ? o.parent() : &o);
  }
}

bool StoryTextFilter::hides(const GameObject& o) const {
  const bool typed = o.getComponent<AutoTypeText>() != nullptr;
  if (!typed && !o.getComponent<Captions>()) return false;
  if (panelUp_) return true;
  if (!typed) return false;
  return std::any_of(telling_.begin(), telling_.end(),
                     [&](const GameObject* root) { return !isAncestor(*root, o); });
}

}  // namespace cr
