#pragma once
// Scene objects, their transforms and their components.
//
// Index: Component (lifecycle hooks, sequences, services) · Transform (pose, hierarchy) · GameObject
// (activity, components) · CR_COMPONENT (declaring a component class)
//
// Lifecycle of a component (the engine calls these hooks; scripts override the ones they need):
//   1. constructed and fields filled (scene load or addComponent): no hook runs yet;
//   2. awake()     once, when its object is first active in the hierarchy;
//   3. onEnable()  right after awake(), and each time it becomes active-and-enabled again;
//   4. start()     once, before its first update(): for a scene being loaded, after every component of
//                  the scene has had awake()/onEnable(); for one switched on later, at the start of the
//                  next frame's per-frame pass;
//   5. update()    once per frame while active-and-enabled, after the frame's physics events;
//   6. onDisable() when it stops being active-and-enabled (object switched off, component disabled,
//                  scene replaced); its object switched off also ends its timed sequences;
//   7. onDestroy() when its object is destroyed, after onDisable(), if awake() ran.
// Awake/onEnable in a scene load run object by object in hierarchy order (parent before children),
// component by component in the order they were added. Switching an object on or off walks it and its
// children the same way. Trigger and collision hooks reach every awake component of an active object.
//
// Calls from hooks take effect at once (switching objects on or off, enabling and adding components,
// creating objects), except re-parenting: during any walk of the scene it waits for the walk's end.
// What a walk does with objects made, moved or destroyed during it, and during a teardown, is in
// platform/scene.h ("Walks").
// Deferred to the end of the frame: Scene::destroy (at once before the scene started) and scene loads.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/ref.h"
#include "platform/sequence.h"

namespace cr {

class GameObject;
class Transform;
class Scene;
class Runtime;
class Time;
class Log;
class Preferences;
class AdService;
class Services;
class SceneManager;
struct TypeInfo;

namespace detail {
struct SequenceState;
struct Lifecycle;
}  // namespace detail

// --- Component -------------------------------------------------------------------------------------

/// Base class of every component: engine components (audio, animator, UI, physics, packages) and game
/// scripts alike. Valid while its object lives; reach it from elsewhere through Ref<T>.
class Component : public Handled {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const;
  Runtime& runtime() const;

  /// The class name, as scene files and error lines use it.
  virtual std::string_view typeName() const = 0;
  /// The class's declaration: fields and operations by name.
  virtual const TypeInfo& type() const = 0;

  bool enabled() const { return enabled_; }
  /// Enabling or disabling runs onEnable()/onDisable() when the object is active in the hierarchy.
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;

  /// Starts a sequence owned by this component; its first step runs before this returns.
  /// A component whose object is not active in the hierarchy refuses with a warning: so does a call
  /// from onDestroy, or from an onDisable that runs because its object is switching off.
  void startSequence(Sequence sequence);
  /// Ends every sequence of this component, the caller included (its current step still finishes).
  void stopAllSequences();
  /// Number of this component's sequences that are running or waiting.
  size_t runningSequences() const;

  // Engine services, through this component's runtime.
  Time& time() const;
  Log& log() const;
  Preferences& prefs() const;
  AdService& ads() const;
  Services& services() const;
  SceneManager& scenes() const;

  // Lifecycle and event hooks: called by the engine only.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  /// A trigger volume and this object began or stopped overlapping; `other` owns the other collider.
  virtual void onTriggerEnter(GameObject& /*other*/) {}
  virtual void onTriggerExit(GameObject& /*other*/) {}
  /// A solid contact began with `other`'s body.
  virtual void onCollisionEnter(GameObject& /*other*/) {}

 private:
  friend class GameObject;
  friend class Scene;
  friend struct detail::Lifecycle;
  friend class SequenceScheduler;

