// The HUD: speed readout, road map with the objective's place, objective line.

#include "app/window/hud.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/window/ui.h"
#include "platform/cutscene.h"
#include "platform/objective.h"
#include "platform/packages.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace cr {
namespace {

// The roads are opaque: the two lanes of a road and crossings do not add up.
const ImU32 kRoad = theme::kRoad.u32();
const ImU32 kPlayer = theme::kPlayerMark.u32();
const ImU32 kGoal = theme::kGold.u32();
const ImU32 kOutline = theme::kOutline.u32();
constexpr float kLaneWidthMetres = 8;  // a lane's paved width: two lanes make a road

bool on(const GameObject* o) { return o && o->activeInHierarchy(); }

/// The unit heading on the ground (x, z) of a rotation's forward; false when it points straight up or down.
bool groundHeading(const Quat& rotation, float& fx, float& fz) {
  const Vec3 f = rotation * kForward;
  const float n = std::hypot(f.x, f.z);
  if (!(n >= 1e-3f)) return false;  // also refuses a rotation that is not a number
  fx = f.x / n;
  fz = f.z / n;
  return true;
}

ImVec2 im(MapProjection::Point p) { return {p.x, p.y}; }

void plate(ImDrawList& list, ImVec2 min, ImVec2 max, float rounding) {
  list.AddRectFilled(min, max, theme::kCard.withAlpha(0.82f).u32(), rounding);
  list.AddRect(min, max, theme::kInk.withAlpha(0.25f).u32(), rounding);
}

ScreenRect box(ImVec2 min, ImVec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

}  // namespace

MapProjection::Point MapProjection::toWindow(float x, float z) const {
  const float dx = x - playerX, dz = z - playerZ;
  const float right = dx * upZ - dz * upX;
  const float ahead = dx * upX + dz * upZ;
  return {centreX + right * pixelsPerMetre, centreY - ahead * pixelsPerMetre};
}

bool MapProjection::inside(Point p, float inset) const {
  const float limit = halfSide - inset;
  return std::fabs(p.x - centreX) <= limit && std::fabs(p.y - centreY) <= limit;
}

MapProjection::Point MapProjection::onRim(Point p, float inset) const {
  if (inside(p, inset)) return p;
  const float dx = p.x - centreX, dy = p.y - centreY;
  const float k = std::max(halfSide - inset, 0.0f) / std::max(std::fabs(dx), std::fabs(dy));
  return {centreX + dx * k, centreY + dy * k};
}

MapProjection::Point MapProjection::northOnRim(float inset) const {
  // A point far to the north of the player, beyond any map's edge, brought onto the rim.
  return onRim(toWindow(playerX, playerZ + 4 * halfSide / std::max(pixelsPerMetre, 1e-6f) + 1), inset);
}

std::string Hud::distanceText(float metres) {
  if (!std::isfinite(metres)) return {};
  const float m = std::fabs(metres);
  if (m < 99.5f) return std::to_string(std::lround(m)) + " m";
  if (m < 995) return std::to_string(std::lround(m / 10) * 10) + " m";
  const long tenths = std::lround(m / 100);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " km";
}

std::string Hud::speedText(float kmh) {
  if (!std::isfinite(kmh)) return {};
  return std::to_string(std::lround(std::min(std::fabs(kmh), kTopSpeedKmh))) + " km/h";
}

const char* Hud::hiddenBecause(const FrameView& game) {
  if (!game.director) return "no control";
  if (gatheredFor_.get() != game.director.director) gather(game);
  for (const Ref<GameObject>& camera : cutSceneCameras_)
    if (on(camera.get())) return "cut-scene";
  // A panel over the play, or the game held at a time scale of 0.
  if (game.panel != Panel::None || game.timeHeld) return "panel";
  if (game.controlled.kind == Controlled::Kind::None || !game.controlled.body) return "no control";
  return nullptr;
}

void Hud::gather(const FrameView& game) {
  roads_.clear();
  cutSceneCameras_.clear();
  route_.forget();
  for (const CameraPath* path : game.lists->paths) {
    GameObject* o = &path->gameObject();
    if (cutSceneCameras_.empty() || cutSceneCameras_.back().get() != o) cutSceneCameras_.emplace_back(o);
  }
  for (const RoadLane* lane : game.lists->lanes) {
    const Transform* previous = nullptr;
    const Transform* first = nullptr;
    for (const Ref<Transform>& r : lane->points) {
      const Transform* t = r.get();
      if (!t) continue;
      if (!first) first = t;
      if (previous) {
        const Vec3 a = previous->position(), b = t->position();
        roads_.push_back({a.x, a.z, b.x, b.z});
      }
      previous = t;
    }
    if (lane->loop && first && previous && first != previous) {
      const Vec3 a = previous->position(), b = first->position();
      roads_.push_back({a.x, a.z, b.x, b.z});
    }
  }
  graph_.build(lanePolylines(game.lists->lanes));
  gatheredFor_ = Ref<Component>(game.director.director);
}

void Hud::draw(const FrameView& game, const CameraView& view, float width, float height,
               std::optional<UiPlacement> placement) {
  last_ = HudFrame{};
  if (!(width >= 1 && height >= 1) || hiddenBecause(game)) return;
  const Controlled& controlled = game.controlled;
  const bool driving = controlled.kind == Controlled::Kind::Car;
  const Objective* goal = game.goal.objective;
  const UiPlacement place = placement ? *placement : UiPlacement::fit(width, height);
  auto rectMin = [&](const Rect& r) { return ImVec2(place.x(r.x), place.y(r.y)); };
  auto rectMax = [&](const Rect& r) { return ImVec2(place.x(r.x + r.w), place.y(r.y + r.h)); };
  const theme::Fonts& fonts = fonts_ ? *fonts_ : noFonts_;
  const float k = place.scale;

  ImDrawList& list = *ImGui::GetForegroundDrawList();
  last_.drawn = true;

  // The map.
  {
    const ImVec2 min = rectMin(kMapRect), max = rectMax(kMapRect);
    MapProjection map;
    map.centreX = (min.x + max.x) / 2;
    map.centreY = (min.y + max.y) / 2;
    map.halfSide = (max.x - min.x) / 2;
    map.pixelsPerMetre = map.halfSide / kMapRangeMetres;
    const Vec3 at = controlled.body->transform().position();
    map.playerX = at.x;
    map.playerZ = at.z;
    float bx = 0, bz = 1;
    const bool bodyHeading = groundHeading(controlled.body->transform().rotation(), bx, bz);
    if (!groundHeading(view.rotation, map.upX, map.upZ)) {
      map.upX = bodyHeading ? bx : 0;
      map.upZ = bodyHeading ? bz : 1;
    }
    last_.mapCentreX = map.centreX;
    last_.mapCentreY = map.centreY;

    plate(list, min, max, theme::kRadiusSmall * k);
    // A body whose place is not a number has no map around it: the plate stays empty.
    const bool placed = std::isfinite(at.x) && std::isfinite(at.z);
    list.PushClipRect(min, max, true);
    // Roads: each lane a band of its paved width; only segments that can reach the square are drawn.
    const float reach = kMapRangeMetres * 1.4143f + kLaneWidthMetres;
    const float thickness = std::max(1.0f, kLaneWidthMetres * map.pixelsPerMetre);
    for (const Segment& s : roads_) {
      if (!placed) break;
      // Distance from the player to the segment, on the ground.
      const float sx = s.bx - s.ax, sz = s.bz - s.az;
      const float len2 = sx * sx + sz * sz;
      float t = len2 > 0 ? ((map.playerX - s.ax) * sx + (map.playerZ - s.az) * sz) / len2 : 0;
      t = std::clamp(t, 0.0f, 1.0f);
      const float nx = s.ax + sx * t - map.playerX, nz = s.az + sz * t - map.playerZ;
      if (nx * nx + nz * nz > reach * reach) continue;
      list.AddLine(im(map.toWindow(s.ax, s.az)), im(map.toWindow(s.bx, s.bz)), kRoad, thickness);
      ++last_.roadSegments;
    }
    // The way to the goal along the lanes, over the roads: a gold line with a dark edge.
    if (goal && goal->marker && placed) {
      const Vec3 g = game.goal.at;
      // The way kept, from the player's place on it onwards (what is behind is not drawn).
      const std::vector<GroundPoint> way =
          wayAhead(route_.update(graph_, goal, {g.x, g.z}, {at.x, at.z}), {at.x, at.z});
      for (const bool edge : {true, false})
        for (size_t i = 1; i < way.size(); ++i) {
          list.AddLine(im(map.toWindow(way[i - 1].x, way[i - 1].z)), im(map.toWindow(way[i].x, way[i].z)),
                       edge ? kOutline : kGoal, (edge ? 5.0f : 3.0f) * k);
          if (!edge) ++last_.routeSegments;
        }
    }
    list.PopClipRect();

    // The objective's place: a disc on the map, or an arrowhead on the rim towards it.
    if (goal && goal->marker && placed) {
      const Vec3 g = goal->gameObject().transform().position();
      const MapProjection::Point p = map.toWindow(g.x, g.z);
      const float inset = 9 * k;
      const float r = 7 * k;
      if (map.inside(p, inset)) {
        list.AddCircleFilled(im(p), r, kGoal, 16);
        list.AddCircle(im(p), r, kOutline, 16, 2 * k);
        last_.markerX = p.x;
        last_.markerY = p.y;
        last_.marker = true;
      } else if (const float dx = p.x - map.centreX, dy = p.y - map.centreY, n = std::hypot(dx, dy);
                 n > 0 && std::isfinite(n)) {
        const MapProjection::Point rim = map.onRim(p, inset);
        const float ux = dx / n, uy = dy / n;  // outwards
        const float s = 9 * k;
        const ImVec2 tip(rim.x + ux * s, rim.y + uy * s);
        const ImVec2 left(rim.x - ux * s * 0.6f - uy * s * 0.8f, rim.y - uy * s * 0.6f + ux * s * 0.8f);
        const ImVec2 right(rim.x - ux * s * 0.6f + uy * s * 0.8f, rim.y - uy * s * 0.6f - ux * s * 0.8f);
        list.AddTriangleFilled(tip, left, right, kGoal);
        list.AddTriangle(tip, left, right, kOutline, 1.5f * k);
        last_.markerX = rim.x;
        last_.markerY = rim.y;
        last_.marker = true;
        last_.markerOnRim = true;
      }
    }

    // The player: an arrowhead at the centre along the body's heading.
    const float hr = bx * map.upZ - bz * map.upX;  // the body's heading in map terms (right, up)
    const float hu = bx * map.upX + bz * map.upZ;
    const float s = 9 * k;
    const ImVec2 c(map.centreX, map.centreY);
    const ImVec2 tip(c.x + hr * s, c.y - hu * s);
    const ImVec2 left(c.x - hr * s * 0.7f - hu * s * 0.6f, c.y + hu * s * 0.7f - hr * s * 0.6f);
    const ImVec2 right(c.x - hr * s * 0.7f + hu * s * 0.6f, c.y + hu * s * 0.7f + hr * s * 0.6f);
    list.AddTriangleFilled(tip, left, right, kPlayer);
    list.AddTriangle(tip, left, right, kOutline, 1.5f * k);

    // North: a lettered disc on the rim, where the map turned with the view puts it.
    if (placed) {
      const MapProjection::Point n = map.northOnRim(13 * k);
      list.AddCircleFilled(im(n), 10 * k, kOutline, 20);
      list.AddCircle(im(n), 10 * k, theme::kInk.u32(), 20, 1.5f * k);
      const float px = theme::pixels(theme::Type::Small, k);
      ImFont* font = fonts.forPixels(px);
      const ImVec2 size = font->CalcTextSizeA(px, FLT_MAX, 0, "N");
      list.AddText(font, px, ImVec2(n.x - size.x / 2, n.y - size.y / 2), theme::kInk.u32(), "N");
      last_.north = true;
      last_.northX = n.x;
      last_.northY = n.y;
    }
  }

  // The speed readout, while driving: the number and its unit on one line, in its plate.
  if (driving && controlled.car) {
    const std::string text = speedText(controlled.car->currentSpeedKmh());
    if (!text.empty()) {
      const ImVec2 min = rectMin(kSpeedRect),
                   max(rectMax(kSpeedRect).x, place.y(kSpeedRect.y + kSpeedPlateHeight));
      plate(list, min, max, theme::kRadiusSmall * k);
      const std::string number = text.substr(0, text.find(' '));
      const char* unit = " km/h";
      // The number at the heading size, as large as the plate's height allows; the unit at the small one.
      const float big = std::min(theme::pixels(theme::Type::Heading, k), (max.y - min.y) / 1.2f);
      const float small = theme::pixels(theme::Type::Small, k);
      ImFont* bigFont = fonts.forPixels(big);
      ImFont* smallFont = fonts.forPixels(small);
      const ImVec2 ns = bigFont->CalcTextSizeA(big, FLT_MAX, 0, number.c_str());
      const ImVec2 us = smallFont->CalcTextSizeA(small, FLT_MAX, 0, unit);
      const float left = (min.x + max.x - ns.x - us.x) / 2;
      const float top = (min.y + max.y - ns.y) / 2;
      list.AddText(bigFont, big, ImVec2(left, top), theme::kInk.u32(), number.c_str());
      // The unit shares the number's baseline (text sizes are line heights; the baseline sits at about
      // 0.8 of a line).
      const ImVec2 unitAt(left + ns.x, top + ns.y * 0.8f - us.y * 0.8f);
      list.AddText(smallFont, small, unitAt, theme::kInkDim.u32(), unit);
      last_.texts.push_back({number, big, {left, top, ns.x, ns.y}, box(min, max)});
      last_.texts.push_back({unit, small, {unitAt.x, unitAt.y, us.x, us.y}, box(min, max)});
      last_.speed = text;
    }
  }

  // The objective line, shrunk to fit its plate when it is long, and the goal's distance after it.
  if (goal && !goal->text.empty()) {
    std::string distance;
    if (goal->marker) {
      const Vec3 at = controlled.body->transform().position();
      distance = distanceText(std::hypot(game.goal.at.x - at.x, game.goal.at.z - at.z));
    }
    const ImVec2 min = rectMin(kObjectiveRect), max = rectMax(kObjectiveRect);
    const float pad = 1.5f * theme::kGap * k;
    const float gap = 2 * theme::kGap * k;  // between the line and the distance
    const float room = max.x - min.x - 2 * pad;
    // The body size, else the small one, else shrunk to the plate but never below the minimum.
    float size = theme::pixels(theme::Type::Body, k);
    auto extent = [&](float px, const std::string& text) {
      return fonts.forPixels(px)->CalcTextSizeA(px, FLT_MAX, 0, text.c_str());
    };
    auto lineWidth = [&](float px) {
      const float d = distance.empty() ? 0 : gap + extent(px, distance).x;
      return extent(px, goal->text).x + d;
    };
    if (lineWidth(size) > room) size = theme::pixels(theme::Type::Small, k);
    if (const float w = lineWidth(size); w > room && w > 0)
      size = std::max(theme::kMinTextPixels, size * room / w);
    const ImVec2 ts = extent(size, goal->text);
    const ImVec2 ds = distance.empty() ? ImVec2(0, 0) : extent(size, distance);
    const float total = ts.x + (distance.empty() ? 0 : gap + ds.x);
    // The plate hugs the text, centred in its rect.
    const float mid = (min.x + max.x) / 2;
    const ImVec2 pmin(mid - total / 2 - pad, min.y), pmax(mid + total / 2 + pad, max.y);
    plate(list, pmin, pmax, theme::kRadiusSmall * k);
    const ImVec2 at(mid - total / 2, (min.y + max.y - ts.y) / 2);
    list.AddText(fonts.forPixels(size), size, at, theme::kInk.u32(), goal->text.c_str());
    last_.texts.push_back({goal->text, size, {at.x, at.y, ts.x, ts.y}, box(pmin, pmax)});
    last_.objective = goal->text;
    if (!distance.empty()) {
      const ImVec2 dat(at.x + ts.x + gap, at.y);
      list.AddText(fonts.forPixels(size), size, dat, kGoal, distance.c_str());
      last_.texts.push_back({distance, size, {dat.x, dat.y, ds.x, ds.y}, box(pmin, pmax)});
      last_.distance = distance;
    }
  }
}

}  // namespace cr
