#pragma once
// The 3-D view: the scene's Renderer components drawn with OpenGL 3.3 core from the active camera.
//
// What it draws comes as data (RenderFrame, render_frame.h): the view, the time of day, the game's clock
// and the renderers to draw with their world matrices. It reads nothing else of the game.
//
// Shapes, before the transform's scale (world units): "box" 1 x 1 x 1 and "sphere" 1 across, both
// centred; "cylinder" and "capsule" 1 across and 2 tall along y, centred (the capsule's size matches
// the default CapsuleCollider); "plane" 1 x 1 in x and z facing +y. Unknown shapes draw as boxes.
// Only renderers that are enabled on objects active in the hierarchy are drawn, in the material's main
// colour plus its "_EmissionColor"; a main colour with alpha below 1 is blended. Faces turned away from
// the view are culled, except on blended shapes; a plane is seen from its +y side only. Objects wholly
// outside the view are skipped, and round shapes more than 15 m away are drawn with fewer faces.
//
// Light. The time of day (gfx/daylight.h) is the frame's, unless setTimeOfDay() holds another. It gives a sun
// (the moon at night) that casts shadows through a shadow map with filtered edges, light from the sky above
// and the ground below, a gradient sky with the sun's disc behind everything and fog in the horizon's colour.
// Everything opaque casts shadows but planes and flat strips under 0.35 m tall (ground, roads, kerbs); model
// parts cast as they say. A surface (Renderer::surface, look::Part::surface) is a procedural texture mapped
// by world position (gfx/surfaces.h); at night its lit windows, lamp surfaces and emission glow.
//
// Passes, in order: culling and batching (draw_batches.h), the shadow map from the sun, the opaque
// shapes nearest first, the sky behind them (and the sun added on top), the see-through shapes. The
// shaders are files of their own (gfx/shaders/, embedded by the build: gfx/shader_sources.h).
//
// Speed. Shapes are drawn instanced, one draw per shape and pass; the shadow map's size and how far
// things are drawn follow the measured frame time (gfx/quality.h, fed by addFrameTime()).
//
// Needs a current OpenGL 3.3 core context for its whole life (construct after the context, destroy
// before it).

#include <optional>
#include <string>

#include "app/window/draw_batches.h"
#include "app/window/gfx/daylight.h"
#include "app/window/gfx/gl_objects.h"
#include "app/window/gfx/meshes.h"
#include "app/window/gfx/programs.h"
#include "app/window/gfx/quality.h"
#include "app/window/render_frame.h"
#include "platform/math.h"

namespace cr {

class Log;

/// The 3-D view's GL resources and passes; see the file comment.
class SceneRenderer {
 public:
  /// Notes (a missing GL extension, a shader that did not build) go to `log` when given.
  explicit SceneRenderer(Log* log = nullptr);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  /// False when the shaders did not build; error() says why ("shader NAME line N: ..."). draw() then
  /// only clears, so the interface drawn over it still shows.
  bool ok() const { return programs_.ok(); }
  const std::string& error() const { return error_; }

  /// Clears and draws `frame` into the bound framebuffer of `width` x `height` pixels. Call once per
  /// shown frame (a redraw of the same frame, for a screenshot, may follow): the models advance by the
  /// change of `frame.gameSeconds` since the last draw of the same scene.
  void draw(const RenderFrame& frame, int width, int height);

  /// Holds a time of day in every frame, over the frame's own (tests, reference images, --time-of-day);
  /// nullopt gives the frame's back.
  void setTimeOfDay(std::optional<gfx::TimeOfDay> t) { timeOverride_ = t; }
  /// Feeds the measured length of a shown frame to the adaptive quality.
  void addFrameTime(double seconds) { quality_.addFrame(seconds); }
  gfx::AdaptiveQuality& quality() { return quality_; }
  /// Measures each pass with glFinish() fences (benchmarks only: the fences cost time).
  void setTimed(bool on) { timed_ = on; }

  struct Stats {
    size_t objectsDrawn = 0;
    size_t objectsCulled = 0;  // wholly outside the view
    size_t objectsTooFar = 0;  // beyond the draw distance (small things: beyond the nearer limit)
    size_t shadowCasters = 0;
    size_t drawCalls = 0;
    std::string camera;
    gfx::TimeOfDay timeOfDay = gfx::TimeOfDay::Midday;
    int shadowSize = 0;        // shadow map texels per side; 0 without shadows
    int viewWidth = 0;         // pixels across the 3-D view was drawn at (below the target's when reduced)
    double shadowSeconds = 0;  // with setTimed(true): the shadow pass
    double sceneSeconds = 0;   // with setTimed(true): everything else of draw()
  };
  const Stats& stats() const { return stats_; }
  /// Whether surfaces are sampled with anisotropic filtering (not on a software rasteriser, where it
  /// costs many times its worth).
  bool anisotropic() const { return anisotropic_; }

  /// Test hook: the source used for the shader named `name` ("scene.frag", "sky.vert", ...) by
  /// renderers made from now on; nullopt restores the built-in source.
  static void replaceShaderForTesting(const std::string& name, std::optional<std::string> source) {
    gfx::ScenePrograms::replaceForTesting(name, std::move(source));
  }

 private:
  struct Mesh {
    gfx::VertexArray vao;
    gfx::Buffer vertices, indices, instances;
    int indexCount = 0;
  };
  /// What every pass of one draw shares: the matrices and the light.
  struct PassSetup {
    glm::mat4 viewProj{1.0f}, lightViewProj{1.0f};
    Vec3 eye{0, 0, 0}, forward{0, 0, 1};
    gfx::Daylight light;
    float shadowReach = 0;           // metres: half the shadow map's side
    float fogStart = 0, fogEnd = 0;  // metres
  };
  void buildMesh(Mesh& mesh, const gfx::MeshData& data);
  void drawBatch(Mesh& mesh, const std::vector<Instance>& batch);
  void drawLists(std::vector<Instance>* lists);
  void buildShadowMap(int size);
  void buildViewTarget(int width, int height);
  void setSceneUniforms(const gfx::SceneProgram& p, const PassSetup& s);

  void shadowPass(const PassSetup& s);
  void opaquePass(const PassSetup& s);
  void skyPass(const PassSetup& s);
  void blendedPass(const PassSetup& s);

  Log* log_ = nullptr;
  std::string error_;
  gfx::ScenePrograms programs_;
  gfx::VertexArray skyVao_;
  gfx::Buffer skyBuffer_;
  int skyVertices_ = 0;
  gfx::Texture surfaces_, shadowMap_;
  gfx::Framebuffer shadowFramebuffer_;
  gfx::Framebuffer viewFramebuffer_;  // the reduced-resolution view
  gfx::Renderbuffer viewColor_, viewDepth_;
  int viewWidth_ = 0, viewHeight_ = 0;
  int shadowSize_ = 0;
  bool anisotropic_ = false;
  bool depthClamp_ = false;
  bool timed_ = false;
  std::optional<gfx::TimeOfDay> timeOverride_;
  gfx::AdaptiveQuality quality_;
  Mesh meshes_[gfx::kMeshes];  // box, sphere, cylinder, capsule, plane; coarse sphere, cylinder, capsule
  DrawBatches batches_;
  Stats stats_;
};

}  // namespace cr
