// runtime/render/gl_renderer.h: the OpenGL 3.3 core / OpenGL ES 3.0 renderer.
//
// A frame: shadow map from the key light -> lit meshes into a multisampled target -> outline
// highlights -> resolve into the frame target -> UI draw list on top. The frame target is then
// presented into a window or read back. GPU copies of meshes and textures are made once and
// refreshed only when a texture's version changes.
//
// Rules: the GL context it was made with must be current whenever it is called.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/camera.h"
#include "engine/math.h"
#include "engine/texture.h"
#include "runtime/mesh/mesh_library.h"
#include "runtime/render/gl_api.h"

namespace rt {

class ProgramCache;
struct UiDrawList;

class GlRenderer {
 public:
  // Null with `error` set when the context lacks something the renderer needs.
  // `programCachePath`: a file in which compiled shader programs are kept between runs, where
  // the driver offers program binaries (see program_cache.h); empty: always compile.
  static std::unique_ptr<GlRenderer> Create(GlApi::ProcLoader loader, bool gles, std::string& error,
                                            const std::string& programCachePath = {});
  ~GlRenderer();

  // Draws what `camera` (the main camera when null) sees, and the UI when `withUi`.
  void RenderFrame(int width, int height, const engine::Camera* camera = nullptr,
                   bool withUi = true);
  // The last frame, rows from the top.
  engine::Image ReadFrame();
  // Copies the last frame into the window's framebuffer at the rectangle x, y (top-left, window
  // pixels), w x h; the rest is cleared to black.
  void Present(int windowWidth, int windowHeight, int x, int y, int w, int h);
  // Draws a picture over the whole window, cropped to fill it (the splash).
  void DrawFullscreenImage(const engine::Image& image, uint32_t version, int windowWidth,
                           int windowHeight);

  // Waits until the GPU has finished everything queued (benchmarks).
  void Finish() { gl_.Finish(); }
  bool gles() const { return gles_; }
  int frameWidth() const { return width_; }
  int frameHeight() const { return height_; }
  std::string description() const;
  // Shader programs taken from the program cache at creation rather than compiled.
  int programsFromCache() const { return programsFromCache_; }
  // Shaders still attached to the renderer's programs; each would keep what its compiler made.
  int attachedShaders() const;

  // Wall time of each pass of the last frame, in milliseconds, when timing is on (benchmarks).
  // Timing waits for the GPU after every pass, which makes the whole frame somewhat dearer.
  struct PassTimes {
    double collect = 0, shadow = 0, masks = 0, main = 0, outline = 0, smooth = 0, ui = 0;
  };
  void SetPassTiming(bool on) { timing_ = on; }
  const PassTimes& passTimes() const { return passTimes_; }

 private:
  static constexpr int kShadowSize = 1024;  // shadow map texels a side
  struct Program {
    GLuint id = 0;
    std::map<std::string, GLint, std::less<>> uniforms;
    GLint operator[](const char* name);
  };
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    bool closed = false;  // back faces may be culled
    std::weak_ptr<const MeshData> source;
  };
  struct GpuTexture {
    GLuint id = 0;
    uint32_t version = 0;
    int64_t lastUsed = 0;
  };
  struct Draw {
    const GpuMesh* mesh;
    engine::Mat4 model;
    engine::Color color;
    GLuint texture;
    uint32_t textureVersion;  // of the texture's pixels
    bool castShadows, receiveShadows;
    bool visible;                       // inside the camera's view
    bool castsInView;                   // a shadow caster the shadow map is fitted to
    engine::Vec3 boundsMin, boundsMax;  // world
    const engine::Node* node;
  };

