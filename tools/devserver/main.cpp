// devserver: Tessaro's game server and asset server for development and small deployments.
//
//   devserver --port 8080 --db sqlite:/srv/tessaro/devserver.db
//   devserver --port 8080 --db postgresql://tessaro@db.local/tessaro --assets DIR --key-file F
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "tools/devserver/server.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

const char* kUsage =
    "usage: devserver [--port N] [--db URL] [--assets DIR] [--key-file F] [--game NAME] [--quiet]\n"
    "  --port N       port on 127.0.0.1 (0, the default: a free one, printed at start)\n"
    "  --db URL       sqlite:FILE (default: devserver.db in the server's data folder)\n"
    "                 or postgresql://user:password@host:port/database\n"
    "  --assets DIR   folder of platform folders with the manifest bundle and bundles\n"
    "                 (default: the data tree of the build this server belongs to)\n"
    "  --key-file F   file holding the signing key, alone or as \"signatureKey\" of a game\n"
    "                 settings file (default: the development settings of the build)\n"
    "  --game NAME    the game's folder in the API paths (default: Tessaro)\n"
    "  --quiet        no request log\n";

std::string DefaultDataFolder() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
    return std::string(x) + "/tessaro-devserver";
  if (const char* h = std::getenv("HOME"); h && *h)
    return std::string(h) + "/.local/share/tessaro-devserver";
  return "tessaro-devserver";
}

bool ReadKey(const std::string& file, std::string& key) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  key = ss.str();
  // A settings file of the game (JSON with "signatureKey") or a file holding the key alone.
  auto json = nlohmann::json::parse(key, nullptr, false);
  if (json.is_object()) {
    auto it = json.find("signatureKey");
    key = it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
  }
  while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();
  return !key.empty();
}

}  // namespace

int main(int argc, char** argv) {
  devserver::ServerOptions options;
  options.assetsDir = TESSARO_DATA_DIR "/StreamingAssets/AssetBundle";
  std::string db;
  std::string keyFile = TESSARO_DEV_KEY_FILE;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "devserver: " << a << " needs a value\n" << kUsage;
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--port") {
      std::string v = value();
      char* end = nullptr;
      long p = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end || p < 0 || p > 65535) {
        std::cerr << "devserver: --port takes 0 to 65535\n";
        return 2;
      }
      options.port = int(p);
    } else if (a == "--db") {
      db = value();
    } else if (a == "--assets") {
      options.assetsDir = value();
    } else if (a == "--key-file") {
      keyFile = value();
    } else if (a == "--game") {
      options.gameName = value();
    } else if (a == "--quiet") {
      quiet = true;
    } else if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else {
      std::cerr << "devserver: unknown option " << a << "\n" << kUsage;
      return 2;
    }
  }
  if (db.empty()) db = "sqlite:" + DefaultDataFolder() + "/devserver.db";
  if (!ReadKey(keyFile, options.signingKey)) {
    std::cerr << "devserver: cannot read a signing key from " << keyFile << "\n";
    return 1;
  }
  if (quiet) options.log = [](const std::string&) {};

  std::string error;
  auto storage = devserver::OpenStorage(db, error);
  if (!storage) {
    std::cerr << "devserver: " << error << "\n";
    return 1;
  }
  devserver::DevServer server(*storage, options);
  int port = server.Start();
  if (port < 0) {
    std::cerr << "devserver: cannot listen on 127.0.0.1:" << options.port << "\n";
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // Scripts read this line to learn the port.
  std::cout << "devserver: listening on http://127.0.0.1:" << port << " (" << storage->engineName()
            << ")" << std::endl;
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server.Stop();
  return 0;
}
