/*
 * Keeps the development settings file supplied with two random keys, reusing what an earlier run
 * wrote. Each key is checked separately, so a valid one survives when the other is replaced, and
 * unrelated members stay in the object.
 */
#include "tools/assetgen/dev_settings.h"

#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>
#include <string_view>

#include "tools/assetgen/files.h"

namespace assetgen {
namespace {
// Letters, digits and the punctuation that needs no quoting in a shell, a URL or a form field.
constexpr std::string_view kKeyAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.~";

std::string RandomKey(size_t length) {
  std::random_device device;
  // The upper bound is inclusive, hence the - 1.
  std::uniform_int_distribution<size_t> pick(0, kKeyAlphabet.size() - 1);
  std::string key;
  for (size_t i = 0; i < length; ++i) key += kKeyAlphabet[pick(device)];
  return key;
}

bool HoldsKey(const nlohmann::json& j, const char* member, size_t length) {
  auto it = j.find(member);
  if (it == j.end() || !it->is_string()) return false;
  const std::string& key = it->get_ref<const std::string&>();
  // The length must match exactly, and the loop below admits only printable ASCII without spaces.
  if (key.size() != length) return false;
  for (char c : key)
    if (c <= ' ' || c > '~') return false;
  return true;
}
}  // namespace

void WriteDevelopmentSettings(const std::string& outDir) {
  const std::string path = outDir + "/StreamingAssets/settings.json";
  nlohmann::json j = nlohmann::json::object();
  if (auto old = ReadFile(path)) {
    // With exceptions off, broken JSON comes back as a discarded value and is replaced by an empty
    // object, so both keys are made anew.
    j = nlohmann::json::parse(*old, nullptr, false);
    if (j.is_discarded() || !j.is_object()) j = nlohmann::json::object();
  }
  bool changed = false;
  if (!HoldsKey(j, "signatureKey", 128)) {
    j["signatureKey"] = RandomKey(128);
    changed = true;
  }
  if (!HoldsKey(j, "adAppKey", 32)) {
    j["adAppKey"] = RandomKey(32);
    changed = true;
  }
  if (changed) WriteFileIfChanged(path, j.dump(1) + "\n");
}

}  // namespace assetgen
