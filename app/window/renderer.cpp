// Meshes built in code, one instanced draw per shape and pass, and the camera choice.

#include "app/window/renderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <numbers>
#include <utility>

#include "app/window/gfx/gl.h"
#include "app/window/gfx/shaders.h"
#include "app/window/gfx/surfaces.h"
#include "platform/log.h"
#include "platform/render.h"

namespace cr {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The view's x-right, y-up, z-forward axes are left-handed, which mirrors triangles on screen: faces
// wound counter-clockwise from outside arrive clockwise.
constexpr GLenum kFrontFace = GL_CW;
constexpr int kBox = 0, kSphere = 1, kCylinder = 2, kCapsule = 3, kPlane = 4;
// Coarser round shapes for objects far from the view, where the difference is a pixel or two.
constexpr int kFarSphere = 5, kFarCylinder = 6, kFarCapsule = 7;
constexpr float kFarMetres = 15;
constexpr float kAnisotropy = 4;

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

// The scene's shapes: sun with shadow map, sky and ground ambient, surfaces, fog. The software
// rasteriser's cost is per pixel, so everything that is the same all over a flat face is worked out at
// the vertices: the light of the sun and the sky (the sun is a direction), a surface's texture
// coordinates (projected along the face's main axis), the glass's reflection. Per pixel are only the
// texture (SURFACES defined), the shadow and the fog.
const char* kSceneVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in mat3 iNormal;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec4 iEmission;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;  // world -> shadow map texture coordinates and depth
uniform float uShadowOffset; // metres along the normal, against shadow acne
uniform vec3 uEye;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uNight;
out vec3 vWorld;
out vec3 vShadow;
out vec4 vColor;
out vec3 vSunlit;  // the sun's share, before the shadow
#ifdef SURFACES
uniform float uTile[11];  // metres per texture tile, by surface
uniform vec3 uFogColor;
out vec3 vTexture;        // texture coordinates and layer
out vec3 vGlow;           // light given off
out vec3 vReflection;     // the sky's reflection on glass, before its share
out vec3 vHighlight;      // the sun's highlight on glass, before its share and the shadow
flat out float vWall;     // 1 on walls (windows), 0 on roofs and floors
flat out float vGlass;    // the glass's share of reflection, where the whole face is glass
flat out vec3 vPaint;     // the material's colour, scaled per pixel by the texture
#endif
void main() {
  vec4 world = iModel * vec4(aPosition, 1.0);
  vec3 normal = normalize(iNormal * aNormal);
  vWorld = world.xyz;
  vShadow = (uShadowMatrix * vec4(world.xyz + normal * uShadowOffset, 1.0)).xyz;
  vec3 toEye = uEye - world.xyz;
  if (dot(normal, toEye) < 0.0) normal = -normal;  // the side facing the viewer
  vec3 ambient = mix(uAmbientGround, uAmbientSky, 0.5 + 0.5 * normal.y);
  float sun = max(dot(normal, uToSun), 0.0);
#ifdef SURFACES
  const int kGlass = 7, kLamp = 8;
  int surface = int(iEmission.w + 0.5);
  vec3 a = abs(normal);
  vec2 uv = a.y > a.x && a.y > a.z ? world.xz : (a.x > a.z ? world.zy : world.xy);
  vTexture = vec3(uv / uTile[surface], float(surface));
  vWall = a.y < 0.7 ? 1.0 : 0.0;  // no windows on roofs
  // Lit as its texture's brightness scales it: the colour is applied per pixel.
  vColor = vec4(ambient, iColor.a);
  vSunlit = uSunColor * sun;
  vGlow = iEmission.rgb * (1.0 + 0.6 * uNight) + (surface == kLamp ? iColor.rgb * uNight : vec3(0.0));
  vGlass = surface == kGlass ? 0.8 : 0.0;
  vec3 v = normalize(toEye);
  float fresnel = pow(1.0 - max(dot(normal, v), 0.0), 3.0);
  vReflection = fresnel * 0.5 * uFogColor;
  vHighlight = pow(max(dot(reflect(-v, normal), uToSun), 0.0), 60.0) * uSunColor * sun;
  vPaint = iColor.rgb;
#else
  vColor = vec4(iColor.rgb * ambient + iEmission.rgb * (1.0 + 0.6 * uNight), iColor.a);
  vSunlit = iColor.rgb * uSunColor * sun;
#endif
  gl_Position = uViewProj * world;
}
)";

