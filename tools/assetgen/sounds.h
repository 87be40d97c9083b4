// tools/assetgen/sounds.h: the game's sound effects and music, synthesised.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/synth.h"

namespace assetgen {

struct SoundSpec {
  std::string file;  // name in the bundle "audio" under "Assets/Audio/"
  double seconds;    // length of the synthesised clip
  bool loops;        // music that repeats without a seam
};

// Every sound, in a fixed order.
const std::vector<SoundSpec>& SoundList();
// The clip of one entry of SoundList(); throws std::invalid_argument for an unknown file.
Pcm MakeSound(const std::string& file);

}  // namespace assetgen
