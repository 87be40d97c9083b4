// runtime/net/web_transfers.h: the running web requests on one libcurl multi handle, moved on
// once a frame by the net module.
#pragma once

#include <memory>
#include <vector>

#include "engine/web.h"

namespace engine {

class WebTransfers {
 public:
  WebTransfers();
  ~WebTransfers();  // aborts what still runs
  static WebTransfers* current();

  void Start(const std::shared_ptr<WebRequest>& request);
  void Abort(WebRequest& request, const char* why);
  // Moves every transfer on without blocking and finishes those that are done.
  void Pump();
  size_t running() const { return transfers_.size(); }
  // Whether libcurl is open (it opens on a worker after the first request).
  static bool httpLibraryOpen();

  static void Fail(WebRequest& request, WebRequest::Result result, std::string error);

 private:
  struct Transfer;
  // Hands the transfer to libcurl; false (and the request failed and gone) when it cannot.
  bool Begin(size_t index);
  void Finish(Transfer& t, int curlCode);
  void Release(size_t index);

  void* multi_ = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace engine
