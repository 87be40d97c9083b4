// tools/assetgen/dev_settings.h: the development deployment settings of the data tree,
// "StreamingAssets/settings.json": a signing key and an ad app key generated at random the first
// time and kept from then on, so the game and the local server of one build agree and no key
// is ever written into the source.
#pragma once

#include <string>

namespace assetgen {

// Writes <out>/StreamingAssets/settings.json unless it already holds valid keys. Throws on a
// write failure.
void WriteDevelopmentSettings(const std::string& outDir);

}  // namespace assetgen
