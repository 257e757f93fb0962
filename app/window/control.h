#pragma once
// What the player controls at this moment, read from the state the level director sets. This is the
// one place that decides it; input, the camera, the HUD and the window autopilot all ask here.
//
//   - a cut-scene's camera on (storyCameraOn(), app/window/camera_rig.h): nothing, the story has control
//     (the openings leave the driving layers on under their cameras);
//   - else the on-foot layer (`walkothings`) active: the hero, the first active and enabled character
//     controller of the scene;
//   - else the driving layer (`drivocavas`) and the top controls (`GameControl`) both active: the car the
//     director handed to the traffic system as the player's (`trafficComponent->player`), when it is
//     active with an enabled vehicle controller;
//   - else nothing: the story has control (a cut-scene or a hand-over), and input moves nothing.
// Outside the gameplay scene (no live director) the player controls nothing.

namespace cr {

class Scene;
class GameObject;
class VehicleController;
class CharacterController;

/// The body under the player's hands this frame. Pointers are valid until the scene changes or an
/// object is destroyed: read it again each frame.
struct Controlled {
  enum class Kind { None, Hero, Car };
  Kind kind = Kind::None;
  GameObject* body = nullptr;  // the hero's or the car's object
  CharacterController* hero = nullptr;
  VehicleController* car = nullptr;
};

Controlled controlledNow(Scene& scene);

}  // namespace cr
