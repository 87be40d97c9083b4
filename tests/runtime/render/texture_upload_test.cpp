// Texture uploads: the rows a texture marks as changed reach the GPU (and only what is known to
// have changed is trusted), mipmapped textures carry every level, and a one-byte coverage texture
// (the glyph atlas) draws as white with that alpha; a loaded texture frees its CPU pixels once on
// the GPU and decodes them again when a GPU copy is needed once more.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "engine/texture.h"
#include "runtime/core/ui_draw_list.h"
#include "runtime/render/gl_renderer.h"
#include "runtime/render/offscreen_context.h"
#include "tests/support/engine_fixture.h"

namespace {

using Rows = engine::Texture::Rows;

TEST(TextureRows, ChangedRowsSinceAVersion) {
  engine::Texture t(4, 100);
  const uint32_t start = t.version();
  EXPECT_EQ(t.ChangedRowsSince(start).end, 0) << "nothing changed yet";
  t.MarkRowsChanged(10, 5);
  const uint32_t afterFirst = t.version();
  t.MarkRowsChanged(60, 10);
  struct Case {
    const char* name;
    uint32_t since;
    int first, end;
  };
  const Case cases[] = {
      {"both bands", start, 10, 70},
      {"the last band", afterFirst, 60, 70},
      {"a version from before the texture", start - 1, 0, 100},
      {"up to date", t.version(), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rows r = t.ChangedRowsSince(c.since);
    EXPECT_EQ(r.first, c.first);
    EXPECT_EQ(r.end, c.end);
  }
  // Bands out of range are clipped to the picture; a whole change spans it.
  t.MarkRowsChanged(95, 20);
  EXPECT_EQ(t.ChangedRowsSince(t.version() - 1).end, 100);
  t.MarkChanged();
  EXPECT_EQ(t.ChangedRowsSince(t.version() - 1).first, 0);
  EXPECT_EQ(t.ChangedRowsSince(t.version() - 1).end, 100);
  // Too many changes ago to remember each: everything.
  const uint32_t old = t.version();
  for (int i = 0; i < 20; ++i) t.MarkRowsChanged(50, 1);
  EXPECT_EQ(t.ChangedRowsSince(old).first, 0);
  EXPECT_EQ(t.ChangedRowsSince(old).end, 100);
}

// One quad of a texture over the whole frame (or its top-left corner), drawn by the UI pass.
class QuadList final : public rt::UiDrawListProvider {
 public:
  const rt::UiDrawList& DrawList(int, int) override { return list; }
  void Show(const engine::Texture* texture, float size) {
    list.Clear();
    for (int i = 0; i < 4; ++i)
      list.vertices.push_back(
          {i & 1 ? size : 0, i & 2 ? size : 0, i & 1 ? 1.0f : 0, i & 2 ? 1.0f : 0, 0xffffffffu});
    list.indices = {0, 1, 2, 1, 3, 2};
    rt::UiDrawCommand cmd;
    cmd.texture = texture;
    cmd.indexCount = 6;
    list.commands = {cmd};
    ++list.version;
  }
  rt::UiDrawList list;
};

class TextureUploadTest : public tessaro::test::OwnDataTreeTest {
 protected:
  void SetUp() override {
    OwnDataTreeTest::SetUp();
    std::string error;
    context = rt::OffscreenContext::Create(false, error);
    renderer =
        context ? rt::GlRenderer::Create(&rt::OffscreenContext::Proc, false, error) : nullptr;
    skip = error;
    previous = rt::GetUiDrawListProvider();
    rt::SetUiDrawListProvider(&quads);
  }
  void TearDown() override {
    rt::SetUiDrawListProvider(previous);
    renderer.reset();
    context.reset();
    OwnDataTreeTest::TearDown();
  }
  // The red channel at x, y (rows from the top) of a 64 x 64 frame.
  const uint8_t* Frame(int x, int y) {
    renderer->RenderFrame(64, 64);
    image = renderer->ReadFrame();
    return &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
  }
  static engine::Image Plain(uint8_t r, uint8_t g, uint8_t b) {
    engine::Image img{64, 64, {}};
    for (int i = 0; i < 64 * 64; ++i) img.rgba.insert(img.rgba.end(), {r, g, b, 255});
    return img;
  }
  // A red 64 x 64 picture written as the resource "UI/red.png" and loaded from it, shown on a
  // quad; `file` is where it lies.
  engine::TexturePtr ShowRedResource(std::string& file) {
    file = dataDir() + "/assets/Resources/UI/red.png";
    tessaro::test::WriteResource(dataDir() + "/assets", "UI/red.png",
                                 engine::EncodePng(Plain(255, 0, 0)));
    engine::TexturePtr t = engine::Texture::Load("UI/red.png");
    if (!t) return t;
    t->mipmaps = false;
    quads.Show(t.get(), 64);
    return t;
  }
  static void Fill(engine::Texture& t, int firstRow, int rows, uint8_t r, uint8_t g, uint8_t b) {
    for (int y = firstRow; y < firstRow + rows; ++y)
      for (int x = 0; x < t.width(); ++x) {
        uint8_t* p = &t.pixels()[(static_cast<size_t>(y) * t.width() + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
      }
  }
  std::unique_ptr<rt::OffscreenContext> context;
  std::unique_ptr<rt::GlRenderer> renderer;
  std::string skip;
  rt::UiDrawListProvider* previous = nullptr;
  QuadList quads;
  engine::Image image;
};

TEST_F(TextureUploadTest, ChangedRowsReachTheScreen) {
  if (!renderer) GTEST_SKIP() << "no GL: " << skip;
  engine::Texture t(64, 64);
  t.mipmaps = false;
  t.pixels().resize(64 * 64 * 4);
  Fill(t, 0, 64, 255, 0, 0);
  quads.Show(&t, 64);
  EXPECT_GT(Frame(32, 48)[0], 200);
  // Two changes between frames: both bands arrive, the rows between them stay.
  Fill(t, 4, 8, 0, 0, 255);
  t.MarkRowsChanged(4, 8);
  Fill(t, 40, 16, 0, 255, 0);
  t.MarkRowsChanged(40, 16);
  const uint8_t* top = Frame(32, 8);
  EXPECT_LT(top[0], 40);
  EXPECT_GT(top[2], 200) << "the first band";
  const uint8_t* middle = Frame(32, 24);
  EXPECT_GT(middle[0], 200) << "rows that did not change";
  const uint8_t* low = Frame(32, 48);
  EXPECT_LT(low[0], 40);
  EXPECT_GT(low[1], 200) << "the second band";
  // A whole change.
  Fill(t, 0, 64, 255, 255, 0);
  t.MarkChanged();
  EXPECT_GT(Frame(32, 24)[1], 200);
  EXPECT_GT(Frame(32, 8)[0], 200);
}

// A fine black and white checker drawn at 1/16 of its size: with every level there, the pixels are
// an even grey; a level missing would leave the texture incomplete (black) or the minified
// checker aliased to black or white.
TEST_F(TextureUploadTest, MipmappedTextureIsMinifiedToItsAverage) {
  if (!renderer) GTEST_SKIP() << "no GL: " << skip;
  engine::Texture t(250, 250);  // not a power of two: odd sides on the way down
  t.pixels().resize(250 * 250 * 4);
  for (int y = 0; y < 250; ++y)
    for (int x = 0; x < 250; ++x) {
      uint8_t v = (x + y) % 2 ? 255 : 0;
      uint8_t* p = &t.pixels()[(static_cast<size_t>(y) * 250 + x) * 4];
      p[0] = p[1] = p[2] = v, p[3] = 255;
    }
  quads.Show(&t, 16);
  for (int y : {3, 8, 12})
    for (int x : {3, 8, 12}) {
      const uint8_t* p = Frame(x, y);
      EXPECT_NEAR(p[0], 128, 20) << x << ", " << y;
    }
}

// Coverage over the empty frame: white where it is full, the frame where it is empty, and a band
// of rows changed later reaches the screen at one byte a pixel (a stride of four would smear it).
TEST_F(TextureUploadTest, CoverageTextureDrawsWhiteWithItsAlpha) {
  if (!renderer) GTEST_SKIP() << "no GL: " << skip;
  quads.list.Clear();
  ++quads.list.version;
  const uint8_t empty = Frame(32, 32)[1];
  ASSERT_LT(empty, 240) << "the frame must not be white already";
  engine::Texture t(64, 64);
  t.format = engine::Texture::Format::Coverage;  // mipmaps left on: a coverage texture has none
  t.pixels().assign(64 * 32, 255);
  t.pixels().resize(64 * 64, 0);
  quads.Show(&t, 64);
  const uint8_t* full = Frame(32, 8);
  for (int c = 0; c < 3; ++c) EXPECT_GT(full[c], 250) << "channel " << c;
  EXPECT_NEAR(Frame(32, 48)[1], empty, 4) << "no coverage";
  std::fill(t.pixels().begin() + 64 * 40, t.pixels().begin() + 64 * 48, uint8_t{255});
  t.MarkRowsChanged(40, 8);
  EXPECT_GT(Frame(32, 44)[1], 250) << "the changed band";
  EXPECT_NEAR(Frame(32, 52)[1], empty, 4) << "rows below it";
  EXPECT_NEAR(Frame(32, 36)[1], empty, 4) << "rows above it";
}

// A fresh renderer stands for one whose GPU copy was dropped while the texture was idle.
TEST_F(TextureUploadTest, LoadedTextureFreesItsPixelsAndDecodesThemAgain) {
  if (!renderer) GTEST_SKIP() << "no GL: " << skip;
  std::string file;
  engine::TexturePtr t = ShowRedResource(file);
  ASSERT_NE(t, nullptr);
  auto isRed = [&] {
    const uint8_t* p = Frame(32, 32);
    return p[0] > 200 && p[1] < 40;
  };
  EXPECT_TRUE(isRed());
  EXPECT_TRUE(t->pixels().empty()) << "the CPU copy is freed once uploaded";
  EXPECT_TRUE(isRed()) << "the GPU copy stays";

  renderer = rt::GlRenderer::Create(&rt::OffscreenContext::Proc, false, skip);
  ASSERT_NE(renderer, nullptr);
  EXPECT_TRUE(isRed()) << "decoded again for a new GPU copy";
  EXPECT_TRUE(t->pixels().empty());

  // The file gone: drawn as white, logged, nothing else.
  std::filesystem::remove(file);
  renderer = rt::GlRenderer::Create(&rt::OffscreenContext::Proc, false, skip);
  ASSERT_NE(renderer, nullptr);
  const uint8_t* p = Frame(32, 32);
  EXPECT_GT(p[0], 250);
  EXPECT_GT(p[1], 250) << "white, not red";
}

// A mesh file's embedded picture keeps only its encoded bytes: decoded to be drawn, freed once on
// the GPU, decoded again for a new GPU copy.
TEST_F(TextureUploadTest, EncodedTextureDecodesOnlyToBeUploaded) {
  if (!renderer) GTEST_SKIP() << "no GL: " << skip;
  engine::TexturePtr t =
      engine::Texture::FromEncoded(engine::EncodePng(Plain(0, 255, 0)), "mesh#0");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width(), 64);
  EXPECT_TRUE(t->pixels().empty()) << "nothing decoded before it is drawn";
  t->mipmaps = false;
  quads.Show(t.get(), 64);
  auto isGreen = [&] {
    const uint8_t* p = Frame(32, 32);
    return p[1] > 200 && p[0] < 40;
  };
  EXPECT_TRUE(isGreen());
  EXPECT_TRUE(t->pixels().empty()) << "the CPU copy is freed once uploaded";
  renderer = rt::GlRenderer::Create(&rt::OffscreenContext::Proc, false, skip);
  ASSERT_NE(renderer, nullptr);
  EXPECT_TRUE(isGreen()) << "decoded again for a new GPU copy";
  EXPECT_EQ(engine::Texture::FromEncoded("not a picture", "mesh#1"), nullptr);
}

// A UI that stays the same is not drawn again frame after frame; its textures stay on the GPU.
TEST_F(TextureUploadTest, AnUnchangedUiKeepsItsTexturesThroughLongIdleSpells) {
  if (!renderer) GTEST_SKIP() << "no GL: " << skip;
  std::string file;
  engine::TexturePtr t = ShowRedResource(file);
  ASSERT_NE(t, nullptr);
  ASSERT_GT(Frame(32, 32)[0], 200);
  // Without its file a new GPU copy could only be white.
  std::filesystem::remove(file);
  for (int i = 0; i < 1000; ++i) renderer->RenderFrame(64, 64);
  quads.Show(t.get(), 64);  // drawn again
  const uint8_t* p = Frame(32, 32);
  EXPECT_GT(p[0], 200);
  EXPECT_LT(p[1], 40) << "red, not white: the GPU copy was kept";
}

}  // namespace
