/*
 * Turns one line of JSON into one action on the engine and one JSON answer. Execute checks the
 * line, shows it to the recorder in progress and passes it to Run, which picks a built-in method
 * by the "cmd" string or else a registered extension. Those methods return the answer's fields or
 * throw, and Execute turns either outcome into text with an "ok" flag. Of the built-ins, only step
 * runs frames; taps and keys merely queue input for the engine.
 */
#include "runtime/front/driver.h"

#include <time.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/driver.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "runtime/core/driver_registry.h"
#include "runtime/core/frame_state.h"
#include "runtime/front/replay.h"

namespace rt {

using engine::DriverError;
using engine::Json;

std::optional<engine::Vec2> LocateNode(const engine::Node& node) {
  return engine::Driver::ScreenPointOf(node);
}

namespace {
// Counts processor time of the calling thread only, so sleeping and work done on other threads are
// not in the "cpu" figure of step.
double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// An "ok" member in the body is dropped, so it can't contradict the success flag. Invalid UTF-8
// makes this dump throw, but Execute calls it inside its try block, so that still ends as a
// failure answer.
std::string Answer(Json body) {
  Json out = Json::object();
  out["ok"] = true;
  if (body.is_object())
    for (auto& [k, v] : body.items())
      if (k != "ok") out[k] = v;
  return out.dump();
}

std::string Failure(const std::string& error) {
  Json out = Json::object();
  out["ok"] = false;
  out["error"] = error;
  // Error text may quote invalid UTF-8, and a strict dump would then throw with nothing left in
  // Execute to catch it; the replace handler puts U+FFFD there instead.
  return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

engine::Node& FindActiveNode(const Json& r) {
  std::string path = engine::Driver::String(r, "path");
  engine::Node* n = engine::FindNode(path);
  if (!n) throw DriverError("no node at \"" + path + "\"");
  return *n;
}
}  // namespace

Driver::Driver(Engine& engine) : engine_(engine) {
  // The lambda holds this, so a copied Driver would still step through the original object and
  // break once that one is gone.
  stepper_ = [this](int frames, float dt) {
    for (int i = 0; i < frames && !engine_.quitRequested(); ++i) engine_.Frame(dt);
  };
}

bool ReadDriverLine(std::istream& in, std::string& line) {
  line.clear();
  // The true argument keeps leading white space, which the sentry would otherwise skip, newlines
  // included.
  std::istream::sentry ok(in, true);
  if (!ok) return false;
  std::streambuf* buf = in.rdbuf();
  bool any = false;
  for (;;) {
    int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      // A last line without a newline still counts: only eofbit is set and true is returned, and
      // the next call fails at the sentry.
      if (!any) in.setstate(std::ios::failbit);
      return any;
    }
    any = true;
    if (c == '\n') return true;
    // The one extra character marks a long line: it ends up 1048577 characters long here, and
    // Execute refuses sizes above 1048576.
    if (line.size() <= kMaxDriverLine) line.push_back(static_cast<char>(c));
  }
}

namespace {
// Commands are a handful of members. The order-keeping JSON type looks members up one by one,
// so a line with a huge object is first read into the hashed kind, which takes any size, and
// refused when an object in it is larger than a command could ever be.
constexpr size_t kMaxMembers = 256;
// Walks the value with its own stack instead of recursion, so deep nesting can't exhaust the call
// stack. Arrays of any length pass; only objects are limited.
bool SmallObjects(const nlohmann::json& j) {
  std::vector<const nlohmann::json*> stack{&j};
  while (!stack.empty()) {
    const nlohmann::json* v = stack.back();
    stack.pop_back();
    if (v->is_object() && v->size() > kMaxMembers) return false;
    if (v->is_structured())
      for (const auto& e : *v) stack.push_back(&e);
  }
  return true;
}
}  // namespace

std::string Driver::Execute(std::string_view line) {
  if (line.size() > kMaxDriverLine) return Failure("a command line is at most 1 MB long");
  nlohmann::json fast = nlohmann::json::parse(line, nullptr, false);
  if (fast.is_discarded()) return Failure("not a JSON line");
  if (!SmallObjects(fast))
    return Failure("an object in the line has more than " + std::to_string(kMaxMembers) +
                   " members");
  Json request = Json::parse(line, nullptr, false);
  if (request.is_discarded()) return Failure("not a JSON line");
  if (!request.is_object()) return Failure("a command is a JSON object");
  auto cmd = request.find("cmd");
  if (cmd == request.end()) return Failure("missing \"cmd\"");
  if (!cmd->is_string()) return Failure("\"cmd\" must be a string");
  // Recorded before it runs, so its line precedes whatever the command causes. A recorded command
  // that then fails stays in the recording.
  if (Recorder* recorder = Recorder::Active()) recorder->OnDriverCommand(request);
  try {
    return Answer(Run(request));
  } catch (const DriverError& e) {
    return Failure(e.what());
  } catch (const std::exception& e) {
    engine::Log::Error("driver command " + cmd->get<std::string>() + ": " + e.what());
    return Failure(e.what());
  } catch (...) {
    engine::Log::Error("driver command " + cmd->get<std::string>() + " failed");
    return Failure("command failed");
  }
}

Json Driver::Run(const Json& r) {
  // Relies on Execute having checked that "cmd" is there and is a string; indexing a const object
  // with a missing key is undefined.
  const std::string cmd = r["cmd"].get<std::string>();
  if (cmd == "step") return Step(r);
  if (cmd == "tap") return Tap(r);
  if (cmd == "tap_node") return TapNode(r);
  if (cmd == "find") return Find(r);
  if (cmd == "key") return Key(r);
  if (cmd == "pause") return Pause(r);
  if (cmd == "hash") return Hash(r);
  if (cmd == "reload") return Reload();
  if (cmd == "quit") {
    quit_ = true;
    return Json::object();
  }
  // Built-in names are compared first, so an extension registered under one of them is never
  // reached.
  for (auto& [name, command] : DriverExtensions().commands)
    if (name == cmd) {
      auto fn = command;  // a command may re-register itself
      return fn(r);
    }
  throw DriverError("unknown command \"" + cmd + "\"");
}

Json Driver::Reload() {
  if (engine::SceneManager::IsLoading()) throw DriverError("a scene is loading");
  std::string name = engine::SceneManager::current().name();
  if (name.empty()) throw DriverError("no scene is loaded");
  engine::SceneManager::LoadScene(name);
  return {{"scene", name}};
}

Json Driver::Step(const Json& r) {
  int frames = 1;
  if (r.contains("frames")) {
    // Compared as 64-bit before the narrowing below, so a value too large for int is refused, not
    // wrapped.
    if (!r["frames"].is_number_integer() || r["frames"].get<int64_t>() < 0 ||
        r["frames"].get<int64_t>() > 1000000)
      throw DriverError("\"frames\" must be a whole number from 0 to 1000000");
    frames = r["frames"].get<int>();
  }
  float dt = 1.0f / 60.0f;
  if (r.contains("dt")) {
    double d = engine::Driver::Number(r, "dt");
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(d > 0 && d <= 1)) throw DriverError("\"dt\" must be more than 0 and at most 1 second");
    dt = static_cast<float>(d);
  }
  double cpu0 = ThreadCpuSeconds();
  stepper_(frames, dt);
  double cpu = ThreadCpuSeconds() - cpu0;
  Json out = Json::object();
  out["frame"] = engine::Time::frameCount();
  out["time"] = TimeNow().time;
  out["cpu"] = cpu;
  return out;
}

