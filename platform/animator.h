#pragma once
// Animators: named states on layers. Playing a state restarts it from its beginning at once (no blend).

#include <string>
#include <string_view>
#include <vector>

#include "platform/declare.h"

namespace cr {

class Animator final : public Component {
  CR_COMPONENT(Animator)

 public:
  struct Layer {
    std::string name;
    std::vector<std::string> states;
    std::string current;   // the state this layer plays; empty before any
    int plays = 0;         // times a state was started on this layer
    double stateTime = 0;  // scaled seconds in the current state
    bool has(std::string_view s) const;
  };

  /// Plays `state` from its start on `layer`, or with layer -1 on the first layer that has it.
  /// A state the layer (or no layer) has logs a warning and changes nothing.
  void play(std::string_view state, int layer = -1);
  /// The state `layer` plays; empty when none or no such layer.
  std::string current(int layer = 0) const;
  bool hasState(std::string_view state) const;

  std::vector<Layer>& layers() { return layers_; }
  const std::vector<Layer>& layers() const { return layers_; }
  /// Adds a layer; its first state, if any, is where it starts.
  Layer& addLayer(std::string name, std::vector<std::string> states);

  void update() override;
  static void describe(Declaration<Animator>& d);

 private:
  std::vector<Layer> layers_;
};

}  // namespace cr
