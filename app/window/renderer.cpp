// Meshes built in code, one instanced draw per shape and pass, and the camera choice.

#include "app/window/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <numbers>
#include <utility>

#include "director/Gamplay.h"
#include "platform/packages.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace cr {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The view's x-right, y-up, z-forward axes are left-handed, which mirrors triangles on screen: faces
// wound counter-clockwise from outside arrive clockwise.
constexpr GLenum kFrontFace = GL_CW;
constexpr int kBox = 0, kSphere = 1, kCylinder = 2, kCapsule = 3, kPlane = 4;
// Coarser round shapes for objects far from the view, where the difference is a pixel or two.
constexpr int kFarSphere = 5, kFarCylinder = 6, kFarCapsule = 7;
constexpr float kFarMetres = 40;

int farShape(int shape) {
  switch (shape) {
    case kSphere:
      return kFarSphere;
    case kCylinder:
      return kFarCylinder;
    case kCapsule:
      return kFarCapsule;
    default:
      return shape;
  }
}

/// Radius of a sphere around each shape before scaling (box corners, cylinder rims, capsule ends).
float boundingRadius(int shape) {
  constexpr float kRadius[] = {0.8661f, 0.5f, 1.1181f, 1.0f, 0.7072f};
  return kRadius[shape];
}

/// The six planes of the view's frustum (inward normals), from the view-projection matrix.
std::array<glm::vec4, 6> frustumPlanes(const glm::mat4& m) {
  const glm::mat4 t = glm::transpose(m);
  std::array<glm::vec4, 6> planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1],
                                     t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
  return planes;
}

int shapeIndex(std::string_view shape) {
  if (shape == "sphere") return kSphere;
  if (shape == "cylinder") return kCylinder;
  if (shape == "capsule") return kCapsule;
  if (shape == "plane") return kPlane;
  return kBox;
}

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in mat3 iNormal;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec3 iEmission;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec3 vEmission;
void main() {
  vec4 world = iModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = iNormal * aNormal;
  vColor = iColor;
  vEmission = iEmission;
  gl_Position = uViewProj * world;
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec3 vEmission;
uniform vec3 uEye;
out vec4 outColor;
const vec3 kSun = normalize(vec3(0.4, 1.0, -0.3));
const vec3 kSky = vec3(0.55, 0.7, 0.9);
void main() {
  vec3 n = normalize(vNormal);
  if (dot(n, uEye - vWorld) < 0.0) n = -n;  // the side facing the viewer, whatever the winding
  float sun = max(dot(n, kSun), 0.0);
  float sky = 0.5 + 0.5 * n.y;
  vec3 lit = vColor.rgb * (0.25 + 0.2 * sky + 0.65 * sun) + vEmission;
  float fog = clamp((distance(vWorld, uEye) - 150.0) / 600.0, 0.0, 0.8);
  outColor = vec4(mix(lit, kSky, fog), vColor.a);
}
)";

// Vertex data: position xyz, normal xyz.
struct MeshData {
  std::vector<float> v;
  std::vector<unsigned> i;
  unsigned add(Vec3 p, Vec3 n) {
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    return static_cast<unsigned>(v.size() / 6 - 1);
  }
  void quad(unsigned a, unsigned b, unsigned c, unsigned d) { i.insert(i.end(), {a, b, c, a, c, d}); }
  Vec3 position(unsigned k) const { return {v[6 * k], v[6 * k + 1], v[6 * k + 2]}; }
  Vec3 normal(unsigned k) const { return {v[6 * k + 3], v[6 * k + 4], v[6 * k + 5]}; }
  /// Orders every triangle counter-clockwise seen from outside (by its normals), so faces can be culled.
  MeshData&& outward() && {
    for (size_t t = 0; t + 2 < i.size(); t += 3) {
      const Vec3 a = position(i[t]), b = position(i[t + 1]), c = position(i[t + 2]);
      const Vec3 n = normal(i[t]) + normal(i[t + 1]) + normal(i[t + 2]);
      if (glm::dot(glm::cross(b - a, c - a), n) < 0) std::swap(i[t + 1], i[t + 2]);
    }
    return std::move(*this);
  }
};

