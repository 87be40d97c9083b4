/*
 * Drives ToolsManager frame by frame: delayed calls, camera movement, background colours, effects,
 * screenshots and pictures fetched over HTTP. ToolsScene supplies what these work on: a main
 * camera, an EffectGroup node and a MainHost with a colour table. The host's start sets up the
 * tools, so SetUp runs one frame before a test uses them. Engine time moves only through Step, so
 * each expected moment is a number of frames times dt. NetPictureTest adds a loopback server on a
 * thread of its own.
 */
#include "shell/tools_manager.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/camera.h"
#include "engine/node.h"
#include "engine/paths.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/ui_graphics.h"
#include "shell/main_manager.h"
#include "tests/runtime/net/step_until.h"
#include "tests/shell/shell_fixture.h"

using engine::Node;
using engine::Vec3;

namespace {

// A game scene with a main camera away from the pull target, an effect group and level colours.
class ToolsTest : public tessaro::test::ShellTest {
 protected:
  rt::EngineOptions MakeOptions() override {
    auto o = ShellTest::MakeOptions();
    tessaro::test::WriteResource(o.assetsDir, "Scenes/ToolsScene.json",
                                 R"({"name":"ToolsScene","roots":[
      {"name":"Main Camera","position":[4,2,-3],"components":[{"type":"Camera","main":true}]},
      {"name":"EffectGroup"},
      {"name":"Main","components":[{"type":"MainHost","m_tranCanvas":{"ref":"Canvas"},
         "m_tranEffectGroup":{"ref":"/EffectGroup"},
         "defaultHouseBgColor":[[1,0,0,1],[0,1,0,1]]}],
       "children":[{"name":"Canvas","children":[{"name":"Normal"},{"name":"Window"},{"name":"Tips"}]}]}]})");
    tessaro::test::WriteResource(o.assetsDir, "Effect/Spark.json", R"({"name":"Spark",
      "children":[{"name":"Canvas","children":[{"name":"Text","components":[{"type":"Text"}]}]}]})");
    return o;
  }
  void SetUp() override {
    ShellTest::SetUp();
    engine().LoadFirstScene("ToolsScene");
    // With a dt of 0 the host starts but no time passes, so the camera is still at (4, 2, -3) when
    // a test begins.
    Step(1, 0);  // the host starts: registries, then the tools
    cam = engine::Camera::main();
    ASSERT_TRUE(cam);
  }
  ToolsManager& tools() { return ToolsManager::Instance(); }
  Node* Effects() { return engine::FindNode("EffectGroup"); }
  engine::Ref<engine::Camera> cam;
};

TEST_F(ToolsTest, DelaysFireWhenTheirTimeIsUpAndLeaveTheList) {
  std::vector<std::string> fired;
  tools().DelayCall(1.0f, [&] { fired.push_back("1s"); });
  tools().DelayCall(2.0f, [&] { fired.push_back("2s"); });
  DelayPtr cancelled = tools().DelayCall(0.5f, [&] { fired.push_back("cancelled"); });
  tools().RemoveAllDelay(cancelled);
  // Three frames reach 0.75 s, past the cancelled 0.5 s but short of 1 s; the fourth fires the
  // first delay. Likewise 1.75 s is too early for the second and 2.0 s is not. A quarter is exact
  // in binary floating point, so the sums meet the limits without rounding.
  Step(3, 0.25f);
  EXPECT_TRUE(fired.empty());
  Step(1, 0.25f);
  EXPECT_EQ(fired, std::vector<std::string>{"1s"});
  Step(3, 0.25f);
  EXPECT_EQ(fired.size(), 1u);
  Step(1, 0.25f);
  EXPECT_EQ(fired, (std::vector<std::string>{"1s", "2s"}));
  EXPECT_EQ(tools().DH->pending(), 0u);
  Step(8, 0.25f);
  EXPECT_EQ(fired.size(), 2u) << "each delay fires once";
}

TEST_F(ToolsTest, CallbacksMayCancelOrScheduleOthersDuringThePass) {
  std::vector<std::string> fired;
  // The returned lambda outlives the call to note, so it copies the text and refers only to fired,
  // which lives as long as the test.
  auto note = [&](std::string what) { return [&fired, what] { fired.push_back(what); }; };
  // An earlier, not yet due entry is cancelled by a later one: the entries after the canceller
  // keep their turn in this pass.
  DelayPtr early = tools().DelayCall(1.0f, note("early"));
  tools().DelayCall(0.25f, [&, early] {
    fired.push_back("canceller");
    tools().RemoveAllDelay(early);
    // Scheduled from a callback: its countdown starts in the same pass, so 0.5 s is due one
    // frame of 0.25 s later.
    tools().DelayCall(0.5f, note("scheduled"));
  });
  tools().DelayCall(0.25f, note("after"));
  // Removing early shifts the entries behind it in the list; a pass that simply went on by index
  // would skip "after".
  Step(1, 0.25f);
  EXPECT_EQ(fired, (std::vector<std::string>{"canceller", "after"}));
  Step(1, 0.25f);
  EXPECT_EQ(fired, (std::vector<std::string>{"canceller", "after", "scheduled"}));
  // Brings the total to 2 s, twice the delay of the cancelled entry.
  Step(6, 0.25f);
  EXPECT_EQ(fired.size(), 3u) << "the cancelled entry never fires";

  // A callback that drops every delay: due entries after it do not fire, nothing fires twice,
  // and what it schedules itself is kept.
  fired.clear();
  // The lambda still uses its captures after RemoveAllDelay, so the callback being run has to
  // survive the emptying of the list.
  tools().DelayCall(0.25f, [&] {
    fired.push_back("clearer");
    tools().RemoveAllDelay();
    tools().DelayCall(0.5f, note("kept"));
  });
  tools().DelayCall(0.25f, note("dropped"));
  Step(1, 0.25f);
  EXPECT_EQ(fired, std::vector<std::string>{"clearer"});
  Step(3, 0.25f);
  EXPECT_EQ(fired, (std::vector<std::string>{"clearer", "kept"}));
  EXPECT_EQ(tools().DH->pending(), 0u);
}