const char* kSceneFragment = R"(in vec3 vWorld;
in vec3 vShadow;
in vec4 vColor;
in vec3 vSunlit;
#ifdef SURFACES
in vec3 vTexture;
in vec3 vGlow;
in vec3 vReflection;
in vec3 vHighlight;
flat in float vWall;
flat in float vGlass;
flat in vec3 vPaint;
uniform float uNight;
uniform sampler2DArray uSurfaces;
#endif
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;  // start in metres, 1 / metres to full fog
uniform sampler2DShadow uShadowMap;
out vec4 outColor;
float sunShadow() {
  vec2 edge = abs(vShadow.xy - 0.5) * 2.0;
  float reach = max(edge.x, edge.y);
  if (reach >= 1.0 || vShadow.z >= 1.0) return 1.0;
  // One comparison filtered over 2 x 2 texels: soft edges at the cost of one lookup.
  return mix(texture(uShadowMap, vShadow), 1.0, smoothstep(0.8, 1.0, reach));  // fades out at the map's edge
}
void main() {
  float shadow = sunShadow();
#ifdef SURFACES
  vec3 t = texture(uSurfaces, vTexture).rgb;
  float window = vWall * t.g;
  vec3 albedo = mix(vPaint * t.r * 1.25, vec3(0.09, 0.12, 0.16), window);
  vec3 lit = albedo * (vColor.rgb + vSunlit * shadow) + vGlow + vWall * t.b * uNight * vec3(1.0, 0.78, 0.45) +
             (vGlass + window * 0.6) * (vReflection + vHighlight * shadow);
#else
  vec3 lit = vColor.rgb + vSunlit * shadow;
#endif
  float fog = clamp((length(uEye - vWorld) - uFog.x) * uFog.y, 0.0, 1.0);
  outColor = vec4(mix(lit, uFogColor, fog * fog * (3.0 - 2.0 * fog)), vColor.a);
}
)";

// Depth only, from the sun.
const char* kShadowVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 2) in mat4 iModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (iModel * vec4(aPosition, 1.0)); }
)";
const char* kShadowFragment = R"(void main() {}
)";

// The sky: a grid over the screen at the far plane, drawn where nothing else was, its gradient worked
// out at the grid's corners (a software rasteriser then only fills in colours); the sun's disc and glow
// are a square around the sun added on top.
const char* kSkyVertex = R"(layout(location = 0) in vec2 aScreen;
uniform mat4 uInverseViewProj;
uniform vec3 uEye;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform float uSunDisc;
out vec3 vColor;
void main() {
  vec4 far = uInverseViewProj * vec4(aScreen, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uEye);
  float up = dir.y;
  vec3 sky = up >= 0.0 ? mix(uHorizon, uZenith, pow(up, 0.55)) : mix(uHorizon, uGround, clamp(-up * 6.0, 0.0, 1.0));
  sky += uSunColor * pow(max(dot(dir, uToSun), 0.0), 8.0) * 0.15 * uSunDisc;
  vColor = sky;
  gl_Position = vec4(aScreen, 1.0, 1.0);
}
)";
const char* kSkyFragment = R"(in vec3 vColor;
out vec4 outColor;
void main() { outColor = vec4(vColor, 1.0); }
)";
const char* kSunVertex = R"(uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uToSun;
out vec3 vDir;
void main() {
  vec3 side = normalize(abs(uToSun.y) > 0.99 ? vec3(1.0, 0.0, 0.0) : cross(vec3(0.0, 1.0, 0.0), uToSun));
  vec3 up = cross(uToSun, side);
  vec2 corner = vec2(gl_VertexID == 1 || gl_VertexID >= 3 ? 1.0 : -1.0, gl_VertexID == 2 || gl_VertexID == 4 ? 1.0 : -1.0);
  if (gl_VertexID == 5) corner = vec2(-1.0, 1.0);
  vDir = uToSun + 0.16 * (corner.x * side + corner.y * up);
  vec4 clip = uViewProj * vec4(uEye + vDir * 1000.0, 1.0);
  gl_Position = clip.xyww;
}
)";
const char* kSunFragment = R"(in vec3 vDir;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform float uSunDisc;
out vec4 outColor;
void main() {
  float t = max(dot(normalize(vDir), uToSun), 0.0);
  float glow = pow(t, 96.0) * 0.35 * uSunDisc;
  float disc = smoothstep(0.99945, 0.9997, t) * uSunDisc;
  vec3 white = vec3(1.0, 0.98, 0.92) * (0.4 + 0.6 * uSunColor / max(uSunColor.r, 0.01));
  outColor = vec4(uSunColor * glow + white * disc, 1.0);
}
)";

