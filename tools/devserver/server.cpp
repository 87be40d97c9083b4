#include "tools/devserver/server.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/md5.h"

namespace devserver {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

constexpr size_t kMaxBody = 64 * 1024;
constexpr size_t kMaxFields = 64;
constexpr size_t kMaxValue = 1024;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> Decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      if (i + 2 >= s.size()) return std::nullopt;
      int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += char(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Compares without stopping at the first difference, so the answer time says nothing about how
// much of a guessed signature was right.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= unsigned(a[i] ^ b[i]);
  return diff == 0;
}

void Answer(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

void Fail(httplib::Response& res, int status, std::string message) {
  Answer(res, status, Json{{"error", std::move(message)}});
}

// A form's fields by name: the envelope's own ("method", "signaturekey", "uid"...) are taken from
// their last occurrence, since the client appends its envelope after the caller's fields.
const std::string* Last(const FormFields& f, std::string_view name) {
  for (auto it = f.rbegin(); it != f.rend(); ++it)
    if (it->first == name) return &it->second;
  return nullptr;
}

bool IsEventName(const std::string& s) {
  return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_';
  });
}

std::optional<int64_t> ParseUid(const std::string& s) {
  if (s.empty() || s.size() > 10) return std::nullopt;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > 0x7fffffff) return std::nullopt;
  return v;
}

const char* ContentTypeOf(const fs::path& p) {
  return p.extension() == ".json" ? "application/json" : "application/octet-stream";
}

}  // namespace

std::optional<FormFields> ParseForm(std::string_view body) {
  FormFields out;
  if (body.empty()) return out;
  size_t start = 0;
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view pair = body.substr(start, end - start);
    size_t eq = pair.find('=');
    if (eq == std::string_view::npos || eq == 0) return std::nullopt;
    auto name = Decode(pair.substr(0, eq));
    auto value = Decode(pair.substr(eq + 1));
    if (!name || !value) return std::nullopt;
    out.emplace_back(std::move(*name), std::move(*value));
    start = end + 1;
  }
  return out;
}

bool IsSafeRelativePath(std::string_view path) {
  if (path.empty() || path.size() > 256) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view seg = path.substr(start, end - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    for (char c : seg)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
        return false;
    start = end + 1;
  }
  return true;
}

std::string SignatureFor(std::string_view key) {
  std::string upper(key);
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  return engine::Md5Hex(upper);
}

struct DevServer::Impl {
  Storage& storage;
  ServerOptions options;
  std::string signature;
  httplib::Server http;
  std::thread thread;
  std::atomic<bool> listenEnded{false};
  std::mutex logMutex;

  Impl(Storage& s, ServerOptions o)
      : storage(s), options(std::move(o)), signature(SignatureFor(options.signingKey)) {}

  void Log(const std::string& line) {
    if (options.log) {
      options.log(line);
      return;
    }
    std::lock_guard lock(logMutex);
    std::cerr << "devserver: " << line << "\n";
  }

  // Reads and checks a game-server form; answers the error itself and returns nullopt when bad.
  std::optional<FormFields> SignedForm(const httplib::Request& req, httplib::Response& res) {
    auto form = ParseForm(req.body);
    if (!form) {
      Fail(res, 400, "the form is not url-encoded");
      return std::nullopt;
    }
    if (form->size() > kMaxFields) {
      Fail(res, 400, "the form has too many fields");
      return std::nullopt;
    }
    for (auto& [name, value] : *form) {
      if (name.size() > 64 || value.size() > kMaxValue) {
        Fail(res, 400, "a field is too long");
        return std::nullopt;
      }
      if (name.find('\0') != std::string::npos || value.find('\0') != std::string::npos) {
        Fail(res, 400, "a field holds a NUL character");
        return std::nullopt;
      }
    }
    const std::string* sig = Last(*form, "signaturekey");
    if (!sig || !SameText(*sig, signature)) {
      Fail(res, 403, "the signature is missing or wrong");
      return std::nullopt;
    }
    return form;
  }

  void HandleApi(const httplib::Request& req, httplib::Response& res) {
    if (req.matches[1] != options.gameName) return Fail(res, 404, "no such game");
    std::string endpoint = req.matches[2];
    if (endpoint != "RegisterAPI" && endpoint != "DataAnalyticsAPI")
      return Fail(res, 404, "no such endpoint");
    auto form = SignedForm(req, res);
    if (!form) return;
    const std::string* method = Last(*form, "method");
    const std::string* uidText = Last(*form, "uid");
    std::optional<int64_t> uid = uidText ? ParseUid(*uidText) : std::nullopt;
    if (!uid) return Fail(res, 400, "uid must be a whole number from 0 to 2147483647");

    if (endpoint == "RegisterAPI") {
      if (!method || *method != "autoRegister")
        return Fail(res, 400, "RegisterAPI knows the method autoRegister only");
      auto field = [&](const char* name) {
        const std::string* v = Last(*form, name);
        return v ? *v : std::string();
      };
      Registration d{field("identifier"), field("language"), field("country"),
                     field("loginphone"), field("platform"), field("version")};
      if (d.identifier.empty()) return Fail(res, 400, "identifier is missing");
      int64_t id = storage.Register(d);
      return Answer(res, 200, Json{{"data", {{"uid", id}}}});
    }

    if (!method || *method != "report")
      return Fail(res, 400, "DataAnalyticsAPI knows the method report only");
    const std::string* name = Last(*form, "eventname");
    if (!name || !IsEventName(*name))
      return Fail(res, 400, "eventname must be 1 to 64 letters, digits or underscores");
    // The event's own fields: everything but the envelope, in the order sent.
    Json fields = Json::object();
    for (auto& [k, v] : *form) {
      if (k == "method" || k == "eventname" || k == "signaturekey" || k == "uid") continue;
      fields[k] = v;
    }
    storage.StoreEvent({*uid, *name, fields.dump(), NowSeconds()});
    Answer(res, 200, Json{{"data", Json::object()}});
  }

