/*
 * Turns changes of activeSelf_, enabled_ and parentage into lifecycle hooks, and keeps world poses
 * in step with the transform tree. setActive and reparent both end in Lifecycle::refresh, which
 * compares the state an object should have with activeInHierarchy_ and walks the subtree through
 * activate or deactivate; setEnabled and attach join that path at single components. Flags on each
 * component record which hooks have run, so hooks that switch or add things themselves do not
 * cause repeats. Transforms store their local pose, and a child's world pose is derived from its
 * parent's.
 */
#include <string>

#include "engine/engine_access.h"
#include "engine/lifecycle.h"
#include "engine/sequence_scheduler.h"
#include "platform/declare.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace cr {

using detail::Lifecycle;

// ---- Lifecycle ----

void Lifecycle::report(Component& c, std::string_view hook, std::string_view what) {
  // For example, an exception "boom" from onEnable of a Door on the object Gate gives: boom (in
  // Door.onEnable on "Gate").
  c.runtime().log().error(std::string(what) + " (in " + std::string(c.typeName()) + "." + std::string(hook) +
                          " on \"" + c.gameObject().name() + "\")");
}

void Lifecycle::queueStart(Component& c) {
  // Switching a component off and on again before its start() must not queue it twice, and one
  // that has started is not queued again.
  if (c.started_ || c.startPending_) return;
  c.startPending_ = true;
  c.gameObject().scene().pendingStart_.push_back(Ref<Component>(&c));
}

void Lifecycle::enable(Component& c) {
  // enableCalled_ pairs the hooks: onDisable runs only after an onEnable. It is set before the
  // hook, so a nested call from inside onEnable returns here.
  if (c.enableCalled_ || !c.enabled_) return;
  c.enableCalled_ = true;
  guarded(c, "onEnable", [&] { c.onEnable(); });
  queueStart(c);
}

void Lifecycle::disable(Component& c) {
  if (!c.enableCalled_) return;
  c.enableCalled_ = false;
  guarded(c, "onDisable", [&] { c.onDisable(); });
}

void Lifecycle::activate(GameObject& o) {
  const Scene::Walk walk(o.scene());
  // Set before any hook runs, so a component added by a hook is awakened at once in attach(); the
  // loop then reaches it and the flags make it a no-op.
  o.activeInHierarchy_ = true;
  // Index loops: a hook may add components or children.
  for (size_t i = 0; i < o.components_.size() && o.activeInHierarchy_; ++i) {
    Component& c = *o.components_[i];
    if (!c.awoken_) {
      c.awoken_ = true;
      guarded(c, "awake", [&] { c.awake(); });
      if (!o.activeInHierarchy_) break;  // awake() switched its own object off
    }
    enable(c);
  }
  for (size_t i = 0; i < o.transform_->children_.size() && o.activeInHierarchy_; ++i) {
    GameObject& child = o.transform_->children_[i]->gameObject();
    // A hook may already have activated this child through setActive or attachment to a parent,
    // hence the second test.
    if (child.activeSelf_ && !child.activeInHierarchy_) activate(child);
  }
}

void Lifecycle::deactivate(GameObject& o) {
  const Scene::Walk walk(o.scene());
  // Cleared first, so startSequence() called from an onDisable hook is refused.
  o.activeInHierarchy_ = false;
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.sequences_) o.runtime().sequences().stopAll(c);
    disable(c);
  }
  for (size_t i = 0; i < o.transform_->children_.size(); ++i) {
    GameObject& child = o.transform_->children_[i]->gameObject();
    if (child.activeInHierarchy_) deactivate(child);
  }
}

void Lifecycle::refresh(GameObject& o) {
  // Before the scene has started, only activeSelf_ changes; no hooks run.
  if (!o.scene().started() || o.destroyed_) return;
  const GameObject* p = o.parent();
  const bool should = o.activeSelf_ && (!p || p->activeInHierarchy_);
  if (should && !o.activeInHierarchy_) {
    if (!o.scene().tearingDown_) activate(o);  // a scene being torn down switches nothing on
  } else if (!should && o.activeInHierarchy_) {
    deactivate(o);
  }
}