  GameObject* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // onEnable ran and onDisable has not yet
  bool hasUpdate_ = false;     // the class overrides update()
  bool startPending_ = false;
  detail::SequenceState* sequences_ = nullptr;  // intrusive list of live sequences
};

// --- Transform -------------------------------------------------------------------------------------

/// Position, rotation and scale, local to the parent: a local position is in metres along the parent's
/// axes before the parent's scale applies; position() and setPosition() are in world metres. World
/// values are derived on demand and cached until this transform or an ancestor changes. Every object
/// has exactly one, created with it.
class Transform final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Transform";
  static const TypeInfo& typeInfo();
  std::string_view typeName() const override { return kTypeName; }
  const TypeInfo& type() const override { return typeInfo(); }

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void setLocalPosition(Vec3 p) {
    localPosition_ = p;
    invalidate();
  }
  void setLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    invalidate();
  }
  void setLocalScale(Vec3 s) {
    localScale_ = s;
    invalidate();
  }

  Vec3 position() const {
    if (!parent_) return localPosition_;
    if (dirty_) refreshWorld();
    return worldPosition_;
  }
  Quat rotation() const {
    if (!parent_) return localRotation_;
    if (dirty_) refreshWorld();
    return worldRotation_;
  }
  /// The product of the scales of this transform and its ancestors.
  Vec3 lossyScale() const {
    if (!parent_) return localScale_;
    if (dirty_) refreshWorld();
    return worldScale_;
  }
  void setPosition(Vec3 world);
  void setRotation(Quat world);

  /// Turns by `degrees` about `axis` given in this object's own axes.
  void rotateLocal(Vec3 axis, float degrees);
  /// Moves by `delta` metres given in this object's own axes (scale ignored).
  void translateLocal(Vec3 delta);

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 up() const { return rotation() * kUp; }
  Vec3 right() const { return rotation() * kRight; }

  Transform* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  /// Child at `index` in hierarchy order; throws MissingReference when there is none.
  Transform& child(size_t index) const;
  const std::vector<Transform*>& children() const { return children_; }
  /// Re-parents, keeping the world position and rotation. nullptr makes it a root. During a walk of the
  /// scene (a hook, a visit() callback) it takes effect at the walk's end; see platform/scene.h.
  void setParent(Transform* parent);

  /// Changes whenever the world pose may have changed since it was last read: a cheap test for
  /// whoever copies world poses elsewhere (the physics world's scenery and volumes).
  uint32_t poseVersion() const { return poseVersion_; }
  /// A watched transform reports each change of its world pose to its scene, which hands the changed
  /// ones over in Scene::takeMovedTransforms(): the physics world watches its scenery this way.
  void setWatched(bool on) {
    watched_ = on;
    (void)position();  // read once: a change reaches a transform only after it was last read
  }

 private:
  friend class GameObject;
  friend class Scene;
  friend struct detail::Lifecycle;
  /// Marks the cached world values of this transform and its descendants stale. A stale transform's
  /// descendants are all stale already, so the walk stops there.
  void invalidate() {
    if (!dirty_ || !parent_) invalidateTree();
  }
  void invalidateTree();
  void refreshWorld() const;
  void reparent(Transform* parent);
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  // World values under a parent, valid while !dirty_ (roots read their local values).
  mutable Vec3 worldPosition_{0, 0, 0};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable Vec3 worldScale_{1, 1, 1};
  mutable bool dirty_ = true;
  bool watched_ = false;
  bool noted_ = false;  // in its scene's list of moved transforms
  uint32_t poseVersion_ = 0;
};

// --- GameObject ------------------------------------------------------------------------------------

/// An object of a scene: a name, a tag, an active flag, a transform and components.
/// Created and destroyed by its Scene only.
class GameObject final : public Handled {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  /// Case-sensitive; empty when untagged.
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  /// "root/child/grandchild" by names.
  std::string path() const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Switches the object on or off; runs lifecycle hooks on it and its children when their
  /// active-in-hierarchy state changes (see the lifecycle above).
  void setActive(bool on);

  Transform& transform() const { return *transform_; }
  GameObject* parent() const;
  size_t childCount() const;
  /// Child `index` in hierarchy order; throws MissingReference when there is none.
  GameObject& child(size_t index) const;

  Scene& scene() const { return *scene_; }
  Runtime& runtime() const;
  bool destroyed() const { return destroyed_; }

  /// Adds a component of type T (declared with CR_COMPONENT). In a started scene an active object runs
  /// its awake()/onEnable() at once, and its start() before its next update(). Not from onDestroy
  /// (see above).
  template <class T>
  T& addComponent() {
    auto owned = std::make_unique<T>();
    T& c = *owned;
    attach(std::move(owned), T::typeInfo(), detail_overridesUpdate<T>());
    return c;
  }
  /// First component of type T (or derived from it), nullptr when none.
  template <class T>
  T* getComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend struct detail::Lifecycle;
  template <class T>
  static constexpr bool detail_overridesUpdate() {
    return !std::is_same_v<decltype(&T::update), void (Component::*)()>;
  }
  void attach(std::unique_ptr<Component> c, const TypeInfo& info, bool hasUpdate);

  Scene* scene_;
  std::string name_;
  std::string tag_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set by the scene when the object joins it
  bool destroyed_ = false;
  uint64_t serial_ = 0;  // order of making in its scene (walks pass by objects made during them)
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

inline bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

}  // namespace cr

// --- CR_COMPONENT ----------------------------------------------------------------------------------

/// Declares a component class to the engine: its name, its declaration (`static void describe(
/// cr::Declaration<Type>&)`, which the class must define) and the hooks the engine reaches it by.
#define CR_COMPONENT(Type)                                                   \
 public:                                                                     \
  static constexpr std::string_view kTypeName = #Type;                       \
  static const ::cr::TypeInfo& typeInfo() {                                  \
    static const ::cr::TypeInfo info = ::cr::buildTypeInfo<Type>(kTypeName); \
    return info;                                                             \
  }                                                                          \
  std::string_view typeName() const override { return kTypeName; }           \
  const ::cr::TypeInfo& type() const override { return typeInfo(); }         \
                                                                             \
 private:
