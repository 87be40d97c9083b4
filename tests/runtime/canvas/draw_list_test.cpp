/*
 * Builds UI meshes and whole draw lists from small pictures and checks their geometry, colours and
 * batching. SetUp writes the pictures and their JSON files into a temporary assets folder, which
 * MakeOptions gives to the engine. Some cases call BuildMesh on a loose image, in local units. The
 * others put nodes on the canvas, step a frame so that changes are taken in, and read List(),
 * whose vertices are screen pixels at half the canvas scale.
 */
#include <gtest/gtest.h>

#include "engine/scene.h"
#include "engine/tween.h"
#include "runtime/canvas/canvas_system.h"
#include "runtime/canvas/ui_mesh.h"
#include "tests/runtime/canvas/canvas_fixture.h"

using engine::Color;
using engine::Node;
using engine::Rect;
using engine::UiImage;
using engine::Vec2;

namespace tessaro::test {
namespace {

class DrawListTest : public CanvasTest {
 protected:
  // Extends the base options instead of replacing them. `assets` is a member, so its folder exists
  // before SetUp runs.
  rt::EngineOptions MakeOptions() override {
    rt::EngineOptions o = CanvasTest::MakeOptions();
    o.assetsDir = assets.path();
    return o;
  }
  // The files are written before the base SetUp, so they are in place when the canvas and engine
  // are set up.
  void SetUp() override {
    // A 40x20 picture: left half red, right half blue; a sidecar with borders.
    engine::Image img;
    img.width = 40;
    img.height = 20;
    img.rgba.resize(40 * 20 * 4);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) {
        // Four bytes a pixel, row by row: x 20 in row 1 starts at (40 + 20) * 4 = 240. Green is
        // not set because resize already filled it with zero.
        uint8_t* p = &img.rgba[(y * 40 + x) * 4];
        p[0] = x < 20 ? 255 : 0;
        p[2] = x < 20 ? 0 : 255;
        p[3] = 255;
      }
    std::string png = engine::EncodePng(img);
    WriteResource(assets.path(), "UI/panel.png", png);
    WriteResource(assets.path(), "UI/panel.sprite.json", R"({"border": [4, 2, 6, 8], "ppu": 200})");
    WriteResource(assets.path(), "UI/atlas.png", png);
    // The sprite "blue" is the right half of the picture, 20 pixels from x 20.
    WriteResource(assets.path(), "UI/atlas.atlas.json",
                  R"({"texture": "UI/atlas.png", "sprites": {"blue": {"rect": [20, 0, 20, 20]}}})");
    CanvasTest::SetUp();
  }
  // 540x1170 is half of the canvas's 1080x2340, so one canvas unit is 0.5 px. The list is returned
  // by reference, so copy out a value that has to be compared after a later frame.
  const rt::UiDrawList& List() { return rt::CanvasSystem::Get().DrawList(540, 1170); }
  TempDir assets;
};

TEST_F(DrawListTest, SpritesFromTexturesSidecarsAndAtlases) {
  engine::SpritePtr whole = engine::LoadSprite("UI/panel");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->rect, (Rect{0, 0, 40, 20}));
  EXPECT_EQ(whole->border, (engine::Vec4{4, 2, 6, 8}));
  EXPECT_EQ(whole->pixelsPerUnit, 200);
  EXPECT_EQ(engine::LoadSprite("UI/panel"), whole) << "cached";
  // The part after '#' picks a sprite inside the atlas; the part before it is the atlas's path
  // without its ending.
  engine::SpritePtr blue = engine::LoadSprite("UI/atlas#blue");
  ASSERT_TRUE(blue);
  EXPECT_EQ(blue->rect, (Rect{20, 0, 20, 20}));
  LogCapture log;
  EXPECT_FALSE(engine::LoadSprite("UI/missing"));
  EXPECT_FALSE(engine::LoadSprite("UI/atlas#nothing"));
  EXPECT_GE(log.Count(engine::LogLevel::Error), 2);
}

