// The real game's start-up against the dev server: the login that the game manager starts in
// the loader scene still lands when the game scene has replaced it.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "board/pemi_data_manager.h"
#include "framework/scene_controller.h"
#include "rewards/hd_data_manager.h"
#include "shell/data_manager.h"
#include "tests/services/dev_server_fixture.h"

namespace {

// Holds registrations until the test opens the gate, so the scene switch comes first however
// slow the machine is (a safety time-out keeps a broken test from hanging).
class SlowStorage : public devserver::Storage {
 public:
  explicit SlowStorage(devserver::Storage& inner) : inner_(inner) {}
  int64_t Register(const devserver::Registration& d) override {
    {
      std::unique_lock lock(mutex_);
      opened_.wait_for(lock, std::chrono::seconds(30), [this] { return open_; });
    }
    return inner_.Register(d);
  }
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  void StoreEvent(const devserver::Event& e) override { inner_.StoreEvent(e); }
  devserver::Stats ReadStats() override { return inner_.ReadStats(); }
  std::vector<devserver::Event> RecentEvents(int n) override { return inner_.RecentEvents(n); }
  bool Healthy() override { return inner_.Healthy(); }
  std::string engineName() const override { return inner_.engineName(); }

 private:
  devserver::Storage& inner_;
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

class GameStartTest : public tessaro::test::DevServerTest {
 protected:
  void SetUp() override {
    ResetGame();
    DevServerTest::SetUp();
    slow_ = std::make_unique<SlowStorage>(*store);
    devserver::ServerOptions o;
    o.signingKey = Key();
    o.log = [](const std::string&) {};
    slowServer_ = std::make_unique<devserver::DevServer>(*slow_, o);
    PointSettingsAt("http://127.0.0.1:" + std::to_string(slowServer_->Start()), Key());
  }
  void TearDown() override {
    slow_->Open();
    DevServerTest::TearDown();
    slowServer_.reset();
    ResetGame();
  }
  static void ResetGame() {
    Norvane::SceneController::Instance().Reset();
    Pemi_DataManager::ReleaseInstance();
    HD_DataManager::ReleaseInstance();
    DataManager::ReleaseInstance();
  }
  rt::EngineOptions MakeOptions() override {
    auto o = DevServerTest::MakeOptions();
    o.assetsDir.clear();  // the build's data tree: the real loader scene
    return o;
  }
  int32_t StoredUid() {
    DataManager* d = DataManager::Instance();
    return d && d->prefs ? d->prefs->uid : 0;
  }

  std::unique_ptr<SlowStorage> slow_;
  std::unique_ptr<devserver::DevServer> slowServer_;
};

TEST_F(GameStartTest, LoginAnswerSurvivesTheSwitchToTheGameScene) {
  engine().LoadFirstScene("GameLoader");
  Step(3);  // the loader scene: the game manager starts the login
  ASSERT_TRUE(Norvane::SceneController::Instance().CurScene());
  Norvane::SceneController::Instance().LoadScene("GameScene");
  Step(2);
  EXPECT_EQ(StoredUid(), 0);  // the answer is still on its way
  slow_->Open();
  ASSERT_TRUE(StepUntil([&] { return StoredUid() != 0; }));
  EXPECT_EQ(store->ReadStats().players, 1);
  // A changed id is saved at once: a start without a pause finds it.
  ResetGame();
  EXPECT_NE(StoredUid(), 0);
}

}  // namespace
