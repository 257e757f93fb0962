#pragma once
// A script fixture with a 1280 x 720 window around its engine (offscreen video driver in tests), and
// pixel helpers for reading the frame back.
//
// The window tests check layout, state, input and the interface's pixels; the city's pixels are the
// renderer's tests' and the reference images'. So a test window draws no 3-D view
// (WindowOptions::drawWorld) unless a test asks for it, or a folder for screenshots to look at by hand
// is given.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/window/window.h"
#include "tests/support/fixture.h"

namespace cr::testing {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

/// Whether a test window draws the 3-D view: only when `shotsVariable` names a folder for screenshots.
inline bool drawWorldForShots(const char* shotsVariable) {
  const char* folder = std::getenv(shotsVariable);
  return folder && *folder;
}

class WindowFixture : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  void SetUp() override {
    WindowOptions options;
    options.sound = false;
    options.vsync = false;
    options.drawWorld = drawWorld;
    session = std::make_unique<WindowSession>(f.engine, options);
    ASSERT_TRUE(session->ok()) << session->error();
  }
  void TearDown() override { session.reset(); }

  /// Frames of kFrame with the pointer at (x, y), pressed or not.
  void pointer(float x, float y, bool down, int frames = 1) {
    session->injectPointer(WindowSession::Pointer{x, y, down});
    for (int i = 0; i < frames; ++i) session->frame(kFrame);
  }
  /// A full click: move there, press, release, and one frame more, at whose start the window carries
  /// out what the interface drew.
  void click(float x, float y) {
    pointer(x, y, false);
    pointer(x, y, true);
    pointer(x, y, false, 2);
  }
  Rgb at(int x, int y) {
    const std::vector<uint8_t> px = session->pixels();
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(session->width()) + static_cast<size_t>(x)) * 4;
    return {px[i], px[i + 1], px[i + 2]};
  }

  ScriptFixture f;
  std::unique_ptr<WindowSession> session;
  bool drawWorld = false;  // set by a test class whose checks read the 3-D view's pixels
};

}  // namespace cr::testing
