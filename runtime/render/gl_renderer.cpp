// GlRenderer: set-up, targets, GPU caches, presenting and read-back. The passes are in
// scene_passes.cpp and ui_pass.cpp.
#include "runtime/render/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/log.h"
#include "runtime/render/program_cache.h"
#include "runtime/render/shaders.h"

namespace rt {

namespace {
// Counted in frames, not time: at 60 frames a second this is ten seconds without a use.
constexpr int64_t kTextureIdleFrames = 600;
// Not in the GLES 3.0 header; desktop GL has it.
constexpr GLenum kGlFramebufferSrgb = 0x8DB9;
constexpr GLenum kGlBgra = 0x80E1;

// One mipmap level down: each texel the mean of the 2 x 2 above it (the last row or column
// repeated where a side is odd), averaged in linear light for sRGB pictures.
engine::Image HalveImage(const uint8_t* src, int width, int height, bool srgb) {
  // The tables are built once, at the first call. The encoding table has 4096 entries because the
  // curve is steepest near black: one entry there moves the result by 12.92 * 255 / 4095, about
  // 0.8 of an output step, so no dark value is skipped.
  static const auto tables = [] {
    struct {
      float toLinear[256];
      uint8_t toSrgb[4096];
    } t;
    for (int i = 0; i < 256; ++i) {
      float c = i / 255.0f;
      t.toLinear[i] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    }
    for (int i = 0; i < 4096; ++i) {
      float c = i / 4095.0f;
      c = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
      t.toSrgb[i] = static_cast<uint8_t>(std::lround(c * 255));
    }
    return t;
  }();
  engine::Image out;
  // Sides round down but not below 1: 5 x 1 becomes 2 x 1. A side of 1 has its single row or
  // column read twice, through the clamped indices below.
  out.width = std::max(1, width / 2);
  out.height = std::max(1, height / 2);
  out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y) {
    const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
    for (int x = 0; x < out.width; ++x) {
      const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
      const uint8_t* p[4] = {src + (static_cast<size_t>(y0) * width + x0) * 4,
                             src + (static_cast<size_t>(y0) * width + x1) * 4,
                             src + (static_cast<size_t>(y1) * width + x0) * 4,
                             src + (static_cast<size_t>(y1) * width + x1) * 4};
      uint8_t* d = &out.rgba[(static_cast<size_t>(y) * out.width + x) * 4];
      for (int c = 0; c < 4; ++c) {
        // Two black and two white sRGB texels average to 188 here, the byte for half the light,
        // where a plain mean would give 128 and darken the smaller levels. Alpha is not a light
        // value and takes the plain mean, with + 2 rounding to the nearest.
        if (srgb && c < 3) {
          float sum = tables.toLinear[p[0][c]] + tables.toLinear[p[1][c]] +
                      tables.toLinear[p[2][c]] + tables.toLinear[p[3][c]];
          d[c] = tables.toSrgb[std::min(4095, static_cast<int>(sum * 0.25f * 4095 + 0.5f))];
        } else {
          d[c] = static_cast<uint8_t>((p[0][c] + p[1][c] + p[2][c] + p[3][c] + 2) / 4);
        }
      }
    }
  }
  return out;
}
}  // namespace

// An unknown name gives -1 and adds nothing to the map. GL ignores a uniform set at location -1,
// so a pass may set values that a program does not use.
GLint GlRenderer::Program::operator[](const char* name) {
  auto it = uniforms.find(name);
  return it == uniforms.end() ? -1 : it->second;
}

GlRenderer::GlRenderer(GlApi gl, bool gles) : gl_(gl), gles_(gles) {}

std::unique_ptr<GlRenderer> GlRenderer::Create(GlApi::ProcLoader loader, bool gles,
                                               std::string& error,
                                               const std::string& programCachePath) {
  GlApi gl;
  std::string missing;
  if (!gl.Load(loader, missing)) {
    error = "the GL context has no " + missing;
    return nullptr;
  }
  std::unique_ptr<GlRenderer> r(new GlRenderer(gl, gles));
  // On failure the half-built renderer is destroyed here, which releases the GL objects made so
  // far; the context must still be current.
  if (!r->Init(programCachePath, error)) return nullptr;
  return r;
}

