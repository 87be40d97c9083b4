// Asset bundles (zip archives) and the bundle manifest: the same bytes go to both readers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/bundle.h"
#include "engine/log.h"
#include "runtime/bundles/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::Log::SetEnabled(false), true);
  (void)quiet;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  rt::bundles::ReadArchive(bytes);
  if (auto m = engine::AssetBundleManifest::Parse(bytes, "fuzz"))
    for (const std::string& b : m->GetAllAssetBundles()) m->GetAllDependencies(b);
  return 0;
}
