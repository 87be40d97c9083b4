// The bundle manifest: bundle names, their MD5 hashes and their dependencies.
#include <algorithm>
#include <cctype>

#include "engine/bundle.h"
#include "engine/log.h"
#include "runtime/bundles/zip_archive.h"

namespace engine {

namespace {

// Both letter cases pass here, and Parse lowers them afterwards. An empty string fails the length
// test, which is how Parse catches a hash that is absent or not a string.
bool IsHexHash(const std::string& s) {
  return s.size() == 32 &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// A linear search that returns a pointer into the vector, so the result holds only until the
// vector changes.
const AssetBundleManifest::Entry* FindBundle(const std::vector<AssetBundleManifest::Entry>& all,
                                             std::string_view name) {
  for (const auto& e : all)
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace

std::optional<AssetBundleManifest> AssetBundleManifest::Parse(std::string_view json,
                                                              std::string_view origin) {
  // With exceptions turned off, malformed text gives a discarded value, which is tested below.
  Json root = Json::parse(json, nullptr, false);
  auto fail = [&](std::string_view why) {
    Log::Error("[bundles] manifest " + std::string(origin) + ": " + std::string(why));
    return std::nullopt;
  };
  if (root.is_discarded()) return fail("not valid JSON");
  if (!root.is_object() || !root.contains("bundles") || !root["bundles"].is_array())
    return fail("no \"bundles\" list");
  AssetBundleManifest m;
  for (const Json& b : root["bundles"]) {
    if (!b.is_object() || !b.contains("name") || !b["name"].is_string())
      return fail("a bundle without a name");
    Entry e;
    e.name = b["name"].get<std::string>();
    // The names become paths in the bundle cache when downloaded.
    if (rt::bundles::IsUnsafeName(e.name)) {
      Log::Error("[bundles] manifest " + std::string(origin) + ": bundle name '" + e.name +
                 "' refused (absolute or with \"..\")");
      // Only this bundle is left out; the faults that go through fail() reject the whole manifest.
      // Other bundles may still list the skipped name as a dependency.
      continue;
    }
    if (b.contains("hash") && b["hash"].is_string()) e.hash = b["hash"].get<std::string>();
    if (!IsHexHash(e.hash)) return fail("bundle '" + e.name + "' has no 32-digit hex hash");
    // Lower case gives one spelling per hash, so "AB…" and "ab…" compare equal as plain strings.
    std::transform(e.hash.begin(), e.hash.end(), e.hash.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (b.contains("dependencies") && b["dependencies"].is_array())
      for (const Json& d : b["dependencies"])
        if (d.is_string()) e.dependencies.push_back(d.get<std::string>());
    // The check runs before the push, so an entry is compared with the earlier ones and never with
    // itself.
    if (FindBundle(m.entries_, e.name)) return fail("bundle '" + e.name + "' is listed twice");
    m.entries_.push_back(std::move(e));
  }
  return m;
}

// Writes the same three keys that Parse reads, so the text can be parsed again.
std::string AssetBundleManifest::ToJson() const {
  Json bundles = Json::array();
  for (const Entry& e : entries_)
    bundles.push_back({{"name", e.name}, {"hash", e.hash}, {"dependencies", e.dependencies}});
  return Json{{"bundles", bundles}}.dump(1);
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
  std::vector<std::string> names;
  for (const Entry& e : entries_) names.push_back(e.name);
  return names;
}

// An empty result means the bundle is unknown, because Parse accepts no entry without a full hash.
std::string AssetBundleManifest::GetAssetBundleHash(std::string_view bundle) const {
  const Entry* e = FindBundle(entries_, bundle);
  return e ? e->hash : std::string();
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundle) const {
  const Entry* e = FindBundle(entries_, bundle);
  return e ? e->dependencies : std::vector<std::string>{};
}

// Walks the dependencies breadth first, nearest ones first, without the bundle itself. If A needs
// B and C, and B needs C and A, the queue grows to B, C, C, A and the result is B, C. Skipping
// names already seen also ends cycles.
std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundle) const {
  std::vector<std::string> out;
  std::vector<std::string> queue = GetDirectDependencies(bundle);
  for (size_t i = 0; i < queue.size(); ++i) {
    // This has to be a copy: the push_back below may reallocate the queue and leave a reference
    // dangling.
    const std::string name = queue[i];
    if (name == bundle || std::find(out.begin(), out.end(), name) != out.end()) continue;
    out.push_back(name);
    for (const std::string& d : GetDirectDependencies(name)) queue.push_back(d);
  }
  return out;
}

}  // namespace engine
