#include "runtime/bundles/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace rt::bundles {

namespace {

// Bounds that keep a hostile archive from exhausting memory; real bundles are far smaller.
constexpr uint64_t kMaxEntryBytes = 256ull << 20;
constexpr uint64_t kMaxTotalBytes = 1024ull << 20;

struct ArchiveCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};

}  // namespace

bool IsUnsafeName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return true;
  if (name.size() >= 2 && name[1] == ':') return true;  // drive letter
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

ArchiveContents ReadArchive(std::string_view bytes) {
  ArchiveContents out;
  if (bytes.empty()) {  // libzip would take it for an archive without entries
    out.error = "empty file, not an archive";
    return out;
  }
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) {
    out.error = zip_error_strerror(&error);
    zip_error_fini(&error);
    return out;
  }
  std::unique_ptr<zip_t, ArchiveCloser> archive(
      zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!archive) {
    out.error = std::string("not a valid archive (") + zip_error_strerror(&error) + ")";
    zip_source_free(source);
    zip_error_fini(&error);
    return out;
  }
  zip_error_fini(&error);

  zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
        !(st.valid & ZIP_STAT_SIZE)) {
      out.error = "entry " + std::to_string(i) + " cannot be read";
      return out;
    }
    std::string name = st.name;
    if (!name.empty() && name.back() == '/') continue;  // a folder
    if (IsUnsafeName(name)) {
      out.refused.push_back(std::move(name));
      continue;
    }
    total += st.size;
    if (st.size > kMaxEntryBytes || total > kMaxTotalBytes) {
      out.error = "entry '" + name + "' is too large";
      return out;
    }
    zip_file_t* file = zip_fopen_index(archive.get(), i, 0);
    if (!file) {
      out.error = "entry '" + name + "': " + zip_strerror(archive.get());
      return out;
    }
    std::string data(st.size, '\0');
    zip_int64_t got = data.empty() ? 0 : zip_fread(file, data.data(), data.size());
    // One more read reaches the end of the entry, where the checksum is compared.
    char extra;
    zip_int64_t tail = got == zip_int64_t(data.size()) ? zip_fread(file, &extra, 1) : -1;
    std::string fileError = zip_file_strerror(file);
    zip_fclose(file);
    if (got != zip_int64_t(data.size()) || tail != 0) {
      out.error = "entry '" + name + "' is damaged (" + fileError + ")";
      return out;
    }
    out.entries.push_back({std::move(name), std::move(data)});
  }
  return out;
}

ArchiveContents ReadArchiveFile(const std::string& path) {
  ArchiveContents out;
  std::error_code ec;
  // A folder opens as a stream on Linux, with a nonsense size: ask the file system first.
  if (!std::filesystem::is_regular_file(path, ec)) {
    out.error = ec || !std::filesystem::exists(path, ec) ? "no such file" : "not a file";
    return out;
  }
  // In large reads sized by the file: a bundle is read at start, before the first frame shows.
  std::string bytes;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  bool ok = fd >= 0 && ::fstat(fd, &st) == 0;
  if (ok) {
    bytes.resize(static_cast<size_t>(std::max<off_t>(st.st_size, 0)) + 1);
    size_t got = 0;
    for (;;) {
      if (got == bytes.size()) bytes.resize(bytes.size() * 2);  // it grew since fstat
      ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
  }
  if (fd >= 0) ::close(fd);
  if (!ok) {
    out.error = "cannot read the file";
    return out;
  }
  return ReadArchive(bytes);
}

}  // namespace rt::bundles
