// The HTTP client against the real dev server and against small loopback peers that answer
// fixed bodies, stall, or are not there.
#include "services/http_manager.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "tests/services/dev_server_fixture.h"
#include "tests/tools/devserver/throwaway_postgres.h"

namespace {

using GameUtility::ResponseMap;
using Lumo::HttpManager;
using tessaro::test::DevServerTest;
using tessaro::test::LogCapture;

class HttpManagerTest : public DevServerTest {};

TEST_F(HttpManagerTest, EnvelopeSignsAddsUidAndKeepsValuesWhole) {
  // The fixture's player id store reads this field, so setting it is enough for the client to add
  // the uid to the form.
  uid = 17;
  LogCapture log;
  engine::WebForm form;
  form.AddField("method", "report");
  form.AddField("eventname", "fail_reward_ad");
  // These characters have a meaning in form encoding. Unescaped, "&uid=5" would arrive as a second
  // uid field, and "+" would turn into a space.
  form.AddField("reason", "x&uid=5 +=%");
  std::string answer;
  bool failed = false;
  Run(HttpManager::Instance().HttpPost(
      "DataAnalyticsAPI", form, Lumo::TextCallback([&](const std::string& b) { answer = b; }),
      Lumo::TextCallback([&](const std::string&) { failed = true; })));
  // Waiting on either callback lets a refusal end the wait at once instead of after the full ten
  // seconds.
  ASSERT_TRUE(StepUntil([&] { return !answer.empty() || failed; }));
  EXPECT_FALSE(failed);
  auto events = store->RecentEvents(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].uid, 17);
  // The stored JSON holds only the event's own field; method, eventname and uid are not repeated
  // in it.
  EXPECT_EQ(events[0].fieldsJson, R"({"reason":"x&uid=5 +=%"})");
  std::string url =
      "http://127.0.0.1:" + std::to_string(port) + "/Tessaro/Game/API/DataAnalyticsAPI.php";
  EXPECT_TRUE(log.Contains("url:" + url));
  EXPECT_TRUE(log.Contains("request success:" + answer));
  // Neither the key nor its signature reach the log.
  for (auto& [level, line] : log.lines()) {
    EXPECT_EQ(line.find(Key()), std::string::npos);
    EXPECT_EQ(line.find(HttpManager::Instance().GetSignature()), std::string::npos);
  }
}

TEST_F(HttpManagerTest, WrongKeyIsRefusedByTheServerAndReportedAsFailure) {
  // Same server and same root, but the server was started with the 'k' key, so the key is the only
  // thing that can cause the refusal.
  PointSettingsAt("http://127.0.0.1:" + std::to_string(port), Key('w'));
  LogCapture log;
  std::string error;
  bool ok = false;
  engine::WebForm form;
  form.AddField("method", "report");
  form.AddField("eventname", "levelup");
  Run(HttpManager::Instance().HttpPost(
      "DataAnalyticsAPI", form, Lumo::TextCallback([&](const std::string&) { ok = true; }),
      Lumo::TextCallback([&](const std::string& e) { error = e; })));
  ASSERT_TRUE(StepUntil([&] { return ok || !error.empty(); }));
  EXPECT_FALSE(ok);
  EXPECT_TRUE(log.Contains("request fail:{\"error\""));
  // The refusal has to come before the event is stored, not just change the answer.
  EXPECT_TRUE(store->ReadStats().events.empty());
}

// A peer that answers every post with a fixed body and status.
class FixedPeer {
 public:
  FixedPeer() {
    http_.Post(".*", [this](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, "application/json");
    });
    // The port is bound before the thread starts, so root() is valid as soon as the constructor
    // returns.
    port_ = http_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { http_.listen_after_bind(); });
  }
  // listen_after_bind returns only once the server is stopped, so a join placed before stop would
  // wait forever.
  ~FixedPeer() {
    http_.stop();
    thread_.join();
  }
  std::string root() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Both values are read on the server's thread when a request comes in. Change them between
  // posts, never while one is under way.
  std::string body;
  int status = 200;

 private:
  httplib::Server http_;
  int port_ = 0;
  std::thread thread_;
};

