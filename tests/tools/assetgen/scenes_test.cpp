// The generated scenes load headless with the nodes the game looks for, and the board layout
// fits the screen: platform between the HUD bars, the tray row above the bottom bar.
#include "tools/assetgen/scenes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <vector>

#include "board/board_layers.h"
#include "engine/camera.h"
#include "engine/layers.h"
#include "engine/node.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/scene.h"
#include "engine/ui_graphics.h"
#include "tests/support/engine_fixture.h"
#include "tools/assetgen/catalogue.h"
#include "tools/assetgen/files.h"
#include "tools/assetgen/generator.h"
#include "tools/assetgen/piece.h"

namespace assetgen {
namespace {

// One generated data tree for the whole test program, removed at exit.
const std::string& GeneratedTree() {
  static tessaro::test::TempDir dir;
  static const bool generated = [] {
    auto errors = Generate({TESSARO_SOURCE_ASSETS, dir.path(), 4});
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    // The scenes instantiate the UI framework's templates, which the build copies in beside.
    std::filesystem::copy(TESSARO_UI_TEMPLATES, dir.path() + "/Resources",
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    return errors.empty();
  }();
  (void)generated;
  return dir.path();
}

class SceneLoad : public tessaro::test::EngineTest {
 protected:
  // The scenes name the board's layers; the board itself is not linked here.
  SceneLoad() { RegisterBoardLayers(); }
  rt::EngineOptions MakeOptions() override {
    rt::EngineOptions o = EngineTest::MakeOptions();
    o.assetsDir = GeneratedTree();
    o.screenWidth = 540;
    o.screenHeight = 1170;
    return o;
  }
  void Load(const std::string& scene) {
    engine().LoadFirstScene(scene);
    Step(2);
    ASSERT_EQ(engine::SceneManager::current().name(), scene);
  }
};

TEST_F(SceneLoad, GameLoaderHasLoaderCanvasAndCamera) {
  Load("GameLoader");
  for (const char* path :
       {"Canvas", "Canvas/UICamera", "Canvas/LoadingScreen", "Canvas/LoadingScreen/bar/fill",
        "Canvas/LoadingScreen/bar/txtLoad", "Main Camera"})
    EXPECT_NE(engine::FindNode(path), nullptr) << path;
  ASSERT_NE(engine::Camera::main(), nullptr);
}

TEST_F(SceneLoad, GameSceneHasTheBoardTrayHostAndPanelLevels) {
  Load("GameScene");
  for (const char* path : {"Canvas/Normal", "Canvas/Window", "Canvas/Tips", "Canvas/UICamera",
                           "GameCtrl", "GameCtrl/MaskCube", "Platform/Board", "TrayStrip",
                           "EffectGroup", "Key Light", "Fill Light"})
    EXPECT_NE(engine::FindNode(path), nullptr) << path;
  engine::Node* tray = engine::FindNode("GameCtrl/tuopan");
  ASSERT_NE(tray, nullptr);
  ASSERT_EQ(tray->childCount(), 7);

  // The mask collider starts disabled, so taps reach the board.
  engine::Node* mask = engine::FindNode("GameCtrl/MaskCube");
  auto* box = mask->GetBehaviour<engine::BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->enabled());

  engine::Camera* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);
  EXPECT_NEAR(cam->node()->position().y, BoardLayout::kCameraHeight, 1e-4);
  using L = BoardLayout;
  auto screen = [&](engine::Vec3 p) {
    engine::Vec3 s = cam->WorldToScreenPoint(p);
    return engine::Vec2{s.x / 540.0f, s.y / 1170.0f};  // fractions of the screen, y from the top
  };
  // Platform corners (wall tops included) between the HUD bars and on the screen.
  for (float x : {L::kPlatformMinX - L::kWallThickness, L::kPlatformMaxX + L::kWallThickness})
    for (float z : {L::kPlatformMinZ - L::kWallThickness, L::kPlatformMaxZ + L::kWallThickness}) {
      engine::Vec2 f = screen({x, L::kWallHeight, z});
      EXPECT_GT(f.x, 0.0f) << x << "," << z;
      EXPECT_LT(f.x, 1.0f) << x << "," << z;
      EXPECT_GT(f.y, 0.12f) << x << "," << z;
      EXPECT_LT(f.y, 0.86f) << x << "," << z;
    }
  // Tray places: on screen, below the platform and above the bottom bar.
  float nearEdge = screen({0, 0, L::kPlatformMinZ}).y;
  for (int i = 0; i < 7; ++i) {
    engine::Vec2 f = screen(tray->GetChild(i)->position());
    EXPECT_GT(f.x, 0.05f) << i;
    EXPECT_LT(f.x, 0.95f) << i;
    EXPECT_GT(f.y, nearEdge) << i;
    EXPECT_LT(f.y, 0.86f - 0.04f) << i;
  }
  // Each slot of the strip lies lower than its place, yet the camera sees it right under it.
  for (int i = 0; i < 7; ++i) {
    engine::Node* slot = engine::FindNode("TrayStrip/Slot" + std::to_string(i));
    ASSERT_NE(slot, nullptr) << i;
    engine::Vec2 place = screen(tray->GetChild(i)->position()), under = screen(slot->position());
    EXPECT_NEAR(place.x * 540, under.x * 540, 1.0f) << i;
    EXPECT_NEAR(place.y * 1170, under.y * 1170, 1.0f) << i;
  }
  // The scene opens under a veil in the loading screen's colour that fades and goes.
  engine::Node* veil = engine::FindNode("Canvas/LoadingFade");
  ASSERT_NE(veil, nullptr);
  auto* image = veil->GetBehaviour<engine::UiImage>();
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(image->raycastTarget()) << "the veil never takes a tap";
  Step(12, 1 / 60.0f);
  ASSERT_TRUE(engine::FindNode("Canvas/LoadingFade"));
  EXPECT_GT(image->alpha(), 0.05f);
  EXPECT_LT(image->alpha(), 0.95f);
  Step(30, 1 / 60.0f);
  EXPECT_EQ(engine::FindNode("Canvas/LoadingFade"), nullptr);
}

// Every piece template builds in the engine: the collider on the root reads its points, the
// visual part is child 0 with its mesh file present.
TEST_F(SceneLoad, PieceTemplatesInstantiateWithColliderAndModel) {
  auto entries = LoadCatalogue(std::string(TESSARO_SOURCE_ASSETS) + "/catalogue.csv");
  for (const CatalogueEntry& e : entries) {
    engine::Node* n = engine::Instantiate(engine::Resources::Load(TemplatePath(e)));
    ASSERT_NE(n, nullptr) << e.name;
    EXPECT_EQ(n->name(), e.name);
    EXPECT_EQ(n->layer(), engine::Layers::NameToLayer("TargetObj"));
    auto* hull = n->GetBehaviour<engine::HullCollider>();
    ASSERT_NE(hull, nullptr) << e.name;
    EXPECT_GE(hull->points().size(), 4u) << e.name;
    EXPECT_LE(hull->points().size(), 16u) << e.name;
    engine::Node* model = n->GetChild(0);
    ASSERT_NE(model, nullptr) << e.name;
    auto* mr = model->GetBehaviour<engine::MeshRenderer>();
    ASSERT_NE(mr, nullptr) << e.name;
    EXPECT_TRUE(engine::Resources::Exists(mr->mesh)) << mr->mesh;
    engine::Destroy(n);
  }
  Step();
}

// The board drops 45 pieces (level 18 and on) from up to 10 units high over the platform;
// after they settle, every one lies on the platform inside its walls.
TEST_F(SceneLoad, DroppedPiecesComeToRestOnThePlatform) {
  Load("GameScene");
  auto entries = LoadCatalogue(std::string(TESSARO_SOURCE_ASSETS) + "/catalogue.csv");
  std::mt19937 rng(7);
  auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  std::vector<engine::Ref<engine::Node>> pieces;
  for (int kind = 0; kind < 15; ++kind)
    for (int copy = 0; copy < 3; ++copy) {
      const CatalogueEntry& e = entries[size_t(kind * 12 + 1)];
      engine::Quat rot = engine::Quat::Euler(uniform(0, 359), uniform(0, 359), uniform(0, 359));
      engine::Vec3 pos{uniform(-3.5f, 3.5f), uniform(1, 10), uniform(-1.5f, 6)};
      engine::Node* n = engine::Instantiate(engine::Resources::Load(TemplatePath(e)), pos, rot);
      ASSERT_NE(n, nullptr) << e.name;
      n->SetLocalScale(n->localScale() * 1.7f);
      ASSERT_NE(n->AddBehaviour("Rigidbody"), nullptr);
      pieces.push_back(n);
    }
  Step(360);  // six seconds
  for (auto& p : pieces) {
    ASSERT_TRUE(p);
    engine::Vec3 at = p->position();
    EXPECT_GT(at.y, -0.05f) << p->name() << " fell through the floor";
    EXPECT_LT(at.y, 2.5f) << p->name() << " did not settle";
    EXPECT_GT(at.x, BoardLayout::kPlatformMinX) << p->name();
    EXPECT_LT(at.x, BoardLayout::kPlatformMaxX) << p->name();
    EXPECT_GT(at.z, BoardLayout::kPlatformMinZ) << p->name();
    EXPECT_LT(at.z, BoardLayout::kPlatformMaxZ) << p->name();
  }
}

TEST_F(SceneLoad, MergeEffectHasRingAndSparkles) {
  engine::Node* fx = engine::Instantiate(engine::Resources::Load("Effect/hecheng"));
  ASSERT_NE(fx, nullptr);
  engine::Node* ring = fx->Find("Ring");
  engine::Node* sparkles = fx->Find("Sparkles");
  ASSERT_NE(ring, nullptr);
  ASSERT_NE(sparkles, nullptr);
  EXPECT_GE(sparkles->childCount(), 6);
  auto effect =
      nlohmann::json::parse(*ReadFile(GeneratedTree() + "/Resources/Effect/hecheng.json"));
  bool burst = false;
  for (const auto& c : effect["components"]) burst = burst || c["type"] == "MergeBurst";
  EXPECT_TRUE(burst) << "the burst plays on each spawn";
  ASSERT_NE(fx->Find("Stars"), nullptr);
  EXPECT_GE(fx->Find("Stars")->childCount(), 3);
  for (engine::Node* part : {ring, sparkles->GetChild(0)}) {
    auto* mr = part->GetBehaviour<engine::MeshRenderer>();
    ASSERT_NE(mr, nullptr);
    EXPECT_TRUE(engine::Resources::Exists(mr->mesh)) << mr->mesh;
  }
}

}  // namespace
}  // namespace assetgen
