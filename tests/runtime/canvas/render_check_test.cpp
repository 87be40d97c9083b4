// The canvas drawn by the real renderer (off-screen EGL): colours at chosen pixels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/paths.h"
#include "engine/render.h"
#include "engine/scene.h"
#include "runtime/canvas/font_atlas.h"
#include "runtime/front/driver.h"
#include "runtime/render/render_host.h"
#include "tests/runtime/canvas/canvas_fixture.h"

using engine::Color;
using engine::Node;
using engine::Vec2;

namespace tessaro::test {
namespace {

struct Rgb {
  int r, g, b;
};

// Shoot has to succeed before the pixel helpers are used, as they read the image it stored. That
// image does not follow later changes to the canvas until Shoot is called again.
class RenderCheckTest : public CanvasTest {
 protected:
  // The fixture is torn down first, so the off-screen renderer is still there while that happens.
  void TearDown() override {
    CanvasTest::TearDown();
    rt::ReleaseOffscreen();
  }
  // Renders once; false when no GL can be had on this machine.
  bool Shoot() {
    std::string error;
    auto img = engine::Renderer::Screenshot(&error);
    // On failure the reason goes to stderr and the stored image is left as it was.
    if (!img) {
      std::cerr << "no GL: " << error << "\n";
      return false;
    }
    shot = std::move(*img);
    return true;
  }
  // The point is cut down to whole pixels and must lie inside the image, as nothing here checks
  // it. Rows run from the top with four bytes a pixel: in a 540-wide image (10, 2) starts at byte
  // (2 * 540 + 10) * 4 = 4360. Alpha is dropped.
  Rgb At(Vec2 p) const {
    int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    const uint8_t* px = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
    return {px[0], px[1], px[2]};
  }
  static void ExpectNear(Rgb got, Rgb want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 12) << what;
    EXPECT_NEAR(got.g, want.g, 12) << what;
    EXPECT_NEAR(got.b, want.b, 12) << what;
  }
  // Pixels in a screen rect brighter than `level` on every channel.
  int Bright(engine::Rect r, int level) const {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x) {
        Rgb c = At({static_cast<float>(x), static_cast<float>(y)});
        // All three channels must pass, so at level 200 the button's green of (60, 200, 90) does
        // not count while white glyphs do.
        if (c.r > level && c.g > level && c.b > level) ++n;
      }
    return n;
  }
  engine::Image shot;
};

TEST_F(RenderCheckTest, PanelWithButtonAndChineseLabel) {
  if (!rt::FontAtlas::Get().available()) GTEST_SKIP() << "no UI font";
  Node* panel = Box("Panel", canvasNode, {0, 0}, {800, 600});
  panel->GetBehaviour<engine::UiImage>()->SetColor(Color::FromBytes(0x20, 0x3A, 0x60));
  Node* button = Box("Button", panel, {0, -100}, {500, 180});
  button->GetBehaviour<engine::UiImage>()->SetColor(Color::FromBytes(0x3C, 0xC8, 0x5A));
  int clicks = 0;
  AddButton(button, &clicks);
  Node* label = Ui("Label", button, {0, 0}, {1, 1}, {}, {0, 0});
  auto* text = label->AddBehaviour<engine::Text>();
  text->SetText("开始游戏");
  text->SetFontSize(64);
  text->SetAlignment(engine::Text::Alignment::MiddleCenter);
  Step();
  if (!Shoot()) GTEST_SKIP() << "no GL on this machine";
  // Screen rects are used directly as image coordinates below, which holds only if the image has
  // one pixel per screen pixel.
  ASSERT_EQ(shot.width, 540);
  const engine::Rect p = *engine::ui::ScreenRect(*panel);
  const engine::Rect b = *engine::ui::ScreenRect(*button);
  ExpectNear(At({p.x + 10, p.y + 10}), {0x20, 0x3A, 0x60}, "panel corner");
  ExpectNear(At({b.x + 6, b.y + 6}), {0x3C, 0xC8, 0x5A}, "button corner, away from the text");
  // The label is white glyphs in the middle of the button, none near its ends.
  const float textW = text->preferredWidth() * canvas->scaleFactor();
  engine::Rect middle{b.center().x - textW / 2, b.y, textW, b.height};
  EXPECT_GT(Bright(middle, 200), 150) << "glyph pixels";
  EXPECT_EQ(Bright({b.x, b.y, 15, b.height}, 200), 0);
  EXPECT_EQ(Bright({b.xMax() - 15, b.y, 15, b.height}, 200), 0);
  // Pressed, the tint darkens the button.
  Press(b.center());
  // A picture was already taken above, so a failure now is an error and not a reason to skip.
  ASSERT_TRUE(Shoot());
  Rgb pressed = At({b.x + 6, b.y + 6});
  // Green must fall by more than 20 from 200, to below 180, which is well beyond the tolerance
  // used for matching colours.
  EXPECT_LT(pressed.g, 0xC8 - 20);
  Release(b.center());
  EXPECT_EQ(clicks, 1);
}

