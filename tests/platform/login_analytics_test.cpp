// The silent login and analytics against the real dev server, the attribution stand-in and the
// driver's "analytics" query.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/attribution.h"
#include "platform/data_analytics.h"
#include "platform/user_model.h"
#include "runtime/front/driver.h"
#include "tests/services/dev_server_fixture.h"

namespace {

using Lumo::DataAnalytics;
using Lumo::UserModel;
using tessaro::test::DevServerTest;
using tessaro::test::LogCapture;
using Values = engine::Attribution::Values;

class LoginTest : public DevServerTest {};

TEST_F(LoginTest, RegistersOnceAndKeepsTheUidAcrossStarts) {
  UserModel::Instance().LogIn();
  ASSERT_TRUE(StepUntil([&] { return uid != 0; }));
  int32_t first = uid;
  EXPECT_EQ(uidSaves, 1);
  EXPECT_EQ(store->ReadStats().players, 1);
  // The next start sends the known id and gets the same one back; nothing is saved again.
  Restart();
  host = engine::Node::Create("net")->AddBehaviour<Norvane::SceneRoutineHost>();
  size_t before = ServerLog().size();
  UserModel::Instance().LogIn();
  ASSERT_TRUE(StepUntil([&] { return ServerLog().size() > before; }));
  Step(2);
  EXPECT_EQ(uid, first);
  EXPECT_EQ(uidSaves, 1);
  EXPECT_EQ(store->ReadStats().players, 1);
}

TEST_F(LoginTest, TakesOnlyWholeNumbersThatFit32Bits) {
  struct Case {
    const char* data;
    int32_t stored;  // 0: nothing stored
  } cases[] = {
      {R"({"uid":"42"})", 42},      {R"({"uid":43})", 43},          {R"({"uid":"x1"})", 0},
      {R"({"uid":2147483648})", 0}, {R"({"uid":"4294967297"})", 0}, {R"({"uid":4.5})", 0},
      {R"({"uid":null})", 0},       {R"({"other":1})", 0},          {R"({"uid":"-7"})", -7},
  };
  for (auto& c : cases) {
    uid = 0;
    LogCapture log;
    auto map = GameUtility::Serialization::DeserializeToDictionary(c.data);
    UserModel::Instance().LogInSuccess(&map);
    EXPECT_EQ(uid, c.stored) << c.data;
    bool hasUid = std::string(c.data).find("uid") != std::string::npos;
    if (c.stored == 0 && hasUid) {
      EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1) << c.data;
    }
  }
  UserModel::Instance().LogInSuccess(nullptr);  // "data" was not an object
}

TEST_F(LoginTest, ServerThatRefusesChangesNothing) {
  PointSettingsAt("http://127.0.0.1:" + std::to_string(port), Key('w'));
  UserModel::Instance().LogIn();
  ASSERT_TRUE(StepUntil([&] { return ServerLog().find("403") != std::string::npos; }));
  Step(3);
  EXPECT_EQ(uid, 0);
  EXPECT_EQ(store->ReadStats().players, 0);
}

class AnalyticsTest : public DevServerTest {
 protected:
  void SetUp() override {
    DevServerTest::SetUp();
    DataAnalytics::Instance().ClearRecord();
  }
  // Waits until the server holds `n` events and answers them oldest first.
  std::vector<devserver::Event> ServerEvents(size_t n) {
    // A burst of posts queues for the server's workers; on a busy machine that takes a while.
    EXPECT_TRUE(StepUntil([&] { return store->RecentEvents(100).size() >= n; }, 60));
    auto e = store->RecentEvents(100);
    return {e.rbegin(), e.rend()};
  }
};

TEST_F(AnalyticsTest, EachFormReachesServerAndAttributionAsItShould) {
  uid = 9;
  auto& a = DataAnalytics::Instance();
  LogCapture log;
  a.SendEvent("show_reward_ad");
  a.SendEvent("fail_reward_ad", "reason", "no fill");
  a.SendEvent(a.EventLevelUp(), engine::Json{{"level", 7}});
  a.SendEvent(a.EventRewardAdSuccess(), engine::Json{{"level", 3}, {"ratio", 1.5}});
  a.SendError("boom");
  auto events = ServerEvents(5);
  ASSERT_EQ(events.size(), 5u);
  std::vector<std::pair<std::string, std::string>> got;
  for (auto& e : events) got.emplace_back(e.name, e.fieldsJson);
  // The posts run side by side, so they may arrive in any order.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                     {"error", R"({"reason":"boom"})"},
                     {"fail_reward_ad", R"({"reason":"no fill"})"},
                     {"levelup", R"({"level":"7"})"},
                     {"show_reward_ad", "{}"},
                     {"success_reward_ad", R"({"level":"3"})"},
                 }));
  for (auto& e : events) EXPECT_EQ(e.uid, 9);
  EXPECT_TRUE(log.Contains("ratio params type error,just support int,string"));

  // "levelup" reaches the server only; the float still goes to attribution, as text.
  std::vector<std::pair<std::string, Values>> attributed;
  for (auto& e : engine::Attribution::RecordedEvents()) attributed.emplace_back(e.name, e.values);
  EXPECT_EQ(attributed, (std::vector<std::pair<std::string, Values>>{
                            {"show_reward_ad", {}},
                            {"fail_reward_ad", {{"reason", "no fill"}}},
                            {"success_reward_ad", {{"level", "3"}, {"ratio", "1.5"}}},
                            {"error", {{"reason", "boom"}}},
                        }));
}

TEST_F(AnalyticsTest, DriverQueryListsTheLast64OfEach) {
  for (int i = 0; i < 70; ++i) DataAnalytics::Instance().SendEvent("warning", "reason", i);
  rt::Driver driver(engine());
  auto answer = nlohmann::json::parse(driver.Execute(R"({"cmd":"analytics"})"));
  ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
  ASSERT_EQ(answer["server"].size(), 64u);
  EXPECT_EQ(answer["server"][0]["eventname"], "warning");
  EXPECT_EQ(answer["server"][0]["fields"]["reason"], 6);
  EXPECT_EQ(answer["server"][63]["fields"]["reason"], 69);
  ASSERT_EQ(answer["attribution"].size(), 64u);
  EXPECT_EQ(answer["attribution"][63]["values"]["reason"], "69");
}

}  // namespace
