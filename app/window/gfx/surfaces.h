#pragma once
// The procedural surface textures: one square layer per look::Surface, made in code at start-up.
//
// A texel's red channel is the surface's brightness (x 1.25 when shaded, so 0.8 keeps the part's colour
// as it is), green how much of it is window and blue how much of it is a window that is lit at night
// (a subset of green). Layer 0 (Plain) is flat. Facades tile 12 m: four bays of 3 m by four floors of
// 3 m, each with one window.

#include <cstdint>
#include <vector>

#include "app/window/look/part.h"

namespace cr::gfx {

constexpr int kSurfaceLayers = static_cast<int>(look::Surface::Foliage) + 1;
constexpr int kSurfaceTexels = 256;  // per side of each layer

/// Metres of world one layer's texture covers per side.
float surfaceTileMetres(look::Surface s);
/// Whether the surface has windows (lit at night).
bool hasWindows(look::Surface s);

/// The RGBA8 texels of `s`, `size` x `size`, rows from v = 0. The same every run.
std::vector<uint8_t> surfaceTexels(look::Surface s, int size = kSurfaceTexels);

}  // namespace cr::gfx
