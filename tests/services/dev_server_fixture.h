// tests/services/dev_server_fixture.h: an engine and the real dev server on 127.0.0.1, with the
// game's settings pointing at it.
//
//   class LoginTest : public tessaro::test::DevServerTest {};
//   TEST_F(LoginTest, X) { Run(GI::Http().HttpPost(...)); StepUntil([&] { return done; }); }
//
// The server runs in-process on SQLite in the test's folder; HOME and the XDG folders point into
// that folder too. Network routines run on a host behaviour of the test (as on the game manager).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/node.h"
#include "framework/routine_manager.h"
#include "services/deployment_settings.h"
#include "services/http_manager.h"
#include "services/persistent_routines.h"
#include "services/server_config.h"
#include "tests/support/engine_fixture.h"
#include "tools/devserver/server.h"

namespace tessaro::test {

class DevServerTest : public EngineTest {
 protected:
  // 128 printable characters, as the settings demand.
  static std::string Key(char c = 'k') { return std::string(128, c); }

  void SetUp() override {
    for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
      ::setenv(v, data_.path().c_str(), 1);
    EngineTest::SetUp();
    std::string error;
    store = devserver::OpenSqlite(data_.path() + "/server/devserver.db", error);
    ASSERT_TRUE(store) << error;
    devserver::ServerOptions o;
    o.signingKey = Key();
    o.assetsDir = data_.path() + "/server/assets";
    o.log = [this](const std::string& line) {
      std::lock_guard lock(serverLogMutex);
      serverLog += line + "\n";
    };
    server = std::make_unique<devserver::DevServer>(*store, o);
    port = server->Start();
    ASSERT_GT(port, 0);
    PointSettingsAt("http://127.0.0.1:" + std::to_string(port), Key());
    host = engine::Node::Create("net")->AddBehaviour<Norvane::SceneRoutineHost>();
    Lumo::PersistentRoutines::SetStarter(
        [this](engine::Routine r) { return host->StartRoutine(std::move(r)); });
    Lumo::HttpManager::Instance().SetPlayerIdStore({[this] { return uid; },
                                                    [this](int32_t u) {
                                                      uid = u;
                                                      ++uidSaves;
                                                    }});
  }

  void TearDown() override {
    Lumo::PersistentRoutines::SetStarter(nullptr);
    Lumo::HttpManager::Instance().SetPlayerIdStore({});
    EngineTest::TearDown();
    server.reset();
    for (const char* v : {"TESSARO_SERVER_ROOT", "TESSARO_DEV_SERVER_ROOT",
                          "TESSARO_ASSET_SERVER_ROOT", "TESSARO_SIGNATURE_KEY"})
      ::unsetenv(v);
    Lumo::DeploymentSettings::Reload();
  }

  static void PointSettingsAt(const std::string& root, const std::string& key) {
    ::setenv("TESSARO_SERVER_ROOT", root.c_str(), 1);
    ::setenv("TESSARO_DEV_SERVER_ROOT", root.c_str(), 1);
    ::setenv("TESSARO_ASSET_SERVER_ROOT", root.c_str(), 1);
    ::setenv("TESSARO_SIGNATURE_KEY", key.c_str(), 1);
    Lumo::DeploymentSettings::Reload();
  }

  void Run(engine::Routine r) { host->StartRoutine(std::move(r)); }

  // Steps frames (real time passes between them) until `done` or `seconds` run out.
  bool StepUntil(const std::function<bool()>& done, double seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Step(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  std::string ServerLog() {
    std::lock_guard lock(serverLogMutex);
    return serverLog;
  }

  std::unique_ptr<devserver::Storage> store;
  std::unique_ptr<devserver::DevServer> server;
  int port = 0;
  engine::Ref<Norvane::SceneRoutineHost> host;
  int32_t uid = 0;
  int uidSaves = 0;
  std::mutex serverLogMutex;
  std::string serverLog;
};

}  // namespace tessaro::test
