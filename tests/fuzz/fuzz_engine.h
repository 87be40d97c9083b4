// tests/fuzz/fuzz_engine.h: one headless engine for the fuzz targets that build nodes, on
// folders of its own under the temporary folder.
#pragma once

#include <stdlib.h>

#include <memory>
#include <string>

#include "runtime/core/engine.h"

namespace tessaro::fuzz {

inline rt::Engine& FuzzEngine() {
  static std::unique_ptr<rt::Engine> engine = [] {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tessaro-fuzz-XXXXXX";
    std::string dir = mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
    rt::EngineOptions o;
    o.dataDir = dir + "/data";
    o.assetsDir = dir + "/assets";
    o.seeded = true;
    o.seed = 1;
    o.headless = true;
    return std::make_unique<rt::Engine>(o);
  }();
  return *engine;
}

}  // namespace tessaro::fuzz
