// The HUD: speed readout, road map with the objective's place, objective line.

#include "app/window/hud.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/window/control.h"
#include "app/window/ui.h"
#include "director/Gamplay.h"
#include "platform/objective.h"
#include "platform/packages.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace cr {
namespace {

constexpr ImU32 kPlate = IM_COL32(12, 14, 20, 170);
constexpr ImU32 kPlateEdge = IM_COL32(255, 255, 255, 60);
constexpr ImU32 kText = IM_COL32(245, 245, 240, 255);
constexpr ImU32 kTextDim = IM_COL32(200, 205, 215, 230);
constexpr ImU32 kRoad = IM_COL32(150, 155, 165, 200);
constexpr ImU32 kPlayer = IM_COL32(90, 200, 255, 255);
constexpr ImU32 kGoal = IM_COL32(255, 200, 40, 255);
constexpr ImU32 kOutline = IM_COL32(10, 10, 10, 230);
constexpr float kLaneWidthMetres = 8;  // a lane's paved width: two lanes make a road

bool on(const Ref<GameObject>& o) {
  const GameObject* g = o.get();
  return g && g->activeInHierarchy();
}

/// The unit heading on the ground (x, z) of a rotation's forward; false when it points straight up or down.
bool groundHeading(const Quat& rotation, float& fx, float& fz) {
  const Vec3 f = rotation * kForward;
  const float n = std::hypot(f.x, f.z);
  if (n < 1e-3f) return false;
  fx = f.x / n;
  fz = f.z / n;
  return true;
}

struct MapFrame {
  ImVec2 centre;
  float half = 0;  // half the side, pixels
  float pixelsPerMetre = 0;
  float cx = 0, cz = 0;  // the player's place, world units
  float fx = 0, fz = 1;  // map up, a unit heading on the ground

  // World (x, z) to window pixels. Left-handed world: facing +z, +x is to the right.
  ImVec2 toMap(float x, float z) const {
    const float dx = x - cx, dz = z - cz;
    const float right = dx * fz - dz * fx;
    const float ahead = dx * fx + dz * fz;
    return {centre.x + right * pixelsPerMetre, centre.y - ahead * pixelsPerMetre};
  }
};

void plate(ImDrawList& list, ImVec2 min, ImVec2 max, float rounding) {
  list.AddRectFilled(min, max, kPlate, rounding);
  list.AddRect(min, max, kPlateEdge, rounding);
}

}  // namespace

std::string Hud::speedText(float kmh) {
  if (!std::isfinite(kmh)) return {};
  return std::to_string(std::lround(std::fabs(kmh))) + " km/h";
}