class DemoTest : public RenderCheckTest {
 protected:
  // Starts from the canvas fixture's options and replaces only the assets folder, so the demo
  // scene is loaded from the test data.
  rt::EngineOptions MakeOptions() override {
    rt::EngineOptions o = CanvasTest::MakeOptions();
    o.assetsDir = CANVAS_TEST_DATA;
    return o;
  }
};

TEST_F(DemoTest, DemoCanvasDrawsAndTheDriverTapsItsButtons) {
  engine().LoadFirstScene("CanvasDemo");
  Step(2);
  Node* play = engine::FindNode("Canvas/Panel/Buttons/btnPlay");
  Node* shop = engine::FindNode("Canvas/Panel/Buttons/btnShop");
  // Both lookups can give null, and the handlers below are attached through these pointers.
  ASSERT_TRUE(play && shop);
  int plays = 0, shops = 0;
  play->GetBehaviour<engine::Button>()->onClick.Add([&] { ++plays; });
  shop->GetBehaviour<engine::Button>()->onClick.Add([&] { ++shops; });
  rt::Driver driver(engine());
  // One button is tapped once and the other twice, so the differing totals would reveal taps that
  // reached the wrong button.
  for (const char* path : {"Canvas/Panel/Buttons/btnPlay", "Canvas/Panel/Buttons/btnShop",
                           "Canvas/Panel/Buttons/btnShop"}) {
    // The path is pasted into the JSON without escaping, so it must not contain quotes or
    // backslashes.
    auto answer = engine::Json::parse(
        driver.Execute(std::string(R"({"cmd":"tap_node","path":")") + path + "\"}"));
    ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
    driver.Execute(R"({"cmd":"step","frames":3})");
  }
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(shops, 2);
  auto label = engine::Json::parse(driver.Execute(R"({"cmd":"find","path":"Canvas/Panel/hello"})"));
  EXPECT_EQ(label["text"], "你好，世界！欢迎来到三消小游戏");
  // The scroll view's fiftieth item exists and lies below the viewport until scrolled.
  Node* last = engine::FindNode("Canvas/Panel/Scroll View/Viewport/Content/item50");
  ASSERT_NE(last, nullptr);
  const engine::Rect view =
      *engine::ui::ScreenRect(*engine::FindNode("Canvas/Panel/Scroll View/Viewport"));
  // Screen y grows downwards, so a top edge beyond the viewport's yMax means the item is wholly
  // below it.
  EXPECT_GT(engine::ui::ScreenRect(*last)->y, view.yMax());

  // Comes after the input and layout checks, so those still run on a machine without GL.
  if (!Shoot()) GTEST_SKIP() << "no GL on this machine";
  // The picture is written to disk only when this variable is set, and the path is its value.
  if (const char* out = std::getenv("TESSARO_CANVAS_DEMO_PNG"))
    engine::files::WriteAtomic(out, engine::EncodePng(shot));
  const engine::Rect s = *engine::ui::ScreenRect(*shop);
  ExpectNear(At({s.x + 4, s.y + 4}), {0xFF, 0x9A, 0x2E}, "shop button corner");
  const engine::Rect p = *engine::ui::ScreenRect(*play);
  ExpectNear(At({p.x + 4, p.y + 4}), {0x3C, 0xC8, 0x5A}, "play button corner");
}

}  // namespace
}  // namespace tessaro::test