std::string GlRenderer::description() const {
  const char* version = reinterpret_cast<const char*>(gl_.GetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(gl_.GetString(GL_RENDERER));
  return std::string(version ? version : "?") + " on " + (renderer ? renderer : "?") + ", " +
         "FXAA";
}

// Compile detaches both shaders after linking, and a program restored from the cache had none
// attached, so the expected sum is 0.
int GlRenderer::attachedShaders() const {
  int sum = 0;
  for (const Program* p : {&lit_, &flat_, &outline_, &image_, &fxaa_, &ui_}) {
    GLint n = 0;
    if (p->id) gl_.GetProgramiv(p->id, GL_ATTACHED_SHADERS, &n);
    sum += n;
  }
  return sum;
}

bool GlRenderer::Compile(Program& p, const char* vertex, const char* fragment, std::string& error) {
  // The version directive has to come first in a GLSL source, so this header goes before the
  // common code. The renderer's shaders are otherwise the same text on both kinds of context.
  std::string header = gles_ ? "#version 300 es\n" : "#version 330 core\n";
  const std::string sources[2] = {header + shaders::kCommon + vertex,
                                  header + shaders::kCommon + fragment};
  // The key is taken from the two complete sources, version line included, which are also the
  // exact texts compiled below.
  const uint64_t key = ProgramCache::Key(sources[0], sources[1]);
  // Looks up every uniform once, after the program is linked. A uniform added to a shader must be
  // added to this list too: otherwise operator[] answers -1 for it and its value is silently
  // dropped. It returns true so that both successful paths can end with it.
  auto locate = [&] {
    const char* names[] = {
        "uModel",      "uViewProj",   "uLightViewProj", "uNormalMat", "uTex",        "uShadow",
        "uColor",      "uLightDir",   "uLightColor",    "uSky",       "uGround",     "uRimColor",
        "uCamPos",     "uShadowOn",   "uShadowTexel",   "uMask",      "uTexel",      "uWidth",
        "uScreen",     "uMaterial",   "uRect",          "uValue",     "uPointCount", "uPointPos",
        "uPointColor", "uPointRange", "uFillCount",     "uFillDir",   "uFillColor"};
    for (const char* n : names) {
      GLint loc = gl_.GetUniformLocation(p.id, n);
      if (loc >= 0) p.uniforms[n] = loc;
    }
    return true;
  };
  if (cache_) {
    if (const ProgramCache::Entry* kept = cache_->Find(key)) {
      p.id = gl_.CreateProgram();
      gl_.ProgramBinary(p.id, kept->format, kept->bytes.data(),
                        static_cast<GLsizei>(kept->bytes.size()));
      GLint ok = 0;
      // ProgramBinary reports acceptance through the link status, just as a normal link does.
      gl_.GetProgramiv(p.id, GL_LINK_STATUS, &ok);
      if (ok) {
        ++programsFromCache_;
        return locate();
      }
      // The driver refused its own binary (an update it does not announce): compile.
      gl_.DeleteProgram(p.id);
      p.id = 0;
      // With the refused entry forgotten, the code falls through to a normal compile, which makes
      // a new program and stores its binary under the same key.
      cache_->Forget(key);
    }
  }
  // Returns 0 on failure, after deleting the shader and putting the compiler's log in `error`. The
  // log is cut at 2047 characters.
  auto stage = [&](GLenum type, const std::string& src) -> GLuint {
    const char* text = src.c_str();
    GLuint s = gl_.CreateShader(type);
    gl_.ShaderSource(s, 1, &text, nullptr);
    gl_.CompileShader(s);
    GLint ok = 0;
    gl_.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[2048] = {};
      gl_.GetShaderInfoLog(s, sizeof log, nullptr, log);
      error = std::string("shader does not compile: ") + log;
      gl_.DeleteShader(s);
      return 0;
    }
    return s;
  };
  GLuint vs = stage(GL_VERTEX_SHADER, sources[0]);
  if (!vs) return false;
  GLuint fs = stage(GL_FRAGMENT_SHADER, sources[1]);
  if (!fs) {
    // The vertex shader is not attached to any program yet, so nothing else would free it.
    gl_.DeleteShader(vs);
    return false;
  }
  p.id = gl_.CreateProgram();
  // The hint takes effect at the next link, so it has to be set before LinkProgram.
  if (cache_) gl_.ProgramParameteri(p.id, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  gl_.AttachShader(p.id, vs);
  gl_.AttachShader(p.id, fs);
  gl_.LinkProgram(p.id);
  // A shader still attached outlives its deletion, and with it everything its compiler made
  // (megabytes on llvmpipe): the linked program needs neither.
  gl_.DetachShader(p.id, vs);
  gl_.DetachShader(p.id, fs);
  gl_.DeleteShader(vs);
  gl_.DeleteShader(fs);
  GLint ok = 0;
  gl_.GetProgramiv(p.id, GL_LINK_STATUS, &ok);
  // The failed program keeps its id in `p`, and the destructor deletes it with the others.
  if (!ok) {
    char log[2048] = {};
    gl_.GetProgramInfoLog(p.id, sizeof log, nullptr, log);
    error = std::string("shaders do not link: ") + log;
    return false;
  }
  if (cache_) {
    // The driver may report length 0, in which case nothing is stored and the program is still
    // usable. Otherwise the buffer is cut to the bytes really written before the cache takes it
    // over.
    GLint size = 0;
    gl_.GetProgramiv(p.id, GL_PROGRAM_BINARY_LENGTH, &size);
    ProgramCache::Entry e;
    e.bytes.resize(static_cast<size_t>(std::max(0, size)));
    GLsizei written = 0;
    GLenum format = 0;
    if (size > 0) gl_.GetProgramBinary(p.id, size, &written, &format, e.bytes.data());
    if (written > 0) {
      e.bytes.resize(static_cast<size_t>(written));
      e.format = format;
      cache_->Put(key, std::move(e));
    }
  }
  return locate();
}

bool GlRenderer::Init(const std::string& programCachePath, std::string& error) {
  // Kept programs need the driver's binaries: every GLES 3 context has the calls, a desktop one
  // with GL_ARB_get_program_binary, and either may offer no format at all.
  GLint formats = 0;
  if (!programCachePath.empty() && gl_.GetProgramBinary && gl_.ProgramBinary &&
      gl_.ProgramParameteri) {
    gl_.GetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    gl_.GetError();  // a desktop context without the extension answers GL_INVALID_ENUM
  }
  if (formats > 0) {
    auto text = [&](GLenum name) {
      const char* s = reinterpret_cast<const char*>(gl_.GetString(name));
      return std::string(s ? s : "?");
    };
    // A program binary is good for the driver that made it, so the cache is given the vendor,
    // renderer and version strings to identify that driver.
    cache_ = std::make_unique<ProgramCache>(
        programCachePath, text(GL_VENDOR) + " | " + text(GL_RENDERER) + " | " + text(GL_VERSION));
    // Loading has to come before the first Compile, which looks for its program in the cache.
    cache_->Load();
  }
  // The shadow map and the outline masks draw with the same flat program.
  if (!Compile(lit_, shaders::kLitVertex, shaders::kLitFragment, error) ||
      !Compile(flat_, shaders::kDepthVertex, shaders::kMaskFragment, error) ||
      !Compile(outline_, shaders::kFullscreenVertex, shaders::kOutlineFragment, error) ||
      !Compile(image_, shaders::kFullscreenVertex, shaders::kImageFragment, error) ||
      !Compile(fxaa_, shaders::kFullscreenVertex, shaders::kFxaaFragment, error) ||
      !Compile(ui_, shaders::kUiVertex, shaders::kUiFragment, error))
    return false;
  // Reached after all six programs are ready; a failed compile returns above without saving.
  if (cache_) cache_->Save();
  // Every program is made: the compiler's resources can go (on Mesa its library of built-in
  // functions, about 6 MB, otherwise kept for the context's life; a later compile loads it again).
  if (gl_.ReleaseShaderCompiler) gl_.ReleaseShaderCompiler();
  // The screen passes read no vertex buffers, but a desktop core context refuses to draw with no
  // vertex array bound, so an empty one is kept for them.
  gl_.GenVertexArrays(1, &emptyVao_);
  const uint8_t white[4] = {255, 255, 255, 255};
  // One opaque white texel, handed out by TextureFor when there is no texture or its pixels are
  // not there. The filter is set because GL's default expects mipmaps, without which the texture
  // would be incomplete.
  gl_.GenTextures(1, &whiteTex_);
  gl_.BindTexture(GL_TEXTURE_2D, whiteTex_);
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  gl_.GenTextures(1, &shadowTex_);
  gl_.BindTexture(GL_TEXTURE_2D, shadowTex_);
  // 16 bits are plenty for a light frustum fitted to the board, at half the memory.
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kShadowSize, kShadowSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Sampling now returns the result of a comparison, not a depth: 1 where the reference is less
  // than or equal to the stored depth. Shaders must read it through a shadow sampler.
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  gl_.GenFramebuffers(1, &shadowFbo_);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "the shadow map target is not complete";
    return false;
  }
  gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
  // We write sRGB-encoded values ourselves; a desktop default framebuffer must not encode again.
  if (!gles_) gl_.Disable(kGlFramebufferSrgb);
  // GetError also catches errors raised by earlier calls in the set-up. The comma expression
  // stores the message and makes the result false.
  return gl_.GetError() == GL_NO_ERROR || (error = "GL error during set-up", false);
}

