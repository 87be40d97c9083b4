// A frame that draws again only where something changed must show exactly what a frame drawn
// whole shows: two renderers watch the same scene, one keeping its pictures between frames, the
// other drawing everything every time, and their frames are compared pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/camera.h"
#include "engine/node.h"
#include "engine/render.h"
#include "runtime/core/ui_draw_list.h"
#include "runtime/render/gl_renderer.h"
#include "runtime/render/offscreen_context.h"
#include "tests/support/engine_fixture.h"

using engine::Color;
using engine::Node;
using engine::Vec3;

namespace {

constexpr int kWidth = 240, kHeight = 320;

// Half-transparent UI over part of the scene (drawing it twice in a place would show), one quad
// clipped to a rectangle.
class TestUi : public rt::UiDrawListProvider {
 public:
  TestUi() { Build(); }
  const rt::UiDrawList& DrawList(int, int) override { return list_; }
  void SetPanelTop(float y) {
    top_ = y;
    Build();
  }

 private:
  // Appends four corners and two triangles but no command. The caller must push one that spans the
  // six new indices, else nothing refers to them.
  void Quad(float x0, float y0, float x1, float y1, uint32_t rgba) {
    // Indices count from the start of the shared vertex array, so they are shifted by the corners
    // already there: the second quad gets 4, 5, 6, 4, 6, 7.
    const auto base = static_cast<uint32_t>(list_.vertices.size());
    list_.vertices.push_back({x0, y0, 0, 0, rgba});
    list_.vertices.push_back({x1, y0, 1, 0, rgba});
    list_.vertices.push_back({x1, y1, 1, 1, rgba});
    list_.vertices.push_back({x0, y1, 0, 1, rgba});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) list_.indices.push_back(base + i);
  }
  void Build() {
    list_.Clear();
    Quad(0, top_, kWidth, top_ + 120, 0x80FF8040);  // a = 0x80
    rt::UiDrawCommand panel;
    panel.indexCount = 6;
    list_.commands.push_back(panel);
    Quad(20, 20, 220, 300, 0x6040C0FF);
    rt::UiDrawCommand clipped;
    clipped.firstIndex = 6;
    clipped.indexCount = 6;
    clipped.clipped = true;
    clipped.clip = {60, 140, 100, 90};
    list_.commands.push_back(clipped);
    // The contents are rebuilt in place in the same object, so the version is what tells a changed
    // list from the one drawn before.
    ++list_.version;
  }
  rt::UiDrawList list_;
  float top_ = 150;
};

// Each renderer's GL objects live in the context beside it, so a renderer has to go first.
// Destruction runs in reverse member order and respects that; assignment runs in declaration order
// and would drop the contexts first.
struct Renderers {
  std::unique_ptr<rt::OffscreenContext> keepsContext, wholeContext;
  std::unique_ptr<rt::GlRenderer> keeps, whole;
};

