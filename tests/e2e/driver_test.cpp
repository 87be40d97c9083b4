// Runs the game binary as a process and talks to its driver through pipes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/json.h"
#include "tests/e2e/process.h"
#include "tests/support/engine_fixture.h"

using tessaro::test::Parse;
using tessaro::test::Result;
using tessaro::test::Tessaro;

TEST(Driver, StepsAnswersAndQuits) {
  Result r = Tessaro({"--headless", "--drive", "--scene", "Nothing"},
                     "{\"cmd\":\"step\",\"frames\":3,\"dt\":0.01}\n{\"cmd\":\"quit\"}\n"
                     "{\"cmd\":\"step\"}\n");
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_EQ(r.lines.size(), 2u) << "nothing is read after quit";
  engine::Json step = Parse(r.lines[0]);
  EXPECT_EQ(step["ok"], true);
  EXPECT_EQ(step["frame"], 3);
  EXPECT_NEAR(step["time"].get<double>(), 0.03, 1e-6);
  EXPECT_TRUE(step["cpu"].is_number());
  EXPECT_EQ(Parse(r.lines[1])["ok"], true);
}

TEST(Driver, BadLinesAreAnsweredAndTheDriverReadsOn) {
  struct Case {
    std::string line;
    std::string errorPart;
  };
  const std::vector<Case> cases = {
      {"this is not json", "JSON"},
      {"[1,2]", "object"},
      {"{\"frames\":3}", "cmd"},
      {"{\"cmd\":7}", "cmd"},
      {"{\"cmd\":\"fly\"}", "unknown command"},
      {"{\"cmd\":\"step\",\"frames\":\"many\"}", "frames"},
      {"{\"cmd\":\"step\",\"frames\":-1}", "frames"},
      {"{\"cmd\":\"step\",\"dt\":0}", "dt"},
      {"{\"cmd\":\"tap\",\"x\":1}", "y"},
      {"{\"cmd\":\"tap_node\",\"path\":\"No/Such\"}", "No/Such"},
      {"{\"cmd\":\"find\"}", "path"},
      {"{\"cmd\":\"key\",\"key\":\"hyperspace\"}", "hyperspace"},
      {"{\"cmd\":\"pause\",\"paused\":\"yes\"}", "paused"},
  };
  std::string input;
  for (auto& c : cases) input += c.line + "\n";
  input += "{\"cmd\":\"step\",\"frames\":2}\n";  // still working after all of that
  Result r = Tessaro({"--headless", "--drive", "--scene", "Nothing"}, input);
  EXPECT_EQ(r.exitCode, 0) << "end of input quits cleanly";
  ASSERT_EQ(r.lines.size(), cases.size() + 1);
  for (size_t i = 0; i < cases.size(); ++i) {
    engine::Json a = Parse(r.lines[i]);
    ASSERT_FALSE(a.is_discarded()) << r.lines[i];
    EXPECT_EQ(a["ok"], false) << cases[i].line;
    EXPECT_NE(a.value("error", std::string()).find(cases[i].errorPart), std::string::npos)
        << cases[i].line << " -> " << r.lines[i];
  }
  EXPECT_EQ(Parse(r.lines.back())["frame"], 2);
  EXPECT_EQ(r.err.find("{\"ok\""), std::string::npos) << "answers go to standard output only";
}

TEST(Driver, FindSeesNodesOfTheScene) {
  tessaro::test::TempDir assets;
  tessaro::test::WriteResource(
      assets.path(), "Scenes/Small.json",
      R"({"name":"Small","roots":[{"name":"Root","children":[{"name":"A"},{"name":"B","active":false}]}]})");
  Result r =
      Tessaro({"--headless", "--drive", "--assets", assets.path(), "--scene", "Small"},
              "{\"cmd\":\"find\",\"path\":\"Root\"}\n{\"cmd\":\"find\",\"path\":\"Root/B\"}\n"
              "{\"cmd\":\"tap_node\",\"path\":\"Root/B\"}\n");
  ASSERT_EQ(r.lines.size(), 3u);
  engine::Json root = Parse(r.lines[0]);
  EXPECT_EQ(root["exists"], true);
  EXPECT_EQ(root["children"], engine::Json::parse(R"(["A","B"])"));
  EXPECT_EQ(Parse(r.lines[1])["active"], false);
  EXPECT_EQ(Parse(r.lines[2])["ok"], false) << "an inactive node cannot be tapped";
}

TEST(Options, BadCommandLinesPrintUsageAndExit2) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},         {"--seed", "abc"}, {"--window", "10x"},
      {"--window", "5x5"}, {"--data-dir"},    {"--scene", "../etc"},
  };
  for (auto& args : cases) {
    Result r = Tessaro(args, "");
    EXPECT_EQ(r.exitCode, 2) << args[0];
    EXPECT_NE(r.err.find("usage:"), std::string::npos) << args[0];
    EXPECT_TRUE(r.lines.empty());
  }
  Result help = Tessaro({"--help"}, "");
  EXPECT_EQ(help.exitCode, 0);
  ASSERT_FALSE(help.lines.empty());
  EXPECT_NE(help.lines[0].find("usage:"), std::string::npos);
}
