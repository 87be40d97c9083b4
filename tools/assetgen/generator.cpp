#include "tools/assetgen/generator.h"

#include <exception>

#include "tools/assetgen/catalogue.h"
#include "tools/assetgen/files.h"
#include "tools/assetgen/gltf_io.h"
#include "tools/assetgen/piece.h"
#include "tools/assetgen/work_queue.h"

namespace assetgen {

std::vector<std::string> Generate(const GenOptions& opt) {
  std::vector<CatalogueEntry> entries;
  try {
    entries = LoadCatalogue(opt.sourceDir + "/catalogue.csv");
  } catch (const std::exception& ex) {
    return {ex.what()};
  }
  const std::string res = opt.outDir + "/Resources/";
  std::vector<Job> jobs;
  for (const CatalogueEntry& e : entries)
    jobs.push_back([&res, &e](const Fonts& fonts) {
      Piece p = BuildPiece(e, fonts);
      std::string png = EncodePng(p.texture);
      WriteFileIfChanged(res + TexturePath(e), png);
      WriteFileIfChanged(res + MeshPath(e), EncodeGlb(p.mesh, png, e.name));
      WriteFileIfChanged(res + TemplatePath(e) + ".json", PieceTemplate(p).dump(1) + "\n");
    });
  return RunJobs(jobs, opt.threads > 0 ? opt.threads : DefaultThreads());
}

}  // namespace assetgen
