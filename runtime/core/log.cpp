/*
 * Filters log lines by two switches and hands them to a sink, or to stderr when none is set. The
 * state shared by the functions is guarded by one mutex.
 */
#include "engine/log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace engine {

namespace {
struct LogState {
  std::mutex mutex;
  bool enabled = true;
  bool forced = false;  // --verbose keeps the log on whatever the game asks
  Log::Sink sink;
};
LogState& State() {
  static LogState s;
  return s;
}
const char* Tag(LogLevel l) {
  switch (l) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  auto& s = State();
  Sink sink;
  {
    std::lock_guard lock(s.mutex);
    if (!s.enabled && !s.forced) return;
    // The sink is copied under the lock and called after its release, so it may itself log or
    // replace the sink without a deadlock.
    sink = s.sink;
  }
  if (sink) {
    sink(level, text);
    return;
  }
  std::string line = "[";
  line += Tag(level);
  line += "] ";
  line += text;
  line += '\n';
  // One write for the whole line keeps lines from different threads from mixing.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void Log::Info(std::string_view t) { Write(LogLevel::Info, t); }
void Log::Warning(std::string_view t) { Write(LogLevel::Warning, t); }
void Log::Error(std::string_view t) { Write(LogLevel::Error, t); }

bool Log::enabled() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.enabled || s.forced;
}

void Log::SetEnabled(bool on) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.enabled = on;
}

Log::Sink Log::SetSink(Sink sink) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // After the swap the parameter holds the previous sink, which the caller can put back later.
  std::swap(s.sink, sink);
  return sink;
}

}  // namespace engine

namespace rt {
void ForceLogOn(bool forced) {
  auto& s = engine::State();
  std::lock_guard lock(s.mutex);
  // Kept apart from enabled, so lifting the force brings back the game's own choice.
  s.forced = forced;
}
}  // namespace rt
