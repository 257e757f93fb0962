// Stepping quality by frame time.

#include "app/window/gfx/quality.h"

#include <algorithm>
#include <array>

namespace cr::gfx {
namespace {

constexpr std::array<QualityStep, AdaptiveQuality::kSteps> kTable = {{
    {2048, 110, 900, 260, 1, true},
    {1536, 95, 700, 200, 1, true},
    {1024, 80, 520, 150, 1, true},
    {768, 65, 400, 110, 1, true},
    {512, 50, 300, 80, 1, false},
    {512, 50, 300, 80, 0.75f, false},  // a software rasteriser's cost is per pixel
    {512, 50, 300, 80, 0.6f, false},   // where two rasteriser threads settle (llvmpipe, SwiftShader)
}};

}  // namespace

const QualityStep& AdaptiveQuality::step(int index) {
  return kTable[static_cast<size_t>(std::clamp(index, 0, kSteps - 1))];
}

void AdaptiveQuality::lock(int index) {
  sum_ = 0;
  count_ = 0;
  locked_ = index >= 0;
  if (locked_) index_ = std::min(index, kSteps - 1);
}

void AdaptiveQuality::startAt(int index) {
  if (locked_) return;
  sum_ = 0;
  count_ = 0;
  index_ = std::clamp(index, 0, kSteps - 1);
}

bool AdaptiveQuality::addFrame(double seconds) {
  if (locked_) return false;
  if (!(seconds >= 0)) seconds = 0;
  sum_ += std::min(seconds, tuning_.longestSample);
  ++count_;
  const double average = sum_ / count_;
  int next = index_;
  // Slow frames step down after the short window; fast ones must last the long window to step up.
  if (count_ >= tuning_.downFrames && average > tuning_.budgetSeconds * tuning_.slowerThan)
    next = index_ + 1;
  else if (count_ >= tuning_.upFrames && average < tuning_.budgetSeconds * tuning_.fasterThan)
    next = index_ - 1;
  else if (count_ < tuning_.upFrames)
    return false;
  // A decision (or a full long window without one) starts a new window.
  sum_ = 0;
  count_ = 0;
  next = std::clamp(next, 0, kSteps - 1);
  if (next == index_) return false;
  index_ = next;
  return true;
}

}  // namespace cr::gfx
