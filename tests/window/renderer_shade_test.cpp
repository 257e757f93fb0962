// The full-screen shade of the 3-D view: the same picture as a rectangle of that colour blended over it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "app/window/draw_list.h"
#include "app/window/gfx/daylight.h"
#include "app/window/gfx/gl.h"
#include "app/window/gfx/quality.h"
#include "app/window/renderer.h"
#include "platform/render.h"
#include "tests/window/gathered.h"
#include "tests/window/window_fixture.h"

namespace cr::testing {
namespace {

// The same two numbers size the buffers, the picture asked of the renderer and the read-back, so
// they have to change together.
constexpr int kWidth = 480, kHeight = 270;

/// An offscreen image of kWidth x kHeight with depth, bound while it lives.
class Target {
 public:
  // Buffer 0 holds colour and buffer 1 depth, which lets solid shapes hide one another whatever
  // order they are drawn in. The framebuffer is left bound.
  Target() {
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(2, buffers_);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers_[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers_[1]);
  }
  // Needs the window's GL context to be alive still: a Target local to a test body is gone before
  // the fixture's TearDown runs.
  ~Target() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(2, buffers_);
    glDeleteFramebuffers(1, &framebuffer_);
  }
  // A copy would delete the same GL names a second time.
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  // Gives four bytes per pixel, bottom row first. A row is 480 * 4 = 1920 bytes, a multiple of
  // GL's default packing alignment of 4, so no padding falls between rows.
  std::vector<uint8_t> read() const {
    std::vector<uint8_t> px(static_cast<size_t>(kWidth) * kHeight * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
  }
  void bind() const { glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_); }

 private:
  GLuint framebuffer_ = 0;
  GLuint buffers_[2] = {0, 0};
};

class ShadeTest : public WindowFixture {
 protected:
  // The running number keeps the object names apart: "plane1", then "box2".
  Renderer& shape(const std::string& kind, Vec3 at, Color color, const std::string& surface = "") {
    Renderer& r = f.add<Renderer>(kind + std::to_string(++count_));
    r.shape = kind;
    r.surface = surface;
    r.material->setMainColor(color);
    r.transform().setLocalPosition(at);
    r.transform().setLocalScale({3, 3, 3});
    return r;
  }
  // The target is bound before the renderer runs, so that the picture lands where read() looks for
  // it.
  std::vector<uint8_t> draw(RenderFrame& frame, const Target& target) {
    target.bind();
    session->renderer().draw(frame, kWidth, kHeight);
    return target.read();
  }
  int count_ = 0;
};

TEST_F(ShadeTest, AShadedDrawEqualsTheShadeBlendedOverAPlainOne) {
  // Looking towards the low sun at dusk: the sun's disc and glow, the sky, plain and textured shapes, a
  // facade with windows, a see-through sphere in front of them and the textured ground.
  const Vec3 toSun = gfx::daylightFor(gfx::TimeOfDay::Dusk).toSun;
  // The sun's direction flattened onto the ground. `side` is at right angles to it, since x * z -
  // z * x = 0, and points to the viewer's right.
  const Vec3 ahead = glm::normalize(Vec3{toSun.x, 0, toSun.z});
  const Vec3 side{ahead.z, 0, -ahead.x};
  Renderer& ground = shape("plane", {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1}, "asphalt");
  ground.transform().setLocalScale({200, 1, 200});
  shape("box", ahead * 20.0f + side * 4.0f + Vec3{0, 1.5f, 0}, {0.9f, 0.2f, 0.1f, 1});
  shape("box", ahead * 24.0f - side * 5.0f + Vec3{0, 3, 0}, {0.7f, 0.7f, 0.6f, 1}, "brick")
      .transform()
      .setLocalScale({6, 6, 6});
  shape("sphere", ahead * 12.0f + Vec3{0, 1.5f, 0}, {0.2f, 0.4f, 1.0f, 0.5f});
  f.start();
  RenderFrame frame;
  frame.view.position = Vec3{0, 2, 0};
  // Adding 0.3 of the level direction tips the view a little below the sun, towards the shapes on
  // the ground.
  frame.view.rotation = glm::quatLookAtLH(glm::normalize(toSun + ahead * 0.3f), kUp);
  frame.sceneToken = &f.scene();
  Gathered gathered(f.engine);
  frame.items = gathered(f.scene()).render.items;
  ASSERT_EQ(frame.items.size(), 4u);
  Target target;

  struct Case {
    gfx::TimeOfDay time;
    int quality;
    ScreenShade shade;
  };
  // Black only darkens and white only lightens; the reddish shade weighs the three channels
  // differently, so mixed-up channels would show.
  const Case cases[] = {{gfx::TimeOfDay::Dusk, 0, {0, 0, 0, 0.25f}},
                        {gfx::TimeOfDay::Dusk, 0, {0.8f, 0.2f, 0.1f, 0.5f}},
                        {gfx::TimeOfDay::Dusk, gfx::AdaptiveQuality::kSteps - 1, {0, 0, 0, 0.25f}},
                        {gfx::TimeOfDay::Night, 0, {0, 0, 0, 0.25f}},
                        {gfx::TimeOfDay::Midday, 3, {1, 1, 1, 0.75f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(gfx::timeOfDayName(c.time)) + " at step " + std::to_string(c.quality) +
                 ", shade alpha " + std::to_string(c.shade.a));
    session->renderer().setTimeOfDay(c.time);
    // Locked, both draws of a case use the same step and differ in the shade alone.
    session->renderer().quality().lock(c.quality);
    frame.shade = {};
    const std::vector<uint8_t> plain = draw(frame, target);
    frame.shade = c.shade;
    const std::vector<uint8_t> shaded = draw(frame, target);
    ASSERT_EQ(plain.size(), shaded.size());
    // The picture is not flat: the sun (by day and dusk) is near white, shapes and sky differ.
    int lo = 255, hi = 0, worst = 0;
    for (size_t i = 0; i < plain.size(); i += 4)
      for (size_t k = 0; k < 3; ++k) {
        lo = std::min<int>(lo, plain[i + k]);
        hi = std::max<int>(hi, plain[i + k]);
        const float shade = k == 0 ? c.shade.r : (k == 1 ? c.shade.g : c.shade.b);
        // A plain 200 under black at alpha 0.25 becomes 200 * 0.75 = 150; under red 0.8 at alpha
        // 0.5 it becomes 100 + 102 = 202.
        const float blended = static_cast<float>(plain[i + k]) * (1 - c.shade.a) + shade * 255 * c.shade.a;
        worst = std::max(worst, static_cast<int>(std::lround(std::fabs(blended - shaded[i + k]))));
      }
    EXPECT_GT(hi - lo, 100);
    if (c.time != gfx::TimeOfDay::Night) {
      EXPECT_GT(hi, 240);
    }
    // Two levels of 255 leave room for rounding, as the plain value was already cut to 8 bits
    // before it is blended here.
    EXPECT_LE(worst, 2);
  }
  session->renderer().setTimeOfDay(std::nullopt);
}

}  // namespace
}  // namespace cr::testing
