// The same seed and the same taps give the same game, in separate processes; a recorded run
// played back ends in the state the run ended in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/json.h"
#include "tests/e2e/process.h"
#include "tests/support/engine_fixture.h"

using engine::Json;
using tessaro::test::Parse;
using tessaro::test::Result;
using tessaro::test::TempDir;
using tessaro::test::Tessaro;

namespace {

// The board settles, three taps at fixed screen points (with seed 11, three pumpkins that
// merge), then the hash with its state.
const std::string kScript =
    "{\"cmd\":\"step\",\"frames\":250,\"dt\":0.02}\n"
    "{\"cmd\":\"tap\",\"x\":145,\"y\":550}\n{\"cmd\":\"step\",\"frames\":40,\"dt\":0.02}\n"
    "{\"cmd\":\"tap\",\"x\":255,\"y\":639}\n{\"cmd\":\"step\",\"frames\":40,\"dt\":0.02}\n"
    "{\"cmd\":\"pause\",\"paused\":true}\n{\"cmd\":\"pause\",\"paused\":false}\n"
    "{\"cmd\":\"tap\",\"x\":187,\"y\":340}\n{\"cmd\":\"step\",\"frames\":40,\"dt\":0.02}\n"
    "{\"cmd\":\"hash\",\"state\":true}\n";

// A fresh data folder that starts at level 4.
std::string Level4(const TempDir& dir) {
  // The stream below creates the file but not its folder, so the folder comes first. The result is
  // a path inside dir, and the caller must keep that TempDir alive until the game has ended.
  std::string data = dir / "data";
  std::filesystem::create_directories(data);
  std::ofstream(data + "/gameData_0.json") << "{\"currentLV\":4}";
  return data;
}

// Uses EXPECT because ASSERT can't be used in a function that returns a value. With no output it
// returns a null Json, so the caller's own comparisons fail instead of reading past the end of the
// lines.
Json LastAnswer(const Result& r) {
  EXPECT_EQ(r.exitCode, 0) << r.err;
  if (r.lines.empty()) return Json();
  Json j = Parse(r.lines.back());
  EXPECT_EQ(j["ok"], true) << r.lines.back();
  return j;
}

// Each call gets its own data folder, so no save from one run can influence the next. The extra
// options go last, and the answer returned is the one to the script's final hash command.
Json PlayScript(uint64_t seed, std::vector<std::string> extra = {}) {
  TempDir dir;
  std::vector<std::string> args = {"--headless", "--drive", "--seed", std::to_string(seed)};
  args.insert(args.end(), extra.begin(), extra.end());
  return LastAnswer(Tessaro(args, kScript, Level4(dir)));
}

// Collects positions only, in platform order, to compare how two boards are laid out without their
// other state.
std::vector<Json> Layout(const Json& state) {
  std::vector<Json> out;
  for (const Json& o : state["platform"]) out.push_back(o["pos"]);
  return out;
}

}  // namespace

// Two runs with seed 11 must agree on everything the hash covers. Seed 12 is compared by layout as
// well, because a different hash alone would not show that the pieces lie elsewhere.
TEST(Replay, SameSeedAndTapsGiveTheSameHashAnotherSeedAnotherLayout) {
  Json a = PlayScript(11), b = PlayScript(11), c = PlayScript(12);
  ASSERT_TRUE(a["hash"].is_string());
  EXPECT_EQ(a["state"]["level"], 4);
  // Twelve pieces remain of fifteen, which shows that all three taps hit something. If they
  // missed, equal hashes would prove little about input.
  EXPECT_EQ(a["state"]["platform"].size(), 12u) << "the three taps took three pieces";
  EXPECT_FALSE(a["state"]["platform"].empty());
  EXPECT_EQ(a["hash"], b["hash"]) << a["state"].dump() << "\n" << b["state"].dump();
  EXPECT_NE(a["hash"], c["hash"]);
  EXPECT_NE(Layout(a["state"]), Layout(c["state"]));
}

TEST(Replay, ARecordedRunPlaysBackToTheSameState) {
  TempDir dir;
  const std::string file = dir / "run.jsonl";
  // The recording is made by a live driver run; its final hash is the reference for both playbacks
  // below.
  Json live = PlayScript(21, {"--record", file});

  // Headless playback ends with one line: frames replayed and the final hash.
  TempDir again;
  // No seed is passed, so it has to come from the recording. The level does not: the data folder
  // must again start at level 4, as it did for the live run.
  Result r = Tessaro({"--headless", "--replay", file}, "", Level4(again));
  Json done = LastAnswer(r);
  EXPECT_EQ(done["hash"], live["hash"]) << r.err;
  // Only steps count as frames: 250 to settle and 40 after each of the three taps make 370. Taps
  // and pauses add none.
  EXPECT_EQ(done["replayed"], 250 + 3 * 40);
  EXPECT_EQ(r.err.find("warning: the replay"), std::string::npos) << "same version, no warning";

  // With the driver, commands are read once the replay has ended.
  TempDir third;
  // The first command asks for the hash before anything else moves, so it must equal the live one.
  // The single step then has to continue from the frame the playback ended on, not from zero.
  r = Tessaro({"--headless", "--drive", "--replay", file},
              "{\"cmd\":\"hash\"}\n{\"cmd\":\"step\",\"frames\":1}\n", Level4(third));
  ASSERT_EQ(r.lines.size(), 2u) << r.err;
  EXPECT_EQ(Parse(r.lines[0])["hash"], live["hash"]);
  EXPECT_EQ(Parse(r.lines[1])["frame"], done["frame"].get<int>() + 1);
}

