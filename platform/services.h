#pragma once
// Device services the scripts use: random numbers, keeping the screen awake, quitting, web pages.
//
// Index: Services (random numbers, screen, quitting, web pages) · isWebAddress

#include <string>
#include <string_view>
#include <vector>

namespace cr {

class Services {
 public:
  virtual ~Services() = default;
  /// Uniform in [lo, hi], both ends included.
  virtual float randomRange(float lo, float hi) = 0;
  /// The device may not dim or sleep while this is on.
  virtual void setKeepScreenAwake(bool on) = 0;
  virtual bool keepScreenAwake() const = 0;
  /// Deferred: asks the front end to end the application once the current frame is done.
  virtual void quit() = 0;
  virtual bool quitRequested() const = 0;
  /// Opens an http or https address in the desktop's browser; anything else is refused with a warning.
  virtual void openURL(std::string_view address) = 0;
  /// Addresses handed to the opener so far, in order.
  virtual const std::vector<std::string>& openedAddresses() const = 0;
};

/// True for an absolute http:// or https:// address with a host and no blanks or control characters.
bool isWebAddress(std::string_view address);

}  // namespace cr
