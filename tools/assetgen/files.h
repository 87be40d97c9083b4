// tools/assetgen/files.h: writing the data tree.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace assetgen {

// Writes `bytes` to `path`, making folders; leaves the file (and its time stamp) alone when it
// already holds exactly these bytes. Throws std::runtime_error naming the path on failure.
void WriteFileIfChanged(const std::string& path, std::string_view bytes);
std::optional<std::string> ReadFile(const std::string& path);

}  // namespace assetgen
