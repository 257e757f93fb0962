// The beacon over the current objective: which objective the gathered frame marks and when, and the
// one see-through, haze-free column the batches add for it wherever it stands. No GL: the batches are
// plain lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <optional>
#include <vector>

#include "app/window/draw_batches.h"
#include "app/window/frame_view.h"
#include "director/Gamplay.h"
#include "engine/engine.h"
#include "platform/objective.h"
#include "platform/scene.h"
#include "shell/Level_Selection.h"
#include "tests/support/fixture.h"
#include "tests/support/shipped_scenes.h"
#include "tests/window/gathered.h"

namespace cr::testing {
namespace {

TEST(GoalBeacon, StandsOverTheCurrentObjectiveOnlyWhileThePlayerPlaysTowardsIt) {
  Engine engine{ScriptFixture::quietOptions()};
  useShippedScenes(engine);
  Level_Selection::LevelNO = 7;  // level 8 starts on foot, the car parked, with no opening
  ASSERT_TRUE(engine.loadNow("Gamplay"));
  Gathered gathered(engine);
  for (int i = 0; i < 3; ++i) engine.frame(1.0 / 60);
  Scene& scene = *engine.current();
  Gamplay& director = *Gamplay::instance.get();
  {
    const FrameView& game = gathered(scene);
    ASSERT_EQ(game.controlled.kind, Controlled::Kind::Hero);
    ASSERT_NE(game.goal.objective, nullptr);
    EXPECT_EQ(game.goal.objective->text, "Get into the car");
    EXPECT_TRUE(game.goal.placed);
    EXPECT_TRUE(game.render.beacon);
    // Over the car itself, whichever side the player comes from.
    const Vec3 car = director.Car->transform().position();
    EXPECT_NEAR(game.render.beaconAt.x, car.x, 1e-3);
    EXPECT_NEAR(game.render.beaconAt.z, car.z, 1e-3);
  }
  // A panel up, or the game paused: the goal stays known but no beacon is drawn.
  director.Pausepanel->setActive(true);
  EXPECT_FALSE(gathered(scene).render.beacon);
  EXPECT_NE(gathered(scene).goal.objective, nullptr);
  director.Pausepanel->setActive(false);
  engine.time().setTimeScale(0);
  EXPECT_FALSE(gathered(scene).render.beacon);
  engine.time().setTimeScale(1);
  EXPECT_TRUE(gathered(scene).render.beacon);
  // Nothing under the player's control (the story has it): no goal and no beacon.
  director.walkothings->setActive(false);
  const FrameView& story = gathered(scene);
  EXPECT_EQ(story.controlled.kind, Controlled::Kind::None);
  EXPECT_EQ(story.goal.objective, nullptr);
  EXPECT_FALSE(story.render.beacon);
  Level_Selection::LevelNO = 0;
}

/// The batches of a frame seen from (0, 2, 0) looking along +z, with a beacon at `foot` (or none).
struct Seen {
  explicit Seen(std::optional<Vec3> foot) {
    RenderFrame frame;
    frame.beacon = foot.has_value();
    if (foot) frame.beaconAt = *foot;
    const Vec3 eye{0, 2, 0};
    const glm::mat4 viewProj = glm::perspectiveLH_NO(glm::radians(60.0f), 16.0f / 9, 0.1f, 2000.0f) *
                               glm::lookAtLH(eye, eye + Vec3{0, 0, 1}, Vec3{0, 1, 0});
    Culling c;
    c.eye = eye;
    c.viewPlanes = frustumPlanes(viewProj);
    c.lightPlanes = c.viewPlanes;
    c.drawDistance = 300;
    c.smallDistance = 80;
    batches.build(frame, c, 0);
  }
  /// Every blended instance, of any shape and group.
  std::vector<Instance> blended() const {
    std::vector<Instance> out;
    for (const std::vector<Instance>& list : batches.blended) out.insert(out.end(), list.begin(), list.end());
    return out;
  }
  size_t opaque() const {
    size_t n = 0;
    for (const std::vector<Instance>& list : batches.opaque) n += list.size();
    return n;
  }
  DrawBatches batches;
};

TEST(GoalBeacon, IsOneSeeThroughHazeFreeColumnOverTheRoofsAtAnyDistanceAndCulledOutOfView) {
  EXPECT_TRUE(Seen(std::nullopt).blended().empty());
  const struct {
    const char* what;
    Vec3 foot;
    bool seen;
  } cases[] = {
      {"ahead", {0, 0, 60}, true},
      {"far beyond the draw distance", {0, 0, 1200}, true},
      {"behind the camera", {0, 0, -80}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Seen seen(c.foot);
    EXPECT_EQ(seen.opaque(), 0u) << "the beacon is never opaque";
    const std::vector<Instance> blended = seen.blended();
    if (!c.seen) {
      EXPECT_TRUE(blended.empty());
      continue;
    }
    ASSERT_EQ(blended.size(), 1u) << "one instance";
    const Instance& in = blended[0];
    EXPECT_EQ(in.emission[3], DrawBatches::kHazeFree) << "drawn without fog";
    EXPECT_GT(in.color[3], 0.1f);
    EXPECT_LT(in.color[3], 1.0f);
    // The mesh is 2 high, centred: the column stands on the goal and reaches kBeaconMetres up, higher
    // than the city's tallest building (40 m).
    const float half = in.model[5];
    EXPECT_NEAR(in.model[13] - half, c.foot.y, 1e-3);
    EXPECT_NEAR(in.model[13] + half, DrawBatches::kBeaconMetres, 1e-3);
    EXPECT_GT(DrawBatches::kBeaconMetres, 40 + 20);
    // As wide as it is near by, wider far away.
    const float width = in.model[0];
    EXPECT_NEAR(
        width, std::max(DrawBatches::kBeaconWidthMetres, DrawBatches::kBeaconWidthPerMetre * c.foot.z), 1e-3);
    EXPECT_NEAR(in.model[10], width, 1e-3);
    EXPECT_NEAR(in.model[12], c.foot.x, 1e-3);
    EXPECT_NEAR(in.model[14], c.foot.z, 1e-3);
  }
}

}  // namespace
}  // namespace cr::testing
