// tools/assetgen/mp3.h: MP3 encoding through LAME (constant bit rate, with the LAME tag that
// tells decoders the encoder delay and padding, so clips keep their exact length and music
// loops without a gap).
#pragma once

#include <string>

#include "tools/assetgen/synth.h"

namespace assetgen {

// Throws std::runtime_error when the encoder fails.
std::string EncodeMp3(const Pcm& pcm, int kbps = 128);

}  // namespace assetgen
