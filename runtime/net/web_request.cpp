/*
 * Builds GET and POST requests and lets each be sent once, either handing it to the current
 * WebTransfers or failing it on the spot. Send checks the scheme first, then the owner, then
 * whether an engine is running. A refusal ends up as a result and error on the request itself, so
 * callers handle it like a network failure.
 */
#include <algorithm>

#include "engine/behaviour.h"
#include "engine/web.h"
#include "runtime/net/web_transfers.h"

namespace engine {

namespace {
std::string SchemeOf(const std::string& url) {
  size_t colon = url.find("://");
  if (colon == std::string::npos) return {};
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return scheme;
}
}  // namespace

// hasOwner_ keeps the fact that an owner was given, because an empty owner_ alone could not tell
// "never had one" from "destroyed since".
WebRequest::WebRequest(std::string method, std::string url, Behaviour* owner)
    : method_(std::move(method)),
      url_(std::move(url)),
      owner_(owner),
      hasOwner_(owner != nullptr) {}

WebRequest::~WebRequest() = default;

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, Behaviour* owner) {
  return std::shared_ptr<WebRequest>(new WebRequest("GET", std::move(url), owner));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, WebForm form, Behaviour* owner) {
  std::shared_ptr<WebRequest> r(new WebRequest("POST", std::move(url), owner));
  r->postBody_ = form.Encode();
  return r;
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
  headers_.emplace_back(std::move(name), std::move(value));
}

std::shared_ptr<WebRequest> WebRequest::Send() {
  auto self = shared_from_this();
  // A second Send returns the same request without starting another transfer.
  if (sent_) return self;
  sent_ = true;
  std::string scheme = SchemeOf(url_);
  if (scheme != "http" && scheme != "https") {
    WebTransfers::Fail(*this, Result::ConnectionError,
                       "Only http and https URLs are allowed: '" + url_ + "'");
  } else if (hasOwner_ && !owner_) {
    WebTransfers::Fail(*this, Result::Aborted, "Request aborted: its owner was destroyed");
  } else if (WebTransfers* transfers = WebTransfers::current()) {
    transfers->Start(self);
  } else {
    WebTransfers::Fail(*this, Result::ConnectionError, "web requests need a running engine");
  }
  return self;
}

void WebRequest::Abort() {
  if (isDone()) return;
  if (WebTransfers* transfers = WebTransfers::current(); transfers && transfer_)
    transfers->Abort(*this, "Request aborted");
  else
    WebTransfers::Fail(*this, Result::Aborted, "Request aborted");
}

float WebRequest::downloadProgress() const {
  if (isDone()) return 1.0f;
  // Zero means no length has been reported, so progress stays at 0 until the request is done.
  if (expectedBytes_ == 0) return 0.0f;
  return std::min(1.0f, float(double(body_.size()) / double(expectedBytes_)));
}

}  // namespace engine
