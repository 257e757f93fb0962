// The shipped city as the generator lays it out: paint on the roads, pavements beside them, a facade on
// every building, and street furniture and the places' decor clear of every route the story drives or
// walks, of the pedestrians' walking lines and of the story's places. Only the ground, the buildings and
// the barrier are solid.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/lib/game_scripts.h"
#include "engine/scene_file.h"
#include "platform/packages.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "props/EnableRagdolls.h"
#include "tests/support/fixture.h"

namespace cr::testing {
namespace {

// The margins the layout keeps; the generator (tools/generate_city.py) keeps the same ones.
constexpr float kRouteMargin = 4.0f;     // autopilot routes to anything standing on the ground
constexpr float kPlaceMargin = 4.0f;     // story places to street furniture
constexpr float kWalkMargin = 1.2f;      // pedestrians' walking lines to street furniture
constexpr float kLaneMargin = 4.0f;      // traffic lanes' lines to street furniture
constexpr float kOverhead = 2.6f;        // a part whose bottom is this high is walked and driven under
constexpr float kPavementTop = 0.15f;    // raised pavements are drawn only: at most this high
constexpr float kFurnitureStrip = 2.4f;  // furniture stands within this of the kerb, the rest is walked on
constexpr size_t kRendererBudget = 4000;

struct Rect {
  float x0, x1, z0, z1;
  bool overlaps(const Rect& o, float by = 0) const {
    return x0 < o.x1 + by && o.x0 < x1 + by && z0 < o.z1 + by && o.z0 < z1 + by;
  }
  bool contains(const Rect& o, float slack = 0.01f) const {
    return o.x0 >= x0 - slack && o.x1 <= x1 + slack && o.z0 >= z0 - slack && o.z1 <= z1 + slack;
  }
};

struct Segment {
  glm::vec2 a, b;
  std::string what;
};

float pointRect(glm::vec2 p, const Rect& r) {
  return std::hypot(std::max({r.x0 - p.x, 0.0f, p.x - r.x1}), std::max({r.z0 - p.y, 0.0f, p.y - r.z1}));
}

float pointSegment(glm::vec2 p, const Segment& s) {
  const glm::vec2 v = s.b - s.a;
  const float n = glm::dot(v, v);
  const float t = n == 0 ? 0 : std::clamp(glm::dot(p - s.a, v) / n, 0.0f, 1.0f);
  return glm::length(p - s.a - v * t);
}

float rectRect(const Rect& a, const Rect& b) {
  return std::hypot(std::max({b.x0 - a.x1, 0.0f, a.x0 - b.x1}), std::max({b.z0 - a.z1, 0.0f, a.z0 - b.z1}));
}

// Distance between a rectangle and a segment: 0 when the segment crosses it.
float rectSegment(const Rect& r, const Segment& s) {
  const auto crosses = [&]() {
    // Clip the segment to the rectangle (Liang-Barsky).
    float t0 = 0, t1 = 1;
    const glm::vec2 d = s.b - s.a;
    const float p[4] = {-d.x, d.x, -d.y, d.y};
    const float q[4] = {s.a.x - r.x0, r.x1 - s.a.x, s.a.y - r.z0, r.z1 - s.a.y};
    for (int k = 0; k < 4; ++k) {
      if (p[k] == 0) {
        if (q[k] < 0) return false;
        continue;
      }
      const float t = q[k] / p[k];
      if (p[k] < 0)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
    }
    return t0 <= t1;
  };
  if (crosses()) return 0;
  float best = std::min(pointRect(s.a, r), pointRect(s.b, r));
  for (glm::vec2 c : {glm::vec2{r.x0, r.z0}, {r.x0, r.z1}, {r.x1, r.z0}, {r.x1, r.z1}})
    best = std::min(best, pointSegment(c, s));
  return best;
}

// One drawn shape of the city.
struct Part {
  std::string path;
  std::string group;  // the child of "City" it is under: "Roads", "Furniture", ...
  std::string surface;
  std::string shape;
  Vec3 centre, size;  // size: the world box the shape fills
  bool solid = false;
  Vec3 colliderCentre{0, 0, 0}, colliderHalf{0, 0, 0};  // its collider's world box, when solid
  Rect footprint() const {
    return {centre.x - size.x / 2, centre.x + size.x / 2, centre.z - size.z / 2, centre.z + size.z / 2};
  }
  float bottom() const { return centre.y - size.y / 2; }
  float top() const { return centre.y + size.y / 2; }
};

class ShippedCity : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fixture = new ScriptFixture();
    std::string error;
    Scene& scene = fixture->engine.beginScene("Gamplay");
    ASSERT_TRUE(loadSceneFile(scene, CITYRUN_SCENE_DIR, "Gamplay", allComponents(), error)) << error;
    scene.visit([&](GameObject& o) {
      const std::string path = o.path();
      const bool inCity = path.rfind("City/", 0) == 0;
      const Vec3 p = o.transform().position(), s = o.transform().lossyScale();
      if (inCity) {
        const Renderer* r = o.getComponent<Renderer>();
        if (!r && !o.getComponent<Collider>() && !o.getComponent<RoadLane>()) return;
        Part part;
        part.path = path;
        part.group = path.substr(5, path.find('/', 5) - 5);
        part.surface = r ? r->surface : "";
        part.shape = r ? r->shape : "";
        part.centre = p;
        // Unit box and sphere are 1 across; the unit cylinder is 1 across and 2 tall; a plane is flat.
        const float tall = part.shape == "cylinder" || part.shape == "capsule" ? 2
                           : part.shape == "plane"                             ? 0
                                                                               : 1;
        part.size = glm::abs(s) * Vec3(1, tall, 1);
        if (const Collider* c = o.getComponent<Collider>()) {
          part.solid = true;
          part.colliderCentre = c->worldCenter();
          part.colliderHalf = c->worldHalfExtents();
        }
        parts->push_back(part);
        if (const RoadLane* lane = o.getComponent<RoadLane>())
          for (size_t k = 1; k < lane->points.size(); ++k) {
            const Vec3 a = lane->points[k - 1]->position(), b = lane->points[k]->position();
            lanes->push_back({{a.x, a.z}, {b.x, b.z}, path});
          }
        return;
      }
      if (const EnableRagdolls* walker = o.getComponent<EnableRagdolls>()) {
        const Vec3 f = o.transform().forward();
        walks->push_back(
            {{p.x, p.z},
             {p.x + f.x * (walker->distanceToMove + 0.5f), p.z + f.z * (walker->distanceToMove + 0.5f)},
             path});
      }
      // Every other object is a story place: its point, or its extent when it is drawn or solid (the
      // extent's bounding square when it is turned).
      const bool extent = o.getComponent<Renderer>() || o.getComponent<Collider>();
      const Quat q = o.transform().rotation();
      const bool turned = std::abs(std::abs(q.w) - 1) > 1e-4f;
      const float hx = !extent ? 0 : turned ? glm::length(glm::vec2(s.x, s.z)) / 2 : std::abs(s.x) / 2;
      const float hz = !extent ? 0 : turned ? hx : std::abs(s.z) / 2;
      places->push_back({{p.x - hx, p.x + hx, p.z - hz, p.z + hz}, path});
    });
    // The autopilot's routes: straight lines between its consecutive points, level by level.
    std::ifstream in(std::string(CITYRUN_SCENE_DIR) + "/gamplay/autopilot.json");
    const nlohmann::json doc = nlohmann::json::parse(in);
    for (const auto& level : doc["objects"][0]["children"]) {
      std::vector<std::pair<glm::vec2, std::string>> points;
      for (const auto& step : level["children"])
        if (step.contains("position"))
          points.push_back({{step["position"][0].get<float>(), step["position"][2].get<float>()},
                            level["name"].get<std::string>() + "/" + step["name"].get<std::string>()});
      for (size_t k = 1; k < points.size(); ++k)
        routes->push_back({points[k - 1].first, points[k].first, points[k].second});
    }
  }
  static void TearDownTestSuite() {
    delete fixture;
    fixture = nullptr;
  }

