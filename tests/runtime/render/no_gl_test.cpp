// Runs in its own program: EGL is pointed at no driver before anything loads it, as on a
// machine without any GL.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/camera.h"
#include "engine/node.h"
#include "engine/render.h"
#include "runtime/front/driver.h"
#include "tests/support/engine_fixture.h"

namespace {

class NoGl : public tessaro::test::EngineTest {};

TEST_F(NoGl, ScreenshotAnswersAClearErrorAndRenderTexturesFail) {
  rt::Driver driver(engine());
  tessaro::test::TempDir dir;
  std::string answer = driver.Execute(R"({"cmd":"screenshot","file":")" + dir / "x.png" + R"("})");
  EXPECT_NE(answer.find("\"ok\":false"), std::string::npos) << answer;
  EXPECT_NE(answer.find("no GL for off-screen rendering"), std::string::npos) << answer;
  // Asked again, the same answer comes without probing the drivers once more.
  EXPECT_EQ(driver.Execute(R"({"cmd":"screenshot","file":")" + dir / "x.png" + R"("})"), answer);

  engine::Texture target(8, 8, true);
  tessaro::test::LogCapture log;
  engine::Node* cam = engine::Node::Create("cam");
  auto* camera = cam->AddBehaviour<engine::Camera>();
  EXPECT_FALSE(engine::Renderer::RenderToTexture(*camera, target));
  EXPECT_TRUE(log.Contains("cannot render to texture"));
}

}  // namespace

int main(int argc, char** argv) {
  setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
  setenv("__EGL_VENDOR_LIBRARY_DIRS", "/nonexistent", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
