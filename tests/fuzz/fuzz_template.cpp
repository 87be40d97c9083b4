// Templates and scenes: the JSON node format, checked and built as a scene root, then destroyed.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "runtime/core/world.h"
#include "tests/fuzz/fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::Engine& engine = tessaro::fuzz::FuzzEngine();
  static const bool quiet = (engine::Log::SetEnabled(false), true);
  (void)quiet;
  engine::Json j = engine::Json::parse(std::string_view(reinterpret_cast<const char*>(data), size),
                                       nullptr, false);
  if (j.is_discarded()) return 0;
  // Moved, never copied: copying a JSON tree recurses as deep as the tree goes.
  engine::Json roots = engine::Json::array();
  if (j.is_object() && j.contains("roots"))
    roots = std::move(j["roots"]);
  else
    roots.push_back(std::move(j));
  if (!engine::CheckSceneRoots(roots, "fuzz")) return 0;
  for (engine::Node* n : engine::InstantiateScene(roots, "fuzz")) engine::Destroy(n);
  engine.Frame(0.02f);
  return 0;
}
