#pragma once
// A rectangle in window pixels: x, y of the top-left corner, width, height.

#include <algorithm>

namespace cr {

struct ScreenRect {
  float x = 0, y = 0, w = 0, h = 0;

  float right() const { return x + w; }
  float bottom() const { return y + h; }
  /// Whether the two share any area (touching edges do not count).
  bool overlaps(const ScreenRect& o) const {
    return std::min(right(), o.right()) > std::max(x, o.x) &&
           std::min(bottom(), o.bottom()) > std::max(y, o.y);
  }
  /// Whether `o` lies wholly inside this one, allowing `slack` pixels on each side.
  bool contains(const ScreenRect& o, float slack = 0) const {
    return o.x >= x - slack && o.y >= y - slack && o.right() <= right() + slack &&
           o.bottom() <= bottom() + slack;
  }
};

}  // namespace cr
