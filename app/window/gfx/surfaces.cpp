// Noise, slabs, bricks and windows, drawn texel by texel.

#include "app/window/gfx/surfaces.h"

#include <algorithm>
#include <cmath>

namespace cr::gfx {
namespace {

using look::Surface;

// Mixes a cell's coordinates and a seed into 32 bits. The unsigned products wrap by definition,
// and the same inputs give the same value, so a texture comes out identical on each run.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}
// Keeps the low 16 bits, so there are 65536 steps and both ends are reachable: 0xffff gives
// exactly 1.
float random01(uint32_t x, uint32_t y, uint32_t seed) {
  return static_cast<float>(hash(x, y, seed) & 0xffffu) / 65535.0f;
}

/// Value noise that tiles every `period` cells, at (u, v) in cells.
float noise(float u, float v, int period, uint32_t seed) {
  const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
  const float fx = u - static_cast<float>(x0), fy = v - static_cast<float>(y0);
  const auto at = [&](int x, int y) {
    // The second modulo handles negative cells, because % keeps the sign: with a period of 4, cell
    // 4 becomes 0 and cell -1 becomes 3. This wrap makes opposite edges of the tile meet.
    const auto wx = static_cast<uint32_t>(((x % period) + period) % period);
    const auto wy = static_cast<uint32_t>(((y % period) + period) % period);
    return random01(wx, wy, seed);
  };
  // The smoothstep weight has zero slope at 0 and 1, which hides creases at cell borders; 0.25
  // becomes about 0.156.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

/// Several octaves of noise over the tile, (u, v) in 0..1; about 0..1.
float fractal(float u, float v, int cells, uint32_t seed, int octaves = 4) {
  float sum = 0, weight = 0, amplitude = 1;
  for (int o = 0; o < octaves; ++o) {
    // The period passed is the octave's own cell count, so after each doubling the noise still
    // repeats at u = 1.
    sum += amplitude * noise(u * static_cast<float>(cells), v * static_cast<float>(cells), cells,
                             seed + static_cast<uint32_t>(o));
    weight += amplitude;
    amplitude *= 0.5f;
    cells *= 2;
  }
  // Four octaves weigh 1 + 0.5 + 0.25 + 0.125 = 1.875; dividing by that keeps the result in 0..1.
  // At least one octave is needed.
  return sum / weight;
}

// Built positionally as {brightness, window, lit}, the order in which surfaceTexels stores red,
// green and blue.
struct Texel {
  float brightness = 0.8f;  // 0.8 is the part's own colour
  float window = 0;
  float lit = 0;
};

/// One window per 3 m bay and floor of a 12 m facade tile: which texels are glass, which are lit.
Texel facadeWindow(float u, float v, float wallBrightness, float frameWidth, float windowTop,
                   float windowBottom, uint32_t seed) {
  Texel t{wallBrightness, 0, 0};
  const float bayU = u * 4, floorV = v * 4;
  // Truncation needs u and v in 0 up to but not including 1. For u = 0.3, bayU is 1.2: bay 1, at x
  // = 0.2 across it.
  const auto bay = static_cast<uint32_t>(bayU), floor = static_cast<uint32_t>(floorV);
  const float x = bayU - static_cast<float>(bay), y = floorV - static_cast<float>(floor);
  if (x > frameWidth && x < 1 - frameWidth && y > windowBottom && y < windowTop) {
    t.window = 1;
    // Some rooms lit at night; a glazing bar splits each window, a sill darkens below it.
    t.lit = random01(bay, floor, seed) < 0.55f ? 1.0f : 0.0f;
    // A bar texel must lose both flags, as lit may be set only where window is.
    if (std::fabs(x - 0.5f) < 0.02f || std::fabs(y - (windowBottom + windowTop) / 2) < 0.02f) {
      t.window = 0;
      t.lit = 0;
      t.brightness = 0.55f;
    }
  } else if (x > frameWidth - 0.03f && x < 1 - frameWidth + 0.03f && y > windowBottom - 0.05f &&
             y < windowBottom) {
    // On mortar of 0.95 this reaches 1.0925; byte() clamps it later.
    t.brightness = wallBrightness * 1.15f;  // the sill
  }
  return t;
}

Texel texel(Surface s, float u, float v) {
  switch (s) {
    case Surface::Plain:
    case Surface::Lamp:
      return {};
    case Surface::Asphalt: {
      // At 256 texels a side, u * 1024 is 4x + 2, so each texel falls in a cell of its own.
      const float grain = random01(static_cast<uint32_t>(u * 1024), static_cast<uint32_t>(v * 1024), 7);
      const float patches = fractal(u, v, 4, 11);
      return {0.62f + 0.18f * patches + 0.12f * grain, 0, 0};
    }
    case Surface::Pavement: {  // 0.75 m slabs, staggered rows, grout between them
      const float rows = v * 4, row = std::floor(rows);
      const float cols = u * 4 + (static_cast<int>(row) % 2 ? 0.5f : 0.0f);
      const float fx = cols - std::floor(cols), fy = rows - row;
      const bool grout = fx < 0.03f || fx > 0.97f || fy < 0.03f || fy > 0.97f;
      // Staggered rows run to column 4, which is the other half of column 0 across the seam. The
      // modulo gives both halves one shade.
      const float slab = random01(static_cast<uint32_t>(std::floor(cols)) % 4, static_cast<uint32_t>(row), 3);
      const float speckle = fractal(u, v, 16, 5, 2);
      return {grout ? 0.5f : 0.74f + 0.1f * slab + 0.08f * speckle, 0, 0};
    }
    case Surface::Grass: {
      const float blades = random01(static_cast<uint32_t>(u * 512), static_cast<uint32_t>(v * 512), 13);
      return {0.62f + 0.22f * fractal(u, v, 4, 17) + 0.14f * blades, 0, 0};
    }
    case Surface::Foliage: {
      const float leaves = fractal(u, v, 16, 23, 3);
      return {0.45f + 0.5f * leaves * leaves +
                  0.08f * random01(static_cast<uint32_t>(u * 256), static_cast<uint32_t>(v * 256), 29),
              0, 0};
    }
    case Surface::Brick: {
      // Courses of 0.25 m (48 to the 12 m tile) of bricks 0.5 m long, each its own shade.
      const float course = v * 48, c = std::floor(course);
      const float along = u * 24 + (static_cast<int>(c) % 2 ? 0.5f : 0.0f), b = std::floor(along);
      // Testing one side is enough, since the next brick starts there. Both joints are 3 cm: 0.12
      // of 0.25 m and 0.06 of 0.5 m.
      const bool mortar = course - c < 0.12f || along - b < 0.06f;
      const float shade = random01(static_cast<uint32_t>(b) % 24, static_cast<uint32_t>(c), 31);
      const float wall = mortar ? 0.95f : 0.66f + 0.16f * shade;
      return facadeWindow(u, v, wall, 0.2f, 0.8f, 0.3f, 37);
    }
    case Surface::Plaster: {
      const float wall = 0.76f + 0.08f * fractal(u, v, 8, 41);
      // A band at each floor line.
      const float fy = v * 4 - std::floor(v * 4);
      return facadeWindow(u, v, fy < 0.04f ? wall * 1.1f : wall, 0.22f, 0.78f, 0.32f, 43);
    }
    case Surface::Office: {
      // Glass bands with steel mullions every 1.5 m and a steel spandrel at each floor.
      const float fy = v * 4 - std::floor(v * 4), fx = u * 8 - std::floor(u * 8);
      Texel t{0.7f, 0, 0};
      if (fy > 0.22f && fx > 0.06f) {
        t.window = 1;
        // Keyed by the 1.5 m pane and floor, so a whole pane is lit or dark together.
        t.lit = random01(static_cast<uint32_t>(u * 8), static_cast<uint32_t>(v * 4), 47) < 0.6f ? 1.0f : 0.0f;
      } else {
        t.brightness = 0.62f + 0.1f * fractal(u, v, 8, 53, 2);
      }
      return t;
    }
    case Surface::Glass: {  // faint diagonal streaks of reflection
      // Three whole turns across the tile, so the streaks join up at its edges.
      const float streak = 0.5f + 0.5f * std::sin((u + v) * 6.2831853f * 3);
      return {0.6f + 0.25f * streak * streak, 0, 0};
    }
    case Surface::Marking: {  // paint worn in places
      const float wear = fractal(u, v, 8, 59, 3);
      return {wear < 0.3f ? 0.62f : 0.8f, 0, 0};
    }
  }
  return {};
}

// Without the clamp, 1.0925 would scale to 279 and wrap to 23, turning a bright texel nearly
// black.
uint8_t byte(float value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255)); }

}  // namespace