MeshData boxMesh() {
  MeshData m;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (Vec3 n : normals) {
    const Vec3 a = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    const Vec3 b = glm::cross(n, a);
    const unsigned q0 = m.add(0.5f * (n - a - b), n), q1 = m.add(0.5f * (n + a - b), n);
    const unsigned q2 = m.add(0.5f * (n + a + b), n), q3 = m.add(0.5f * (n - a + b), n);
    m.quad(q0, q1, q2, q3);
  }
  return m;
}

// A latitude-longitude sphere of radius 0.5. With `middle` > 0 the top half moves up and the bottom
// half down by middle / 2, and the equator row is doubled, so the band between them is a capsule's
// straight part.
MeshData roundMesh(float middle, int kSlices, int kStacks) {
  MeshData m;
  std::vector<std::pair<int, float>> rows;  // stack index, vertical shift
  for (int s = 0; s <= kStacks; ++s) {
    if (middle > 0 && s == kStacks / 2) {
      rows.push_back({s, 0.5f * middle});
      rows.push_back({s, -0.5f * middle});
    } else {
      rows.push_back({s, middle > 0 ? (s < kStacks / 2 ? 0.5f : -0.5f) * middle : 0.0f});
    }
  }
  for (auto [s, shift] : rows) {
    const float phi = kPi * static_cast<float>(s) / kStacks;  // 0 at the top
    const float y = std::cos(phi), r = std::sin(phi);
    for (int k = 0; k <= kSlices; ++k) {
      const float theta = 2 * kPi * static_cast<float>(k) / kSlices;
      const Vec3 n{r * std::cos(theta), y, r * std::sin(theta)};
      m.add(0.5f * n + Vec3{0, shift, 0}, n);
    }
  }
  for (size_t s = 0; s + 1 < rows.size(); ++s)
    for (int k = 0; k < kSlices; ++k) {
      const auto a = static_cast<unsigned>(s * (kSlices + 1) + static_cast<size_t>(k));
      const auto b = a + kSlices + 1;
      m.quad(a, b, b + 1, a + 1);
    }
  return m;
}

MeshData cylinderMesh(int kSlices) {
  MeshData m;
  for (int k = 0; k < kSlices; ++k) {
    const float t0 = 2 * kPi * static_cast<float>(k) / kSlices,
                t1 = 2 * kPi * static_cast<float>(k + 1) / kSlices;
    const Vec3 n0{std::cos(t0), 0, std::sin(t0)}, n1{std::cos(t1), 0, std::sin(t1)};
    const unsigned a = m.add(0.5f * n0 + Vec3{0, -1, 0}, n0), b = m.add(0.5f * n1 + Vec3{0, -1, 0}, n1);
    const unsigned c = m.add(0.5f * n1 + Vec3{0, 1, 0}, n1), d = m.add(0.5f * n0 + Vec3{0, 1, 0}, n0);
    m.quad(a, b, c, d);
    for (float y : {1.0f, -1.0f}) {
      const Vec3 up{0, y, 0};
      const unsigned centre = m.add(up, up);
      const unsigned e = m.add(0.5f * n0 + up, up), f = m.add(0.5f * n1 + up, up);
      m.i.insert(m.i.end(), {centre, e, f});
    }
  }
  return m;
}

MeshData planeMesh() {
  MeshData m;
  const Vec3 n{0, 1, 0};
  m.quad(m.add({-0.5f, 0, -0.5f}, n), m.add({0.5f, 0, -0.5f}, n), m.add({0.5f, 0, 0.5f}, n),
         m.add({-0.5f, 0, 0.5f}, n));
  return m;
}

unsigned compile(GLenum kind, const char* source, std::string& error) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

