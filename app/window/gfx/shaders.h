#pragma once
// Building GL programs with errors a person can act on, and the extensions the renderer prefers.

#include <string>
#include <string_view>

namespace cr::gfx {

/// The first error of a compiler's info log, as "shader NAME line N: MESSAGE" (or "shader NAME: LOG"
/// when the log names no line). Reads the "0:12(5): error: ..." form, "0(12) : error ..." and
/// "ERROR: 0:12: ...".
std::string describeShaderLog(std::string_view name, std::string_view log);

/// Compiles and links a program from a vertex and a fragment shader, each named for its errors. A source
/// without a `#version` line gets kShaderHeader (gl.h) in front: the GL 3.3 core or the GLES 3.0 one.
/// Returns 0 and sets `error` when either fails. Needs a current GL context.
unsigned buildProgram(std::string_view name, const std::string& vertexSource,
                      const std::string& fragmentSource, std::string& error);

/// Whether the current context offers extension `name` and the environment does not take it away:
/// CITYRUN_GL_MISSING lists extensions (separated by commas or spaces) to treat as missing.
bool hasExtension(std::string_view name);
/// Whether the current context is a software rasteriser (Mesa's llvmpipe or softpipe, or another
/// software GL), whose cost is per pixel shaded.
bool isSoftwareRenderer();
/// Whether `name` is listed in `missing` (the CITYRUN_GL_MISSING form).
bool listedAsMissing(std::string_view missing, std::string_view name);

}  // namespace cr::gfx
