// runtime/bundles/zip_archive.h: reading a bundle archive into memory (any thread).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/bundle.h"

namespace rt::bundles {

// A name that would leave the bundle's folder when written out: empty, absolute ("/x", "\\x",
// "C:x") or with a ".." part.
bool IsUnsafeName(std::string_view name);

struct ArchiveContents {
  std::vector<engine::AssetBundle::Entry> entries;  // archive order, folders left out
  std::vector<std::string> refused;                 // unsafe names left out
  std::string error;                                // set when the archive cannot be read
};

// Decompresses every entry of a zip archive held in `bytes`. Checks the archive's consistency
// and every entry's checksum; refuses unsafe names. Safe on a worker thread.
ArchiveContents ReadArchive(std::string_view bytes);

// Reads the file at `path` and then the archive. Safe on a worker thread.
ArchiveContents ReadArchiveFile(const std::string& path);

}  // namespace rt::bundles
