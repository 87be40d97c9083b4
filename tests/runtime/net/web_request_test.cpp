/*
 * Sends requests to an HTTP server on the loopback interface and checks their result, status,
 * body, error text and progress. The server listens on a thread of its own while the test steps
 * engine frames until the request is done or a time limit passes. Its handlers share the last
 * posted form and a release flag with the test, guarded by one mutex. Teardown has to release a
 * waiting handler before it stops the server and joins the thread.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "engine/behaviour.h"
#include "engine/node.h"
#include "engine/web.h"
#include "runtime/net/web_transfers.h"
#include "tests/runtime/net/step_until.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::WebForm;
using engine::WebRequest;
using Result = engine::WebRequest::Result;

// A loopback server for the whole suite's tests; "/slow" holds its answer until released.
class WebRequestTest : public tessaro::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello world", "text/plain");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("nope", "text/plain");
    });
    // Runs on a server thread, hence the lock. The body is kept as it was sent and the name as the
    // server decoded it, so both sides of the encoding can be checked.
    server_.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      lastBody_ = req.body;
      lastType_ = req.get_header_value("Content-Type");
      lastName_ = req.get_param_value("name");
      res.set_content("posted", "text/plain");
    });
    server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      // 4 MiB, enough for the download to be spread over several frames.
      res.set_content(std::string(4 << 20, 'b'), "application/octet-stream");
    });
    server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/hostname");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      // Waiting gives up the mutex, so other handlers and TearDown can take it. The five seconds
      // let the handler end even if it is never released.
      release_.wait_for(lock, std::chrono::seconds(5), [this] { return released_; });
      res.set_content("late", "text/plain");
    });
    // The system picks a free port, so runs side by side do not collide. Binding comes before the
    // thread starts, so the port is known by the time a test builds a URL.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void TearDown() override {
    {
      std::lock_guard lock(mutex_);
      // Set under the mutex, so a handler that has just checked the flag cannot miss the
      // notification and sleep on.
      released_ = true;
    }
    release_.notify_all();
    EngineTest::TearDown();  // aborts what still runs
    // Makes listen_after_bind return; without it the join would not end.
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Steps frames until the request is done. False means that it was still running after
  // StepUntil's ten seconds.
  bool Finish(const std::shared_ptr<WebRequest>& r) {
    return tessaro::test::StepUntil([this] { Step(); }, [&] { return r->isDone(); });
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable release_;
  bool released_ = false;
  std::string lastBody_, lastType_, lastName_;
};

TEST_F(WebRequestTest, GetAnswersBodyAndCode) {
  auto r = WebRequest::Get(Url("/hello"))->Send();
  // Even a loopback answer is only seen in a later frame, not within Send.
  EXPECT_FALSE(r->isDone());
  ASSERT_TRUE(Finish(r));
  EXPECT_EQ(r->result(), Result::Success);
  EXPECT_EQ(r->responseCode(), 200);
  EXPECT_EQ(r->text(), "hello world");
  EXPECT_EQ(r->error(), "");
  EXPECT_FLOAT_EQ(r->downloadProgress(), 1.0f);
}

// The first request sets libcurl opening on a worker: Send answers at once and the frames go on,
// and what was sent meanwhile is sent (or stays aborted) once the library is there. In a fresh
// process of its own, where nothing has opened libcurl yet.
TEST_F(WebRequestTest, TheFirstRequestDoesNotWaitForTheHttpLibrary) {
  // This style starts the test program again for the child and runs SetUp there too, so the child
  // has its own server and thread. A plain fork would carry over only the calling thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // An EXPECT that failed in the child would not reach the parent, so the child gives the number
  // of its first failed check as its exit code and prints it as well.
  EXPECT_EXIT(
      {
        const bool openBefore = engine::WebTransfers::httpLibraryOpen();
        auto first = WebRequest::Get(Url("/hello"))->Send();
        auto dropped = WebRequest::Get(Url("/hello"))->Send();
        const bool openAfterSend = engine::WebTransfers::httpLibraryOpen();
        dropped->Abort();
        const bool finished = Finish(first);
        int fault = openBefore                             ? 1
                    : openAfterSend                        ? 2
                    : !finished                            ? 3
                    : first->text() != "hello world"       ? 4
                    : dropped->result() != Result::Aborted ? 5
                                                           : 0;
        std::fprintf(stderr, "fault %d\n", fault);
        _exit(fault);  // the server's thread is still running: no exit handlers
      },
      testing::ExitedWithCode(0), "fault 0");
}

TEST_F(WebRequestTest, ErrorStatusKeepsTheBodyAndSaysWhy) {
  auto r = WebRequest::Get(Url("/missing"))->Send();
  ASSERT_TRUE(Finish(r));
  // The exchange itself worked, so status and body are kept, unlike a connection error such as the
  // timeout, where the code stays 0.
  EXPECT_EQ(r->result(), Result::ProtocolError);
  EXPECT_EQ(r->responseCode(), 404);
  EXPECT_EQ(r->text(), "nope");
  EXPECT_NE(r->error().find("404"), std::string::npos) << r->error();
}

TEST_F(WebRequestTest, PostSendsFieldsUrlEncodedInOrder) {
  WebForm form;
  form.AddField("name", "a b&c=d");
  form.AddField("uid", int64_t{42});
  form.AddField("zh", "中文");
  form.AddField("uid", int64_t{-7});  // a repeated name is sent again
  auto r = WebRequest::Post(Url("/form"), form)->Send();
  ASSERT_TRUE(Finish(r));
  EXPECT_EQ(r->result(), Result::Success);
  EXPECT_EQ(r->text(), "posted");
  // The handler wrote these fields on a server thread.
  std::lock_guard lock(mutex_);
  // A space becomes %20, not a plus sign, and the & and = inside the value are escaped so that
  // they cannot split it into more fields. The Chinese text goes out as its six UTF-8 bytes, and
  // both uid fields keep their places.
  EXPECT_EQ(lastBody_, "name=a%20b%26c%3Dd&uid=42&zh=%E4%B8%AD%E6%96%87&uid=-7");
  EXPECT_EQ(lastType_, "application/x-www-form-urlencoded");
  EXPECT_EQ(lastName_, "a b&c=d");
}

TEST_F(WebRequestTest, TimeOutFails) {
  auto r = WebRequest::Get(Url("/slow"));
  // Has to run out before the handler's five-second wait does, or the late answer would count as a
  // success.
  r->SetTimeout(1);
  r->Send();
  ASSERT_TRUE(Finish(r));
  EXPECT_EQ(r->result(), Result::ConnectionError);
  EXPECT_EQ(r->error(), "Request timeout");
  EXPECT_EQ(r->responseCode(), 0);
}

TEST_F(WebRequestTest, RefusedConnectionFails) {
  // A port that was just free: nothing listens there.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, so bind picks a free one; getsockname reads it back and close gives it up
  // again.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), len), 0);
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  int port = ntohs(addr.sin_port);
  close(fd);
  auto r = WebRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/x")->Send();
  ASSERT_TRUE(Finish(r));
  EXPECT_EQ(r->result(), Result::ConnectionError);
  EXPECT_EQ(r->error(), "Cannot connect to destination host");
}

TEST_F(WebRequestTest, OnlyHttpAndHttpsAreSent) {
  // One entry is an address with no scheme at all: it is refused as well, not completed to http.
  const char* urls[] = {
      "file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "127.0.0.1/hello", "",
      "javascript:alert(1)"};
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    auto r = WebRequest::Get(url)->Send();
    ASSERT_TRUE(r->isDone());  // refused at once
    EXPECT_EQ(r->result(), Result::ConnectionError);
    EXPECT_NE(r->error().find("Only http and https"), std::string::npos) << r->error();
  }
  // Nor is a redirect to another scheme followed.
  auto r = WebRequest::Get(Url("/to-file"))->Send();
  ASSERT_TRUE(Finish(r));
  EXPECT_NE(r->result(), Result::Success);
  // The request ends with the redirect's own status, since its target was not fetched.
  EXPECT_EQ(r->responseCode(), 302);
}

TEST_F(WebRequestTest, AbortEndsTheRequestAtOnce) {
  auto r = WebRequest::Get(Url("/slow"))->Send();
  // Gives the request a few frames to get under way. The handler is still holding its answer, so
  // the abort meets a running request.
  Step(3);
  r->Abort();
  EXPECT_TRUE(r->isDone());
  EXPECT_EQ(r->result(), Result::Aborted);
  Step(3);  // nothing more happens to it
  EXPECT_EQ(r->result(), Result::Aborted);
  EXPECT_EQ(r->text(), "");
}

TEST_F(WebRequestTest, ProgressGrowsToOne) {
  auto r = WebRequest::Get(Url("/big"))->Send();
  std::vector<float> seen;
  ASSERT_TRUE(tessaro::test::StepUntil(
      [&] {
        Step();
        // Sampled after each frame, including the one in which the request finishes, so the last
        // value has to be 1.
        seen.push_back(r->downloadProgress());
      },
      [&] { return r->isDone(); }));
  EXPECT_EQ(r->result(), Result::Success);
  EXPECT_EQ(r->bytes().size(), size_t(4 << 20));
  ASSERT_FALSE(seen.empty());
  // Equal neighbours count as sorted, so a frame in which no data came in is allowed.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_FLOAT_EQ(seen.back(), 1.0f);
  for (float p : seen) EXPECT_TRUE(p >= 0.0f && p <= 1.0f) << p;
}

// Sends one request as soon as it starts and notes when its routine goes on. The url has to be set
// before the first frame, as Start reads it then. The request is kept in a field so that a test
// can watch it from outside.
struct Fetcher : engine::Behaviour {
  std::string url;
  std::shared_ptr<WebRequest> request;
  bool resumed = false;
  engine::Routine Fetch() {
    // Passing this ties the request to the behaviour's life.
    request = WebRequest::Get(url, this);
    co_await request->Send();
    resumed = true;
  }
  void Start() override { StartRoutine(Fetch()); }
};

TEST_F(WebRequestTest, RoutineResumesInTheFrameTheRequestFinishes) {
  auto* f = engine::Node::Create("fetcher")->AddBehaviour<Fetcher>();
  f->url = Url("/hello");
  // Runs Start, which creates the request.
  Step();
  ASSERT_TRUE(f->request);
  bool sameFrame = true;
  ASSERT_TRUE(tessaro::test::StepUntil(
      [&] {
        Step();
        // Looks at the end of each frame: a finished request whose routine has not gone on yet
        // would mean a resume one frame late.
        if (f->request->isDone() && !f->resumed) sameFrame = false;
      },
      [&] { return f->resumed; }));
  EXPECT_TRUE(sameFrame);
  EXPECT_EQ(f->request->text(), "hello world");
}

TEST_F(WebRequestTest, RequestDiesWithItsOwner) {
  auto* f = engine::Node::Create("fetcher")->AddBehaviour<Fetcher>();
  f->url = Url("/slow");
  Step();
  // The test's own share of the request, since the behaviour and its field are gone after the node
  // is destroyed.
  std::shared_ptr<WebRequest> r = f->request;
  ASSERT_TRUE(r);
  engine::Destroy(f->node());
  Step(2);
  EXPECT_TRUE(r->isDone());
  EXPECT_EQ(r->result(), Result::Aborted);
  // A request made for an owner that is gone by the time it is sent never starts.
  auto* other = engine::Node::Create("other")->AddBehaviour<Fetcher>();
  // Made while the owner is alive but not sent. Send notices the dead owner and gives the aborted
  // result at once, with no frame in between.
  auto late = WebRequest::Get(Url("/hello"), other);
  engine::Destroy(other->node());
  Step();
  EXPECT_EQ(late->Send()->result(), Result::Aborted);
}

}  // namespace
