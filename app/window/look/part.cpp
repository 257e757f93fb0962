/*
 * Maps scene-data names to surfaces by a case-sensitive linear search of one shared table.
 */
#include "app/window/look/part.h"

#include <array>
#include <utility>

namespace cr::look {
namespace {

// Raise the 10 with each new row; more rows than that do not compile.
constexpr std::array<std::pair<std::string_view, Surface>, 10> kNames = {{
    {"asphalt", Surface::Asphalt},
    {"pavement", Surface::Pavement},
    {"grass", Surface::Grass},
    {"brick", Surface::Brick},
    {"plaster", Surface::Plaster},
    {"office", Surface::Office},
    {"glass", Surface::Glass},
    {"lamp", Surface::Lamp},
    {"marking", Surface::Marking},
    {"foliage", Surface::Foliage},
}};

}  // namespace

Surface surfaceNamed(std::string_view name) {
  for (auto [n, s] : kNames)
    if (n == name) return s;
  return Surface::Plain;
}

bool isSurfaceName(std::string_view name) {
  // The table has no Plain row, so "" needs its own test and "plain" is refused.
  if (name.empty()) return true;
  for (auto [n, s] : kNames)
    if (n == name) return true;
  return false;
}

}  // namespace cr::look
