// services/deployment_settings.h: the deployment settings of this installation of the game.
//
//   const Lumo::DeploymentSettings& s = Lumo::DeploymentSettings::Get();
//   http.Post(s.serverRoot + "/" + ...);   ads.Start(s.adAppKey);
//
// The settings (JSON member, environment variable: what it is):
//   serverRoot, TESSARO_SERVER_ROOT: release game server, "http://host:port", no "/" at the end
//   devServerRoot, TESSARO_DEV_SERVER_ROOT: development game server (used while not release)
//   assetServerRoot, TESSARO_ASSET_SERVER_ROOT: asset server serving the manifest and bundles
//   signatureKey, TESSARO_SIGNATURE_KEY: the game server's signing key, 128 printable characters
//   adAppKey, TESSARO_AD_APP_KEY: the ad SDK's app key
//
// Where each setting comes from, first found wins:
//   1. its environment variable (set and not empty);
//   2. "tessaro.json" in the writable data folder (a JSON object of the members above);
//   3. "StreamingAssets/settings.json" of the packaged data tree (the build writes a generated
//      development signing key and ad key there, so no key is ever a constant in the source);
//   4. the built-in development defaults: every URL points at http://127.0.0.1:8080, keys empty.
//
// Rules:
// - Read on the first Get() after the engine has started (the folders are known then) and kept;
//   Reload() reads again (tests, a restarted engine in one process).
// - The keys are never written to a log: messages name the setting, never its value. A file that
//   is not a JSON object, or a member that is not a string, is logged and skipped.
// - Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace Lumo {

struct DeploymentSettings {
  std::string serverRoot;
  std::string devServerRoot;
  std::string assetServerRoot;
  std::string signatureKey;
  std::string adAppKey;

  static const DeploymentSettings& Get();
  static const DeploymentSettings& Reload();

  // What --help and the README say about the settings.
  static const char* Help();
  // The default base URL of every server (development).
  static constexpr std::string_view kDevelopmentRoot = "http://127.0.0.1:8080";
  static constexpr size_t kSignatureKeyLength = 128;
  // True when `key` is 128 printable ASCII characters without spaces.
  static bool IsValidSignatureKey(std::string_view key);
};

}  // namespace Lumo