TEST(Replay, AnotherVersionWarnsAndBadFilesAreRefused) {
  TempDir dir;
  const std::string file = dir / "run.jsonl";
  PlayScript(5, {"--record", file});
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  std::string recorded = text.str();
  // The first line without its newline. It is reused below as a valid start for broken files, so
  // that their errors come from the lines after it.
  std::string header = recorded.substr(0, recorded.find('\n'));
  Json h = Parse(header);
  ASSERT_TRUE(h["version"].is_string()) << header;
  EXPECT_EQ(h["seed"], 5);
  EXPECT_GT(h["today"].get<int>(), 20000000) << "the day the run saw, as yyyymmdd";

  // Only the header is swapped and the recorded input stays as it was, so the version is the one
  // difference. That earns a warning, but the replay still runs and exits with 0.
  std::string other = recorded;
  h["version"] = "0.0.1-old";
  other.replace(0, header.size(), h.dump());
  std::ofstream(dir / "old.jsonl") << other;
  TempDir a;
  Result r = Tessaro({"--headless", "--replay", dir / "old.jsonl"}, "", Level4(a));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("warning: the replay was recorded by version 0.0.1-old"), std::string::npos)
      << r.err;

  struct Bad {
    std::string text, errorPart;
  };
  const std::vector<Bad> cases = {
      {"", "empty"},
      {"{\"cmd\":\"step\"}\n", ":1: the first line is not a replay header"},
      {header +
           "\n{\"frame\":1,\"dt\":0.02,\"frames\":5}\n{\"frame\":3,\"dt\":0.02,\"frames\":1}\n",
       ":3: frames out of order"},
      {header + "\n{\"frame\":2,\"input\":\"down\",\"x\":1}\n", ":2: a pointer input"},
      {header + "\n{\"frame\":2,\"input\":\"key_down\",\"key\":\"f13\"}\n", ":2: unknown key"},
      {header + "\nnot json\n", ":2: not a JSON object"},
      {"{\"replay\":1,\"version\":\"1\",\"seed\":1,\"today\":\"monday\"}\n",
       ":1: the first line is not a replay header"},
  };
  for (const Bad& c : cases) {
    // The same file name is used for each case, so truncation is needed to clear the previous
    // text.
    std::ofstream(dir / "bad.jsonl", std::ios::trunc) << c.text;
    r = Tessaro({"--headless", "--replay", dir / "bad.jsonl"}, "");
    EXPECT_EQ(r.exitCode, 2) << c.text;
    EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << c.text << " gave: " << r.err;
  }
}

TEST(Replay, AReloadLaysTheBoardOutAgainAndPlaysBack) {
  TempDir dir;
  const std::string file = dir / "run.jsonl";
  // Only one tap is made before the reload, leaving one piece in the tray. The two reloads follow
  // each other with no step between them, so the second arrives while the first is still pending.
  const std::string script =
      "{\"cmd\":\"step\",\"frames\":250,\"dt\":0.02}\n"
      "{\"cmd\":\"tap\",\"x\":145,\"y\":550}\n{\"cmd\":\"step\",\"frames\":40,\"dt\":0.02}\n"
      "{\"cmd\":\"board\"}\n{\"cmd\":\"reload\"}\n{\"cmd\":\"reload\"}\n"
      "{\"cmd\":\"step\",\"frames\":250,\"dt\":0.02}\n{\"cmd\":\"hash\",\"state\":true}\n";
  Result r =
      Tessaro({"--headless", "--drive", "--seed", "11", "--record", file}, script, Level4(dir));
  // Eight commands give eight answers, read by index below: 3 is the board before the reload, 4
  // and 5 are the two reloads, and the last is the hash.
  ASSERT_EQ(r.lines.size(), 8u) << r.err;
  Json before = Parse(r.lines[3]);
  ASSERT_EQ(before["tray"].size(), 1u) << r.lines[3];
  EXPECT_EQ(Parse(r.lines[4]), Json({{"ok", true}, {"scene", "GameScene"}}));
  Json twice = Parse(r.lines[5]);
  EXPECT_EQ(twice["ok"], false);
  EXPECT_EQ(twice["error"], "a scene is loading");
  Json after = LastAnswer(r);
  EXPECT_EQ(after["state"]["level"], 4);
  EXPECT_EQ(after["state"]["tray"], Json::array())
      << "the reloaded board starts with an empty tray";
  // The tapped piece had moved from the platform to the tray, so a full layout has exactly one
  // more piece than the board seen before.
  EXPECT_EQ(after["state"]["platform"].size(), before["platform"].size() + 1)
      << "every object is laid out again";

  // The reload is recorded with the run and plays back to the same state.
  TempDir again;
  // The refused second reload was part of the recorded run too, and must not make the playback
  // differ.
  Json done = LastAnswer(Tessaro({"--headless", "--replay", file}, "", Level4(again)));
  EXPECT_EQ(done["hash"], after["hash"]);
}