// ---- Component ----

Component::~Component() {
  if (sequences_ && object_) object_->runtime().sequences().stopAll(*this);
}

Transform& Component::transform() const { return object_->transform(); }
Runtime& Component::runtime() const { return object_->runtime(); }
Time& Component::time() const { return runtime().time(); }
Log& Component::log() const { return runtime().log(); }
Preferences& Component::prefs() const { return runtime().prefs(); }
AdService& Component::ads() const { return runtime().ads(); }
Services& Component::services() const { return runtime().services(); }
SceneManager& Component::scenes() const { return runtime().scenes(); }

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // On an inactive object only the flag is kept; activate() reads it later through enable().
  if (!object_->activeInHierarchy()) return;
  if (on)
    Lifecycle::enable(*this);
  else
    Lifecycle::disable(*this);
}

void Component::startSequence(Sequence sequence) {
  if (!object_->activeInHierarchy()) {
    log().warning("cannot start a sequence of " + std::string(typeName()) + " on \"" + object_->name() +
                  "\": the object is switched off");
    return;
  }
  runtime().sequences().start(*this, std::move(sequence));
}

void Component::stopAllSequences() {
  if (sequences_) runtime().sequences().stopAll(*this);
}

size_t Component::runningSequences() const { return runtime().sequences().countFor(*this); }

// ---- Transform ----

namespace {
Vec3 safeDivide(Vec3 v, Vec3 s) {
  // An axis scaled to 0 has no inverse, so it yields 0 instead of infinity or NaN: (6, 4, 2) by
  // (2, 0, 1) gives (3, 0, 2).
  for (int i = 0; i < 3; ++i) v[i] = s[i] != 0 ? v[i] / s[i] : 0;
  return v;
}
}  // namespace

void Transform::invalidateTree() {
  dirty_ = parent_ != nullptr;  // a root has nothing to cache
  ++poseVersion_;
  // noted_ keeps a transform that moves several times from being listed in moved_ more than once.
  if (watched_ && !noted_) {
    noted_ = true;
    gameObject().scene().moved_.emplace_back(this);
  }
  for (Transform* c : children_) c->invalidate();
}

void Transform::refreshWorld() const {
  // Needs a parent: dirty_ is set only on transforms that have one. With an unrotated parent at x
  // = 10 and scale 2, local x = 1 gives world x = 12.
  const Transform& p = *parent_;
  const Vec3 scale = p.lossyScale();
  const Quat rotation = p.rotation();
  worldPosition_ = p.position() + rotation * (scale * localPosition_);
  worldRotation_ = glm::normalize(rotation * localRotation_);
  worldScale_ = localScale_ * scale;
  dirty_ = false;
}

void Transform::setPosition(Vec3 world) {
  // Undoes refreshWorld() in reverse order: offset, rotation, then scale. World x = 12 under a
  // parent at 10 with scale 2 becomes local x = 1.
  if (parent_)
    localPosition_ =
        safeDivide(glm::inverse(parent_->rotation()) * (world - parent_->position()), parent_->lossyScale());
  else
    localPosition_ = world;
  invalidate();
}

void Transform::setRotation(Quat world) {
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * world : world);
  invalidate();
}

void Transform::rotateLocal(Vec3 axis, float degrees) {
  // Multiplying on the right turns about the transform's own axes, not its parent's.
  localRotation_ = glm::normalize(localRotation_ * angleAxis(degrees, axis));
  invalidate();
}

// The delta follows the object's own axes but is in world units, as its scale is not applied.
void Transform::translateLocal(Vec3 delta) { setPosition(position() + rotation() * delta); }

