// glTF binary meshes, as LoadMesh reads them from the resources folder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/log.h"
#include "runtime/mesh/mesh_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::Log::SetEnabled(false), true);
  (void)quiet;
  rt::ReadGlb(std::string_view(reinterpret_cast<const char*>(data), size), "Meshes/fuzz.glb");
  return 0;
}
