#pragma once
// What a model is made of: the renderer's unit shapes, each placed by a matrix, with its colour, the
// light it gives off and its surface. Cars and people are built from parts by code (car_model.h,
// person_model.h); the renderer draws parts exactly as it draws the scene's own Renderer shapes.
//
// The unit shapes (before the part's matrix): Box 1 x 1 x 1 and Sphere 1 across, both centred;
// Cylinder and Capsule 1 across and 2 tall along y, centred; Plane 1 x 1 in x and z facing +y.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace cr::look {

enum class Shape : uint8_t { Box, Sphere, Cylinder, Capsule, Plane };

/// What a face is made of. The renderer gives each its procedural texture, mapped by world position (a
/// texture keeps its size in metres whatever the part's scale); `Lamp` and `Office`/`Brick`/`Plaster`
/// windows light up at night.
enum class Surface : uint8_t {
  Plain,     // the colour alone
  Asphalt,   // road surface
  Pavement,  // paving slabs
  Grass,
  Brick,    // facade: brick with windows by floor
  Plaster,  // facade: rendered wall with windows by floor
  Office,   // facade: glass and steel bands
  Glass,    // car windows, shop windows: dark and glossy
  Lamp,     // glows in its colour at night (street lamps, headlights at rest)
  Marking,  // road paint
  Foliage,  // leaves and hedges
};

/// The scene data's name of a surface ("asphalt", "pavement", ..., lower case); Plain for "" or an
/// unknown name.
Surface surfaceNamed(std::string_view name);
/// Whether `name` is "" or a surface's name.
bool isSurfaceName(std::string_view name);

struct Part {
  Shape shape = Shape::Box;
  glm::mat4 transform{1.0f};  // unit shape -> world (or the model's own frame, before append() places it)
  Color color{1, 1, 1, 1};    // alpha below 1 is blended
  Vec3 emission{0, 0, 0};     // light it gives off, added to its lit colour
  Surface surface = Surface::Plain;
  bool castsShadow = true;
};

using Parts = std::vector<Part>;

/// What models may read of the frame being drawn.
struct LookFrame {
  double time = 0;  // seconds of scaled game time since start-up (animation phase)
  float dt = 0;     // scaled seconds since the last drawn frame (0 when paused)
  float night = 0;  // 0 by day .. 1 at night: headlights, lit windows, street lamps
};

}  // namespace cr::look
