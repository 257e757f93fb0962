#pragma once
// What a cut-scene root holds besides its actors: a camera that travels a route of markers and the
// captions that tell the scene. Both count scaled seconds from the moment their object comes on, so a
// cut-scene plays again from its start each time its root is switched on, and holds while paused.
//
// Index: CameraPath (the travelling camera) · Captions (the timed lines)

#include <string>
#include <vector>

#include "platform/declare.h"

namespace cr {

// --- CameraPath ------------------------------------------------------------------------------------

/// Moves its object through `points` in `length` seconds: the markers are reached at equal shares of
/// the length and the object moves straight between them. It looks at `lookAt` when set, else it
/// takes each marker's rotation in turn. After `length` it stays at the last marker.
class CameraPath final : public Component {
  CR_COMPONENT(CameraPath)
 public:
  RefArray<Transform> points;
  Ref<Transform> lookAt;
  float length = 10;  // seconds of scaled time

  /// Scaled seconds since the object came on, at most `length`.
  double elapsed() const { return elapsed_; }

  void onEnable() override;
  void update() override;
  static void describe(Declaration<CameraPath>& d);

 private:
  void place();
  double elapsed_ = 0;
};

// --- Captions --------------------------------------------------------------------------------------

/// Shows `lines` one after another in the UIText of its object: line k from `times[k]` seconds after the
/// object came on until the next line's time, the last one until `length`. Before the first time and
/// after `length` the text is empty. `times` must rise; a line without a time is never shown. Switching
/// the object off (its cut-scene ends or is skipped) empties the text, so no line outlives its scene.
class Captions final : public Component {
  CR_COMPONENT(Captions)
 public:
  std::vector<std::string> lines;
  std::vector<float> times;  // seconds of scaled time
  float length = 10;         // seconds of scaled time

  /// Index of the line shown now, or -1.
  int current() const { return current_; }

  void onEnable() override;
  void onDisable() override;
  void update() override;
  static void describe(Declaration<Captions>& d);

 private:
  void show();
  double elapsed_ = 0;
  int current_ = -1;
};

}  // namespace cr