  static std::vector<const Part*> in(const std::string& group) {
    std::vector<const Part*> out;
    for (const Part& p : *parts)
      if (p.group == group) out.push_back(&p);
    return out;
  }
  static std::vector<Rect> roadStrips() {
    std::vector<Rect> out;
    for (const Part* p : in("Roads")) out.push_back(p->footprint());
    return out;
  }

  struct Place {
    Rect rect;
    std::string path;
  };
  static inline ScriptFixture* fixture = nullptr;
  static inline auto* parts = new std::vector<Part>();
  static inline auto* places = new std::vector<Place>();
  static inline auto* routes = new std::vector<Segment>();
  static inline auto* walks = new std::vector<Segment>();
  static inline auto* lanes = new std::vector<Segment>();
};

TEST_F(ShippedCity, TheGroundBuildingsBarrierAndTheFurnituresStemsAreSolidAndThePavementsAreLow) {
  ASSERT_FALSE(parts->empty());
  const std::set<std::string> solidGroups = {"Ground", "Buildings", "Barrier"};
  size_t renderers = 0;
  for (const Part& p : *parts) {
    renderers += !p.shape.empty();
    if (p.group == "Furniture") {
      // What stands on the ground is solid: lamp poles, tree trunks, the benches' base and back, each
      // collider the box the shape fills; crowns, arms, heads and seats are drawn only.
      const bool stem = p.path.ends_with("Pole") || p.path.ends_with("Trunk") || p.path.ends_with("Base") ||
                        p.path.ends_with("Back");
      EXPECT_EQ(p.solid, stem) << p.path;
      if (p.solid) {
        EXPECT_LT(glm::length(p.colliderCentre - p.centre), 1e-3f) << p.path;
        EXPECT_LT(glm::length(p.colliderHalf * 2.0f - p.size), 1e-3f) << p.path;
        EXPECT_LE(std::min(p.size.x, p.size.z), 0.4f) << p.path << " is thin";
      }
      continue;
    }
    EXPECT_TRUE(!p.solid || solidGroups.count(p.group)) << p.path << " has a collider";
  }
  for (const Part* p : in("Pavements")) {
    EXPECT_LE(p->top(), kPavementTop) << p->path;
    EXPECT_NEAR(p->bottom(), 0, 1e-3f) << p->path << " stands on the ground";
  }
  EXPECT_FALSE(in("Pavements").empty());
  EXPECT_LE(renderers, kRendererBudget) << "the renderer draws every one of them each frame";
  for (const Part* g : in("Ground")) EXPECT_EQ(g->surface, "grass") << g->path;
  for (const Part* r : in("Roads")) EXPECT_EQ(r->surface, "asphalt") << r->path;
}