TEST_F(DrawListTest, ImageMeshesForEachType) {
  UiImage img;
  img.SetSprite("UI/atlas#blue");
  const Rect r{-50, -50, 100, 100};
  struct Case {
    const char* name;
    std::function<void(UiImage&)> setup;
    int triangles;
    Rect bounds;
  };
  // One image goes through all the cases, and each setup changes only what differs from the case
  // before. The order therefore matters: "from the right" inherits the Filled type and the 0.25
  // amount, and both last until a later case replaces them.
  const Case cases[] = {
      {"simple", [](UiImage&) {}, 2, r},
      {"horizontal fill from the left",
       [](UiImage& i) {
         // A quarter of the 100 wide rect, starting at the left edge, gives x -50 to -25.
         i.SetType(UiImage::Type::Filled);
         i.SetFillAmount(0.25f);
       },
       2,
       {-50, -50, 25, 100}},
      {"horizontal fill from the right",
       [](UiImage& i) { i.SetFillOrigin(1); },
       2,
       {25, -50, 25, 100}},
      {"vertical fill from the bottom",
       [](UiImage& i) {
         // Back to origin 0, which means the bottom for a vertical fill; the case before had left
         // it at 1.
         i.SetFillMethod(UiImage::FillMethod::Vertical);
         i.SetFillOrigin(0);
       },
       2,
       {-50, -50, 100, 25}},
      {"radial quarter from the top",
       [](UiImage& i) {
         i.SetFillMethod(UiImage::FillMethod::Radial360);
         i.SetFillOrigin(2);
       },
       2,
       {0, 0, 50, 50}},  // clockwise from the top: the upper-right quarter
      {"radial full", [](UiImage& i) { i.SetFillAmount(1); }, 2, r},
      {"empty fill",
       [](UiImage& i) {
         i.SetFillMethod(UiImage::FillMethod::Horizontal);
         i.SetFillAmount(0);
       },
       0,
       {}},
  };
  for (const Case& c : cases) {
    c.setup(img);
    engine::UiMesh mesh;
    img.BuildMesh(mesh, r, 1);
    EXPECT_EQ(static_cast<int>(mesh.indices.size()) / 3, c.triangles) << c.name;
    // An empty fill has no vertices, so there are no bounds to measure and the starting extremes
    // would be compared instead.
    if (mesh.vertices.empty()) continue;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto& v : mesh.vertices) {
      x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x),
      y1 = std::max(y1, v.y);
    }
    EXPECT_NEAR(x0, c.bounds.x, 1e-3f) << c.name;
    EXPECT_NEAR(y0, c.bounds.y, 1e-3f) << c.name;
    EXPECT_NEAR(x1, c.bounds.xMax(), 1e-3f) << c.name;
    EXPECT_NEAR(y1, c.bounds.yMax(), 1e-3f) << c.name;
  }
  // The radial fill of a half covers half the area.
  img.SetFillMethod(UiImage::FillMethod::Radial360);
  // The last case left the amount at 0, so it has to be set again here.
  img.SetFillAmount(0.5f);
  engine::UiMesh mesh;
  img.BuildMesh(mesh, r, 1);
  float area = 0;
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    auto& a = mesh.vertices[mesh.indices[i]];
    auto& b = mesh.vertices[mesh.indices[i + 1]];
    auto& c = mesh.vertices[mesh.indices[i + 2]];
    // Half the cross product of two edges is a triangle's area, and fabs makes the winding
    // irrelevant. Half of 100 x 100 is 5000; overlapping triangles would be counted twice and push
    // the sum above it.
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  EXPECT_NEAR(area, 5000, 1);
}

TEST_F(DrawListTest, NineSliceKeepsBordersAndMapsTheirTexels) {
  UiImage img;
  img.SetSprite("UI/panel");  // borders l4 b2 r6 t8 px at 200 px a unit: half a unit per 1 px
  img.SetType(UiImage::Type::Sliced);
  engine::UiMesh mesh;
  img.BuildMesh(mesh, {0, 0, 300, 100}, 1);
  ASSERT_EQ(mesh.quadCount(), 9);
  std::vector<float> xs, us;
  for (auto& v : mesh.vertices) {
    xs.push_back(v.x);
    us.push_back(v.u);
  }
  // Nine quads repeat the same few coordinates, so sorting and dropping duplicates leaves the grid
  // lines: four across for three columns.
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::sort(us.begin(), us.end());
  us.erase(std::unique(us.begin(), us.end()), us.end());
  // The left border of 4 px becomes 2 units and the right one of 6 px becomes 3, hence 300 - 3 =
  // 297. Only the middle column stretches.
  EXPECT_EQ(xs, (std::vector<float>{0, 2, 297, 300}));
  // The texture is 40 px wide, so its cuts are at 4 / 40 and (40 - 6) / 40, whatever the size of
  // the target rect.
  EXPECT_EQ(us, (std::vector<float>{0, 4 / 40.0f, 34 / 40.0f, 1}));
}

