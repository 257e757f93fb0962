#include "platform/scene.h"

#include <algorithm>
#include <utility>

#include "engine/lifecycle.h"
#include "engine/sequence_scheduler.h"
#include "platform/declare.h"
#include "platform/log.h"
#include "platform/runtime.h"

namespace cr {

using detail::Lifecycle;

namespace {
void collectTree(GameObject& o, std::vector<GameObject*>& out) {
  out.push_back(&o);
  for (Transform* c : o.transform().children()) collectTree(c->gameObject(), out);
}
// The components of `o` and its descendants in hierarchy order, less those whose destruction began.
void collectLive(const GameObject& o, std::vector<Component*>& out) {
  if (!o.destroyed())
    for (const auto& c : o.components()) out.push_back(c.get());
  for (const Transform* c : o.transform().children()) collectLive(c->gameObject(), out);
}
}  // namespace

Scene::Scene(Runtime& runtime, std::string name, int buildIndex)
    : runtime_(&runtime), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
  tearingDown_ = true;
  // onDisable on everything active, parents first; then onDestroy; then free, which makes every
  // reference into this scene read as absent. Index loops: a hook may make objects (which stay off)
  // or add components (which stay asleep on objects that are off).
  for (size_t i = 0; i < roots_.size(); ++i)
    if (roots_[i]->activeInHierarchy_) Lifecycle::deactivate(*roots_[i]);
  visit([](GameObject& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      if (c.awoken_) Lifecycle::guarded(c, "onDestroy", [&] { c.onDestroy(); });
    }
  });
  updaters_.clear();
  roots_.clear();
  noteOrder();  // a query from here on (a component's destructor) finds nothing
  objects_.clear();
}

Scene::ComponentList& Scene::addList(std::unique_ptr<ComponentList> list) const {
  lists_.push_back(std::move(list));
  return *lists_.back();
}

void Scene::refill(ComponentList& list) const {
  if (orderedStale_) {
    ordered_.clear();
    for (const GameObject* r : roots_) collectLive(*r, ordered_);
    orderedStale_ = false;
  }
  list.fill(ordered_);
  list.stale = false;
  ++listRefills_;
}

void Scene::noteComponent(Component& c) {
  orderedStale_ = true;
  for (const std::unique_ptr<ComponentList>& l : lists_)
    if (!l->stale && l->matches(c)) l->stale = true;
}

void Scene::noteOrder() {
  ++hierarchyVersion_;
  orderedStale_ = true;
  for (const std::unique_ptr<ComponentList>& l : lists_) l->stale = true;
}

std::vector<Ref<Transform>> Scene::takeMovedTransforms() {
  for (const Ref<Transform>& r : moved_)
    if (Transform* t = r.get()) {
      t->noted_ = false;
      (void)t->position();  // read, so that its next change reaches it again and is noted
    }
  return std::exchange(moved_, {});
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
  ++structureVersion_;
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject& o = *objects_.back();
  o.serial_ = serials_++;
  if (tearingDown_)
    runtime_->log().warning("\"" + o.name() +
                            "\" is made while its scene is torn down: it stays switched off");
  else if (parent && parent->destroyed_)
    runtime_->log().warning("\"" + o.name() + "\" is made under \"" + parent->name() +
                            "\", which is being destroyed: it goes with it");
  if (parent) {
    o.transform_->parent_ = parent->transform_;
    parent->transform_->children_.push_back(o.transform_);
  } else {
    roots_.push_back(&o);
  }
  Lifecycle::refresh(o);
  return o;
}

void Scene::destroy(GameObject& object) {
  if (object.destroyed_ || tearingDown_) return;  // in teardown everything goes anyway
  if (started_)
    pendingDestroy_.push_back(Ref<GameObject>(&object));
  else if (walks_ > 0)
    walkDestroys_.push_back(Ref<GameObject>(&object));
  else
    destroyNow(object);
}

void Scene::settle() {
  if (settling_) return;  // a walk that ends inside settle(): its deferrals join the loop below
  settling_ = true;
  // Applying one may run hooks that defer more; keep going until none is left.
  while (deferred()) {
    for (const Reparent& r : std::exchange(reparents_, {})) {
      Transform* child = r.child.get();
      if (!child) continue;  // destroyed meanwhile: nothing to move
      Transform* parent = r.parent.get();
      if (!r.toRoot && !parent) {
        runtime_->log().warning("\"" + child->gameObject().name() +
                                "\" stays where it is: the parent it was given was destroyed first");
        continue;
      }
      child->reparent(parent);
    }
    for (const Ref<GameObject>& r : std::exchange(walkDestroys_, {}))
      if (GameObject* o = r.get()) destroyNow(*o);
  }
  settling_ = false;
}