void Driver::QueueTap(engine::Vec2 p) {
  InputEvent move{InputEvent::Kind::PointerMove, p};
  InputEvent down{InputEvent::Kind::PointerDown, p};
  InputEvent up{InputEvent::Kind::PointerUp, p};
  engine_.QueueInput(move, 0);
  engine_.QueueInput(down, 0);
  engine_.QueueInput(up, 1);
}

Json Driver::Tap(const Json& r) {
  double x = engine::Driver::Number(r, "x"), y = engine::Driver::Number(r, "y");
  if (!std::isfinite(x) || !std::isfinite(y)) throw DriverError("\"x\" and \"y\" must be finite");
  QueueTap({static_cast<float>(x), static_cast<float>(y)});
  return Json::object();
}

Json Driver::TapNode(const Json& r) {
  engine::Node& n = FindActiveNode(r);
  if (!n.activeInHierarchy()) throw DriverError("node \"" + n.path() + "\" is not active");
  auto p = LocateNode(n);
  if (!p) throw DriverError("node \"" + n.path() + "\" has no point on screen");
  QueueTap(*p);
  Json out = Json::object();
  out["screen"] = Json::array({p->x, p->y});
  return out;
}

Json Driver::Find(const Json& r) {
  std::string path = engine::Driver::String(r, "path");
  engine::Node* n = engine::FindNode(path);
  Json out = Json::object();
  out["exists"] = n != nullptr;
  // A missing node is an answer here, not an error as in tap_node, so a script can poll until the
  // node appears.
  if (!n) return out;
  out["active"] = n->activeInHierarchy();
  if (auto p = LocateNode(*n)) out["screen"] = Json::array({p->x, p->y});
  Json children = Json::array();
  for (engine::Node* c : n->children()) children.push_back(c->name());
  out["children"] = std::move(children);
  // A copy, so an inspector that registers another one while running doesn't disturb the loop.
  auto inspectors = DriverExtensions().inspectors;
  for (auto& inspect : inspectors) inspect(*n, out);
  return out;
}

