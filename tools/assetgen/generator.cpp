/*
 * Builds the data tree in two phases. Generate loads the catalogue, queues jobs that each write
 * their own files or fill one sound slot, and hands them to RunJobs. The serial phase then writes
 * languages and hand-kept files, and packs the bundles from the sound slots and the configuration
 * tables. The jobs hold references to Generate's locals, so those must stay in place until RunJobs
 * is done. Failures come back as strings: a bad catalogue or a failed job ends the run before the
 * serial phase, and an exception within that phase ends it with one message.
 */
#include "tools/assetgen/generator.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <mutex>

#include "runtime/bundles/bundle_pack.h"
#include "tools/assetgen/catalogue.h"
#include "tools/assetgen/config_tables.h"
#include "tools/assetgen/dev_settings.h"
#include "tools/assetgen/effect.h"
#include "tools/assetgen/files.h"
#include "tools/assetgen/fonts.h"
#include "tools/assetgen/gltf_io.h"
#include "tools/assetgen/icons.h"
#include "tools/assetgen/languages.h"
#include "tools/assetgen/mp3.h"
#include "tools/assetgen/piece.h"
#include "tools/assetgen/scenes.h"
#include "tools/assetgen/sounds.h"
#include "tools/assetgen/ui_art.h"
#include "tools/assetgen/work_queue.h"

namespace assetgen {
namespace {

std::string Dump(const nlohmann::ordered_json& j) { return j.dump(1) + "\n"; }

nlohmann::ordered_json BorderJson(const std::array<int, 4>& b) { return {b[0], b[1], b[2], b[3]}; }

// Each sprite is written twice: as a PNG of its own and as a part of the atlas picture. A separate
// PNG gets a border file only when the sprite is sliced, whereas the atlas JSON records a border
// for every entry.
void WriteUi(const std::string& res, const Fonts& fonts) {
  std::vector<Sprite> sprites = MakeUiSprites(fonts);
  nlohmann::ordered_json atlasJson = {{"texture", "UI/common.png"},
                                      {"sprites", nlohmann::ordered_json::object()}};
  for (const Sprite& s : sprites) {
    WriteFileIfChanged(res + "UI/" + s.name + ".png", EncodePng(s.image));
    if (s.sliced())
      WriteFileIfChanged(res + "UI/" + s.name + ".sprite.json",
                         Dump({{"border", BorderJson(s.border)}}));
  }
  Atlas atlas = PackAtlas(sprites, 1024, 2);
  for (const AtlasEntry& e : atlas.entries)
    atlasJson["sprites"][e.name] = {{"rect", {e.x, e.y, e.w, e.h}},
                                    {"border", BorderJson(e.border)}};
  WriteFileIfChanged(res + "UI/common.png", EncodePng(atlas.image));
  WriteFileIfChanged(res + "UI/common.atlas.json", Dump(atlasJson));
}

void WriteEffect(const std::string& res) {
  // meshPath serves both as the output path below `res` and as the name stored inside the GLB.
  for (const MeshAsset& p : {EffectRing(), EffectSparkle(), EffectStar()})
    WriteFileIfChanged(res + p.meshPath, EncodeGlb(p.mesh, EncodePng(p.texture), p.meshPath));
  WriteFileIfChanged(res + "Effect/hecheng.json", Dump(EffectTemplate()));
}

void CopyFont(const std::string& res) {
  auto bytes = ReadFile(kTextFontPath);
  if (!bytes) throw std::runtime_error(std::string("cannot read font ") + kTextFontPath);
  WriteFileIfChanged(res + "Fonts/wqy-microhei.ttc", *bytes);
}

// Configuration tables: every visible file below assets/config, by its relative path, plus
// "Assets/Config/index.txt" naming them one a line (so the bundle is never an empty archive,
// which the zip library does not write).
std::vector<rt::bundles::PackEntry> ConfigEntries(const std::string& dir,
                                                  const std::vector<CatalogueEntry>& catalogue) {
  std::vector<rt::bundles::PackEntry> out;
  std::error_code ec;
  // A missing folder is no error: the bundle then holds just the catalogue and the index.
  if (std::filesystem::is_directory(dir, ec))
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir)) {
      if (!f.is_regular_file()) continue;
      std::string rel = std::filesystem::relative(f.path(), dir).generic_string();
      // Skips hidden files and whatever lies in hidden folders: the first character catches
      // ".x/a.csv", and the search for "/." catches "a/.x/b.csv".
      if (rel.empty() || rel[0] == '.' || rel.find("/.") != std::string::npos) continue;
      auto bytes = ReadFile(f.path().string());
      if (!bytes) throw std::runtime_error("cannot read " + f.path().string());
      // Only .csv files pass through CleanTable; other files are packed byte for byte.
      bool table = rel.ends_with(".csv");
      out.push_back({"Assets/Config/" + rel, table ? CleanTable(*bytes) : *bytes});
    }
  out.push_back({"Assets/Config/Catalogue.csv", CatalogueTable(catalogue)});
  // Directory iteration has no fixed order, so sorting by name keeps the bundle and its index the
  // same from run to run.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  std::string index;
  const std::string prefix = "Assets/Config/";
  // Built after the sort and before the index itself is added, so it does not list itself. The
  // prefix is cut off: "Assets/Config/Catalogue.csv" is listed as "Catalogue.csv".
  for (const auto& e : out) index += e.name.substr(prefix.size()) + "\n";
  out.push_back({"Assets/Config/index.txt", index});
  return out;
}