TEST_F(ToolsTest, CameraIsPulledTowardsItsTargetEveryPhysicsStep) {
  // One physics step of 0.02 s: 5 % of the way to (0, 10, 0).
  Step(1, 0.02f);
  // In numbers: x goes from 4 to 3.8, y from 2 to 2.4 and z from -3 to -2.85.
  Vec3 p = cam->node()->position();
  EXPECT_NEAR(p.x, 4 + (0 - 4) * 0.05f, 1e-4);
  EXPECT_NEAR(p.y, 2 + (10 - 2) * 0.05f, 1e-4);
  EXPECT_NEAR(p.z, -3 + (0 + 3) * 0.05f, 1e-4);
  // Each step leaves 95 % of the remaining distance, so after 300 steps about 0.0000002 of it is
  // left, far below the tolerance.
  Step(300, 0.02f);
  EXPECT_LT(engine::Distance(cam->node()->position(), {0, 10, 0}), 1e-3);

  tools().SetAnimCamera2({1, 5, 1});
  Step(300, 0.02f);
  EXPECT_LT(engine::Distance(cam->node()->position(), {1, 5, 1}), 1e-3);
}

TEST_F(ToolsTest, SetCameraJumpsWhenCloseAndOtherwiseAnimatesOnce) {
  // Starts the camera on the default pull target, so the pull does not disturb the distances used
  // below.
  tools().SetMandatoryCamera({0, 10, 0});
  tools().SetCamera({0.2f, 10, 0});
  EXPECT_EQ(cam->node()->position(), (Vec3{0.2f, 10, 0})) << "closer than 0.3: at once";
  EXPECT_FALSE(tools().CaH->m_isMoveing);

  tools().SetAnimCamera2({1.2f, 10, 0});  // the pull and the move agree on the end point
  // From x = 0.2 this is 1.0 away, over the 0.3 limit, so a move starts instead of a jump.
  tools().SetCamera({1.2f, 10, 0});
  EXPECT_TRUE(tools().CaH->m_isMoveing);
  tools().SetCamera({-5, 10, 0});  // ignored while moving
  Step(5, 0.05f);
  EXPECT_FALSE(tools().CaH->m_isMoveing);
  // Ending at 1.2 and not on the way to -5 shows that the second request was dropped, not queued.
  EXPECT_NEAR(cam->node()->position().x, 1.2f, 1e-3);

  bool done = false;
  tools().SetAnimCamera({3, 10, 0}, 1.0f, [&] { done = true; });
  tools().SetMandatoryCamera({0, 4, 0});  // stops and forgets the move
  // Runs 1.5 s, longer than the 1.0f given to the move, so a move that was still alive would have
  // called back by now.
  Step(30, 0.05f);
  EXPECT_FALSE(done);
  EXPECT_FALSE(tools().CaH->m_isMoveing);
}

TEST_F(ToolsTest, LevelColoursComeOnlyFromTheTable) {
  const engine::Color before = cam->clearColor;
  // Levels count from 1 and the table has two colours, so 0 and 3 lie just outside it; level 2
  // takes the second entry, green.
  for (int guan : {0, 3, -1}) {
    tools().CaH->SetCameraBgColor(guan);
    EXPECT_EQ(cam->clearColor, before) << guan;
  }
  tools().CaH->SetCameraBgColor(2);
  EXPECT_EQ(cam->clearColor, (engine::Color{0, 1, 0, 1}));
  tools().CaH->SetCameraBgColor(1);
  EXPECT_EQ(cam->clearColor, (engine::Color{1, 0, 0, 1}));
}

