// The 3-D view's resources and the order of its passes (the passes themselves: render_passes.cpp).

#include "app/window/renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "app/window/gfx/gl.h"
#include "app/window/gfx/shaders.h"
#include "app/window/gfx/surfaces.h"
#include "platform/log.h"

namespace cr {
namespace {

// Upper limit on the anisotropy ratio when sampling the surfaces; the constructor applies it only
// if anisotropic_ came out true.
constexpr float kAnisotropy = 4;

}  // namespace

// Needs a current GL context, since it creates and fills GL objects straight away. Everything
// independent of the quality step and window size is made here once; the shadow map and the scaled
// view's image are left to draw(), which knows their sizes. If the programs fail to build, the
// constructor stops with error_ filled in and none of the later resources created.
SceneRenderer::SceneRenderer(Log* log) : log_(log) {
  if (!programs_.build(error_)) {  // all or nothing: without the scene's programs only the interface shows
    if (log_) log_->error("renderer: " + error_ + "; the 3-D view is not drawn");
    return;
  }
  skyVao_ = gfx::VertexArray::create();
  {
    // The sky is a grid in clip coordinates spanning -1..1 both ways, so it covers the whole view
    // whatever the camera does. Column 0 lands at x = -1, column 12 at 0 and column 24 at 1.
    std::vector<float> grid;
    constexpr int kColumns = 24, kRows = 16;
    const auto at = [&](int c, int r) {
      grid.push_back(-1 + 2 * static_cast<float>(c) / kColumns);
      grid.push_back(-1 + 2 * static_cast<float>(r) / kRows);
    };
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        // Two triangles per cell, sharing the diagonal from (c, r) to (c + 1, r + 1). Corners are
        // repeated because skyPass() draws without an index buffer.
        at(c, r), at(c + 1, r), at(c + 1, r + 1);
        at(c, r), at(c + 1, r + 1), at(c, r + 1);
      }
    // Two floats make a vertex: 24 * 16 cells of 6 vertices give 4608 floats, hence 2304 vertices.
    skyVertices_ = static_cast<int>(grid.size() / 2);
    glBindVertexArray(skyVao_.get());
    skyBuffer_ = gfx::Buffer::create();
    glBindBuffer(GL_ARRAY_BUFFER, skyBuffer_.get());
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

  // The index k ties a mesh to its instance lists: drawLists() and shadowPass() pair meshes_[k]
  // with list k, so both must keep the same shape order.
  for (int k = 0; k < gfx::kMeshes; ++k) buildMesh(meshes_[k], gfx::shapeMesh(k));

  // The surfaces: one layer each, mipmapped, repeating.
  surfaces_ = gfx::Texture::create();
  glBindTexture(GL_TEXTURE_2D_ARRAY, surfaces_.get());
  // Allocates all layers without contents; the loop below fills them one by one.
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, gfx::kSurfaceTexels, gfx::kSurfaceTexels,
               gfx::kSurfaceLayers, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  for (int layer = 0; layer < gfx::kSurfaceLayers; ++layer) {
    // The layer number is the Surface value itself, so reordering that enum reorders the layers.
    // The upload reads kSurfaceTexels * kSurfaceTexels * 4 bytes from this vector.
    const std::vector<uint8_t> texels = gfx::surfaceTexels(static_cast<look::Surface>(layer));
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, gfx::kSurfaceTexels, gfx::kSurfaceTexels, 1, GL_RGBA,
                    GL_UNSIGNED_BYTE, texels.data());
  }
  // Has to follow the last layer's upload, because the smaller levels are computed from level 0 as
  // it stands now. The mipmapped minifying filter set next needs the full chain.
  glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // Roads and pavements seen at a glancing angle stay sharp with anisotropic filtering; without the
  // extension they blur into the distance. A software rasteriser has it too, but there it multiplies
  // the cost of every textured pixel many times over, so it is left off.
  anisotropic_ = !gfx::isSoftwareRenderer() && (gfx::hasExtension("GL_EXT_texture_filter_anisotropic") ||
                                                gfx::hasExtension("GL_ARB_texture_filter_anisotropic"));
  if (anisotropic_) glTexParameterf(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_ANISOTROPY_EXT, kAnisotropy);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);

  // What never changes: the texture units and the surfaces' tile sizes.
  float tiles[gfx::kSurfaceLayers];
  for (int k = 0; k < gfx::kSurfaceLayers; ++k)
    tiles[k] = gfx::surfaceTileMetres(static_cast<look::Surface>(k));
  for (const gfx::SceneProgram* p : {&programs_.plain, &programs_.textured}) {
    const GLuint id = p->program.get();
    glUseProgram(id);
    glUniform1i(glGetUniformLocation(id, "uSurfaces"), 0);
    glUniform1i(glGetUniformLocation(id, "uShadowMap"), 1);
    glUniform1fv(glGetUniformLocation(id, "uTile"), gfx::kSurfaceLayers, tiles);
  }
  glUseProgram(0);
}

