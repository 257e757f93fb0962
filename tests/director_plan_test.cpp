// The director's level plan against the story's timings: each row opens its level with the root the
// story names for it, for the story's length of that root, and every length names a root the director
// holds.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "director/level_plan.h"
#include "director/story_timings.h"
#include "tests/director_fixture.h"

namespace cr::testing {
namespace {

const story::CutsceneLength* lengthOf(std::string_view root) {
  for (const story::CutsceneLength& c : story::kCutsceneLengths)
    if (c.root == root) return &c;
  return nullptr;
}

class PlanRow : public ::testing::TestWithParam<int> {};

TEST_P(PlanRow, OpensWithTheStorysRootForTheStorysLength) {
  const int L = GetParam();
  const level_plan::Row& row = level_plan::kPlan[L];
  const std::string_view opening = story::kOpenings[L];
  DirectorScene s(L);
  // The car children that levels 6 and 10 switch on as their openings end.
  for (const auto& [car, count] : {std::pair{"Zemrada", 3}, std::pair{"quenzarcar", 2}})
    for (int k = 0; k < count; ++k) s.f.object(std::string(car) + " child " + std::to_string(k), &s.obj(car));
  s.f.start();
  if (opening.empty()) {
    EXPECT_EQ(row.opening.sequence, nullptr) << "the story gives this level no opening";
    EXPECT_EQ(row.opening.root, nullptr);
    EXPECT_EQ(s.g.runningSequences(), 0u);
    return;
  }
  ASSERT_NE(row.opening.sequence, nullptr) << "the story opens this level with " << opening;
  ASSERT_NE(row.opening.root, nullptr);
  const Ref<GameObject>& root = s.g.*row.opening.root;
  ASSERT_NE(root.name(), nullptr);
  EXPECT_EQ(std::string(root.name()), "Gamplay." + std::string(opening));
  const story::CutsceneLength* length = lengthOf(opening);
  ASSERT_NE(length, nullptr) << opening << " has no length";
  EXPECT_EQ(row.opening.seconds, length->seconds);

  // The set-up starts the row's opening, which keeps the root on for exactly that long.
  EXPECT_EQ(s.g.runningSequences(), 1u);
  EXPECT_TRUE(root->activeSelf());
  s.f.frames(static_cast<int>(std::llround(length->seconds * 60)) - 1);
  EXPECT_TRUE(root->activeSelf()) << "a frame before its end";
  s.f.frames(2);
  EXPECT_FALSE(root->activeSelf()) << "a frame after its end";
  EXPECT_EQ(s.f.errors(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, PlanRow, ::testing::Range(0, 10),
                         [](const auto& p) { return "L" + std::to_string(p.param); });

TEST(StoryTimings, EveryLengthNamesOneRootOfTheDirectorAndEveryOpeningHasALength) {
  DirectorScene s(0);
  for (const story::CutsceneLength& c : story::kCutsceneLengths) {
    SCOPED_TRACE(std::string(c.root));
    EXPECT_NO_THROW(s.obj(c.root)) << "no such field of the director";
    EXPECT_EQ(lengthOf(c.root), &c) << "listed twice";
    EXPECT_GT(c.seconds, 0);
  }
  for (std::string_view opening : story::kOpenings) {
    if (!opening.empty()) {
      EXPECT_NE(lengthOf(opening), nullptr) << opening;
    }
  }
}

}  // namespace
}  // namespace cr::testing
