// tests/support/engine_fixture.h: an engine per test, with a fresh temporary data folder.
//
//   class MyTest : public tessaro::test::EngineTest {};
//   TEST_F(MyTest, Works) { Node* n = Node::Create("n"); Step(3); ... }
//
// Every module linked into the test binary is created with the engine. The assets folder is
// $TESSARO_ASSETS (set by CTest to the build's data tree) unless a test sets `assetsDir` in
// MakeOptions.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "runtime/core/engine.h"

namespace tessaro::test {

// A temporary folder removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& leaf) const { return path_ + "/" + leaf; }

 private:
  std::string path_;
};

// Captures engine log lines while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const std::vector<std::pair<engine::LogLevel, std::string>>& lines() const { return lines_; }
  int Count(engine::LogLevel level) const;
  bool Contains(const std::string& fragment) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::pair<engine::LogLevel, std::string>> lines_;
  engine::Log::Sink previous_;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Options for the engine SetUp makes; override to change them.
  virtual rt::EngineOptions MakeOptions();
  // Runs `frames` frames of `dt` seconds.
  void Step(int frames = 1, float dt = 1.0f / 60.0f);
  rt::Engine& engine() { return *engine_; }
  const std::string& dataDir() const { return data_.path(); }
  // Ends this engine and starts a fresh one on the same data folder (a restart of the game).
  void Restart();

  TempDir data_;
  std::unique_ptr<rt::Engine> engine_;
};

// An engine on a data tree of the test's own, "assets" in its temporary folder, which the test
// fills with WriteResource.
class OwnDataTreeTest : public EngineTest {
 protected:
  rt::EngineOptions MakeOptions() override {
    auto o = EngineTest::MakeOptions();
    o.assetsDir = data_.path() + "/assets";
    return o;
  }
};

// Writes a resource file (a template, a scene) under `root`/Resources.
void WriteResource(const std::string& root, const std::string& path, const std::string& text);

}  // namespace tessaro::test
