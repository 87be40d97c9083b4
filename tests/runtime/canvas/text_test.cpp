#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "runtime/canvas/canvas_system.h"
#include "runtime/canvas/font_atlas.h"
#include "runtime/canvas/rich_text.h"
#include "runtime/canvas/text_layout.h"
#include "runtime/canvas/ui_mesh.h"
#include "tests/runtime/canvas/canvas_fixture.h"

using engine::Color;
using engine::Node;
using engine::Text;

namespace tessaro::test {
namespace {

class TextTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    if (!rt::FontAtlas::Get().available()) GTEST_SKIP() << "no UI font installed";
    rt::FontAtlas::Get().Reset();  // the atlas is one for the process: each test starts small
  }
  Text* Label(const std::string& s, engine::Vec2 size, int fontSize = 40) {
    Node* n = Ui("Label", canvasNode, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
    auto* t = n->AddBehaviour<Text>();
    t->SetText(s);
    t->SetFontSize(fontSize);
    return t;
  }
  static engine::Rect Bounds(const engine::UiMesh& m) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto& v : m.vertices) {
      x0 = std::min(x0, v.x);
      y0 = std::min(y0, v.y);
      x1 = std::max(x1, v.x);
      y1 = std::max(y1, v.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }
};

TEST_F(TextTest, ChineseIsMeasuredAndWrappedInsideItsRect) {
  const std::string chinese = "欢迎来到游戏，今天也要开心地消除方块哦";  // 19 characters
  Text* t = Label(chinese, {300, 600});
  Step();
  EXPECT_GT(t->preferredWidth(), 19 * 30.0f) << "one line of 19 glyphs of size 40";
  engine::UiMesh mesh;
  const engine::Rect r = t->node()->rect()->rect;
  t->BuildMesh(mesh, r, canvas->scaleFactor());
  EXPECT_EQ(mesh.quadCount(), 19);
  engine::Rect b = Bounds(mesh);
  EXPECT_GE(b.x, r.x - 0.01f);
  EXPECT_LE(b.xMax(), r.xMax() + 0.01f);
  EXPECT_GT(b.height, 3 * 40.0f) << "wrapped onto several lines";
  EXPECT_GT(t->preferredHeight(), 3 * 40.0f);

  // Unwrapped it stays on one line wider than the rect.
  t->SetWrap(false);
  mesh.Clear();
  t->BuildMesh(mesh, r, canvas->scaleFactor());
  EXPECT_LT(Bounds(mesh).height, 60);
  EXPECT_GT(Bounds(mesh).width, r.width);
}

TEST_F(TextTest, LatinWrapsAtSpacesAndAlignmentPlacesLines) {
  Text* t = Label("alpha beta gamma delta", {260, 400});
  t->SetAlignment(Text::Alignment::UpperRight);
  Step();
  engine::UiMesh mesh;
  const engine::Rect r = t->node()->rect()->rect;
  t->BuildMesh(mesh, r, canvas->scaleFactor());
  ASSERT_EQ(mesh.quadCount(), 19);  // letters only
  // Lines end at word ends only: 5, 9, 14 or 19 letters in.
  auto chars = rt::ParseRichText(t->text(), Color::White(), 40, 0, false);
  rt::TextLayout l = rt::LayoutText(chars, canvas->scaleFactor(), r.width, 1);
  ASSERT_GT(l.lines.size(), 1u);
  size_t letters = 0;
  for (auto& line : l.lines) {
    letters += line.count;
    EXPECT_TRUE(letters == 5 || letters == 9 || letters == 14 || letters == 19) << letters;
    EXPECT_LE(line.width, r.width + 0.01f);
  }
  engine::Rect b = Bounds(mesh);
  EXPECT_NEAR(b.xMax(), r.xMax(), 4.0f);
  EXPECT_GE(b.x, r.x - 0.01f);
  EXPECT_NEAR(b.yMax(), r.yMax(), 15.0f) << "upper alignment starts at the top";

  t->SetAlignment(Text::Alignment::LowerLeft);
  mesh.Clear();
  t->BuildMesh(mesh, r, canvas->scaleFactor());
  EXPECT_NEAR(Bounds(mesh).x, r.x, 4.0f);
  EXPECT_NEAR(Bounds(mesh).y, r.y, 15.0f) << "lower alignment ends at the bottom";
}

TEST_F(TextTest, RichColourTagsColourTheRightCharacters) {
  Text* t = Label("ab<color=#FF0000>cd</color>e<color=#00FF0080>f</color>", {1000, 200});
  t->SetColor(Color::White());
  Step();
  engine::UiMesh mesh;
  t->BuildMesh(mesh, t->node()->rect()->rect, canvas->scaleFactor());
  ASSERT_EQ(mesh.quadCount(), 6);
  const uint32_t white = rt::PackColor(Color::White());
  const uint32_t red = rt::PackColor(Color(1, 0, 0));
  const uint32_t green = rt::PackColor(Color::FromBytes(0, 255, 0, 128));
  const uint32_t want[6] = {white, white, red, red, white, green};
  for (int q = 0; q < 6; ++q)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(mesh.vertices[q * 4 + k].rgba, want[q]) << "quad " << q;

  // With rich text off the tags are shown as written.
  t->SetRichText(false);
  mesh.Clear();
  t->BuildMesh(mesh, t->node()->rect()->rect, canvas->scaleFactor());
  EXPECT_GT(mesh.quadCount(), 30);
}

TEST(RichTextTest, TagsAndMalformedTags) {
  struct Case {
    const char* text;
    std::u32string shown;
  };
  const Case cases[] = {
      {"<b>bold</b>", U"bold"},          {"<size=20>x</size>y", U"xy"},
      {"a</color>b", U"a</color>b"},                       // nothing open: plain text
      {"<color=red>x", U"<color=red>x"},                   // only hex colours
      {"<color=#12>x", U"<color=#12>x"},                   // wrong length
      {"<unknown>x", U"<unknown>x"},     {"a<b", U"a<b"},  // never closed
      {"<i>中文</i>", U"中文"},
  };
  for (const Case& c : cases) {
    auto chars = rt::ParseRichText(c.text, Color::White(), 10, 0, true);
    std::u32string got;
    for (auto& ch : chars) got.push_back(ch.cp);
    EXPECT_EQ(got, c.shown) << c.text;
  }
  auto sized = rt::ParseRichText("<size=20>x</size>y", Color::White(), 10, 0, true);
  EXPECT_EQ(sized[0].size, 20);
  EXPECT_EQ(sized[1].size, 10);
  auto styled = rt::ParseRichText("<b>a<i>b</i></b>c", Color::White(), 10, 0, true);
  EXPECT_EQ(styled[0].style, 1);
  EXPECT_EQ(styled[1].style, 3);
  EXPECT_EQ(styled[2].style, 0);
  EXPECT_EQ(rt::DecodeUtf8("a\xff"
                           "b"),
            U"a\uFFFDb");
}

TEST_F(TextTest, BestFitPicksTheLargestSizeThatFits) {
  Text* t = Label("A fairly long line of text that will not fit big", {400, 120});
  t->SetBestFit(true);
  t->SetBestFitRange(10, 80);
  Step();
  engine::UiMesh mesh;
  const engine::Rect r = t->node()->rect()->rect;
  t->BuildMesh(mesh, r, canvas->scaleFactor());
  int size = t->resolvedFontSize();
  EXPECT_GT(size, 10);
  EXPECT_LT(size, 80);
  engine::Rect b = Bounds(mesh);
  EXPECT_LE(b.height, r.height + 0.5f);
  EXPECT_LE(b.width, r.width + 0.5f);
  // A short text gets the maximum.
  t->SetText("Hi");
  mesh.Clear();
  t->BuildMesh(mesh, r, canvas->scaleFactor());
  EXPECT_EQ(t->resolvedFontSize(), 80);
}

TEST_F(TextTest, GlyphsAreRenderedOnceIntoTheAtlas) {
  Text* t = Label("重复重复重复", {600, 100});
  Step();
  auto* atlas = rt::FontAtlas::Get().texture();
  ASSERT_NE(atlas, nullptr);
  engine::UiMesh mesh;
  t->BuildMesh(mesh, t->node()->rect()->rect, canvas->scaleFactor());
  ASSERT_EQ(mesh.quadCount(), 6);
  // Both characters' three copies share one atlas cell.
  EXPECT_EQ(mesh.vertices[0].u, mesh.vertices[8].u);
  EXPECT_EQ(mesh.vertices[4].u, mesh.vertices[12].u);
  EXPECT_NE(mesh.vertices[0].u, mesh.vertices[4].u);
  rt::CanvasSystem::Get().DrawList(540, 1170);  // hands new glyphs over
  const uint32_t version = atlas->version();
  t->SetText("复重");
  Step();
  rt::CanvasSystem::Get().DrawList(540, 1170);
  EXPECT_EQ(atlas->version(), version) << "no new glyphs, no re-upload";
  t->SetText("新");
  Step();
  rt::CanvasSystem::Get().DrawList(540, 1170);
  EXPECT_GT(atlas->version(), version) << "a new glyph is uploaded";
}

// The atlas starts small: text that does not fit makes it grow (as often as it needs) rather than
// churn, and the old texture stays valid for whatever still points at it until it is laid out
// again.
TEST_F(TextTest, AnAtlasOutOfRoomGrowsBeforeItClears) {
  std::string s;
  for (char32_t c = 0x6E00; c < 0x6E00 + 40; ++c) {  // 40 glyphs of 200 px: more than 1024 holds
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  Text* t = Label(s, {30000, 500}, 400);
  t->SetWrap(false);
  Step();
  const rt::UiDrawList& list = rt::CanvasSystem::Get().DrawList(540, 1170);
  EXPECT_EQ(list.indices.size(), 40u * 6) << "every glyph drawn";
  EXPECT_EQ(rt::FontAtlas::Get().texture()->width(), 2048);
  // Glyphs are white: the atlas holds one byte of coverage a pixel, and not a byte more.
  EXPECT_EQ(rt::FontAtlas::Get().texture()->pixels().capacity(), 2048u * 2048u);
  for (const rt::UiDrawCommand& c : list.commands) {
    if (c.material == rt::UiDrawCommand::Material::Text) {
      EXPECT_EQ(c.texture, rt::FontAtlas::Get().texture());
    }
  }
}

TEST_F(TextTest, AFullAtlasIsClearedAndTheLabelsLaidOutAgain) {
  // Glyphs of 200 px: about a hundred fill the atlas, so two sets of 80 overflow it.
  auto text = [](char32_t first) {
    std::string s;
    for (char32_t c = first; c < first + 80; ++c) {
      s += static_cast<char>(0xE0 | (c >> 12));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
  };
  Text* t = Label(text(0x4E00), {30000, 500}, 400);
  t->SetWrap(false);
  Step();
  const uint32_t generation = rt::FontAtlas::Get().generation();
  const rt::UiDrawList& first = rt::CanvasSystem::Get().DrawList(540, 1170);
  EXPECT_EQ(first.indices.size(), 80u * 6);
  t->SetText(text(0x5E00));
  Step();
  const rt::UiDrawList& second = rt::CanvasSystem::Get().DrawList(540, 1170);
  EXPECT_GT(rt::FontAtlas::Get().generation(), generation) << "the atlas was cleared";
  EXPECT_EQ(second.indices.size(), 80u * 6) << "every glyph drawn after the clear";
}

// `count` Chinese characters from `first` on, as UTF-8.
std::string Han(char32_t first, int count) {
  std::string s;
  for (char32_t c = first; c < first + static_cast<char32_t>(count); ++c) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

struct ScreenText {
  const char* name;
  std::vector<std::pair<std::string, int>> labels;  // text, font size in canvas units
  int atlasSide;                                    // what the first frame leaves the atlas at
};

void PrintTo(const ScreenText& screen, std::ostream* os) { *os << screen.name; }

std::vector<std::pair<std::string, int>> ManySizes() {
  std::vector<std::pair<std::string, int>> labels;
  for (int size = 40; size <= 140; size += 2) labels.emplace_back("字", size);  // 51 faces
  return labels;
}

const ScreenText kScreens[] = {
    {"LittleText", {{"开始游戏", 40}, {"设置", 40}, {"Level18", 60}, {"关卡18", 80}}, 512},
    // Glyphs of 200 px (the canvas is scaled by a half): 4 fit 512, 25 fit 1024.
    {"APanelWorth", {{Han(0x7000, 6), 400}, {Han(0x7100, 6), 400}}, 1024},
    {"MuchText",
     {{Han(0x7200, 10), 400},
      {Han(0x7300, 10), 400},
      {Han(0x7400, 10), 400},
      {Han(0x7500, 10), 400}},
     2048},
    // More faces than are kept open: the atlas is cleared, but it has room and does not grow.
    {"ManySizes", ManySizes(), 512},
};

class AtlasFitTest : public TextTest, public ::testing::WithParamInterface<ScreenText> {};

// The first frame of a screen draws every glyph of every label from the atlas it ends with, grown
// from the smallest size as far as the screen's text needs and no further.
TEST_P(AtlasFitTest, TheFirstFrameDrawsEveryGlyphFromTheAtlasItEndsWith) {
  const ScreenText& screen = GetParam();
  ASSERT_EQ(rt::FontAtlas::Get().texture()->width(), 512) << "a fresh atlas starts at 512";
  size_t glyphs = 0;
  float y = -600;
  for (const auto& [text, size] : screen.labels) {
    Text* t = Label(text, {30000, 500}, size);
    t->SetWrap(false);
    t->node()->rect()->SetAnchoredPosition({0, y += 20});
    glyphs += rt::DecodeUtf8(text).size();
  }
  Step();
  const rt::UiDrawList& list = rt::CanvasSystem::Get().DrawList(540, 1170);
  const engine::Texture* atlas = rt::FontAtlas::Get().texture();
  EXPECT_EQ(atlas->width(), screen.atlasSide);
  // Every quad drawn samples a cell of the current atlas that holds its glyph's ink.
  const std::vector<uint8_t>& cover = atlas->pixels();
  const int side = atlas->width();
  size_t quads = 0, inked = 0;
  for (const rt::UiDrawCommand& c : list.commands) {
    if (c.material != rt::UiDrawCommand::Material::Text) continue;
    EXPECT_EQ(c.texture, atlas) << "drawn from a given-up atlas";
    for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; i += 6) {
      ++quads;
      float u0 = 1, v0 = 1, u1 = 0, v1 = 0;
      for (int k = 0; k < 6; ++k) {
        const rt::UiVertex& v = list.vertices[list.indices[i + k]];
        u0 = std::min(u0, v.u), u1 = std::max(u1, v.u);
        v0 = std::min(v0, v.v), v1 = std::max(v1, v.v);
      }
      bool ink = false;
      for (int py = static_cast<int>(v0 * side); py < static_cast<int>(v1 * side) && !ink; ++py)
        for (int px = static_cast<int>(u0 * side); px < static_cast<int>(u1 * side); ++px)
          if (cover[static_cast<size_t>(py) * side + px] != 0) {
            ink = true;
            break;
          }
      if (ink) ++inked;
    }
  }
  EXPECT_EQ(quads, glyphs) << "every label's glyphs drawn";
  EXPECT_EQ(inked, quads) << "every glyph's bitmap is in the atlas it is drawn from";
}

INSTANTIATE_TEST_SUITE_P(Screens, AtlasFitTest, ::testing::ValuesIn(kScreens),
                         [](const auto& screen) { return std::string(screen.param.name); });

// Faces of every size of a style share one open font, set to each face's size in turn: a glyph
// asked for after other sizes were used comes out as a font opened at its own size draws it.
TEST_F(TextTest, FacesOfAllSizesShareOneFontAndDrawAtTheirOwnSize) {
  rt::FontAtlas& atlas = rt::FontAtlas::Get();
  const int sizes[] = {23, 47, 91};
  const rt::FontFace* faces[3];
  for (int i = 0; i < 3; ++i) ASSERT_NE(faces[i] = atlas.Face(sizes[i], 0), nullptr);
  EXPECT_EQ(atlas.openFonts(), 1);
  // Each face's glyph while another size was set last; characters no other test draws.
  const char32_t glyphs[] = {U'\u9F8D', U'\u9F8E', U'\u9F8F'};
  for (int i : {2, 0, 1}) {
    SCOPED_TRACE(sizes[i]);
    const rt::Glyph* g = atlas.GlyphOf(faces[i], glyphs[i]);
    ASSERT_NE(g, nullptr);
    TTF_Font* own = TTF_OpenFont(rt::FontAtlas::FontPath().c_str(), sizes[i]);
    ASSERT_NE(own, nullptr);
    int minx, maxx, miny, maxy, advance;
    ASSERT_EQ(TTF_GlyphMetrics32(own, glyphs[i], &minx, &maxx, &miny, &maxy, &advance), 0);
    EXPECT_EQ(g->advance, static_cast<float>(advance));
    EXPECT_NEAR(g->width, maxx - minx, 2);
    EXPECT_NEAR(g->height, maxy - miny, 2);
    EXPECT_EQ(faces[i]->height, static_cast<float>(TTF_FontHeight(own)));
    EXPECT_EQ(faces[i]->ascent, static_cast<float>(TTF_FontAscent(own)));
    TTF_CloseFont(own);
  }
  ASSERT_NE(atlas.Face(47, 1), nullptr);
  EXPECT_EQ(atlas.openFonts(), 2) << "bold has a font of its own";
}

}  // namespace
}  // namespace tessaro::test
