/*
 * Turns bundle names into file paths in the packaged or the cache folder, loads the files and
 * keeps the bundles in one table that serves both folders. Loads by name check the name, build a
 * path and end in LoadAssetBundle or LoadAssetBundleAsync, which turn the path back into a table
 * key before they touch the disk. Whichever copy is filed first therefore answers later loads of
 * that name from either folder. The asset getters sit on top of these loads, and both loaders
 * first drop the table if the engine's folders have changed.
 */
#include "services/assets_manager.h"

#include "engine/log.h"
#include "engine/paths.h"
#include "framework/routine_manager.h"

namespace Lumo {

AssetsManager& AssetsManager::Instance() {
  static AssetsManager instance;
  return instance;
}

bool AssetsManager::IsSafeBundleName(std::string_view P) {
  bool ok = !P.empty() && P.front() != '/' && P.find('\\') == std::string_view::npos;
  // Walks the pieces between slashes, so "a/../b" fails at its second piece. With start <= size a
  // trailing slash gives one last empty piece: substr at exactly size is valid and does not throw.
  // Empty pieces pass.
  for (size_t start = 0; ok && start <= P.size();) {
    size_t end = P.find('/', start);
    if (end == std::string_view::npos) end = P.size();
    std::string_view seg = P.substr(start, end - start);
    if (seg == "." || seg == "..") ok = false;
    start = end + 1;
  }
  if (!ok) engine::Log::Error("[AssetsManager] refused bundle name \"" + std::string(P) + "\"");
  return ok;
}

std::string AssetsManager::GetAssetBundleFullPath(std::string_view _path) {
  return engine::Paths::streamingAssetsPath() + "/" + std::string(_path);
}

std::string AssetsManager::PackagedPath(std::string_view P) {
  return GetAssetBundleFullPath("AssetBundle/" + GetRootName() + "/" + std::string(P));
}

std::string AssetsManager::CachePath(std::string_view P) {
  return engine::Paths::persistentDataPath() + "/AssetBundle/" + GetRootName() + "/" +
         std::string(P);
}

// Searches from the right, so a marker that also occurs in the base folder is passed over:
// "/x/AssetBundle/Android/ui/main" gives "ui/main". A path without the marker comes back whole,
// and an absolute one then fails the name check in the loaders.
std::string AssetsManager::KeyOf(std::string_view fullPath) {
  const std::string marker = "AssetBundle/" + GetRootName() + "/";
  size_t at = fullPath.rfind(marker);
  if (at == std::string_view::npos) return std::string(fullPath);
  return std::string(fullPath.substr(at + marker.size()));
}

engine::AssetBundlePtr AssetsManager::Load(std::string_view _path) {
  if (!IsSafeBundleName(_path)) return nullptr;
  return LoadAssetBundle(PackagedPath(_path));
}

engine::AssetBundlePtr AssetsManager::LoadCache(std::string_view _path) {
  if (!IsSafeBundleName(_path)) return nullptr;
  return LoadAssetBundle(CachePath(_path));
}

// Prefers the downloaded copy and falls back to the packaged one. If the bundle is already in the
// table, the first call answers it, whichever folder it came from.
engine::AssetBundlePtr AssetsManager::PowerLoad(std::string_view _path) {
  if (auto b = LoadCache(_path)) return b;
  return Load(_path);
}

void AssetsManager::ForgetOtherFolders() {
  // An engine started again on other folders (tools, tests) must not see the old bundles.
  std::string folders =
      engine::Paths::streamingAssetsPath() + "\n" + engine::Paths::persistentDataPath();
  // On the first call folders_ is still empty, so the code goes on and records the folders while
  // the table has no entries yet.
  if (folders == folders_) return;
  folders_ = std::move(folders);
  for (auto& [key, bundle] : allAssetBundle_) bundle->Unload(false);
  allAssetBundle_.clear();
}

engine::AssetBundlePtr AssetsManager::LoadAssetBundle(const std::string& _path) {
  ForgetOtherFolders();
  std::string key = KeyOf(_path);
  if (!IsSafeBundleName(key)) return nullptr;
  // A hit ignores the folder in _path: the packaged path of a bundle that was loaded from the
  // cache yields the cached copy.
  if (auto it = allAssetBundle_.find(key); it != allAssetBundle_.end()) return it->second;
  engine::AssetBundlePtr bundle =
      engine::files::Exists(_path) ? engine::AssetBundle::LoadFromFile(_path) : nullptr;
  if (!bundle) {
    // A failure is not entered in the table, so the next call looks at the disk again.
    engine::Log::Warning("Load AssetBundle failed : " + _path);
    return nullptr;
  }
  allAssetBundle_[key] = bundle;
  return bundle;
}

engine::AssetBundlePtr AssetsManager::GetAssetBundle(const std::string& _path) {
  return LoadAssetBundle(_path);
}

void AssetsManager::LoadAsync(std::string_view _path, BundleCallback _callback, bool _unLoad) {
  if (!IsSafeBundleName(_path)) {
    if (_callback) _callback(nullptr);
    return;
  }
  LoadAssetBundleAsync(PackagedPath(_path), std::move(_callback), _unLoad);
}

void AssetsManager::LoadCacheAsync(std::string_view _path, BundleCallback _callback, bool _unLoad) {
  if (!IsSafeBundleName(_path)) {
    if (_callback) _callback(nullptr);
    return;
  }
  LoadAssetBundleAsync(CachePath(_path), std::move(_callback), _unLoad);
}

void AssetsManager::PowerLoadAsync(std::string_view _path, BundleCallback _callback, bool _unLoad) {
  // Copied because the fallback may run frames later, when the text behind the caller's view can
  // be gone.
  std::string P(_path);
  LoadCacheAsync(
      P,
      [this, P, _callback, _unLoad](const engine::AssetBundlePtr& b) {
        if (!b)
          LoadAsync(P, _callback, _unLoad);
        else if (_callback)
          _callback(b);
      },
      _unLoad);
}

void AssetsManager::LoadAssetBundleAsync(const std::string& _path, BundleCallback _callback,
                                         bool _unLoad) {
  ForgetOtherFolders();
  std::string key = KeyOf(_path);
  if (!IsSafeBundleName(key)) {
    if (_callback) _callback(nullptr);
    return;
  }
  // A hit calls back before this function returns, and _unLoad is ignored, so the table's bundle
  // stays loaded for its other users.
  if (auto it = allAssetBundle_.find(key); it != allAssetBundle_.end()) {
    if (_callback) _callback(it->second);
    return;
  }
  // Everything the routine needs is a by-value parameter, not a capture: parameters are copied
  // into the coroutine's frame, while captures would die with this local lambda at the first wait.
  auto load = [](AssetsManager* self, std::string path, std::string bundleKey,
                 BundleCallback callback, bool unLoad) -> engine::Routine {
    std::shared_ptr<engine::BundleLoadOperation> op;
    if (engine::files::Exists(path)) {
      op = engine::AssetBundle::LoadFromFileAsync(path);
      co_await op;
    }
    engine::AssetBundlePtr bundle = op ? op->bundle() : nullptr;
    // The callback comes first so that it can take assets out before the bundle may be unloaded.
    // The table is searched afterwards because the callback, or another load during the wait, may
    // have filed the same key.
    if (callback) callback(bundle);
    if (!bundle) co_return;
    auto& table = self->allAssetBundle_;
    auto it = table.find(bundleKey);
    if (unLoad || (it != table.end() && it->second != bundle))
      bundle->Unload(false);  // not kept: a later load reads the file again
    else
      table[bundleKey] = bundle;
  };
  Norvane::RoutineManager::Instance().StartRoutine(
      load(this, _path, std::move(key), std::move(_callback), _unLoad));
}

// Expects the table key, such as "audio", not a file path; an unknown key does nothing. Unload
// gets true here, unlike the unloads above that pass false to keep the assets.
void AssetsManager::RemoveAssetBundle(std::string_view _path) {
  auto it = allAssetBundle_.find(std::string(_path));
  if (it == allAssetBundle_.end()) return;
  it->second->Unload(true);
  allAssetBundle_.erase(it);
}

void AssetsManager::RemoveAllAssetBundle() {
  for (auto& [key, bundle] : allAssetBundle_) bundle->Unload(true);
  allAssetBundle_.clear();
}

engine::Asset AssetsManager::GetSingleAssets(std::string_view _path) {
  engine::AssetBundlePtr b = Load(_path);
  if (!b) return {};
  auto all = b->LoadAllAssets();
  return all.empty() ? engine::Asset{} : all.front();
}

// Loads with _unLoad set, so a bundle read just for this call is not kept in the table. The
// callback is skipped when the bundle is missing or holds no assets.
void AssetsManager::GetSingleAssetsAsync(std::string_view _path,
                                         std::function<void(const engine::Asset&)> _callback) {
  LoadAsync(
      _path,
      [_callback](const engine::AssetBundlePtr& b) {
        if (!b || !_callback) return;
        auto all = b->LoadAllAssets();
        if (!all.empty()) _callback(all.front());
      },
      true);
}

engine::TextAssetPtr AssetsManager::GetTextAsset(std::string_view _abPath, std::string_view _path) {
  engine::AssetBundlePtr b = Load(_abPath);
  return b ? b->LoadText(_path) : nullptr;
}

engine::AudioClipPtr AssetsManager::GetAudioClip(std::string_view _abPath, std::string_view _path) {
  engine::AssetBundlePtr b = Load(_abPath);
  return b ? b->LoadAudioClip(_path) : nullptr;
}

// Here _abPath is a full file path, whereas the getters above take a bundle name.
engine::Asset AssetsManager::GetItem(const std::string& _abPath, std::string_view _path) {
  engine::AssetBundlePtr b = LoadAssetBundle(_abPath);
  return b ? b->LoadAsset(_path) : engine::Asset{};
}

}  // namespace Lumo
