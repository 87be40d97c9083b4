// runtime/render/program_cache.h: compiled shader programs kept between runs, as the driver's own
// program binaries, in one file of the data folder.
//
// Rules:
// - The file belongs to one driver: it names the driver (GL_RENDERER and GL_VERSION) it was made
//   by, and a file from another driver is thrown away whole.
// - A program is found by a key made from its shader sources, so a changed shader finds nothing;
//   Save keeps only the programs looked up or stored in this run, which drops stale ones.
// - A damaged or truncated file is logged and treated as empty: the programs are compiled again.
//   The driver may still refuse a binary it wrote; the caller then compiles as well.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class ProgramCache {
 public:
  struct Entry {
    uint32_t format = 0;  // the driver's binary format
    std::vector<uint8_t> bytes;
  };

  // `path` empty: nothing is read or written.
  ProgramCache(std::string path, std::string driver);

  // The key of a program from its sources (vertex and fragment, with their common header).
  static uint64_t Key(std::string_view vertex, std::string_view fragment);

  // Reads the file; false (and an empty cache) when it is missing, damaged or another driver's.
  bool Load();
  // Null when the program is not kept.
  const Entry* Find(uint64_t key);
  void Put(uint64_t key, Entry entry);
  // Drops a program the driver refused.
  void Forget(uint64_t key);
  // Writes the file when something changed since Load; false when writing failed.
  bool Save();

  const std::string& path() const { return path_; }

 private:
  std::string path_, driver_;
  std::map<uint64_t, Entry> entries_;
  std::map<uint64_t, bool> used_;
  bool dirty_ = false;
};

}  // namespace rt
