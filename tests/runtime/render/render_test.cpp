#include "engine/render.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/camera.h"
#include "engine/node.h"
#include "runtime/front/driver.h"
#include "runtime/render/render_host.h"
#include "tests/support/engine_fixture.h"

using engine::Color;
using engine::Node;
using engine::Vec3;

namespace {

struct Rgb {
  int r, g, b;
  float luma() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};

// A red cube on a white platform, lit from the left so its shadow falls to the right.
class RenderTest : public tessaro::test::EngineTest, public ::testing::WithParamInterface<bool> {
 protected:
  rt::EngineOptions MakeOptions() override {
    rt::EngineOptions o = EngineTest::MakeOptions();
    o.screenWidth = 240;
    o.screenHeight = 320;
    return o;
  }
  void SetUp() override {
    rt::SetOffscreenGles(GetParam());
    EngineTest::SetUp();
    Node* cam = Node::Create("Main Camera");
    cam->SetPosition({0, 6, -6});
    cam->SetRotation(engine::Quat::LookRotation(Vec3{0, -6, 6}));
    camera = cam->AddBehaviour<engine::Camera>();
    camera->isMain = true;
    Node* light = Node::Create("Light");
    light->SetRotation(engine::Quat::LookRotation(Vec3{1, -1, 0}));
    keyLight = light->AddBehaviour<engine::Light>();
    keyLight->color = Color::White();
    platform = Node::Create("Platform");
    platform->SetPosition({0, -0.25f, 0});
    platform->SetLocalScale({6, 0.5f, 6});
    platform->AddBehaviour<engine::MeshRenderer>()->color = Color::White();
    cube = Node::Create("Cube");
    cube->SetPosition({0, 0.5f, 0});
    cube->AddBehaviour<engine::MeshRenderer>()->color = Color(0.9f, 0.05f, 0.05f);
  }
  void TearDown() override {
    EngineTest::TearDown();
    rt::ReleaseOffscreen();
  }
  // Renders once; false (and the test is skipped) without any GL.
  bool Shoot() {
    std::string error;
    auto img =
        rt::RenderOnce(engine::Screen::width(), engine::Screen::height(), nullptr, true, error);
    if (!img) {
      skipReason = error;
      return false;
    }
    frame = std::move(*img);
    if (const char* dump = std::getenv("RENDER_TEST_DUMP")) {
      std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
      for (char& ch : name)
        if (ch == '/') ch = '_';
      std::ofstream(std::string(dump) + "/" + name + ".png", std::ios::binary)
          << engine::EncodePng(frame);
    }
    return true;
  }
  Rgb At(Vec3 world) const {
    Vec3 s = camera->WorldToScreenPoint(world);
    return At(static_cast<int>(s.x), static_cast<int>(s.y));
  }
  Rgb At(int x, int y) const {
    const uint8_t* p = &frame.rgba[(static_cast<size_t>(y) * frame.width + x) * 4];
    return {p[0], p[1], p[2]};
  }
  engine::Camera* camera = nullptr;
  engine::Light* keyLight = nullptr;
  Node* platform = nullptr;
  Node* cube = nullptr;
  engine::Image frame;
  std::string skipReason;
};

#define SHOOT_OR_SKIP() \
  if (!Shoot()) GTEST_SKIP() << "no display and no EGL here: " << skipReason

TEST_P(RenderTest, RedCubeOnWhitePlatformWithShadow) {
  SHOOT_OR_SKIP();
  ASSERT_EQ(frame.width, 240);
  ASSERT_EQ(frame.height, 320);
  Rgb top = At({0, 1, 0});
  EXPECT_GT(top.r, 150);
  EXPECT_GT(top.r - top.g, 90);
  EXPECT_GT(top.r - top.b, 90);
  Rgb lit = At({-2, 0, 0});
  EXPECT_GT(lit.r, 170);
  EXPECT_GT(lit.g, 170);
  EXPECT_GT(lit.b, 170);
  Rgb shade = At({1.1f, 0, 0});
  EXPECT_LT(shade.luma(), lit.luma() * 0.8f) << "shadow " << shade.luma() << " lit " << lit.luma();
  EXPECT_GT(shade.luma(), 20) << "shadows stay lifted by the ambient light";
  // Background is the camera's clear colour (sRGB-encoded sky blue).
  Rgb sky = At(2, 2);
  EXPECT_GT(sky.b, sky.r);
}

// Closed meshes are drawn with back faces culled: a mirrored cube turns its winding round and
// must still show its outside, and an open plane is seen from below as well as from above.
TEST_P(RenderTest, CullingKeepsMirroredClosedMeshesAndBothSidesOfOpenOnes) {
  cube->SetLocalScale({-1, 1, 1});
  Node* sheet = Node::Create("Sheet");
  sheet->SetPosition({-1.8f, 1.5f, 1});
  sheet->SetRotation(engine::Quat::Euler(180, 0, 0));  // facing down, away from the camera
  sheet->SetLocalScale({0.1f, 1, 0.1f});
  auto* mr = sheet->AddBehaviour<engine::MeshRenderer>();
  mr->mesh = "builtin:plane";
  mr->color = Color(0.05f, 0.9f, 0.05f);
  SHOOT_OR_SKIP();
  Rgb top = At({0, 1, 0});
  EXPECT_GT(top.r - top.g, 90) << "the mirrored cube's top";
  Rgb front = At({0, 0.5f, -0.5f});
  EXPECT_GT(front.r - front.g, 60) << "the mirrored cube's front";
  Rgb under = At({-1.8f, 1.5f, 1});
  EXPECT_GT(under.g, under.b + 15) << "the plane's underside, not the sky behind it";
}

// Edges are smoothed: where the cube's slanted side meets the white platform, rows hold pixels
// between red and white rather than a hard step from one to the other (without smoothing: none).
TEST_P(RenderTest, SilhouetteEdgesAreSmoothed) {
  cube->SetRotation(engine::Quat::Euler(0, 20, 0));
  SHOOT_OR_SKIP();
  auto red = [](Rgb c) { return c.r > 150 && c.g < 70; };
  auto light = [](Rgb c) { return c.g > 170; };
  int rows = 0, blended = 0;
  Vec3 mid = camera->WorldToScreenPoint({0, 0.4f, 0});
  for (int y = static_cast<int>(mid.y) - 8; y <= static_cast<int>(mid.y) + 8; ++y) {
    int x = static_cast<int>(mid.x);
    while (x > 0 && !light(At(x, y))) --x;  // out to the platform on the left
    bool seen = false;
    for (int i = x; i < static_cast<int>(mid.x) && !red(At(i, y)); ++i)
      seen |= !light(At(i, y)) && At(i, y).r > At(i, y).g + 20;
    ++rows;
    blended += seen;
  }
  EXPECT_GE(blended, rows / 4) << blended << " of " << rows << " rows have a blended edge pixel";
}

TEST_P(RenderTest, OutlineShowsItsColourAroundTheNode) {
  SHOOT_OR_SKIP();
  // The row through the cube's centre: the first red pixel from the left is its silhouette.
  Vec3 c = camera->WorldToScreenPoint({0, 0.5f, 0});
  int y = static_cast<int>(c.y), edge = -1;
  for (int x = 0; x < frame.width; ++x)
    if (Rgb p = At(x, y); p.r > 100 && p.r - p.g > 60) {
      edge = x;
      break;
    }
  ASSERT_GT(edge, 10);
  Rgb before = At(edge - 3, y);
  EXPECT_LT(before.g - before.r, 60);

  engine::Outline::Set(cube, Color(0, 1, 0), 6);
  ASSERT_TRUE(Shoot());
  Rgb ring = At(edge - 3, y);
  EXPECT_GT(ring.g, 200);
  EXPECT_LT(ring.r, 80);
  Rgb far = At(edge - 15, y);
  EXPECT_LT(far.g - far.r, 60) << "the outline stays within its width";
  Rgb inside = At(static_cast<int>(c.x), y);
  EXPECT_GT(inside.r, 100) << "the node itself is not covered";

  engine::Outline::Clear(cube);
  ASSERT_TRUE(Shoot());
  EXPECT_LT(At(edge - 3, y).g - At(edge - 3, y).r, 60);

  // A frame of another size makes its targets again, the outline's with them.
  engine::Outline::Set(cube, Color(0, 1, 0), 6);
  auto half = rt::RenderOnce(frame.width / 2, frame.height / 2, nullptr, true, skipReason);
  ASSERT_TRUE(half) << skipReason;
  const uint8_t* p = &half->rgba[(static_cast<size_t>(y / 2) * half->width + edge / 2 - 2) * 4];
  EXPECT_GT(p[1], 200);
  EXPECT_LT(p[0], 80);
  engine::Outline::Clear(cube);

  // Flashing fades between the colour and a faint copy of it.
  engine::Outline::Flash(cube, Color(0, 1, 0), 1.0f);
  auto* h = cube->GetBehaviour<engine::OutlineHighlight>();
  ASSERT_TRUE(h);
  EXPECT_TRUE(h->isActiveAndEnabled());
  EXPECT_GT(h->ColorAt(0).a, 0.9f);
  EXPECT_LT(h->ColorAt(0.5).a, 0.2f);
  EXPECT_GT(h->ColorAt(1.0).a, 0.9f);
}

TEST_P(RenderTest, ScreenshotCommandWritesThePngAtScreenSize) {
  tessaro::test::TempDir dir;
  rt::Driver driver(engine());
  std::string answer =
      driver.Execute(R"({"cmd":"screenshot","file":")" + dir / "shot.png" + R"("})");
  if (answer.find("\"ok\":true") == std::string::npos) {
    ASSERT_NE(answer.find("screenshot:"), std::string::npos) << answer;
    GTEST_SKIP() << "no GL: " << answer;
  }
  std::ifstream in(dir / "shot.png", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  auto img = engine::DecodeImage(bytes.str(), "shot.png");
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 240);
  EXPECT_EQ(img->height, 320);

  std::string bad = driver.Execute(R"({"cmd":"screenshot"})");
  EXPECT_NE(bad.find("\"ok\":false"), std::string::npos) << bad;
}

// A frame that changes nothing may reuse the last picture of the 3D scene; anything that
// changes what is seen must be drawn afresh.
TEST_P(RenderTest, EachChangeToTheSceneIsDrawnAndAnUnchangedOneLooksTheSame) {
  SHOOT_OR_SKIP();
  const engine::Image still = frame;
  ASSERT_TRUE(Shoot());
  EXPECT_TRUE(frame.rgba == still.rgba) << "an unchanged scene looks different";

  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"a piece moves",
       [this] {
         cube->SetPosition({1.2f, 0.5f, 0.4f});
       }},
      {"a piece turns", [this] { cube->SetRotation(engine::Quat::Euler(0, 30, 0)); }},
      {"a piece changes colour",
       [this] { cube->GetBehaviour<engine::MeshRenderer>()->color = Color(0.1f, 0.2f, 0.9f); }},
      {"a piece goes", [this] { cube->SetActive(false); }},
      {"a piece comes",
       [] {
         Node* more = Node::Create("More");
         more->SetPosition({-1.5f, 0.5f, 1});
         more->AddBehaviour<engine::MeshRenderer>()->color = Color(0.9f, 0.8f, 0.1f);
       }},
      {"the light dims", [this] { keyLight->intensity = 0.3f; }},
      {"the light turns",
       [this] {
         keyLight->node()->SetRotation(engine::Quat::LookRotation(Vec3{-1, -1, 0.5f}));
       }},
      {"the camera moves",
       [this] {
         camera->node()->SetPosition({0.5f, 6, -6});
       }},
      {"the sky changes", [this] { camera->clearColor = Color(0.9f, 0.4f, 0.3f); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Shoot());
    const engine::Image before = frame;
    c.apply();
    ASSERT_TRUE(Shoot());
    EXPECT_TRUE(frame.rgba != before.rgba) << "the change is not seen";
  }
}

