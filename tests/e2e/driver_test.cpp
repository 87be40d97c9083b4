// Runs the game binary as a process and talks to its driver through pipes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/json.h"
#include "tests/e2e/process.h"
#include "tests/support/engine_fixture.h"

using tessaro::test::Parse;
using tessaro::test::Result;
using tessaro::test::Tessaro;

// The third command follows quit and must get no answer, so two lines come back for three
// commands. Input is written in full before the process starts, which means the extra step is
// already waiting when quit is handled.
TEST(Driver, StepsAnswersAndQuits) {
  Result r = Tessaro({"--headless", "--drive", "--scene", "Nothing"},
                     "{\"cmd\":\"step\",\"frames\":3,\"dt\":0.01}\n{\"cmd\":\"quit\"}\n"
                     "{\"cmd\":\"step\"}\n");
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_EQ(r.lines.size(), 2u) << "nothing is read after quit";
  engine::Json step = Parse(r.lines[0]);
  EXPECT_EQ(step["ok"], true);
  EXPECT_EQ(step["frame"], 3);
  // Three steps of 0.01 add up to 0.03; the tolerance is there because the sum is floating point.
  EXPECT_NEAR(step["time"].get<double>(), 0.03, 1e-6);
  EXPECT_TRUE(step["cpu"].is_number());
  EXPECT_EQ(Parse(r.lines[1])["ok"], true);
}

namespace {
// Builds a step command with n extra numbered members: ManyMembers(2) gives
// {"cmd":"step","0":0,"1":0}. With 60000 the line is about 589,000 bytes, so it stays below the
// size limit and can only be refused for its member count.
std::string ManyMembers(int n) {
  std::string line = "{\"cmd\":\"step\"";
  for (int i = 0; i < n; ++i) line += ",\"" + std::to_string(i) + "\":0";
  return line + "}";
}
}  // namespace

// All bad lines go to one process, since the point is that a refused command leaves the driver
// able to take the next one. Answers are matched to commands by position, so each line must give
// exactly one answer, even the oversized one.
TEST(Driver, BadLinesAreAnsweredAndTheDriverReadsOn) {
  struct Case {
    std::string line;
    std::string errorPart;
  };
  // Each line is paired with a piece of text its error must contain, usually the offending member
  // or value, so that a refusal for another reason fails the test. The pad case holds 1 << 20
  // characters before the JSON around it is counted, which puts the whole line over the limit.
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
      {"{\"cmd\":\"step\",\"pad\":\"" + std::string(1 << 20, 'x') + "\"}", "1 MB"},
      {ManyMembers(60000), "members"},  // under 1 MB, too many members for a command
  };
  std::string input;
  for (auto& c : cases) input += c.line + "\n";
  input += "{\"cmd\":\"step\",\"frames\":2}\n";  // still working after all of that
  Result r = Tessaro({"--headless", "--drive", "--scene", "Nothing"}, input);
  EXPECT_EQ(r.exitCode, 0) << "end of input quits cleanly";
  // Fifteen bad lines and the final good step make sixteen answers. This has to be an ASSERT
  // because the loop below indexes the answers by case number.
  ASSERT_EQ(r.lines.size(), cases.size() + 1);
  for (size_t i = 0; i < cases.size(); ++i) {
    engine::Json a = Parse(r.lines[i]);
    ASSERT_FALSE(a.is_discarded()) << r.lines[i];
    // Cut to 80 characters so that a failure on one of the huge lines doesn't flood the test log.
    const std::string shown = cases[i].line.substr(0, 80);
    EXPECT_EQ(a["ok"], false) << shown;
    // The empty default turns a missing error member into a failed search, not an exception.
    EXPECT_NE(a.value("error", std::string()).find(cases[i].errorPart), std::string::npos)
        << shown << " -> " << r.lines[i];
  }
  // The count is 2 only if none of the refused step commands advanced a frame on the way to its
  // error.
  EXPECT_EQ(Parse(r.lines.back())["frame"], 2);
  EXPECT_EQ(r.err.find("{\"ok\""), std::string::npos) << "answers go to standard output only";
}

TEST(Driver, FindSeesNodesOfTheScene) {
  tessaro::test::TempDir assets;
  // B is inactive from the start, which lets one scene cover both lookup and the refusal to tap.
  tessaro::test::WriteResource(
      assets.path(), "Scenes/Small.json",
      R"({"name":"Small","roots":[{"name":"Root","children":[{"name":"A"},{"name":"B","active":false}]}]})");
  Result r =
      Tessaro({"--headless", "--drive", "--assets", assets.path(), "--scene", "Small"},
              "{\"cmd\":\"find\",\"path\":\"Root\"}\n{\"cmd\":\"find\",\"path\":\"Root/B\"}\n"
              "{\"cmd\":\"tap_node\",\"path\":\"Root/B\"}\n");
  // There is no quit here: the end of the input stops the driver after the third answer.
  ASSERT_EQ(r.lines.size(), 3u);
  engine::Json root = Parse(r.lines[0]);
  EXPECT_EQ(root["exists"], true);
  // Children are listed by name in scene order, and the inactive B is included.
  EXPECT_EQ(root["children"], engine::Json::parse(R"(["A","B"])"));
  EXPECT_EQ(Parse(r.lines[1])["active"], false);
  EXPECT_EQ(Parse(r.lines[2])["ok"], false) << "an inactive node cannot be tapped";
}

