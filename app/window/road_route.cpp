// The lanes' graph, its shortest ways, and the way kept for the HUD's map.

#include "app/window/road_route.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

#include "platform/packages.h"
#include "platform/scene.h"

namespace cr {
namespace {

constexpr float kJoinMetres = 0.5f;  // a lane's end this near another lane meets it
constexpr float kSameMetres = 0.01f;
// A metre off the lanes (to a goal across a forecourt) counts as this many along them: a way keeps to
// the roads and leaves them where they come nearest the goal, rather than cutting across a block.
constexpr float kOffLaneWeight = 2;

float dist(GroundPoint a, GroundPoint b) { return std::hypot(a.x - b.x, a.z - b.z); }

GroundPoint lerp(GroundPoint a, GroundPoint b, float t) {
  return {a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t};
}

/// The parameter (0..1) of the point of segment a-b nearest p.
float nearestT(GroundPoint p, GroundPoint a, GroundPoint b) {
  const float sx = b.x - a.x, sz = b.z - a.z;
  const float len2 = sx * sx + sz * sz;
  if (!(len2 > 0)) return 0;
  return std::clamp(((p.x - a.x) * sx + (p.z - a.z) * sz) / len2, 0.0f, 1.0f);
}

struct Segment {
  GroundPoint a, b;
  std::vector<float> cuts;  // parameters where the segment is split, 0 and 1 included
};

/// Where segments p and q cross: their parameters, when they do (parallel ones never do).
bool crossing(const Segment& p, const Segment& q, float& tp, float& tq) {
  const float rx = p.b.x - p.a.x, rz = p.b.z - p.a.z;
  const float sx = q.b.x - q.a.x, sz = q.b.z - q.a.z;
  const float den = rx * sz - rz * sx;
  if (std::fabs(den) < 1e-9f) return false;
  const float qx = q.a.x - p.a.x, qz = q.a.z - p.a.z;
  tp = (qx * sz - qz * sx) / den;
  tq = (qx * rz - qz * rx) / den;
  return tp >= 0 && tp <= 1 && tq >= 0 && tq <= 1;
}

}  // namespace

std::vector<LanePolyline> lanePolylines(const std::vector<RoadLane*>& lanes) {
  std::vector<LanePolyline> out;
  for (const RoadLane* lane : lanes) {
    LanePolyline& line = out.emplace_back();
    line.loop = lane->loop;
    for (const Ref<Transform>& r : lane->points)
      if (const Transform* t = r.get()) line.points.push_back({t->position().x, t->position().z});
  }
  return out;
}

float distanceToPolyline(GroundPoint p, const std::vector<GroundPoint>& line) {
  if (line.empty()) return std::numeric_limits<float>::max();
  float best = dist(p, line.front());
  for (size_t i = 1; i < line.size(); ++i)
    best = std::min(best, dist(p, lerp(line[i - 1], line[i], nearestT(p, line[i - 1], line[i]))));
  return best;
}

std::vector<GroundPoint> wayAhead(const std::vector<GroundPoint>& line, GroundPoint p) {
  if (line.size() < 2) return line;
  size_t segment = 1;
  GroundPoint at = line.front();
  float best = dist(p, at);
  for (size_t i = 1; i < line.size(); ++i) {
    const GroundPoint q = lerp(line[i - 1], line[i], nearestT(p, line[i - 1], line[i]));
    if (const float m = dist(p, q); m < best) {
      best = m;
      at = q;
      segment = i;
    }
  }
  std::vector<GroundPoint> out{at};
  for (size_t i = segment; i < line.size(); ++i)
    if (dist(out.back(), line[i]) >= kSameMetres) out.push_back(line[i]);
  return out;
}

float polylineMetres(const std::vector<GroundPoint>& line) {
  float m = 0;
  for (size_t i = 1; i < line.size(); ++i) m += dist(line[i - 1], line[i]);
  return m;
}

int RoadGraph::node(GroundPoint p) {
  // Points within a few centimetres are one node: crossings found from either lane agree to that.
  for (size_t i = nodes_.size(); i-- > 0;)
    if (dist(nodes_[i], p) < 0.05f) return static_cast<int>(i);
  nodes_.push_back(p);
  adjacent_.emplace_back();
  return static_cast<int>(nodes_.size() - 1);
}

void RoadGraph::build(const std::vector<LanePolyline>& lanes) {
  nodes_.clear();
  edges_.clear();
  adjacent_.clear();
  std::vector<Segment> segments;
  for (const LanePolyline& lane : lanes) {
    const size_t n = lane.points.size();
    for (size_t i = 1; i < n; ++i) segments.push_back({lane.points[i - 1], lane.points[i], {0, 1}});
    if (lane.loop && n > 2) segments.push_back({lane.points[n - 1], lane.points[0], {0, 1}});
  }
  std::erase_if(segments, [](const Segment& s) { return dist(s.a, s.b) < kSameMetres; });
  // Crossings, and ends that stop on (or just short of) another segment.
  for (size_t i = 0; i < segments.size(); ++i)
    for (size_t j = i + 1; j < segments.size(); ++j) {
      Segment& p = segments[i];
      Segment& q = segments[j];
      float tp = 0, tq = 0;
      if (crossing(p, q, tp, tq)) {
        p.cuts.push_back(tp);
        q.cuts.push_back(tq);
        continue;
      }
      for (auto [from, to] : {std::pair{&p, &q}, std::pair{&q, &p}})
        for (GroundPoint end : {from->a, from->b}) {
          const float t = nearestT(end, to->a, to->b);
          if (dist(end, lerp(to->a, to->b, t)) < kJoinMetres) {
            to->cuts.push_back(t);
            // The end joins the point on the other segment by a short edge of its own.
            const int u = node(end), v = node(lerp(to->a, to->b, t));
            if (u != v) edges_.push_back({u, v, dist(nodes_[u], nodes_[v])});
          }
        }
    }
  for (Segment& s : segments) {
    std::sort(s.cuts.begin(), s.cuts.end());
    int previous = node(s.a);
    for (float t : s.cuts) {
      const int next = node(lerp(s.a, s.b, t));
      if (next != previous) edges_.push_back({previous, next, dist(nodes_[previous], nodes_[next])});
      previous = next;
    }
  }
  for (size_t e = 0; e < edges_.size(); ++e) {
    adjacent_[edges_[e].a].push_back({edges_[e].b, static_cast<int>(e)});
    adjacent_[edges_[e].b].push_back({edges_[e].a, static_cast<int>(e)});
  }
}

std::vector<RoadGraph::Nearest> RoadGraph::near(GroundPoint p) const {
  std::vector<Nearest> all;
  float best = std::numeric_limits<float>::max();
  for (size_t e = 0; e < edges_.size(); ++e) {
    const GroundPoint a = nodes_[edges_[e].a], b = nodes_[edges_[e].b];
    const GroundPoint at = lerp(a, b, nearestT(p, a, b));
    const float m = dist(p, at);
    best = std::min(best, m);
    all.push_back({static_cast<int>(e), at, m});
  }
  std::erase_if(all, [&](const Nearest& n) { return n.metres > best + kAttachSlackMetres; });
  return all;
}

std::vector<GroundPoint> RoadGraph::route(GroundPoint from, GroundPoint to) const {
  std::vector<GroundPoint> out;
  if (edges_.empty()) return out;
  const std::vector<Nearest> starts = near(from), ends = near(to);
  const auto closest = [](const std::vector<Nearest>& all) {
    float m = std::numeric_limits<float>::max();
    for (const Nearest& x : all) m = std::min(m, x.metres);
    return m;
  };
  // A goal nearer than the way to the lanes and back (a door across the forecourt): straight there.
  if (dist(from, to) <= closest(starts) + closest(ends)) return {from, to};
  // Dijkstra from every entry point, entering the graph at either end of its edge.
  const size_t n = nodes_.size();
  const float kFar = std::numeric_limits<float>::max();
  std::vector<float> metres(n, kFar);
  std::vector<int> previous(n, -1), entry(n, -1);  // entry: the start the chain began at
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  for (size_t k = 0; k < starts.size(); ++k)
    for (int v : {edges_[starts[k].edge].a, edges_[starts[k].edge].b}) {
      const float m = kOffLaneWeight * starts[k].metres + dist(starts[k].at, nodes_[v]);
      if (m < metres[v]) {
        metres[v] = m;
        entry[v] = static_cast<int>(k);
        open.push({m, v});
      }
    }
  while (!open.empty()) {
    const auto [m, u] = open.top();
    open.pop();
    if (m > metres[u]) continue;
    for (const Adjacent& j : adjacent_[u]) {
      const float next = m + edges_[j.edge].metres;
      if (next < metres[j.node]) {
        metres[j.node] = next;
        previous[j.node] = u;
        entry[j.node] = entry[u];
        open.push({next, j.node});
      }
    }
  }
  // Leave at whichever exit and end of its edge makes the way shortest; entry and exit on one edge
  // join straight along it.
  float total = kFar;
  int last = -1, exitAt = -1, direct = -1;
  for (size_t k = 0; k < ends.size(); ++k) {
    const Nearest& e = ends[k];
    for (int v : {edges_[e.edge].a, edges_[e.edge].b})
      if (metres[v] < kFar && metres[v] + dist(nodes_[v], e.at) + kOffLaneWeight * e.metres < total) {
        total = metres[v] + dist(nodes_[v], e.at) + kOffLaneWeight * e.metres;
        last = v;
        exitAt = static_cast<int>(k);
        direct = -1;
      }
    for (size_t j = 0; j < starts.size(); ++j)
      if (const float m = kOffLaneWeight * (starts[j].metres + e.metres) + dist(starts[j].at, e.at);
          starts[j].edge == e.edge && m < total) {
        total = m;
        exitAt = static_cast<int>(k);
        direct = static_cast<int>(j);
      }
  }
  if (exitAt < 0) return out;
  auto push = [&](GroundPoint p) {
    if (out.empty() || dist(out.back(), p) >= kSameMetres) out.push_back(p);
  };
  push(from);
  if (direct >= 0) {
    push(starts[direct].at);
  } else {
    std::vector<int> chain;
    for (int v = last; v >= 0; v = previous[v]) chain.push_back(v);
    push(starts[entry[chain.back()]].at);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) push(nodes_[*it]);
  }
  push(ends[exitAt].at);
  push(to);
  return out;
}

const std::vector<GroundPoint>& RouteKeeper::update(const RoadGraph& graph, const void* goal,
                                                    GroundPoint place, GroundPoint player) {
  if (!goal) {
    forget();
    return route_;
  }
  const bool another = goal != goal_ || dist(place, place_) > kGoalMovedMetres;
  const bool left = !route_.empty() && distanceToPolyline(player, route_) > kLeftRouteMetres;
  if (another || left) {
    goal_ = goal;
    place_ = place;
    route_ = graph.route(player, place);
    ++searches_;
  }
  return route_;
}

void RouteKeeper::forget() {
  goal_ = nullptr;
  route_.clear();
}

}  // namespace cr
