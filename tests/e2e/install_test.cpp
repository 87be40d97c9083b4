// The installed game: `cmake --install` of this build into a temporary prefix, then the copy
// started from there, as a player's machine would start it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/paths.h"
#include "tests/e2e/process.h"
#include "tests/support/engine_fixture.h"

namespace fs = std::filesystem;
using tessaro::test::Env;
using tessaro::test::Parse;
using tessaro::test::Result;
using tessaro::test::RunProgram;
using tessaro::test::Tessaro;

TEST(Version, PrintsTheBuildsVersionAndExits0) {
  Result r = Tessaro({"--version"}, "{\"cmd\":\"quit\"}\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.lines.size(), 1u) << "nothing but the version; the driver is never started";
  EXPECT_EQ(r.lines[0], "tessaro " TESSARO_EXPECTED_VERSION);
}

namespace {

// Width and height from a PNG's header; 0, 0 when the file is not a PNG.
std::pair<int, int> PngSize(const std::string& path) {
  auto bytes = engine::files::ReadAll(path);
  if (!bytes || bytes->size() < 24 || bytes->compare(1, 3, "PNG") != 0) return {0, 0};
  auto be32 = [&](size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes->data() + at);
    return int(p[0]) << 24 | int(p[1]) << 16 | int(p[2]) << 8 | int(p[3]);
  };
  return {be32(16), be32(20)};
}

class Installed : public ::testing::Test {
 protected:
  // What `cmake --install BUILD --prefix P` does, except that the list of installed files
  // goes to the temporary folder, not into the build folder: the build's install script, with
  // its one line that writes the list pointed here.
  static void SetUpTestSuite() {
    dir_ = new tessaro::test::TempDir;
    prefix_ = *dir_ / "prefix";
    auto script = engine::files::ReadAll(TESSARO_BUILD_DIR "/cmake_install.cmake");
    const std::string manifest = "\"" TESSARO_BUILD_DIR "/${CMAKE_INSTALL_MANIFEST}\"";
    size_t at = script ? script->find(manifest) : std::string::npos;
    if (at == std::string::npos) {
      install_.err = "no install script, or it writes its list elsewhere now";
      return;
    }
    script->replace(at, manifest.size(), "\"" + dir_->path() + "/${CMAKE_INSTALL_MANIFEST}\"");
    std::ofstream(*dir_ / "cmake_install.cmake") << *script;
    install_ = RunProgram(
        {TESSARO_CMAKE, "-DCMAKE_INSTALL_PREFIX=" + prefix_, "-P", *dir_ / "cmake_install.cmake"},
        "");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(install_.exitCode, 0) << install_.err; }

  // The installed binary as a player starts it: no --assets and no TESSARO_ASSETS, HOME and the
  // XDG folders in the temporary folder, started from a folder far from the build.
  Result Play(const std::vector<std::string>& args, const std::string& input) {
    std::string home = *dir_ / "home";
    fs::create_directories(home);
    std::vector<std::string> argv = {prefix_ + "/bin/tessaro"};
    argv.insert(argv.end(), args.begin(), args.end());
    Env env = {{"TESSARO_ASSETS", std::nullopt},
               {"HOME", home},
               {"XDG_DATA_HOME", home + "/.local/share"},
               {"XDG_CONFIG_HOME", home + "/.config"},
               {"XDG_CACHE_HOME", home + "/.cache"}};
    return RunProgram(argv, input, env, home);
  }

  static tessaro::test::TempDir* dir_;
  static std::string prefix_;
  static Result install_;
};
tessaro::test::TempDir* Installed::dir_ = nullptr;
std::string Installed::prefix_;
Result Installed::install_;

}  // namespace

TEST_F(Installed, PutsTheFilesInTheirXdgPlaces) {
  struct stat st {};
  ASSERT_EQ(stat((prefix_ + "/bin/tessaro").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXOTH) << "everyone may start the game";
  EXPECT_TRUE(fs::is_regular_file(prefix_ + "/share/tessaro/Resources/Scenes/GameLoader.json"));
  EXPECT_TRUE(fs::is_directory(prefix_ + "/share/tessaro/StreamingAssets/AssetBundle/Android"));
  EXPECT_FALSE(fs::exists(prefix_ + "/share/tessaro/.assetgen.stamp"));
  for (int size : {48, 128, 256}) {
    std::string s = std::to_string(size);
    auto [w, h] = PngSize(prefix_ + "/share/icons/hicolor/" + s + "x" + s + "/apps/tessaro.png");
    EXPECT_EQ(w, size);
    EXPECT_EQ(h, size);
  }
  std::string desktop = prefix_ + "/share/applications/tessaro.desktop";
  ASSERT_TRUE(fs::is_regular_file(desktop));
  Result v = RunProgram({"desktop-file-validate", desktop}, "");
  EXPECT_NE(v.exitCode, 127) << "desktop-file-validate is missing: run scripts/setup";
  EXPECT_EQ(v.exitCode, 0) << v.lines.size()
                           << " complaints, first: " << (v.lines.empty() ? v.err : v.lines[0]);
  auto text = engine::files::ReadAll(desktop);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\nExec=tessaro\n"), std::string::npos);
  EXPECT_NE(text->find("\nIcon=tessaro\n"), std::string::npos);
}

TEST_F(Installed, TheInstalledCopyReadsItsOwnDataTree) {
  // A scene only the installed tree has: found only when the copy reads share/tessaro.
  tessaro::test::WriteResource(prefix_ + "/share/tessaro", "Scenes/InstallProbe.json",
                               R"({"name":"InstallProbe","roots":[{"name":"FromShare"}]})");
  Result r = Play({"--headless", "--drive", "--scene", "InstallProbe"},
                  "{\"cmd\":\"find\",\"path\":\"FromShare\"}\n{\"cmd\":\"quit\"}\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.lines.size(), 2u) << r.err;
  EXPECT_EQ(Parse(r.lines[0])["exists"], true) << r.lines[0];
}

TEST_F(Installed, TheGameStartsFromTheInstalledCopy) {
  Result r = Play({"--headless", "--drive", "--seed", "7"},
                  "{\"cmd\":\"step\",\"frames\":600,\"dt\":0.0083}\n{\"cmd\":\"board\"}\n"
                  "{\"cmd\":\"ads\"}\n{\"cmd\":\"quit\"}\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.lines.size(), 4u) << r.err;
  engine::Json board = Parse(r.lines[1]);
  ASSERT_EQ(board["ok"], true) << r.lines[1];
  EXPECT_EQ(board["level"], 0);
  EXPECT_FALSE(board["platform"].empty()) << "the first level is laid out";
  // Every prop costs a video: the installed copy must find its ad key and start the adverts.
  engine::Json ads = Parse(r.lines[2]);
  EXPECT_EQ(ads["initialised"], true) << r.lines[2];
  EXPECT_EQ(ads["rewarded_ready"], true) << r.lines[2];
  // The writable folder is the player's XDG data folder.
  EXPECT_TRUE(fs::is_regular_file(*dir_ / "home/.local/share/tessaro/prefs.json"));
}
