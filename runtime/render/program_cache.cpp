/*
 * Keeps driver-made shader program binaries in one file so that later runs can reuse them. Load
 * fills entries_ from the file or leaves it empty; Find and Put mark keys as used; Save drops the
 * unmarked ones and writes the file if dirty_ is set. Save belongs after the programs have been
 * asked for, since an entry not yet looked up would be lost.
 */
#include "runtime/render/program_cache.h"

#include <cstring>

#include "engine/log.h"
#include "engine/paths.h"

namespace rt {

namespace {

// File: magic, layout version, driver name (length, bytes), entry count, then each entry's
// key, format, length and bytes; last a checksum of everything before it. Little-endian as
// written by this machine: the file never leaves it.
constexpr char kMagic[4] = {'T', 'S', 'P', 'B'};
// Raise this when the file's layout changes; Load then discards older files without a warning.
constexpr uint32_t kLayout = 1;
constexpr uint32_t kMaxEntries = 256;
constexpr uint32_t kMaxDriverName = 4096;

// Passing an earlier result as h continues that hash, as if the texts were joined. Changing either
// number makes existing files fail their checksum.
uint64_t Fnv(std::string_view bytes, uint64_t h = 1469598103934665603ull) {
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

template <class T>
void Append(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}
  template <class T>
  bool Read(T& value) {
    // Compares what is left, not pos_ plus a size, so a huge length from the file can't wrap
    // round. pos_ doesn't pass the end.
    if (data_.size() - pos_ < sizeof value) return false;
    std::memcpy(&value, data_.data() + pos_, sizeof value);
    pos_ += sizeof value;
    return true;
  }
  bool Bytes(size_t n, std::string_view& out) {
    if (data_.size() - pos_ < n) return false;
    out = data_.substr(pos_, n);
    pos_ += n;
    return true;
  }
  bool done() const { return pos_ == data_.size(); }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

}  // namespace

ProgramCache::ProgramCache(std::string path, std::string driver)
    : path_(std::move(path)), driver_(std::move(driver)) {}

uint64_t ProgramCache::Key(std::string_view vertex, std::string_view fragment) {
  // The lengths keep "ab" + "c" apart from "a" + "bc".
  uint64_t h = Fnv(vertex);
  // "ab" + "c" is hashed as "ab2c" and "a" + "bc" as "a1bc".
  h = Fnv(std::to_string(vertex.size()), h);
  return Fnv(fragment, h);
}

// True means the file was read in full; on false the cache is empty but usable. A file that was
// read and rejected sets dirty_, so Save replaces it even if nothing is added; a missing one
// doesn't.
bool ProgramCache::Load() {
  entries_.clear();
  used_.clear();
  dirty_ = false;
  if (path_.empty()) return false;
  std::optional<std::string> file = engine::files::ReadAll(path_);
  if (!file) return false;
  auto damaged = [&](const char* what) {
    engine::Log::Warning(std::string("[render] program cache ") + path_ + " is damaged (" + what +
                         "); the shaders are compiled again");
    entries_.clear();
    dirty_ = true;  // rewritten at the next Save
    return false;
  };
  // With fewer than 4 + 8 = 12 bytes, the subtraction below could wrap.
  if (file->size() < sizeof kMagic + sizeof(uint64_t)) return damaged("too short");
  std::string_view body(file->data(), file->size() - sizeof(uint64_t));
  uint64_t sum = 0;
  std::memcpy(&sum, file->data() + body.size(), sizeof sum);
  if (Fnv(body) != sum) return damaged("checksum");
  Reader r(body);
  std::string_view magic, driver;
  uint32_t layout = 0, driverSize = 0, count = 0;
  if (!r.Bytes(sizeof kMagic, magic) || magic != std::string_view(kMagic, sizeof kMagic) ||
      !r.Read(layout))
    return damaged("not a program cache");
  if (layout != kLayout || !r.Read(driverSize) || driverSize > kMaxDriverName ||
      !r.Bytes(driverSize, driver)) {
    dirty_ = true;
    return false;  // another layout: simply replaced
  }
  // A program binary works just with the driver that made it, so a new driver name voids the whole
  // file.
  if (driver != driver_) {
    engine::Log::Info("[render] the GL driver changed; its kept shader programs are thrown away");
    dirty_ = true;
    return false;
  }
  if (!r.Read(count) || count > kMaxEntries) return damaged("entry count");
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t key = 0;
    uint32_t format = 0, size = 0;
    std::string_view bytes;
    if (!r.Read(key) || !r.Read(format) || !r.Read(size) || !r.Bytes(size, bytes))
      return damaged("entry");
    entries_[key] = {format, std::vector<uint8_t>(bytes.begin(), bytes.end())};
  }
  if (!r.done()) return damaged("trailing bytes");
  return true;
}

// The lookup also keeps the entry alive through the next Save. Don't hold the pointer across Put,
// Forget or Save, which can change or remove what it points to.
const ProgramCache::Entry* ProgramCache::Find(uint64_t key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  used_[key] = true;
  return &it->second;
}

void ProgramCache::Put(uint64_t key, Entry entry) {
  entries_[key] = std::move(entry);
  used_[key] = true;
  dirty_ = true;
}

void ProgramCache::Forget(uint64_t key) {
  dirty_ |= entries_.erase(key) > 0;
  used_.erase(key);
}

bool ProgramCache::Save() {
  if (path_.empty()) return false;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (used_.count(it->first)) {
      ++it;
    } else {
      it = entries_.erase(it);
      dirty_ = true;
    }
  }
  if (!dirty_) return true;
  std::string out(kMagic, sizeof kMagic);
  Append(out, kLayout);
  Append(out, static_cast<uint32_t>(driver_.size()));
  out += driver_;
  Append(out, static_cast<uint32_t>(entries_.size()));
  for (const auto& [key, e] : entries_) {
    Append(out, key);
    Append(out, e.format);
    Append(out, static_cast<uint32_t>(e.bytes.size()));
    out.append(reinterpret_cast<const char*>(e.bytes.data()), e.bytes.size());
  }
  // The sum is computed before Append adds it, so it covers exactly the bytes that Load checks.
  Append(out, Fnv(out));
  if (!engine::files::WriteAtomic(path_, out)) {
    engine::Log::Warning("[render] cannot write the program cache " + path_);
    return false;
  }
  // Cleared after a successful write only, so a failed Save is tried again at the next call.
  dirty_ = false;
  return true;
}

}  // namespace rt
