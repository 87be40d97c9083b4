// services/assets_manager.h: asset bundles from the packaged data folder and from the bundle
// cache of the writable folder, kept in one table, and single assets taken out of them.
//
//   auto clip = GI::AssetMgr().GetAudioClip(ABConfig::AudioBundle, "Assets/Audio/pass.mp3");
//   GI::AssetMgr().LoadAsync("config", [](const engine::AssetBundlePtr& b) { ... }, true);
//
// Rules:
// - A bundle P lives at "<packaged>/AssetBundle/Android/P" or "<persistent>/AssetBundle/
//   Android/P". Its key in the table is P whichever folder it came from, so only one copy of P
//   is loaded at a time and Load/LoadCache of a loaded P answer the table's bundle.
// - Bundle names that are empty, absolute or have a "." or ".." segment are refused in every
//   load with one logged error (they would name files outside the bundle folders).
// - A missing or unreadable file: synchronous loads log "Load AssetBundle failed : <path>" and
//   answer null; asynchronous loads call back with null.
// - Asynchronous loads run as a routine of the current scene (they die with it). When two
//   loads of one bundle race, the table keeps the first and the later copy is unloaded (its
//   assets kept) right after its callback.
// - Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/bundle.h"

namespace Lumo {

struct ABConfig {
  static constexpr const char* AudioBundle = "audio";
  static constexpr const char* Config = "config";
};
using AssetConfig = ABConfig;
struct TemplateConfig {
  static constexpr const char* PanelSetting = "Panel_New/PanelSettingsUI";
};

class IAssetsManager {
 public:
  using BundleCallback = std::function<void(const engine::AssetBundlePtr&)>;
  virtual ~IAssetsManager() = default;
  virtual engine::AssetBundlePtr Load(std::string_view _path) = 0;
  virtual engine::AssetBundlePtr LoadCache(std::string_view _path) = 0;
  virtual engine::AssetBundlePtr PowerLoad(std::string_view _path) = 0;
  virtual engine::AssetBundlePtr LoadAssetBundle(const std::string& _path) = 0;
  virtual void LoadAsync(std::string_view _path, BundleCallback _callback, bool _unLoad) = 0;
  virtual void LoadCacheAsync(std::string_view _path, BundleCallback _callback, bool _unLoad) = 0;
  virtual void PowerLoadAsync(std::string_view _path, BundleCallback _callback, bool _unLoad) = 0;
  virtual void LoadAssetBundleAsync(const std::string& _path, BundleCallback _callback,
                                    bool _unLoad) = 0;
  virtual engine::AssetBundlePtr GetAssetBundle(const std::string& _path) = 0;
  virtual void RemoveAssetBundle(std::string_view _path) = 0;
  virtual void RemoveAllAssetBundle() = 0;
  virtual engine::Asset GetSingleAssets(std::string_view _path) = 0;
  virtual void GetSingleAssetsAsync(std::string_view _path,
                                    std::function<void(const engine::Asset&)> _callback) = 0;
  virtual engine::TextAssetPtr GetTextAsset(std::string_view _abPath, std::string_view _path) = 0;
  virtual engine::AudioClipPtr GetAudioClip(std::string_view _abPath, std::string_view _path) = 0;
  virtual engine::Asset GetItem(const std::string& _abPath, std::string_view _path) = 0;
  virtual std::string GetAssetBundleFullPath(std::string_view _path) = 0;
  virtual std::string GetRootName() = 0;
};

class AssetsManager : public IAssetsManager {
 public:
  static AssetsManager& Instance();

  engine::AssetBundlePtr Load(std::string_view _path) override;
  engine::AssetBundlePtr LoadCache(std::string_view _path) override;
  engine::AssetBundlePtr PowerLoad(std::string_view _path) override;
  engine::AssetBundlePtr LoadAssetBundle(const std::string& _path) override;
  void LoadAsync(std::string_view _path, BundleCallback _callback, bool _unLoad) override;
  void LoadCacheAsync(std::string_view _path, BundleCallback _callback, bool _unLoad) override;
  void PowerLoadAsync(std::string_view _path, BundleCallback _callback, bool _unLoad) override;
  void LoadAssetBundleAsync(const std::string& _path, BundleCallback _callback,
                            bool _unLoad) override;
  engine::AssetBundlePtr GetAssetBundle(const std::string& _path) override;
  void RemoveAssetBundle(std::string_view _path) override;
  void RemoveAllAssetBundle() override;
  engine::Asset GetSingleAssets(std::string_view _path) override;
  void GetSingleAssetsAsync(std::string_view _path,
                            std::function<void(const engine::Asset&)> _callback) override;
  engine::TextAssetPtr GetTextAsset(std::string_view _abPath, std::string_view _path) override;
  engine::AudioClipPtr GetAudioClip(std::string_view _abPath, std::string_view _path) override;
  engine::Asset GetItem(const std::string& _abPath, std::string_view _path) override;
  std::string GetAssetBundleFullPath(std::string_view _path) override;
  std::string GetRootName() override { return "Android"; }

  // The file paths of bundle P in the two folders.
  std::string PackagedPath(std::string_view P);
  std::string CachePath(std::string_view P);
  // The table key of a bundle file path: what follows "AssetBundle/<root>/".
  std::string KeyOf(std::string_view fullPath);
  // True when P may name a bundle; logs the refusal otherwise.
  static bool IsSafeBundleName(std::string_view P);
  const std::map<std::string, engine::AssetBundlePtr>& allAssetBundle() const {
    return allAssetBundle_;
  }

 private:
  void ForgetOtherFolders();
  std::map<std::string, engine::AssetBundlePtr> allAssetBundle_;
  std::string folders_;  // the engine folders the table's bundles came from
};

}  // namespace Lumo