TEST(Options, BadCommandLinesPrintUsageAndExit2) {
  // Tessaro() already puts a valid "--data-dir DIR" in front, so the lone "--data-dir" is a second
  // one with its value missing. "5x5" is well formed, unlike "10x", and is still refused.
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
  // Asked-for help is a success and goes to standard output; the usage text after a bad option
  // goes to standard error and leaves standard output empty.
  Result help = Tessaro({"--help"}, "");
  EXPECT_EQ(help.exitCode, 0);
  ASSERT_FALSE(help.lines.empty());
  EXPECT_NE(help.lines[0].find("usage:"), std::string::npos);
}

// A screenshot makes a new file in an existing folder or replaces a regular file; anything else
// is refused and left as it was.
TEST(Driver, ScreenshotsGoOnlyToRegularFilesInFoldersThatExist) {
  tessaro::test::TempDir dir;
  const std::string fifo = dir / "pipe", folder = dir / "folder", kept = dir / "kept.png";
  // Opening a FIFO for writing only blocks until a reader appears, so a game that tried it would
  // hang here along with the test. The type has to be checked before the file is opened.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  struct Case {
    std::string file, errorPart;  // empty errorPart: written
  };
  // The order matters for kept: its first entry creates the file and the second replaces it. In
  // the last entry the NUL is added as a one-character string because a literal would end there;
  // taken as a C string, that path would stop at "nul".
  const std::vector<Case> cases = {
      {dir / "new.png", ""},
      {kept, ""},
      {kept, ""},  // replaced
      {dir / "missing/shot.png", "no folder"},
      {fifo, "not a regular file"},
      {folder, "not a regular file"},
      {"/dev/null", "not a regular file"},
      {std::string(dir / "nul") + std::string(1, '\0') + "x.png", "NUL"},
  };
  // dump() escapes the NUL and any quotes in a path, which keeps each command on a single line.
  std::string input;
  for (auto& c : cases)
    input += engine::Json({{"cmd", "screenshot"}, {"file", c.file}}).dump() + "\n";
  Result r = Tessaro({"--headless", "--drive", "--scene", "Nothing"}, input);
  ASSERT_EQ(r.lines.size(), cases.size()) << r.err;
  for (size_t i = 0; i < cases.size(); ++i) {
    engine::Json a = Parse(r.lines[i]);
    if (cases[i].errorPart.empty()) {
      EXPECT_EQ(a["ok"], true) << r.lines[i];
    } else {
      EXPECT_EQ(a["ok"], false) << r.lines[i];
      EXPECT_NE(a.value("error", std::string()).find(cases[i].errorPart), std::string::npos)
          << r.lines[i];
    }
  }
  // An error answer alone doesn't prove that nothing was touched, so the disk is checked after the
  // run: the FIFO and the folder must still be what they were.
  struct stat st {};
  EXPECT_EQ(::stat((dir / "missing").c_str(), &st), -1) << "no folder is made";
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(::stat((dir / "nul").c_str(), &st), -1) << "nothing written under the cut name";
  ASSERT_EQ(::stat(kept.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

// A headless run that opens no window, plays no sound on a device, sends no request and shows no
// desktop notification never loads the libraries for them (with their many dependencies).
TEST(Driver, HeadlessRunLoadsNoWindowSoundHttpNorNotificationLibrary) {
  // LD_DEBUG=files makes the glibc loader write each file it loads to standard error. The child
  // inherits the variable, and its trace arrives in r.err; this process read its loader settings
  // at startup and is not affected.
  setenv("LD_DEBUG", "files", 1);
  Result r = Tessaro({"--headless", "--drive", "--scene", "Nothing"},
                     "{\"cmd\":\"step\",\"frames\":3,\"dt\":0.01}\n{\"cmd\":\"quit\"}\n");
  // Removed before the first ASSERT, which could return early and leave the variable set for later
  // tests.
  unsetenv("LD_DEBUG");
  EXPECT_EQ(r.exitCode, 0);
  // Without a trace the searches below would find nothing and pass for the wrong reason; libc is
  // loaded in every run, so its entry proves that the trace is there.
  ASSERT_NE(r.err.find("file=libc.so.6"), std::string::npos) << "no loader trace to check";
  // The names are prefixes, so "file=libcurl" also matches "file=libcurl.so.4".
  for (const char* lib : {"libSDL2-2.0", "libSDL2_ttf", "libSDL2_mixer", "libcurl", "libnotify"})
    EXPECT_EQ(r.err.find(std::string("file=") + lib), std::string::npos) << lib << " was loaded";
}
