#pragma once
// The OpenGL API the window draws with: OpenGL 3.3 core through libepoxy on the desktop, OpenGL ES 3.0
// (WebGL 2) in the browser. The renderer and the interface use only what the two share; shaders are
// written once and given their version line here.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
// The extensions' header needs gl3.h's types, so it comes second.
#include <GLES2/gl2ext.h>
// Extensions WebGL 2 may offer under these names; asked for with gfx::hasExtension before use.
#ifndef GL_DEPTH_CLAMP
#define GL_DEPTH_CLAMP 0x864F
#endif
#else
#include <epoxy/gl.h>
#endif

namespace cr::gfx {

/// The lines every built-in shader starts with: the version, and on OpenGL ES the default precisions
/// (the desktop compiler takes the same precision lines and ignores them).
#ifdef __EMSCRIPTEN__
inline constexpr const char* kShaderHeader =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2DArray;\n"
    "precision highp sampler2DShadow;\n";
/// The version line Dear ImGui's OpenGL backend compiles its shaders with.
inline constexpr const char* kInterfaceGlslVersion = "#version 300 es";
#else
inline constexpr const char* kShaderHeader = "#version 330 core\n";
inline constexpr const char* kInterfaceGlslVersion = "#version 330";
#endif

}  // namespace cr::gfx
