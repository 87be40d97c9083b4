// shell/global_config.h: the game's global configuration: release flag, distribution channel and
// the game-server settings that the HTTP client reads for every request.
//
//   const GlobalConfig::ServerConfig& s = GlobalConfig::GetServerConfig();
//   url = s.ServerRoot + "/" + s.GameName + "/Game/API/" + endpoint + ".php";
//
// Rules:
// - GetServerConfig() refills the record from the deployment settings (services/
//   deployment_settings.h) and the release flag on every call: the release server while
//   `release` is true, the development server otherwise.
// - Header only, so services/ code can read it without linking the shell.
// - The signing key is a secret: never log the record or its SignatureKey.
// - Main thread only.
#pragma once

#include <string>

#include "services/deployment_settings.h"

enum class GameChannel { apple = 0, taptap = 1, google = 2, yyb = 3, samsung = 4, apk = 5 };

class GlobalConfig {
 public:
  struct ServerConfig {
    std::string GameName;
    std::string ServerRoot;
    std::string SignatureKey;
    std::string BoundId;
  };

  inline static bool release = true;
  inline static GameChannel curChannel = GameChannel::google;
  inline static ServerConfig serverConfig;

  static const ServerConfig& GetServerConfig() {
    const Lumo::DeploymentSettings& s = Lumo::DeploymentSettings::Get();
    serverConfig.GameName = "Tessaro";
    serverConfig.SignatureKey = s.signatureKey;
    serverConfig.ServerRoot = s.devServerRoot;
    if (release) serverConfig.ServerRoot = s.serverRoot;
    return serverConfig;
  }
};