void Hud::gather(Scene& scene, const Gamplay& director) {
  roads_.clear();
  objectives_.clear();
  scene.visit([&](GameObject& o) {
    if (auto* lane = o.getComponent<RoadLane>()) {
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
    for (Objective* objective : o.getComponents<Objective>()) objectives_.emplace_back(objective);
  });
  gatheredFor_ = Ref<Gamplay>(const_cast<Gamplay*>(&director));
}

const Objective* Hud::currentObjective(bool driving) const {
  const Objective* best = nullptr;
  for (const Ref<Objective>& r : objectives_) {
    const Objective* o = r.get();
    if (!o || !o->enabled() || !o->gameObject().activeInHierarchy() || !o->fits(driving)) continue;
    if (!best || o->step < best->step) best = o;
  }
  return best;
}

void Hud::draw(Scene& scene, const CameraView& view, float width, float height) {
  last_ = HudFrame{};
  const Gamplay* director = Gamplay::instance.get();
  if (!director || &director->gameObject().scene() != &scene || width <= 0 || height <= 0) return;
  const Controlled controlled = controlledNow(scene);
  if (controlled.kind == Controlled::Kind::None || !controlled.body) return;
  // A panel over the play: the pause, win, fail or loading panel, or the game held at a time scale of 0.
  if (on(director->Pausepanel) || on(director->WinPanel) || on(director->failpanel) || on(director->Loading) ||
      director->time().timeScale() <= 0)
    return;
  if (gatheredFor_.get() != director) gather(scene, *director);

  const bool driving = controlled.kind == Controlled::Kind::Car;
  const UiPlacement place = UiPlacement::fit(width, height);
  auto rectMin = [&](const Rect& r) { return ImVec2(place.x(r.x), place.y(r.y)); };
  auto rectMax = [&](const Rect& r) { return ImVec2(place.x(r.x + r.w), place.y(r.y + r.h)); };
  ImFont* font = font_ ? font_ : ImGui::GetFont();

  ImDrawList& list = *ImGui::GetForegroundDrawList();
  last_.drawn = true;

  // The map.
  MapFrame map;
  {
    const ImVec2 min = rectMin(kMapRect), max = rectMax(kMapRect);
    map.centre = ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2);
    map.half = (max.x - min.x) / 2;
    map.pixelsPerMetre = map.half / kMapRangeMetres;
    const Vec3 at = controlled.body->transform().position();
    map.cx = at.x;
    map.cz = at.z;
    float bx = 0, bz = 1;
    const bool bodyHeading = groundHeading(controlled.body->transform().rotation(), bx, bz);
    if (!groundHeading(view.rotation, map.fx, map.fz)) {
      map.fx = bodyHeading ? bx : 0;
      map.fz = bodyHeading ? bz : 1;
    }
    last_.mapCentreX = map.centre.x;
    last_.mapCentreY = map.centre.y;

    plate(list, min, max, 8 * place.scale);
    list.PushClipRect(min, max, true);
    // Roads: each lane a band of its paved width; only segments that can reach the square are drawn.
    const float reach = kMapRangeMetres * 1.4143f + kLaneWidthMetres;
    const float thickness = std::max(1.0f, kLaneWidthMetres * map.pixelsPerMetre);
    for (const Segment& s : roads_) {
      // Distance from the player to the segment, on the ground.
      const float sx = s.bx - s.ax, sz = s.bz - s.az;
      const float len2 = sx * sx + sz * sz;
      float t = len2 > 0 ? ((map.cx - s.ax) * sx + (map.cz - s.az) * sz) / len2 : 0;
      t = std::clamp(t, 0.0f, 1.0f);
      const float nx = s.ax + sx * t - map.cx, nz = s.az + sz * t - map.cz;
      if (nx * nx + nz * nz > reach * reach) continue;
      list.AddLine(map.toMap(s.ax, s.az), map.toMap(s.bx, s.bz), kRoad, thickness);
      ++last_.roadSegments;
    }
    list.PopClipRect();

    // The objective's place: a disc on the map, or an arrowhead on the rim towards it.
    if (const Objective* goal = currentObjective(driving); goal && goal->marker) {
      const Vec3 g = goal->gameObject().transform().position();
      const ImVec2 p = map.toMap(g.x, g.z);
      const float inset = 9 * place.scale;
      const float limit = map.half - inset;
      const float dx = p.x - map.centre.x, dy = p.y - map.centre.y;
      const float r = 7 * place.scale;
      last_.marker = true;
      if (std::fabs(dx) <= limit && std::fabs(dy) <= limit) {
        list.AddCircleFilled(p, r, kGoal, 16);
        list.AddCircle(p, r, kOutline, 16, 2 * place.scale);
        last_.markerX = p.x;
        last_.markerY = p.y;
      } else {
        const float k = limit / std::max(std::fabs(dx), std::fabs(dy));
        const ImVec2 rim(map.centre.x + dx * k, map.centre.y + dy * k);
        const float n = std::hypot(dx, dy);
        const float ux = dx / n, uy = dy / n;  // outwards
        const float s = 9 * place.scale;
        const ImVec2 tip(rim.x + ux * s, rim.y + uy * s);
        const ImVec2 left(rim.x - ux * s * 0.6f - uy * s * 0.8f, rim.y - uy * s * 0.6f + ux * s * 0.8f);
        const ImVec2 right(rim.x - ux * s * 0.6f + uy * s * 0.8f, rim.y - uy * s * 0.6f - ux * s * 0.8f);
        list.AddTriangleFilled(tip, left, right, kGoal);
        list.AddTriangle(tip, left, right, kOutline, 1.5f * place.scale);
        last_.markerOnRim = true;
        last_.markerX = rim.x;
        last_.markerY = rim.y;
      }
    }

    // The player: an arrowhead at the centre along the body's heading.
    const float hr = bx * map.fz - bz * map.fx;  // the body's heading in map terms (right, up)
    const float hu = bx * map.fx + bz * map.fz;
    const float s = 9 * place.scale;
    const ImVec2 c = map.centre;
    const ImVec2 tip(c.x + hr * s, c.y - hu * s);
    const ImVec2 left(c.x - hr * s * 0.7f - hu * s * 0.6f, c.y + hu * s * 0.7f - hr * s * 0.6f);
    const ImVec2 right(c.x - hr * s * 0.7f + hu * s * 0.6f, c.y + hu * s * 0.7f + hr * s * 0.6f);
    list.AddTriangleFilled(tip, left, right, kPlayer);
    list.AddTriangle(tip, left, right, kOutline, 1.5f * place.scale);
  }

  // The speed readout, while driving: the number and its unit on one line, in the top of its rect, so
  // that a banner along the bottom of a 16:9 window leaves it clear.
  if (driving && controlled.car) {
    const std::string text = speedText(controlled.car->currentSpeedKmh());
    if (!text.empty()) {
      const ImVec2 min = rectMin(kSpeedRect), max(rectMax(kSpeedRect).x, place.y(kSpeedRect.y + kSpeedPlateHeight));
      plate(list, min, max, 10 * place.scale);
      const std::string number = text.substr(0, text.find(' '));
      const char* unit = " km/h";
      const float big = 42 * place.scale, small = 20 * place.scale;
      const ImVec2 ns = font->CalcTextSizeA(big, FLT_MAX, 0, number.c_str());
      const ImVec2 us = font->CalcTextSizeA(small, FLT_MAX, 0, unit);
      const float left = (min.x + max.x - ns.x - us.x) / 2;
      const float top = (min.y + max.y - ns.y) / 2;
      list.AddText(font, big, ImVec2(left, top), kText, number.c_str());
      // The unit shares the number's baseline (text sizes are line heights; the baseline sits at about
      // 0.8 of a line).
      list.AddText(font, small, ImVec2(left + ns.x, top + ns.y * 0.8f - us.y * 0.8f), kTextDim, unit);
      last_.speed = text;
    }
  }

  // The objective line, shrunk to fit its plate when it is long.
  if (const Objective* goal = currentObjective(driving); goal && !goal->text.empty()) {
    const ImVec2 min = rectMin(kObjectiveRect), max = rectMax(kObjectiveRect);
    const float pad = 12 * place.scale;
    float size = 24 * place.scale;
    ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, goal->text.c_str());
    const float room = max.x - min.x - 2 * pad;
    if (ts.x > room && ts.x > 0) {
      size *= room / ts.x;
      ts = font->CalcTextSizeA(size, FLT_MAX, 0, goal->text.c_str());
    }
    // The plate hugs the text, centred in its rect.
    const float mid = (min.x + max.x) / 2;
    const ImVec2 pmin(mid - ts.x / 2 - pad, min.y), pmax(mid + ts.x / 2 + pad, max.y);
    plate(list, pmin, pmax, 8 * place.scale);
    list.AddText(font, size, ImVec2(mid - ts.x / 2, (min.y + max.y - ts.y) / 2), kText, goal->text.c_str());
    last_.objective = goal->text;
  }
}

}  // namespace cr