void Scene::destroyNow(GameObject& object) {
  if (object.destroyed_) return;
  const Walk walk(*this);  // the hooks below may ask to re-parent: not until the doomed are gone
  ++structureVersion_;
  if (object.activeInHierarchy_) Lifecycle::deactivate(object);
  std::vector<GameObject*> doomed;
  collectTree(object, doomed);
  for (size_t i = 0; i < doomed.size(); ++i) {
    GameObject* o = doomed[i];
    o->destroyed_ = true;
    // Out of the component lists before the first of its onDestroy hooks can ask for one.
    for (const auto& c : o->components_) noteComponent(*c);
    for (size_t k = 0; k < o->components_.size(); ++k) {
      Component& c = *o->components_[k];
      ++componentVersions_[&c.type()];
      if (c.awoken_) Lifecycle::guarded(c, "onDestroy", [&] { c.onDestroy(); });
    }
    if (i + 1 == doomed.size()) {
      // onDestroy may have made objects under the doomed ones (switched off, as their parents are):
      // they go too, after those already listed.
      std::vector<GameObject*> now;
      collectTree(object, now);
      for (GameObject* n : now)
        if (!n->destroyed_) doomed.push_back(n);
    }
  }
  if (Transform* p = object.transform_->parent_)
    std::erase(p->children_, object.transform_);
  else
    std::erase(roots_, &object);
  for (GameObject* o : doomed) {
    for (auto& c : o->components_)
      if (c->hasUpdate_)
        std::replace(updaters_.begin(), updaters_.end(), c.get(), static_cast<Component*>(nullptr));
  }
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
  std::erase(updaters_, nullptr);
}

std::vector<GameObject*> Scene::objects() const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (const auto& o : objects_) out.push_back(o.get());
  return out;
}

GameObject* Scene::find(std::string_view path) const {
  const std::vector<GameObject*>* level = &roots_;
  std::vector<GameObject*> kids;
  GameObject* found = nullptr;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    found = nullptr;
    for (GameObject* o : *level) {
      if (o->name() == part) {
        found = o;
        break;
      }
    }
    if (!found) return nullptr;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
    // Children as objects, in hierarchy order.
    kids.clear();
    for (Transform* t : found->transform_->children_) kids.push_back(&t->gameObject());
    level = &kids;
  }
  return found;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
  GameObject* found = nullptr;
  visit([&](GameObject& o) {
    if (!found && o.tag() == tag) found = &o;
  });
  return found;
}

void Scene::startScene() {
  if (started_) return;
  started_ = true;
  const Walk walk(*this);
  for (size_t i = 0; i < roots_.size(); ++i) {
    GameObject& r = *roots_[i];
    if (r.activeSelf_ && !r.activeInHierarchy_) Lifecycle::activate(r);
  }
  runPendingStarts();
}

void Scene::runPendingStarts() {
  // A start() may switch more objects on; keep going until none is left.
  while (!pendingStart_.empty()) {
    std::vector<Ref<Component>> batch;
    batch.swap(pendingStart_);
    for (const Ref<Component>& r : batch) {
      Component* c = r.get();
      if (!c) continue;
      c->startPending_ = false;
      if (c->started_ || !c->isActiveAndEnabled()) continue;  // queued again when next enabled
      c->started_ = true;
      Lifecycle::guarded(*c, "start", [&] { c->start(); });
    }
  }
}

void Scene::runUpdates() {
  const Walk walk(*this);
  runPendingStarts();
  const size_t n = updaters_.size();  // components added during the pass wait for the next frame
  for (size_t i = 0; i < n; ++i) {
    Component* c = updaters_[i];
    // enableCalled_ is exactly "active and enabled" here, and keeps the loop off the object's memory.
    if (!c || !c->started_ || !c->enableCalled_) continue;
    Lifecycle::guarded(*c, "update", [&] { c->update(); });
  }
}

void Scene::endFrame() {
  if (pendingDestroy_.empty()) return;
  const Walk walk(*this);
  std::vector<Ref<GameObject>> batch;
  batch.swap(pendingDestroy_);
  for (const Ref<GameObject>& r : batch)
    if (GameObject* o = r.get()) destroyNow(*o);
}

}  // namespace cr
