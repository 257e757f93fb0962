#pragma once
// One frame of the game as the front end sees it, gathered once after the engine's frame.
//
// Index: FrameView (what the frame shows and who has the controls) · FrameGather (builds it)
//
// The renderer, the camera, the input router, the interface, the HUD, the sound and the window
// autopilot read the FrameView as a const reference; none of them walks the scene or reads the game's
// scripts. The gather is the only place that reads the game's state, and it reads the director through
// its declaration (director_view.h), never through a script's header.
//
// What the player controls (FrameView::controlled), decided in this order:
//   - a cut-scene's camera on (storyCamera): nothing, the story has control (the openings leave the
//     driving layers on under their cameras);
//   - else the on-foot layer (`walkothings`) active: the hero, the first active and enabled character
//     controller of the scene in hierarchy order;
//   - else the driving layer (`drivocavas`) and the top controls (`GameControl`) both active: the car the
//     director handed to the traffic system as the player's, when it is active with an enabled vehicle
//     controller;
//   - else nothing: the story has control (a cut-scene or a hand-over), and input moves nothing.
// Outside the gameplay scene (no live director) the player controls nothing.
//
// Lifetime: the pointers in a FrameView are valid until the engine's next frame (a scene change or a
// destroyed object leaves them dangling); gather again after every engine frame.

#include <cstdint>
#include <string>
#include <vector>

#include "app/window/camera_rig.h"
#include "app/window/director_view.h"
#include "app/window/draw_list.h"
#include "app/window/render_frame.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace cr {

class AudioSource;
class Button;
class CameraPath;
class Captions;
class Objective;
class Renderer;
class RoadLane;
class TrafficSystem;
class UIElement;
class CharacterController;
class Engine;
class GameObject;
class Runtime;
class Scene;
class VehicleController;

/// The body under the player's hands this frame.
struct Controlled {
  enum class Kind { None, Hero, Car };
  Kind kind = Kind::None;
  GameObject* body = nullptr;  // the hero's or the car's object
  CharacterController* hero = nullptr;
  VehicleController* car = nullptr;
};

/// The current objective, which the HUD names and the 3-D view marks: currentObjective
/// (platform/objective.h) for the way the player moves this frame.
struct Goal {
  const Objective* objective = nullptr;  // null: none is open, or the player controls nothing
  bool placed = false;                   // it marks a place (Objective::marker), at:
  Vec3 at{0, 0, 0};                      // its object's position, world units
};

/// The first of the director's panels that is up, in this order.
enum class Panel { None, Pause, Win, Fail, Loading, Instructions };

/// The scene's components of the kinds the front end reads, each list in hierarchy order, on or off:
/// copies of the scene's own lists (Scene::componentsOf), taken again only when the scene's contents
/// or hierarchy change; valid until the engine's next frame.
struct SceneLists {
  std::vector<GameObject*> cameras;              // objects named as cameras ("...cam", "...camera")
  std::vector<CharacterController*> characters;  // the hero and the pedestrians
  std::vector<CameraPath*> paths;                // the cut-scenes' moving cameras
  std::vector<Captions*> captions;
  std::vector<Component*> typewriters;  // the story's typewriter lines ("AutoTypeText")
  std::vector<AudioSource*> sources;
  std::vector<RoadLane*> lanes;
  std::vector<Objective*> objectives;
  std::vector<TrafficSystem*> traffic;
  std::vector<Renderer*> renderers;
  std::vector<VehicleController*> vehicles;
  std::vector<UIElement*> elements;  // the interface's objects
  std::vector<Button*> buttons;
};

/// One audio source as the sound reads it this frame.
struct SoundSource {
  AudioSource* source = nullptr;
  GameObject* object = nullptr;
  /// The one-shots the source was asked to play since the last gather, handed over by the engine here
  /// (a source switched off keeps none).
  std::vector<std::string> oneShots;
};

struct FrameView {
  Scene* scene = nullptr;  // null: no scene this frame (nothing else is set)
  DirectorView director;   // all null outside the gameplay scene
  Controlled controlled;
  bool storyCamera = false;  // a cut-scene's or scripted shot's camera is on (gameplay scene only)
  bool cutScene = false;     // an enabled camera path (a cut-scene's moving camera) is on
  Panel panel = Panel::None;
  bool timeHeld = false;  // the game's time scale is 0 (paused)
  Goal goal;
  /// Camera objects active in the hierarchy, in hierarchy order.
  std::vector<GameObject*> cameras;
  /// Every audio source of the scene in hierarchy order, on or off, with its one-shots.
  std::vector<SoundSource> sounds;
  /// The scene's lists (never null while `scene` is set).
  const SceneLists* lists = nullptr;
  /// What the 3-D view draws: the renderers with their world matrices, the time of day (the level's in
  /// the gameplay scene, midday elsewhere) and the game's clock. Its view is the camera the window
  /// chooses after the gather.
  RenderFrame render;
};

/// Decides what the player controls from the director's state (see the file comment).
Controlled decideControl(const DirectorView& director, bool storyCamera, const SceneLists& lists);

/// Builds the FrameView of each frame. Keeps the scene's lists between frames and finds them again
/// only when the scene's contents change. One per window.
class FrameGather {
 public:
  explicit FrameGather(Runtime& runtime);
  /// Reads `scene` (null: none) into `out`, handing over its sources' one-shots. Once per frame, after
  /// the engine's frame.
  void gather(Scene* scene, FrameView& out);
  /// Only the director, the cameras on and what the player controls (nothing is handed over).
  void gatherControl(Scene& scene, FrameView& out);

 private:
  void refreshLists(Scene& scene);

  DirectorReader director_;
  DrawListBuilder draws_;
  const TypeInfo* typewriter_;  // the declared "AutoTypeText", null when there is none
  const Scene* scene_ = nullptr;
  Ref<GameObject> sceneMark_;  // the first root of the scene listed
  uint64_t structure_ = 0, hierarchy_ = 0;
  bool listed_ = false;
  SceneLists lists_;
  std::vector<Ref<Objective>> objectives_;  // lists_.objectives as references, for currentObjective
};

/// What the player controls in `scene` now, by a gather of its own (tests and tools; the front end
/// reads FrameView::controlled).
Controlled controlledNow(Scene& scene);

}  // namespace cr
