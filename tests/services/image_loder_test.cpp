/*
 * Runs the picture loader against a small HTTP server on its own thread, following a picture from
 * download to memory and to a file on the device. Requests are answered on that thread, but
 * downloads move on only while the test steps frames. A hit counter in the server shows whether a
 * picture came over the network or from a copy.
 */
#include "services/image_loder.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/node.h"
#include "engine/paths.h"
#include "framework/routine_manager.h"
#include "framework/scene_controller.h"
#include "framework/uniform_scene.h"
#include "services/game_utility.h"
#include "tests/support/engine_fixture.h"

using Lumo::ImageLoder;
using tessaro::test::LogCapture;

namespace {

TEST(ImageCacheName, OnlyAPlainExtensionOfTheUrlPathReachesTheFileName) {
  struct Case {
    const char* url;
    const char* ext;
  };
  // The query and fragment do not count, and the dot has to be in the last part of the path:
  // "b.PNG?size=2&v=3.png" gives ".PNG", while "dir.d/picture" gives nothing. A URL without a path
  // gives nothing either, so the dots of a host name are not mistaken for an extension. Case is
  // kept, and ".php" passes because the rule asks for plain characters, not for a picture type.
  for (const Case& c : {
           Case{"http://h/a/b.jpg", ".jpg"},
           Case{"http://h/a/b.PNG?size=2&v=3.png", ".PNG"},
           Case{"http://h/a/b.jpeg#top", ".jpeg"},
           Case{"http://h/get?name=../../etc/passwd.png", ""},
           Case{"http://h/get.php?u=x.png/../..", ".php"},
           Case{"http://h/dir.d/picture", ""},
           Case{"http://h/pic.", ""},
           Case{"http://h/..", ""},
           Case{"http://h/a.p:ng", ""},
           Case{"http://h/a.123456789", ""},
           Case{"http://h.example.com", ""},
           Case{"relative/pic.gif", ".gif"},
       }) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(ImageLoder::CacheExtension(c.url), c.ext);
  }
}

// A picture server on 127.0.0.1 and a scene with a routine host for the downloads.
class ImageLoderTest : public tessaro::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto& sc = Norvane::SceneController::Instance();
    sc.AttachScene<Norvane::GameScene>();
    sc.CurScene()->SetSceneRoutine(
        engine::Node::Create("Routines")->AddBehaviour<Norvane::SceneRoutineHost>());
    // Four by two pixels of four bytes each. The unequal sides would expose a swap of width and
    // height.
    engine::Image img{4, 2, std::vector<uint8_t>(4 * 2 * 4, 200)};
    png_ = engine::EncodePng(img);
    server_.Get(R"(/pics/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      // Counted before the branches, so failed requests count as well; the failure test relies on
      // that.
      ++hits_;
      if (req.path.find("missing") != std::string::npos) {
        res.status = 404;
        return;
      }
      if (req.path.find("broken") != std::string::npos) {
        // Sent with status 200 and a picture type, so the download itself succeeds and only the
        // decoding can fail.
        res.set_content("not a picture at all", "image/png");
        return;
      }
      res.set_content(png_, "image/png");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    // The loop below waits until the server is running, so the first request and the stop in
    // TearDown both find it listening.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void TearDown() override {
    EngineTest::TearDown();
    // The thread leaves listen_after_bind only after the stop, so the join has to come second.
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Frames until `done` holds or the time is up.
  bool StepUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more after the loop, so the result is right whether the condition or the clock
    // ended it.
    return done();
  }
  // Frames for a while, so a download that would call back has time to.
  void Settle() {
    // At least 200 ms in all, 100 frames with 2 ms between them.
    for (int i = 0; i < 100; ++i) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  static std::string CacheFolder() { return engine::Paths::temporaryCachePath() + "/Image/"; }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::string png_;
  // Raised on the server's thread and read on the test's, hence atomic.
  std::atomic<int> hits_{0};
};

TEST_F(ImageLoderTest, AJpgUrlIsCachedAsJpgAndTheNextRunReadsTheFile) {
  const std::string url = Url("/pics/cat.jpg?v=2");
  ImageLoder loader;
  engine::SpritePtr got;
  loader.GetImage(
      url, [&](const engine::SpritePtr& s) { got = s; }, true);
  ASSERT_TRUE(StepUntil([&] { return got != nullptr; }));
  EXPECT_EQ(got->rect.width, 4);
  EXPECT_EQ(got->pivot.x, 0.5f);
  // The name hashes the whole URL, "?v=2" included, so another version gets its own file, while
  // the extension comes from the path alone.
  const std::string file = CacheFolder() + GameUtility::Ecryption::MD5(url) + ".jpg";
  auto bytes = engine::files::ReadAll(file);
  ASSERT_TRUE(bytes);
  // FF D8 opens every JPEG file. The server sent a PNG, so the loader must have encoded the
  // picture anew to suit the extension.
  EXPECT_TRUE(bytes->starts_with("\xFF\xD8")) << "JPG encoding";

  engine::SpritePtr again;
  loader.GetImage(
      url, [&](const engine::SpritePtr& s) { again = s; }, true);
  // No frame is stepped after the call, so the callback must have run inside GetImage, and with
  // the same sprite.
  EXPECT_EQ(again, got) << "answered from memory at once";
  EXPECT_EQ(hits_, 1);

  // A new loader starts with empty memory, as after a restart, so with the hit count unchanged
  // only the file can have answered.
  ImageLoder nextRun;
  engine::TexturePtr tex;
  nextRun.GetTexture(
      url, [&](const engine::TexturePtr& t) { tex = t; }, true);
  ASSERT_NE(tex, nullptr) << "the device copy answers at once";
  EXPECT_EQ(tex->width(), 4);
  EXPECT_EQ(hits_, 1);
  // A picture read from the device is remembered under the file's URL and not under its web
  // address.
  EXPECT_EQ(nextRun.allLoadsTexture.count("file://" + file), 1u);
}

TEST_F(ImageLoderTest, WithoutCacheNothingIsWrittenButMemoryKeepsIt) {
  const std::string url = Url("/pics/dog.png");
  ImageLoder loader;
  engine::TexturePtr got;
  loader.GetTexture(
      url, [&](const engine::TexturePtr& t) { got = t; }, false);
  ASSERT_TRUE(StepUntil([&] { return got != nullptr; }));
  EXPECT_EQ(loader.allLoadsTexture.count(url), 1u);
  // is_empty throws for a folder that does not exist, so this line needs the cache folder to be
  // there even when nothing was stored.
  EXPECT_TRUE(std::filesystem::is_empty(CacheFolder()));
}

TEST_F(ImageLoderTest, AMissingOrCorruptPictureCallsNothingBack) {
  for (const char* path : {"/pics/missing.png", "/pics/broken.png"}) {
    SCOPED_TRACE(path);
    const std::string url = Url(path);
    ImageLoder loader;
    LogCapture log;
    bool called = false;
    int before = hits_;
    loader.GetImage(
        url, [&](const engine::SpritePtr&) { called = true; }, true);
    // Waits for both the request and the log line, so the checks start only after the server was
    // really asked.
    ASSERT_TRUE(StepUntil([&] { return hits_ > before && log.Contains("doload image fail"); }));
    Settle();
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.Contains("doload image fail url:" + url));
    // A failed picture leaves nothing in memory and, by the next check, no file, so no bad copy
    // can answer a later request.
    EXPECT_TRUE(loader.allLoadsImage.empty());
    EXPECT_FALSE(engine::files::Exists(ImageLoder::CachePath(url)));
  }
}

}  // namespace
