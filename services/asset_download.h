// services/asset_download.h: brings the bundle cache of the writable folder up to date with the
// asset server.
//
//   auto update = std::make_shared<Lumo::AssetDownload>();
//   update->SetFileCountProgressCallback([](int i, int n, const std::string& name) { ... });
//   update->Start([] { /* every bundle in place */ }, [](const std::string& why) { ... });
//
// The server lists, per platform, every bundle with its MD5 in a manifest bundle at
// "<base>AssetBundle/<root>/<root>"; each bundle lies beside it under its name.
//
// Rules:
// - New and changed bundles (by hash against the local manifest) are downloaded one at a time,
//   each into a temporary file that is checked against the manifest's hash before it replaces
//   the cached bundle. A mismatch stops the run with "file content is invalid:<name>" and keeps
//   the old bundle.
// - The new manifest is saved only after every bundle arrived, so a run that stops is repeated
//   in full from the old manifest next time.
// - Manifest names are taken only as relative paths of [A-Za-z0-9._-] segments without "." or
//   ".."; any other name is skipped with an error, so nothing is written outside the cache.
// - A local manifest that cannot be read is deleted and the run starts as a first install; a
//   downloaded one that cannot be opened fails with "manifest is invalid".
// - Every file download waits at most 30 s. The run lives on the persistent routine host and
//   ends in exactly one of the two callbacks. Start() returns at once.
// - Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Lumo {

class AssetDownload {
 public:
  static constexpr int kFileTimeoutSeconds = 30;

  AssetDownload();
  // The server base URL ending in "/" (default: the asset server of the deployment settings).
  void SetBaseUrl(std::string _url) { baseUrl = std::move(_url); }
  void SetProgressCallback(std::function<void(float)> _callback) {
    progressCallback = std::move(_callback);
  }
  void SetFileCountProgressCallback(std::function<void(int, int, const std::string&)> _callback) {
    fileCountProgressCallback = std::move(_callback);
  }
  void Start(std::function<void()> _successCallback,
             std::function<void(const std::string&)> _failCallback);

  // Puts the cached copies of the bundles that an earlier update completed into the asset
  // table, so the game reads them instead of the packaged ones. Call before any bundle loads.
  static void UseCachedBundles();
  // True for a relative path of [A-Za-z0-9._-] segments, none of them "." or "..".
  static bool IsSafeName(const std::string& name);

  std::function<void()> successCallback;
  std::function<void(const std::string&)> failCallback;
  std::function<void(float)> progressCallback;
  std::function<void(int, int, const std::string&)> fileCountProgressCallback;
  std::vector<std::string> downloadList;
  int downloadIndex = 0;
  std::string baseUrl;
  std::string rootUrl;
  std::string rootPath;
  std::string newListData;
};

}  // namespace Lumo
