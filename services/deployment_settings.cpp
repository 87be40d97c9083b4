/*
 * Gathers the server addresses and keys of this installation from environment variables, two JSON
 * files and built-in defaults. Load walks the sources from strongest to weakest, and a flag per
 * setting records that a value was found so that weaker sources leave it alone. The result sits in
 * one static object that Get fills on first use and Reload overwrites, with kSettings as the table
 * that drives the loops.
 */
#include "services/deployment_settings.h"

#include <cstdlib>
#include <optional>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/paths.h"

namespace Lumo {

namespace {
struct Setting {
  const char* member;
  const char* env;
  std::string DeploymentSettings::*field;
  bool isUrl;
};
// The size of this table also sizes the `set` flags, and a flag belongs to the row with the same
// index. A new setting needs a row here, a field in the struct and a line in Help, whose text is
// written by hand.
constexpr Setting kSettings[] = {
    {"serverRoot", "TESSARO_SERVER_ROOT", &DeploymentSettings::serverRoot, true},
    {"devServerRoot", "TESSARO_DEV_SERVER_ROOT", &DeploymentSettings::devServerRoot, true},
    {"assetServerRoot", "TESSARO_ASSET_SERVER_ROOT", &DeploymentSettings::assetServerRoot, true},
    {"signatureKey", "TESSARO_SIGNATURE_KEY", &DeploymentSettings::signatureKey, false},
    {"adAppKey", "TESSARO_AD_APP_KEY", &DeploymentSettings::adAppKey, false},
};

// The members of one settings file; nullopt when the file is absent. Bad files and members are
// logged by name only.
std::optional<engine::Json> ReadSettingsFile(const std::string& path) {
  auto text = engine::files::ReadAll(path);
  if (!text) return std::nullopt;
  // The last argument turns off exceptions, so bad text comes back as a discarded value and is
  // caught by the next test.
  engine::Json j = engine::Json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    engine::Log::Error("[Settings] " + path + " is not a JSON object; it is ignored");
    return std::nullopt;
  }
  return j;
}

void ApplyFile(DeploymentSettings& s, bool (&set)[std::size(kSettings)], const std::string& path) {
  auto j = ReadSettingsFile(path);
  if (!j) return;
  for (size_t i = 0; i < std::size(kSettings); ++i) {
    if (set[i]) continue;
    auto it = j->find(kSettings[i].member);
    if (it == j->end()) continue;
    // A member of the wrong type leaves its flag clear, so the next file or the default can still
    // supply the setting.
    if (!it->is_string()) {
      engine::Log::Error(std::string("[Settings] ") + kSettings[i].member + " in " + path +
                         " is not a string; it is ignored");
      continue;
    }
    s.*kSettings[i].field = it->get<std::string>();
    // An empty string in a file counts as found and blocks weaker sources, unlike an empty
    // environment variable, which Load treats as unset.
    set[i] = true;
  }
}

DeploymentSettings Load() {
  DeploymentSettings s;
  bool set[std::size(kSettings)] = {};
  for (size_t i = 0; i < std::size(kSettings); ++i) {
    const char* v = std::getenv(kSettings[i].env);
    if (v && *v) {
      s.*kSettings[i].field = v;
      set[i] = true;
    }
  }
  // The order matters: ApplyFile skips settings already flagged, so the writable folder's file
  // must come before the packaged one to override it.
  ApplyFile(s, set, engine::Paths::persistentDataPath() + "/tessaro.json");
  ApplyFile(s, set, engine::Paths::streamingAssetsPath() + "/settings.json");
  for (size_t i = 0; i < std::size(kSettings); ++i) {
    std::string& value = s.*kSettings[i].field;
    if (!set[i] && kSettings[i].isUrl) value = DeploymentSettings::kDevelopmentRoot;
    if (kSettings[i].isUrl)
      while (!value.empty() && value.back() == '/') value.pop_back();
  }
  if (!DeploymentSettings::IsValidSignatureKey(s.signatureKey))
    engine::Log::Warning(
        "[Settings] signatureKey is not 128 printable characters; the game server will refuse "
        "the game's requests (set TESSARO_SIGNATURE_KEY or signatureKey in tessaro.json)");
  return s;
}

DeploymentSettings& Current() {
  static DeploymentSettings s;
  return s;
}
bool& Loaded() {
  static bool loaded = false;
  return loaded;
}
}  // namespace

const DeploymentSettings& DeploymentSettings::Get() {
  if (!Loaded()) return Reload();
  return Current();
}

// The same object is overwritten in place, so references from an earlier Get show the new values,
// but views or pointers into its old strings may no longer be valid.
const DeploymentSettings& DeploymentSettings::Reload() {
  Current() = Load();
  Loaded() = true;
  return Current();
}

bool DeploymentSettings::IsValidSignatureKey(std::string_view key) {
  if (key.size() != kSignatureKeyLength) return false;
  // Bytes above 127 fail whichever way `char` is signed: as negative values they are below the
  // space, as positive ones above "~".
  for (char c : key)
    if (c <= ' ' || c > '~') return false;
  return true;
}

const char* DeploymentSettings::Help() {
  return "Deployment settings (environment variable, else member of <data-dir>/tessaro.json,\n"
         "else of <assets>/StreamingAssets/settings.json, else the development default):\n"
         "  TESSARO_SERVER_ROOT        serverRoot       release game server base URL\n"
         "  TESSARO_DEV_SERVER_ROOT    devServerRoot    development game server base URL\n"
         "  TESSARO_ASSET_SERVER_ROOT  assetServerRoot  asset server base URL\n"
         "  TESSARO_SIGNATURE_KEY      signatureKey     game-server signing key (128 characters)\n"
         "  TESSARO_AD_APP_KEY         adAppKey         ad SDK app key\n"
         "  URLs default to http://127.0.0.1:8080; the build generates the development keys.\n";
}

}  // namespace Lumo
