#pragma once
// A scene: the objects of one loaded level or menu, in hierarchy order. Scenes are replaced whole; the
// SceneManager applies a load at the end of the frame in which it was asked for.
//
// Index: walk rules · Scene (objects, finding, visiting, versions for caches) · SceneManager (loads)
//
// Walks. The scene counts its walks over its objects: visit(), its start, the per-frame pass, the end
// of the frame, switching an object on or off, destroying one. Walks nest; while any is in progress:
// - createObject works at once (it must hand the object back), but the visit() in progress does not
//   reach the new object;
// - Transform::setParent is deferred to the end of the outermost walk, then applied in the order asked;
//   one whose new parent was destroyed meanwhile is dropped with a warning;
// - destroy waits for the end of the frame as always (in a scene not yet started, for the walk's end).
// While the scene is torn down (its destructor), nothing is switched on: an object made then stays off
// and is freed with the scene (one warning), setParent is refused (one warning) and destroy is moot.
// An object made under one that is being destroyed goes with it (one warning).
//
// Component lists. componentsOf<T>() hands out every live component that getComponent<T>() would
// match (type T or derived from it), active or not, enabled or not, in hierarchy order: objects in the
// order visit() reaches them, on one object in the order its components were added. The scene keeps
// one list per type asked for and refills it on the first query after a change that touched it: a
// component of a matching type added or destroyed (the changes componentVersion() counts), or any
// object re-parented (hierarchyVersion()). Otherwise a query is a read of the kept list.
// - Live means not destroyed: an object waiting for the frame's end to be destroyed is still listed;
//   from the moment its destruction runs (its onDestroy included) it is not.
// - An object made during a walk is listed from the moment it is made, although the visit() in progress
//   does not reach it: the lists tell what the scene holds, not what one walk has seen.
// - A setParent deferred to the walk's end changes the order only when it is applied.
// - The pointers, and the list's contents, hold until the scene's structure next changes (an object or
//   component added or destroyed, an object re-parented); the next query after that may refill the same
//   container, so do not keep iterating one across a call that may change the scene.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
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

  /// A new object, active, as the last child of `parent` (or the last root). See the walk rules above.
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  /// Destroys the object and its children at the end of the frame (before the scene started: at once,
  /// or at the end of the walk in progress).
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
  /// Every live component of type T or derived from it, in hierarchy order (see "Component lists"
  /// above). The container lives as long as the scene.
  template <class T>
  const std::vector<T*>& componentsOf() const {
    const void* key = listKey<T>();
    ComponentList* list = nullptr;
    for (const std::unique_ptr<ComponentList>& l : lists_)
      if (l->key == key) {
        list = l.get();
        break;
      }
    if (!list) list = &addList(std::make_unique<ListOf<T>>(key));
    if (list->stale) refill(*list);
    return static_cast<const ListOf<T>*>(list)->items;
  }
  /// How many times a component list has been refilled: a steady scene's queries leave it alone.
  uint64_t componentListRefills() const { return listRefills_; }
  /// Calls f(GameObject&) for every object in hierarchy order (parents before children). A walk: f may
  /// make, re-parent and destroy objects under the rules above.
  template <class F>
  void visit(F&& f) const {
    const Walk walk(const_cast<Scene&>(*this));  // a scene is never const itself; counting is bookkeeping
    for (size_t i = 0; i < roots_.size(); ++i) walkFrom(*roots_[i], f, walk.born);
  }
  /// The same for `o` and its descendants.
  template <class F>
  static void visitFrom(GameObject& o, F&& f) {
    const Walk walk(o.scene());
    walkFrom(o, f, walk.born);
  }
  /// True while a walk is in progress.
  bool walking() const { return walks_ > 0; }

  bool started() const { return started_; }
  /// Changes whenever an object or component is added or destroyed (for caches of the scene's contents).
  uint64_t structureVersion() const { return structureVersion_; }
  /// Changes whenever a component of `type` is added to or destroyed in this scene: a narrower test
  /// than structureVersion() for caches of one kind of component.
  uint64_t componentVersion(const TypeInfo& type) const {
    const auto it = componentVersions_.find(&type);
    return it == componentVersions_.end() ? 0 : it->second;
  }
  /// Changes whenever an object is re-parented (at once, or at the end of the walk that deferred it):
  /// with structureVersion(), for caches that keep the hierarchy order.
  uint64_t hierarchyVersion() const { return hierarchyVersion_; }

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
  // One walk in progress. Objects made from now on have serials from `born` up, and the walk passes them
  // by; the end of the outermost walk applies what was deferred during it.
  struct Walk {
    explicit Walk(Scene& s) : scene(s), born(s.serials_) { ++s.walks_; }
    ~Walk() {
      if (--scene.walks_ == 0 && scene.deferred()) scene.settle();
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    Scene& scene;
    const uint64_t born;
  };
  // A setParent asked for during a walk.
  struct Reparent {
    Ref<Transform> child;
    Ref<Transform> parent;  // empty for "make it a root"
    bool toRoot;
  };
  template <class F>
  static void walkFrom(GameObject& o, F& f, uint64_t born) {
    if (o.serial_ >= born) return;  // made during this walk (its children too, as re-parenting waits)
    f(o);
    // Index loop: f may add children here; nothing leaves the hierarchy during a walk.
    const std::vector<Transform*>& children = o.transform().children();
    for (size_t i = 0; i < children.size(); ++i) walkFrom(children[i]->gameObject(), f, born);
  }
  // One kept component list: the matches of one type, with the test for whether a component is one.
  struct ComponentList {
    explicit ComponentList(const void* k) : key(k) {}
    virtual ~ComponentList() = default;
    ComponentList(const ComponentList&) = delete;
    ComponentList& operator=(const ComponentList&) = delete;
    virtual bool matches(Component& c) const = 0;
    /// Takes the matches out of every live component in hierarchy order.
    virtual void fill(const std::vector<Component*>& ordered) = 0;
    const void* const key;
    bool stale = true;
  };
  template <class T>
  struct ListOf final : ComponentList {
    using ComponentList::ComponentList;
    bool matches(Component& c) const override {
      if constexpr (std::is_base_of_v<T, Component>)
        return true;
      else
        return dynamic_cast<T*>(&c) != nullptr;
    }
    void fill(const std::vector<Component*>& ordered) override {
      items.clear();
      for (Component* c : ordered)
        if (auto* t = dynamic_cast<T*>(c)) items.push_back(t);
    }
    std::vector<T*> items;
  };
  // One address per type: the key of its list.
  template <class T>
  static const void* listKey() {
    static constexpr char key = 0;
    return &key;
  }
  ComponentList& addList(std::unique_ptr<ComponentList> list) const;
  void refill(ComponentList& list) const;
  /// `c` was added, or its destruction began: the lists it matches are refilled when next asked for.
  void noteComponent(Component& c);
  /// The hierarchy order changed (a re-parenting, the teardown): every list is refilled when asked for.
  void noteOrder();
  bool deferred() const { return !reparents_.empty() || !walkDestroys_.empty(); }
  /// Applies what the walks deferred, until nothing is left.
  void settle();
  void destroyNow(GameObject& object);
  void runPendingStarts();

  Runtime* runtime_;
  std::string name_;
  int buildIndex_;
  bool started_ = false;
  bool tearingDown_ = false;  // in the destructor: nothing switches on, setParent is refused
  bool settling_ = false;
  uint32_t walks_ = 0;
  uint64_t serials_ = 0;  // serial of the next object made
  std::vector<Reparent> reparents_;
  std::vector<Ref<GameObject>> walkDestroys_;  // destroyed during a walk before the scene started
  uint64_t structureVersion_ = 0;
  uint64_t colliderActivity_ = 0;
  std::vector<Ref<Transform>> moved_;
  std::unordered_map<const TypeInfo*, uint64_t> componentVersions_;
  uint64_t hierarchyVersion_ = 0;
  // The component lists (componentsOf), filled on demand from `ordered_`: every live component in
  // hierarchy order, gathered again after any change of structure or order.
  mutable std::vector<std::unique_ptr<ComponentList>> lists_;
  mutable std::vector<Component*> ordered_;
  mutable bool orderedStale_ = true;
  mutable uint64_t listRefills_ = 0;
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