/// A view that follows `target` from behind and above.
CameraView chase(const Transform& target, float back, float height) {
  CameraView view;
  Vec3 forward = target.forward();
  forward.y = 0;
  if (glm::length(forward) < 1e-3f) forward = kForward;
  forward = glm::normalize(forward);
  view.position = target.position() - forward * back + Vec3{0, height, 0};
  const Vec3 look = glm::normalize(target.position() + Vec3{0, 1, 0} - view.position);
  view.rotation = glm::quatLookAtLH(look, kUp);
  return view;
}

}  // namespace

CameraView CameraPicker::pick(Scene& scene, const CameraFrame& frame) {
  ++calls_;
  if (scene_ != &scene) {
    active_.clear();
    scene_ = &scene;
    rig_.reset();
    last_.reset();
  }
  const Gamplay* director = Gamplay::instance.get();
  if (director && &director->gameObject().scene() != &scene) director = nullptr;
  // Cameras active now, in hierarchy order (the gameplay scene's own cameras are the rig's business).
  std::vector<GameObject*> now;
  VehicleController* car = nullptr;
  CharacterController* hero = nullptr;
  scene.visit([&](GameObject& o) {
    if (!o.activeInHierarchy()) return;
    if (isCameraName(o.name()) && !(director && isGameplayCamera(o, *director))) now.push_back(&o);
    if (director) return;
    if (!car)
      if (auto* v = o.getComponent<VehicleController>(); v && v->enabled()) car = v;
    if (!hero)
      if (auto* h = o.getComponent<CharacterController>(); h && h->enabled()) hero = h;
  });
  std::erase_if(active_, [&](const Seen& s) {
    GameObject* o = s.object.get();
    return !o || std::find(now.begin(), now.end(), o) == now.end();
  });
  for (GameObject* o : now) {
    const bool known =
        std::any_of(active_.begin(), active_.end(), [&](const Seen& s) { return s.object.get() == o; });
    if (!known) active_.push_back({Ref<GameObject>(o), calls_});
  }
  GameObject* best = nullptr;
  uint64_t bestSince = 0;
  for (GameObject* o : now) {  // hierarchy order: the first of the newest wins ties
    for (const Seen& s : active_)
      if (s.object.get() == o && (!best || s.since > bestSince)) {
        best = o;
        bestSince = s.since;
      }
  }
  if (best) {
    CameraView view;
    view.position = best->transform().position();
    view.rotation = best->transform().rotation();
    view.cameraName = best->name();
    rig_.reset();  // back in play, the gameplay camera starts at its place
    if (director) last_ = view;
    return view;
  }
  if (director) {
    if (std::optional<CameraView> view = rig_.view(scene, *director, frame)) last_ = *view;
    if (last_) return *last_;
  }
  if (car) return chase(car->transform(), 8, 3.5f);
  if (hero) return chase(hero->transform(), 4, 2.2f);
  CameraView overview;
  overview.rotation = glm::quatLookAtLH(glm::normalize(-overview.position), kUp);
  return overview;
}

SceneRenderer::SceneRenderer() {
  const unsigned vs = compile(GL_VERTEX_SHADER, kVertexShader, error_);
  const unsigned fs = vs ? compile(GL_FRAGMENT_SHADER, kFragmentShader, error_) : 0;
  if (vs && fs) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked) {
      program_ = program;
    } else {
      char log[1024] = {};
      glGetProgramInfoLog(program, sizeof log, nullptr, log);
      error_ = std::string("shader link: ") + log;
      glDeleteProgram(program);
    }
  }
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  if (!program_) return;
  viewProjLocation_ = glGetUniformLocation(program_, "uViewProj");
  eyeLocation_ = glGetUniformLocation(program_, "uEye");

  const MeshData data[kMeshes] = {boxMesh().outward(),        roundMesh(0, 14, 8).outward(),
                                  cylinderMesh(14).outward(), roundMesh(1, 14, 8).outward(),
                                  planeMesh().outward(),      roundMesh(0, 8, 4).outward(),
                                  cylinderMesh(8).outward(),  roundMesh(1, 8, 4).outward()};
  for (int k = 0; k < kMeshes; ++k) buildMesh(meshes_[k], data[k].v, data[k].i);
}

