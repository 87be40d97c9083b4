// engine/log.h: the engine log with normal, warning and error channels.
//
// Rules:
// - Lines go to standard error as "[tag] text" (never to standard output, which the driver owns).
// - `SetEnabled(false)` silences all channels (the release configuration does so); the
//   `--verbose` option keeps them on whatever the game asks.
// - A sink, when installed, sees every line that is written (tests capture with it).
#pragma once

#include <functional>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  static bool enabled();
  static void SetEnabled(bool on);
  using Sink = std::function<void(LogLevel, std::string_view)>;
  // Replaces the sink; returns the previous one. An empty sink restores standard error.
  static Sink SetSink(Sink sink);
};

}  // namespace engine
