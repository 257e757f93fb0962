#pragma once
// The way along the city's lanes from the player to the current objective, for the HUD's map.
//
// Index: RoadGraph (the lanes as one graph; shortest ways over it) · RouteKeeper (keeps one way and
// finds it again only when the player leaves it or the goal moves)
//
// Everything is on the ground plane (world x, z; metres) and plain data: no scene and no GL, so the
// graph and the keeper are tested on their own. lanePolylines() reads a scene's RoadLane components
// into that data.

#include <cstddef>
#include <vector>

namespace cr {

class RoadLane;

/// A point on the ground: world x and z, metres.
struct GroundPoint {
  float x = 0, z = 0;
};

/// One lane as a polyline on the ground; `loop` joins its last point back to its first.
struct LanePolyline {
  std::vector<GroundPoint> points;
  bool loop = false;
};

/// The ground polylines of `lanes` (their points' positions now; missing points left out).
std::vector<LanePolyline> lanePolylines(const std::vector<RoadLane*>& lanes);

/// The lanes of a scene as one undirected graph: every lane point is a node, and so is every place
/// where two lanes cross or a lane's end meets another lane, so that ways turn at crossings. Lanes are
/// used in both directions (a way on foot, or a car turned round). Valid until build() is called again;
/// build once per scene (the lanes do not move): the crossing search is quadratic in the segments.
class RoadGraph {
 public:
  /// Gathers `lanes` into the graph, dropping any graph built before.
  void build(const std::vector<LanePolyline>& lanes);

  /// A way may join the lanes at any lane up to this much farther than the nearest one, metres (the
  /// two lanes of a road are 8 m apart: crossing to the far one is no detour round the block).
  static constexpr float kAttachSlackMetres = 10;

  /// The shortest way from `from` to `to`: `from`, the point where it joins the lanes, the nodes
  /// passed, the point where it leaves them, then `to` (points closer than a centimetre to the one
  /// before are left out). It joins and leaves at the nearest point of any lane within
  /// kAttachSlackMetres of the nearest, the way to and from the lanes counted in at twice its length
  /// (the way keeps to the roads rather than cut across a block). Just `from` and `to`
  /// when the goal is no farther than the way to the nearest lanes and back from them. Empty when the
  /// graph has no segments or no way joins the two.
  std::vector<GroundPoint> route(GroundPoint from, GroundPoint to) const;

  size_t nodeCount() const { return nodes_.size(); }
  size_t edgeCount() const { return edges_.size(); }
  bool empty() const { return edges_.empty(); }

 private:
  struct Edge {
    int a, b;
    float metres;
  };
  struct Adjacent {
    int node, edge;
  };
  /// A point where a way may join or leave the graph: on edge `edge`, `metres` from the place.
  struct Nearest {
    int edge = -1;
    GroundPoint at;
    float metres = 0;
  };
  /// The points of every edge nearest `p` that are at most kAttachSlackMetres farther from it than the
  /// nearest of all: the lanes on either side of a road, so that a way may cross it.
  std::vector<Nearest> near(GroundPoint p) const;
  int node(GroundPoint p);

  std::vector<GroundPoint> nodes_;
  std::vector<Edge> edges_;
  std::vector<std::vector<Adjacent>> adjacent_;  // by node
};

/// Ground distance (metres) from `p` to the polyline `line`; a large number when it has no points.
float distanceToPolyline(GroundPoint p, const std::vector<GroundPoint>& line);

/// What is left of the way `line` for a player at `p`: the point of the line nearest `p`, then the rest
/// of the line after it (empty for an empty line).
std::vector<GroundPoint> wayAhead(const std::vector<GroundPoint>& line, GroundPoint p);

/// Length of a polyline, metres.
float polylineMetres(const std::vector<GroundPoint>& line);

/// Keeps the way to one goal: update() finds it again only when the goal is another (`goal` compares as
/// an identity, never read), the goal's place moved more than kGoalMovedMetres, or the player stands
/// more than kLeftRouteMetres from the way kept. Valid for the window's life; forget() on a new scene.
class RouteKeeper {
 public:
  static constexpr float kLeftRouteMetres = 16;  // a car or walker this far from the way has left it
  static constexpr float kGoalMovedMetres = 4;   // a goal that moved this far (a car's door) is another

  /// The way from `player` to `place` of `goal` over `graph`; empty when there is no goal (nullptr).
  const std::vector<GroundPoint>& update(const RoadGraph& graph, const void* goal, GroundPoint place,
                                         GroundPoint player);
  void forget();
  /// How many times update() searched the graph, for tests.
  size_t searches() const { return searches_; }
  const std::vector<GroundPoint>& route() const { return route_; }

 private:
  const void* goal_ = nullptr;
  GroundPoint place_;
  std::vector<GroundPoint> route_;
  size_t searches_ = 0;
};

}  // namespace cr
