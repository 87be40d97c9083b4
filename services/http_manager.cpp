/*
 * Builds web requests for downloads, direct posts and signed game-server posts, and returns each
 * as a routine that delivers the answer through callbacks. Downloads run through DownloadBody,
 * which reports failure to the log alone, while posts run through SendRequest, which also has a
 * failure callback. Game-server posts first pass GameServerRequest, which adds the shared fields
 * and may refuse the server root. The map forms put MapAnswer between the body and the caller's
 * callback.
 */
#include "services/http_manager.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/device.h"
#include "engine/log.h"
#include "services/server_config.h"

namespace Lumo {

namespace {

using GameUtility::ResponseMap;

// One request from start to release: logs, waits, and hands the body on.
engine::Routine SendRequest(std::shared_ptr<engine::WebRequest> req,
                            std::function<void(const std::string&)> onSuccess,
                            TextCallback onFail) {
  // The parameters are taken by value because they must live in the routine across this wait,
  // after the caller has returned.
  co_await req->Send();
  if (req->succeeded()) {
    engine::Log::Info("request success:" + req->text());
    if (onSuccess) onSuccess(req->text());
  } else {
    engine::Log::Info("request fail:" + req->text());
    if (onFail) onFail(req->error());
  }
}

// On failure `onBody` is not called, so code waiting for a download must not count on its callback
// to learn that it ended.
engine::Routine DownloadBody(std::string url, std::function<void(const std::string&)> onBody) {
  auto req = engine::WebRequest::Get(std::move(url));
  req->SetTimeout(HttpManager::kDownloadTimeoutSeconds);
  co_await req->Send();
  if (req->succeeded())
    onBody(req->bytes());
  else
    engine::Log::Error(req->error());
}

std::string HostOf(const std::string& url) {
  size_t start = url.find("://");
  if (start == std::string::npos) return "";
  start += 3;
  size_t end = url.find_first_of("/?#", start);
  std::string authority =
      url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (size_t at = authority.rfind('@'); at != std::string::npos)
    authority = authority.substr(at + 1);
  if (!authority.empty() && authority[0] == '[')
    return authority.substr(0, authority.find(']') + 1);
  return authority.substr(0, authority.find(':'));
}

// Resolves this machine's own host name and gives the first address of the family as text, or an
// empty string on failure. The answer depends on how the name resolves, so it may be a loopback
// address.
std::string FirstAddress(int family) {
  char name[256] = {};
  // The buffer starts zeroed and its last byte is held back, so the name stays terminated even if
  // it is cut short.
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  addrinfo hints{};
  hints.ai_family = family;
  addrinfo* list = nullptr;
  if (::getaddrinfo(name, nullptr, &hints, &list) != 0) return "";
  std::string out;
  for (addrinfo* a = list; a && out.empty(); a = a->ai_next) {
    char text[INET6_ADDRSTRLEN] = {};
    // The cast is right because the hints limit the list to `family`, so the entries have that
    // family's address layout.
    const void* addr =
        family == AF_INET
            ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr)
            : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr);
    if (::inet_ntop(family, addr, text, sizeof text)) out = text;
  }
  ::freeaddrinfo(list);
  return out;
}

// Answers a map form: the whole map for direct posts, the "data" object for game-server posts.
std::function<void(const std::string&)> MapAnswer(MapCallback success, TextCallback fail,
                                                  bool wantData) {
  // The map lives just for this call, so the pointer given to `success` must not be kept; copy
  // what is needed later.
  return [success = std::move(success), fail = std::move(fail), wantData](const std::string& body) {
    // A body that is not a JSON object throws here; the routine ends and the engine logs it.
    ResponseMap map = GameUtility::Serialization::DeserializeToDictionary(body);
    if (!wantData) {
      if (success) success(&map);
      return;
    }
    auto it = map.find("data");
    // A reply without "data" counts as a failure although the request succeeded, and `fail` then
    // receives the whole body instead of an error text.
    if (it == map.end()) {
      if (fail) fail(body);
      return;
    }
    // AsMap is null when "data" is there but is not an object, so game-server callbacks must test
    // the pointer.
    if (success) success(it->second.AsMap());
  };
}

}  // namespace

HttpManager& HttpManager::Instance() {
  static HttpManager instance;
  return instance;
}

ImageLoder& HttpManager::GetImageLoder() {
  if (!imageLoder) imageLoder = std::make_unique<ImageLoder>();
  return *imageLoder;
}

bool HttpManager::CheckNetWork() {
  return engine::Device::internetReachability() != engine::NetworkReachability::NotReachable;
}

std::string HttpManager::GetIPV4() { return FirstAddress(AF_INET); }
std::string HttpManager::GetIPV6() { return FirstAddress(AF_INET6); }

engine::Routine HttpManager::GetText(std::string url, TextCallback callback) {
  return DownloadBody(std::move(url), std::move(callback));
}

engine::Routine HttpManager::GetBinary(std::string url, TextCallback callback) {
  return DownloadBody(std::move(url), std::move(callback));
}

