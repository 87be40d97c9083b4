/*
 * Implements the shared test support: temporary folders, log capture, resource files and the
 * engine's lifetime. The data folder belongs to the fixture object and outlives the engine, so
 * Restart can start a second engine on the files of the first.
 */
#include "tests/support/engine_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace tessaro::test {

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "tessaro-test-XXXXXX").string();
  // mkdtemp fills in the X characters in place, so it needs a writable buffer.
  char* made = ::mkdtemp(tmpl.data());
  path_ = made ? made : tmpl;
}

TempDir::~TempDir() {
  // The error_code overload reports failure without throwing from the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

LogCapture::LogCapture() {
  // The sink captures this, so it must be replaced before the object dies; nested captures have to
  // end in reverse order.
  previous_ = engine::Log::SetSink(
      [this](engine::LogLevel l, std::string_view t) { lines_.emplace_back(l, std::string(t)); });
}

LogCapture::~LogCapture() { engine::Log::SetSink(previous_); }

int LogCapture::Count(engine::LogLevel level) const {
  int n = 0;
  for (auto& [l, t] : lines_)
    if (l == level) ++n;
  return n;
}

bool LogCapture::Contains(const std::string& fragment) const {
  for (auto& [l, t] : lines_)
    if (t.find(fragment) != std::string::npos) return true;
  return false;
}

rt::EngineOptions EngineTest::MakeOptions() {
  rt::EngineOptions o;
  o.dataDir = data_.path() + "/data";
  o.seeded = true;
  o.seed = 1234;
  o.headless = true;
  // Tests read the log as a developer does; the release configuration would silence it.
  o.verbose = true;
  return o;
}

void EngineTest::SetUp() { engine_ = std::make_unique<rt::Engine>(MakeOptions()); }

void EngineTest::TearDown() { engine_.reset(); }

void EngineTest::Step(int frames, float dt) {
  for (int i = 0; i < frames; ++i) engine_->Frame(dt);
}

void EngineTest::Restart() {
  // Without this, the new engine would be built while the old one still ran.
  engine_.reset();
  engine_ = std::make_unique<rt::Engine>(MakeOptions());
}

void WriteResource(const std::string& root, const std::string& path, const std::string& text) {
  fs::path p = fs::path(root) / "Resources" / path;
  fs::create_directories(p.parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete on return.
  std::ofstream(p, std::ios::binary) << text;
}

}  // namespace tessaro::test
