#include "platform/scene.h"

#include <algorithm>
#include <utility>

#include "engine/lifecycle.h"
#include "engine/sequence_scheduler.h"
#include "platform/declare.h"
#include "platform/runtime.h"

namespace cr {

using detail::Lifecycle;

Scene::Scene(Runtime& runtime, std::string name, int buildIndex)
    : runtime_(&runtime), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
  tearingDown_ = true;
  // onDisable on everything active, parents first; then onDestroy; then free, which makes every
  // reference into this scene read as absent.
  for (GameObject* r : roots_)
    if (r->activeInHierarchy_) Lifecycle::deactivate(*r);
  visit([](GameObject& o) {
    for (auto& c : o.components_)
      if (c->awoken_) Lifecycle::guarded(*c, "onDestroy", [&] { c->onDestroy(); });
  });
  updaters_.clear();
  roots_.clear();
  objects_.clear();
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
  if (object.destroyed_) return;
  if (!started_) {
    destroyNow(object);
    return;
  }
  pendingDestroy_.push_back(Ref<GameObject>(&object));
}

void Scene::destroyNow(GameObject& object) {
  if (object.destroyed_) return;
  ++structureVersion_;
  if (object.activeInHierarchy_) Lifecycle::deactivate(object);
  std::vector<GameObject*> doomed;
  visitFrom(object, [&](GameObject& o) { doomed.push_back(&o); });
  for (GameObject* o : doomed) {
    o->destroyed_ = true;
    for (auto& c : o->components_) {
      ++componentVersions_[&c->type()];
      if (c->awoken_) Lifecycle::guarded(*c, "onDestroy", [&] { c->onDestroy(); });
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
  std::vector<Ref<GameObject>> batch;
  batch.swap(pendingDestroy_);
  for (const Ref<GameObject>& r : batch)
    if (GameObject* o = r.get()) destroyNow(*o);
}

}  // namespace cr
