// runtime/render/gl_renderer.h: the OpenGL 3.3 core / OpenGL ES 3.0 renderer.
//
// A frame: shadow map from the key light -> lit meshes into the scene target -> outline
// highlights -> edge smoothing into the frame target -> UI draw list on top. The frame target is
// then presented into a window or read back. GPU copies of meshes and textures are made once and
// refreshed only when a texture's version changes.
//
// Each target keeps its picture between frames, and a frame draws again only the rectangles where
// something changed: the screen boxes of the meshes that moved, turned, came, went or changed
// looks (where they were and where they are), the reach of their shadows, the outline rings; the
// shadow map likewise only where casters changed. A new camera, light, sky or size, or a shadow
// map fitted afresh, draws everything. The UI and the smoothing follow the scene's rectangles
// while the UI's draw list stays the same, else they are drawn whole.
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
#include "runtime/render/pixel_rects.h"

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
  // Off: every frame is drawn whole, as a first frame is.
  void SetPartialRedraw(bool on) { partial_ = on; }
  // The rectangles of the frame target the last frame drew again (GL pixels; empty: none).
  const std::vector<PixelRect>& redrawn() const { return redrawn_; }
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
    PixelRect screen;                   // covers the mesh on screen (GL pixels), when visible
    const engine::Node* node;
  };
  // A visible draw as the scene target holds it: what it looks like and where it is.
  struct Seen {
    uint64_t look;
    PixelRect screen;
  };
  // A shadow caster as the shadow map holds it.
  struct Cast {
    uint64_t key;
    engine::Vec3 lo, hi;  // world bounds
  };
  // The light's orthographic frustum around the casters.
  struct ShadowFit {
    engine::Mat4 viewProj;
    float texel = 0;  // world size of a shadow map texel
    float depth = 0;  // world depth of the frustum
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
  static ShadowFit FitShadow(const std::vector<Draw>& draws, engine::Vec3 lightDir);
  // Draws the casters into the shadow map inside `rects` (texels), the whole map when null.
  void ShadowPass(const std::vector<Draw>& draws, const engine::Mat4& lightVp,
                  const std::vector<PixelRect>* rects);
  static uint64_t ShadowKey(const std::vector<Draw>& draws, engine::Vec3 lightDir);
  // Brings the shadow map up to date; the screen rectangles its change may show in are added to
  // `changed`, or `everything` is set.
  void UpdateShadows(const std::vector<Draw>& draws, engine::Vec3 lightDir,
                     const engine::Mat4& viewProj, std::vector<PixelRect>& changed,
                     bool& everything);
  // A fingerprint of everything but the draws that the scene target's picture depends on
  // (size, camera, lights, sky, the shadow map's frustum).
  uint64_t BaseKey(const engine::Camera& camera, const engine::Mat4& viewProj, bool shadows,
                   const engine::Mat4& lightVp) const;
  // Scissors to `r`, or switches the scissor off when `r` covers the whole target.
  void ScissorTo(const PixelRect& r);
  void MainPass(const std::vector<Draw>& draws, const engine::Camera& cam,
                const engine::Mat4& lightVp, bool shadows, const std::vector<PixelRect>& rects);
  struct OutlineRing {
    float value;  // this outline's value in the mask
    engine::Color color;
    float width;
    int x, y, w, h;  // scissor, GL pixels
  };
  std::vector<OutlineRing> OutlineMasks(const std::vector<Draw>& draws,
                                        const engine::Mat4& viewProj);
  void OutlineRings(const std::vector<OutlineRing>& rings);
  // Scene target to the bound frame target inside `rects`, edges smoothed.
  void SmoothEdges(const std::vector<PixelRect>& rects);
  // A fingerprint of what the UI pass draws.
  static uint64_t UiKey(const UiDrawList* list);
  void UiPass(const UiDrawList& list, const std::vector<PixelRect>& rects);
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
  uint64_t shadowKey_ = 0;  // what the shadow map was last drawn for; 0: nothing
  ShadowFit shadowFit_;
  std::vector<Cast> shadowCasts_;
  // What the scene target holds, when valid: drawn with this base key, these draws and rings.
  bool sceneValid_ = false;
  uint64_t sceneBase_ = 0;
  std::vector<Seen> sceneSeen_;
  std::vector<PixelRect> sceneRings_;
  // What the frame target holds, when valid: the scene target smoothed, this UI on top.
  bool frameValid_ = false;
  uint64_t frameUi_ = 0;
  uint64_t frameClear_ = 0;  // of a frame without a scene, its clear colour; else 0
  // Full redraws only (tests compare the two).
  bool partial_ = true;
  std::vector<PixelRect> redrawn_;
  size_t uiIndexCount_ = 0;
  GLuint splashTex_ = 0;
  uint32_t splashVersion_ = 0;
  std::map<uint64_t, GpuMesh> meshes_;
  std::map<std::pair<uint64_t, bool>, GpuTexture> textures_;
  std::map<std::string, engine::TexturePtr, std::less<>> texturesByPath_;
};

}  // namespace rt