// The GL context must be current here. GL ignores a deletion of name 0, so an image that was not
// drawn, such as the splash, needs no test of its own.
GlRenderer::~GlRenderer() {
  DestroyTargets();
  for (auto& [id, m] : meshes_) {
    gl_.DeleteVertexArrays(1, &m.vao);
    gl_.DeleteBuffers(1, &m.vbo);
    gl_.DeleteBuffers(1, &m.ibo);
  }
  for (auto& [key, t] : textures_) gl_.DeleteTextures(1, &t.id);
  GLuint textures[] = {whiteTex_, shadowTex_, splashTex_};
  gl_.DeleteTextures(3, textures);
  gl_.DeleteFramebuffers(1, &shadowFbo_);
  gl_.DeleteVertexArrays(1, &emptyVao_);
  if (uiVao_) {
    gl_.DeleteVertexArrays(1, &uiVao_);
    gl_.DeleteBuffers(1, &uiVbo_);
    gl_.DeleteBuffers(1, &uiIbo_);
  }
  for (Program* p : {&lit_, &flat_, &outline_, &image_, &fxaa_, &ui_})
    if (p->id) gl_.DeleteProgram(p->id);
}

// Works with no targets made yet, since name 0 is ignored. Zeroing the ids matters as much as
// deleting: EnsureMask tests maskFbo_ and would otherwise keep a dead target of the old size. The
// valid flags go too, because the pictures they speak of are gone.
void GlRenderer::DestroyTargets() {
  GLuint fbos[] = {sceneFbo_, frameFbo_, maskFbo_};
  GLuint rbos[] = {sceneDepth_};
  GLuint texs[] = {sceneColor_, frameColor_, maskColor_};
  gl_.DeleteFramebuffers(3, fbos);
  gl_.DeleteRenderbuffers(1, rbos);
  gl_.DeleteTextures(3, texs);
  sceneFbo_ = frameFbo_ = maskFbo_ = sceneDepth_ = 0;
  sceneColor_ = frameColor_ = maskColor_ = 0;
  width_ = height_ = 0;
  sceneValid_ = frameValid_ = false;
}