TEST_F(ToolsTest, EffectsAreMadeUnderTheGroupAndGoAfterTheirLifetime) {
  // Held by Ref because the node is destroyed during Step; the Ref then tests false where a bare
  // pointer would dangle.
  engine::Ref<Node> timed(
      tools().ShowTextEffect("Spark", {1, 2, 3}, {0, 90, 0}, 0.5f, nullptr, "+50"));
  ASSERT_TRUE(timed);
  EXPECT_EQ(timed->parent(), Effects());
  EXPECT_EQ(timed->localPosition(), (Vec3{1, 2, 3}));
  EXPECT_EQ(timed->Find("Canvas/Text")->GetBehaviour<engine::Text>()->text(), "+50");
  // A lifetime of 0 means no limit: after 0.75 s the 0.5 s effect is gone and this one remains.
  engine::Ref<Node> kept(tools().ShowEffect("Spark", {}, {}, 0, nullptr));
  Step(3, 0.25f);
  EXPECT_FALSE(timed);
  EXPECT_TRUE(kept);

  tessaro::test::LogCapture log;
  EXPECT_EQ(tools().ShowEffect("Nowhere", {}, {}, 1, nullptr), nullptr);
  EXPECT_TRUE(log.Contains("Effect/Nowhere"));

  // The unlimited effect is still there too, so the removal has to cover effects with and without
  // a lifetime.
  tools().ShowEffect("Spark", {}, {}, 5, nullptr);
  tools().RemoveAtAllEffect();
  Step();
  EXPECT_EQ(Effects()->childCount(), 0);
  EXPECT_EQ(tools().EH->count(), 0u);
}

TEST_F(ToolsTest, ScreenshotIsWrittenAsADecodablePicture) {
  engine::TexturePtr shot = tools().SavePictrue(3);
  if (!shot) GTEST_SKIP() << "no GL here";
  // The number passed to SavePictrue becomes part of the file name.
  auto bytes = engine::files::ReadAll(engine::Paths::persistentDataPath() + "/House3.jpg");
  ASSERT_TRUE(bytes);
  auto image = engine::DecodeImage(*bytes);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, shot->width());
  EXPECT_EQ(image->height, shot->height());
  // Four bytes a pixel, so index 3 is the alpha of the first pixel.
  EXPECT_EQ(image->rgba[3], 255) << "opaque";
  ASSERT_TRUE(tools().SaveWinPictrue());
  EXPECT_TRUE(engine::files::Exists(engine::Paths::persistentDataPath() + "/Win.jpg"));

  // Saved pictures come back into raw images; a house past the built-in ones is a screenshot.
  auto* raw = Node::Create("Picture")->AddBehaviour<engine::RawImage>();
  MainManager::Instance().GetWinPictrue(raw);
  ASSERT_TRUE(raw->texture());
  EXPECT_EQ(raw->texture()->width(), shot->width());
  ASSERT_TRUE(tools().SavePictrue(40));
  // Cleared so that the next check sees what GetPictrue loads, not the win picture from before.
  raw->SetTexture(nullptr);
  tools().GetPictrue(40, raw);
  ASSERT_TRUE(raw->texture());
  EXPECT_EQ(raw->texture()->height(), shot->height());
  tessaro::test::LogCapture log;
  // House 41 was never saved. The texture of house 40 must be cleared, or the wrong picture would
  // stay on show.
  tools().GetPictrue(41, raw);
  EXPECT_FALSE(raw->texture()) << "no such screenshot: the default picture, absent here";
  EXPECT_TRUE(log.Contains("Default/6666667"));
}

// A picture from a loopback server.
class NetPictureTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    // Width and height differ, so a swap of the two would show.
    engine::Image image{4, 2, std::vector<uint8_t>(4 * 2 * 4, 200)};
    server_.Get("/pic.png",
                [png = engine::EncodePng(image)](const httplib::Request&, httplib::Response& res) {
                  res.set_content(png, "image/png");
                });
    // The system picks a free port. Binding before the thread starts means port_ is known before a
    // test builds a Url.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    // listen_after_bind blocks until stop, so it needs its own thread; the wait below keeps a test
    // from sending a request too early.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void TearDown() override {
    // The engine ends while the server still answers. After that stop has to come before join,
    // since the thread returns only once the server stops.
    ToolsTest::TearDown();
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

TEST_F(NetPictureTest, ReadNetImage2ShowsTheDownloadedPicture) {
  auto* raw = Node::Create("Picture")->AddBehaviour<engine::RawImage>();
  tools().ReadNetImage2(Url("/pic.png"), {64, 64}, raw);
  // The download takes real time, not engine time, so frames run until the texture appears instead
  // of for a fixed count.
  ASSERT_TRUE(tessaro::test::StepUntil([&] { Step(1, 0.005f); }, [&] { return !!raw->texture(); }));
  EXPECT_EQ(raw->texture()->width(), 4) << "the picture's own size";
  EXPECT_EQ(raw->texture()->height(), 2);

  tessaro::test::LogCapture log;
  raw->SetTexture(nullptr);
  // No handler is set for this path, so the server answers 404.
  tools().ReadNetImage2(Url("/none.png"), {64, 64}, raw);
  EXPECT_TRUE(tessaro::test::StepUntil([&] { Step(1, 0.005f); },
                                       [&] { return log.Count(engine::LogLevel::Error) > 0; }));
  // Gives a late result the chance to set a texture after the error was logged.
  Step(10, 0.005f);
  EXPECT_FALSE(raw->texture());
}

}  // namespace
