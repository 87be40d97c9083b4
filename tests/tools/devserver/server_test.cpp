// The server over real HTTP on 127.0.0.1, in-process on SQLite, and the devserver program itself.
#include "tools/devserver/server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/web.h"
#include "tests/support/engine_fixture.h"

namespace devserver {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using tessaro::test::TempDir;

const char* kKey = "test-signing-key";

// A form as the game sends it: fields url-encoded in order, the envelope last.
std::string Form(std::vector<std::pair<std::string, std::string>> fields) {
  engine::WebForm f;
  for (auto& [k, v] : fields) f.AddField(k, v);
  return f.Encode();
}

std::string Signed(std::vector<std::pair<std::string, std::string>> fields, std::string uid = "0") {
  fields.emplace_back("signaturekey", SignatureFor(kKey));
  fields.emplace_back("uid", uid);
  return Form(std::move(fields));
}

std::string RegisterForm(const std::string& identifier) {
  return Signed({{"method", "autoRegister"},
                 {"identifier", identifier},
                 {"language", "English"},
                 {"country", "US"},
                 {"loginphone", "box"},
                 {"platform", "Linux"},
                 {"version", "1.4.1"}});
}

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    store_ = OpenSqlite(dir_.path() + "/devserver.db", error);
    ASSERT_TRUE(store_) << error;
    fs::create_directories(dir_.path() + "/assets/Android/sub");
    std::ofstream(dir_.path() + "/assets/Android/Android") << "manifest-bytes";
    std::ofstream(dir_.path() + "/assets/Android/sub/audio") << "audio-bytes";
    std::ofstream(dir_.path() + "/secret.txt") << "outside";
    fs::create_symlink(dir_.path() + "/secret.txt", dir_.path() + "/assets/Android/link");
    ServerOptions o;
    o.signingKey = kKey;
    o.assetsDir = dir_.path() + "/assets";
    o.log = [this](const std::string& line) {
      std::lock_guard lock(logMutex_);
      log_ += line + "\n";
    };
    server_ = std::make_unique<DevServer>(*store_, o);
    port_ = server_->Start();
    ASSERT_GT(port_, 0);
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client_->set_read_timeout(5);
  }

  httplib::Result Post(const std::string& endpoint, const std::string& body,
                       const std::string& game = "Tessaro") {
    return client_->Post(("/" + game + "/Game/API/" + endpoint + ".php").c_str(), body,
                         "application/x-www-form-urlencoded");
  }
  static Json Body(const httplib::Result& r) { return Json::parse(r->body, nullptr, false); }
  Json Get(const std::string& path) {
    auto r = client_->Get(path.c_str());
    EXPECT_TRUE(r);
    return r ? Body(r) : Json();
  }

  // The server's threads log until it stops: the log outlives the server.
  std::mutex logMutex_;
  std::string log_;
  TempDir dir_;
  std::unique_ptr<Storage> store_;
  std::unique_ptr<DevServer> server_;
  std::unique_ptr<httplib::Client> client_;
  int port_ = 0;
};

