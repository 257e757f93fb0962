#pragma once
// The built-in shaders: the files of app/window/gfx/shaders, embedded into the binary by the build
// (cmake/embed_shaders.cmake), without their version line (gl.h's kShaderHeader is put in front).

#include <string_view>

namespace cr::gfx {

/// The source of the shader file `name` ("scene.vert", "sky.frag", ...); null for no such file.
const char* builtInShader(std::string_view name);

}  // namespace cr::gfx
