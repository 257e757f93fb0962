#pragma once
// The engine's side of the platform types: the calls the engine, the front end and the tools make on
// scenes, time, audio sources, preferences and declarations, which scripts have no business making.
// The platform classes keep these private and befriend EngineAccess; scripts cannot include this
// header (the build gives them platform/ only).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/lifecycle.h"
#include "platform/audio.h"
#include "platform/preferences.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/type_info.h"

namespace cr {

struct EngineAccess {
  // The scene's frame (the Engine runs these).
  /// Runs awake()/onEnable() on every active object, then start() on those components.
  static void startScene(Scene& scene) { scene.startScene(); }
  /// start() for components switched on since, then update() on every active-and-enabled component.
  static void runUpdates(Scene& scene) { scene.runUpdates(); }
  /// Applies deferred destruction.
  static void endFrame(Scene& scene) { scene.endFrame(); }

  // What the physics world reads of a scene.
  /// Changes whenever a collider starts or stops taking part: its object switched on or off in the
  /// hierarchy, or the collider enabled or disabled.
  static uint64_t colliderActivityVersion(const Scene& scene) { return scene.colliderActivityVersion(); }
  /// The watched transforms (Transform::setWatched) whose world pose changed since the last call, each
  /// once.
  static std::vector<Ref<Transform>> takeMovedTransforms(Scene& scene) { return scene.takeMovedTransforms(); }

  /// Begins a frame of `unscaledSeconds` (negative counts as 0).
  static void advance(Time& time, double unscaledSeconds) { time.advance(unscaledSeconds); }

  /// The one-shots an audio source was asked for since the mixer last took them.
  static std::vector<std::string> takeOneShots(AudioSource& source) { return source.takeOneShots(); }

  /// The end of a frame for the preferences: saves when a value changed.
  static void endFrame(Preferences& prefs) { prefs.endFrame(); }

  // The scene loader's side of a field (see FieldAccess).
  static void resize(const FieldInfo& field, Component& c, size_t n) { field.access->resize(c, n); }
  /// Points element `element` at `object` (or at its first component of the field's type); false when
  /// the object has no component of that type.
  static bool assign(const FieldInfo& field, Component& c, size_t element, GameObject* object) {
    return field.access->assign(c, element, object);
  }
  /// Gives a reference field its "Class.field" label.
  static void bindName(const FieldInfo& field, Component& c) {
    field.access->bindName(c, field.label.c_str());
  }
  /// The test fixture's fill: points a reference field at new objects of `scene` named after the field
  /// (arrays: `n` entries), each carrying a component of the field's type where it names one.
  static void fillFresh(const FieldInfo& field, Component& c, Scene& scene, size_t n) {
    field.access->fillFresh(c, scene, field.name, n);
  }

  /// Runs `f` on `c` as the engine runs a hook (a click, an operation): an exception escaping it becomes
  /// one logged error line naming `hook`.
  template <class F>
  static void guarded(Component& c, std::string_view hook, F&& f) {
    detail::Lifecycle::guarded(c, hook, std::forward<F>(f));
  }

  /// Objects and components alive in the process-wide handle table (platform/ref.h).
  static size_t liveHandles() { return detail::handles().live(); }
};

}  // namespace cr
