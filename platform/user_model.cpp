/*
 * Registers the device with the game server and stores the player id that comes back. LogIn posts
 * the device's details as a form, and the map callback passes the answer to LogInSuccess. That
 * method reads the uid strictly and writes it to the HTTP manager, where the current id is kept.
 */
#include "platform/user_model.h"

#include <charconv>

#include "engine/device.h"
#include "engine/log.h"
#include "engine/web.h"
#include "services/http_manager.h"
#include "services/persistent_routines.h"

namespace Lumo {

namespace {

// A uid as the server may send it: a JSON whole number or its decimal text, within 32 bits.
std::optional<int32_t> ReadUid(const GameUtility::ResponseValue& v) {
  const engine::Json* j = v.AsJson();
  if (!j) return std::nullopt;
  if (j->is_number_integer()) {
    // Unsigned values are read as such: 18446744073709551615 taken as a signed 64-bit number would
    // become -1 and pass the range test.
    if (j->is_number_unsigned()) {
      auto u = j->get<uint64_t>();
      if (std::in_range<int32_t>(u)) return int32_t(u);
      return std::nullopt;
    }
    auto s = j->get<int64_t>();
    if (std::in_range<int32_t>(s)) return int32_t(s);
    return std::nullopt;
  }
  if (j->is_string()) {
    const std::string& s = j->get_ref<const std::string&>();
    int32_t out = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be used up: "12a" stops at the letter, "+12" and an empty text fail to
    // parse, and "2147483648" is out of range.
    if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return out;
  }
  return std::nullopt;
}

}  // namespace

UserModel& UserModel::Instance() {
  static UserModel instance;
  return instance;
}

void UserModel::LogIn() {
  engine::WebForm form;
  form.AddField("method", "autoRegister");
  form.AddField("identifier", engine::Device::uniqueIdentifier());
  form.AddField("language", engine::ToString(engine::Device::systemLanguage()));
  form.AddField("country", engine::Device::region());
  form.AddField("loginphone", engine::Device::deviceName());
  form.AddField("platform", engine::Device::platform());
  form.AddField("version", engine::Device::appVersion());
  PersistentRoutines::Start(HttpManager::Instance().HttpPost(
      "RegisterAPI", std::move(form),
      MapCallback([](const GameUtility::ResponseMap* data) { Instance().LogInSuccess(data); }),
      TextCallback{}));
}

void UserModel::LogInSuccess(const GameUtility::ResponseMap* _data) {
  if (!_data) return;
  auto it = _data->find("uid");
  // An answer without a uid is passed over silently; the warning below is for one that is present
  // but unreadable.
  if (it == _data->end()) return;
  std::optional<int32_t> uid = ReadUid(it->second);
  if (!uid) {
    engine::Log::Warning(
        "LogInSuccess: the server's uid is not a whole number within 32 bits; "
        "the stored id is kept");
    return;
  }
  // An unchanged id is not written again, which spares a save on an ordinary start.
  if (*uid != HttpManager::Instance().GetUid()) HttpManager::Instance().SetUid(*uid);
}

}  // namespace Lumo