SceneRenderer::~SceneRenderer() = default;

// Called each frame but reallocates only when the quality step changes the size. When it does work
// it leaves shadowFramebuffer_ bound, so the caller must have saved its own binding. shadowSize_
// is also what shadowPass() uses for its viewport and setSceneUniforms() for the size of a texel.
void SceneRenderer::buildShadowMap(int size) {
  if (size == shadowSize_) return;
  if (!shadowMap_) shadowMap_ = gfx::Texture::create();
  glBindTexture(GL_TEXTURE_2D, shadowMap_.get());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Sampling compares a reference depth with the stored one and returns the result of the test
  // (lit where reference <= stored) instead of the depth. With linear filtering, neighbouring
  // results can be mixed, which softens the edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (!shadowFramebuffer_) shadowFramebuffer_ = gfx::Framebuffer::create();
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_.get());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_.get(), 0);
  const GLenum none = GL_NONE;
  // The framebuffer has depth only, so colour drawing and reading are switched off. This is state
  // of the framebuffer object and need not be repeated per frame.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  shadowSize_ = size;
}

// Makes the image a reduced-resolution view is drawn into, reallocating only when its size
// changes. Renderbuffers suffice because the image is blitted, not sampled. The framebuffer is
// bound on return only if something was rebuilt, so draw() binds it again.
void SceneRenderer::buildViewTarget(int width, int height) {
  if (width == viewWidth_ && height == viewHeight_) return;
  if (!viewFramebuffer_) {
    viewFramebuffer_ = gfx::Framebuffer::create();
    viewColor_ = gfx::Renderbuffer::create();
    viewDepth_ = gfx::Renderbuffer::create();
  }
  glBindRenderbuffer(GL_RENDERBUFFER, viewColor_.get());
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, viewDepth_.get());
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, viewFramebuffer_.get());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, viewColor_.get());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, viewDepth_.get());
  viewWidth_ = width;
  viewHeight_ = height;
}