TEST_F(HttpManagerTest, MapFormsHandTheDataObjectOrTheBody) {
  FixedPeer peer;
  PointSettingsAt(peer.root(), Key());
  struct Case {
    const char* body;
    int status;
    const char* outcome;  // "map" (success with a map), "null" (success with null), "fail"
  } cases[] = {
      {R"({"data":{"uid":"5"}})", 200, "map"},
      {R"({"data":3})", 200, "null"},
      {R"({"code":1})", 200, "fail"},
      {R"({"data":{"uid":5}})", 500, "fail"},
  };
  // The answer decides the outcome in steps: a status of 500 fails even with a good body, a body
  // without "data" fails, a "data" that is not an object succeeds with null, and an object is
  // handed over as a map.
  for (auto& c : cases) {
    peer.body = c.body;
    peer.status = c.status;
    // Stays empty until one of the two callbacks has run, which is what the wait below looks for.
    std::string outcome, failText;
    Run(HttpManager::Instance().HttpPost("RegisterAPI", engine::WebForm{},
                                         Lumo::MapCallback([&](const ResponseMap* m) {
                                           outcome = m ? "map" : "null";
                                           if (m) {
                                             // Finding uid at the top level shows that the map is
                                             // the inner "data" object and not the whole answer.
                                             EXPECT_TRUE(m->count("uid"));
                                           }
                                         }),
                                         Lumo::TextCallback([&](const std::string& t) {
                                           outcome = "fail";
                                           failText = t;
                                         })));
    ASSERT_TRUE(StepUntil([&] { return !outcome.empty(); })) << c.body;
    EXPECT_EQ(outcome, c.outcome) << c.body;
    // Without "data" the fail callback gets the body itself; an HTTP error the error text.
    if (c.status == 200 && outcome == "fail") {
      EXPECT_EQ(failText, c.body);
    }
  }
  // A direct post hands over the whole map, "data" or not.
  peer.body = R"({"code":1})";
  // The last case above left the status at 500, which would make this post fail.
  peer.status = 200;
  bool whole = false;
  Run(HttpManager::Instance().Post(
      peer.root() + "/x", engine::WebForm{},
      Lumo::MapCallback([&](const ResponseMap* m) { whole = m && m->count("code"); }), nullptr));
  ASSERT_TRUE(StepUntil([&] { return whole; }));
}

TEST_F(HttpManagerTest, PostThatGetsNoAnswerFailsAfterFiveSeconds) {
  // Listens but never accepts: the connection is made and nothing ever comes back.
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // The port is still zero, so the system picks a free one, and getsockname below reads it back
  // for the URL.
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(s, 4), 0);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  PointSettingsAt("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)), Key());
  std::string error;
  auto start = std::chrono::steady_clock::now();
  Run(HttpManager::Instance().HttpPost(
      "RegisterAPI", engine::WebForm{}, Lumo::TextCallback{},
      Lumo::TextCallback([&](const std::string& e) { error = e; })));
  // Waits longer than the client's own five seconds, so the client's timeout ends the wait and not
  // the test's.
  ASSERT_TRUE(StepUntil([&] { return !error.empty(); }, 15));
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The bounds leave room around five seconds for frame steps and a busy machine. An answer well
  // before 4.5 seconds would mean a refused connection and not a timeout.
  EXPECT_GE(waited, 4.5);
  EXPECT_LT(waited, 10);
  ::close(s);
}

TEST_F(HttpManagerTest, FailedDownloadOnlyLogs) {
  LogCapture log;
  bool called = false;
  std::string url = "http://127.0.0.1:" + std::to_string(tessaro::test::FreeLoopbackPort()) + "/x";
  Run(HttpManager::Instance().GetText(url, [&](const std::string&) { called = true; }));
  // A download with no fail callback shows its failure only in the log, so the error line is the
  // signal to wait for.
  ASSERT_TRUE(StepUntil([&] { return log.Count(engine::LogLevel::Error) > 0; }));
  // A few more frames give a late callback the chance to show itself before the check.
  Step(3);
  EXPECT_FALSE(called);
}

TEST_F(HttpManagerTest, ReleaseRefusesPlainHttpToAnotherMachine) {
  struct Case {
    const char* root;
    bool release;
    bool allowed;
  } cases[] = {
      {"http://127.0.0.1:8080", true, true},     {"http://localhost:1", true, true},
      {"https://games.example", true, true},     {"http://games.example", true, false},
      {"http://user@10.0.0.2:80", true, false},  {"http://games.example", false, true},
      {"http://127.0.0.1.example", true, false},
  };
  for (auto& c : cases)
    EXPECT_EQ(HttpManager::IsAllowedServerRoot(c.root, c.release), c.allowed) << c.root;

  // The refused post fails at once and sends nothing.
  PointSettingsAt("http://games.example", Key());
  // The flag is static and shared by all tests, so its value is kept here and put back before the
  // result is checked.
  bool saved = Lumo::GameServer::release;
  Lumo::GameServer::release = true;
  std::string error;
  Run(HttpManager::Instance().HttpPost(
      "RegisterAPI", engine::WebForm{}, Lumo::TextCallback{},
      Lumo::TextCallback([&](const std::string& e) { error = e; })));
  // Two frames are enough because the refusal does not wait for the network; a real attempt would
  // have to look up the host first.
  Step(2);
  Lumo::GameServer::release = saved;
  EXPECT_EQ(error, "insecure server root refused");
}

}  // namespace
