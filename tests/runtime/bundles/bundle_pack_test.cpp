/*
 * Packs folders and lists of entries into archives and compares names, bytes and failures. The
 * central rule is that an archive depends only on entry names and contents, so file times and the
 * order of the input must not change a byte. Bad input has to fail before the output file appears.
 */
#include "runtime/bundles/bundle_pack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/bundle.h"
#include "engine/md5.h"
#include "engine/paths.h"
#include "tests/support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using rt::bundles::PackEntries;
using rt::bundles::PackFolder;

// Parent folders are made first because an ofstream does not create them. The temporary stream
// closes at the end of its statement, so the file is complete on return.
void WriteFile(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// An unreadable file reads as empty, so a caller comparing two files must first check that one of
// them is not, or two missing files would count as equal.
std::string Read(const std::string& path) { return engine::files::ReadAll(path).value_or(""); }

TEST(BundlePack, FolderPacksSortedWithPrefixAndLoadsBack) {
  tessaro::test::TempDir dir;
  // Written as b, a, sub/c, while the expected list is a, b, sub/c: the packer sorts the names.
  WriteFile(fs::path(dir / "src") / "b.txt", "bee");
  WriteFile(fs::path(dir / "src") / "a.csv", "id,name\n1,x\n");
  WriteFile(fs::path(dir / "src") / "sub" / "c.json", R"({"k":"v"})");
  std::string error;
  ASSERT_TRUE(PackFolder(dir / "src", "Assets/Config/", dir / "out/config", &error)) << error;

  auto bundle = engine::AssetBundle::LoadFromFile(dir / "out/config");
  ASSERT_TRUE(bundle);
  // The bundle is named after the last part of its path, and each entry is the prefix followed by
  // the path relative to the source folder.
  EXPECT_EQ(bundle->name(), "config");
  EXPECT_EQ(bundle->GetAllAssetNames(),
            (std::vector<std::string>{"Assets/Config/a.csv", "Assets/Config/b.txt",
                                      "Assets/Config/sub/c.json"}));
  auto text = bundle->LoadText("Assets/Config/sub/c.json");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), R"({"k":"v"})");
}

TEST(BundlePack, SameInputGivesTheSameBytesWhateverTheFileTimesAndOrder) {
  tessaro::test::TempDir dir;
  std::string big(100000, 'x');
  // Puts a letter at every seventh place, such as 'a' at 0, 'h' at 7 and 'c' at 28 (28 % 26 = 2),
  // so the text is varied but still compresses well.
  for (size_t i = 0; i < big.size(); i += 7) big[i] = char('a' + i % 26);
  WriteFile(fs::path(dir / "src") / "z.txt", big);
  WriteFile(fs::path(dir / "src") / "m.mp3", std::string(5000, '\x11'));
  ASSERT_TRUE(PackFolder(dir / "src", "Assets/", dir / "one"));
  // Moves one source file 50 hours back; a time stored in the archive would make the second pack
  // differ from the first.
  fs::last_write_time(dir / "src/z.txt", fs::file_time_type::clock::now() - std::chrono::hours(50));
  ASSERT_TRUE(PackFolder(dir / "src", "Assets/", dir / "two"));
  // The same contents straight from memory, with z before m, must be sorted into the same archive.
  ASSERT_TRUE(PackEntries({{"Assets/z.txt", big}, {"Assets/m.mp3", std::string(5000, '\x11')}},
                          dir / "three"));
  std::string one = Read(dir / "one");
  ASSERT_FALSE(one.empty());
  EXPECT_EQ(one, Read(dir / "two"));
  EXPECT_EQ(one, Read(dir / "three"));
  EXPECT_EQ(rt::bundles::FileMd5(dir / "one"), engine::Md5HexLower(one));
  // The archive also holds the 5000 bytes of m.mp3 and is still smaller than the text alone.
  EXPECT_LT(one.size(), big.size());  // text is deflated
}

TEST(BundlePack, UnsafeOrDuplicateNamesFailAndWriteNothing) {
  tessaro::test::TempDir dir;
  // Parent steps, an absolute path, a drive letter, a missing name and a folder name ending in a
  // slash are all refused.
  const std::vector<std::string> bad = {
      "../evil.txt", "Assets/../../evil.txt", "/etc/evil", "C:/evil.txt", "", "Assets/folder/"};
  for (const std::string& name : bad) {
    SCOPED_TRACE(name);
    std::string error;
    // The good entry comes first, so a packer that wrote entries as it checked them would leave a
    // file behind.
    EXPECT_FALSE(PackEntries({{"ok.txt", "x"}, {name, "evil"}}, dir / "out", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(dir / "out"));
  }
  std::string error;
  EXPECT_FALSE(PackEntries({{"a.txt", "1"}, {"a.txt", "2"}}, dir / "out", &error));
  EXPECT_NE(error.find("twice"), std::string::npos);
  EXPECT_FALSE(PackFolder(dir / "missing", "Assets/", dir / "out", &error));
}

}  // namespace
