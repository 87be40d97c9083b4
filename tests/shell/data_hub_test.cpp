/*
 * Covers the player record on disk, the release configuration and the change channels that panels
 * listen to. The record is loaded by the first DataManager::Instance() after a ReleaseInstance(),
 * so tests prepare the file between those two calls and then look at the loaded uid, the file and
 * the log. Reopen plays a later start on the same folder. The channel test uses a hub of its own,
 * which lets it see the state before Init.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "services/file_manager.h"
#include "services/server_config.h"
#include "shell/all_data_manager.h"
#include "shell/data_manager.h"
#include "shell/gi.h"
#include "shell/global_config.h"
#include "tests/support/engine_fixture.h"

using tessaro::test::LogCapture;

namespace {

class DataHubTest : public tessaro::test::EngineTest {
 protected:
  rt::EngineOptions MakeOptions() override {
    auto o = EngineTest::MakeOptions();
    o.verbose = verbose;  // lets the test see what the release configuration would silence
    return o;
  }
  void SetUp() override {
    EngineTest::SetUp();
    // Drops a record loaded by an earlier test, so that the next Instance() reads this test's
    // folder.
    DataManager::ReleaseInstance();
  }
  void TearDown() override {
    DataManager::ReleaseInstance();
    EngineTest::TearDown();
  }
  // A later start of the game on the same data folder.
  DataManager& Reopen() {
    // A DataManager reference obtained before this call must not be used after it, since the
    // instance is replaced.
    Restart();
    DataManager::ReleaseInstance();
    return *DataManager::Instance();
  }
  std::string SavePath() { return Lumo::FileManager::Instance().GetSavePath(); }
  engine::Json FileJson() {
    // ReadAll's result is dereferenced unchecked, so call this only when the file exists.
    return engine::Json::parse(*engine::files::ReadAll(SavePath() + "DataModel.lumo"));
  }

  // Read by MakeOptions while the engine is being set up, so a derived fixture has to change it
  // before calling SetUp.
  bool verbose = true;
};

TEST_F(DataHubTest, FirstStartWritesNothingUntilTheRecordChangesAndUidSurvivesARestart) {
  DataManager& data = *DataManager::Instance();
  ASSERT_TRUE(data.prefs);
  EXPECT_EQ(data.prefs->uid, 0);
  EXPECT_FALSE(engine::files::Exists(SavePath() + "DataModel.lumo"))
      << "a fresh record is what a missing file reads as";
  // Still nothing on disk, so the second start also reads a missing file as uid 0.
  EXPECT_EQ(Reopen().prefs->uid, 0);
  DataManager::Instance()->Save();  // the pause and quit save writes it
  EXPECT_EQ(FileJson(), engine::Json::parse(R"({"uid":0})"));

  DataManager& again = Reopen();
  again.SetUid(4711);  // saved at once: a kill before the next pause keeps it
  EXPECT_EQ(FileJson()["uid"], 4711);
  EXPECT_EQ(Reopen().prefs->uid, 4711);
}

TEST_F(DataHubTest, UnreadableFileIsMovedAsideAndTheRecordStartsAfresh) {
  struct Case {
    const char* content;
    const char* why;
  };
  // The last two are valid JSON objects, so the damage lies in the field alone: a text, and a
  // number above the 32-bit maximum of 2147483647.
  for (Case c : {Case{"{\"uid\": 12", "truncated"}, Case{"[1,2]", "not an object"},
                 Case{R"({"uid":"seven"})", "uid of the wrong type"},
                 Case{R"({"uid":99999999999})", "uid beyond 32 bits"}}) {
    SCOPED_TRACE(c.why);
    DataManager::ReleaseInstance();
    // Removes the copy from the previous row. Otherwise this row's copy would get a numbered name
    // and the check below would read the older one.
    std::filesystem::remove(SavePath() + "DataModel.lumo.corrupt");
    ASSERT_TRUE(engine::files::WriteAtomic(SavePath() + "DataModel.lumo", c.content));
    LogCapture log;
    DataManager& data = *DataManager::Instance();
    EXPECT_EQ(data.prefs->uid, 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_EQ(*engine::files::ReadAll(SavePath() + "DataModel.lumo.corrupt"), c.content);
    // Unlike a missing file, a damaged one is replaced at once with a fresh record.
    EXPECT_EQ(FileJson()["uid"], 0);
  }
}

TEST_F(DataHubTest, ASecondDamagedRecordKeepsTheFirstCopy) {
  // Not JSON at all, then JSON that is not the record: both kept, the first never replaced.
  for (const char* content : {"first damage", R"({"uid":"seven"})"}) {
    // The first pass leaves a fresh record in place, which the second pass overwrites with new
    // damage before loading again.
    DataManager::ReleaseInstance();
    ASSERT_TRUE(engine::files::WriteAtomic(SavePath() + "DataModel.lumo", content));
    EXPECT_EQ(DataManager::Instance()->prefs->uid, 0);
  }
  EXPECT_EQ(*engine::files::ReadAll(SavePath() + "DataModel.lumo.corrupt"), "first damage");
  // The plain name is taken by then, so the second copy gets the suffix .1.
  EXPECT_EQ(*engine::files::ReadAll(SavePath() + "DataModel.lumo.corrupt.1"), R"({"uid":"seven"})");
}

TEST_F(DataHubTest, ARecordThatCannotBeReadIsNeverWrittenOver) {
  // A FIFO where the file should be: not a regular file, so it is never read nor replaced.
  ASSERT_EQ(::mkfifo((SavePath() + "DataModel.lumo").c_str(), 0600), 0);
  LogCapture log;
  DataManager& data = *DataManager::Instance();
  // Opening a FIFO for reading blocks until a writer appears, so a loader that tried it would hang
  // here.
  EXPECT_EQ(data.prefs->uid, 0);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  // SetUid saves by itself and Save is the explicit path; both have to leave the FIFO in place.
  data.SetUid(77);
  data.Save();
  EXPECT_TRUE(std::filesystem::is_fifo(SavePath() + "DataModel.lumo"));
}

class ReleaseConfigTest : public DataHubTest {
 protected:
  void SetUp() override {
    // Set ahead of the base SetUp, which builds the engine options from it.
    verbose = false;
    DataHubTest::SetUp();
  }
};

TEST_F(ReleaseConfigTest, FirstUseOfTheRegistrySilencesTheLog) {
  LogCapture log;
  // Channel and flag start at values other than the expected ones, so the checks below show that
  // GI::Data() changed them.
  GlobalConfig::curChannel = GameChannel::apk;
  Lumo::GameServer::release = false;
  engine::Log::Info("before");
  GI::Data();
  engine::Log::Error("after");
  EXPECT_TRUE(log.Contains("before"));
  // Even an error is dropped once the registry has been used.
  EXPECT_FALSE(log.Contains("after"));
  EXPECT_EQ(GlobalConfig::curChannel, GameChannel::google);
  // The release flag is the HTTP client's own: the next request goes to the release server.
  EXPECT_TRUE(GlobalConfig::release);
  EXPECT_TRUE(Lumo::GameServer::release);
  // Comparing addresses shows that both names lead to one configuration object and not to equal
  // copies.
  EXPECT_EQ(&GlobalConfig::GetServerConfig(), &Lumo::GameServer::GetServerConfig());
}

TEST_F(DataHubTest, VerboseKeepsTheLogOnAfterTheReleaseConfiguration) {
  LogCapture log;
  GI::Data();
  engine::Log::Error("after");
  EXPECT_TRUE(log.Contains("after"));
}

struct Panel {
  // Both panels append to one list, so a single comparison shows who was called and how often.
  std::vector<std::string>* seen;
  void Money(std::string s) { seen->push_back("money " + s); }
  void Keys(int n) { seen->push_back("keys " + std::to_string(n)); }
  void Crowns(int n) { seen->push_back("crowns " + std::to_string(n)); }
};

TEST_F(DataHubTest, ChangeChannelsKeepOneRegistrationPerCallbackAndLogMisuse) {
  // A local hub starts without Init, which the singleton could already have had.
  AllDataManager hub;
  std::vector<std::string> seen;
  Panel a{&seen}, b{&seen};
  LogCapture log;
  hub.RegisterMoneyChange(Callback<std::string>(&a, &Panel::Money));  // before Init: refused
  EXPECT_TRUE(log.Contains("__RegisterMoneyChange"));
  // Invoking before Init is harmless and reaches nobody.
  hub.InvokeMoneyChange("0");
  EXPECT_TRUE(seen.empty());

  hub.Init();
  log.Clear();
  hub.RegisterMoneyChange(Callback<std::string>(&b, &Panel::Money));
  hub.RegisterMoneyChange(Callback<std::string>(&a, &Panel::Money));
  hub.RegisterMoneyChange(Callback<std::string>(&b, &Panel::Money));
  // The one line comes from the second registration of b. Panels a and b use the same method on
  // different objects, so they count as two callbacks.
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.Contains("UIManager __RegisterMoneyChange m_dicMoneyChange is null or has Key"));
  hub.RegisterParameter1Change(Callback<int>(&a, &Panel::Keys));
  hub.RegisterParameter2Change(Callback<int>(&a, &Panel::Crowns));

  log.Clear();
  // b was not registered on these two channels, so removing it is logged and a stays registered.
  hub.UnregisterParameter1Change(Callback<int>(&b, &Panel::Keys));
  hub.UnregisterParameter2Change(Callback<int>(&b, &Panel::Crowns));
  EXPECT_TRUE(log.Contains("UIManager __UnregisterKeyChange m_dicKeyChange is null or has Key"));
  EXPECT_TRUE(
      log.Contains("UIManager __UnregisterCrownChange m_dicCrownChange is null or has Key"));

  hub.InvokeMoneyChange("1.5");
  hub.InvokeParameter1Change(3);
  hub.InvokeParameter2Change(4);
  // Money arrives twice, once per panel, although b registered twice; keys and crowns reach a
  // alone.
  EXPECT_EQ(seen, (std::vector<std::string>{"money 1.5", "money 1.5", "keys 3", "crowns 4"}));

  seen.clear();
  hub.UnregisterMoneyChange(Callback<std::string>(&b, &Panel::Money));
  hub.InvokeMoneyChange("2");
  EXPECT_EQ(seen, (std::vector<std::string>{"money 2"}));
}

TEST_F(DataHubTest, CreateObjOfAMissingTemplateAnswersNull) {
  LogCapture log;
  EXPECT_EQ(AllDataManager::Instance()->CreateObj("Nowhere/Nothing", nullptr), nullptr);
  // The log names the path that could not be found, while the caller gets null.
  EXPECT_TRUE(log.Contains("Nowhere/Nothing"));
}

}  // namespace