// These sizes give the counts in texel() their scale: 3 m over 4 slabs makes 0.75 m. Change both
// together.
float surfaceTileMetres(look::Surface s) {
  switch (s) {
    case Surface::Asphalt:
      return 8;
    case Surface::Pavement:
      return 3;
    case Surface::Grass:
      return 6;
    case Surface::Brick:
    case Surface::Plaster:
    case Surface::Office:
      return 12;
    case Surface::Glass:
      return 4;
    case Surface::Marking:
      return 2;
    case Surface::Foliage:
      return 2;
    case Surface::Plain:
    case Surface::Lamp:
      return 1;
  }
  return 1;
}

// Must list the surfaces whose texel() case sets the window flag.
bool hasWindows(look::Surface s) {
  return s == Surface::Brick || s == Surface::Plaster || s == Surface::Office;
}

std::vector<uint8_t> surfaceTexels(look::Surface s, int size) {
  std::vector<uint8_t> out(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Sampling at texel centres keeps u strictly between 0 and 1, so u * 4 never reaches a fifth
      // bay.
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
      const Texel t = texel(s, u, v);
      uint8_t* p = &out[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
      p[0] = byte(t.brightness);
      p[1] = byte(t.window);
      p[2] = byte(t.lit);
      p[3] = 255;
    }
  return out;
}

}  // namespace cr::gfx