TEST_F(ShippedCity, EveryBuildingKeepsItsColliderAndHasAFacadeAndARoofEdge) {
  const auto buildings = in("Buildings");
  ASSERT_FALSE(buildings.empty());
  std::map<std::string, int> bySurface;
  std::set<int> heights;
  const auto fronts = in("Facades");
  for (const Part* b : buildings) {
    EXPECT_TRUE(b->solid) << b->path;
    EXPECT_TRUE(b->surface == "brick" || b->surface == "plaster" || b->surface == "office")
        << b->path << " is made of \"" << b->surface << "\"";
    ++bySurface[b->surface];
    heights.insert(static_cast<int>(std::lround(b->size.y)));
    // Its cornice: a part over its roof, a little wider than the building.
    const bool roofed = std::any_of(fronts.begin(), fronts.end(), [&](const Part* f) {
      return std::abs(f->bottom() - b->top()) < 0.05f && f->footprint().contains(b->footprint()) &&
             f->size.x < b->size.x + 2;
    });
    EXPECT_TRUE(roofed) << b->path << " has no roof edge";
  }
  EXPECT_EQ(bySurface.size(), 3u) << "brick, plaster and office facades";
  EXPECT_GE(heights.size(), 4u) << "varied heights";
  // Doors and shop fronts stand against a building's face, never in the street.
  const auto strips = roadStrips();
  for (const Part* f : fronts)
    for (const Rect& road : strips) EXPECT_FALSE(f->footprint().overlaps(road)) << f->path << " is on a road";
}

