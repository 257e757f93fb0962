// The browser's drawing buffer for a canvas size, a device pixel ratio and a quality step.

#include "app/window/gfx/render_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/window/gfx/quality.h"

namespace cr::testing {
namespace {

constexpr int kSteps = gfx::AdaptiveQuality::kSteps;

struct Screen {
  const char* name;
  WindowSize css;
  double ratio;
  WindowSize buffer[kSteps];  // at steps 0 to 6
};

// Worked out by hand from the budgets (1280x720's pixels at steps 0-2, 1120x630's, 960x540's, 800x450's)
// and the cap of the pixel ratio: the scale is min(ratio, sqrt(budget / CSS pixels)), each side rounded
// down.
const Screen kScreens[] = {
    {"desktop 1280x720 at ratio 1",
     {1280, 720},
     1,
     {{1280, 720}, {1280, 720}, {1280, 720}, {1120, 630}, {960, 540}, {800, 450}, {800, 450}}},
    {"phone 844x390 at ratio 3",
     {844, 390},
     3,
     {{1412, 652}, {1412, 652}, {1412, 652}, {1235, 571}, {1059, 489}, {882, 407}, {882, 407}}},
    {"the phone held upright",
     {390, 844},
     3,
     {{652, 1412}, {652, 1412}, {652, 1412}, {571, 1235}, {489, 1059}, {407, 882}, {407, 882}}},
    {"tiny window 320x180 at ratio 1",
     {320, 180},
     1,
     {{320, 180}, {320, 180}, {320, 180}, {320, 180}, {320, 180}, {320, 180}, {320, 180}}},
    {"tiny window 320x180 at ratio 2",
     {320, 180},
     2,
     {{640, 360}, {640, 360}, {640, 360}, {640, 360}, {640, 360}, {640, 360}, {640, 360}}},
    {"4K window 3840x2160 at ratio 1",
     {3840, 2160},
     1,
     {{1280, 720}, {1280, 720}, {1280, 720}, {1120, 630}, {960, 540}, {800, 450}, {800, 450}}},
    {"4K screen at ratio 2 (1920x1080 CSS)",
     {1920, 1080},
     2,
     {{1280, 720}, {1280, 720}, {1280, 720}, {1120, 630}, {960, 540}, {800, 450}, {800, 450}}},
    {"800x600 at ratio 1",
     {800, 600},
     1,
     {{800, 600}, {800, 600}, {800, 600}, {800, 600}, {800, 600}, {692, 519}, {692, 519}}},
};

TEST(RenderScaleTest, BufferForEachScreenAndStep) {
  for (const Screen& s : kScreens)
    for (int step = 0; step < kSteps; ++step) {
      SCOPED_TRACE(std::string(s.name) + ", step " + std::to_string(step));
      const WindowSize b = gfx::drawingBufferSize(s.css, s.ratio, step);
      EXPECT_EQ(b, s.buffer[step]) << "found " << b.width << "x" << b.height;
      // What the rule promises, whatever the numbers: within the step's budget, never more device
      // pixels than the screen has, one scale for both sides (the shape kept to a pixel), and no step
      // draws more than the step before it.
      EXPECT_LE(static_cast<long long>(b.width) * b.height, gfx::renderPixelBudget(step));
      EXPECT_LE(b.width, s.css.width * s.ratio);
      EXPECT_LE(b.height, s.css.height * s.ratio);
      EXPECT_NEAR(static_cast<double>(b.width) / s.css.width, static_cast<double>(b.height) / s.css.height,
                  1.0 / std::min(s.css.width, s.css.height));
      if (step > 0) {
        const WindowSize before = gfx::drawingBufferSize(s.css, s.ratio, step - 1);
        EXPECT_LE(b.width, before.width);
        EXPECT_LE(b.height, before.height);
      }
    }
}

TEST(RenderScaleTest, BudgetsShrinkTowardsTheCheapestStepAndOutOfRangeStepsClamp) {
  EXPECT_EQ(gfx::renderPixelBudget(0), 1280 * 720);
  for (int step = 1; step < kSteps; ++step)
    EXPECT_LE(gfx::renderPixelBudget(step), gfx::renderPixelBudget(step - 1));
  EXPECT_LT(gfx::renderPixelBudget(kSteps - 1), gfx::renderPixelBudget(0));
  EXPECT_EQ(gfx::drawingBufferSize({844, 390}, 3, -4), gfx::drawingBufferSize({844, 390}, 3, 0));
  EXPECT_EQ(gfx::drawingBufferSize({844, 390}, 3, 99), gfx::drawingBufferSize({844, 390}, 3, kSteps - 1));
}

TEST(RenderScaleTest, EmptyCanvasesAndOddRatios) {
  EXPECT_EQ(gfx::drawingBufferSize({0, 720}, 1, 0), WindowSize{});
  EXPECT_EQ(gfx::drawingBufferSize({1280, -1}, 1, 0), WindowSize{});
  // A browser that reports no ratio (0, negative, not a number) is taken at one device pixel per CSS
  // pixel, not at an empty or unbounded buffer.
  for (const double ratio : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(gfx::drawingBufferSize({640, 360}, ratio, 0), (WindowSize{640, 360}));
  // A ratio under 1 (a zoomed-out tab) draws fewer pixels than CSS ones.
  EXPECT_EQ(gfx::drawingBufferSize({1000, 500}, 0.5, 0), (WindowSize{500, 250}));
  // One CSS pixel is one buffer pixel at least, however thin the window.
  EXPECT_EQ(gfx::drawingBufferSize({1, 1}, 1, kSteps - 1), (WindowSize{1, 1}));
  const WindowSize sliver = gfx::drawingBufferSize({20000, 1}, 1, kSteps - 1);
  EXPECT_EQ(sliver.height, 1);
  EXPECT_LE(static_cast<long long>(sliver.width) * sliver.height, gfx::renderPixelBudget(kSteps - 1));
}

}  // namespace
}  // namespace cr::testing
