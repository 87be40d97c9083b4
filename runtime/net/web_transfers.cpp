/*
 * Runs web requests side by side on one libcurl multi handle, without making the game wait for the
 * network or for libcurl to load. Start queues a transfer, Begin configures its easy handle and
 * adds it to the multi handle, and Pump drives all of them, records outcomes through Finish and
 * drops them through Release. libcurl writes straight into the request's body and the Transfer's
 * buffers, so both must outlive the easy handle.
 */
#include "runtime/net/web_transfers.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

#include "engine/behaviour.h"
#include "runtime/core/shared_library.h"

namespace engine {

namespace {

WebTransfers* g_current = nullptr;

// libcurl, opened at the first request.
struct CurlApi {
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&::curl_multi_info_read) multi_info_read = nullptr;
  decltype(&::curl_multi_init) multi_init = nullptr;
  decltype(&::curl_multi_perform) multi_perform = nullptr;
  decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
  // True only when every symbol was found; none of the pointers may be called otherwise.
  bool ok = false;
};

const CurlApi& Curl() {
  // The first caller runs the whole load and any other caller blocks until it ends, which is why
  // the frame code asks CurlOpened before it calls Curl.
  static const CurlApi api = [] {
    // Never destroyed: the worker may still be opening it when the game exits.
    static rt::SharedLibrary& lib = *new rt::SharedLibrary("libcurl.so.4");
    CurlApi a;
    a.ok = lib.Bind(a.easy_cleanup, "curl_easy_cleanup") &&
           lib.Bind(a.easy_getinfo, "curl_easy_getinfo") &&
           lib.Bind(a.easy_init, "curl_easy_init") && lib.Bind(a.easy_setopt, "curl_easy_setopt") &&
           lib.Bind(a.easy_strerror, "curl_easy_strerror") &&
           lib.Bind(a.global_init, "curl_global_init") &&
           lib.Bind(a.multi_add_handle, "curl_multi_add_handle") &&
           lib.Bind(a.multi_cleanup, "curl_multi_cleanup") &&
           lib.Bind(a.multi_info_read, "curl_multi_info_read") &&
           lib.Bind(a.multi_init, "curl_multi_init") &&
           lib.Bind(a.multi_perform, "curl_multi_perform") &&
           lib.Bind(a.multi_remove_handle, "curl_multi_remove_handle") &&
           lib.Bind(a.slist_append, "curl_slist_append") &&
           lib.Bind(a.slist_free_all, "curl_slist_free_all");
    // Runs inside the static's initialiser, so it happens once and before any handle can be
    // created.
    if (a.ok) a.global_init(CURL_GLOBAL_DEFAULT);
    return a;
  }();
  return api;
}

// libcurl and its dozens of libraries take milliseconds to load and set up: that happens on a
// worker, started by the first request, while the frames go on. Requests sent meanwhile wait.
std::atomic<bool> g_curlWanted{false};
// Every call raises the flag, but only the first starts the worker; asking CurlOpened therefore
// also sets the loading off.
const std::shared_future<void>& CurlOpening() {
  g_curlWanted = true;
  static const std::shared_future<void> opening =
      std::async(std::launch::async, [] { Curl(); }).share();
  return opening;
}
bool CurlOpened() {
  return CurlOpening().wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// libcurl takes a return value other than the byte count it passed as a write error and ends the
// transfer.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// Keeps the last status line ("HTTP/1.1 404 Not Found"): after redirects, the final answer's.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  std::string_view line(data, size * count);
  if (line.substr(0, 5) == "HTTP/") {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    *static_cast<std::string*>(user) = std::string(line);
  }
  return size * count;
}

std::string ErrorText(CURLcode code, const char* detail) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return "Request timeout";
    case CURLE_COULDNT_CONNECT:
      return "Cannot connect to destination host";
    case CURLE_COULDNT_RESOLVE_HOST:
      return "Cannot resolve destination host";
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "Only http and https URLs are allowed";
    default:
      break;
  }
  // The error buffer starts empty, so when libcurl wrote no detail the general text for the code
  // is used.
  return detail && *detail ? detail : Curl().easy_strerror(code);
}

}  // namespace

