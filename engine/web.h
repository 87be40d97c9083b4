// engine/web.h: HTTP requests (GET and url-encoded form POST), awaitable from routines.
//
//   engine::Routine Fetch(std::string url) {
//     auto req = engine::WebRequest::Get(url, this);    // owned by this behaviour
//     co_await req->Send();
//     if (req->result() == engine::WebRequest::Result::Success) Use(req->text());
//     else engine::Log::Warning(req->error());
//   }
//
// Rules:
// - Only http:// and https:// URLs are sent; any other URL fails at Send() with a clear error
//   (redirects are followed only to http and https too).
// - Requests run inside the frame loop (no thread per request): they advance once a frame before
//   routines resume, so a routine sees a finished request in the frame it finished.
// - A request given an owner dies with it: when the owner behaviour is destroyed the request is
//   aborted and no more work is done for it.
// - Success: the transfer completed and the status is below 400. A status of 400 or more is
//   `ProtocolError` (the body is still kept); no answer, refusal, time-out or a bad URL is
//   `ConnectionError`; Abort() is `Aborted`. `error()` says what went wrong, "" on success.
// - Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {

class Behaviour;

// Fields of a form POST, sent url-encoded in the order they were added.
class WebForm {
 public:
  void AddField(std::string name, std::string value);
  void AddField(std::string name, int64_t value);  // sent as its decimal text
  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
  // "a=1&b=x%20y": names and values percent-encoded.
  std::string Encode() const;

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

class WebRequest : public AsyncOperation, public std::enable_shared_from_this<WebRequest> {
 public:
  enum class Result { InProgress, Success, ConnectionError, ProtocolError, Aborted };

  static std::shared_ptr<WebRequest> Get(std::string url, Behaviour* owner = nullptr);
  static std::shared_ptr<WebRequest> Post(std::string url, WebForm form,
                                          Behaviour* owner = nullptr);
  ~WebRequest() override;

  // Seconds for the whole request; 0 (the default) waits as long as it takes. Set before Send().
  void SetTimeout(int seconds) { timeoutSeconds_ = seconds; }
  int timeout() const { return timeoutSeconds_; }
  void SetRequestHeader(std::string name, std::string value);

  // Starts the request and returns it, so a routine can write `co_await req->Send();`.
  // A second call does nothing.
  std::shared_ptr<WebRequest> Send();
  // Stops the request now; it is done with result Aborted. Nothing when already done.
  void Abort();

  const std::string& url() const { return url_; }
  const std::string& method() const { return method_; }
  bool isDone() const override { return result_ != Result::InProgress; }
  float progress() const override { return downloadProgress(); }
  // Fraction of the body received, 0..1 (0 until the size is known; 1 once done).
  float downloadProgress() const;
  Result result() const { return result_; }
  bool succeeded() const { return result_ == Result::Success; }
  long responseCode() const { return responseCode_; }  // 0 when no answer came
  const std::string& error() const { return error_; }
  const std::string& text() const { return body_; }   // the body as text
  const std::string& bytes() const { return body_; }  // the same body as raw bytes
  uint64_t downloadedBytes() const { return body_.size(); }

 private:
  friend class WebTransfers;
  WebRequest(std::string method, std::string url, Behaviour* owner);

  std::string method_;
  std::string url_;
  std::string postBody_;
  std::vector<std::pair<std::string, std::string>> headers_;
  Ref<Behaviour> owner_;
  bool hasOwner_ = false;
  bool sent_ = false;
  int timeoutSeconds_ = 0;
  Result result_ = Result::InProgress;
  long responseCode_ = 0;
  std::string error_;
  std::string body_;
  uint64_t expectedBytes_ = 0;  // from the answer's headers, 0 while unknown
  void* transfer_ = nullptr;    // the running transfer, owned by the net module
};

}  // namespace engine
