#include "runtime/render/program_cache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "engine/camera.h"
#include "engine/node.h"
#include "engine/render.h"
#include "runtime/render/gl_renderer.h"
#include "runtime/render/offscreen_context.h"
#include "tests/support/engine_fixture.h"

namespace {

using rt::ProgramCache;
using tessaro::test::TempDir;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
void Spill(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
// Puts back the file's closing checksum (FNV-1a over everything before it), so a test can damage
// the contents in ways the checksum does not catch.
void Reseal(std::string& file) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i + 8 < file.size(); ++i)
    h = (h ^ static_cast<unsigned char>(file[i])) * 1099511628211ull;
  file.replace(file.size() - 8, 8, reinterpret_cast<const char*>(&h), 8);
}

const ProgramCache::Entry kLit{7, {1, 2, 3, 4, 5}};
const ProgramCache::Entry kUi{7, {9, 8}};
const uint64_t kLitKey = ProgramCache::Key("lit vertex", "lit fragment");
const uint64_t kUiKey = ProgramCache::Key("ui vertex", "ui fragment");

// A file holding the two programs above, written by driver "mesa 1".
std::string WriteTwo(const TempDir& dir) {
  ProgramCache c(dir / "programs.bin", "mesa 1");
  c.Load();
  c.Put(kLitKey, kLit);
  c.Put(kUiKey, kUi);
  EXPECT_TRUE(c.Save());
  return c.path();
}

TEST(ProgramCache, KeepsProgramsForTheSameDriverAndSources) {
  TempDir dir;
  std::string path = WriteTwo(dir);
  ProgramCache again(path, "mesa 1");
  ASSERT_TRUE(again.Load());
  const ProgramCache::Entry* lit = again.Find(kLitKey);
  ASSERT_TRUE(lit);
  EXPECT_EQ(lit->format, kLit.format);
  EXPECT_EQ(lit->bytes, kLit.bytes);
  EXPECT_FALSE(again.Find(ProgramCache::Key("lit vertex", "lit fragment, changed")));
  EXPECT_NE(ProgramCache::Key("ab", "c"), ProgramCache::Key("a", "bc"));
}

TEST(ProgramCache, AnotherDriverThrowsTheFileAway) {
  TempDir dir;
  std::string path = WriteTwo(dir);
  ProgramCache updated(path, "mesa 2");
  EXPECT_FALSE(updated.Load());
  EXPECT_FALSE(updated.Find(kLitKey));
  ASSERT_TRUE(updated.Save());  // rewritten for the new driver, without the old programs
  ProgramCache old(path, "mesa 1");
  old.Load();
  EXPECT_FALSE(old.Find(kLitKey));
}

// Programs not asked for in a run (their shaders changed) leave the file at the next save.
TEST(ProgramCache, SaveDropsProgramsNoLongerUsed) {
  TempDir dir;
  std::string path = WriteTwo(dir);
  ProgramCache run(path, "mesa 1");
  ASSERT_TRUE(run.Load());
  ASSERT_TRUE(run.Find(kLitKey));
  ASSERT_TRUE(run.Save());
  ProgramCache next(path, "mesa 1");
  ASSERT_TRUE(next.Load());
  EXPECT_TRUE(next.Find(kLitKey));
  EXPECT_FALSE(next.Find(kUiKey));
}

