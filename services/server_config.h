// services/server_config.h: the game server as the HTTP client addresses it, and the release
// flag that picks it. The game shell shows these as its global configuration
// (shell/global_config.h: GlobalConfig::release, GlobalConfig::GetServerConfig()).
//
//   const Lumo::ServerConfig& s = Lumo::GameServer::GetServerConfig();
//   url = s.ServerRoot + "/" + s.GameName + "/Game/API/" + endpoint + ".php";
//
// Rules:
// - GetServerConfig() refills the record from the deployment settings (services/
//   deployment_settings.h) and the release flag on every call: the release server while
//   `release` is true, the development server otherwise.
// - The signing key is a secret: never log the record or its SignatureKey.
// - Main thread only.
#pragma once

#include <string>

namespace Lumo {

struct ServerConfig {
  std::string GameName;
  std::string ServerRoot;
  std::string SignatureKey;
  std::string BoundId;
};

struct GameServer {
  inline static bool release = true;
  inline static ServerConfig serverConfig;

  static const ServerConfig& GetServerConfig();
};

}  // namespace Lumo
