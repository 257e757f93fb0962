#pragma once
// The heads-up display of play, drawn with Dear ImGui over the scene: the speed in km/h while driving,
// a small map of the roads around the player with the place of the current objective, and the
// objective line. Its three plates sit in rects of the 1280 x 720 reference screen that the scene's
// interface keeps free, scaled with UiPlacement::fit like the rest of the interface.
//
// It is drawn only in play (Hud::hiddenBecause): the player controls something (FrameView::controlled), no
// cut-scene runs (no cut-scene camera, a CameraPath, is on: every cut-scene root holds one) and no panel
// is up (pause, win, fail, loading and instruction panels off, time scale above 0).
// Everything it shows is read from the frame view each frame:
//   - the speed from the driven car's VehicleController (not a number: no readout);
//   - the roads from the scene's RoadLane points, gathered once per gameplay scene (they do not move);
//   - the current objective (FrameView::goal). Its text is the objective line, with its ground distance
//     from the player beside it; its object's position is marked on the map, or at the map's rim,
//     pointing to it, when it lies beyond the map's edge;
//   - the way there along the lanes (road_route.h), drawn on the map: found again only when the goal
//     changes or the player leaves it, never every frame.
//
// The map turns with the view: up on the map is the camera's heading across the ground (the body's own
// heading when the camera looks straight down), so left on the map is left on the screen.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/window/camera_rig.h"
#include "app/window/frame_view.h"
#include "app/window/road_route.h"
#include "app/window/screen_rect.h"
#include "app/window/theme.h"
#include "app/window/ui.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace cr {

class GameObject;
class Objective;

/// What the HUD drew in its last draw(), for tests and the frame log. Positions are window pixels.
struct HudFrame {
  bool drawn = false;        // false: nothing at all was drawn (see Hud::hiddenBecause)
  std::string speed;         // the speed readout, "42 km/h"; empty when none was drawn
  std::string objective;     // the objective line; empty when none was drawn
  std::string distance;      // the goal's distance beside it, "120 m"; empty when none was drawn
  bool marker = false;       // the current objective's place was marked
  bool markerOnRim = false;  // ... at the map's rim, pointing towards a place beyond its edge
  float markerX = 0, markerY = 0;
  float mapCentreX = 0, mapCentreY = 0;  // where the player stands on the map
  bool north = false;                    // the north mark was drawn on the map's rim, at:
  float northX = 0, northY = 0;
  size_t roadSegments = 0;   // road segments drawn on the map
  size_t routeSegments = 0;  // segments of the way to the goal drawn on the map
  struct Text {
    std::string text;
    float px = 0;      // the pixel size it was drawn at
    ScreenRect ink;    // where it went
    ScreenRect plate;  // the plate it sits on
  };
  std::vector<Text> texts;  // every text drawn, for the readability checks
};

/// The square map's view of the ground around the player: world (x, z) to window pixels. The world is
/// left-handed: facing +z, +x is to the right.
struct MapProjection {
  float centreX = 0, centreY = 0;  // the map's centre, window pixels: where the player stands
  float halfSide = 0;              // half the map's side, pixels
  float pixelsPerMetre = 1;
  float playerX = 0, playerZ = 0;  // the player's place, world units
  float upX = 0, upZ = 1;          // the ground heading shown as up: a unit vector

  struct Point {
    float x = 0, y = 0;
  };
  Point toWindow(float x, float z) const;
  /// Whether a window point lies on the map, at least `inset` pixels inside its edge.
  bool inside(Point p, float inset) const;
  /// Where a window point beyond the map is shown: the point `inset` pixels inside the map's edge on the
  /// line from the centre towards it (the point itself when it is inside).
  Point onRim(Point p, float inset) const;
  /// Where north (world +z) is marked: on the rim, `inset` pixels inside the edge, the way north lies
  /// from the player as the map is turned.
  Point northOnRim(float inset) const;
};

/// The HUD of one window. Valid for the window's life; it keeps the road geometry and objectives of the
/// last gameplay scene it drew and gathers them again when the scene's director changes.
class Hud {
 public:
  /// Reference-screen rects (x, y, w, h) of the three plates.
  struct Rect {
    float x, y, w, h;
  };
  static constexpr Rect kMapRect{16, 136, 200, 200};
  static constexpr Rect kSpeedRect{16, 344, 200, 56};
  static constexpr Rect kObjectiveRect{340, 124, 600, 40};
  /// The speed plate fills its rect, under the map: clear of the strip along the bottom where a level's
  /// typewriter line is told while the player already drives, and of every panel's buttons.
  static constexpr float kSpeedPlateHeight = kSpeedRect.h;
  /// World units from the map's centre to its edge (half the side of the square shown).
  static constexpr float kMapRangeMetres = 120;
  /// The largest speed the readout shows, km/h; faster reads as this.
  static constexpr float kTopSpeedKmh = 999;

  /// `fonts`: the theme's font ladder (nullptr: ImGui's current font at any size).
  explicit Hud(const theme::Fonts* fonts = nullptr) : fonts_(fonts) {}

  /// Draws the HUD of the frame `game` for a window of `width` x `height` pixels, the 3-D view being `view`,
  /// on the reference screen placed as the interface placed it this frame (`place`; by default fitted to the
  /// whole window), so that the HUD keeps clear of shown banners as the controls do.
  /// Call between ImGui::NewFrame() and ImGui::Render(), after the scene's interface.
  void draw(const FrameView& game, const CameraView& view, float width, float height,
            std::optional<UiPlacement> place = std::nullopt);

  const HudFrame& last() const { return last_; }

  /// Why the HUD is not drawn over the frame `game` ("no control", "cut-scene", "panel"); nullptr in play.
  const char* hiddenBecause(const FrameView& game);

  /// The speed readout for a speed in km/h: whole km/h, reversing shown as forward speed, at most
  /// kTopSpeedKmh; empty for a speed that is not a finite number.
  static std::string speedText(float kmh);
  /// The distance beside the objective line for `metres` on the ground: whole metres below 100, tens
  /// of metres below 1000, tenths of a kilometre beyond ("7 m", "120 m", "1.4 km"); empty for a
  /// distance that is not a number.
  static std::string distanceText(float metres);

  /// The way to the goal kept for the map (world ground points; empty when there is none).
  const std::vector<GroundPoint>& route() const { return route_.route(); }
  /// The lanes' graph of the scene last drawn.
  const RoadGraph& roads() const { return graph_; }
  /// How many times the way was searched for, for tests.
  size_t routeSearches() const { return route_.searches(); }

 private:
  struct Segment {
    float ax, az, bx, bz;  // world units on the ground
  };
  /// Refreshes the cache below when the frame's director is not the one it was gathered for.
  void gather(const FrameView& game);

  const theme::Fonts* fonts_;
  theme::Fonts noFonts_;
  HudFrame last_;
  Ref<Component> gatheredFor_;  // the director whose scene the cache below belongs to
  std::vector<Segment> roads_;
  RoadGraph graph_;
  RouteKeeper route_;
  std::vector<Ref<GameObject>> cutSceneCameras_;  // the objects with a CameraPath
};

}  // namespace cr