void GlRenderer::EnsureTargets(int width, int height) {
  // An unchanged size costs nothing, so this can be asked for before each draw. Any change
  // rebuilds all the targets, and their contents are lost.
  if (width == width_ && height == height_ && sceneFbo_) return;
  DestroyTargets();
  width_ = width;
  height_ = height;
  auto renderbuffer = [&](GLenum format) {
    GLuint rb = 0;
    gl_.GenRenderbuffers(1, &rb);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, rb);
    gl_.RenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    return rb;
  };
  auto texture = [&](GLenum internal, GLenum format) {
    GLuint t = 0;
    gl_.GenTextures(1, &t);
    gl_.BindTexture(GL_TEXTURE_2D, t);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), width, height, 0, format,
                   GL_UNSIGNED_BYTE, nullptr);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
  };
  sceneColor_ = texture(GL_RGBA8, GL_RGBA);
  // 16 bits: with the board 10 units from a camera whose near plane is 0.3, a depth step there is
  // about 0.005 units, far finer than the gaps between resting pieces (1.3 MB less than 24 bits).
  sceneDepth_ = renderbuffer(GL_DEPTH_COMPONENT16);
  // The scene target has colour and depth; the frame target below has colour alone, so nothing
  // drawn into it can be depth tested.
  gl_.GenFramebuffers(1, &sceneFbo_);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
  gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);

  // On desktop GL in the window's byte order (blue first; unsized, so that the driver keeps the
  // order it is given): presenting it then costs llvmpipe 1.5 ms a frame instead of 5.5.
  frameColor_ = gles_ ? texture(GL_RGBA8, GL_RGBA) : texture(GL_RGBA, kGlBgra);
  gl_.GenFramebuffers(1, &frameFbo_);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
  gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameColor_, 0);

  gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::EnsureMask() {
  // Made on first demand, so a game without outlines does not pay for the mask. EnsureTargets must
  // have run before: the size and the depth buffer come from there, and DestroyTargets drops the
  // mask together with them.
  if (maskFbo_) return;
  gl_.GenTextures(1, &maskColor_);
  gl_.BindTexture(GL_TEXTURE_2D, maskColor_);
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, width_, height_, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);  // values are ids
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl_.GenFramebuffers(1, &maskFbo_);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, maskFbo_);
  gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, maskColor_, 0);
  // The masks are drawn before the main pass, which clears the depth again: they borrow its buffer.
  gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

