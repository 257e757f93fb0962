#pragma once
// Whether what the player controls stays in view, frame after frame: the autopilot's check, in a
// window (WindowActuator reads the window's frame view and camera) and headless (ViewedActuator gathers
// what the check needs and picks the camera itself, with no GL).

#include <iosfwd>
#include <memory>
#include <string>

#include "app/lib/autopilot.h"

namespace cr {

class Engine;
struct CameraView;
struct FrameView;

/// A number with one decimal, as the autopilot's reports print them.
std::string oneDecimal(double v);

class ViewWatch {
 public:
  /// Out of view for longer than this, seconds of play in a row, stops a run.
  static constexpr double kOutOfViewSeconds = 0.5;

  /// After a frame of `seconds`: the body `game` says the player controls against `view`, for an image
  /// `aspect` wide. False, with `why`, once it has been out of view for more than kOutOfViewSeconds.
  bool check(const FrameView& game, const CameraView& view, float aspect, double seconds, std::string& why);
  /// The longest time in a row the controlled body was out of view, seconds of play.
  double longestOut() const { return longestOut_; }
  /// Whether the player controlled something at the last check.
  bool inPlay() const { return inPlay_; }

 private:
  double outOfView_ = 0, longestOut_ = 0;
  bool inPlay_ = false;
};

/// The headless autopilot's hands (autopilot::DirectActuator) with the view check after each frame: the
/// camera the window would pick for a 16:9 image, and what the player controls, from a gather of the
/// director, the cameras and the controls only.
class ViewedActuator : public autopilot::DirectActuator {
 public:
  explicit ViewedActuator(Engine& engine);
  ~ViewedActuator() override;
  bool frame(double seconds, std::string& why) override;
  const ViewWatch& watch() const { return watch_; }

 private:
  struct View;
  Engine& engine_;
  std::unique_ptr<View> view_;
  ViewWatch watch_;
};

/// autopilot::play() through a ViewedActuator: a run whose controlled body leaves the view fails.
int playWatched(Engine& engine, const autopilot::Options& options, std::ostream& out);

}  // namespace cr
