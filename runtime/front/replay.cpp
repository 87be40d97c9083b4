/*
 * Writes a run to a file of JSON lines and plays it back. Recorder is told of frames, inputs and
 * pauses as the engine's input watcher, and of driver commands by Driver::Execute through
 * Active(). ReadReplay checks such a file and splits it into one dt per frame and a list of
 * actions sorted by frame. PlayReplay feeds both to an engine, applying each action before the
 * frame it is numbered for. The hash at the end lets two runs be compared.
 */
#include "runtime/front/replay.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/device.h"
#include "engine/time.h"
#include "runtime/front/driver.h"
#include "runtime/front/options.h"

namespace rt {

using engine::Json;

namespace {

// Set by a Recorder whose file opened and cleared by its destructor; not owned.
Recorder* active = nullptr;

// The position is the value of engine::Key: OnInput indexes by key and ReadAction casts the found
// index back, so the order must match the enum.
constexpr std::array<const char*, size_t(engine::Key::Count)> kKeyNames = {
    "escape", "space", "return", "backspace", "left", "right", "up", "down"};

const char* InputName(InputEvent::Kind k) {
  switch (k) {
    case InputEvent::Kind::PointerDown:
      return "down";
    case InputEvent::Kind::PointerUp:
      return "up";
    case InputEvent::Kind::PointerMove:
      return "move";
    case InputEvent::Kind::KeyDown:
      return "key_down";
    case InputEvent::Kind::KeyUp:
      return "key_up";
    case InputEvent::Kind::Scroll:
      return "scroll";
  }
  return "move";
}

std::optional<InputEvent::Kind> InputKind(const std::string& name) {
  using K = InputEvent::Kind;
  // Searching through InputName keeps one set of names for writing and reading. A new kind has to
  // join this list as well, or its recorded lines are refused.
  for (K k : {K::PointerDown, K::PointerUp, K::PointerMove, K::KeyDown, K::KeyUp, K::Scroll})
    if (name == InputName(k)) return k;
  return std::nullopt;
}

bool IsKey(InputEvent::Kind k) {
  return k == InputEvent::Kind::KeyDown || k == InputEvent::Kind::KeyUp;
}

// Commands whose effect reaches the engine as input (recorded as such), or that only look.
bool LeavesGameAlone(const Json& r) {
  // A command missing from this list is written to the recording and executed again on replay.
  static const char* const looks[] = {"step",  "tap",    "tap_node",  "key",          "pause",
                                      "quit",  "find",   "board",     "hash",         "screenshot",
                                      "audio", "native", "analytics", "notifications"};
  const std::string cmd = r["cmd"].get<std::string>();
  for (const char* c : looks)
    if (cmd == c) return true;
  return cmd == "ads" && r.size() == 1;  // the adverts' state, asked without changing it
}

}  // namespace

Recorder::Recorder(Engine& engine, const std::string& path, uint64_t seed, const std::string& scene)
    : engine_(engine), out_(path, std::ios::binary | std::ios::trunc) {
  ok_ = bool(out_);
  if (!ok_) return;
  Write({{"replay", 1},
         {"version", engine::Device::appVersion()},
         {"seed", seed},
         {"scene", scene},
         {"today", engine::Time::today()}});
  engine_.SetInputWatcher(this);
  active = this;
}

Recorder::~Recorder() {
  if (!ok_) return;
  Flush();
  engine_.SetInputWatcher(nullptr);
  if (active == this) active = nullptr;
}

Recorder* Recorder::Active() { return active; }

void Recorder::Write(const Json& line) {
  out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

// Writes the pending run of equal frames, if there is one. OnInput, OnPause and OnDriverCommand
// call it before their own line, which keeps the file in the order things happened.
void Recorder::WriteRun() {
  if (runCount_ == 0) return;
  Write({{"frame", runFirst_}, {"dt", runDt_}, {"frames", runCount_}});
  runCount_ = 0;
}

void Recorder::Flush() {
  WriteRun();
  out_.flush();
}

void Recorder::OnFrame(int64_t frame, float dt) {
  // Frames that follow each other with exactly the same dt only raise a counter: 120 such frames
  // from frame 1 become one line with "frame" 1 and "frames" 120. A changed dt or a gap starts a
  // new run.
  if (runCount_ > 0 && dt == runDt_ && frame == runFirst_ + runCount_) {
    ++runCount_;
    return;
  }
  WriteRun();
  runFirst_ = frame;
  runDt_ = dt;
  runCount_ = 1;
}

void Recorder::OnInput(int64_t frame, const InputEvent& e) {
  WriteRun();
  Json line = {{"frame", frame}, {"input", InputName(e.kind)}};
  if (IsKey(e.kind)) {
    size_t k = size_t(e.key);
    line["key"] = k < kKeyNames.size() ? kKeyNames[k] : "escape";
  } else {
    line["x"] = e.position.x;
    line["y"] = e.position.y;
    line["button"] = e.button;
    if (e.kind == InputEvent::Kind::Scroll) line["delta"] = e.scroll;
  }
  Write(line);
}

void Recorder::OnPause(int64_t frame, bool paused) {
  WriteRun();
  Write({{"frame", frame}, {"pause", paused}});
}

void Recorder::OnDriverCommand(const Json& request) {
  if (!request.is_object() || LeavesGameAlone(request)) return;
  WriteRun();
  // The command runs between frames and belongs to the next one: after frame 120 it is written as
  // frame 121, and PlayReplay applies it before running 121.
  Write({{"frame", engine::Time::frameCount() + 1}, {"driver", request}});
}

namespace {

bool ReadAction(const Json& j, Replay& replay, std::string& why) {
  auto frame = j.find("frame");
  if (frame == j.end() || !frame->is_number_integer() || frame->get<int64_t>() < 1) {
    why = "\"frame\" must be a frame number";
    return false;
  }
  const int64_t f = frame->get<int64_t>();
  if (j.contains("dt")) {
    auto dt = j.find("dt");
    auto n = j.find("frames");
    if (!dt->is_number() || n == j.end() || !n->is_number_integer()) {
      why = "a run of frames needs \"dt\" and \"frames\"";
      return false;
    }
    double d = dt->get<double>();
    int64_t count = n->get<int64_t>();
    // Runs must join without gaps: once 120 frames have been read, the next run has to start at
    // 121.
    if (!(d >= 0 && d <= 1) || count < 1 || count > 100000000 ||
        f != int64_t(replay.dts.size()) + 1) {
      why = "frames out of order or out of range";
      return false;
    }
    replay.dts.insert(replay.dts.end(), size_t(count), float(d));
    return true;
  }
  Replay::Action a;
  a.frame = f;
  if (auto p = j.find("pause"); p != j.end()) {
    if (!p->is_boolean()) {
      why = "\"pause\" must be true or false";
      return false;
    }
    a.kind = Replay::Action::Kind::Pause;
    a.paused = p->get<bool>();
  } else if (auto d = j.find("driver"); d != j.end()) {
    if (!d->is_object()) {
      why = "\"driver\" must be a command object";
      return false;
    }
    a.kind = Replay::Action::Kind::Command;
    // Kept as text, because Driver::Execute takes a line and parses it itself.
    a.command = d->dump();
  } else if (auto in = j.find("input"); in != j.end() && in->is_string()) {
    auto kind = InputKind(in->get<std::string>());
    if (!kind) {
      why = "unknown input \"" + in->get<std::string>() + "\"";
      return false;
    }
    a.input = InputEvent{*kind};
    if (IsKey(*kind)) {
      auto key = j.find("key");
      auto it = key == j.end() || !key->is_string()
                    ? kKeyNames.end()
                    : std::find(kKeyNames.begin(), kKeyNames.end(), key->get<std::string>());
      if (it == kKeyNames.end()) {
        why = "unknown key";
        return false;
      }
      a.input.key = engine::Key(it - kKeyNames.begin());
    } else {
      auto x = j.find("x"), y = j.find("y");
      if (x == j.end() || y == j.end() || !x->is_number() || !y->is_number() ||
          !std::isfinite(x->get<double>()) || !std::isfinite(y->get<double>())) {
        why = "a pointer input needs finite \"x\" and \"y\"";
        return false;
      }
      a.input.position = {x->get<float>(), y->get<float>()};
      if (auto b = j.find("button"); b != j.end() && b->is_number_integer())
        a.input.button = b->get<int>();
      if (auto s = j.find("delta"); s != j.end() && s->is_number())
        a.input.scroll = s->get<float>();
    }
  } else {
    why = "not a frame run, an input, a pause or a driver command";
    return false;
  }
  replay.actions.push_back(std::move(a));
  return true;
}

}  // namespace

std::optional<Replay> ReadReplay(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  Replay replay;
  std::string line;
  int number = 0;
  while (ReadDriverLine(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    // A line over the limit was cut short by ReadDriverLine; it becomes null and fails the object
    // test below.
    Json j = line.size() > kMaxDriverLine ? Json() : Json::parse(line, nullptr, false);
    std::string why = "not a JSON object";
    bool good = j.is_object();
    if (good && number == 1) {
      auto seed = j.find("seed");
      auto version = j.find("version");
      auto scene = j.find("scene");
      auto today = j.find("today");
      // Each find result is tested before it is read, and "scene" and "today" may be absent. The
      // upper limit on "today" keeps it within int.
      good = j.value("replay", Json()) == Json(1) && seed != j.end() &&
             seed->is_number_unsigned() && version != j.end() && version->is_string() &&
             (scene == j.end() || scene->is_string()) &&
             (today == j.end() || (today->is_number_unsigned() && *today < 100000000));
      why = "the first line is not a replay header";
      if (good) {
        replay.seed = seed->get<uint64_t>();
        replay.version = version->get<std::string>();
        if (scene != j.end()) replay.scene = scene->get<std::string>();
        if (today != j.end()) replay.today = today->get<int>();
      }
    } else if (good) {
      good = ReadAction(j, replay, why);
    }
    if (!good) {
      error = path + ":" + std::to_string(number) + ": " + why;
      return std::nullopt;
    }
  }
  if (number == 0) {
    error = path + ": empty";
    return std::nullopt;
  }
  // Stable, so actions of one frame keep their order in the file, such as a press followed by a
  // release.
  std::stable_sort(replay.actions.begin(), replay.actions.end(),
                   [](const auto& a, const auto& b) { return a.frame < b.frame; });
  return replay;
}

int64_t PlayReplay(Engine& engine, const Replay& replay, Driver& driver,
                   const std::function<bool(float dt)>& afterFrame) {
  size_t next = 0;
  // Moves next forward across calls, so no action is applied twice. The test is <= rather than ==,
  // so an action with an already passed frame number is still applied instead of blocking those
  // behind it.
  auto applyUpTo = [&](int64_t frame) {
    for (; next < replay.actions.size() && replay.actions[next].frame <= frame; ++next) {
      const Replay::Action& a = replay.actions[next];
      switch (a.kind) {
        case Replay::Action::Kind::Input:
          engine.QueueInput(a.input, 0);
          break;
        case Replay::Action::Kind::Pause:
          engine.SetPaused(a.paused);
          break;
        case Replay::Action::Kind::Command:
          driver.Execute(a.command);
          break;
      }
    }
  };
  int64_t ran = 0;
  for (float dt : replay.dts) {
    if (engine.quitRequested()) break;
    applyUpTo(engine::Time::frameCount() + 1);
    engine.Frame(dt);
    ++ran;
    // A false from the callback ends playback at once, without the trailing actions below.
    if (afterFrame && !afterFrame(dt)) return ran;
  }
  // Actions recorded after the last frame carry its number plus one, which no pass of the loop
  // reaches.
  if (!engine.quitRequested()) applyUpTo(engine::Time::frameCount() + 1);
  return ran;
}

// The hash is computed the way the hash command does it, so it can be compared with an answer from
// the recorded run.
Json ReplayDone(int64_t framesReplayed) {
  return {{"ok", true},
          {"replayed", framesReplayed},
          {"frame", engine::Time::frameCount()},
          {"hash", StateHash(GameState())}};
}

// Overrides any seed and scene already in the options, so it has to run before either is used.
void StartLikeReplay(const Replay& replay, AppOptions& opts) {
  opts.seed = replay.seed;
  opts.seeded = true;
  opts.scene = replay.scene;
  // The ledger counts days: the replay plays on the day it was recorded on.
  if (replay.today) engine::Time::SetToday(replay.today);
}

std::string VersionWarning(const Replay& replay, const std::string& appVersion) {
  // An empty string means no warning; a different version is reported, not refused.
  if (replay.version == appVersion) return {};
  return "the replay was recorded by version " + replay.version + ", this is " + appVersion +
         "; it may play differently";
}

}  // namespace rt