const GlRenderer::GpuMesh* GlRenderer::Upload(const MeshPtr& mesh) {
  // A missing or empty mesh gives null, which callers must check before building a draw from the
  // result.
  if (!mesh || mesh->indices.empty()) return nullptr;
  auto it = meshes_.find(mesh->id);
  // The mesh is known by its id and its data is uploaded once; changing the vertices under the
  // same id does not reach the GPU.
  if (it != meshes_.end()) return &it->second;
  GpuMesh g;
  // The source is held weakly, so the cache does not keep a mesh alive; DropStaleTextures frees
  // the buffers once it has expired.
  g.source = mesh;
  g.count = static_cast<GLsizei>(mesh->indices.size());
  g.closed = mesh->closed;
  gl_.GenVertexArrays(1, &g.vao);
  gl_.BindVertexArray(g.vao);
  gl_.GenBuffers(1, &g.vbo);
  gl_.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
  gl_.BufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(MeshVertex)),
                 mesh->vertices.data(), GL_STATIC_DRAW);
  gl_.GenBuffers(1, &g.ibo);
  // The index buffer binding is stored in the bound vertex array, so the array has to be bound
  // first. The layout call below likewise records the vertex buffer bound at that moment.
  gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
  SetVertexLayout(sizeof(MeshVertex), {{3, GL_FLOAT, GL_FALSE, offsetof(MeshVertex, position)},
                                       {3, GL_FLOAT, GL_FALSE, offsetof(MeshVertex, normal)},
                                       {2, GL_FLOAT, GL_FALSE, offsetof(MeshVertex, uv)}});
  // Unbound at once, so that a later index buffer binding cannot change this mesh.
  gl_.BindVertexArray(0);
  return &meshes_.emplace(mesh->id, g).first->second;
}

