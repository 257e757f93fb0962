#pragma once
// The level director's state the front end reads, reached by name through the director's declaration
// (app/lib/declared.h), never through a script's header: the objects and components it points at now.
//
// Valid for the frame it was read in: the pointers go stale when the scene changes or an object is
// destroyed. Outside the gameplay scene (no live director in the scene asked about) everything is null.

#include <optional>

#include "app/lib/declared.h"

namespace cr {

class Component;
class GameObject;
class Runtime;
class Scene;
class TrafficSystem;

struct DirectorView {
  Component* director = nullptr;           // the live director of the scene (`Gamplay.instance`)
  GameObject* drivingLayer = nullptr;      // `drivocavas`: the driving controls
  GameObject* onFootLayer = nullptr;       // `walkothings`: the on-foot controls
  GameObject* topControls = nullptr;       // `GameControl`: the top row of in-level buttons
  GameObject* drivingCamera = nullptr;     // `drivocam`
  GameObject* onFootCamera = nullptr;      // `thirdpersoncamera`
  GameObject* hero = nullptr;              // `Gangster1`
  TrafficSystem* traffic = nullptr;        // `trafficComponent`
  GameObject* pausePanel = nullptr;        // `Pausepanel`
  GameObject* winPanel = nullptr;          // `WinPanel`
  GameObject* failPanel = nullptr;         // `failpanel`
  GameObject* loading = nullptr;           // `Loading`
  GameObject* instructionPanel = nullptr;  // `Instructionpanel`
  int levelNo = 0;                         // `Level_Selection.LevelNO`: 0 for level 1 ... 9 for level 10

  explicit operator bool() const { return director != nullptr; }
  /// Whether `camera` is one of the director's gameplay cameras (`drivocam`, `thirdpersoncamera`).
  bool isGameplayCamera(const GameObject& camera) const {
    return &camera == drivingCamera || &camera == onFootCamera;
  }
};

/// Reads the director's fields through its declaration. Holds the field descriptions it looked up
/// once, and a carrier for the declared statics; one per window.
class DirectorReader {
 public:
  explicit DirectorReader(Runtime& runtime);
  /// The director of `scene` as it stands now; all null when `scene` has none.
  DirectorView read(const Scene& scene) const;

 private:
  declared::StaticCarrier statics_;
  // The declared fields, looked up by name once (null when the declaration lacks one).
  const FieldInfo* instance_;
  const FieldInfo* levelNo_;
  const FieldInfo* drivingLayer_;
  const FieldInfo* onFootLayer_;
  const FieldInfo* topControls_;
  const FieldInfo* drivingCamera_;
  const FieldInfo* onFootCamera_;
  const FieldInfo* hero_;
  const FieldInfo* traffic_;
  const FieldInfo* pausePanel_;
  const FieldInfo* winPanel_;
  const FieldInfo* failPanel_;
  const FieldInfo* loading_;
  const FieldInfo* instructionPanel_;
};

}  // namespace cr