// Held by unique_ptr so that its address stays put when the vector grows or shifts: libcurl keeps
// pointers to the Transfer, its status line and its error buffer.
struct WebTransfers::Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  // Keeps the request alive while libcurl writes into its body, even if the game drops its own
  // reference.
  std::shared_ptr<WebRequest> request;
  bool added = false;  // to the multi handle (not before libcurl is open)
  std::string statusLine;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

WebTransfers::WebTransfers() { g_current = this; }

// Each Abort erases one entry, so the loop ends; the easy handles must be gone before the multi
// handle is cleaned up.
WebTransfers::~WebTransfers() {
  while (!transfers_.empty()) Abort(*transfers_.back()->request, "Request aborted");
  if (multi_) Curl().multi_cleanup(static_cast<CURLM*>(multi_));
  if (g_current == this) g_current = nullptr;
}

WebTransfers* WebTransfers::current() { return g_current; }

// The flag is tested first, so a mere query does not start loading libcurl.
bool WebTransfers::httpLibraryOpen() { return g_curlWanted && CurlOpened(); }

// Only marks the request. A request that has a transfer must go through Release first, or its
// entry would stay in the list.
void WebTransfers::Fail(WebRequest& request, WebRequest::Result result, std::string error) {
  request.result_ = result;
  request.error_ = std::move(error);
  request.transfer_ = nullptr;
}

void WebTransfers::Start(const std::shared_ptr<WebRequest>& request) {
  auto t = std::make_unique<Transfer>();
  t->request = request;
  request->transfer_ = t.get();
  transfers_.push_back(std::move(t));
  // The first request sets libcurl opening; until it is open, transfers begin in Pump.
  if (CurlOpened()) Begin(transfers_.size() - 1);
}

bool WebTransfers::Begin(size_t index) {
  Transfer& t = *transfers_[index];
  WebRequest& request = *t.request;
  auto fail = [&](const char* why) {
    // The Transfer may hold the last reference, and Release destroys it; this copy keeps `request`
    // valid for the Fail that follows.
    std::shared_ptr<WebRequest> keep = t.request;
    Release(index);
    Fail(request, WebRequest::Result::ConnectionError, why);
    return false;
  };
  if (!Curl().ok) return fail("no HTTP library");
  if (!multi_) multi_ = Curl().multi_init();
  if (!multi_) return fail("out of transfers");
  t.easy = Curl().easy_init();
  if (!t.easy) return fail("out of transfers");
  CURL* e = t.easy;
  Curl().easy_setopt(e, CURLOPT_URL, request.url_.c_str());
  Curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  Curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  Curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  Curl().easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  // Keeps libcurl from using signals for timeouts, which do not mix well with a threaded process.
  Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(e, CURLOPT_USERAGENT, "Tessaro");
  Curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
  Curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  Curl().easy_setopt(e, CURLOPT_WRITEDATA, &request.body_);
  Curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  Curl().easy_setopt(e, CURLOPT_HEADERDATA, &t.statusLine);
  if (request.timeoutSeconds_ > 0)
    Curl().easy_setopt(e, CURLOPT_TIMEOUT, long(request.timeoutSeconds_));
  if (request.method_ == "POST") {
    Curl().easy_setopt(e, CURLOPT_POST, 1L);
    // The size must be set before COPYPOSTFIELDS, which copies that many bytes at once; without it
    // libcurl would stop at the first zero byte.
    Curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE, long(request.postBody_.size()));
    Curl().easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.postBody_.c_str());
    t.headers = Curl().slist_append(t.headers, "Content-Type: application/x-www-form-urlencoded");
  }
  for (const auto& [name, value] : request.headers_)
    t.headers = Curl().slist_append(t.headers, (name + ": " + value).c_str());
  // libcurl does not copy this list, so it is freed only in Release, after the easy handle.
  if (t.headers) Curl().easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
  // Lets Pump get back from a finished easy handle to its Transfer.
  Curl().easy_setopt(e, CURLOPT_PRIVATE, &t);
  if (Curl().multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
    Curl().easy_cleanup(e);
    // Cleared because fail calls Release, which would otherwise clean up the same handle twice.
    t.easy = nullptr;
    return fail("cannot start the request");
  }
  t.added = true;
  return true;
}

