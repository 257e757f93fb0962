// Compile, link, and read the info log.

#include "app/window/gfx/shaders.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <vector>

#include "app/window/gfx/gl.h"
#ifdef __EMSCRIPTEN__
#include "app/web/page.h"
#endif

namespace cr::gfx {
namespace {

/// Reads digits at `at`; moves past them.
std::optional<int> number(std::string_view s, size_t& at) {
  size_t end = at;
  while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
  // Without digits, or with more than seven, it fails and leaves `at` where it was. Seven digits
  // reach at most 9999999, so the sum below cannot overflow an int.
  if (end == at || end - at > 7) return std::nullopt;
  int n = 0;
  for (size_t k = at; k < end; ++k) n = n * 10 + (s[k] - '0');
  at = end;
  return n;
}

// The result is a view into the caller's text and is valid only as long as that text.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

/// The line number and message of one log line, when it has the form of an error with a line.
std::optional<std::pair<int, std::string_view>> errorLine(std::string_view line) {
  line = trim(line);
  if (line.substr(0, 6) == "ERROR:") line = trim(line.substr(6));
  size_t at = 0;
  // The value is dropped, but it must be there: a line of plain prose is turned away here.
  if (!number(line, at)) return std::nullopt;  // the source string's number
  std::optional<int> n;
  if (at < line.size() && line[at] == ':') {  // 0:12(5): or 0:12:
    ++at;
    n = number(line, at);
    if (n && at < line.size() && line[at] == '(') {
      ++at;
      // The column in brackets is read only to step past it to the message.
      if (!number(line, at) || at >= line.size() || line[at] != ')') return std::nullopt;
      ++at;
    }
  } else if (at < line.size() && line[at] == '(') {  // 0(12) :
    ++at;
    n = number(line, at);
    if (!n || at >= line.size() || line[at] != ')') return std::nullopt;
    ++at;
  }
  if (!n) return std::nullopt;
  while (at < line.size() && (line[at] == ' ' || line[at] == ':')) ++at;
  return std::make_pair(*n, trim(line.substr(at)));
}

// Returns a shader the caller must delete, or 0 with `error` filled in. A failed shader is deleted
// here, after its log has been read.
unsigned compile(GLenum kind, std::string_view name, const std::string& body, std::string& error) {
  const GLuint shader = glCreateShader(kind);
  // Built-in sources leave the version line to the build (kShaderHeader); a source that brings its own
  // is compiled as it stands.
  const std::string source = body.starts_with("#version") ? body : kShaderHeader + body;
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // The reported length may be 0, so at least one byte is kept for the terminator.
  std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  // Cuts the text at the terminator GL wrote, so no zero bytes end up in the message.
  log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
  error = describeShaderLog(name, log);
  glDeleteShader(shader);
  return 0;
}

}  // namespace

std::string describeShaderLog(std::string_view name, std::string_view log) {
  std::optional<std::pair<int, std::string_view>> first;
  std::string_view rest = log;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    // On the last line `end` is npos and substr takes all that is left.
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (auto e = errorLine(line)) {
      // Prefer the first line that says error over an earlier warning.
      const bool isError =
          line.find("error") != std::string_view::npos || line.find("ERROR") != std::string_view::npos;
      if (!first || isError) {
        first = e;
        if (isError) break;
      }
    }
  }
  if (first)
    return "shader " + std::string(name) + " line " + std::to_string(first->first) + ": " +
           std::string(first->second);
  // No line had a known form, so the whole trimmed log is given, or a fixed phrase when it is
  // empty.
  return "shader " + std::string(name) + ": " +
         std::string(trim(log).empty() ? "did not compile" : trim(log));
}

unsigned buildProgram(std::string_view name, const std::string& vertexSource,
                      const std::string& fragmentSource, std::string& error) {
  const std::string base(name);
  const unsigned vs = compile(GL_VERTEX_SHADER, base + ".vert", vertexSource, error);
  // The fragment shader is compiled only after the vertex shader succeeded, so `error` keeps the
  // first failure.
  const unsigned fs = vs ? compile(GL_FRAGMENT_SHADER, base + ".frag", fragmentSource, error) : 0;
  unsigned program = 0;
  if (vs && fs) {
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
      // The link log is cut to 1023 characters; the zeroed array keeps it a valid string even if
      // GL writes nothing.
      char log[1024] = {};
      glGetProgramInfoLog(program, sizeof log, nullptr, log);
      error = "shader " + base + " did not link: " + std::string(trim(log));
      glDeleteProgram(program);
      program = 0;
    }
  }
  // Done on success and failure alike. GL keeps an attached shader alive until its program goes,
  // so the linked program is unharmed.
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  return program;
}

bool isSoftwareRenderer() {
#ifdef __EMSCRIPTEN__
  // A browser names its WebGL "WebKit WebGL" whatever draws it; the page asks for the real name.
  if (web::softwareWebGl()) return true;
#endif
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // Without a name from GL the text is empty, nothing matches and the answer is false. A current
  // context is needed for a real answer.
  const std::string_view renderer = name ? name : "";
  return renderer.find("llvmpipe") != std::string_view::npos ||
         renderer.find("softpipe") != std::string_view::npos ||
         renderer.find("Software") != std::string_view::npos ||
         renderer.find("swrast") != std::string_view::npos;
}

// Names are separated by commas, spaces or both, and compared whole, so a listed name does not
// hide a longer one that starts with it.
bool listedAsMissing(std::string_view missing, std::string_view name) {
  while (!missing.empty()) {
    const size_t end = missing.find_first_of(", ");
    if (missing.substr(0, end) == name) return true;
    if (end == std::string_view::npos) break;
    missing.remove_prefix(end + 1);
  }
  return false;
}

bool hasExtension(std::string_view name) {
  // The environment variable makes an extension the driver has count as absent, so the code's
  // fallback can be run on any machine.
  if (const char* missing = std::getenv("CITYRUN_GL_MISSING"); missing && listedAsMissing(missing, name))
    return false;
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint k = 0; k < count; ++k) {
    // A core profile lists extensions one at a time through glGetStringi; the single long string
    // of older OpenGL is not available there.
    const auto* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(k)));
    if (e && name == e) return true;
  }
  return false;
}

}  // namespace cr::gfx
