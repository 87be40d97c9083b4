// runtime/front/replay.h: recorded games (`--record FILE`) and their playback (`--replay FILE`).
//
// A recording is JSON lines. The first is the header:
//   {"replay":1,"version":"0.9.0","seed":42,"scene":"GameLoader","today":20260301}
// ("today": the date the game saw; playback sets it before the first scene loads)
// then, in the order they happened, each with the frame it belongs to (the frame that consumes an
// input; a pause or a driver command applies just before that frame runs):
//   {"frame":1,"dt":0.02,"frames":30}                 frames 1 to 30 ran with dt 0.02 s
//   {"frame":31,"input":"down","x":270,"y":600,"button":0}   also "up", "move", "scroll" ("delta")
//   {"frame":31,"input":"key_down","key":"escape"}           and "key_up"
//   {"frame":40,"pause":true}
//   {"frame":41,"driver":{"cmd":"ads","next":"reward"}}      a driver command that changes state
// Playback needs the same build, data tree and data folder contents to end in the same state.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/json.h"
#include "runtime/core/engine.h"

namespace rt {

class Driver;
struct AppOptions;

// Writes every input that reaches the engine to a file while it is alive.
class Recorder : public InputWatcher {
 public:
  // Opens (truncates) `path` and writes the header; `ok()` says whether that worked.
  Recorder(Engine& engine, const std::string& path, uint64_t seed, const std::string& scene);
  ~Recorder() override;
  bool ok() const { return ok_; }

  // The recorder of this run, if any: drivers report their state-changing commands to it.
  static Recorder* Active();
  // Records a driver command when it can change the game (queries and input commands, which
  // reach the engine as inputs anyway, are left out).
  void OnDriverCommand(const engine::Json& request);
  // Writes what is pending (the current run of frames) and flushes the file.
  void Flush();

  void OnFrame(int64_t frame, float dt) override;
  void OnInput(int64_t frame, const InputEvent& e) override;
  void OnPause(int64_t frame, bool paused) override;

 private:
  void Write(const engine::Json& line);
  void WriteRun();

  Engine& engine_;
  std::ofstream out_;
  bool ok_ = false;
  int64_t runFirst_ = 0, runCount_ = 0;
  float runDt_ = 0;
};

// A recording read back.
struct Replay {
  struct Action {
    int64_t frame = 0;
    enum class Kind { Input, Pause, Command } kind = Kind::Input;
    InputEvent input{InputEvent::Kind::PointerMove};
    bool paused = false;
    std::string command;  // one driver line
  };
  std::string version, scene = "GameLoader";
  uint64_t seed = 0;
  int today = 0;                // yyyymmdd; 0 when the header has none (the clock's date is used)
  std::vector<float> dts;       // dts[i]: the step of frame i + 1
  std::vector<Action> actions;  // by frame, in recorded order within a frame
};

// Reads a recording; on a bad file answers nothing with `error` naming the line.
std::optional<Replay> ReadReplay(const std::string& path, std::string& error);
// Plays `replay` on an engine that has run no frame yet: every input and command goes in before
// the frame it belongs to, and every frame runs with its recorded step. `afterFrame`, when given,
// runs after each frame with its step (a window draws and keeps time); false stops the playback.
// Answers the frames run.
int64_t PlayReplay(Engine& engine, const Replay& replay, Driver& driver,
                   const std::function<bool(float dt)>& afterFrame = {});
// The line a playback ends with: {"ok":true,"replayed":F,"frame":F,"hash":...}.
engine::Json ReplayDone(int64_t framesReplayed);

// Starts the run the way the recording did: its seed, its first scene and its day.
void StartLikeReplay(const Replay& replay, AppOptions& opts);

// The warning for a recording made by another version, or empty when the versions agree.
std::string VersionWarning(const Replay& replay, const std::string& appVersion);

}  // namespace rt
