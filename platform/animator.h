#pragma once
// Animators: named states on layers. Playing a state restarts it from its beginning at once (no blend).
//
// Index: Animator (layers, states, timed states)

#include <string>
#include <string_view>
#include <vector>

#include "platform/declare.h"

namespace cr {

class Animator final : public Component {
  CR_COMPONENT(Animator)

 public:
  /// A state that ends by itself: after `seconds` of scaled time in it the layer plays `next`. While
  /// it plays, the colliders of the child object named `strikes` (when given) are enabled, and they are
  /// disabled whenever the layer plays another state: a move's striking limb.
  struct TimedState {
    std::string state;
    double seconds = 0;  // scaled seconds
    std::string next;
    std::string strikes;
  };
  struct Layer {
    std::string name;
    std::vector<std::string> states;
    std::string current;   // the state this layer plays; empty before any
    int plays = 0;         // times a state was started on this layer
    double stateTime = 0;  // scaled seconds in the current state
    std::vector<TimedState> timed;
    bool has(std::string_view s) const;
    const TimedState* timedState(std::string_view s) const;
  };

  /// Plays `state` from its start on `layer`, or with layer -1 on the first layer that has it, at once
  /// (a timed state's striking colliders switch with it). A state that the layer lacks (with layer -1:
  /// that no layer has) logs a warning and changes nothing.
  void play(std::string_view state, int layer = -1);
  /// The state `layer` plays; empty when none or no such layer.
  std::string current(int layer = 0) const;
  bool hasState(std::string_view state) const;

  std::vector<Layer>& layers() { return layers_; }
  const std::vector<Layer>& layers() const { return layers_; }
  /// Adds a layer; its first state, if any, is where it starts.
  Layer& addLayer(std::string name, std::vector<std::string> states);

  void update() override;
  /// A state that would end by itself while the object was off ends on its return, so a move started
  /// while the character was hidden does not play when it shows again.
  void onEnable() override;
  static void describe(Declaration<Animator>& d);

 private:
  void enter(Layer& layer, std::string_view state);
  void setStrikes(const std::string& child, bool on);

  std::vector<Layer> layers_;
};

}  // namespace cr