engine::Routine HttpManager::GetTexture(std::string url,
                                        std::function<void(const engine::TexturePtr&)> callback) {
  // `url` is copied, not moved, because the closure captures it too and the order in which
  // arguments are evaluated is not fixed. An undecodable picture is logged and the callback stays
  // uncalled.
  return DownloadBody(url, [callback = std::move(callback), url](const std::string& bytes) {
    auto image = engine::DecodeImage(bytes, url);
    if (!image) {
      engine::Log::Error("GetTexture: the answer of " + url + " is not a picture");
      return;
    }
    callback(engine::Texture::FromImage(std::move(*image), url));
  });
}

engine::Routine HttpManager::GetAssetBundle(
    std::string url, std::function<void(const engine::AssetBundlePtr&)> callback) {
  return DownloadBody(url, [callback = std::move(callback), url](const std::string& bytes) {
    auto bundle = engine::AssetBundle::LoadFromMemory(bytes, url);
    if (bundle) callback(bundle);
  });
}

// The signature is the MD5 of the configured key in upper case. The key is copied first, so the
// configuration keeps its own spelling.
std::string HttpManager::GetSignature() const {
  std::string key = GameServer::GetServerConfig().SignatureKey;
  for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
  return GameUtility::Ecryption::MD5(key);
}

// Endpoint "login" of game "G" gives the server root followed by "/G/Game/API/login.php". The root
// must not end in "/", or the slash would double.
std::string HttpManager::GetUrl(const std::string& endpoint) const {
  const auto& s = GameServer::GetServerConfig();
  return s.ServerRoot + "/" + s.GameName + "/Game/API/" + endpoint + ".php";
}

bool HttpManager::IsAllowedServerRoot(const std::string& root, bool release) {
  if (!release || root.rfind("http://", 0) != 0) return true;
  std::string host = HostOf(root);
  if (host == "localhost" || host == "[::1]") return true;
  // 127.x.y.z: four numbers, the first 127 (a name that merely starts with "127." is not one).
  in_addr addr{};
  return ::inet_pton(AF_INET, host.c_str(), &addr) == 1 && (ntohl(addr.s_addr) >> 24) == 127;
}

namespace {
// The envelope shared by both game-server forms: URL, signature, uid, time-out, release check.
std::shared_ptr<engine::WebRequest> GameServerRequest(HttpManager& http, const std::string& path,
                                                      engine::WebForm form) {
  std::string url = http.GetUrl(path);
  engine::Log::Info("url:" + url);
  form.AddField("signaturekey", http.GetSignature());
  form.AddField("uid", int64_t(http.GetUid()));
  // The check comes before the request is created, so a refused root ends in null and nothing is
  // sent. Both HttpPost forms must test for that null.
  if (!HttpManager::IsAllowedServerRoot(GameServer::GetServerConfig().ServerRoot,
                                        GameServer::release)) {
    engine::Log::Error(
        "HttpPost: a release build sends its signed forms over https only; "
        "the server root is plain http and not this machine");
    return nullptr;
  }
  auto req = engine::WebRequest::Post(url, std::move(form));
  req->SetTimeout(HttpManager::kPostTimeoutSeconds);
  return req;
}

// Being a routine itself, a refusal reaches the caller the same way as a failed request: through
// the returned routine and the failure callback.
engine::Routine RefusedPost(TextCallback fail) {
  engine::Log::Info("request fail:");
  if (fail) fail("insecure server root refused");
  co_return;
}
}  // namespace

// This is a plain function that returns a routine, so the URL, signature and uid are fixed at the
// call, not when the answer arrives.
engine::Routine HttpManager::HttpPost(std::string _path, engine::WebForm _param,
                                      TextCallback _successCallback, TextCallback _failCallback) {
  auto req = GameServerRequest(*this, _path, std::move(_param));
  if (!req) return RefusedPost(std::move(_failCallback));
  return SendRequest(std::move(req), std::move(_successCallback), std::move(_failCallback));
}

engine::Routine HttpManager::HttpPost(std::string _path, engine::WebForm _param,
                                      MapCallback _successCallback, TextCallback _failCallback) {
  auto req = GameServerRequest(*this, _path, std::move(_param));
  if (!req) return RefusedPost(std::move(_failCallback));
  // The failure callback is copied because two places hold it: MapAnswer for a reply without
  // "data", SendRequest for a failed request. One post takes just one of these paths.
  return SendRequest(std::move(req), MapAnswer(std::move(_successCallback), _failCallback, true),
                     _failCallback);
}

// Direct posts go to the URL as given, without the signature, the uid or the server root check of
// HttpPost.
engine::Routine HttpManager::Post(std::string _url, engine::WebForm _param,
                                  TextCallback _successCallback, TextCallback _failCallback) {
  engine::Log::Info("url:" + _url);
  auto req = engine::WebRequest::Post(_url, std::move(_param));
  req->SetTimeout(kPostTimeoutSeconds);
  return SendRequest(std::move(req), std::move(_successCallback), std::move(_failCallback));
}

engine::Routine HttpManager::Post(std::string _url, engine::WebForm _param,
                                  MapCallback _successCallback, TextCallback _failCallback) {
  engine::Log::Info("url:" + _url);
  auto req = engine::WebRequest::Post(_url, std::move(_param));
  req->SetTimeout(kPostTimeoutSeconds);
  // With false, MapAnswer hands on the whole reply object, so a direct post needs no "data"
  // member.
  return SendRequest(std::move(req), MapAnswer(std::move(_successCallback), _failCallback, false),
                     _failCallback);
}

}  // namespace Lumo
