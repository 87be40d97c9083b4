// tests/ui/data_tree_fixture.h: the built framework templates copied into a data tree of the
// test's own, so a test can add scenes or templates beside them.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "tests/ui/canvas_fixture.h"

namespace tessaro::test {

class DataTreeTest : public CanvasTest {
 protected:
  rt::EngineOptions MakeOptions() override {
    rt::EngineOptions o = CanvasTest::MakeOptions();
    namespace fs = std::filesystem;
    const char* built = std::getenv("TESSARO_ASSETS");
    fs::path from = fs::path(built ? built : "") / "Resources";
    fs::path to = fs::path(assets_.path()) / "Resources";
    fs::create_directories(to);
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    WriteResource(assets_.path(), "Scenes/GameScene.json", R"({"name": "GameScene", "roots": []})");
    o.assetsDir = assets_.path();
    return o;
  }
  TempDir assets_;
};

}  // namespace tessaro::test