SceneRenderer::~SceneRenderer() {
  for (Mesh& m : meshes_) {
    glDeleteBuffers(1, &m.vertices);
    glDeleteBuffers(1, &m.indices);
    glDeleteBuffers(1, &m.instances);
    glDeleteVertexArrays(1, &m.vao);
  }
  if (program_) glDeleteProgram(program_);
}

void SceneRenderer::buildMesh(Mesh& mesh, const std::vector<float>& vertexData,
                              const std::vector<unsigned>& indexData) {
  glGenVertexArrays(1, &mesh.vao);
  glBindVertexArray(mesh.vao);
  glGenBuffers(1, &mesh.vertices);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexData.size() * sizeof(float)), vertexData.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                        reinterpret_cast<const void*>(3 * sizeof(float)));
  glGenBuffers(1, &mesh.indices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexData.size() * sizeof(unsigned)),
               indexData.data(), GL_STATIC_DRAW);
  mesh.indexCount = static_cast<int>(indexData.size());

  glGenBuffers(1, &mesh.instances);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.instances);
  const GLsizei stride = sizeof(Instance);
  auto attribute = [&](GLuint location, int size, size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(location, 1);
  };
  for (GLuint c = 0; c < 4; ++c) attribute(2 + c, 4, offsetof(Instance, model) + c * 4 * sizeof(float));
  for (GLuint c = 0; c < 3; ++c) attribute(6 + c, 3, offsetof(Instance, normal) + c * 3 * sizeof(float));
  attribute(9, 4, offsetof(Instance, color));
  attribute(10, 3, offsetof(Instance, emission));
  glBindVertexArray(0);
}

void SceneRenderer::drawBatch(Mesh& mesh, const std::vector<Instance>& batch) {
  if (batch.empty()) return;
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.instances);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.size() * sizeof(Instance)), batch.data(),
               GL_STREAM_DRAW);
  glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                          static_cast<GLsizei>(batch.size()));
  ++stats_.drawCalls;
}

void SceneRenderer::chooseView(Scene& scene, const CameraFrame& frame) {
  lastView_ = cameras_.pick(scene, frame);
  viewChosen_ = true;
}