TEST_F(ServerTest, RegisterGivesEachDeviceOneUid) {
  auto first = Post("RegisterAPI", RegisterForm("device-1"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  Json a = Body(first);
  ASSERT_TRUE(a["data"]["uid"].is_number_integer()) << first->body;
  // The known device keeps its uid, even when it already sends it.
  Json again =
      Body(Post("RegisterAPI", Signed({{"method", "autoRegister"}, {"identifier", "device-1"}},
                                      std::to_string(a["data"]["uid"].get<int>()))));
  EXPECT_EQ(again["data"]["uid"], a["data"]["uid"]);
  Json other = Body(Post("RegisterAPI", RegisterForm("device-2")));
  EXPECT_NE(other["data"]["uid"], a["data"]["uid"]);
  EXPECT_EQ(Get("/stats")["players"], 2);
}

TEST_F(ServerTest, ReportStoresTheEventWithItsFieldsInOrder) {
  // A value that looks like more fields stays one value.
  auto r = Post("DataAnalyticsAPI", Signed({{"method", "report"},
                                            {"eventname", "fail_reward_ad"},
                                            {"reason", "x&uid=5"},
                                            {"level", "7"}},
                                           "42"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_TRUE(Body(r)["data"].is_object());
  Json events = Get("/events?limit=5")["events"];
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["uid"], 42);
  EXPECT_EQ(events[0]["eventname"], "fail_reward_ad");
  EXPECT_EQ(events[0]["fields"].dump(), R"({"reason":"x&uid=5","level":"7"})");
  EXPECT_EQ(Get("/stats")["events"], Json({{"fail_reward_ad", 1}}));
}

TEST_F(ServerTest, WrongOrMissingSignatureIsRefusedAndNothingStored) {
  std::string lower = SignatureFor(kKey);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  std::vector<std::string> bodies = {
      Form({{"method", "report"}, {"eventname", "levelup"}, {"uid", "0"}}),
      Form({{"method", "report"}, {"eventname", "levelup"}, {"signaturekey", ""}, {"uid", "0"}}),
      Form({{"method", "report"},
            {"eventname", "levelup"},
            {"signaturekey", SignatureFor("other-key")},
            {"uid", "0"}}),
      Form({{"method", "report"}, {"eventname", "levelup"}, {"signaturekey", lower}, {"uid", "0"}}),
  };
  for (auto& body : bodies) {
    for (const char* endpoint : {"DataAnalyticsAPI", "RegisterAPI"}) {
      auto r = Post(endpoint, body);
      ASSERT_TRUE(r);
      EXPECT_EQ(r->status, 403) << endpoint << " " << body;
      EXPECT_TRUE(Body(r).contains("error"));
    }
  }
  Json stats = Get("/stats");
  EXPECT_EQ(stats["players"], 0);
  EXPECT_TRUE(stats["events"].empty());
}

TEST_F(ServerTest, BadFormsAre400WithAMessage) {
  std::string sig = SignatureFor(kKey);
  struct Case {
    const char* endpoint;
    std::string body;
  } cases[] = {
      {"DataAnalyticsAPI", "no-equals-sign"},
      {"DataAnalyticsAPI", "method=report&eventname=x%zz&signaturekey=" + sig + "&uid=0"},
      {"DataAnalyticsAPI", "method=report&eventname=x%4&signaturekey=" + sig + "&uid=0"},
      {"DataAnalyticsAPI", Signed({{"method", "register"}, {"eventname", "levelup"}})},
      {"DataAnalyticsAPI", Signed({{"method", "report"}})},
      {"DataAnalyticsAPI", Signed({{"method", "report"}, {"eventname", "two words"}})},
      {"DataAnalyticsAPI", Signed({{"method", "report"}, {"eventname", "levelup"}}, "abc")},
      {"DataAnalyticsAPI", Signed({{"method", "report"}, {"eventname", "levelup"}}, "4294967296")},
      {"DataAnalyticsAPI", Signed({{"method", "report"}, {"eventname", "levelup"}}, "-1")},
      {"DataAnalyticsAPI", Signed({{"method", "report"}, {"eventname", "a"}, {"r", "x\0y"}})},
      {"RegisterAPI", Signed({{"method", "autoRegister"}})},
      {"RegisterAPI", Signed({{"method", "report"}, {"identifier", "d"}})},
  };
  cases[9].body = Signed({{"method", "report"}, {"eventname", "a"}, {"r", std::string("x\0y", 3)}});
  for (auto& c : cases) {
    auto r = Post(c.endpoint, c.body);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400) << c.endpoint << " " << c.body;
    Json b = Body(r);
    EXPECT_TRUE(b["error"].is_string() && !b["error"].get<std::string>().empty()) << r->body;
  }
  Json stats = Get("/stats");
  EXPECT_EQ(stats["players"], 0);
  EXPECT_TRUE(stats["events"].empty());
}

TEST_F(ServerTest, UnknownGamesPathsAndEndpointsAnswerJson404) {
  std::vector<httplib::Result> answers;
  answers.push_back(Post("RegisterAPI", RegisterForm("d"), "OtherGame"));
  answers.push_back(Post("LoginAPI", RegisterForm("d")));
  answers.push_back(client_->Get("/nothing/here"));
  for (auto& r : answers) {
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
    EXPECT_TRUE(Body(r).contains("error")) << r->body;
  }
}

TEST_F(ServerTest, ServesBundlesOnlyFromInsideItsFolder) {
  auto manifest = client_->Get("/AssetBundle/Android/Android");
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->status, 200);
  EXPECT_EQ(manifest->body, "manifest-bytes");
  EXPECT_EQ(client_->Get("/AssetBundle/Android/sub/audio")->body, "audio-bytes");
  for (const char* path :
       {"/AssetBundle/Android/../../secret.txt", "/AssetBundle/Android/%2e%2e/%2e%2e/secret.txt",
        "/AssetBundle/Android/link", "/AssetBundle/Android/sub", "/AssetBundle/Android/missing",
        "/AssetBundle/Android//Android", "/AssetBundle/Android/a%20b"}) {
    auto r = client_->Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_TRUE(r->status == 400 || r->status == 404) << path << " " << r->status;
    EXPECT_NE(r->body, "outside") << path;
  }
}

TEST_F(ServerTest, HealthAndLogsKeepSecretsOut) {
  Json h = Get("/health");
  EXPECT_EQ(h["status"], "ok");
  EXPECT_EQ(h["storage"], "sqlite");
  Post("RegisterAPI", RegisterForm("device-with-a-name"));
  // The access line is written once the answer has gone out, so it may trail the answer.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    {
      std::lock_guard lock(logMutex_);
      if (log_.find("POST /Tessaro/Game/API/RegisterAPI.php 200") != std::string::npos) break;
    }
    if (std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::lock_guard lock(logMutex_);
  EXPECT_NE(log_.find("POST /Tessaro/Game/API/RegisterAPI.php 200"), std::string::npos) << log_;
  EXPECT_EQ(log_.find(SignatureFor(kKey)), std::string::npos);
  EXPECT_EQ(log_.find("device-with-a-name"), std::string::npos);
}

TEST(ParseForm, Cases) {
  using F = FormFields;
  struct Case {
    const char* body;
    std::optional<F> fields;
  } cases[] = {
      {"", F{}},
      {"a=1&b=x+y%26z", F{{"a", "1"}, {"b", "x y&z"}}},
      {"a=&a=2", F{{"a", ""}, {"a", "2"}}},
      {"%E4%B8%AD=%3D", F{{"\xE4\xB8\xAD", "="}}},
      {"a", std::nullopt},
      {"=1", std::nullopt},
      {"a=1&", std::nullopt},
      {"a=%", std::nullopt},
      {"a=%G1", std::nullopt},
  };
  for (auto& c : cases) EXPECT_EQ(ParseForm(c.body), c.fields) << c.body;
}

TEST(SafeRelativePath, Cases) {
  for (const char* ok : {"Android", "sub/audio", "a.b-c_d", ".hidden"})
    EXPECT_TRUE(IsSafeRelativePath(ok)) << ok;
  for (const char* bad : {"", "/etc/passwd", "..", "a/../b", "./a", "a//b", "a/", "a b", "a\\b",
                          "\xE4\xB8\xAD", "a/."})
    EXPECT_FALSE(IsSafeRelativePath(bad)) << bad;
}

// The program as scripts start it: picks a free port, prints it, stops on SIGTERM.
TEST(DevserverProgram, StartsServesAndStopsOnSignal) {
  TempDir dir;
  std::ofstream(dir.path() + "/key") << R"({"signatureKey": "program-key"})";
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  std::string db = "sqlite:" + dir.path() + "/db/devserver.db";
  std::string key = dir.path() + "/key";
  std::vector<std::string> argv = {DEVSERVER_BINARY, "--port", "0",      "--db", db,
                                   "--key-file",     key,      "--quiet"};
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string line;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  auto at = line.find("127.0.0.1:");
  ASSERT_NE(at, std::string::npos) << line;
  int port = std::stoi(line.substr(at + 10));
  httplib::Client client("127.0.0.1", port);
  auto health = client.Get("/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  Json form = Json::parse(client
                              .Post("/Tessaro/Game/API/RegisterAPI.php",
                                    Form({{"method", "autoRegister"},
                                          {"identifier", "d"},
                                          {"signaturekey", SignatureFor("program-key")},
                                          {"uid", "0"}}),
                                    "application/x-www-form-urlencoded")
                              ->body);
  EXPECT_EQ(form["data"]["uid"], 1);
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace devserver
