/*
 * Refills one shared static record and returns a reference to it, so a later call changes what
 * earlier callers still hold.
 */
#include "services/server_config.h"

#include "services/deployment_settings.h"

namespace Lumo {

const ServerConfig& GameServer::GetServerConfig() {
  const DeploymentSettings& s = DeploymentSettings::Get();
  serverConfig.GameName = "Tessaro";
  serverConfig.SignatureKey = s.signatureKey;
  serverConfig.ServerRoot = s.devServerRoot;
  if (release) serverConfig.ServerRoot = s.serverRoot;
  return serverConfig;
}

}  // namespace Lumo