// Attributes get locations 0, 1, 2 and so on in list order, so the order must match the shaders'
// inputs. The vertex array and the vertex buffer must both be bound before the call.
void GlRenderer::SetVertexLayout(GLsizei stride, std::initializer_list<VertexAttrib> attribs) {
  GLuint index = 0;
  for (const VertexAttrib& a : attribs) {
    gl_.EnableVertexAttribArray(index);
    // With a buffer bound GL reads this pointer argument as a byte offset into the buffer.
    gl_.VertexAttribPointer(index++, a.size, a.type, a.normalized, stride,
                            reinterpret_cast<const void*>(a.offset));
  }
}

void GlRenderer::BeginScreenPass(Program& p, const char* sampler, GLuint texture) {
  gl_.UseProgram(p.id);
  gl_.ActiveTexture(GL_TEXTURE0);
  gl_.BindTexture(GL_TEXTURE_2D, texture);
  // The sampler takes the number of the texture unit, 0 here, not the texture's id.
  gl_.Uniform1i(p[sampler], 0);
  gl_.BindVertexArray(emptyVao_);
}

void GlRenderer::DrawMesh(const Draw& d, GLint modelUniform) {
  // Uniform calls act on the program in use, so the caller must have selected the program that
  // modelUniform was looked up in.
  gl_.UniformMatrix4fv(modelUniform, 1, GL_FALSE, d.model.m);
  gl_.BindVertexArray(d.mesh->vao);
  gl_.DrawElements(GL_TRIANGLES, d.mesh->count, GL_UNSIGNED_INT, nullptr);
}