  void HandleAsset(const httplib::Request& req, httplib::Response& res) {
    std::string rel = req.matches[1];
    if (options.assetsDir.empty()) return Fail(res, 404, "this server serves no bundles");
    if (!IsSafeRelativePath(rel)) return Fail(res, 400, "bad bundle path");
    // Symbolic links inside the folder must not lead out of it either.
    std::error_code ec;
    fs::path root = fs::weakly_canonical(options.assetsDir, ec);
    fs::path file = fs::weakly_canonical(root / rel, ec);
    auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (ec || r != root.end() || !fs::is_regular_file(file, ec))
      return Fail(res, 404, "no such bundle");
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return Fail(res, 500, "the bundle cannot be read");
    res.status = 200;
    res.set_content(std::move(bytes), ContentTypeOf(file));
  }

  void Install() {
    http.new_task_queue = [n = options.threads] { return new httplib::ThreadPool(size_t(n)); };
    http.set_payload_max_length(kMaxBody);
    http.set_keep_alive_max_count(100000);
    // An idle keep-alive connection holds a worker thread; let it go soon so a burst of new
    // clients is not kept waiting behind quiet ones.
    http.set_keep_alive_timeout(1);
    http.set_read_timeout(10);
    http.set_tcp_nodelay(true);

    http.Post(R"(/([^/]+)/Game/API/([A-Za-z]+)\.php)",
              [this](const httplib::Request& q, httplib::Response& r) { HandleApi(q, r); });
    http.Get(R"(/AssetBundle/(.+))",
             [this](const httplib::Request& q, httplib::Response& r) { HandleAsset(q, r); });
    http.Get("/stats", [this](const httplib::Request&, httplib::Response& res) {
      Stats s = storage.ReadStats();
      Json events = Json::object();
      for (auto& [name, n] : s.events) events[name] = n;
      Answer(res, 200, Json{{"players", s.players}, {"events", events}});
    });
    http.Get("/events", [this](const httplib::Request& req, httplib::Response& res) {
      int limit = 64;
      if (req.has_param("limit")) {
        auto v = ParseUid(req.get_param_value("limit"));
        if (!v || *v < 1 || *v > 1000) return Fail(res, 400, "limit must be 1 to 1000");
        limit = int(*v);
      }
      Json list = Json::array();
      for (auto& e : storage.RecentEvents(limit)) {
        Json fields = Json::parse(e.fieldsJson, nullptr, false);
        list.push_back({{"uid", e.uid},
                        {"eventname", e.name},
                        {"fields", fields.is_discarded() ? Json::object() : fields},
                        {"time", e.receivedAt}});
      }
      Answer(res, 200, Json{{"events", list}});
    });
    http.Get("/health", [this](const httplib::Request&, httplib::Response& res) {
      bool ok = storage.Healthy();
      Answer(
          res, ok ? 200 : 503,
          Json{{"status", ok ? "ok" : "storage unavailable"}, {"storage", storage.engineName()}});
    });

    http.set_exception_handler(
        [this](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
          std::string what = "unknown error";
          try {
            std::rethrow_exception(ep);
          } catch (const std::exception& e) {
            what = e.what();
          } catch (...) {
          }
          Log(req.method + " " + req.path + ": " + what);
          Fail(res, 500, "the server could not complete the request");
        });
    // Routing misses and other bare statuses still answer JSON.
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
      if (res.body.empty())
        Fail(res, res.status,
             res.status == 404 ? "not found" : "HTTP status " + std::to_string(res.status));
    });
    http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
      Log(req.method + " " + req.path + " " + std::to_string(res.status));
    });
  }
};

DevServer::DevServer(Storage& storage, ServerOptions options)
    : impl_(std::make_unique<Impl>(storage, std::move(options))) {
  impl_->Install();
}

DevServer::~DevServer() { Stop(); }

int DevServer::Start() {
  if (port_ > 0) return port_;
  int p =
      impl_->options.port == 0
          ? impl_->http.bind_to_any_port("127.0.0.1")
          : (impl_->http.bind_to_port("127.0.0.1", impl_->options.port) ? impl_->options.port : -1);
  if (p <= 0) return -1;
  port_ = p;
  impl_->thread = std::thread([this] {
    impl_->http.listen_after_bind();
    impl_->listenEnded = true;
  });
  // A stop() that comes before the accept loop runs would be lost; wait until it runs.
  while (!impl_->http.is_running() && !impl_->listenEnded)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return port_;
}

void DevServer::Stop() {
  if (!impl_) return;
  impl_->http.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

void DevServer::Wait() {
  if (impl_->thread.joinable()) impl_->thread.join();
}

}  // namespace devserver