// The order matters: the handle leaves the multi handle before its cleanup, and the headers it
// points to go last. The erase destroys the Transfer and moves later entries down by one index.
void WebTransfers::Release(size_t index) {
  Transfer& t = *transfers_[index];
  if (t.added) Curl().multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
  if (t.easy) Curl().easy_cleanup(t.easy);
  if (t.headers) Curl().slist_free_all(t.headers);
  t.request->transfer_ = nullptr;
  transfers_.erase(transfers_.begin() + std::ptrdiff_t(index));
}

void WebTransfers::Abort(WebRequest& request, const char* why) {
  for (size_t i = 0; i < transfers_.size(); ++i)
    if (transfers_[i]->request.get() == &request) {
      // The caller's reference may come from the Transfer itself, as in the destructor, so the
      // request is held past Release.
      std::shared_ptr<WebRequest> keep = transfers_[i]->request;
      Release(i);
      Fail(request, WebRequest::Result::Aborted, why);
      return;
    }
}

// Only records the outcome; the easy handle must still exist, so Release comes afterwards. A
// transport error wins over the status code: a body cut off after a 200 is a ConnectionError,
// while a complete 404 answer is a ProtocolError with its status line as the error.
void WebTransfers::Finish(Transfer& t, int curlCode) {
  WebRequest& r = *t.request;
  long code = 0;
  Curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
  r.responseCode_ = code;
  if (curlCode != CURLE_OK) {
    r.result_ = WebRequest::Result::ConnectionError;
    r.error_ = ErrorText(CURLcode(curlCode), t.errorBuffer);
  } else if (code >= 400) {
    r.result_ = WebRequest::Result::ProtocolError;
    r.error_ = t.statusLine.empty() ? "HTTP error " + std::to_string(code) : t.statusLine;
  } else {
    r.result_ = WebRequest::Result::Success;
  }
}

void WebTransfers::Pump() {
  // Requests whose owner is gone die with it.
  for (size_t i = transfers_.size(); i-- > 0;) {
    // Going from the back keeps the indexes still to visit valid when Abort erases an entry.
    WebRequest& r = *transfers_[i]->request;
    if (r.hasOwner_ && !r.owner_) Abort(r, "Request aborted: its owner was destroyed");
  }
  // Comes after the owner check, so orphaned requests are dropped even while libcurl is still
  // loading.
  if (transfers_.empty() || !CurlOpened()) return;
  // A failed Begin erases its entry, so the index stays: if entry 1 of three fails, the former
  // entry 2 is now at 1 and is tried next.
  for (size_t i = 0; i < transfers_.size();)
    if (transfers_[i]->added || Begin(i)) ++i;
  // Any entry left has been added, which also means that multi_ exists.
  if (transfers_.empty()) return;
  auto* multi = static_cast<CURLM*>(multi_);
  int stillRunning = 0;
  Curl().multi_perform(multi, &stillRunning);
  int queued = 0;
  while (CURLMsg* msg = Curl().multi_info_read(multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    Curl().easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
    Finish(*t, msg->data.result);
    auto it = std::find_if(transfers_.begin(), transfers_.end(),
                           [&](const auto& p) { return p.get() == t; });
    // Removing the handle invalidates `msg`, so everything needed from it is read before this.
    Release(size_t(it - transfers_.begin()));
  }
  for (auto& t : transfers_) {
    if (!t->added) continue;
    curl_off_t length = -1;
    Curl().easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // libcurl reports -1 for an unknown length; expectedBytes_ is then left as it was.
    if (length > 0) t->request->expectedBytes_ = uint64_t(length);
  }
}

}  // namespace engine