// Records one shape's vertex layout in a vertex array, so that drawBatch() has only to bind it,
// refill the instance buffer and draw. Vertices are six floats, position then normal: a stride of
// 24 bytes with the normal at byte 12.
void SceneRenderer::buildMesh(Mesh& mesh, const gfx::MeshData& data) {
  mesh.vao = gfx::VertexArray::create();
  glBindVertexArray(mesh.vao.get());
  mesh.vertices = gfx::Buffer::create();
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices.get());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.v.size() * sizeof(float)), data.v.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                        reinterpret_cast<const void*>(3 * sizeof(float)));
  mesh.indices = gfx::Buffer::create();
  // The vertex array remembers this binding, so it must happen while mesh.vao is bound;
  // drawBatch() passes a null index pointer and relies on it.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.get());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.i.size() * sizeof(unsigned)),
               data.i.data(), GL_STATIC_DRAW);
  mesh.indexCount = static_cast<int>(data.i.size());

  mesh.instances = gfx::Buffer::create();
  // No storage yet: drawBatch() uploads into this same buffer object each time. The attribute
  // pointers below refer to the buffer, so they stay valid across those uploads.
  glBindBuffer(GL_ARRAY_BUFFER, mesh.instances.get());
  const GLsizei stride = sizeof(Instance);
  auto attribute = [&](GLuint location, int size, size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    // Advances once per instance instead of once per vertex, so a whole shape shares one matrix
    // and colour.
    glVertexAttribDivisor(location, 1);
  };
  // A matrix attribute takes one location per column: model fills 2 to 5 and normal 6 to 8. Column
  // 2 of model, for example, goes to location 4, 32 bytes into the matrix. The numbers must match
  // the shaders' inputs.
  for (GLuint c = 0; c < 4; ++c) attribute(2 + c, 4, offsetof(Instance, model) + c * 4 * sizeof(float));
  for (GLuint c = 0; c < 3; ++c) attribute(6 + c, 3, offsetof(Instance, normal) + c * 3 * sizeof(float));
  attribute(9, 4, offsetof(Instance, color));
  attribute(10, 4, offsetof(Instance, emission));
  glBindVertexArray(0);
}