TEST_F(DrawListTest, ListBatchesClipsAndFadesAndIsRebuiltOnlyOnChange) {
  Node* a = Box("A", canvasNode, {-200, 0}, {100, 100});
  Node* b = Box("B", canvasNode, {200, 0}, {100, 100});
  // Colour is stored per vertex, so a different tint does not break the batch.
  b->GetBehaviour<UiImage>()->SetColor(Color(1, 0, 0, 1));
  Step();
  const rt::UiDrawList& l1 = List();
  ASSERT_EQ(l1.commands.size(), 1u) << "two untextured quads batch into one command";
  EXPECT_EQ(l1.indices.size(), 12u);
  // A at x 145..195 px, y 560..610: screen pixels, top-left origin; bottom-left corner first.
  EXPECT_NEAR(l1.vertices[0].x, 145, 0.01f);
  EXPECT_NEAR(l1.vertices[0].y, 610, 0.01f);
  // Each quad has four vertices, so vertex 4 is the first one of B.
  EXPECT_EQ(l1.vertices[4].rgba, rt::PackColor(Color(1, 0, 0, 1)));
  // Copied by value, since `l1` refers to a list that later frames may rebuild.
  const uint64_t v1 = l1.version;
  Step(3);
  EXPECT_EQ(List().version, v1) << "nothing changed";

  // An alpha group halves B's alpha; a grey material and a mask split the batch.
  Node* group = Ui("Group", canvasNode, {0, 0}, {1, 1}, {}, {0, 0});
  group->AddBehaviour<engine::CanvasGroup>()->SetAlpha(0.5f);
  // `false` keeps B's local placement. The group stretches over the whole canvas, so B stays where
  // it was on screen but is now drawn under the group's alpha.
  b->SetParent(group, false);
  a->GetBehaviour<UiImage>()->SetMaterial(UiImage::Material::Grey);
  Node* clipper = Ui("Clip", canvasNode, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {40, 40});
  clipper->AddBehaviour<engine::RectMask2D>();
  Box("Inside", clipper, {}, {100, 100});
  Step();
  const rt::UiDrawList& l2 = List();
  EXPECT_GT(l2.version, v1);
  // In tree order: A in grey, B in the normal material, then Inside with a clip. Each neighbour
  // differs in material or clip, so nothing can be joined.
  ASSERT_EQ(l2.commands.size(), 3u);
  EXPECT_EQ(l2.commands[0].material, rt::UiDrawCommand::Material::Grey);
  // Alpha is the top byte: 0.5 * 255 = 127.5, rounded to 128. Vertex 4 is still B's, as A is drawn
  // before it.
  EXPECT_EQ(l2.vertices[4].rgba >> 24, 128u);
  EXPECT_TRUE(l2.commands[2].clipped);
  // The mask is 40 units, so 20 px, centred on x 270: it begins at 260. The larger box inside does
  // not widen it.
  EXPECT_NEAR(l2.commands[2].clip.width, 20, 0.01f);
  EXPECT_NEAR(l2.commands[2].clip.x, 260, 0.01f);
}

TEST_F(DrawListTest, TweensFadeGroupsAndFillImages) {
  Node* panel = Ui("Panel", canvasNode, {0, 0}, {1, 1}, {}, {0, 0});
  auto* group = panel->AddBehaviour<engine::CanvasGroup>();
  Node* bar = Box("Bar", panel, {}, {200, 50});
  auto* img = bar->GetBehaviour<UiImage>();
  img->SetType(UiImage::Type::Filled);
  // With a linear ease half the time gives half the value, so both tweens can be checked against
  // 0.5.
  engine::tween::Fade(group, 0.0f, 1.0f).SetEase(engine::Ease::Linear);
  engine::tween::Fill(img, 0.0f, 1.0f).SetEase(engine::Ease::Linear);
  Step(30);  // half way
  const rt::UiDrawList& l = List();
  // One quad: the panel has a group but no graphic, so it adds no vertices.
  ASSERT_EQ(l.vertices.size(), 4u);
  EXPECT_NEAR(static_cast<int>(l.vertices[0].rgba >> 24), 128, 3);
  // Vertices 0 and 2 are opposite corners, so their x difference is the drawn width. The full bar
  // is 200 units, 100 px.
  EXPECT_NEAR(l.vertices[2].x - l.vertices[0].x, 50, 1.0f) << "half of 100 px";
}

TEST_F(DrawListTest, OutlineAndShadowDrawCopiesFirst) {
  Node* n = Box("Boxed", canvasNode, {}, {100, 100});
  auto* outline = n->AddBehaviour<engine::UiOutline>();
  outline->SetEffectColor(Color(0, 0, 0, 1));
  outline->SetEffectDistance({4, -4});
  n->GetBehaviour<UiImage>()->SetColor(Color(1, 1, 1, 0.5f));
  Step();
  const rt::UiDrawList& l = List();
  // Four outline copies and the original, six indices each.
  ASSERT_EQ(l.indices.size(), 6u * 5);
  EXPECT_EQ(l.vertices[0].rgba, rt::PackColor(Color(0, 0, 0, 0.5f)))
      << "effect colour with the graphic's alpha";
  // Four copies of four vertices come first, so the original starts at vertex 16 and covers them.
  EXPECT_EQ(l.vertices[16].rgba, rt::PackColor(Color(1, 1, 1, 0.5f))) << "original last";
  EXPECT_NEAR(l.vertices[0].x - l.vertices[16].x, 2, 0.01f) << "4 units at half scale";
}

}  // namespace
}  // namespace tessaro::test