TEST_F(ShippedCity, PaintLiesOnTheRoadsWithEdgeLinesACentreLineAndCrossings) {
  const auto strips = roadStrips();
  const auto paint = in("Markings");
  ASSERT_FALSE(paint.empty());
  float roadTop = 0;
  for (const Part* r : in("Roads")) roadTop = std::max(roadTop, r->top());
  for (const Part* m : paint) {
    EXPECT_EQ(m->surface, "marking") << m->path;
    EXPECT_TRUE(
        std::any_of(strips.begin(), strips.end(), [&](const Rect& r) { return r.contains(m->footprint()); }))
        << m->path << " is not on a road";
    EXPECT_GE(m->bottom(), roadTop - 1e-4f) << m->path << " sinks into the asphalt";
    EXPECT_LE(m->top(), 0.06f) << m->path;
  }
  // Every stretch of road between two junctions: a dashed centre line, and where it has kerb stones (the
  // streets the story uses) two solid edge lines.
  std::vector<float> roadX, roadZ;  // the x roads' z, the z roads' x
  for (const Part* r : in("Roads"))
    (r->size.x > r->size.z ? roadX : roadZ).push_back(r->size.x > r->size.z ? r->centre.z : r->centre.x);
  std::sort(roadX.begin(), roadX.end());
  std::sort(roadZ.begin(), roadZ.end());
  ASSERT_GE(roadX.size(), 2u);
  ASSERT_EQ(roadX, roadZ) << "a square grid";
  const float width =
      in("Roads")[0]->size.x < in("Roads")[0]->size.z ? in("Roads")[0]->size.x : in("Roads")[0]->size.z;
  int crossings = 0, edged = 0;
  for (int axis = 0; axis < 2; ++axis)
    for (float c : roadX)
      for (size_t j = 0; j + 1 < roadX.size(); ++j) {
        const float a = roadX[j] + width / 2, b = roadX[j + 1] - width / 2;
        int edges = 0, dashes = 0, kerbs = 0;
        for (const Part* k : in("Pavements")) {
          const float along = axis == 0 ? k->centre.x : k->centre.z,
                      across = (axis == 0 ? k->centre.z : k->centre.x) - c;
          kerbs +=
              k->surface.empty() && along > a && along < b && std::abs(std::abs(across) - width / 2) < 0.5f;
        }
        for (const Part* m : paint) {
          const float along = axis == 0 ? m->centre.x : m->centre.z,
                      across = (axis == 0 ? m->centre.z : m->centre.x) - c;
          const float length = axis == 0 ? m->size.x : m->size.z, thick = axis == 0 ? m->size.z : m->size.x;
          if (along < a || along > b || std::abs(across) > width / 2 || thick > 0.3f) continue;
          if (length > 0.8f * (b - a) && std::abs(across) > width / 2 - 1.5f) ++edges;
          if (length < 5 && std::abs(across) < 0.2f) ++dashes;
        }
        SCOPED_TRACE(::testing::Message()
                     << (axis == 0 ? "x" : "z") << " road at " << c << ", " << a << ".." << b);
        EXPECT_EQ(edges, kerbs > 0 ? 2 : 0);
        EXPECT_GE(dashes, 3);
        edged += edges == 2;
      }
  // Crossings: stripes across the arms of a junction, each arm striped over most of the road's width.
  for (float x : roadZ)
    for (float z : roadX) {
      int arms = 0;
      for (glm::vec2 dir : {glm::vec2{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        float lo = 1e9f, hi = -1e9f;
        for (const Part* m : paint) {
          const glm::vec2 d{m->centre.x - x, m->centre.z - z};
          const float along = glm::dot(d, dir), across = dir.x != 0 ? d.y : d.x;
          if (along > width / 2 && along < width / 2 + 6 && (dir.x != 0 ? m->size.x : m->size.z) < 5) {
            lo = std::min(lo, across);
            hi = std::max(hi, across);
          }
        }
        arms += hi - lo > width * 0.6f;
      }
      if (arms == 4) ++crossings;
    }
  EXPECT_GE(crossings, 4) << "junctions with a crossing on every arm";
  EXPECT_GE(edged, 20) << "stretches with edge lines";
}

TEST_F(ShippedCity, FurnitureStandsOnThePavementsKerbSideClearOfLanesRoutesPlacesAndWalkingLines) {
  const auto strips = roadStrips();
  const auto paving = in("Pavements");
  const auto furniture = in("Furniture");
  std::map<std::string, int> kinds;
  for (const Part* p : furniture) {
    // One piece of each kind by the part it stands on.
    for (const char* stem : {"Pole", "Trunk", "Seat"})
      if (p->path.size() > 4 && p->path.ends_with(stem)) ++kinds[stem];
    if (p->bottom() >= kOverhead) continue;  // a lamp's arm and head, a tree's crown: walked under
    SCOPED_TRACE(p->path);
    const Rect f = p->footprint();
    for (const Rect& road : strips) EXPECT_FALSE(f.overlaps(road)) << "stands on a road";
    const bool paved = std::any_of(paving.begin(), paving.end(),
                                   [&](const Part* pv) { return pv->footprint().contains(f); });
    EXPECT_TRUE(paved) << "stands off the pavements";
    float toKerb = 1e9f;
    for (const Rect& road : strips) toKerb = std::min(toKerb, rectRect(road, f));
    EXPECT_LE(toKerb, kFurnitureStrip) << "in the walking line";
    for (const Segment& s : *routes)
      EXPECT_GE(rectSegment(f, s), kRouteMargin) << "near the route to " << s.what;
    for (const Segment& s : *lanes) EXPECT_GE(rectSegment(f, s), kLaneMargin) << "near the lane " << s.what;
    for (const Segment& s : *walks)
      EXPECT_GE(rectSegment(f, s), kWalkMargin) << "near the walking line of " << s.what;
    for (const Place& pl : *places) EXPECT_GE(rectRect(f, pl.rect), kPlaceMargin) << "near " << pl.path;
  }
  EXPECT_GT(kinds["Pole"], 20) << "lamps";
  EXPECT_GT(kinds["Trunk"], 20) << "trees";
  EXPECT_GT(kinds["Seat"], 5) << "benches";
  EXPECT_GT(lanes->size(), 40u) << "the traffic lanes were read";
}

TEST_F(ShippedCity, ThePlacesDecorStandsClearOfEveryRouteAndOfTheStoryObjectsAroundIt) {
  const auto decor = in("Landmarks");
  ASSERT_FALSE(decor.empty());
  for (const Part* p : decor) {
    if (p->bottom() >= kOverhead) continue;
    for (const Segment& s : *routes)
      EXPECT_GE(rectSegment(p->footprint(), s), kRouteMargin) << p->path << " near the route to " << s.what;
    // A door, a marker, a prop or a camera's point: not buried in a wall or a hedge.
    for (const Place& pl : *places) {
      if (pl.rect.x0 != pl.rect.x1 || pl.rect.z0 != pl.rect.z1) continue;
      EXPECT_GE(rectRect(p->footprint(), pl.rect), 1.0f) << p->path << " on " << pl.path;
    }
  }
}

// The margin checks themselves, on a small made-up layout: a lamp beside a route, on it, and across it.
TEST(CityLayoutGeometry, ARouteCrossingOrPassingNearAPartIsMeasuredFromItsNearestEdge) {
  const Rect lamp{10, 10.2f, 0, 0.2f};
  struct Case {
    const char* what;
    Segment route;
    float distance;
  };
  const Case cases[] = {
      {"alongside, 3 m off", {{7, -20}, {7, 20}, ""}, 3},
      {"crossing it", {{0, 0.1f}, {20, 0.1f}, ""}, 0},
      {"ending short of it", {{0, 0.1f}, {6, 0.1f}, ""}, 4},
      {"passing its corner diagonally", {{7, 3.2f}, {13.2f, -3}, ""}, 0},
      {"a single point", {{10.1f, 5.2f}, {10.1f, 5.2f}, ""}, 5},
  };
  for (const Case& c : cases) EXPECT_NEAR(rectSegment(lamp, c.route), c.distance, 1e-3f) << c.what;
}

}  // namespace
}  // namespace cr::testing
