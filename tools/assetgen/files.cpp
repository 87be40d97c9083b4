/*
 * Wraps the engine's file calls; a write reads the file first, and goes ahead when no old bytes
 * come back or they differ.
 */
#include "tools/assetgen/files.h"

#include <stdexcept>

#include "engine/paths.h"

namespace assetgen {

std::optional<std::string> ReadFile(const std::string& path) {
  return engine::files::ReadAll(path);
}

void WriteFileIfChanged(const std::string& path, std::string_view bytes) {
  if (auto old = ReadFile(path); old && *old == bytes) return;
  if (!engine::files::WriteAtomic(path, bytes)) throw std::runtime_error("cannot write " + path);
}

}  // namespace assetgen
