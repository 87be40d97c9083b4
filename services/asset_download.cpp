/*
 * Brings the local bundle cache in line with the server. A coroutine fetches the remote manifest,
 * queues the bundles whose hashes differ from the saved manifest, and downloads, checks and stores
 * them one at a time. The new manifest is saved only after all queued bundles are stored, so a run
 * that stops early finds the same differences next time. The first failed download, check or
 * bundle write ends the run through the fail callback. UseCachedBundles is the reading side: it
 * works offline from the saved manifest.
 */
#include "services/asset_download.h"

#include <cctype>
#include <filesystem>

#include "engine/bundle.h"
#include "engine/log.h"
#include "engine/md5.h"
#include "engine/paths.h"
#include "engine/web.h"
#include "services/assets_manager.h"
#include "services/deployment_settings.h"
#include "services/persistent_routines.h"

namespace Lumo {

namespace fs = std::filesystem;

namespace {

std::string PlatformRoot() { return AssetsManager::Instance().GetRootName(); }

// The manifest bundle has the same name as its folder, so the path ends in the root name twice;
// the remote URL is built the same way.
std::string LocalManifestPath(const std::string& rootPath) {
  return rootPath + "/" + PlatformRoot();
}

// The manifest of a manifest bundle's bytes; null when they are not one.
engine::AssetBundleManifestPtr OpenManifest(const std::string& bytes, const std::string& name) {
  // The manifest is taken out before the bundle is unloaded, and callers go on using it
  // afterwards.
  auto bundle = engine::AssetBundle::LoadFromMemory(bytes, name);
  if (!bundle) return nullptr;
  auto manifest = bundle->LoadManifest();
  bundle->Unload(false);
  return manifest;
}

// Result slot shared by FetchFile and the routine awaiting it. The bytes are filled only on
// success.
struct FetchedFile {
  bool ok = false;
  std::string bytes;
  std::string error;
};

// One GET with progress every frame; the request is released when the routine ends.
engine::Routine FetchFile(std::string url, std::shared_ptr<AssetDownload> d,
                          std::shared_ptr<FetchedFile> out) {
  auto req = engine::WebRequest::Get(url);
  req->SetTimeout(AssetDownload::kFileTimeoutSeconds);
  req->Send();
  // Progress is reported only while the request is pending, so the last value a callback sees may
  // be short of complete.
  while (!req->isDone()) {
    if (d->progressCallback) d->progressCallback(req->downloadProgress());
    co_await engine::NextFrame{};
  }
  out->ok = req->succeeded();
  out->error = req->error();
  if (out->ok) out->bytes = req->bytes();
}

// Returns void so that "co_return FailRun(...)" reports the reason and ends the run in one
// statement.
void FailRun(const std::shared_ptr<AssetDownload>& d, const std::string& why) {
  engine::Log::Warning("[AssetDownload] " + why);
  if (d->failCallback) d->failCallback(why);
}

// The shared pointer is taken by value, so the coroutine keeps the run's state alive across its
// suspensions.
engine::Routine RunUpdate(std::shared_ptr<AssetDownload> d) {
  const std::string root = PlatformRoot();
  d->rootPath = engine::Paths::persistentDataPath() + "/AssetBundle/" + root;
  d->rootUrl = d->baseUrl + "AssetBundle/" + root + "/";
  const std::string localPath = LocalManifestPath(d->rootPath);

  // Stays null when there is no readable saved manifest, which later queues every accepted bundle.
  engine::AssetBundleManifestPtr local;
  if (engine::files::Exists(localPath)) {
    auto op = engine::AssetBundle::LoadFromFileAsync(localPath);
    co_await op;
    if (op->bundle()) {
      local = op->bundle()->LoadManifest();
      op->bundle()->Unload(false);
    }
    if (!local) {
      // Without a readable manifest nothing in the cache can be trusted to be current.
      engine::Log::Warning("[AssetDownload] the saved manifest is broken; installing afresh");
      // The error_code overload does not throw; a failed removal is ignored, and local stays null
      // either way.
      std::error_code ec;
      fs::remove(localPath, ec);
    }
  }
  engine::Log::Info("rootPath:" + d->rootPath);
  engine::Log::Info("rootUrl:" + d->rootUrl);

  // Only a fresh install announces the manifest itself, as file 1 of 1.
  if (!local && d->fileCountProgressCallback) d->fileCountProgressCallback(1, 1, root);
  auto manifestFile = std::make_shared<FetchedFile>();
  co_await FetchFile(d->rootUrl + root, d, manifestFile);
  if (!manifestFile->ok) co_return FailRun(d, manifestFile->error);
  if (manifestFile->bytes.empty()) co_return FailRun(d, "root file content is null");
  // The raw bytes are kept because they are what gets saved as the local manifest at the end.
  d->newListData = std::move(manifestFile->bytes);
  auto remote = OpenManifest(d->newListData, d->rootUrl + root);
  if (!remote) co_return FailRun(d, "manifest is invalid");

  d->downloadList.clear();
  for (const auto& e : remote->entries()) {
    // The name becomes part of both a URL and a file path, so it is checked before it can enter
    // the list. A refused name is skipped and does not fail the run.
    if (!AssetDownload::IsSafeName(e.name)) {
      engine::Log::Error("[AssetDownload] bundle name \"" + e.name +
                         "\" refused: only [A-Za-z0-9._-] segments without \".\" or \"..\"");
      continue;
    }
    if (!local || local->GetAssetBundleHash(e.name) != e.hash) d->downloadList.push_back(e.name);
  }

  const int total = int(d->downloadList.size());
  for (d->downloadIndex = 0; d->downloadIndex < total; ++d->downloadIndex) {
    const std::string name = d->downloadList[size_t(d->downloadIndex)];
    // The index passed is zero-based: three files report 0, 1 and 2 of 3.
    if (d->fileCountProgressCallback) d->fileCountProgressCallback(d->downloadIndex, total, name);
    std::string url = d->rootUrl + name;
    engine::Log::Info("download url:" + url);
    auto file = std::make_shared<FetchedFile>();
    co_await FetchFile(url, d, file);
    if (!file->ok) co_return FailRun(d, file->error);
    if (file->bytes.empty()) co_return FailRun(d, "file content is null:" + name);
    // Checked before writing, so a damaged download never replaces the copy already in the cache.
    if (engine::Md5HexLower(file->bytes) != remote->GetAssetBundleHash(name))
      co_return FailRun(d, "file content is invalid:" + name);
    // Written beside the target first, so a cut-off write never leaves half a bundle in place.
    if (!engine::files::WriteAtomic(d->rootPath + "/" + name, file->bytes))
      co_return FailRun(d, "file cannot be saved:" + name);
  }

  if (d->successCallback) d->successCallback();
  // A failed save is only logged; the next run still compares with the earlier state and fetches
  // the same bundles again.
  if (!engine::files::WriteAtomic(localPath, d->newListData))
    engine::Log::Error("[AssetDownload] the new manifest cannot be saved: " + localPath);
}

}  // namespace

AssetDownload::AssetDownload() {
  std::string root = DeploymentSettings::Get().assetServerRoot;
  // RunUpdate appends "AssetBundle/" directly, so the root must end in a slash.
  if (root.empty() || root.back() != '/') root += '/';
  baseUrl = root;
}

// Progress callbacks must be set before this call: the run works on a copy, so later changes to
// this object do not reach it.
void AssetDownload::Start(std::function<void()> _successCallback,
                          std::function<void(const std::string&)> _failCallback) {
  successCallback = std::move(_successCallback);
  failCallback = std::move(_failCallback);
  // The routine holds its own copy of the run's state, so the caller may drop this object.
  auto self = std::make_shared<AssetDownload>(*this);
  PersistentRoutines::Start(RunUpdate(self));
}

// Accepts relative paths of slash-separated segments, up to 256 characters in total: "ui/main.ab"
// passes, while "/ui", "ui//main" and "../ui" fail.
bool AssetDownload::IsSafeName(const std::string& name) {
  if (name.empty() || name.size() > 256) return false;
  size_t start = 0;
  // The "<=" gives a trailing slash one more, empty segment: for "a/" start reaches 2, equal to
  // the size, and the name is refused.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string_view seg(name.data() + start, end - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    for (char c : seg)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
        return false;
    start = end + 1;
  }
  return true;
}

// Does nothing when the saved manifest is absent or unreadable.
void AssetDownload::UseCachedBundles() {
  std::string rootPath = engine::Paths::persistentDataPath() + "/AssetBundle/" + PlatformRoot();
  std::string localPath = LocalManifestPath(rootPath);
  if (!engine::files::Exists(localPath)) return;
  auto bundle = engine::AssetBundle::LoadFromFile(localPath);
  auto manifest = bundle ? bundle->LoadManifest() : nullptr;
  if (bundle) bundle->Unload(false);
  if (!manifest) return;
  for (const auto& e : manifest->entries()) {
    // The saved manifest may list bundles that were refused at download, so the name and the
    // file's presence are both tested again.
    if (!IsSafeName(e.name) || !engine::files::Exists(rootPath + "/" + e.name)) continue;
    if (AssetsManager::Instance().LoadCache(e.name))
      engine::Log::Info("[AssetDownload] using the updated bundle " + e.name);
  }
}

}  // namespace Lumo