// Hand-kept resources (panel templates, tables, a modelled mesh) from assets/Resources,
// copied as they are after the generated files, so a hand-made file replaces a generated one
// of the same path.
void CopyHandResources(const std::string& from, const std::string& res) {
  std::error_code ec;
  if (!std::filesystem::is_directory(from, ec)) return;
  std::vector<std::string> files;
  for (const auto& f : std::filesystem::recursive_directory_iterator(from))
    if (f.is_regular_file()) {
      std::string rel = std::filesystem::relative(f.path(), from).generic_string();
      if (!rel.empty() && rel[0] != '.' && rel.find("/.") == std::string::npos)
        files.push_back(rel);
    }
  // Sorted so that the copying order, and with it the first failure reported, does not depend on
  // the file system.
  std::sort(files.begin(), files.end());
  for (const std::string& rel : files) {
    auto bytes = ReadFile(from + "/" + rel);
    if (!bytes) throw std::runtime_error("cannot read " + from + "/" + rel);
    WriteFileIfChanged(res + rel, *bytes);
  }
}

// `error` must stay a reference. Callers pass `err` in the same call that fills it, and arguments
// are evaluated in no fixed order, so a copy could be taken before the message is written.
void Check(bool ok, const std::string& what, const std::string& error) {
  if (!ok) throw std::runtime_error(what + ": " + error);
}

}  // namespace

std::vector<std::string> Generate(const GenOptions& opt) {
  std::vector<CatalogueEntry> entries;
  try {
    entries = LoadCatalogue(opt.sourceDir + "/catalogue.csv");
  } catch (const std::exception& ex) {
    return {ex.what()};
  }
  const std::string res = opt.outDir + "/Resources/";
  const std::string bundles = opt.outDir + "/StreamingAssets/AssetBundle/Android";
  // Sized before the jobs start: each job assigns its own element, and the vector never grows
  // while they run.
  std::vector<std::string> mp3(SoundList().size());

  std::vector<Job> jobs;
  // The music takes longest; start it first so it overlaps everything else.
  for (size_t i = SoundList().size(); i-- > 0;)
    jobs.push_back([&mp3, i](const Fonts&) { mp3[i] = EncodeMp3(MakeSound(SoundList()[i].file)); });
  for (const CatalogueEntry& e : entries)
    jobs.push_back([&res, &e](const Fonts& fonts) {
      Piece p = BuildPiece(e, fonts);
      // Encoded once and used twice, as the texture file and as the picture embedded in the GLB.
      std::string png = EncodePng(p.texture);
      WriteFileIfChanged(res + TexturePath(e), png);
      WriteFileIfChanged(res + MeshPath(e), EncodeGlb(p.mesh, png, e.name));
      WriteFileIfChanged(res + TemplatePath(e) + ".json", Dump(PieceTemplate(p)));
    });
  jobs.push_back([&res](const Fonts& fonts) { WriteUi(res, fonts); });
  jobs.push_back([&res](const Fonts&) { WriteEffect(res); });
  jobs.push_back([&res](const Fonts&) { CopyFont(res); });
  jobs.push_back([&opt](const Fonts& fonts) {
    for (int size : kIconSizes)
      WriteFileIfChanged(opt.outDir + "/Icons/tessaro-" + std::to_string(size) + ".png",
                         EncodePng(MakeIcon(fonts, size)));
  });
  jobs.push_back([&res](const Fonts&) {
    for (const MeshAsset& m : SceneMeshes())
      WriteFileIfChanged(res + m.meshPath, EncodeGlb(m.mesh, EncodePng(m.texture), m.meshPath));
    for (const SceneFile& s : MakeScenes())
      WriteFileIfChanged(res + "Scenes/" + s.name + ".json", Dump(s.json));
  });
  std::vector<std::string> errors = RunJobs(jobs, opt.threads > 0 ? opt.threads : DefaultThreads());
  // Stops here because a failed sound job would leave its slot empty, and the audio bundle below
  // would pack it.
  if (!errors.empty()) return errors;

  try {
    WriteLanguages(opt.sourceDir + "/languages", res);
    // Runs after WriteLanguages as well, so a hand-kept file can also replace a language table.
    CopyHandResources(opt.sourceDir + "/Resources", res);
    std::string err;
    std::vector<rt::bundles::PackEntry> audio;
    // Slot i belongs to SoundList()[i], so names and bytes match whatever order the jobs finished
    // in.
    for (size_t i = 0; i < mp3.size(); ++i)
      audio.push_back({"Assets/Audio/" + SoundList()[i].file, mp3[i]});
    Check(rt::bundles::PackEntries(audio, bundles + "/audio", &err), "bundle audio", err);
    Check(rt::bundles::PackEntries(ConfigEntries(opt.sourceDir + "/config", entries),
                                   bundles + "/config", &err),
          "bundle config", err);
    // Names the two bundles packed above; another bundle would need an entry here too.
    Check(
        rt::bundles::WriteManifestBundle(bundles, "Android", {{"audio", {}}, {"config", {}}}, &err),
        "manifest bundle", err);
    WriteDevelopmentSettings(opt.outDir);
  } catch (const std::exception& ex) {
    // The first exception skips the remaining serial steps, but files already written stay in
    // place.
    errors.push_back(ex.what());
  }
  return errors;
}

}  // namespace assetgen
