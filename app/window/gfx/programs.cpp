// Building the 3-D view's programs and finding their uniforms.

#include "app/window/gfx/programs.h"

#include <map>
#include <utility>

#include "app/window/gfx/gl.h"
#include "app/window/gfx/shader_sources.h"
#include "app/window/gfx/shaders.h"

namespace cr::gfx {
namespace {

/// The sources tests put in place of built-in ones, by file name.
std::map<std::string, std::string>& replacedShaders() {
  // Made on first use and returned by reference, so replaceForTesting() changes the same map
  // source() reads.
  static std::map<std::string, std::string> replaced;
  return replaced;
}

// A replacement wins over the built-in file. A name found in neither place gives empty text, since
// a std::string cannot be made from a null pointer.
std::string source(const std::string& name) {
  const auto& replaced = replacedShaders();
  if (const auto it = replaced.find(name); it != replaced.end()) return it->second;
  const char* builtIn = builtInShader(name);
  return builtIn ? builtIn : "";
}

/// Program `name` from name.vert and name.frag, each after `defines`.
Program buildNamed(const std::string& name, const std::string& defines, std::string& error) {
  // Both stages get the same defines, placed ahead of the file's text; compile() in shaders.cpp
  // then puts the version line before them.
  return Program(
      buildProgram(name, defines + source(name + ".vert"), defines + source(name + ".frag"), error));
}

}  // namespace

// Needs a linked program. A uniform the program does not use gets location -1, which glUniform
// calls ignore, so the plain and surface variants can share this one list.
void SceneProgram::locate() {
  const GLuint p = program.get();
  viewProj = glGetUniformLocation(p, "uViewProj");
  shadowMatrix = glGetUniformLocation(p, "uShadowMatrix");
  shadowOffset = glGetUniformLocation(p, "uShadowOffset");
  eye = glGetUniformLocation(p, "uEye");
  toSun = glGetUniformLocation(p, "uToSun");
  sunColor = glGetUniformLocation(p, "uSunColor");
  ambientSky = glGetUniformLocation(p, "uAmbientSky");
  ambientGround = glGetUniformLocation(p, "uAmbientGround");
  fogColor = glGetUniformLocation(p, "uFogColor");
  fog = glGetUniformLocation(p, "uFog");
  night = glGetUniformLocation(p, "uNight");
  shade = glGetUniformLocation(p, "uShade");
}

void ShadowProgram::locate() { lightViewProj = glGetUniformLocation(program.get(), "uLightViewProj"); }

// Takes a bare id because the program is owned by the SkyProgram or SunProgram this is part of.
void SkyLight::locate(unsigned program) {
  const GLuint p = program;
  eye = glGetUniformLocation(p, "uEye");
  toSun = glGetUniformLocation(p, "uToSun");
  sunColor = glGetUniformLocation(p, "uSunColor");
  zenith = glGetUniformLocation(p, "uZenith");
  horizon = glGetUniformLocation(p, "uHorizon");
  ground = glGetUniformLocation(p, "uGround");
  sunDisc = glGetUniformLocation(p, "uSunDisc");
  shade = glGetUniformLocation(p, "uShade");
}

void SkyProgram::locate() {
  inverseViewProj = glGetUniformLocation(program.get(), "uInverseViewProj");
  light.locate(program.get());
}

void SunProgram::locate() {
  viewProj = glGetUniformLocation(program.get(), "uViewProj");
  light.locate(program.get());
}

// Starting from empty programs, each build runs only if the one before it succeeded. If the sky
// fails, the sun, facades and textured programs stay empty and `error` keeps the sky's message.
bool ScenePrograms::build(std::string& error) {
  plain.program = buildNamed("scene", "", error);
  if (plain.program) shadow.program = buildNamed("shadow", "", error);
  if (shadow.program) sky.program = buildNamed("sky", "", error);
  if (sky.program) sun.program = buildNamed("sun", "", error);
  if (sun.program) facades.program = buildNamed("scene", "#define SURFACES 1\n#define WINDOWS 1\n", error);
  if (facades.program) textured.program = buildNamed("scene", "#define SURFACES 1\n", error);
  // textured is built last, so it stands for the whole chain, here and in ok(). Keep it last, or
  // change both tests, when adding a program.
  if (!textured.program) {
    *this = {};
    return false;
  }
  // Locations belong to one linked program, so the three scene programs are each asked separately
  // though they share their source files.
  plain.locate();
  textured.locate();
  facades.locate();
  shadow.locate();
  sky.locate();
  sun.locate();
  return true;
}

// The key is the whole file name, as source() looks it up: replacing "scene.frag" affects the
// plain, facades and textured programs at their next build, while programs already built stay as
// they are.
void ScenePrograms::replaceForTesting(const std::string& name, std::optional<std::string> replacement) {
  if (replacement)
    replacedShaders()[name] = std::move(*replacement);
  else
    replacedShaders().erase(name);
}

}  // namespace cr::gfx
