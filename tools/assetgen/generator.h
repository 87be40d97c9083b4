// tools/assetgen/generator.h: writes the whole data tree from the source assets.
//
//   <out>/Resources/Target/<category>/<name>.json   piece templates
//   <out>/Resources/Meshes/<name>.glb                 piece meshes (texture embedded)
//   <out>/Resources/Textures/...                      textures (PNG)
//   <out>/Resources/UI/..., Fonts/..., Effect/..., Scenes/...
//   <out>/Resources/Languages/<L>/<L>.json            language tables from assets/languages
//   <out>/StreamingAssets/AssetBundle/Android/...     bundles and their manifest
//   <out>/Icons/tessaro-<size>.png                    the application icon (48, 128, 256 px)
//   <out>/StreamingAssets/settings.json               development keys (made once, then kept)
//
// Files kept by hand under <source>/Resources/ are copied to <out>/Resources/ as they are,
// after the generated ones: a hand-made file (a panel template, a modelled mesh) of the same
// path replaces the generated one.
//
// The output depends only on the inputs: two runs give identical bytes (the development keys,
// random when first made, are kept by later runs).
#pragma once

#include <string>
#include <vector>

namespace assetgen {

struct GenOptions {
  std::string sourceDir;  // the repository's assets/ folder
  std::string outDir;     // the data tree
  int threads = 0;        // 0: a sensible default for the machine
};

// Returns the failures (empty when everything was written).
std::vector<std::string> Generate(const GenOptions& opt);

}  // namespace assetgen