TEST_P(RenderTest, PointLightTintsWhatIsNearIt) {
  SHOOT_OR_SKIP();
  // The cube's face towards the camera gets no key light; a blue bulb in front of it shows.
  Vec3 face{0, 0.5f, -0.5f}, elsewhere{2, 0, 1};
  Rgb before = At(face), otherBefore = At(elsewhere);
  Node* bulb = Node::Create("bulb");
  bulb->SetPosition({0, 0.5f, -1.2f});
  auto* l = bulb->AddBehaviour<engine::Light>();
  l->type = engine::Light::Point;
  l->color = Color(0, 0, 1);
  l->intensity = 3;
  l->range = 2;
  ASSERT_TRUE(Shoot());
  Rgb after = At(face), otherAfter = At(elsewhere);
  EXPECT_GT(after.b, before.b + 30);
  EXPECT_NEAR(otherAfter.b, otherBefore.b, 3) << "out of range stays as it was";
}

TEST_P(RenderTest, FillLightBrightensTheSideTheKeyLightMisses) {
  SHOOT_OR_SKIP();
  Vec3 face{0, 0.5f, -0.5f};  // faces the camera, away from the key light
  Rgb before = At(face);
  Node* fill = Node::Create("Fill Light");
  fill->SetRotation(engine::Quat::LookRotation(Vec3{0, 0, 1}));
  fill->AddBehaviour<engine::Light>()->intensity = 0.8f;
  ASSERT_TRUE(Shoot());
  EXPECT_GT(At(face).r, before.r + 30);
}