Json Driver::Key(const Json& r) {
  static const std::pair<const char*, engine::Key> names[] = {
      {"escape", engine::Key::Escape}, {"back", engine::Key::Escape},
      {"space", engine::Key::Space},   {"return", engine::Key::Return},
      {"enter", engine::Key::Return},  {"backspace", engine::Key::Backspace},
      {"left", engine::Key::Left},     {"right", engine::Key::Right},
      {"up", engine::Key::Up},         {"down", engine::Key::Down},
  };
  std::string name = engine::Driver::String(r, "key");
  for (auto& [n, k] : names)
    if (name == n) {
      InputEvent down{InputEvent::Kind::KeyDown};
      down.key = k;
      InputEvent up{InputEvent::Kind::KeyUp};
      up.key = k;
      engine_.QueueInput(down, 0);
      engine_.QueueInput(up, 1);
      return Json::object();
    }
  throw DriverError("unknown key \"" + name + "\"");
}

Json GameState() {
  Json state = Json::object();
  // Json keeps member order, so the order in which the parts run and add members shows in the
  // hashed text.
  auto parts = DriverExtensions().stateParts;
  for (auto& part : parts) part(state);
  return state;
}

std::string StateHash(const Json& state) {
  // FNV-1a over the compact text: the same state gives the same text, so the same digest.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : state.dump(-1, ' ', false, Json::error_handler_t::replace)) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

Json Driver::Hash(const Json& r) {
  Json state = GameState();
  Json out = Json::object();
  out["hash"] = StateHash(state);
  auto it = r.find("state");
  // The digest is taken above, before the move empties state. Anything but a true "state" is
  // ignored rather than refused.
  if (it != r.end() && it->is_boolean() && it->get<bool>()) out["state"] = std::move(state);
  return out;
}

Json Driver::Pause(const Json& r) {
  auto it = r.find("paused");
  if (it == r.end() || !it->is_boolean()) throw DriverError("\"paused\" must be true or false");
  engine_.SetPaused(it->get<bool>());
  return Json::object();
}

}  // namespace rt
