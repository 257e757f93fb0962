#pragma once
// The browser's drawing buffer: the canvas's size in CSS pixels times a render scale that follows the
// quality step, instead of times the device's pixel ratio. A software rasteriser's cost is per pixel, so
// a phone's pixel ratio of 3 must not make nine times the work; the cheaper steps draw fewer pixels.

#include "app/lib/window_settings.h"

namespace cr::gfx {

/// The most pixels the drawing buffer has at a quality step (0 best to AdaptiveQuality::kSteps - 1);
/// steps outside the range count as the nearest one.
long long renderPixelBudget(int qualityStep);

/// The drawing buffer for a canvas of `css` CSS pixels on a device with `pixelRatio` device pixels per
/// CSS pixel, at `qualityStep`: the CSS size times one scale for both sides, the largest that puts no
/// more device pixels than the screen has (the scale is at most `pixelRatio`) and no more pixels than
/// the step's budget. A ratio that is not positive counts as 1; an empty canvas has an empty buffer,
/// any other a buffer of at least 1x1.
WindowSize drawingBufferSize(WindowSize css, double pixelRatio, int qualityStep);

}  // namespace cr::gfx
