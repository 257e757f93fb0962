#pragma once
// The 3-D view's GL programs, built from the shader files (shader_sources.h), with the locations of
// their per-frame uniforms looked up once when built. Needs a current GL context for its whole life.

#include <optional>
#include <string>

#include "app/window/gfx/gl_objects.h"

namespace cr::gfx {

/// A scene program: shapes lit by the sun and the sky, in fog (scene.vert, scene.frag).
struct SceneProgram {
  Program program;
  int viewProj = -1, shadowMatrix = -1, shadowOffset = -1, eye = -1, toSun = -1, sunColor = -1,
      ambientSky = -1, ambientGround = -1, fogColor = -1, fog = -1, night = -1, shade = -1;
  void locate();
};

/// Depth from the sun (shadow.vert, shadow.frag).
struct ShadowProgram {
  Program program;
  int lightViewProj = -1;
  void locate();
};

/// The uniforms the sky and the sun share: both work out the sky's colour the same way.
struct SkyLight {
  int eye = -1, toSun = -1, sunColor = -1, zenith = -1, horizon = -1, ground = -1, sunDisc = -1, shade = -1;
  void locate(unsigned program);
};

/// The sky's gradient (sky.vert, sky.frag).
struct SkyProgram {
  Program program;
  int inverseViewProj = -1;
  SkyLight light;
  void locate();
};

/// The sun's disc and glow (sun.vert, sun.frag).
struct SunProgram {
  Program program;
  int viewProj = -1;
  SkyLight light;
  void locate();
};

/// Every program the 3-D view draws with. Built all or none: ok() is false when one did not build.
struct ScenePrograms {
  SceneProgram plain;     // plain colours
  SceneProgram textured;  // the same with surfaces (SURFACES defined): plain colours pay nothing for them
  SceneProgram facades;   // surfaces with windows or glass (WINDOWS too): night lights and reflections
  ShadowProgram shadow;
  SkyProgram sky;
  SunProgram sun;

  /// Builds them all; on failure none is kept and `error` says why ("shader NAME line N: ...").
  bool build(std::string& error);
  bool ok() const { return static_cast<bool>(textured.program); }

  /// The source used for the shader file `name` ("scene.frag", "sky.vert", ...) by programs built from
  /// now on; nullopt gives the built-in source back.
  static void replaceForTesting(const std::string& name, std::optional<std::string> source);
};

}  // namespace cr::gfx