TEST_P(RenderTest, RenderTextureReadsBackWhatACameraSees) {
  engine::Texture target(64, 48, true);
  EXPECT_TRUE(target.pixels().empty());
  uint32_t before = target.version();
  if (!engine::Renderer::RenderToTexture(*camera, target)) GTEST_SKIP() << "no GL here";
  ASSERT_EQ(target.pixels().size(), 64u * 48 * 4);
  EXPECT_NE(target.version(), before);
  // The middle of the view is the red cube.
  const uint8_t* mid = &target.pixels()[(24 * 64 + 32) * 4];
  EXPECT_GT(mid[0] - mid[1], 60);
}

// tap_node finds a 3D node through the main camera; UI nodes and nodes behind it are not its.
TEST_P(RenderTest, ScreenLocatorUsesTheMainCamera) {
  auto p = rt::LocateNode(*cube);
  ASSERT_TRUE(p);
  Vec3 s = camera->WorldToScreenPoint(cube->position());
  EXPECT_NEAR(p->x, s.x, 1e-3f);
  EXPECT_NEAR(p->y, s.y, 1e-3f);
  Node* behind = Node::Create("behind");
  behind->SetPosition({0, 8, -8});
  EXPECT_FALSE(rt::LocateNode(*behind));
  camera->SetEnabled(false);
  EXPECT_FALSE(rt::LocateNode(*cube));
}

INSTANTIATE_TEST_SUITE_P(Gl, RenderTest, ::testing::Values(false, true),
                         [](const auto& testInfo) { return testInfo.param ? "Gles" : "Desktop"; });

}  // namespace
