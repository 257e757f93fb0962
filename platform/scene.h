#pragma once
// A scene: the objects of one loaded level or menu, in hierarchy order. Scenes are replaced whole; the
// SceneManager applies a load at the end of the frame in which it was asked for.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/object.h"

namespace cr {

class Runtime;

class Scene {
 public:
  Scene(Runtime& runtime, std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  /// Position in the build's scene list, -1 for a scene built in code.
  int buildIndex() const { return buildIndex_; }
  Runtime& runtime() const { return *runtime_; }

  /// A new object, active, as the last child of `parent` (or the last root).
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  /// Destroys the object and its children at the end of the frame (at once before the scene started).
  void destroy(GameObject& object);

  const std::vector<GameObject*>& roots() const { return roots_; }
  /// Every live object, in creation order.
  std::vector<GameObject*> objects() const;
  size_t objectCount() const { return objects_.size(); }
  /// "a/b/c" by names from a root; nullptr when there is none.
  GameObject* find(std::string_view path) const;
  /// First object (hierarchy order) whose tag is `tag`, active or not.
  GameObject* findWithTag(std::string_view tag) const;
  /// First component of type T in hierarchy order, on any object.
  template <class T>
  T* findComponent() const {
    T* found = nullptr;
    visit([&](GameObject& o) {
      if (!found) found = o.getComponent<T>();
    });
    return found;
  }
  /// Calls f(GameObject&) for every object in hierarchy order (parents before children).
  template <class F>
  void visit(F&& f) const {
    for (GameObject* r : roots_) visitFrom(*r, f);
  }
  template <class F>
  static void visitFrom(GameObject& o, F&& f) {
    f(o);
    for (Transform* c : o.transform().children()) visitFrom(c->gameObject(), f);
  }

  bool started() const { return started_; }
  /// Changes whenever an object or component is added or destroyed (for caches of the scene's contents).
  uint64_t structureVersion() const { return structureVersion_; }
  /// Changes whenever a component of `type` is added to or destroyed in this scene: a narrower test
  /// than structureVersion() for caches of one kind of component.
  uint64_t componentVersion(const TypeInfo& type) const {
    const auto it = componentVersions_.find(&type);
    return it == componentVersions_.end() ? 0 : it->second;
  }

 private:
  // The engine's side, reached through EngineAccess (engine/engine_access.h).
  friend struct EngineAccess;
  /// Runs awake()/onEnable() on every active object, then start() on those components.
  void startScene();
  /// start() for components switched on since, then update() on every active-and-enabled component.
  void runUpdates();
  /// Applies deferred destruction.
  void endFrame();

  /// Changes whenever a collider starts or stops taking part: its object switched on or off in the
  /// hierarchy, or the collider enabled or disabled.
  uint64_t colliderActivityVersion() const { return colliderActivity_; }
  /// The watched transforms (Transform::setWatched) whose world pose changed since the last call, each
  /// once; a copier of world poses takes them and reads only those.
  std::vector<Ref<Transform>> takeMovedTransforms();

  friend class GameObject;
  friend class Component;
  friend class Transform;
  friend class Collider;
  friend struct detail::Lifecycle;
  void destroyNow(GameObject& object);
  void runPendingStarts();

  Runtime* runtime_;
  std::string name_;
  int buildIndex_;
  bool started_ = false;
  bool tearingDown_ = false;
  uint64_t structureVersion_ = 0;
  uint64_t colliderActivity_ = 0;
  std::vector<Ref<Transform>> moved_;
  std::unordered_map<const TypeInfo*, uint64_t> componentVersions_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  std::vector<Component*> updaters_;  // components whose class has update(), in creation order
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<GameObject>> pendingDestroy_;
};

/// Scene loading as scripts see it.
class SceneManager {
 public:
  virtual ~SceneManager() = default;
  /// Replaces the current scene with the named one at the end of this frame. An unknown name is logged.
  virtual void load(std::string_view name) = 0;
  /// The same, by position in the build's scene list.
  virtual void load(int buildIndex) = 0;
  virtual Scene* current() = 0;
  virtual const std::vector<std::string>& buildList() const = 0;
};

}  // namespace cr