// Sets up one scene watched by two renderers, each with its own context. The parameter is true for
// GLES and false for desktop GL, and goes to both contexts and both renderers.
class PartialRedrawTest : public tessaro::test::EngineTest,
                          public ::testing::WithParamInterface<bool> {
 protected:
  rt::EngineOptions MakeOptions() override {
    rt::EngineOptions o = EngineTest::MakeOptions();
    o.screenWidth = kWidth;
    o.screenHeight = kHeight;
    return o;
  }
  // A skip returns from here at once and the test body does not run, but TearDown still does, with
  // whatever r_ holds by then.
  void SetUp() override {
    EngineTest::SetUp();
    std::string error;
    for (bool keeps : {true, false}) {
      // A renderer makes its GL objects in the context current at that moment, so each context is
      // made current before its own renderer is created.
      auto context = rt::OffscreenContext::Create(GetParam(), error);
      if (!context || !context->MakeCurrent()) GTEST_SKIP() << "no off-screen GL: " << error;
      auto renderer = rt::GlRenderer::Create(&rt::OffscreenContext::Proc, GetParam(), error);
      if (!renderer) GTEST_SKIP() << "no renderer: " << error;
      renderer->SetPartialRedraw(keeps);
      (keeps ? r_.keepsContext : r_.wholeContext) = std::move(context);
      (keeps ? r_.keeps : r_.whole) = std::move(renderer);
    }
    rt::SetUiDrawListProvider(&ui);
    Node* cam = Node::Create("Main Camera");
    cam->SetPosition({0, 6, -6});
    cam->SetRotation(engine::Quat::LookRotation(Vec3{0, -6, 6}));
    cam->AddBehaviour<engine::Camera>()->isMain = true;
    Node* light = Node::Create("Light");
    light->SetRotation(engine::Quat::LookRotation(Vec3{1, -1.2f, 0.3f}));
    keyLight = light->AddBehaviour<engine::Light>();
    platform = Node::Create("Platform");
    platform->SetPosition({0, -0.25f, 0});
    platform->SetLocalScale({6, 0.5f, 6});
    platform->AddBehaviour<engine::MeshRenderer>()->color = Color::White();
    for (int i = 0; i < 4; ++i) {
      Node* c = Node::Create("Cube" + std::to_string(i));
      // The cubes stand at x = -1.8, -0.6, 0.6 and 1.8, with z from 0 to 0.9. At 0.8 high their
      // centre is at 0.4, so they rest on the platform, whose top is at y = 0.
      c->SetPosition({-1.8f + 1.2f * i, 0.4f, 0.3f * i});
      c->SetLocalScale({0.8f, 0.8f, 0.8f});
      c->AddBehaviour<engine::MeshRenderer>()->color = Color(0.2f + 0.2f * i, 0.8f, 0.3f);
      cubes[i] = c;
    }
    // Casts no shadow: only its own box changes when it moves.
    shadowless = Node::Create("Shadowless");
    shadowless->SetPosition({1.5f, 0.3f, -1.5f});
    shadowless->SetLocalScale({0.6f, 0.6f, 0.6f});
    auto* mr = shadowless->AddBehaviour<engine::MeshRenderer>();
    mr->color = Color(0.3f, 0.3f, 0.9f);
    mr->castShadows = false;
  }
  void TearDown() override {
    // The provider is a member of this fixture, so the runtime must let go of the pointer before
    // the fixture is gone.
    rt::SetUiDrawListProvider(nullptr);
    // GL deletes objects in whichever context is current, so each renderer is released under its
    // own. The null checks cover a SetUp that skipped half way.
    if (r_.keepsContext && r_.keepsContext->MakeCurrent()) r_.keeps.reset();
    if (r_.wholeContext && r_.wholeContext->MakeCurrent()) r_.whole.reset();
    r_ = {};
    EngineTest::TearDown();
  }
  // Draws a frame with both; how much of it the keeping renderer drew again, in pixels.
  int64_t DrawBoth() {
    // -1 fits none of the expected amounts, so a context that cannot be made current fails the
    // caller's check too.
    if (!Current(*r_.keepsContext)) return -1;
    r_.keeps->RenderFrame(kWidth, kHeight);
    kept = r_.keeps->ReadFrame();
    int64_t area = 0;
    // The sum is a count of pixels as long as the rectangles do not overlap; a pixel in two of
    // them would count twice.
    for (const rt::PixelRect& r : r_.keeps->redrawn()) area += r.area();
    if (!Current(*r_.wholeContext)) return -1;
    r_.whole->RenderFrame(kWidth, kHeight);
    drawnWhole = r_.whole->ReadFrame();
    return area;
  }
  // The first pixel where the two frames differ, or "none".
  std::string FirstDifference() const {
    if (kept.width != drawnWhole.width || kept.height != drawnWhole.height) return "sizes differ";
    int differing = 0;
    std::string first = "none";
    for (size_t i = 0; i < kept.rgba.size(); ++i)
      if (kept.rgba[i] != drawnWhole.rgba[i]) {
        if (differing++ == 0) {
          // Four bytes make a pixel and rows follow each other: byte 964 is in pixel 241, which at
          // width 240 is x 1, y 1.
          const size_t px = i / 4;
          first = "x " + std::to_string(px % kept.width) + " y " + std::to_string(px / kept.width) +
                  ": " + std::to_string(kept.rgba[i]) + " instead of " +
                  std::to_string(drawnWhole.rgba[i]);
        }
        // Moves to the pixel's last byte, and ++i then steps to the next pixel: a difference at
        // byte 5 jumps to 7, and the search goes on at 8.
        i |= 3;  // one count per pixel
      }
    return differing ? first + " (" + std::to_string(differing) + " pixels)" : first;
  }
  // Uses EXPECT because ASSERT needs a function returning void; the failure is recorded here and
  // the result lets the caller stop.
  static bool Current(rt::OffscreenContext& context) {
    const bool ok = context.MakeCurrent();
    EXPECT_TRUE(ok) << "cannot make the context current";
    return ok;
  }

  TestUi ui;
  Node* cubes[4] = {};
  Node* shadowless = nullptr;
  Node* platform = nullptr;
  engine::Light* keyLight = nullptr;
  engine::Image kept, drawnWhole;
  Renderers r_;
};

