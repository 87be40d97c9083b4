/*
 * Turns named byte strings into zip archives written to disk. PackFolder and WriteManifestBundle
 * only gather entries; both hand them to PackEntries, which sorts and checks them, has
 * BuildArchive make the archive in memory and then writes the file. The manifest holds hashes of
 * bundle files read back from disk, so it has to be made after the bundles it lists. A failure at
 * any step returns false through Fail, before the output is replaced.
 */
#include "runtime/bundles/bundle_pack.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/bundle.h"
#include "engine/md5.h"
#include "engine/paths.h"
#include "runtime/bundles/zip_archive.h"

namespace rt::bundles {

namespace {

namespace fs = std::filesystem;

constexpr zip_uint16_t kDosTime = 0;                                    // 00:00:00
// Zip dates keep the years since 1980 from bit 9 up, the month from bit 5 and the day below: 40 *
// 512 + 32 + 1 = 20513.
constexpr zip_uint16_t kDosDate = ((2020 - 1980) << 9) | (1 << 5) | 1;  // 2020-01-01
// The Unix mode sits in the upper 16 bits of the attributes. The `u` matters, as the shifted value
// doesn't fit a signed 32-bit int.
constexpr zip_uint32_t kFileAttributes = 0100644u << 16;                // a plain rw-r--r-- file

// Always returns false, so a caller can set the reason and leave in one statement. A null `error`
// drops the text.
bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// Deflating these again would cost time for little gain. Folders need no special care here:
// "v1.2/readme" gives "2/readme", which matches nothing. A wav is not listed, so it is deflated.
bool AlreadyCompressed(const std::string& name) {
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return ext == "mp3" || ext == "ogg" || ext == "png" || ext == "jpg" || ext == "jpeg";
}

// An empty file gives an empty string, which callers can tell from the nullopt of a failed read.
std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Throws the archive away without writing it, which is what the early returns in BuildArchive
// need.
struct Discard {
  void operator()(zip_t* z) const { zip_discard(z); }
};

// Builds the archive in memory so the file on disk is replaced in one atomic write.
bool BuildArchive(const std::vector<PackEntry>& entries, std::string& out, std::string* error) {
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &ze);
  if (!buffer) return Fail(error, zip_error_strerror(&ze));
  // The archive takes over one reference to the buffer and zip_close drops it. This second one
  // keeps the finished bytes alive for reading back.
  zip_source_keep(buffer);  // read back after zip_close
  std::unique_ptr<zip_t, Discard> za(zip_open_from_source(buffer, ZIP_TRUNCATE, &ze));
  if (!za) {
    // Nothing took over the buffer, so both references are given up here: the one from its
    // creation and the one from zip_source_keep.
    zip_source_free(buffer);
    zip_source_free(buffer);
    return Fail(error, zip_error_strerror(&ze));
  }
  // Every exit from here on goes through this, so the kept reference is dropped exactly once.
  // `why` is used only when `ok` is false.
  auto release = [&](bool ok, std::string why) {
    zip_source_free(buffer);
    return ok ? true : Fail(error, std::move(why));
  };
  for (const PackEntry& e : entries) {
    // The last argument 0 leaves the bytes owned by `entries`. libzip reads them as late as
    // zip_close, so `entries` must stay unchanged until then.
    zip_source_t* src = zip_source_buffer(za.get(), e.bytes.data(), e.bytes.size(), 0);
    zip_int64_t index = src ? zip_file_add(za.get(), e.name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      // A successful add hands the source to the archive. After a failed one it is still ours to
      // free.
      if (src) zip_source_free(src);
      return release(false, "cannot add '" + e.name + "': " + zip_strerror(za.get()));
    }
    auto i = zip_uint64_t(index);
    bool stored = AlreadyCompressed(e.name);
    if (zip_set_file_compression(za.get(), i, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 stored ? 0 : 9) != 0 ||
        zip_file_set_dostime(za.get(), i, kDosTime, kDosDate, 0) != 0 ||
        zip_file_set_external_attributes(za.get(), i, 0, ZIP_OPSYS_UNIX, kFileAttributes) != 0)
      return release(false, "cannot set up '" + e.name + "': " + zip_strerror(za.get()));
  }
  if (zip_close(za.get()) != 0) return release(false, zip_strerror(za.get()));
  // A successful zip_close has already freed the archive, so the pointer must not reach Discard.
  // When closing fails the archive still exists, and Discard frees it.
  za.release();  // closed
  zip_stat_t st;
  bool ok = zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0;
  if (ok) {
    out.assign(st.size, '\0');
    // A short read counts as failure, so a cut-off archive is never written out.
    ok = zip_source_read(buffer, out.data(), st.size) == zip_int64_t(st.size);
    zip_source_close(buffer);
  }
  return release(ok, "cannot read the archive back");
}

}  // namespace

