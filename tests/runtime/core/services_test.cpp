/*
 * Checks the engine's services that touch the disk or the environment: preferences, atomic file
 * writes, the background save worker, digests, device data and random numbers. Preference changes
 * collect in memory, are queued at the end of a frame and reach the disk through a temporary file
 * and a rename. Tests therefore either restart the engine, wait for the queue or read the raw
 * file, depending on which stage they look at. Log captures count the errors, because a repeated
 * failure must be reported once and a recovery must be announced.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "engine/device.h"
#include "engine/md5.h"
#include "engine/paths.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "runtime/core/save_worker.h"
#include "tests/support/engine_fixture.h"

namespace fs = std::filesystem;

class Prefs : public tessaro::test::EngineTest {};

TEST_F(Prefs, ValuesSurviveARestartAndTypesStaySeparate) {
  engine::Prefs::SetInt("MyBest", 7);
  engine::Prefs::SetFloat("bgmVolumeKey", 0.25f);
  engine::Prefs::SetString("name", "小明");
  engine::Prefs::SetInt("gone", 1);
  engine::Prefs::DeleteKey("gone");
  Restart();
  EXPECT_EQ(engine::Prefs::GetInt("MyBest"), 7);
  // An exact comparison works here because 0.25 has an exact binary form and must come back
  // unchanged.
  EXPECT_EQ(engine::Prefs::GetFloat("bgmVolumeKey"), 0.25f);
  EXPECT_EQ(engine::Prefs::GetString("name"), "小明");
  EXPECT_FALSE(engine::Prefs::HasKey("gone"));
  EXPECT_EQ(engine::Prefs::GetInt("bgmVolumeKey", -1), -1) << "a float is not read as an int";
  EXPECT_EQ(engine::Prefs::GetString("missing", "dflt"), "dflt");
  engine::Prefs::SetString("MyBest", "text");  // another type replaces the key
  // The stored value is now a string, so the int read falls back to its default instead of the old
  // 7.
  EXPECT_EQ(engine::Prefs::GetInt("MyBest", -1), -1);
  // Nothing but the file itself is left in the folder: the write went through a rename.
  for (auto& e : fs::directory_iterator(engine::Paths::persistentDataPath()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos);
}

TEST_F(Prefs, CorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
  std::string path = engine::Paths::persistentDataPath() + "/prefs.json";
  engine::Prefs::SetInt("a", 1);
  // Ends the first engine so that its write has landed before the file is overwritten below. The
  // new engine has not read the store yet.
  Restart();
  std::ofstream(path) << "{\"a\": {\"int\": 1}, broken";
  tessaro::test::LogCapture log;
  // This first read loads the store, so the capture has to be in place before it.
  EXPECT_EQ(engine::Prefs::GetInt("a", 5), 5);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(fs::exists(path + ".corrupt"));
  // Writing after the failure must give a good file again, without touching the copy that was
  // moved aside.
  engine::Prefs::SetInt("b", 2);
  Restart();
  EXPECT_EQ(engine::Prefs::GetInt("b"), 2);
  std::ifstream kept(path + ".corrupt");
  std::string text((std::istreambuf_iterator<char>(kept)), {});
  EXPECT_NE(text.find("broken"), std::string::npos) << "the unreadable file is kept as it was";
}

TEST_F(Prefs, ASaveBeforeAnyReadKeepsWhatIsOnDisk) {
  engine::Prefs::SetInt("MyBest", 1);
  engine::Prefs::SetString("BGSoundSwitch", "false");
  Restart();
  // Nothing has changed and nothing is loaded, so writing out the store's bare memory here would
  // wipe both keys.
  engine::Prefs::Save();  // a quit during the loading screen: nothing has read the store yet
  Restart();
  EXPECT_EQ(engine::Prefs::GetInt("MyBest"), 1);
  EXPECT_EQ(engine::Prefs::GetString("BGSoundSwitch"), "false");
}

TEST_F(Prefs, AFileThatCannotBeReadIsLeftInPlaceAndNeverWrittenOver) {
  std::string path = engine::Paths::persistentDataPath() + "/prefs.json";
  struct Case {
    const char* what;
    std::function<void()> make;
    fs::file_type type;
  };
  // Each entry defeats a plain read in its own way: opening a FIFO blocks until a writer comes,
  // /dev/zero never reaches an end, and a folder has no bytes to read. An ASSERT inside a lambda
  // leaves only that lambda, not the test.
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, fs::file_type::fifo},
      {"a link to a device", [&] { fs::create_symlink("/dev/zero", path); },
       fs::file_type::character},
      {"a folder", [&] { fs::create_directories(path + "/inside"); }, fs::file_type::directory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh engine has to meet the odd file on its first read; one that had already loaded its
    // store would not look at it.
    Restart();
    // Removes the link itself, not the device it points to, and takes the folder case's contents
    // along.
    fs::remove_all(path);
    c.make();
    tessaro::test::LogCapture log;
    EXPECT_EQ(engine::Prefs::GetInt("MyBest", -1), -1);
    engine::Prefs::SetInt("MyBest", 1);
    engine::Prefs::Save();
    EXPECT_EQ(engine::Prefs::GetInt("MyBest"), 1) << "the run goes on with its own values";
    // One error covers the failed load and the later set and save, so the refusal to write is not
    // reported again.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    // status follows links, so the link case shows up as the character device behind it.
    EXPECT_EQ(fs::status(path).type(), c.type) << "left as it was";
    EXPECT_FALSE(fs::exists(path + ".corrupt"));
  }
  fs::remove_all(path);
}

TEST_F(Prefs, AWriteThatKeepsFailingLogsOneErrorUntilItWorksAgain) {
  // A plain file where the save's folder should be: every write fails, as on a full disk.
  std::string folder = engine::Paths::persistentDataPath() + "/blocked";
  std::string path = folder + "/save.json";
  std::ofstream(folder) << "in the way";
  tessaro::test::LogCapture log;
  // Three failures in a row on the same path make one error; the result still tells each caller
  // that its write failed.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(engine::files::WriteAtomic(path, "{}"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);

  fs::remove(folder);
  // The parent folder is missing at this point, so success also means that the write creates it.
  EXPECT_TRUE(engine::files::WriteAtomic(path, "{\"a\":1}"));
  EXPECT_TRUE(log.Contains("wrote " + path + " again"));
  fs::remove_all(folder);
  // Blocks the path a second time. The good write in between ended the first run of failures,
  // which is why the count goes to 2.
  std::ofstream(folder) << "in the way";
  EXPECT_FALSE(engine::files::WriteAtomic(path, "{}"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2) << "a new failure after a good write is told";
  fs::remove(folder);
}

namespace {
// The file's inode: a write goes through a rename, so a new inode means the file was written.
ino_t InodeOf(const std::string& path) {
  struct stat st {};
  // Zero stands for a file that cannot be looked up.
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}
std::string DiskText(const std::string& path) {
  // ReadAll waits for queued saves of this file, so the text is what remains once they have
  // landed.
  return engine::files::ReadAll(path).value_or("(missing)");
}
}  // namespace

TEST_F(Prefs, ChangesOfOneFrameAreOneWriteMadeAtTheFrameEnd) {
  std::string path = engine::Paths::persistentDataPath() + "/prefs.json";
  engine::Prefs::SetInt("a", 1);
  engine::Prefs::SetFloat("b", 0.5f);
  engine::Prefs::SetString("c", "x");
  EXPECT_FALSE(fs::exists(path)) << "nothing is written before the frame ends";
  // The three changes are queued together as this frame ends.
  Step();
  // What the next start finds once the frame's write has landed (the reader waits for it).
  engine::Json disk = engine::Json::parse(DiskText(path), nullptr, false);
  EXPECT_EQ(disk["a"]["int"], 1);
  EXPECT_EQ(disk["b"]["float"], 0.5f);
  EXPECT_EQ(disk["c"]["string"], "x");

  // Taken after DiskText has waited for the write; earlier, the file might not be there yet.
  ino_t written = InodeOf(path);
  engine::Prefs::SetInt("a", 1);  // no change
  Step(3);
  EXPECT_EQ(InodeOf(path), written) << "frames without a change write nothing";

  engine::Prefs::DeleteKey("c");
  Step();
  // DiskText waits for the queued write here too, so the search cannot run on the text from before
  // the removal.
  EXPECT_EQ(DiskText(path).find("\"c\""), std::string::npos) << "a removal is written too";

  engine::Prefs::SetInt("late", 9);  // changed after the last frame: written when the engine goes
  Restart();
  EXPECT_EQ(engine::Prefs::GetInt("late"), 9);
}

TEST(WriteAtomic, AFileThatAlreadyHoldsTheBytesIsNotWrittenAgain) {
  tessaro::test::TempDir dir;
  std::string path = dir.path() + "/save.json";
  // The text the file holds, the text written over it, and whether that must produce a new file.
  struct Case {
    const char* before;
    const char* bytes;
    bool rewritten;
  };
  const Case cases[] = {
      {"{\"a\":1}", "{\"a\":1}", false},
      // the same size, other bytes
      {"{\"a\":1}", "{\"a\":2}", true},
      {"{\"a\":1}", "{\"a\":10}", true},
      {"{\"a\":10}", "{\"a\":1}", true},
      {"", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " -> " + c.bytes);
    // Builds the starting file under another name and renames it into place, so the setup does not
    // depend on what the previous case left at the path.
    ASSERT_TRUE(engine::files::WriteAtomic(path + ".new", c.before));
    fs::rename(path + ".new", path);
    ino_t before = InodeOf(path);
    EXPECT_TRUE(engine::files::WriteAtomic(path, c.bytes));
    EXPECT_EQ(DiskText(path), c.bytes);
    // The old file still exists while its replacement is being created, so the two cannot share an
    // inode and a rewrite is sure to show.
    EXPECT_EQ(InodeOf(path) != before, c.rewritten);
  }
}

namespace {
// What is on the disk now, read past the save worker (which the engine's readers wait for).
std::string RawText(const std::string& path) {
  // Opens the file directly. ReadAll would wait for the queue and hide the difference between a
  // queued save and a finished one.
  std::ifstream in(path, std::ios::binary);
  if (!in) return "(missing)";
  return std::string((std::istreambuf_iterator<char>(in)), {});
}
}  // namespace

// Saves made off the engine's thread. The worker waits before each save, so what a test checks
// right after queueing is still queued.
class SaveWorker : public tessaro::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The 30 ms pause gives the checks right after a queued save time to run before the worker
    // touches the file.
    rt::SetSaveWorkerDelay(std::chrono::milliseconds(30));
  }
  void TearDown() override {
    EngineTest::TearDown();
    // The delay is set through a free function rather than the engine's options, so it is put back
    // to zero for the tests that follow.
    rt::SetSaveWorkerDelay(std::chrono::milliseconds(0));
  }
  std::string File(const std::string& name) const {
    return engine::Paths::persistentDataPath() + "/" + name;
  }
};

TEST_F(SaveWorker, QueuedSavesAreOnDiskOnceAPauseAQuitOrAnExplicitSaveReturns) {
  struct Case {
    const char* what;
    std::function<void()> save;
  };
  // Four ways to reach the point where saves must be on disk. The last one destroys the engine,
  // and the Restart at the top of the loop brings up a new one for each round.
  const Case cases[] = {
      {"pause", [&] { engine().SetPaused(true); }},
      {"quit", [&] { engine().RunQuitHooks(); }},
      {"explicit save", [] { engine::Prefs::Save(); }},
      {"engine gone", [&] { engine_.reset(); }},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    ++round;
    // The paths are worked out while the engine is up, because the last case destroys it before
    // the files are read.
    const std::string prefsFile = File("prefs.json"), otherFile = File("other"),
                      soonFile = File("soon");
    // The value differs in each round; setting the same one again would count as no change and
    // queue no write.
    engine::Prefs::SetInt("round", round);
    Step();
    // The round number makes the text unique, so what an earlier round left in these files cannot
    // pass for this round's save.
    std::string id = "round " + std::to_string(round) + std::string(24, '0');
    engine::files::WriteAtomicLater(otherFile, id);
    ASSERT_TRUE(engine::files::WriteAtomicSoon(soonFile, id));
    ASSERT_EQ(RawText(otherFile).find(id), std::string::npos) << "the frame did not wait";
    ASSERT_EQ(RawText(soonFile).find(id), std::string::npos) << "nor did the early write";
    c.save();
    // Parsing with exceptions off turns a half-written file into a value that is not an object,
    // and the assert then prints the raw text.
    engine::Json prefs = engine::Json::parse(RawText(prefsFile), nullptr, false);
    ASSERT_TRUE(prefs.is_object()) << RawText(prefsFile);
    EXPECT_EQ(prefs["round"]["int"], round);
    EXPECT_EQ(RawText(otherFile), id);
    EXPECT_EQ(RawText(soonFile), id);
  }
}

TEST_F(SaveWorker, SavesOfOneFileLandInTheOrderTheyWereMade) {
  const std::string a = File("a.json"), b = File("b.json");
  engine::files::WriteAtomicLater(a, "1");  // the worker takes it at once and waits
  engine::files::WriteAtomicLater(b, "x");
  // Two more saves of the same file wait behind the first. Only the last text matters to the
  // checks, so the queue may merge "2" and "3" but must not let an older one land last.
  engine::files::WriteAtomicLater(a, "2");
  engine::files::WriteAtomicLater(a, "3");
  EXPECT_EQ(engine::files::ReadAll(a), "3") << "a reader waits for the file's queued saves";
  EXPECT_EQ(RawText(a), "3");

  engine::files::WriteAtomicLater(a, "4");
  engine::files::WriteAtomicLater(b, "y");
  // The direct write has to deal with the queued "4" first: if it simply went ahead, the worker
  // would later put "4" over "5".
  EXPECT_TRUE(engine::files::WriteAtomic(a, "5"));
  EXPECT_EQ(RawText(a), "5") << "a direct write lands after the queued ones";
  engine::files::FinishWrites();
  EXPECT_EQ(RawText(a), "5") << "and no queued one lands over it later";
  // The direct write to one file must not lose the save queued for the other.
  EXPECT_EQ(RawText(b), "y");
  for (auto& e : fs::directory_iterator(engine::Paths::persistentDataPath()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(SaveWorker, AnEarlyWriteKeepsItsPlaceAmongTheQueuedOnes) {
  const std::string a = File("a.json");
  engine::files::WriteAtomicLater(a, "1");
  // True means that the early part of the write worked; the file itself changes only when the
  // worker gets to it.
  EXPECT_TRUE(engine::files::WriteAtomicSoon(a, "2"));
  engine::files::WriteAtomicLater(a, "3");  // after the early one, not folded into it
  // Had "3" been merged into an entry ahead of the early write, "2" would have landed last.
  EXPECT_EQ(engine::files::ReadAll(a), "3");
  EXPECT_TRUE(engine::files::WriteAtomicSoon(a, "4"));
  // Holds because of the worker's 30 ms delay, which keeps the rename from happening before this
  // line.
  EXPECT_NE(RawText(a), "4") << "the flush and the rename are the worker's";
  engine::files::WriteAtomicLater(a, "5");
  EXPECT_TRUE(engine::files::WriteAtomicSoon(a, "6"));
  engine::files::FinishWrites();
  EXPECT_EQ(RawText(a), "6");
  for (auto& e : fs::directory_iterator(engine::Paths::persistentDataPath()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(SaveWorker, AnEarlyWriteThatCannotBeMadeFailsAtOnceWithOneError) {
  const std::string folder = File("blocked"), path = folder + "/save.json";
  struct Case {
    const char* what;
    std::function<void()> block;
  };
  // In the first case the temporary file could be made but never renamed over a folder that has
  // contents; in the second there is no folder to make it in. Both must be found by the call
  // itself, not later by the worker.
  const Case cases[] = {
      {"a folder in the file's place", [&] { fs::create_directories(path + "/inside"); }},
      {"a plain file where the folder should be", [&] { std::ofstream(folder) << "in the way"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder);
    c.block();
    tessaro::test::LogCapture log;
    // The calls return false without FinishWrites, so the caller learns of the failure while it
    // can still react.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(engine::files::WriteAtomicSoon(path, "{}"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("cannot write " + path));
    // Clears either kind of block, as remove_all takes a plain file as well as a whole folder.
    fs::remove_all(folder);
    EXPECT_TRUE(engine::files::WriteAtomicSoon(path, "{\"a\":1}"));
    // The recovery message and the final text depend on the worker's rename, so both are checked
    // after this wait.
    engine::files::FinishWrites();
    EXPECT_EQ(RawText(path), "{\"a\":1}");
    EXPECT_TRUE(log.Contains("wrote " + path + " again"));
    for (auto& e : fs::directory_iterator(folder))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

TEST_F(SaveWorker, AQueuedSaveThatKeepsFailingLogsOneErrorOnTheEnginesThread) {
  std::string folder = File("blocked");
  std::string path = folder + "/save.json";
  std::ofstream(folder) << "in the way";
  tessaro::test::LogCapture log;
  std::vector<std::thread::id> threads;
  // SetSink hands back the sink it replaces, here the one belonging to log. The wrapper set next
  // notes the calling thread and passes the message on, so log still captures it.
  engine::Log::Sink capture = engine::Log::SetSink({});
  engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
    threads.push_back(std::this_thread::get_id());
    capture(level, text);
  });
  // No delay here: the loop below polls for the report instead of checking a save that is still
  // queued.
  rt::SetSaveWorkerDelay(std::chrono::milliseconds(0));
  engine::files::WriteAtomicLater(path, "{}");
  // Told at the end of a frame once the worker is through, with no one waiting for it.
  for (int i = 0; i < 500 && !log.Contains("cannot write " + path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Step();
  }
  EXPECT_TRUE(log.Contains("cannot write " + path));
  // Three more failures on the same path belong to the run already reported, so the count stays at
  // one.
  for (int i = 0; i < 3; ++i) {
    engine::files::WriteAtomicLater(path, "{}");
    engine::files::FinishWrites();
  }
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);

  // The delay is back so that the next check runs while the good save is still queued.
  rt::SetSaveWorkerDelay(std::chrono::milliseconds(30));
  fs::remove(folder);
  engine::files::WriteAtomicLater(path, "{\"a\":1}");
  EXPECT_FALSE(log.Contains("wrote " + path + " again")) << "told once it is known";
  // Waiting also delivers the worker's results, so the message comes from this thread without
  // another frame.
  engine::files::FinishWrites();
  EXPECT_TRUE(log.Contains("wrote " + path + " again"));
  EXPECT_EQ(RawText(path), "{\"a\":1}");
  // The wrapper refers to local variables of this test, so it must be taken out before they go.
  engine::Log::SetSink(capture);
  ASSERT_FALSE(threads.empty());
  for (std::thread::id t : threads) EXPECT_EQ(t, std::this_thread::get_id());
}

TEST(Md5, KnownDigests) {
  // Md5Hex gives uppercase digits and Md5HexLower lowercase. The last input has 80 bytes, more
  // than one 64-byte block, so it also covers carrying the state from one block to the next.
  const std::pair<const char*, const char*> cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (auto& [in, out] : cases) EXPECT_EQ(engine::Md5Hex(in), out) << in;
  EXPECT_EQ(engine::Md5HexLower("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

class Device : public tessaro::test::EngineTest {};

TEST_F(Device, IdentifierIsMadeOnceAndKept) {
  std::string id = engine::Device::uniqueIdentifier();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(engine::Device::platform(), "Linux");
  EXPECT_FALSE(engine::Device::appVersion().empty());
  // The file holds the bare identifier: a trailing newline or any wrapping would fail the
  // comparison.
  auto stored = engine::files::ReadAll(engine::Paths::persistentDataPath() + "/device_id");
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, id);
}

TEST(DeviceLocale, LanguageAndRegionFromTheEnvironment) {
  struct Case {
    const char* lang;
    engine::SystemLanguage language;
    const char* region;
  };
  // Chinese is told apart by region, CN for simplified and TW for traditional. The fr_FR row has
  // no encoding suffix, and a language code that is not known gives Unknown.
  const Case cases[] = {
      {"zh_CN.UTF-8", engine::SystemLanguage::ChineseSimplified, "CN"},
      {"zh_TW.UTF-8", engine::SystemLanguage::ChineseTraditional, "TW"},
      {"th_TH.UTF-8", engine::SystemLanguage::Thai, "TH"},
      {"fr_FR", engine::SystemLanguage::French, "FR"},
      {"en_US.UTF-8", engine::SystemLanguage::English, "US"},
      {"xx", engine::SystemLanguage::Unknown, ""},
  };
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  // LC_ALL and LC_MESSAGES take precedence over LANG and are cleared above. Each row expects its
  // own answer within one process, so a value kept from the first call would fail.
  for (const Case& c : cases) {
    ::setenv("LANG", c.lang, 1);
    EXPECT_EQ(engine::Device::systemLanguage(), c.language) << c.lang;
    EXPECT_EQ(engine::Device::region(), c.region) << c.lang;
  }
}

class RandomTest : public tessaro::test::EngineTest {};

TEST_F(RandomTest, SeededRunsRepeatAndRangesHold) {
  engine::Random::InitState(42);
  std::vector<float> first;
  for (int i = 0; i < 50; ++i) first.push_back(engine::Random::Range(-1.0f, 1.0f));
  engine::Random::InitState(42);
  // The same seed has to give the same bits, so the floats are compared exactly.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(engine::Random::Range(-1.0f, 1.0f), first[i]);
  for (int i = 0; i < 1000; ++i) {
    // The integer range leaves out its upper end, so the draws are 3, 4 or 5; the float range may
    // return both ends.
    int v = engine::Random::Range(3, 6);
    EXPECT_TRUE(v >= 3 && v < 6);
    float f = engine::Random::Range(2.0f, 2.5f);
    EXPECT_TRUE(f >= 2.0f && f <= 2.5f);
  }
  // An empty integer range gives back its lower bound.
  EXPECT_EQ(engine::Random::Range(5, 5), 5);
}
