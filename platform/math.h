#pragma once
// Vectors, rotations and colours shared by every script and the engine.
// World units are metres; angles given to helpers are in degrees unless a name says radians.
//
// Index: Vec3, Quat · Color · axes (kUp, kRight, kForward) · angleAxis, distance

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace cr {

using Vec3 = glm::vec3;
using Quat = glm::quat;  // w, x, y, z; identity is Quat(1, 0, 0, 0)

/// A colour as four floats: red, green, blue, alpha, each 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kForward{0, 0, 1};

/// Rotation of `degrees` about `axis` (need not be unit length, must not be zero).
inline Quat angleAxis(float degrees, Vec3 axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

/// Straight-line distance in metres, in 32-bit floating point, all three axes counted.
inline float distance(Vec3 a, Vec3 b) { return glm::length(a - b); }

}  // namespace cr
