// The 3-D view's passes: the shadow map, the opaque shapes, the sky and the sun, the see-through shapes.

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/window/gfx/gl.h"
#include "app/window/renderer.h"

namespace cr {
namespace {

// The view's x-right, y-up, z-forward axes are left-handed, which mirrors triangles on screen: faces
// wound counter-clockwise from outside arrive clockwise.
constexpr GLenum kFrontFace = GL_CW;
constexpr GLenum kMirroredFrontFace = GL_CCW;

void setVec3(GLint at, Vec3 v) { glUniform3f(at, v.x, v.y, v.z); }

/// The sky's colours and the sun, for the program in use.
void setSkyLight(const gfx::SkyLight& u, Vec3 eye, const gfx::Daylight& light, Vec3 ground,
                 const ScreenShade& shade) {
  setVec3(u.eye, eye);
  setVec3(u.toSun, light.toSun);
  setVec3(u.sunColor, light.sunColor);
  setVec3(u.zenith, light.skyZenith);
  setVec3(u.horizon, light.skyHorizon);
  setVec3(u.ground, ground);
  glUniform1f(u.sunDisc, light.sunDisc);
  glUniform4f(u.shade, shade.r, shade.g, shade.b, shade.a);
}

}  // namespace

void SceneRenderer::drawBatch(Mesh& mesh, const std::vector<Instance>& batch) {
  if (batch.empty()) return;
  glBindVertexArray(mesh.vao.get());
  glBindBuffer(GL_ARRAY_BUFFER, mesh.instances.get());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.size() * sizeof(Instance)), batch.data(),
               GL_STREAM_DRAW);
  glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                          static_cast<GLsizei>(batch.size()));
  ++stats_.drawCalls;
}

void SceneRenderer::drawLists(std::vector<Instance>* lists) {
  const gfx::SceneProgram* byGroup[DrawBatches::kGroups] = {&programs_.plain, &programs_.textured,
                                                            &programs_.facades};
  for (int group = 0; group < DrawBatches::kGroups; ++group) {
    std::vector<Instance>* const of = lists + group * gfx::kMeshes;
    bool any = false;
    for (int k = 0; k < gfx::kMeshes && !any; ++k) any = !of[k].empty();
    if (!any) continue;
    glUseProgram(byGroup[group]->program.get());
    for (int k = 0; k < gfx::kMeshes; ++k) drawBatch(meshes_[k], of[k]);
  }
}

void SceneRenderer::shadowPass(const PassSetup& s) {
  // Depth from the sun, faces turned towards it, pushed back a little against acne.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_.get());
  glViewport(0, 0, shadowSize_, shadowSize_);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  if (depthClamp_) glEnable(GL_DEPTH_CLAMP);
  glUseProgram(programs_.shadow.program.get());
  glUniformMatrix4fv(programs_.shadow.lightViewProj, 1, GL_FALSE, glm::value_ptr(s.lightViewProj));
  glFrontFace(kFrontFace);
  for (int k = 0; k < gfx::kMeshes; ++k) drawBatch(meshes_[k], batches_.casters[k]);
  glFrontFace(kMirroredFrontFace);
  for (int k = 0; k < gfx::kMeshes; ++k) drawBatch(meshes_[k], batches_.mirroredCasters[k]);
  glDisable(GL_POLYGON_OFFSET_FILL);
  if (depthClamp_) glDisable(GL_DEPTH_CLAMP);
}

void SceneRenderer::setSceneUniforms(const gfx::SceneProgram& p, const PassSetup& s) {
  const glm::mat4 toTexture =
      glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
  const gfx::Daylight& light = s.light;
  glUseProgram(p.program.get());
  glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(s.viewProj));
  glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, glm::value_ptr(toTexture * s.lightViewProj));
  // About one shadow texel along the normal.
  glUniform1f(p.shadowOffset, 2.0f * s.shadowReach / static_cast<float>(shadowSize_) * 1.2f);
  setVec3(p.eye, s.eye);
  setVec3(p.toSun, light.toSun);
  setVec3(p.sunColor, light.sunColor);
  setVec3(p.ambientSky, light.ambientSky);
  setVec3(p.ambientGround, light.ambientGround);
  setVec3(p.fogColor, light.fogColor);
  glUniform2f(p.fog, s.fogStart, 1.0f / (s.fogEnd - s.fogStart));
  glUniform1f(p.night, light.night);
  glUniform4f(p.shade, s.shade.r, s.shade.g, s.shade.b, s.shade.a);
}

void SceneRenderer::opaquePass(const PassSetup& s) {
  setSceneUniforms(programs_.plain, s);
  setSceneUniforms(programs_.textured, s);
  setSceneUniforms(programs_.facades, s);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, surfaces_.get());
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowMap_.get());
  glActiveTexture(GL_TEXTURE0);

  // Back faces of closed shapes are never seen: culling them halves the rasteriser's work.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(kFrontFace);
  drawLists(batches_.opaque);
  glFrontFace(kMirroredFrontFace);
  drawLists(batches_.mirrored);
  glFrontFace(kFrontFace);
}

void SceneRenderer::skyPass(const PassSetup& s) {
  // Drawn after the opaque shapes at the far plane, so only the pixels nothing covered are shaded.
  const gfx::Daylight& light = s.light;
  const gfx::SkyProgram& sky = programs_.sky;
  glUseProgram(sky.program.get());
  glUniformMatrix4fv(sky.inverseViewProj, 1, GL_FALSE, glm::value_ptr(glm::inverse(s.viewProj)));
  const Vec3 ground = glm::mix(light.groundColor, light.fogColor, 0.4f);
  setSkyLight(sky.light, s.eye, light, ground, s.shade);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(skyVao_.get());
  glDrawArrays(GL_TRIANGLES, 0, skyVertices_);
  ++stats_.drawCalls;
  if (light.sunDisc > 0 && glm::dot(light.toSun, s.forward) > -0.2f) {  // the sun, when it may be in view
    const gfx::SunProgram& sun = programs_.sun;
    glUseProgram(sun.program.get());
    glUniformMatrix4fv(sun.viewProj, 1, GL_FALSE, glm::value_ptr(s.viewProj));
    setSkyLight(sun.light, s.eye, light, ground, s.shade);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++stats_.drawCalls;
  }
}

void SceneRenderer::blendedPass(const PassSetup&) {
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);  // see-through shapes show their inside too
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  drawLists(batches_.blended);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glUseProgram(0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
}

}  // namespace cr