// Draws the frame into whichever framebuffer is bound on entry and leaves that one bound. The
// camera and light matrices come first, since culling depends on both; then the batches, the
// shadow map, and the passes that read it.
void SceneRenderer::draw(const RenderFrame& frame, int width, int height) {
  stats_ = {};
  const gfx::TimeOfDay timeOfDay = timeOverride_ ? *timeOverride_ : frame.timeOfDay;
  PassSetup s;
  s.light = gfx::daylightFor(timeOfDay);
  const gfx::Daylight& light = s.light;
  stats_.timeOfDay = timeOfDay;
  const auto started = std::chrono::steady_clock::now();
  glViewport(0, 0, width, height);
  if (ok())
    glClearColor(light.skyHorizon.r, light.skyHorizon.g, light.skyHorizon.b, 1.0f);
  else
    glClearColor(0.08f, 0.09f, 0.12f, 1.0f);
  // Comes before the early return, so the target gets a plain background even when the programs
  // failed to build.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!ok() || width <= 0 || height <= 0) return;

  const CameraView& view = frame.view;
  stats_.camera = view.cameraName;
  s.eye = view.position;
  s.forward = view.rotation * kForward;
  const Vec3 up = view.rotation * kUp;
  // Left-handed, to match the world's z-forward axes; the mirrored winding this causes is handled
  // by the front-face settings of the passes.
  const glm::mat4 viewMatrix = glm::lookAtLH(view.position, view.position + s.forward, up);
  const glm::mat4 projection = glm::perspectiveLH_NO(
      glm::radians(view.fovDegrees), static_cast<float>(width) / static_cast<float>(height), 0.1f, 2000.0f);
  s.viewProj = projection * viewMatrix;
  const gfx::QualityStep& quality = quality_.current();

  // The shadow map covers a square around a point ahead of the camera, snapped to whole texels so that
  // shadow edges hold still while the view moves.
  Vec3 ahead{s.forward.x, 0, s.forward.z};
  // A camera looking straight up or down has no horizontal direction to normalise; the square is
  // then centred on the camera itself.
  ahead = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : Vec3{0, 0, 0};
  // Moves the square forward so that less of it is spent behind the camera: with a reach of 100
  // its centre lies 55 ahead.
  const Vec3 focus = view.position + ahead * (quality.shadowReach * 0.55f);
  // lookAtLH needs an up vector that is not parallel to the view direction, which kUp nearly is
  // when the sun stands overhead.
  const Vec3 lightUp = std::fabs(light.toSun.y) > 0.99f ? Vec3{0, 0, 1} : kUp;
  s.shadowReach = quality.shadowReach;
  const float reach = quality.shadowReach;
  const float sunDistance = depthClamp_ ? 250.0f : 1200.0f;
  // The far plane is twice the sun's distance, which puts the focus near the middle of the depth
  // range: 1 to 500 with clamping, 1 to 2400 without.
  s.lightViewProj = glm::orthoLH_NO(-reach, reach, -reach, reach, 1.0f, 2 * sunDistance) *
                    glm::lookAtLH(focus + light.toSun * sunDistance, focus, lightUp);
  {
    const glm::vec4 origin = s.lightViewProj * glm::vec4(0, 0, 0, 1);
    const float half = static_cast<float>(quality.shadowSize) / 2;
    // Clip space is 2 wide, so `half` is texels per unit. With a 2048 map, an origin at x =
    // 0.30021 is texel 307.415; it rounds to 307, or 0.299805, and the whole projection shifts by
    // about -0.0004. Depth is left alone.
    const glm::vec2 snapped = glm::round(glm::vec2(origin) * half) / half;
    s.lightViewProj =
        glm::translate(glm::mat4(1.0f), glm::vec3(snapped - glm::vec2(origin), 0)) * s.lightViewProj;
  }
  // The fog thickens to the horizon's colour by the draw distance, so what is left out is not missed.
  s.fogEnd = std::min(light.fogStart + light.fogRange, quality.drawDistance);
  // Keeping the start at or below half the end also keeps their difference above zero for a
  // positive end, and setSceneUniforms() divides by it. A start of 400 with an end of 600 becomes
  // 300.
  s.fogStart = std::min(light.fogStart, s.fogEnd * 0.5f);

  Culling culling;
  culling.eye = view.position;
  culling.viewPlanes = frustumPlanes(s.viewProj);
  culling.lightPlanes = frustumPlanes(s.lightViewProj);
  culling.drawDistance = quality.drawDistance;
  culling.smallDistance = quality.smallDistance;
  // Must precede shadowPass() and the view's passes, which draw the lists sorted here. The light
  // planes come from the snapped matrix, so casters are tested against the box actually rendered.
  batches_.build(frame, culling, light.night);
  const BatchCounts& counts = batches_.counts();
  stats_.objectsDrawn = counts.drawn;
  stats_.objectsCulled = counts.culled;
  stats_.objectsTooFar = counts.tooFar;
  stats_.shadowCasters = counts.casters;

  GLint target = 0;
  // Asked before buildShadowMap() and shadowPass(), which bind the shadow framebuffer; the view
  // has to return to the caller's target, which need not be framebuffer 0.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  buildShadowMap(quality.shadowSize);
  stats_.shadowSize = shadowSize_;
  shadowPass(s);
  // Below full resolution the view is drawn into an image of its own and stretched over the target.
  const bool scaled = quality.resolution < 1;
  const int viewWidth =
      scaled ? std::max(1, static_cast<int>(static_cast<float>(width) * quality.resolution)) : width;
  const int viewHeight =
      scaled ? std::max(1, static_cast<int>(static_cast<float>(height) * quality.resolution)) : height;
  if (scaled) {
    buildViewTarget(viewWidth, viewHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, viewFramebuffer_.get());
    // The clear at the top reached only the caller's target. This image needs its own, with the
    // same clear colour still set.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  }
  glViewport(0, 0, viewWidth, viewHeight);
  if (timed_) {
    // GL runs commands later than they are issued, so the clock is read only after waiting for
    // them. The stall is paid only when timing is on, and this figure also includes the culling
    // and batching above.
    glFinish();
    stats_.shadowSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
  const auto sceneStarted = std::chrono::steady_clock::now();

  // The order matters: the sky relies on the depth left by the opaque shapes, and see-through
  // shapes must blend over both. blendedPass() also restores the depth mask and blending that
  // skyPass() may leave changed.
  opaquePass(s);
  skyPass(s);
  blendedPass(s);

  if (scaled) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, viewFramebuffer_.get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
    // Only colour is copied, so the caller's depth buffer stays as cleared and does not hold the
    // scene's depth at reduced resolution.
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
