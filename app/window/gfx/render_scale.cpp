// The drawing buffer chosen for a canvas, a pixel ratio and a quality step.

#include "app/window/gfx/render_scale.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/window/gfx/quality.h"

namespace cr::gfx {
namespace {

// Pixels per step, from the browser figures on SwiftShader (bench/web/page_bench.mjs): the best three
// steps draw up to 1280x720 (scripted runs hold step 2 and see a 1280x720 page unscaled), the cheaper
// ones fewer, down to 800x450's count at the last two steps, whose 3-D view is drawn at 75% and 60% of
// that again.
constexpr std::array<long long, AdaptiveQuality::kSteps> kBudget = {
    1280 * 720, 1280 * 720, 1280 * 720, 1120 * 630, 960 * 540, 800 * 450, 800 * 450,
};

}  // namespace

long long renderPixelBudget(int qualityStep) {
  return kBudget[static_cast<size_t>(std::clamp(qualityStep, 0, AdaptiveQuality::kSteps - 1))];
}

WindowSize drawingBufferSize(WindowSize css, double pixelRatio, int qualityStep) {
  if (css.width <= 0 || css.height <= 0) return {};
  if (!(pixelRatio > 0)) pixelRatio = 1;
  const long long budget = renderPixelBudget(qualityStep);
  const double cssPixels = static_cast<double>(css.width) * static_cast<double>(css.height);
  const double scale = std::min(pixelRatio, std::sqrt(static_cast<double>(budget) / cssPixels));
  // A hair over the exact product so that 1280 x 1.0 stays 1280 after rounding errors of the square root.
  const auto side = [scale](int cssSide) {
    return std::max(1, static_cast<int>(std::floor(static_cast<double>(cssSide) * scale + 1e-6)));
  };
  WindowSize buffer{side(css.width), side(css.height)};
  // The hair may not buy a pixel over the budget: the longer side gives it back.
  while (static_cast<long long>(buffer.width) * buffer.height > budget)
    --(buffer.width >= buffer.height ? buffer.width : buffer.height);
  return buffer;
}

}  // namespace cr::gfx