GLuint GlRenderer::TextureFor(const engine::Texture* texture, bool srgb) {
  if (!texture) return whiteTex_;
  // The key includes srgb, so a texture used both ways has two GPU copies, each with its own
  // version and age.
  auto known = textures_.find({texture->id(), srgb});
  if (known != textures_.end() && known->second.version == texture->version()) {
    known->second.lastUsed = frame_;
    return known->second.id;
  }
  // A loaded texture gave its pixels up after its first upload (or has not decoded them yet).
  const size_t size =
      static_cast<size_t>(texture->width()) * texture->height() * texture->bytesPerPixel();
  if (texture->pixels().empty() && texture->reloadable()) texture->ReloadPixels();
  // Tested before textures_ gets an entry, so a texture without pixels leaves no empty one behind.
  // It draws white for now and is tried again at the next call.
  if (texture->pixels().size() < size) return whiteTex_;
  GpuTexture& g = textures_[{texture->id(), srgb}];
  g.lastUsed = frame_;
  bool fresh = !g.id;
  if (fresh) gl_.GenTextures(1, &g.id);
  gl_.BindTexture(GL_TEXTURE_2D, g.id);
  // Coverage rows are one byte per pixel and tightly packed. With GL's default alignment of 4, a
  // width of 5 would be read as rows of 8 bytes and the picture would shear.
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const bool nearest = texture->filter == engine::Texture::Filter::Nearest;
  // Coverage is one channel, read as white with that alpha (alpha is never sRGB-encoded).
  const bool coverage = texture->format == engine::Texture::Format::Coverage;
  // Smaller levels are made for smoothly filtered colour pictures alone; HalveImage expects four
  // bytes per pixel, which coverage does not have.
  const bool mipmaps = texture->mipmaps && !nearest && !coverage;
  // The sRGB format makes the GPU decode colours to linear light as it samples; RGBA8 hands the
  // bytes over as they are.
  const GLint internal = coverage ? GL_R8 : srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
  const GLenum format = coverage ? GL_RED : GL_RGBA;
  const size_t bpp = static_cast<size_t>(texture->bytesPerPixel());
  const int w = texture->width(), h = texture->height();
  const uint8_t* pixels = texture->pixels().data();
  if (fresh) {
    gl_.TexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
    if (coverage) {
      gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
      gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
      gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
      gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    }
  } else {
    // Only the rows that changed (a glyph atlas grows a few rows at a time): a whole 2048 x 2048
    // atlas costs a software renderer the better part of 100 ms.
    engine::Texture::Rows rows =
        mipmaps ? engine::Texture::Rows{0, h} : texture->ChangedRowsSince(g.version);
    // `end` is one past the last changed row, so an empty range uploads nothing. With mipmaps all
    // rows count as changed, because the smaller levels are remade from the whole picture.
    if (rows.end > rows.first)
      gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, rows.first, w, rows.end - rows.first, format,
                        GL_UNSIGNED_BYTE, pixels + static_cast<size_t>(rows.first) * w * bpp);
  }
  // The smaller levels are made here: the driver's own mipmap generation draws each level with
  // shaders that llvmpipe compiles at their first use, 60-100 ms for each new texture kind.
  if (mipmaps) {
    // Starts with the full size and no pixels of its own, since `from` points at the texture's
    // data. A 256 x 64 picture gives 128 x 32 as level 1 and ends with 1 x 1 as level 8; the chain
    // has to reach 1 x 1 for GL to accept it.
    engine::Image level{w, h, {}};
    const uint8_t* from = pixels;
    for (int n = 1; level.width > 1 || level.height > 1; ++n) {
      // HalveImage finishes its new image before `level` is replaced, so `from` may point into the
      // old one while it is read. It is stale after the assignment and is renewed below.
      level = HalveImage(from, level.width, level.height, srgb);
      gl_.TexImage2D(GL_TEXTURE_2D, n, internal, level.width, level.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, level.rgba.data());
      from = level.rgba.data();
    }
  }
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    nearest ? GL_NEAREST : (mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR));
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // From here the version alone tells whether the GPU copy is current, so an unchanged texture
  // needs no pixels and they can be released.
  g.version = texture->version();
  texture->ReleasePixels();
  return g.id;
}

// The result of Load is kept whatever it is, so a path already in the map is not loaded again; a
// null result draws white. Pictures loaded this way are taken as sRGB.
GLuint GlRenderer::TextureByPath(const std::string& path) {
  auto it = texturesByPath_.find(path);
  if (it == texturesByPath_.end())
    it = texturesByPath_.emplace(path, engine::Texture::Load(path)).first;
  return TextureFor(it->second.get(), true);
}

