/*
 * Builds the board tests' data as JSON values in code and writes them as text files laid out like
 * a Resources tree. WriteBoardAssets fills the tree in one go: object templates, the merge effect,
 * panels and the scene, whose components refer to other nodes by name. The board fixture calls it
 * before the base fixture's SetUp. Tests rely on the sizes and positions by number, so changing a
 * box or the platform also shifts rest heights and tap points.
 */
#include "tests/board/board_assets.h"

#include <filesystem>
#include <fstream>

#include "board/catalogue.h"
#include "board/game_ctrl.h"
#include "engine/json.h"

namespace board_test {

using engine::Json;

namespace {
// Parent directories are made first because an ofstream does not create them. The unnamed stream
// closes at the end of its statement, so the file is complete before the next call.
void WriteFile(const std::string& root, const std::string& path, const std::string& text) {
  std::filesystem::path p = std::filesystem::path(root) / "Resources" / path;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}
}  // namespace

void WriteBoardAssets(const std::string& root) {
  for (int i = 1; i <= catalogue::kLastIndex; ++i) {
    // At the board scale of 1.7 the 0.3 height becomes 0.51, so a piece lying flat rests with its
    // centre at 0.255. The flight test reads "visual" as child 0 to follow the picture's turn
    // apart from its root's.
    Json t = {
        {"name", catalogue::Names()[i]},
        {"components", Json::array({Json{{"type", "BoxCollider"}, {"size", {0.5, 0.3, 0.5}}}})},
        {"children", Json::array({Json{{"name", "visual"}}})}};
    WriteFile(root, catalogue::TemplatePath(i) + ".json", t.dump());
  }
  // EffectsShown in the fixture counts nodes by this name, so the two must stay equal.
  Json effect = {{"name", "hecheng"}, {"components", Json::array({Json{{"type", "RecycleCtrl"}}})}};
  WriteFile(root, "Effect/hecheng.json", effect.dump());

  Json panel = {{"name", "TestPanel"},
                {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}}},
                {"components", Json::array({Json{{"type", "Lumo.UIPanelBase"}}})}};
  WriteFile(root, "Panel_New/TestPanel.json", panel.dump());

  Json places = Json::array();
  // Seven places run from x = -3 to x = 3, one unit apart.
  for (int i = 0; i < GameCtrl::kTrayPlaces; ++i)
    places.push_back({{"name", std::to_string(i)}, {"position", {-3.0 + i, 0.5, -6}}});
  // The platform's top face lies at y = 0 (centre -0.25 plus half of 0.5). The mask at y = 8 is
  // under the camera's 10, so once enabled it is met before the pieces below.
  Json scene = {
      {"name", "GameScene"},
      {"roots",
       Json::array(
           {Json{{"name", "Main Camera"},
                 // Where the host's camera handle holds the board camera; wide enough for the
                 // whole platform.
                 {"position", {0, 10, 0}},
                 {"euler", {90, 0, 0}},
                 {"components",
                  Json::array({Json{{"type", "Camera"}, {"main", true}, {"fieldOfView", 110}}})}},
            Json{{"name", "Platform"},
                 {"position", {0, -0.25, 1.5}},
                 {"layer", "Platform"},
                 {"components",
                  Json::array({Json{{"type", "BoxCollider"}, {"size", {14, 0.5, 16}}}})}},
            // The game's host opens the HUD from its template into "Normal" when it starts.
            Json{{"name", "Canvas"},
                 {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}}},
                 {"components",
                  Json::array({Json{{"type", "Canvas"}},
                               Json{{"type", "MainHost"}, {"m_tranCanvas", {{"ref", ""}}}}})},
                 {"children", Json::array({Json{{"name", "Normal"}}, Json{{"name", "Window"}},
                                           Json{{"name", "Tips"}}})}},
            Json{
                {"name", "GameCtrl"},
                {"components",
                 Json::array({Json{{"type", "GameCtrl"},
                                   {"tuopan", {{"ref", "tuopan"}}},
                                   {"maskCube", {{"ref", "MaskCube"}, {"type", "BoxCollider"}}}}})},
                {"children",
                 Json::array(
                     {Json{{"name", "tuopan"}, {"children", places}},
                      Json{{"name", "MaskCube"},
                           {"position", {0, 8, 1.5}},
                           {"layer", "Mask"},
                           {"components", Json::array({Json{{"type", "BoxCollider"},
                                                            {"enabled", false},
                                                            {"size", {40, 0.1, 40}}}})}}})}}})}};
  WriteFile(root, "Scenes/GameScene.json", scene.dump());
  WriteFile(root, "Panel_New/Panel_Game.json", R"({"name": "Panel_Game"})");
  WriteFile(root, "Panel_New/Panel_Revive.json", R"({"name": "Panel_Revive"})");
}

}  // namespace board_test
