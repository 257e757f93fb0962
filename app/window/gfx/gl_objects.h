#pragma once
// Owners of OpenGL objects (buffers, vertex arrays, textures, framebuffers, renderbuffers, programs):
// each deletes its object when it goes or is given another, moves but does not copy. Valid while the
// GL context they were made in is current at their end; an empty one (id 0) holds nothing.

#include <utility>

namespace cr::gfx {

enum class GlKind { Buffer, VertexArray, Texture, Framebuffer, Renderbuffer, Program };

/// A new object of `kind` (glGen*); programs are made by buildProgram (shaders.h).
unsigned createGlObject(GlKind kind);
void deleteGlObject(GlKind kind, unsigned id);

template <GlKind K>
class GlObject {
 public:
  GlObject() = default;
  /// Takes over `id` (0: none).
  explicit GlObject(unsigned id) : id_(id) {}
  ~GlObject() { reset(); }
  GlObject(GlObject&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  GlObject& operator=(GlObject&& other) noexcept {
    if (this != &other) reset(std::exchange(other.id_, 0));
    return *this;
  }
  GlObject(const GlObject&) = delete;
  GlObject& operator=(const GlObject&) = delete;

  /// A new, empty GL object of this kind.
  static GlObject create() { return GlObject(createGlObject(K)); }
  unsigned get() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  /// Deletes the object held and takes over `id`.
  void reset(unsigned id = 0) {
    if (id_) deleteGlObject(K, id_);
    id_ = id;
  }

 private:
  unsigned id_ = 0;
};

using Buffer = GlObject<GlKind::Buffer>;
using VertexArray = GlObject<GlKind::VertexArray>;
using Texture = GlObject<GlKind::Texture>;
using Framebuffer = GlObject<GlKind::Framebuffer>;
using Renderbuffer = GlObject<GlKind::Renderbuffer>;
using Program = GlObject<GlKind::Program>;

}  // namespace cr::gfx