void SceneRenderer::draw(Scene& scene, int width, int height) {
  stats_ = {};
  glViewport(0, 0, width, height);
  glClearColor(0.55f, 0.7f, 0.9f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!program_ || width <= 0 || height <= 0) return;

  if (!viewChosen_) lastView_ = cameras_.pick(scene);
  const CameraView view = lastView_;
  stats_.camera = view.cameraName;
  const Vec3 forward = view.rotation * kForward, up = view.rotation * kUp;
  const glm::mat4 viewMatrix = glm::lookAtLH(view.position, view.position + forward, up);
  const glm::mat4 projection = glm::perspectiveLH_NO(
      glm::radians(view.fovDegrees), static_cast<float>(width) / static_cast<float>(height), 0.1f, 2000.0f);
  const glm::mat4 viewProj = projection * viewMatrix;

  const std::array<glm::vec4, 6> planes = frustumPlanes(viewProj);
  for (int k = 0; k < kMeshes; ++k) {
    opaque_[k].clear();
    mirrored_[k].clear();
    blended_[k].clear();
  }
  // One shape placed by `world`: culled when its bounding sphere lies wholly outside the view.
  const auto add = [&](int shape, const glm::mat4& world, Color color, Color emission) {
    const glm::mat3 axes(world);
    const float reach = boundingRadius(shape) *
                        std::max({glm::length(axes[0]), glm::length(axes[1]), glm::length(axes[2])});
    const glm::vec4 centre = world[3];
    bool outside = false;
    for (const glm::vec4& p : planes) outside = outside || glm::dot(p, centre) < -reach;
    if (outside) {
      ++stats_.objectsCulled;
      return;
    }
    if (distance(Vec3(centre), view.position) - reach > kFarMetres) shape = farShape(shape);
    Instance in{};
    std::memcpy(in.model, glm::value_ptr(world), sizeof in.model);
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(world)));
    std::memcpy(in.normal, glm::value_ptr(normal), sizeof in.normal);
    in.color[0] = color.r;
    in.color[1] = color.g;
    in.color[2] = color.b;
    in.color[3] = color.a;
    in.emission[0] = emission.r;
    in.emission[1] = emission.g;
    in.emission[2] = emission.b;
    if (color.a < 1)
      blended_[shape].push_back(in);
    else  // a mirroring scale turns the winding round: those are culled the other way
      (glm::determinant(glm::mat3(world)) < 0 ? mirrored_ : opaque_)[shape].push_back(in);
    ++stats_.objectsDrawn;
  };
  // World matrices parent to child; an object switched off hides its whole subtree.
  auto walk = [&](auto&& self, GameObject& o, const glm::mat4& parent) -> void {
    if (!o.activeSelf()) return;
    const Transform& t = o.transform();
    glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation());
    local = glm::scale(local, t.localScale());
    const glm::mat4 world = parent * local;
    for (Renderer* r : o.getComponents<Renderer>()) {
      if (!r->enabled() || !r->material) continue;
      parts_.clear();
      if (models_.append(*r, world, {}, parts_)) {
        for (const look::Part& part : parts_) add(static_cast<int>(part.shape), part.transform, part.color,
                                                    {part.emission.x, part.emission.y, part.emission.z, 1});
        continue;
      }
      add(shapeIndex(r->shape), world, r->material->mainColor, r->material->color("_EmissionColor"));
    }
    for (Transform* c : t.children()) self(self, c->gameObject(), world);
  };
  for (GameObject* root : scene.roots()) walk(walk, *root, glm::mat4(1.0f));

  glUseProgram(program_);
  glUniformMatrix4fv(viewProjLocation_, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3f(eyeLocation_, view.position.x, view.position.y, view.position.z);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  // Back faces of closed shapes are never seen: culling them halves the rasteriser's work.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(kFrontFace);
  // Nearest first, so that the depth test rejects what stands behind before it is shaded: the software
  // rasteriser spends most of a frame shading.
  const auto nearer = [&view](const Instance& a, const Instance& b) {
    const auto d2 = [&view](const Instance& i) {
      const float dx = i.model[12] - view.position.x, dy = i.model[13] - view.position.y,
                  dz = i.model[14] - view.position.z;
      return dx * dx + dy * dy + dz * dz;
    };
    return d2(a) < d2(b);
  };
  for (int k = 0; k < kMeshes; ++k) {
    std::sort(opaque_[k].begin(), opaque_[k].end(), nearer);
    drawBatch(meshes_[k], opaque_[k]);
  }
  glFrontFace(kFrontFace == GL_CCW ? GL_CW : GL_CCW);
  for (int k = 0; k < kMeshes; ++k) drawBatch(meshes_[k], mirrored_[k]);
  glFrontFace(kFrontFace);
  glDisable(GL_CULL_FACE);  // see-through shapes show their inside too
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (int k = 0; k < kMeshes; ++k) drawBatch(meshes_[k], blended_[k]);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace cr

namespace cr {

bool inView(const CameraView& view, Vec3 point, float aspect) {
  // Into the camera's own axes: x right, y up, z forward.
  const Vec3 local = glm::inverse(view.rotation) * (point - view.position);
  if (local.z <= 0.1f || local.z > 2000.0f) return false;
  const float tanHalf = std::tan(glm::radians(view.fovDegrees) / 2);
  return std::abs(local.y) <= local.z * tanHalf && std::abs(local.x) <= local.z * tanHalf * aspect;
}

}  // namespace cr
