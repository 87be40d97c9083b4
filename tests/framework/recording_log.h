// tests/framework/recording_log.h: a framework log output that keeps what it is given.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/log.h"

namespace fwtest {

class RecordingLog : public Norvane::ILogHelper {
 public:
  void Log(Norvane::NorvaneFrameworkLogLevel level, std::string_view message) override {
    lines.emplace_back(level, std::string(message));
  }
  int Count(const std::string& text) const {
    int n = 0;
    for (auto& [l, t] : lines) n += t == text;
    return n;
  }
  std::vector<std::pair<Norvane::NorvaneFrameworkLogLevel, std::string>> lines;
};

// Installs a RecordingLog for the lifetime of the object.
class LogScope {
 public:
  LogScope() : log(std::make_shared<RecordingLog>()) {
    Norvane::NorvaneFrameworkLog::SetLogHelper(log);
  }
  ~LogScope() { Norvane::NorvaneFrameworkLog::SetLogHelper(nullptr); }
  RecordingLog* operator->() const { return log.get(); }
  std::shared_ptr<RecordingLog> log;
};

}  // namespace fwtest
