// framework/log.h: framework logging through a replaceable output.
//
// Rules:
// - Until an output is installed every call is dropped, and its arguments are not formatted (so a
//   bad format raises nothing then).
// - With an output, the formatting forms raise what Utility::String::Format raises.
// - The output is process-wide; install it on the main thread (each scene's loader does).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/format.h"

namespace Norvane {

enum class NorvaneFrameworkLogLevel : uint8_t { Info = 0, Warning = 1, Error = 2 };

class ILogHelper {
 public:
  virtual ~ILogHelper() = default;
  virtual void Log(NorvaneFrameworkLogLevel level, std::string_view message) = 0;
};

// Writes to the engine's normal, warning and error channels.
class DefaultLogHelper : public ILogHelper {
 public:
  // Any other level raises NorvaneFrameworkException with the message as its text.
  void Log(NorvaneFrameworkLogLevel level, std::string_view message) override;
};

class NorvaneFrameworkLog {
 public:
  // Replaces the output; null switches logging off.
  static void SetLogHelper(std::shared_ptr<ILogHelper> logHelper);
  static bool HasLogHelper() { return static_cast<bool>(s_LogHelper); }

  // `message` is any object with a text form; with arguments it is a format.
  template <class M>
  static void Info(const M& message) {
    Write(NorvaneFrameworkLogLevel::Info, message);
  }
  template <class M>
  static void Warning(const M& message) {
    Write(NorvaneFrameworkLogLevel::Warning, message);
  }
  template <class M>
  static void Error(const M& message) {
    Write(NorvaneFrameworkLogLevel::Error, message);
  }
  template <class F, class... Args>
  requires(sizeof...(Args) > 0) static void Info(const F& format, const Args&... args) {
    WriteFormat(NorvaneFrameworkLogLevel::Info, format, args...);
  }
  template <class F, class... Args>
  requires(sizeof...(Args) > 0) static void Warning(const F& format, const Args&... args) {
    WriteFormat(NorvaneFrameworkLogLevel::Warning, format, args...);
  }
  template <class F, class... Args>
  requires(sizeof...(Args) > 0) static void Error(const F& format, const Args&... args) {
    WriteFormat(NorvaneFrameworkLogLevel::Error, format, args...);
  }

  template <class M>
  static void Write(NorvaneFrameworkLogLevel level, const M& message) {
    if (!s_LogHelper) return;
    s_LogHelper->Log(level, FormatArg(message).Text());
  }
  template <class F, class... Args>
  static void WriteFormat(NorvaneFrameworkLogLevel level, const F& format, const Args&... args) {
    if (!s_LogHelper) return;
    std::string text = Utility::String::Format(format, args...);
    s_LogHelper->Log(level, text);
  }

 private:
  static inline std::shared_ptr<ILogHelper> s_LogHelper;
};

// The game's face of the framework log: the same calls, forwarded.
class Log {
 public:
  template <class... Args>
  static void Info(const Args&... args) {
    NorvaneFrameworkLog::Info(args...);
  }
  template <class... Args>
  static void Warning(const Args&... args) {
    NorvaneFrameworkLog::Warning(args...);
  }
  template <class... Args>
  static void Error(const Args&... args) {
    NorvaneFrameworkLog::Error(args...);
  }
};

}  // namespace Norvane
