/*
 * Checks how settings are put together, value by value, from environment variables, a user file, a
 * packaged file and built-in defaults. Each fixture test first writes its files or variables and
 * then calls Reload, which refreshes settings that the whole process shares and that the server
 * configuration draws on.
 */
#include "services/deployment_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/paths.h"
#include "services/server_config.h"
#include "tests/support/engine_fixture.h"

using Lumo::DeploymentSettings;
using tessaro::test::LogCapture;

namespace {

// Two different keys of valid length, so a check can tell which source supplied the value.
const std::string kKeyA(128, 'a');
const std::string kKeyB(128, 'B');

class DeploymentSettingsTest : public tessaro::test::OwnDataTreeTest {
 protected:
  // Variables last as long as the process, so they are unset first; a Reload before that would
  // take them in again and carry them into the next test.
  void TearDown() override {
    for (const char* v :
         {"TESSARO_SERVER_ROOT", "TESSARO_DEV_SERVER_ROOT", "TESSARO_ASSET_SERVER_ROOT",
          "TESSARO_SIGNATURE_KEY", "TESSARO_AD_APP_KEY"})
      ::unsetenv(v);
    DeploymentSettings::Reload();
    EngineTest::TearDown();
  }
  void WriteUserFile(const std::string& text) {
    ASSERT_TRUE(
        engine::files::WriteAtomic(engine::Paths::persistentDataPath() + "/tessaro.json", text));
  }
  void WritePackagedFile(const std::string& text) {
    ASSERT_TRUE(
        engine::files::WriteAtomic(engine::Paths::streamingAssetsPath() + "/settings.json", text));
  }
};

TEST_F(DeploymentSettingsTest, EnvironmentThenUserFileThenPackagedFileThenDefaults) {
  WritePackagedFile(R"({"serverRoot":"http://packaged:1","devServerRoot":"http://packaged:2",
                        "signatureKey":")" +
                    kKeyA + R"(","adAppKey":"packaged-ad"})");
  WriteUserFile(R"({"serverRoot":"http://user:1/","signatureKey":")" + kKeyB + R"("})");
  ::setenv("TESSARO_SERVER_ROOT", "http://env:1//", 1);
  ::setenv("TESSARO_AD_APP_KEY", "", 1);  // empty counts as not set

  const DeploymentSettings& s = DeploymentSettings::Reload();
  EXPECT_EQ(s.serverRoot, "http://env:1");
  EXPECT_EQ(s.devServerRoot, "http://packaged:2");
  // No source sets this value, so the built-in default is used.
  EXPECT_EQ(s.assetServerRoot, DeploymentSettings::kDevelopmentRoot);
  EXPECT_EQ(s.signatureKey, kKeyB);
  // The empty variable does not hide the lower sources. The user file has no such entry either, so
  // the packaged value is reached.
  EXPECT_EQ(s.adAppKey, "packaged-ad");
}

TEST_F(DeploymentSettingsTest, BadFilesAreSkippedAndNoKeyEverReachesTheLog) {
  const std::string secret = "secret-ad-key-123";
  WritePackagedFile(R"({"signatureKey":"short-secret-key","adAppKey":")" + secret + R"("})");
  WriteUserFile(R"({"serverRoot": 5, "adAppKey": )");  // cut off: not JSON
  LogCapture log;
  const DeploymentSettings& s = DeploymentSettings::Reload();
  // The broken user file is dropped as a whole and the packaged file names no root, which leaves
  // the default.
  EXPECT_EQ(s.serverRoot, DeploymentSettings::kDevelopmentRoot);
  EXPECT_EQ(s.adAppKey, secret);
  // A key of the wrong length is still stored as given. Only a message naming the field is logged,
  // never the value.
  EXPECT_EQ(s.signatureKey, "short-secret-key");
  EXPECT_TRUE(log.Contains("tessaro.json"));
  EXPECT_TRUE(log.Contains("signatureKey is not 128"));
  EXPECT_FALSE(log.Contains("short-secret-key"));
  EXPECT_FALSE(log.Contains(secret));
}

TEST_F(DeploymentSettingsTest, ServerConfigFollowsTheReleaseFlagOfTheMoment) {
  ::setenv("TESSARO_SERVER_ROOT", "http://release", 1);
  ::setenv("TESSARO_DEV_SERVER_ROOT", "http://dev", 1);
  ::setenv("TESSARO_SIGNATURE_KEY", kKeyA.c_str(), 1);
  DeploymentSettings::Reload();
  // The flag changes twice with no Reload in between, so GetServerConfig has to pick the root at
  // the time of each call.
  Lumo::GameServer::release = false;
  EXPECT_EQ(Lumo::GameServer::GetServerConfig().ServerRoot, "http://dev");
  Lumo::GameServer::release = true;
  const Lumo::ServerConfig& c = Lumo::GameServer::GetServerConfig();
  EXPECT_EQ(c.ServerRoot, "http://release");
  EXPECT_EQ(c.GameName, "Tessaro");
  EXPECT_EQ(c.SignatureKey, kKeyA);
  EXPECT_TRUE(c.BoundId.empty());
}

TEST(SignatureKey, OnlyOneHundredTwentyEightPrintableCharacters) {
  EXPECT_TRUE(DeploymentSettings::IsValidSignatureKey(kKeyA));
  EXPECT_FALSE(DeploymentSettings::IsValidSignatureKey(kKeyA.substr(1)));
  std::string spaced = kKeyA;
  // Replacing one character keeps the length at 128, so only the character check can refuse the
  // key. Space (0x20) and 0x7f lie just outside the visible ASCII range on either side.
  spaced[5] = ' ';
  EXPECT_FALSE(DeploymentSettings::IsValidSignatureKey(spaced));
  spaced[5] = '\x7f';
  EXPECT_FALSE(DeploymentSettings::IsValidSignatureKey(spaced));
}

}  // namespace