  GlRenderer(GlApi gl, bool gles);
  bool Init(const std::string& programCachePath, std::string& error);
  bool Compile(Program& p, const char* vertex, const char* fragment, std::string& error);
  void EnsureTargets(int width, int height);
  // The outline mask target, made at the frame's size when an outline first needs it.
  void EnsureMask();
  void DestroyTargets();
  const GpuMesh* Upload(const MeshPtr& mesh);
  // One attribute of a vertex: `size` components of `type` at `offset` bytes into the vertex.
  struct VertexAttrib {
    GLint size;
    GLenum type;
    GLboolean normalized;
    size_t offset;
  };
  // Enables attributes 0, 1, ... of the bound vertex array, read from the bound array buffer.
  void SetVertexLayout(GLsizei stride, std::initializer_list<VertexAttrib> attribs);
  // Draws a collected mesh with its model matrix in `modelUniform` of the program in use.
  void DrawMesh(const Draw& d, GLint modelUniform);
  // Uses `p` with `texture` on unit 0 as its sampler `sampler`, and binds the empty vertex array
  // that full-screen triangles (DrawArrays of 3) are drawn from.
  void BeginScreenPass(Program& p, const char* sampler, GLuint texture);
  GLuint TextureFor(const engine::Texture* texture, bool srgb);
  GLuint TextureByPath(const std::string& path);
  void Collect(const engine::Mat4& viewProj, engine::Vec3 cameraPos, std::vector<Draw>& out);
  engine::Mat4 ShadowPass(const std::vector<Draw>& draws, engine::Vec3 lightDir);
  static uint64_t ShadowKey(const std::vector<Draw>& draws, engine::Vec3 lightDir);
  // A fingerprint of everything the scene target's picture depends on (camera, lights, each
  // draw, the shadow map): equal keys draw the same picture.
  uint64_t SceneKey(const std::vector<Draw>& draws, const engine::Camera& camera,
                    const engine::Mat4& viewProj, bool shadows) const;
  void MainPass(const std::vector<Draw>& draws, const engine::Camera& cam,
                const engine::Mat4& lightVp, bool shadows);
  struct OutlineRing {
    float value;  // this outline's value in the mask
    engine::Color color;
    float width;
    int x, y, w, h;  // scissor, GL pixels
  };
  std::vector<OutlineRing> OutlineMasks(const std::vector<Draw>& draws,
                                        const engine::Mat4& viewProj);
  void OutlineRings(const std::vector<OutlineRing>& rings);
  // Scene target to the bound frame target, edges smoothed.
  void SmoothEdges();
  void UiPass(const UiDrawList& list);
  void DropStaleTextures();

  GlApi gl_;
  bool gles_;
  int width_ = 0, height_ = 0;
  bool timing_ = false;
  PassTimes passTimes_;
  std::chrono::steady_clock::time_point passStart_;
  // With timing on: waits for the GPU and adds the time since the last mark to `slot`.
  void MarkPass(double PassTimes::*slot);
  int64_t frame_ = 0;
  Program lit_, flat_, outline_, image_, fxaa_, ui_;
  std::unique_ptr<ProgramCache> cache_;  // null: programs are compiled every time
  int programsFromCache_ = 0;
  GLuint emptyVao_ = 0, whiteTex_ = 0;
  // The 3D passes draw into the scene target; edge smoothing copies it into the frame target,
  // which the UI is drawn over.
  GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
  GLuint frameFbo_ = 0, frameColor_ = 0;
  GLuint maskFbo_ = 0, maskColor_ = 0;  // depth: the scene target's; 0 until an outline
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  GLuint uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
  uint64_t uiVersion_ = ~0ull;
  uint64_t shadowKey_ = 0;  // what the shadow map was last drawn for
  uint64_t sceneKey_ = 0;   // what the scene target holds; 0: nothing reusable
  engine::Mat4 shadowVp_;
  size_t uiIndexCount_ = 0;
  GLuint splashTex_ = 0;
  uint32_t splashVersion_ = 0;
  std::map<uint64_t, GpuMesh> meshes_;
  std::map<std::pair<uint64_t, bool>, GpuTexture> textures_;
  std::map<std::string, engine::TexturePtr, std::less<>> texturesByPath_;
};

}  // namespace rt