void GlRenderer::DropStaleTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    // A texture last used exactly 600 frames ago still stays. One dropped too early is no loss of
    // content: TextureFor uploads it again when it is next drawn, reloading the pixels if it can.
    if (frame_ - it->second.lastUsed > kTextureIdleFrames) {
      gl_.DeleteTextures(1, &it->second.id);
      // erase returns the next entry, so the iterator moves on here and must not be advanced as
      // well.
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired()) {
      gl_.DeleteVertexArrays(1, &it->second.vao);
      gl_.DeleteBuffers(1, &it->second.vbo);
      gl_.DeleteBuffers(1, &it->second.ibo);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

engine::Image GlRenderer::ReadFrame() {
  engine::Image img;
  // Before the first targets exist the result is an empty image, with width and height left as a
  // new Image has them.
  if (!frameFbo_) return img;
  img.width = width_;
  img.height = height_;
  img.rgba.resize(static_cast<size_t>(width_) * height_ * 4);
  gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo_);
  gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL converts to the layout asked for, so the result is red first even where the frame is stored
  // blue first.
  gl_.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows start at the bottom.
  size_t row = static_cast<size_t>(width_) * 4;
  std::vector<uint8_t> tmp(row);
  // Swaps rows from both ends towards the middle: with 5 rows, 0 with 4 and 1 with 3, while row 2
  // stays in place.
  for (int y = 0; y < height_ / 2; ++y) {
    uint8_t* a = img.rgba.data() + static_cast<size_t>(y) * row;
    uint8_t* b = img.rgba.data() + static_cast<size_t>(height_ - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  return img;
}

void GlRenderer::Present(int windowWidth, int windowHeight, int x, int y, int w, int h) {
  gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  gl_.Viewport(0, 0, windowWidth, windowHeight);
  // A scissor left on by an earlier pass would cut both the clear and the blit.
  gl_.Disable(GL_SCISSOR_TEST);
  // Without a frame, or with an empty rectangle, the window is cleared to black and nothing is
  // copied.
  const bool ready = frameFbo_ && width_ > 0 && height_ > 0 && w > 0 && h > 0;
  // Bars only where the frame leaves some of the window uncovered.
  const bool covers = x <= 0 && y <= 0 && x + w >= windowWidth && y + h >= windowHeight;
  if (!ready || !covers) {
    gl_.ClearColor(0, 0, 0, 1);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
  }
  if (!ready) return;
  // In a window 800 high, a frame at y = 50 with height 600 starts 150 rows from the bottom.
  int glY = windowHeight - y - h;  // GL counts rows from the bottom
  gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo_);
  // At the frame's own size a copy, which a software renderer does without a shader.
  const bool sameSize = w == width_ && h == height_;
  gl_.BlitFramebuffer(0, 0, width_, height_, x, glY, x + w, glY + h, GL_COLOR_BUFFER_BIT,
                      sameSize ? GL_NEAREST : GL_LINEAR);
  gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void GlRenderer::DrawFullscreenImage(const engine::Image& image, uint32_t version, int windowWidth,
                                     int windowHeight) {
  // This also keeps the aspect ratio below from dividing by a zero height.
  if (image.width <= 0 || image.height <= 0) return;
  // The picture is uploaded again when its version changes, not on each call. TexImage2D gives the
  // texture new storage, so the new picture may have another size.
  if (!splashTex_ || splashVersion_ != version) {
    if (!splashTex_) gl_.GenTextures(1, &splashTex_);
    gl_.BindTexture(GL_TEXTURE_2D, splashTex_);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, image.rgba.data());
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    splashVersion_ = version;
  }
  gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl_.Viewport(0, 0, windowWidth, windowHeight);
  // Depth test, blending and scissor may be left on by other passes, and each could hide or mix
  // part of the picture.
  gl_.Disable(GL_DEPTH_TEST);
  gl_.Disable(GL_BLEND);
  gl_.Disable(GL_SCISSOR_TEST);
  // Crop the picture to fill the window without stretching.
  float win = static_cast<float>(windowWidth) / std::max(1, windowHeight);
  float pic = static_cast<float>(image.width) / image.height;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  // A picture wider than the window loses its sides, a taller one its top and bottom. A square
  // picture in a 2000 x 1000 window has pic = 1, win = 2 and keep = 0.5, so v runs from 0.25 to
  // 0.75 and the middle half is shown.
  if (pic > win) {
    float keep = win / pic;
    u0 = (1 - keep) / 2;
    u1 = u0 + keep;
  } else {
    float keep = pic / win;
    v0 = (1 - keep) / 2;
    v1 = v0 + keep;
  }
  BeginScreenPass(image_, "uTex", splashTex_);
  gl_.Uniform4f(image_["uRect"], u0, v0, u1, v1);
  // No vertex data is bound, so the vertex shader has to place the three corners by itself.
  gl_.DrawArrays(GL_TRIANGLES, 0, 3);
  gl_.BindVertexArray(0);
}

}  // namespace rt
