// runtime/bundles/bundle_pack.h: making bundles and the manifest bundle (used by the asset
// generator at build time).
//
//   std::string err;
//   // Every file under gen/audio becomes "Assets/Audio/<relative path>" in the bundle "audio".
//   rt::bundles::PackFolder("gen/audio", "Assets/Audio/", out + "/audio", &err);
//   rt::bundles::PackEntries({{"Assets/Config/x.csv", bytes}}, out + "/config", &err);
//   // The manifest bundle "Android" beside them, hashing the bundle files now on disk.
//   rt::bundles::WriteManifestBundle(out, "Android", {{"audio", {}}, {"config", {}}}, &err);
//
// Rules:
// - Packing is deterministic: entries sorted by name, one fixed timestamp (1 Jan 2020), fixed
//   file attributes, no extra fields; already-compressed kinds (mp3, ogg, png, jpg) are stored,
//   the rest deflated at level 9. The same input gives the same bytes, so the same hash.
// - Entry and bundle names must be relative without ".." parts (the same rule bundles are read
//   with); such a name fails the call and nothing is written.
// - The output file is replaced atomically; its folder is created when missing.
// - Each function answers true on success; on failure false with `error` set (when given).
#pragma once

#include <string>
#include <vector>

namespace rt::bundles {

struct PackEntry {
  std::string name;  // project path inside the bundle, "Assets/Audio/x.mp3"
  std::string bytes;
};

bool PackEntries(std::vector<PackEntry> entries, const std::string& outputFile,
                 std::string* error = nullptr);

// Every regular file below `folder` (recursively, hidden files included, symbolic links not
// followed) as `prefix` + its path relative to `folder` with "/" separators.
bool PackFolder(const std::string& folder, const std::string& prefix, const std::string& outputFile,
                std::string* error = nullptr);

struct ManifestBundle {
  std::string name;  // bundle file name relative to the folder, may hold sub-folders
  std::vector<std::string> dependencies;
};

// Writes `folder`/`platform` (the manifest bundle) listing `bundles` in the given order, each
// with the MD5 (lower-case hex) of `folder`/name as it is on disk now.
bool WriteManifestBundle(const std::string& folder, const std::string& platform,
                         const std::vector<ManifestBundle>& bundles, std::string* error = nullptr);

// The MD5 of a file's bytes in lower-case hex; "" when it cannot be read.
std::string FileMd5(const std::string& path);

}  // namespace rt::bundles
