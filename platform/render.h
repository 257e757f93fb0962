#pragma once
// What the renderer draws for an object: a simple shape with a material.
//
// Index: Material (named colours) · Renderer (shape, model, surface, material)

#include <map>
#include <memory>
#include <string>

#include "platform/declare.h"

namespace cr {

// --- Material --------------------------------------------------------------------------------------

/// Colours by property name; "main" is the main colour, others are named ("_EmissionColor").
struct Material {
  std::string name;
  Color mainColor{1, 1, 1, 1};
  std::map<std::string, Color, std::less<>> colors;
  /// Times a colour was applied, for tests and the renderer's change tracking.
  int changes = 0;

  void setColor(std::string_view property, Color c) {
    colors[std::string(property)] = c;
    ++changes;
  }
  void setMainColor(Color c) {
    mainColor = c;
    ++changes;
  }
  Color color(std::string_view property) const {
    auto it = colors.find(property);
    return it == colors.end() ? Color{0, 0, 0, 1} : it->second;
  }
};

// --- Renderer --------------------------------------------------------------------------------------

class Renderer final : public Component {
  CR_COMPONENT(Renderer)
 public:
  /// "box", "sphere", "cylinder", "capsule" or "plane", scaled by the transform: before scaling each is
  /// 1 metre across, and the cylinder and the capsule are 2 metres tall.
  std::string shape = "box";
  /// Read by the window only: a model drawn instead of the shape ("car:boss", "person:hero"; "" for
  /// none) and the surface the shape is made of ("asphalt", "brick", ...; "" for plain colour).
  std::string model;
  std::string surface;
  /// The shared material (several renderers may hold the same one).
  std::shared_ptr<Material> material = std::make_shared<Material>();

  /// Gives this renderer its own copy of its material and returns it; later calls return the copy.
  Material& instanceMaterial();
  bool hasOwnMaterial() const { return ownMaterial_; }

  static void describe(Declaration<Renderer>& d);

 private:
  bool ownMaterial_ = false;
};

}  // namespace cr
