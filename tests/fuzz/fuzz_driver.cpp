// The driver's command lines, one per line of the input, against an empty scene. Only the
// engine's own commands are linked in (no screenshot: it writes files by name).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "runtime/front/driver.h"
#include "tests/fuzz/fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::Engine& engine = tessaro::fuzz::FuzzEngine();
  static const bool quiet = (engine::Log::SetEnabled(false), true);
  (void)quiet;
  rt::Driver driver(engine);
  // At most 100 frames a step: long runs of an empty scene find nothing but take the time.
  driver.SetStepper([&engine](int frames, float dt) {
    for (int i = 0; i < frames && i < 100; ++i) engine.Frame(dt);
  });
  std::string_view input(reinterpret_cast<const char*>(data), size);
  while (!input.empty()) {
    size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    std::string answer = driver.Execute(line);
    if (answer.empty() || answer.front() != '{') __builtin_trap();  // every answer is JSON
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  return 0;
}
