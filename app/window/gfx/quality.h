#pragma once
// Drawing quality that follows the measured frame time: the shadow map's resolution, how far the city
// is drawn and, last, the 3-D view's own resolution step down while frames take longer than the budget and
// back up, one step at a time, once frames have been well inside it for a while. The band between the two
// thresholds (hysteresis) keeps it from swinging between two steps, and it stays silent: nothing is logged.

#include <cstddef>

namespace cr::gfx {

struct QualityStep {
  int shadowSize;       // shadow map texels per side
  float shadowReach;    // metres from the view's focus the shadow map covers
  float drawDistance;   // metres: nothing further is drawn
  float smallDistance;  // metres: small objects (under 2 m across) further than this are skipped
  float resolution;     // share of the window's width and height the 3-D view is drawn at
  bool softShadows;     // shadow edges filtered over 2 x 2 texels; else one nearest comparison
};

class AdaptiveQuality {
 public:
  static constexpr int kSteps = 7;
  /// From best (0) to cheapest (kSteps - 1).
  static const QualityStep& step(int index);

  struct Tuning {
    double budgetSeconds = 1.0 / 60;
    double slowerThan = 1.05;    // x budget: an average above it steps down
    double fasterThan = 0.66;    // x budget: an average below it (for longer) steps up
    int downFrames = 30;         // frames averaged before stepping down
    int upFrames = 120;          // frames averaged before stepping up
    double longestSample = 0.1;  // seconds: a longer frame (a scene load, a stall) counts as this
  };

  AdaptiveQuality() = default;
  explicit AdaptiveQuality(Tuning tuning) : tuning_(tuning) {}

  /// Starts again from step `index` (0 to kSteps - 1), adapting from there: a machine known to be slow
  /// (a software rasteriser) starts at the step it settles on instead of working down to it. Does
  /// nothing while locked.
  void startAt(int index);

  /// Feeds one frame's measured length; returns true when the step changed.
  bool addFrame(double seconds);
  int index() const { return index_; }
  const QualityStep& current() const { return step(index_); }
  /// Holds the quality at `index` (0 to kSteps - 1; tests, reference images); a negative index lets it
  /// adapt again from where it is.
  void lock(int index);
  bool locked() const { return locked_; }

 private:
  Tuning tuning_;
  int index_ = 0;
  bool locked_ = false;
  double sum_ = 0;
  int count_ = 0;
};

}  // namespace cr::gfx