TEST_P(PartialRedrawTest, EachFrameLooksAsIfDrawnWhole) {
  const int64_t whole = int64_t{kWidth} * kHeight;
  ASSERT_EQ(DrawBoth(), whole) << "a first frame is drawn whole";
  ASSERT_EQ(FirstDifference(), "none");

  // kPart means more than nothing but less than half of the 240 * 320 = 76800 pixels, so redrawing
  // 38400 or more fails.
  enum Redraw { kNothing, kPart, kAll };
  struct Change {
    const char* what;
    Redraw redraw;
    std::function<void()> apply;
  };
  // The steps build on each other, so their order matters: a piece has to go before it can come
  // back, and a small move follows the UI change to check that partial drawing resumes after a
  // whole frame.
  const Change changes[] = {
      {"nothing changes", kNothing, [] {}},
      {"a piece moves a little", kPart,
       [this] {
         cubes[1]->SetPosition({-0.5f, 0.45f, 0.3f});
       }},
      {"a piece turns", kPart, [this] { cubes[2]->SetRotation(engine::Quat::Euler(0, 25, 10)); }},
      {"a piece changes colour", kPart,
       [this] { cubes[0]->GetBehaviour<engine::MeshRenderer>()->color = Color(0.9f, 0.1f, 0.1f); }},
      {"its shadow falls on a neighbour", kPart,
       [this] {
         cubes[3]->SetPosition({0.2f, 0.55f, 0.5f});
       }},
      {"a piece under the panel moves", kPart,
       [this] {
         cubes[3]->SetPosition({0.6f, 0.4f, -1.4f});
       }},
      {"a piece without a shadow moves", kPart,
       [this] {
         shadowless->SetPosition({1.1f, 0.3f, -1.9f});
       }},
      {"and turns", kPart, [this] { shadowless->SetRotation(engine::Quat::Euler(0, 40, 0)); }},
      {"a piece goes", kPart, [this] { cubes[1]->SetActive(false); }},
      {"it comes back", kPart, [this] { cubes[1]->SetActive(true); }},
      {"an outline comes", kPart,
       [this] { engine::Outline::Set(cubes[2], Color(1, 0.9f, 0.1f), 5); }},
      {"the outlined piece moves", kPart,
       [this] {
         cubes[2]->SetPosition({0.7f, 0.4f, 1.2f});
       }},
      {"the outline goes", kPart, [this] { engine::Outline::Clear(cubes[2]); }},
      {"a piece leaves the view", kPart,
       [this] {
         cubes[0]->SetPosition({-30, 0.4f, 0});
       }},
      {"the UI changes", kAll, [this] { ui.SetPanelTop(40); }},
      {"a piece moves after that", kPart,
       [this] {
         cubes[3]->SetPosition({0.6f, 0.4f, -0.4f});
       }},
      {"the light turns", kAll,
       [this] {
         keyLight->node()->SetRotation(engine::Quat::LookRotation(Vec3{-1, -1, 0.4f}));
       }},
      {"nothing changes again", kNothing, [] {}},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply();
    const int64_t redrawn = DrawBoth();
    EXPECT_EQ(FirstDifference(), "none");
    switch (c.redraw) {
      case kNothing:
        EXPECT_EQ(redrawn, 0);
        break;
      case kPart:
        EXPECT_GT(redrawn, 0);
        EXPECT_LT(redrawn, whole / 2) << "more is drawn again than changed";
        break;
      case kAll:
        EXPECT_EQ(redrawn, whole);
        break;
    }
  }
}

// Without anything 3D in view the frame is the clear colour and the UI, as it is around a scene.
TEST_P(PartialRedrawTest, AFrameWithoutASceneLooksLikeTheSkyAroundOne) {
  platform->SetActive(false);
  shadowless->SetActive(false);
  for (int i = 1; i < 4; ++i) cubes[i]->SetActive(false);
  cubes[0]->SetPosition({-2.6f, 0.4f, 2.6f});  // far in a corner, small
  ASSERT_GT(DrawBoth(), 0);
  const engine::Image withScene = kept;
  cubes[0]->SetActive(false);
  ASSERT_EQ(DrawBoth(), int64_t{kWidth} * kHeight);
  EXPECT_EQ(FirstDifference(), "none");
  // Away from the cube (its box, and as far again for smoothing) every pixel is the same.
  const engine::Camera* cam = engine::Camera::main();
  const Vec3 at = cam->WorldToScreenPoint({-2.6f, 0.4f, 2.6f});
  int differing = 0, compared = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Skips a square of at most 80 by 80 pixels around the cube's projected centre, so at least
      // 76800 - 6400 = 70400 pixels are compared, well over the half asked for below.
      if (std::abs(x - at.x) < 40 && std::abs(y - at.y) < 40) continue;
      ++compared;
      const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
      for (int c = 0; c < 4; ++c)
        if (kept.rgba[i + c] != withScene.rgba[i + c]) {
          ++differing;
          break;
        }
    }
  EXPECT_GT(compared, kWidth * kHeight / 2);
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(DrawBoth(), 0) << "an unchanged empty frame is not drawn again";
  ui.SetPanelTop(60);
  EXPECT_EQ(DrawBoth(), int64_t{kWidth} * kHeight);
  EXPECT_EQ(FirstDifference(), "none");
}

INSTANTIATE_TEST_SUITE_P(Gl, PartialRedrawTest, ::testing::Values(false, true),
                         [](const auto& testInfo) { return testInfo.param ? "Gles" : "Desktop"; });

}  // namespace
