// Culling by bounding sphere, draw distances, and the per-shape instance lists.

#include "app/window/draw_batches.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <string_view>

#include "app/window/gfx/surfaces.h"
#include "platform/render.h"

namespace cr {
namespace {

// Round shapes further than this are drawn with the coarse meshes.
constexpr float kFarMetres = 15;

int shapeIndex(std::string_view shape) {
  if (shape == "sphere") return gfx::kSphere;
  if (shape == "cylinder") return gfx::kCylinder;
  if (shape == "capsule") return gfx::kCapsule;
  if (shape == "plane") return gfx::kPlane;
  return gfx::kBox;
}

}  // namespace

std::array<glm::vec4, 6> frustumPlanes(const glm::mat4& m) {
  const glm::mat4 t = glm::transpose(m);
  std::array<glm::vec4, 6> planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1],
                                     t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
  return planes;
}

// One shape placed by `world`: culled when its bounding sphere lies wholly outside the view, or beyond
// the draw distance (small things sooner); a shadow caster while it is inside the shadow map's box.
void DrawBatches::add(const Culling& c, int shape, const glm::mat4& world, Color color, Color emission,
                      look::Surface surface, bool castsShadow) {
  const glm::mat3 axes(world);
  const float size = std::max({glm::length(axes[0]), glm::length(axes[1]), glm::length(axes[2])});
  const float radius = gfx::boundingRadius(shape) * size;
  const glm::vec4 centre = world[3];
  const float distance = glm::distance(Vec3(centre), c.eye) - radius;
  if (distance > c.drawDistance || (radius < 1.0f && distance > c.smallDistance)) {
    ++counts_.tooFar;
    return;
  }
  const auto outside = [&](const std::array<glm::vec4, 6>& ps) {
    for (const glm::vec4& p : ps)
      if (glm::dot(p, centre) < -radius) return true;
    return false;
  };
  const bool seen = !outside(c.viewPlanes);
  const bool casts = castsShadow && color.a >= 1 && !outside(c.lightPlanes);
  if (!seen && !casts) {
    ++counts_.culled;
    return;
  }
  Instance in{};
  std::memcpy(in.model, glm::value_ptr(world), sizeof in.model);
  const bool mirroredAxes = glm::determinant(axes) < 0;
  if (casts) {
    (mirroredAxes ? mirroredCasters : casters)[shape].push_back(in);  // only the model matrix is read
    ++counts_.casters;
  }
  if (!seen) {
    ++counts_.culled;
    return;
  }
  if (distance > kFarMetres) shape = gfx::farShape(shape);
  const glm::mat3 normal = glm::transpose(glm::inverse(axes));
  std::memcpy(in.normal, glm::value_ptr(normal), sizeof in.normal);
  in.color[0] = color.r;
  in.color[1] = color.g;
  in.color[2] = color.b;
  in.color[3] = color.a;
  in.emission[0] = emission.r;
  in.emission[1] = emission.g;
  in.emission[2] = emission.b;
  in.emission[3] = static_cast<float>(surface);
  const int group = surface == look::Surface::Plain                               ? kPlain
                    : gfx::hasWindows(surface) || surface == look::Surface::Glass ? kFacades
                                                                                  : kTextured;
  const int list = shape + group * gfx::kMeshes;
  if (color.a < 1)
    blended[list].push_back(in);
  else  // a mirroring scale turns the winding round: those are culled the other way
    (mirroredAxes ? mirrored : opaque)[list].push_back(in);
  ++counts_.drawn;
}

void DrawBatches::addBeacon(const Culling& c, Vec3 foot) {
  // The cylinder mesh is 1 across and 2 high, centred on its origin.
  const float half = kBeaconMetres / 2;
  const float width =
      std::max(kBeaconWidthMetres, kBeaconWidthPerMetre * std::hypot(foot.x - c.eye.x, foot.z - c.eye.z));
  const glm::mat4 world =
      glm::scale(glm::translate(glm::mat4(1.0f), foot + Vec3{0, half, 0}), Vec3{width, half, width});
  const glm::vec4 centre = world[3];
  const float radius = gfx::boundingRadius(gfx::kCylinder) * half;
  for (const glm::vec4& p : c.viewPlanes)
    if (glm::dot(p, centre) < -radius) {
      ++counts_.culled;
      return;
    }
  Instance in{};
  std::memcpy(in.model, glm::value_ptr(world), sizeof in.model);
  const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(world)));
  std::memcpy(in.normal, glm::value_ptr(normal), sizeof in.normal);
  // Gold, lit mostly by its own glow, so that it reads the same by day and by night.
  const float color[4] = {0.30f, 0.24f, 0.07f, 0.42f}, glow[3] = {0.85f, 0.66f, 0.16f};
  std::memcpy(in.color, color, sizeof in.color);
  std::memcpy(in.emission, glow, sizeof glow);
  in.emission[3] = kHazeFree;
  const bool far = glm::distance(Vec3(centre), c.eye) - radius > kFarMetres;
  blended[(far ? gfx::kFarCylinder : gfx::kCylinder) + kPlain * gfx::kMeshes].push_back(in);
  ++counts_.drawn;
}

void DrawBatches::build(const RenderFrame& frame, const Culling& culling, float night) {
  counts_ = {};
  for (int k = 0; k < kLists; ++k) {
    opaque[k].clear();
    mirrored[k].clear();
    blended[k].clear();
  }
  for (int k = 0; k < gfx::kMeshes; ++k) {
    casters[k].clear();
    mirroredCasters[k].clear();
  }
  look::LookFrame motion;
  motion.time = frame.gameSeconds;
  motion.dt = lastScene_ == frame.sceneToken && lastTime_ >= 0 && motion.time >= lastTime_
                  ? static_cast<float>(motion.time - lastTime_)
                  : 0.0f;
  motion.night = night;
  lastScene_ = frame.sceneToken;
  lastTime_ = motion.time;
  for (const DrawItem& item : frame.items) {
    const Renderer& r = *item.renderer;
    const glm::mat4& world = item.world;
    parts_.clear();
    if (models_.append(r, world, motion, parts_)) {
      for (const look::Part& part : parts_)
        add(culling, static_cast<int>(part.shape), part.transform, part.color,
            {part.emission.x, part.emission.y, part.emission.z, 1}, part.surface, part.castsShadow);
      continue;
    }
    const int shape = shapeIndex(r.shape);
    // Ground, roads and kerbs: planes and strips less than 0.35 m tall receive shadows but cast none.
    const float tall = std::fabs(world[0].y) + std::fabs(world[1].y) + std::fabs(world[2].y);
    const bool casts = shape != gfx::kPlane && tall >= 0.35f;
    add(culling, shape, world, r.material->mainColor, r.material->color("_EmissionColor"),
        look::surfaceNamed(r.surface), casts);
  }

  if (frame.beacon) addBeacon(culling, frame.beaconAt);

  // Nearest first, so that the depth test rejects what stands behind before it is shaded: the software
  // rasteriser spends most of a frame shading.
  const Vec3 eye = culling.eye;
  const auto nearer = [eye](const Instance& a, const Instance& b) {
    const auto d2 = [eye](const Instance& i) {
      const float dx = i.model[12] - eye.x, dy = i.model[13] - eye.y, dz = i.model[14] - eye.z;
      return dx * dx + dy * dy + dz * dz;
    };
    return d2(a) < d2(b);
  };
  for (int k = 0; k < kLists; ++k) std::sort(opaque[k].begin(), opaque[k].end(), nearer);
}

}  // namespace cr
