// tools/devserver/server.h: the game server and the asset server in one HTTP server.
//
//   devserver::DevServer server(*storage, {.signingKey = key, .assetsDir = dir});
//   int port = server.Start();  // 127.0.0.1, port 0: the OS picks one
//   ...
//   server.Stop();
//
// Endpoints (every answer but a bundle is JSON; errors are {"error": "..."}):
//   POST /{game}/Game/API/RegisterAPI.php      method=autoRegister: {"data":{"uid":N}}
//   POST /{game}/Game/API/DataAnalyticsAPI.php method=report: stores the event, {"data":{}}
//   GET  /AssetBundle/<platform>/<name>        the manifest bundle and the bundles
//   GET  /stats   {"players":N,"events":{"levelup":N,...}}
//   GET  /events?limit=N   the newest events with their fields
//   GET  /health  {"status":"ok","storage":"sqlite"} (503 when the database does not answer)
//
// Rules:
// - Game-server posts carry "signaturekey"; a missing or wrong one is 403 and nothing is stored.
// - Malformed forms are 400 with a message; client values reach the database only as bound
//   parameters. Form contents and the signing key never reach the log.
// - Asset names are relative paths of [A-Za-z0-9._-] segments without "." or "..".
// - Listens on 127.0.0.1 only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/devserver/storage.h"

namespace devserver {

struct ServerOptions {
  int port = 0;                      // 0: the OS picks a free one
  std::string gameName = "Tessaro";  // the game's folder in the API paths
  std::string signingKey;            // the shared key; posts are signed with MD5(upper-case key)
  std::string assetsDir;             // holds one folder per platform; "" serves no bundles
  int threads = 128;  // connections served at once (an open keep-alive connection holds one)
  // Where request lines go (method, path, status; never a body). Null: standard error.
  std::function<void(const std::string&)> log;
};

class DevServer {
 public:
  DevServer(Storage& storage, ServerOptions options);
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // Binds 127.0.0.1 and serves on a background thread. The port, or -1 when binding failed.
  int Start();
  // Stops serving and waits for the thread. Safe to call twice.
  void Stop();
  // Blocks until Stop() (from another thread or a signal handler's flag).
  void Wait();
  int port() const { return port_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = -1;
};

using FormFields = std::vector<std::pair<std::string, std::string>>;
// The fields of an application/x-www-form-urlencoded body, in order ("+" is a space);
// nullopt when a field has no "=" or an escape is broken.
std::optional<FormFields> ParseForm(std::string_view body);
// True for a relative path of [A-Za-z0-9._-] segments, none of them "." or "..".
bool IsSafeRelativePath(std::string_view path);
// The signature every client sends: MD5 of the upper-cased key, 32 upper-case hex digits.
std::string SignatureFor(std::string_view key);

}  // namespace devserver
