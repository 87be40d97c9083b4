// shell/global_config.h: the game's global configuration: release flag, distribution channel and
// the game-server settings that the HTTP client reads for every request.
//
//   const GlobalConfig::ServerConfig& s = GlobalConfig::GetServerConfig();
//   url = s.ServerRoot + "/" + s.GameName + "/Game/API/" + endpoint + ".php";
//
// Rules:
// - The release flag and the server settings are the HTTP client's own (services/
//   server_config.h), which cannot see the shell; the members here are those same objects, so
//   setting GlobalConfig::release switches the server the next request goes to.
// - GetServerConfig() refills the record from the deployment settings and the release flag on
//   every call: the release server while `release` is true, the development server otherwise.
// - The signing key is a secret: never log the record or its SignatureKey.
// - Main thread only.
#pragma once

#include "services/server_config.h"

enum class GameChannel { apple = 0, taptap = 1, google = 2, yyb = 3, samsung = 4, apk = 5 };

class GlobalConfig {
 public:
  using ServerConfig = Lumo::ServerConfig;

  inline static bool& release = Lumo::GameServer::release;
  inline static GameChannel curChannel = GameChannel::google;
  inline static ServerConfig& serverConfig = Lumo::GameServer::serverConfig;

  static const ServerConfig& GetServerConfig() { return Lumo::GameServer::GetServerConfig(); }
};
