// glGen* and glDelete* by kind.

#include "app/window/gfx/gl_objects.h"

#include "app/window/gfx/gl.h"

namespace cr::gfx {

// Turns a GlKind into the matching OpenGL call, one switch to make an object and one to delete it.
// GlObject calls both with its own kind, so an id goes back through the same branch it came from.
unsigned createGlObject(GlKind kind) {
  GLuint id = 0;
  switch (kind) {
    case GlKind::Buffer:
      glGenBuffers(1, &id);
      break;
    case GlKind::VertexArray:
      glGenVertexArrays(1, &id);
      break;
    case GlKind::Texture:
      glGenTextures(1, &id);
      break;
    case GlKind::Framebuffer:
      glGenFramebuffers(1, &id);
      break;
    case GlKind::Renderbuffer:
      glGenRenderbuffers(1, &id);
      break;
    case GlKind::Program:
      // Programs have no glGen form: glCreateProgram returns the id itself, and 0 when it fails.
      id = glCreateProgram();
      break;
  }
  return id;
}

void deleteGlObject(GlKind kind, unsigned id) {
  switch (kind) {
    case GlKind::Buffer:
      glDeleteBuffers(1, &id);
      break;
    case GlKind::VertexArray:
      glDeleteVertexArrays(1, &id);
      break;
    case GlKind::Texture:
      glDeleteTextures(1, &id);
      break;
    case GlKind::Framebuffer:
      glDeleteFramebuffers(1, &id);
      break;
    case GlKind::Renderbuffer:
      glDeleteRenderbuffers(1, &id);
      break;
    case GlKind::Program:
      glDeleteProgram(id);
      break;
  }
}

}  // namespace cr::gfx
