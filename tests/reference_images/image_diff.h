#pragma once
// Comparing a rendered frame with its reference image: RGB, 8 bits a channel, top row first.
//
// A pixel differs when any of its three channels differs by more than `channelThreshold` (0..255); the
// images match when they are the same size and at most `maxDifferingFraction` of their pixels differ.
// Alpha is ignored: the window's image is opaque, and what the framebuffer keeps in its alpha channel
// after the interface's blending is no part of what the player sees.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace cr::testing {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3

  size_t pixels() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
  bool empty() const { return rgb.empty(); }
  /// From RGBA (the window's read-back), dropping alpha.
  static RgbImage fromRgba(int width, int height, const std::vector<uint8_t>& rgba) {
    RgbImage out{width, height, {}};
    out.rgb.resize(out.pixels() * 3);
    for (size_t i = 0; i < out.pixels(); ++i)
      for (size_t c = 0; c < 3; ++c) out.rgb[i * 3 + c] = rgba[i * 4 + c];
    return out;
  }
};

struct Tolerance {
  int channelThreshold = 0;
  double maxDifferingFraction = 0;
};

struct ImageDiff {
  bool sameSize = false;
  size_t pixels = 0;
  size_t changed = 0;      // pixels with any channel different at all
  size_t differing = 0;    // pixels with a channel different by more than the threshold
  int maxChannel = 0;      // largest channel difference anywhere
  double meanChannel = 0;  // mean absolute channel difference over every channel of every pixel

  double differingFraction() const {
    return pixels ? static_cast<double>(differing) / static_cast<double>(pixels) : 1;
  }
  bool within(const Tolerance& t) const { return sameSize && differingFraction() <= t.maxDifferingFraction; }
  bool identical() const { return sameSize && changed == 0; }
  std::string describe() const {
    std::ostringstream s;
    if (!sameSize) return "the sizes differ";
    s << differing << " of " << pixels << " pixels (" << 100.0 * differingFraction()
      << "%) differ beyond the threshold, " << changed << " differ at all; largest channel difference "
      << maxChannel << ", mean " << meanChannel;
    return s.str();
  }
};

/// Measures how `actual` differs from `reference`; `threshold` is the channel difference above which a
/// pixel counts as differing.
inline ImageDiff compareImages(const RgbImage& reference, const RgbImage& actual, int threshold) {
  ImageDiff d;
  d.sameSize = reference.width == actual.width && reference.height == actual.height &&
               reference.rgb.size() == reference.pixels() * 3 && actual.rgb.size() == actual.pixels() * 3;
  if (!d.sameSize) return d;
  d.pixels = reference.pixels();
  uint64_t sum = 0;
  for (size_t i = 0; i < d.pixels; ++i) {
    int worst = 0;
    for (size_t c = 0; c < 3; ++c) {
      const int delta = std::abs(int{reference.rgb[i * 3 + c]} - int{actual.rgb[i * 3 + c]});
      worst = std::max(worst, delta);
      sum += static_cast<uint64_t>(delta);
    }
    if (worst > 0) ++d.changed;
    if (worst > threshold) ++d.differing;
    d.maxChannel = std::max(d.maxChannel, worst);
  }
  d.meanChannel = d.pixels ? static_cast<double>(sum) / static_cast<double>(d.pixels * 3) : 0;
  return d;
}

/// A picture of where two same-sized images differ: the reference in dim grey, pixels that differ beyond
/// `threshold` in red (brighter the larger the difference), pixels that differ within it in blue.
inline RgbImage diffImage(const RgbImage& reference, const RgbImage& actual, int threshold) {
  RgbImage out{reference.width, reference.height, std::vector<uint8_t>(reference.pixels() * 3, 0)};
  if (reference.width != actual.width || reference.height != actual.height) return out;
  for (size_t i = 0; i < reference.pixels(); ++i) {
    int worst = 0, grey = 0;
    for (size_t c = 0; c < 3; ++c) {
      worst = std::max(worst, std::abs(int{reference.rgb[i * 3 + c]} - int{actual.rgb[i * 3 + c]}));
      grey += reference.rgb[i * 3 + c];
    }
    uint8_t* p = &out.rgb[i * 3];
    if (worst > threshold) {
      p[0] = static_cast<uint8_t>(std::min(255, 128 + worst));
    } else if (worst > 0) {
      p[2] = 200;
    } else {
      p[0] = p[1] = p[2] = static_cast<uint8_t>(grey / 3 / 4);
    }
  }
  return out;
}

}  // namespace cr::testing