TEST(ProgramCache, DamagedFilesReadAsEmpty) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
  };
  const Case cases[] = {
      {"empty", [](std::string& f) { f.clear(); }},
      {"cut short", [](std::string& f) { f.resize(f.size() / 2); }},
      {"a flipped byte", [](std::string& f) { f[f.size() / 2] ^= 0x40; }},
      {"not a cache", [](std::string& f) { f = "PNG\x89 not ours at all, but long enough"; }},
      {"an entry longer than the file",
       [](std::string& f) {
         // The last entry's length field sits 4 + 2 + 8 bytes before the checksum's 8.
         uint32_t huge = 0x7fffffff;
         f.replace(f.size() - 8 - 2 - 4, 4, reinterpret_cast<const char*>(&huge), 4);
         Reseal(f);
       }},
      {"a huge entry count",
       [](std::string& f) {
         f.resize(4 + 4 + 4 + 6);  // magic, layout, driver name ("mesa 1")
         uint32_t count = 0xffffffff;
         f.append(reinterpret_cast<const char*>(&count), 4);
         f.append(8, '\0');
         Reseal(f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = WriteTwo(dir);
    std::string file = Slurp(path);
    c.damage(file);
    Spill(path, file);
    ProgramCache damaged(path, "mesa 1");
    EXPECT_FALSE(damaged.Load());
    EXPECT_FALSE(damaged.Find(kLitKey));
    EXPECT_FALSE(damaged.Find(kUiKey));
    // The next save replaces the damaged file with a sound one.
    damaged.Put(kUiKey, kUi);
    ASSERT_TRUE(damaged.Save());
    ProgramCache next(path, "mesa 1");
    EXPECT_TRUE(next.Load());
    EXPECT_TRUE(next.Find(kUiKey));
  }
}

// The renderer on a real driver: a second start takes its programs from the file, and a file the
// driver refuses (or a damaged one) only means compiling again; the frame is right either way.
class ProgramCacheRenderTest : public tessaro::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    context = rt::OffscreenContext::Create(false, error);
    engine::Node* cam = engine::Node::Create("Main Camera");
    cam->SetPosition({0, 0, -5});
    auto* camera = cam->AddBehaviour<engine::Camera>();
    camera->isMain = true;
    engine::Node* cube = engine::Node::Create("Cube");
    cube->SetLocalScale({3, 3, 3});
    cube->AddBehaviour<engine::MeshRenderer>()->color = engine::Color(0.9f, 0.05f, 0.05f);
  }
  // A renderer on the cache file; null (and the test skipped) without GL.
  std::unique_ptr<rt::GlRenderer> Start() {
    return context ? rt::GlRenderer::Create(&rt::OffscreenContext::Proc, false, error, path)
                   : nullptr;
  }
  // The middle of a frame is the red cube.
  void ExpectCube(rt::GlRenderer& r) {
    r.RenderFrame(64, 64, nullptr, false);
    engine::Image img = r.ReadFrame();
    const uint8_t* p = &img.rgba[(32 * 64 + 32) * 4];
    EXPECT_GT(p[0], 120);
    EXPECT_LT(p[1], 60);
  }
  TempDir dir;
  std::string path = dir / "gl-programs.bin";
  std::string error;
  std::unique_ptr<rt::OffscreenContext> context;
};

TEST_F(ProgramCacheRenderTest, SecondStartTakesItsProgramsFromTheFile) {
  auto first = Start();
  if (!first) GTEST_SKIP() << "no GL: " << error;
  EXPECT_EQ(first->programsFromCache(), 0);
  // Compiled from source, the programs keep no shader objects (nor their compiler's output).
  EXPECT_EQ(first->attachedShaders(), 0);
  ExpectCube(*first);
  first.reset();
  if (Slurp(path).empty()) GTEST_SKIP() << "this driver offers no program binaries";
  auto second = Start();
  ASSERT_TRUE(second) << error;
  EXPECT_GT(second->programsFromCache(), 0);
  ExpectCube(*second);
}

TEST_F(ProgramCacheRenderTest, RefusedOrDamagedFileMeansCompilingAgain) {
  auto first = Start();
  if (!first) GTEST_SKIP() << "no GL: " << error;
  first.reset();
  const std::string good = Slurp(path);
  if (good.empty()) GTEST_SKIP() << "this driver offers no program binaries";
  int kept = Start()->programsFromCache();
  ASSERT_GT(kept, 0);
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
  };
  const Case cases[] = {
      {"cut short", [](std::string& f) { f.resize(f.size() * 2 / 3); }},
      // The file is sound but the last program's binary is not: the driver refuses it.
      {"a binary the driver refuses",
       [](std::string& f) {
         for (size_t i = f.size() - 8 - 64; i + 8 < f.size(); ++i) f[i] ^= 0x5a;
         Reseal(f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = good;
    c.damage(file);
    Spill(path, file);
    auto r = Start();
    ASSERT_TRUE(r) << error;
    EXPECT_LT(r->programsFromCache(), kept);
    ExpectCube(*r);
    r.reset();
    auto after = Start();  // the file was written anew
    ASSERT_TRUE(after) << error;
    EXPECT_EQ(after->programsFromCache(), kept);
  }
}

}  // namespace