bool PackEntries(std::vector<PackEntry> entries, const std::string& outputFile,
                 std::string* error) {
  // Sorting makes the result independent of the order given, and puts equal names side by side so
  // that one look back finds duplicates. The order is by bytes: "B.png" comes before "a.png".
  std::sort(entries.begin(), entries.end(),
            [](const PackEntry& a, const PackEntry& b) { return a.name < b.name; });
  for (size_t i = 0; i < entries.size(); ++i) {
    // A name ending in a slash would be a folder entry, and only files are packed.
    if (IsUnsafeName(entries[i].name) || entries[i].name.back() == '/')
      return Fail(error,
                  "entry name '" + entries[i].name + "' refused (absolute, \"..\" or empty)");
    if (i > 0 && entries[i].name == entries[i - 1].name)
      return Fail(error, "entry '" + entries[i].name + "' given twice");
  }
  std::string archive;
  if (!BuildArchive(entries, archive, error)) return false;
  if (!engine::files::WriteAtomic(outputFile, archive))
    return Fail(error, "cannot write " + outputFile);
  return true;
}

// `prefix` is put in front as it is, so it needs its own closing slash: "Assets/Audio/" and
// "sfx/hit.wav" give "Assets/Audio/sfx/hit.wav". The walk's order doesn't matter, since
// PackEntries sorts. One unreadable file fails the whole call.
bool PackFolder(const std::string& folder, const std::string& prefix, const std::string& outputFile,
                std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return Fail(error, folder + " is not a folder");
  std::vector<PackEntry> entries;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // is_regular_file follows links and would accept a link to a file, hence the separate link
    // test.
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    std::string relative = fs::relative(it->path(), folder, ec).generic_string();
    auto bytes = ReadFile(it->path());
    if (ec || !bytes) return Fail(error, "cannot read " + it->path().string());
    entries.push_back({prefix + relative, std::move(*bytes)});
  }
  if (ec) return Fail(error, "cannot walk " + folder + ": " + ec.message());
  return PackEntries(std::move(entries), outputFile, error);
}

std::string FileMd5(const std::string& path) {
  auto bytes = ReadFile(path);
  return bytes ? engine::Md5HexLower(*bytes) : std::string();
}

// Every bundle must already be in `folder`, and packing one again afterwards makes its hash here
// stale. The result is a bundle with a single entry, which AssetBundle::LoadManifest finds by its
// name.
bool WriteManifestBundle(const std::string& folder, const std::string& platform,
                         const std::vector<ManifestBundle>& bundles, std::string* error) {
  if (IsUnsafeName(platform)) return Fail(error, "platform name '" + platform + "' refused");
  engine::AssetBundleManifest manifest;
  for (const ManifestBundle& b : bundles) {
    if (IsUnsafeName(b.name)) return Fail(error, "bundle name '" + b.name + "' refused");
    std::string hash = FileMd5(folder + "/" + b.name);
    // Even an empty file has a 32-digit MD5, so an empty hash can only mean that the read failed.
    if (hash.empty()) return Fail(error, "cannot read bundle " + folder + "/" + b.name);
    manifest.Add({b.name, hash, b.dependencies});
  }
  return PackEntries({{"AssetBundleManifest", manifest.ToJson()}}, folder + "/" + platform, error);
}

}  // namespace rt::bundles
