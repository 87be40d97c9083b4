// services/http_manager.h: the game's only road to the network: downloads, form posts, and the
// game-server envelope (URL from the server settings, "signaturekey" and "uid" appended).
//
//   engine::WebForm form;
//   form.AddField("method", "report");
//   GI::RoutineMgr().StartRoutine(GI::Http().HttpPost("DataAnalyticsAPI", form, nullptr, nullptr));
//
// Rules:
// - Every operation returns a routine and sends nothing until it is started; callbacks run on the
//   main thread in the frame the request finished. Every callback may be null except a
//   download's.
// - Game-server posts go to "{ServerRoot}/{GameName}/Game/API/{endpoint}.php" with a 5 s time-out;
//   downloads wait at most 30 s. A failed download only logs.
// - Forms are percent-encoded in full (UTF-8, "&", "=", "+"), so no value can add a field.
// - Log texts: "url:" + URL, "request success:" + body, "request fail:" + body. Forms and the
//   signing key never reach the log.
// - While the release flag (services/server_config.h) is set, a plain-http ServerRoot that is not
//   a loopback address is refused: the post fails at once without sending the signed form.
// - Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/bundle.h"
#include "engine/routine.h"
#include "engine/texture.h"
#include "engine/web.h"
#include "services/game_utility.h"
#include "services/image_loder.h"

namespace Lumo {

using TextCallback = std::function<void(const std::string&)>;
// The "data" object of an answer as a map; null when "data" is not an object.
using MapCallback = std::function<void(const GameUtility::ResponseMap*)>;

// Where the player's id is kept (the preference record); the game manager connects it at start.
struct PlayerIdStore {
  std::function<int32_t()> get;
  std::function<void(int32_t)> set;
};

class IHttpManager {
 public:
  virtual ~IHttpManager() = default;
  // The image loader; the same object on every call.
  virtual ImageLoder& GetImageLoder() = 0;
  virtual bool CheckNetWork() = 0;
  virtual std::string GetIPV4() = 0;
  virtual std::string GetIPV6() = 0;
  virtual engine::Routine GetText(std::string url, TextCallback callback) = 0;
  virtual engine::Routine GetBinary(std::string url, TextCallback callback) = 0;
  virtual engine::Routine GetTexture(std::string url,
                                     std::function<void(const engine::TexturePtr&)> callback) = 0;
  virtual engine::Routine GetAssetBundle(
      std::string url, std::function<void(const engine::AssetBundlePtr&)> callback) = 0;
  virtual engine::Routine HttpPost(std::string _path, engine::WebForm _param,
                                   TextCallback _successCallback, TextCallback _failCallback) = 0;
  virtual engine::Routine HttpPost(std::string _path, engine::WebForm _param,
                                   MapCallback _successCallback, TextCallback _failCallback) = 0;
  virtual engine::Routine Post(std::string _url, engine::WebForm _param,
                               TextCallback _successCallback, TextCallback _failCallback) = 0;
  // The success callback receives the whole answer as a map.
  virtual engine::Routine Post(std::string _url, engine::WebForm _param,
                               MapCallback _successCallback, TextCallback _failCallback) = 0;
};

class HttpManager : public IHttpManager {
 public:
  static constexpr int kPostTimeoutSeconds = 5;
  static constexpr int kDownloadTimeoutSeconds = 30;

  static HttpManager& Instance();

  ImageLoder& GetImageLoder() override;
  bool CheckNetWork() override;
  std::string GetIPV4() override;
  std::string GetIPV6() override;
  engine::Routine GetText(std::string url, TextCallback callback) override;
  engine::Routine GetBinary(std::string url, TextCallback callback) override;
  engine::Routine GetTexture(std::string url,
                             std::function<void(const engine::TexturePtr&)> callback) override;
  engine::Routine GetAssetBundle(
      std::string url, std::function<void(const engine::AssetBundlePtr&)> callback) override;
  engine::Routine HttpPost(std::string _path, engine::WebForm _param, TextCallback _successCallback,
                           TextCallback _failCallback) override;
  engine::Routine HttpPost(std::string _path, engine::WebForm _param, MapCallback _successCallback,
                           TextCallback _failCallback) override;
  engine::Routine Post(std::string _url, engine::WebForm _param, TextCallback _successCallback,
                       TextCallback _failCallback) override;
  engine::Routine Post(std::string _url, engine::WebForm _param, MapCallback _successCallback,
                       TextCallback _failCallback) override;

  // MD5 of the upper-cased signing key; the same for every post.
  std::string GetSignature() const;
  // The game-server URL of an endpoint ("RegisterAPI").
  std::string GetUrl(const std::string& endpoint) const;

  void SetPlayerIdStore(PlayerIdStore store) { m_playerIds = std::move(store); }
  // The stored player id; 0 until a store is connected or a login succeeded.
  int32_t GetUid() const { return m_playerIds.get ? m_playerIds.get() : 0; }
  void SetUid(int32_t uid) {
    if (m_playerIds.set) m_playerIds.set(uid);
  }

  // True when `url` may carry the signed game-server form in this build.
  static bool IsAllowedServerRoot(const std::string& root, bool release);

 private:
  PlayerIdStore m_playerIds;
  std::unique_ptr<ImageLoder> imageLoder;  // made on first use
};

}  // namespace Lumo
