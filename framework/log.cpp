/*
 * Holds the process-wide log output and routes each message to the engine channel that matches its
 * level.
 */
#include "framework/log.h"

#include "engine/log.h"
#include "framework/exception.h"

namespace Norvane {

void NorvaneFrameworkLog::SetLogHelper(std::shared_ptr<ILogHelper> logHelper) {
  s_LogHelper = std::move(logHelper);
}

void DefaultLogHelper::Log(NorvaneFrameworkLogLevel level, std::string_view message) {
  switch (level) {
    case NorvaneFrameworkLogLevel::Info:
      engine::Log::Info(message);
      return;
    case NorvaneFrameworkLogLevel::Warning:
      engine::Log::Warning(message);
      return;
    case NorvaneFrameworkLogLevel::Error:
      engine::Log::Error(message);
      return;
  }
  // Reached only by a value outside the named levels, since each case above returns.
  throw NorvaneFrameworkException(std::string(message));
}

}  // namespace Norvane