/// Mesa's software rasterisers (llvmpipe, softpipe) and other software GL implementations.
bool isSoftwareRenderer() {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string_view renderer = name ? name : "";
  return renderer.find("llvmpipe") != std::string_view::npos ||
         renderer.find("softpipe") != std::string_view::npos ||
         renderer.find("Software") != std::string_view::npos ||
         renderer.find("swrast") != std::string_view::npos;
}

/// Built-in sources by name, and those a test put in their place.
std::map<std::string, std::string>& replacedShaders() {
  static std::map<std::string, std::string> replaced;
  return replaced;
}
std::string shaderSource(const std::string& name, const char* builtIn) {
  const auto& replaced = replacedShaders();
  const auto it = replaced.find(name);
  return it != replaced.end() ? it->second : std::string(builtIn);
}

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

}  // namespace

void SceneRenderer::replaceShaderForTesting(const std::string& name, std::optional<std::string> source) {
  if (source)
    replacedShaders()[name] = std::move(*source);
  else
    replacedShaders().erase(name);
}

SceneRenderer::SceneRenderer(Log* log) : log_(log) {
  program_ = gfx::buildProgram("scene", shaderSource("scene.vert", kSceneVertex),
                               shaderSource("scene.frag", kSceneFragment), error_);
  if (program_)
    shadowProgram_ = gfx::buildProgram("shadow", shaderSource("shadow.vert", kShadowVertex),
                                       shaderSource("shadow.frag", kShadowFragment), error_);
  if (shadowProgram_)
    skyProgram_ = gfx::buildProgram("sky", shaderSource("sky.vert", kSkyVertex),
                                    shaderSource("sky.frag", kSkyFragment), error_);
  if (skyProgram_)
    sunProgram_ = gfx::buildProgram("sun", shaderSource("sun.vert", kSunVertex),
                                    shaderSource("sun.frag", kSunFragment), error_);
  // The same shader with surfaces: a separate program, so that plain colours pay nothing for textures.
  const auto withSurfaces = [](std::string source) { return "#define SURFACES 1\n" + source; };
  if (sunProgram_)
    texturedProgram_ = gfx::buildProgram("scene", withSurfaces(shaderSource("scene.vert", kSceneVertex)),
                                         withSurfaces(shaderSource("scene.frag", kSceneFragment)), error_);
  if (!texturedProgram_) {  // all or nothing: without the scene's programs only the interface is drawn
    for (unsigned* p : {&program_, &shadowProgram_, &skyProgram_, &sunProgram_})
      if (*p) glDeleteProgram(*p);
    program_ = shadowProgram_ = skyProgram_ = sunProgram_ = 0;
    if (log_) log_->error("renderer: " + error_ + "; the 3-D view is not drawn");
    return;
  }
  glGenVertexArrays(1, &skyVao_);
  {
    std::vector<float> grid;
    constexpr int kColumns = 24, kRows = 16;
    const auto at = [&](int c, int r) {
      grid.push_back(-1 + 2 * static_cast<float>(c) / kColumns);
      grid.push_back(-1 + 2 * static_cast<float>(r) / kRows);
    };
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        at(c, r), at(c + 1, r), at(c + 1, r + 1);
        at(c, r), at(c + 1, r + 1), at(c, r + 1);
      }
    skyVertices_ = static_cast<int>(grid.size() / 2);
    glBindVertexArray(skyVao_);
    glGenBuffers(1, &skyBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, skyBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.size() * sizeof(float)), grid.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
  }
  // With depth clamping, casters between the sun and the shadow box's near side still cast, so the box
  // can be shallow and its depth precise; without, the box reaches far enough to hold everything.
  depthClamp_ = gfx::hasExtension("GL_ARB_depth_clamp");
  if (!depthClamp_ && log_)
    log_->info(
        "renderer: no GL_ARB_depth_clamp in this GL context; shadows use a deeper, less precise depth range");

  const MeshData data[kMeshes] = {boxMesh().outward(),        roundMesh(0, 14, 8).outward(),
                                  cylinderMesh(14).outward(), roundMesh(1, 14, 8).outward(),
                                  planeMesh().outward(),      roundMesh(0, 8, 4).outward(),
                                  cylinderMesh(8).outward(),  roundMesh(1, 8, 4).outward()};
  for (int k = 0; k < kMeshes; ++k) buildMesh(meshes_[k], data[k].v, data[k].i);

  // The surfaces: one layer each, mipmapped, repeating.
  glGenTextures(1, &surfaces_);
  glBindTexture(GL_TEXTURE_2D_ARRAY, surfaces_);
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, gfx::kSurfaceTexels, gfx::kSurfaceTexels,
               gfx::kSurfaceLayers, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  for (int layer = 0; layer < gfx::kSurfaceLayers; ++layer) {
    const std::vector<uint8_t> texels = gfx::surfaceTexels(static_cast<look::Surface>(layer));
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, gfx::kSurfaceTexels, gfx::kSurfaceTexels, 1, GL_RGBA,
                    GL_UNSIGNED_BYTE, texels.data());
  }
  glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // Roads and pavements seen at a glancing angle stay sharp with anisotropic filtering; without the
  // extension they blur into the distance. A software rasteriser has it too, but there it multiplies
  // the cost of every textured pixel many times over, so it is left off.
  anisotropic_ = !isSoftwareRenderer() && (gfx::hasExtension("GL_EXT_texture_filter_anisotropic") ||
                                           gfx::hasExtension("GL_ARB_texture_filter_anisotropic"));
  if (anisotropic_) glTexParameterf(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_ANISOTROPY_EXT, kAnisotropy);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);

  float tiles[gfx::kSurfaceLayers];
  for (int k = 0; k < gfx::kSurfaceLayers; ++k)
    tiles[k] = gfx::surfaceTileMetres(static_cast<look::Surface>(k));
  for (unsigned p : {program_, texturedProgram_}) {
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "uSurfaces"), 0);
    glUniform1i(glGetUniformLocation(p, "uShadowMap"), 1);
    glUniform1fv(glGetUniformLocation(p, "uTile"), gfx::kSurfaceLayers, tiles);
  }
  glUseProgram(0);
}