Transform& Transform::child(size_t index) const {
  if (index >= children_.size())
    throw MissingReference("child " + std::to_string(index) + " of \"" + gameObject().name() + "\"");
  return *children_[index];
}

// May take effect later: during a walk the move is only queued, so the caller can still see the
// old parent after this returns.
void Transform::setParent(Transform* p) {
  Scene& scene = gameObject().scene();
  if (scene.tearingDown_) {
    log().warning("\"" + gameObject().name() + "\" cannot be re-parented: its scene is being torn down");
    return;
  }
  if (scene.walks_ > 0) {
    // The walk in progress may be iterating either parent's children: move it once the walk is over.
    scene.reparents_.push_back(Scene::Reparent{Ref<Transform>(this), Ref<Transform>(p), p == nullptr});
    return;
  }
  reparent(p);
}

void Transform::reparent(Transform* p) {
  if (p == parent_) return;
  // The search starts at p itself, so making a transform its own parent is refused too; a cycle
  // would make path() and the pose updates endless.
  for (const Transform* a = p; a; a = a->parent_) {
    if (a == this) {
      log().warning("\"" + gameObject().name() + "\" cannot become a child of its own child");
      return;
    }
  }
  // The world pose must be read while the old parent is still linked; it is written back below
  // against the new one. Scale is not compensated, so the world size can change.
  const Vec3 wp = position();
  const Quat wr = rotation();
  Scene& scene = gameObject().scene();
  if (parent_) {
    std::erase(parent_->children_, this);
  } else {
    std::erase(scene.roots_, &gameObject());
  }
  parent_ = p;
  invalidateTree();
  if (p)
    p->children_.push_back(this);
  else
    scene.roots_.push_back(&gameObject());
  scene.noteOrder();
  setPosition(wp);
  setRotation(wr);
  // Comes last, so hooks see the finished hierarchy and pose.
  Lifecycle::refresh(gameObject());
}

// ---- GameObject ----

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
  auto t = std::make_unique<Transform>();
  // The raw pointer is taken before ownership moves into components_, where the transform gets
  // index 0.
  transform_ = t.get();
  attach(std::move(t), Transform::typeInfo(), false);
}

GameObject::~GameObject() {
  // Components go in reverse order of adding; the transform (first) goes last.
  while (!components_.empty()) components_.pop_back();
}

std::string GameObject::path() const {
  std::string p = name_;
  for (const GameObject* o = parent(); o; o = o->parent()) p = o->name_ + "/" + p;
  return p;
}

GameObject* GameObject::parent() const {
  Transform* p = transform_->parent();
  return p ? &p->gameObject() : nullptr;
}

size_t GameObject::childCount() const { return transform_->childCount(); }

GameObject& GameObject::child(size_t index) const { return transform_->child(index).gameObject(); }

Runtime& GameObject::runtime() const { return scene_->runtime(); }

void GameObject::setActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  Lifecycle::refresh(*this);
}

void GameObject::attach(std::unique_ptr<Component> c, const TypeInfo& info, bool hasUpdate) {
  // Refers to the heap object, so it stays valid after c is moved from and when components_ grows.
  Component& comp = *c;
  comp.object_ = this;
  comp.hasUpdate_ = hasUpdate;
  for (const FieldInfo& f : info.fields)
    if (!f.isStatic()) EngineAccess::bindName(f, comp);
  components_.push_back(std::move(c));
  ++scene_->structureVersion_;
  ++scene_->componentVersions_[&info];
  scene_->noteComponent(comp);
  if (hasUpdate) scene_->updaters_.push_back(&comp);
  if (activeInHierarchy_) {
    comp.awoken_ = true;
    Lifecycle::guarded(comp, "awake", [&] { comp.awake(); });
    // awake() may have switched the object off; enabling is then left to the next activate().
    if (activeInHierarchy_) Lifecycle::enable(comp);
  }
}

}  // namespace cr
