// assetgen: builds Tessaro's generated assets (see generator.h for the data tree it writes).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>

#include "tools/assetgen/catalogue.h"
#include "tools/assetgen/contact_sheet.h"
#include "tools/assetgen/files.h"
#include "tools/assetgen/generator.h"
#include "tools/assetgen/work_queue.h"

namespace {

const char* kHelp =
    "usage: assetgen [options]\n"
    "  --source DIR            source assets (catalogue.csv, config/, ...); default ./assets\n"
    "  --out DIR               write the data tree (Resources/, StreamingAssets/) into DIR\n"
    "  --stamp FILE            after a successful run, write FILE (for the build)\n"
    "  --contact-sheet FILE    render every catalogue object lit in a labelled grid (PNG)\n"
    "  --threads N             worker threads (default: up to 8)\n"
    "  --help                  this text\n";

}  // namespace

// Reads the options, then runs up to two jobs: the data tree if --out is given, then the contact
// sheet. Returns 2 for a bad command line, 1 for a failed run and 0 otherwise.
int main(int argc, char** argv) {
  assetgen::GenOptions opt;
  opt.sourceDir = "assets";
  std::string sheet, stamp;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the argument after the option and moves i onto it, so the loop's own ++i steps past it
    // and it is not read as an option. It exits the process itself because a lambda cannot return
    // from main.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "assetgen: %s needs a value\n%s", a.c_str(), kHelp);
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (a == "--source") {
      opt.sourceDir = value();
    } else if (a == "--out") {
      opt.outDir = value();
    } else if (a == "--stamp") {
      stamp = value();
    } else if (a == "--contact-sheet") {
      sheet = value();
    } else if (a == "--threads") {
      // Text that is not a number gives 0, which the contact sheet below turns into the default
      // count.
      opt.threads = std::atoi(value().c_str());
    } else {
      std::fprintf(stderr, "assetgen: unknown option %s\n%s", a.c_str(), kHelp);
      return 2;
    }
  }
  // The other options produce nothing by themselves, so one of these two outputs must be asked
  // for.
  if (opt.outDir.empty() && sheet.empty()) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  try {
    if (!opt.outDir.empty()) {
      auto errors = assetgen::Generate(opt);
      // Every error is printed before giving up. The early return then leaves the stamp unwritten,
      // so the build does not take a failed run for a finished one, and skips the contact sheet.
      for (const auto& e : errors) std::fprintf(stderr, "assetgen: %s\n", e.c_str());
      if (!errors.empty()) return 1;
      // Always rewritten: the build compares its time with the inputs'.
      if (!stamp.empty()) {
        std::ofstream(stamp, std::ios::trunc) << "done\n";
      }
    }
    // Works from the source catalogue rather than the generated tree, so it needs no --out.
    if (!sheet.empty()) {
      auto entries = assetgen::LoadCatalogue(opt.sourceDir + "/catalogue.csv");
      int threads = opt.threads > 0 ? opt.threads : assetgen::DefaultThreads();
      auto cells = assetgen::RenderCatalogue(entries, threads);
      // Look-alike pairs are warnings only and leave the exit code at 0. Their a and b index
      // entries, so cells must keep the order of entries.
      auto close = assetgen::ClosePairs(cells);
      for (const auto& pair : close)
        std::fprintf(stderr, "assetgen: %s and %s look alike at tray size (%.1f)\n",
                     entries[pair.a].name.c_str(), entries[pair.b].name.c_str(), pair.distance);
      assetgen::WriteFileIfChanged(
          sheet, assetgen::EncodePng(assetgen::ContactSheet(entries, cells, close)));
    }
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "assetgen: %s\n", ex.what());
    return 1;
  }
  return 0;
}
