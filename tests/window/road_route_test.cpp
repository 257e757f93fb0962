// The way to the objective over the lanes' graph: it turns at crossings no lane point marks, takes the
// shorter way round, follows the lanes and ends at the goal, also over the shipped city; the keeper
// searches again only when the goal changes or the player leaves the way.

#include "app/window/road_route.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/lib/game_scripts.h"
#include "engine/scene_file.h"
#include "platform/packages.h"
#include "platform/scene.h"
#include "tests/support/fixture.h"

namespace cr::testing {
namespace {

float gap(GroundPoint a, GroundPoint b) { return std::hypot(a.x - b.x, a.z - b.z); }

/// Whether `p` lies on a segment of `lanes`, within `metres`.
bool onLanes(GroundPoint p, const std::vector<LanePolyline>& lanes, float metres = 0.02f) {
  for (const LanePolyline& lane : lanes) {
    std::vector<GroundPoint> line = lane.points;
    if (lane.loop && !line.empty()) line.push_back(line.front());
    if (distanceToPolyline(p, line) <= metres) return true;
  }
  return false;
}

/// Every stretch of `way` between its ends runs along one lane: its ends and its middle lie on the
/// lanes (a stretch across a block would leave its middle off them; a lane's end joins a lane it stops
/// less than half a metre short of).
void expectAlongLanes(const std::vector<GroundPoint>& way, const std::vector<LanePolyline>& lanes) {
  ASSERT_GE(way.size(), 4u);
  for (size_t i = 2; i + 1 < way.size(); ++i) {
    SCOPED_TRACE("stretch " + std::to_string(i));
    const GroundPoint a = way[i - 1], b = way[i];
    EXPECT_TRUE(onLanes(a, lanes)) << a.x << ", " << a.z;
    EXPECT_TRUE(onLanes({(a.x + b.x) / 2, (a.z + b.z) / 2}, lanes, 0.5f));
    EXPECT_TRUE(onLanes(b, lanes)) << b.x << ", " << b.z;
  }
}

// Two roads crossing at (0, 0), neither with a point there, and a dead end that stops short of the
// east-west road.
const std::vector<LanePolyline> kCross = {
    {{{-100, 0}, {100, 0}}, false},     // east-west
    {{{0, -100}, {0, 100}}, false},     // north-south
    {{{50, 80}, {50, 0.3f}}, false},    // a side street ending 0.3 m short of the east-west road
    {{{300, 300}, {320, 300}}, false},  // a stretch joined to nothing
};

TEST(RoadGraph, TurnsAtCrossingsAndEndsThatMeetALaneAndEndsAtTheGoal) {
  RoadGraph g;
  g.build(kCross);
  // From beside the north-south road to beside the side street: down to the crossing, east, then up.
  const std::vector<GroundPoint> way = g.route({-3, 60}, {53, 40});
  ASSERT_FALSE(way.empty());
  EXPECT_EQ(gap(way.front(), {-3, 60}), 0);
  EXPECT_EQ(gap(way.back(), {53, 40}), 0) << "the way ends at the goal itself";
  EXPECT_LT(gap(way[1], {0, 60}), 0.01f) << "it joins the lanes at the nearest point";
  EXPECT_LT(gap(way[way.size() - 2], {50, 40}), 0.01f) << "it leaves them at the nearest point to the goal";
  expectAlongLanes(way, kCross);
  EXPECT_NEAR(polylineMetres(way), 3 + 60 + 50 + 40 + 3, 0.5f) << "the short way: no detour";

  // Along one lane both ways, straight.
  const std::vector<GroundPoint> along = g.route({-80, 2}, {-20, -2});
  ASSERT_EQ(along.size(), 4u);
  EXPECT_NEAR(polylineMetres(along), 2 + 60 + 2, 0.01f);
  const std::vector<GroundPoint> back = g.route({-20, -2}, {-80, 2});
  EXPECT_NEAR(polylineMetres(back), 2 + 60 + 2, 0.01f);

  // A goal across a forecourt, nearer than the lanes: straight there, not round by the road.
  const std::vector<GroundPoint> across = g.route({20, 30}, {32, 35});
  ASSERT_EQ(across.size(), 2u);
  EXPECT_EQ(gap(across.back(), {32, 35}), 0);

  EXPECT_TRUE(g.route({0, 0}, {310, 302}).empty()) << "no way to a stretch joined to nothing";
  RoadGraph none;
  none.build({});
  EXPECT_TRUE(none.route({0, 0}, {10, 10}).empty());
}

TEST(RoadGraph, TakesTheShorterWayRoundALoop) {
  // A closed lane round a 100 x 20 rectangle, drawn one way only: either way round is a way.
  const std::vector<LanePolyline> ring = {{{{0, 0}, {100, 0}, {100, 20}, {0, 20}}, true}};
  RoadGraph g;
  g.build(ring);
  // From the bottom's left end to the top's left end: up the short left side (the loop's closing
  // stretch), not 100 m along, 20 m up and 100 m back.
  const std::vector<GroundPoint> way = g.route({-1, 1}, {-1, 19});
  EXPECT_NEAR(polylineMetres(way), 1 + 18 + 1, 0.5f);
  expectAlongLanes(g.route({50, -2}, {50, 22}), ring);
  EXPECT_NEAR(polylineMetres(g.route({50, -2}, {50, 22})), 2 + 50 + 20 + 50 + 2, 0.5f);
}

TEST(RoadGraph, TheShippedCitysWayToEachGoalFollowsItsLanes) {
  ScriptFixture f;
  Scene& scene = f.engine.beginScene("Gamplay");
  std::string error;
  ASSERT_TRUE(loadSceneFile(scene, CITYRUN_SCENE_DIR, "Gamplay", allComponents(), error)) << error;
  const std::vector<LanePolyline> lanes = lanePolylines(scene.componentsOf<RoadLane>());
  ASSERT_GE(lanes.size(), 4u);
  RoadGraph g;
  g.build(lanes);
  struct Case {
    const char* what;
    GroundPoint from, to;
  };
  // From the level-1 car to the pub's forecourt, across the city to the bank, and from the far
  // south-west corner to the north road's end.
  const Case cases[] = {{"car to pub", {-2.5f, -10}, {50, 50}},
                        {"to the bank", {120, -20}, {30, -80}},
                        {"corner to north road", {-480, -480}, {-14, 130}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<GroundPoint> way = g.route(c.from, c.to);
    ASSERT_FALSE(way.empty());
    EXPECT_EQ(gap(way.back(), c.to), 0);
    expectAlongLanes(way, lanes);
    // The grid's roads are 100 m apart: a way along them is never longer than the two sides of the
    // rectangle between the ends plus two blocks of detour.
    const float crow = gap(c.from, c.to);
    const float manhattan = std::fabs(c.from.x - c.to.x) + std::fabs(c.from.z - c.to.z);
    EXPECT_GE(polylineMetres(way), crow);
    EXPECT_LE(polylineMetres(way), manhattan + 200);
  }
}

TEST(RoadGraph, CrossesToARoadsFarLaneInsteadOfGoingRoundTheBlock) {
  // A road's two lanes, 8 m apart, joined only by a crossing road 60 m away.
  const std::vector<LanePolyline> road = {
      {{{-100, 4}, {100, 4}}, false}, {{{100, -4}, {-100, -4}}, false}, {{{-60, -100}, {-60, 100}}, false}};
  RoadGraph g;
  g.build(road);
  // From the pavement by the near lane to a car parked beyond the far lane: across, not 2 x 95 m round.
  const std::vector<GroundPoint> way = g.route({35, 6}, {35, -10});
  ASSERT_FALSE(way.empty());
  EXPECT_NEAR(polylineMetres(way), 16, 0.01f);
  EXPECT_EQ(gap(way.back(), {35, -10}), 0);
  // Farther along the far lane: across, then along it.
  const std::vector<GroundPoint> along = g.route({35, 6}, {-20, -8});
  ASSERT_GE(along.size(), 4u);
  EXPECT_NEAR(polylineMetres(along), 10 + 55 + 4, 0.01f);
  expectAlongLanes(along, road);
}

TEST(RouteKeeper, SearchesAgainOnlyForANewGoalOrWhenThePlayerLeavesTheWay) {
  RoadGraph g;
  g.build(kCross);
  RouteKeeper keeper;
  int pub = 0, villa = 0;  // two goals, known by their addresses
  EXPECT_TRUE(keeper.update(g, nullptr, {0, 0}, {0, 0}).empty()) << "no goal, no way";
  EXPECT_EQ(keeper.searches(), 0u);

  const std::vector<GroundPoint> first = keeper.update(g, &pub, {53, 40}, {-3, 60});
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(keeper.searches(), 1u);
  // Driving along the way, frame after frame: the same way, no search.
  for (GroundPoint p : {GroundPoint{0, 50}, GroundPoint{1, 10}, GroundPoint{20, -2}, GroundPoint{50, 30}})
    EXPECT_EQ(keeper.update(g, &pub, {53, 40}, p).size(), first.size());
  EXPECT_EQ(keeper.searches(), 1u);
  // Just within the distance that counts as leaving, still on it; beyond it, a new way from there.
  keeper.update(g, &pub, {53, 40}, {-RouteKeeper::kLeftRouteMetres + 0.5f, 20});
  EXPECT_EQ(keeper.searches(), 1u);
  const std::vector<GroundPoint> again = keeper.update(g, &pub, {53, 40}, {-80, 20});
  EXPECT_EQ(keeper.searches(), 2u);
  EXPECT_EQ(gap(again.front(), {-80, 20}), 0) << "the new way starts where the player is";
  // Another goal, or the same goal moved (a car's door driven off), is a new search.
  keeper.update(g, &villa, {53, 40}, {-80, 20});
  EXPECT_EQ(keeper.searches(), 3u);
  keeper.update(g, &villa, {53, 40 + RouteKeeper::kGoalMovedMetres - 0.5f}, {-80, 20});
  EXPECT_EQ(keeper.searches(), 3u);
  keeper.update(g, &villa, {90, 2}, {-80, 20});
  EXPECT_EQ(keeper.searches(), 4u);
  EXPECT_EQ(gap(keeper.route().back(), {90, 2}), 0);
  keeper.forget();
  EXPECT_TRUE(keeper.route().empty());
}

TEST(WayAhead, StartsAtThePlayersPlaceOnTheWayAndKeepsTheRest) {
  const std::vector<GroundPoint> way = {{0, 0}, {0, 50}, {40, 50}, {40, 90}};
  const struct {
    const char* what;
    GroundPoint player;
    std::vector<GroundPoint> ahead;
  } cases[] = {
      {"at the start", {0, 0}, way},
      {"beside the first stretch", {3, 20}, {{0, 20}, {0, 50}, {40, 50}, {40, 90}}},
      {"at a corner", {0, 50}, {{0, 50}, {40, 50}, {40, 90}}},
      {"beside the last stretch", {38, 70}, {{40, 70}, {40, 90}}},
      {"past the end", {40, 120}, {{40, 90}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<GroundPoint> ahead = wayAhead(way, c.player);
    ASSERT_EQ(ahead.size(), c.ahead.size());
    for (size_t i = 0; i < ahead.size(); ++i) EXPECT_LT(gap(ahead[i], c.ahead[i]), 1e-4f) << i;
  }
  EXPECT_TRUE(wayAhead({}, {1, 1}).empty());
}

}  // namespace
}  // namespace cr::testing