SceneRenderer::~SceneRenderer() {
  for (Mesh& m : meshes_) {
    glDeleteBuffers(1, &m.vertices);
    glDeleteBuffers(1, &m.indices);
    glDeleteBuffers(1, &m.instances);
    glDeleteVertexArrays(1, &m.vao);
  }
  for (unsigned p : {program_, texturedProgram_, shadowProgram_, skyProgram_, sunProgram_})
    if (p) glDeleteProgram(p);
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
  if (skyBuffer_) glDeleteBuffers(1, &skyBuffer_);
  if (surfaces_) glDeleteTextures(1, &surfaces_);
  if (shadowMap_) glDeleteTextures(1, &shadowMap_);
  if (shadowFramebuffer_) glDeleteFramebuffers(1, &shadowFramebuffer_);
  if (viewFramebuffer_) {
    glDeleteFramebuffers(1, &viewFramebuffer_);
    glDeleteRenderbuffers(2, viewBuffers_);
  }
}

void SceneRenderer::buildShadowMap(int size) {
  if (size == shadowSize_) return;
  if (!shadowMap_) glGenTextures(1, &shadowMap_);
  glBindTexture(GL_TEXTURE_2D, shadowMap_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (!shadowFramebuffer_) glGenFramebuffers(1, &shadowFramebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  shadowSize_ = size;
}

void SceneRenderer::buildViewTarget(int width, int height) {
  if (width == viewWidth_ && height == viewHeight_) return;
  if (!viewFramebuffer_) {
    glGenFramebuffers(1, &viewFramebuffer_);
    glGenRenderbuffers(2, viewBuffers_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, viewBuffers_[0]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, viewBuffers_[1]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, viewFramebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, viewBuffers_[0]);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, viewBuffers_[1]);
  viewWidth_ = width;
  viewHeight_ = height;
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
  attribute(10, 4, offsetof(Instance, emission));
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

void SceneRenderer::draw(const RenderFrame& frame, int width, int height) {
  stats_ = {};
  const gfx::TimeOfDay timeOfDay = timeOverride_ ? *timeOverride_ : frame.timeOfDay;
  const gfx::Daylight light = gfx::daylightFor(timeOfDay);
  stats_.timeOfDay = timeOfDay;
  const auto started = std::chrono::steady_clock::now();
  glViewport(0, 0, width, height);
  if (program_)
    glClearColor(light.skyHorizon.r, light.skyHorizon.g, light.skyHorizon.b, 1.0f);
  else
    glClearColor(0.08f, 0.09f, 0.12f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!program_ || width <= 0 || height <= 0) return;

  const CameraView& view = frame.view;
  stats_.camera = view.cameraName;
  const Vec3 forward = view.rotation * kForward, up = view.rotation * kUp;
  const glm::mat4 viewMatrix = glm::lookAtLH(view.position, view.position + forward, up);
  const glm::mat4 projection = glm::perspectiveLH_NO(
      glm::radians(view.fovDegrees), static_cast<float>(width) / static_cast<float>(height), 0.1f, 2000.0f);
  const glm::mat4 viewProj = projection * viewMatrix;
  const gfx::QualityStep& quality = quality_.current();

  // The shadow map covers a square around a point ahead of the camera, snapped to whole texels so that
  // shadow edges hold still while the view moves.
  Vec3 ahead{forward.x, 0, forward.z};
  ahead = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : Vec3{0, 0, 0};
  const Vec3 focus = view.position + ahead * (quality.shadowReach * 0.55f);
  const Vec3 lightUp = std::fabs(light.toSun.y) > 0.99f ? Vec3{0, 0, 1} : kUp;
  const float reach = quality.shadowReach;
  const float sunDistance = depthClamp_ ? 250.0f : 1200.0f;
  glm::mat4 lightViewProj = glm::orthoLH_NO(-reach, reach, -reach, reach, 1.0f, 2 * sunDistance) *
                            glm::lookAtLH(focus + light.toSun * sunDistance, focus, lightUp);
  {
    const glm::vec4 origin = lightViewProj * glm::vec4(0, 0, 0, 1);
    const float half = static_cast<float>(quality.shadowSize) / 2;
    const glm::vec2 snapped = glm::round(glm::vec2(origin) * half) / half;
    lightViewProj =
        glm::translate(glm::mat4(1.0f), glm::vec3(snapped - glm::vec2(origin), 0)) * lightViewProj;
  }

  const std::array<glm::vec4, 6> planes = frustumPlanes(viewProj);
  const std::array<glm::vec4, 6> lightPlanes = frustumPlanes(lightViewProj);
  for (int k = 0; k < kLists; ++k) {
    opaque_[k].clear();
    mirrored_[k].clear();
    blended_[k].clear();
  }
  for (int k = 0; k < kMeshes; ++k) {
    casters_[k].clear();
    mirroredCasters_[k].clear();
  }
  // One shape placed by `world`: culled when its bounding sphere lies wholly outside the view, or beyond
  // the draw distance (small things sooner); a shadow caster while it is inside the shadow map's box.
  const auto add = [&](int shape, const glm::mat4& world, Color color, Color emission, look::Surface surface,
                       bool castsShadow) {
    const glm::mat3 axes(world);
    const float size = std::max({glm::length(axes[0]), glm::length(axes[1]), glm::length(axes[2])});
    const float radius = boundingRadius(shape) * size;
    const glm::vec4 centre = world[3];
    const float distance = glm::distance(Vec3(centre), view.position) - radius;
    if (distance > quality.drawDistance || (radius < 1.0f && distance > quality.smallDistance)) {
      ++stats_.objectsTooFar;
      return;
    }
    const auto outside = [&](const std::array<glm::vec4, 6>& ps) {
      for (const glm::vec4& p : ps)
        if (glm::dot(p, centre) < -radius) return true;
      return false;
    };
    const bool seen = !outside(planes);
    const bool casts = castsShadow && color.a >= 1 && !outside(lightPlanes);
    if (!seen && !casts) {
      ++stats_.objectsCulled;
      return;
    }
    Instance in{};
    std::memcpy(in.model, glm::value_ptr(world), sizeof in.model);
    const bool mirroredAxes = glm::determinant(axes) < 0;
    if (casts) {
      (mirroredAxes ? mirroredCasters_ : casters_)[shape].push_back(in);  // only the model matrix is read
      ++stats_.shadowCasters;
    }
    if (!seen) {
      ++stats_.objectsCulled;
      return;
    }
    if (distance > kFarMetres) shape = farShape(shape);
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
    const int list = shape + (surface == look::Surface::Plain ? 0 : kMeshes);
    if (color.a < 1)
      blended_[list].push_back(in);
    else  // a mirroring scale turns the winding round: those are culled the other way
      (mirroredAxes ? mirrored_ : opaque_)[list].push_back(in);
    ++stats_.objectsDrawn;
  };
  look::LookFrame motion;
  motion.time = frame.gameSeconds;
  motion.dt = lastScene_ == frame.sceneToken && lastTime_ >= 0 && motion.time >= lastTime_
                  ? static_cast<float>(motion.time - lastTime_)
                  : 0.0f;
  motion.night = light.night;
  lastScene_ = frame.sceneToken;
  lastTime_ = motion.time;
  for (const DrawItem& item : frame.items) {
    const Renderer& r = *item.renderer;
    const glm::mat4& world = item.world;
    parts_.clear();
    if (models_.append(r, world, motion, parts_)) {
      for (const look::Part& part : parts_)
        add(static_cast<int>(part.shape), part.transform, part.color,
            {part.emission.x, part.emission.y, part.emission.z, 1}, part.surface, part.castsShadow);
      continue;
    }
    const int shape = shapeIndex(r.shape);
    // Ground, roads and kerbs: planes and strips less than 0.35 m tall receive shadows but cast none.
    const float tall = std::fabs(world[0].y) + std::fabs(world[1].y) + std::fabs(world[2].y);
    const bool casts = shape != kPlane && tall >= 0.35f;
    add(shape, world, r.material->mainColor, r.material->color("_EmissionColor"),
        look::surfaceNamed(r.surface), casts);
  }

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
  for (int k = 0; k < kLists; ++k) std::sort(opaque_[k].begin(), opaque_[k].end(), nearer);

  // The shadow pass: depth from the sun, faces turned towards it, pushed back a little against acne.
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  buildShadowMap(quality.shadowSize);
  stats_.shadowSize = shadowSize_;
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  if (depthClamp_) glEnable(GL_DEPTH_CLAMP);
  glUseProgram(shadowProgram_);
  glUniformMatrix4fv(glGetUniformLocation(shadowProgram_, "uLightViewProj"), 1, GL_FALSE,
                     glm::value_ptr(lightViewProj));
  glFrontFace(kFrontFace);
  for (int k = 0; k < kMeshes; ++k) drawBatch(meshes_[k], casters_[k]);
  glFrontFace(kFrontFace == GL_CCW ? GL_CW : GL_CCW);
  for (int k = 0; k < kMeshes; ++k) drawBatch(meshes_[k], mirroredCasters_[k]);
  glDisable(GL_POLYGON_OFFSET_FILL);
  if (depthClamp_) glDisable(GL_DEPTH_CLAMP);
  // Below full resolution the view is drawn into an image of its own and stretched over the target.
  const bool scaled = quality.resolution < 1;
  const int viewWidth =
      scaled ? std::max(1, static_cast<int>(static_cast<float>(width) * quality.resolution)) : width;
  const int viewHeight =
      scaled ? std::max(1, static_cast<int>(static_cast<float>(height) * quality.resolution)) : height;
  if (scaled) {
    buildViewTarget(viewWidth, viewHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, viewFramebuffer_);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  }
  glViewport(0, 0, viewWidth, viewHeight);
  if (timed_) {
    glFinish();
    stats_.shadowSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
  const auto sceneStarted = std::chrono::steady_clock::now();

  const auto vec3 = [](GLint at, Vec3 v) { glUniform3f(at, v.x, v.y, v.z); };
  const glm::mat4 toTexture =
      glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
  // The fog thickens to the horizon's colour by the draw distance, so what is left out is not missed.
  const float fogEnd = std::min(light.fogStart + light.fogRange, quality.drawDistance);
  const float fogStart = std::min(light.fogStart, fogEnd * 0.5f);
  for (unsigned p : {program_, texturedProgram_}) {
    glUseProgram(p);
    const auto uniform = [p](const char* name) { return glGetUniformLocation(p, name); };
    glUniformMatrix4fv(uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(uniform("uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(toTexture * lightViewProj));
    // About one shadow texel along the normal.
    glUniform1f(uniform("uShadowOffset"), 2.0f * reach / static_cast<float>(shadowSize_) * 1.2f);
    vec3(uniform("uEye"), view.position);
    vec3(uniform("uToSun"), light.toSun);
    vec3(uniform("uSunColor"), light.sunColor);
    vec3(uniform("uAmbientSky"), light.ambientSky);
    vec3(uniform("uAmbientGround"), light.ambientGround);
    vec3(uniform("uFogColor"), light.fogColor);
    glUniform2f(uniform("uFog"), fogStart, 1.0f / (fogEnd - fogStart));
    glUniform1f(uniform("uNight"), light.night);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, surfaces_);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowMap_);
  glActiveTexture(GL_TEXTURE0);

  // Back faces of closed shapes are never seen: culling them halves the rasteriser's work.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(kFrontFace);
  const auto drawLists = [this](std::vector<Instance>* lists) {
    for (int k = 0; k < kLists; ++k) {
      if (k == 0) glUseProgram(program_);
      if (k == kMeshes) glUseProgram(texturedProgram_);
      drawBatch(meshes_[k % kMeshes], lists[k]);
    }
  };
  drawLists(opaque_);
  glFrontFace(kFrontFace == GL_CCW ? GL_CW : GL_CCW);
  drawLists(mirrored_);
  glFrontFace(kFrontFace);

  glUseProgram(skyProgram_);
  const auto skyUniform = [this](const char* name) { return glGetUniformLocation(skyProgram_, name); };
  glUniformMatrix4fv(skyUniform("uInverseViewProj"), 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProj)));
  vec3(skyUniform("uEye"), view.position);
  vec3(skyUniform("uToSun"), light.toSun);
  vec3(skyUniform("uSunColor"), light.sunColor);
  vec3(skyUniform("uZenith"), light.skyZenith);
  vec3(skyUniform("uHorizon"), light.skyHorizon);
  vec3(skyUniform("uGround"), glm::mix(light.groundColor, light.fogColor, 0.4f));
  glUniform1f(skyUniform("uSunDisc"), light.sunDisc);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, skyVertices_);
  ++stats_.drawCalls;
  if (light.sunDisc > 0 && glm::dot(light.toSun, forward) > -0.2f) {  // the sun, when it may be in view
    glUseProgram(sunProgram_);
    const auto sunUniform = [this](const char* name) { return glGetUniformLocation(sunProgram_, name); };
    glUniformMatrix4fv(sunUniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    vec3(sunUniform("uEye"), view.position);
    vec3(sunUniform("uToSun"), light.toSun);
    vec3(sunUniform("uSunColor"), light.sunColor);
    glUniform1f(sunUniform("uSunDisc"), light.sunDisc);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++stats_.drawCalls;
  }

  glEnable(GL_BLEND);  // see-through shapes show their inside too
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  drawLists(blended_);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glUseProgram(0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  if (scaled) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, viewFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
    glBlitFramebuffer(0, 0, viewWidth, viewHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(0, 0, width, height);
  }
  stats_.viewWidth = viewWidth;
  if (timed_) {
    glFinish();
    stats_.sceneSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - sceneStarted).count();
  }
}

}  // namespace cr
