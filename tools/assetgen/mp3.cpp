/*
 * Turns mono float samples into a complete MP3 in memory. The encoder is configured, fed in chunks
 * and flushed, and only then asked for its tag, which overwrites the start of the output.
 */
#include "tools/assetgen/mp3.h"

#include <lame/lame.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace assetgen {

std::string EncodeMp3(const Pcm& pcm, int kbps) {
  // The deleter closes the encoder on every way out, including the throws below.
  std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
  if (!lame) throw std::runtime_error("mp3: LAME did not start");
  lame_set_in_samplerate(lame.get(), kSampleRate);
  lame_set_out_samplerate(lame.get(), kSampleRate);
  lame_set_num_channels(lame.get(), 1);
  lame_set_mode(lame.get(), MONO);
  lame_set_brate(lame.get(), kbps);
  lame_set_quality(lame.get(), 2);
  lame_set_bWriteVbrTag(lame.get(), 1);
  if (lame_init_params(lame.get()) < 0) throw std::runtime_error("mp3: bad encoder settings");

  std::vector<short> in(pcm.samples.size());
  // Clamping first keeps loud samples within a short: 1.5 becomes 32767 and -1.5 becomes -32767.
  for (size_t i = 0; i < in.size(); ++i)
    in[i] = short(std::clamp(pcm.samples[i], -1.0f, 1.0f) * 32767.0f);
  // LAME's worst case for one call is 1.25 bytes per sample plus 7200. Sizing for the whole clip
  // covers any chunk, and the constants leave room for the flush and the tag even when the clip is
  // empty.
  std::vector<unsigned char> buf(in.size() * 5 / 4 + 7200 + 16384);
  std::string out;
  const size_t chunk = 8192;
  for (size_t off = 0; off < in.size(); off += chunk) {
    int n = int(std::min(chunk, in.size() - off));
    int got =
        lame_encode_buffer(lame.get(), in.data() + off, nullptr, n, buf.data(), int(buf.size()));
    if (got < 0) throw std::runtime_error("mp3: encoding failed");
    out.append(reinterpret_cast<char*>(buf.data()), size_t(got));
  }
  // LAME holds samples back between calls; without the flush the end of the clip would be lost.
  int got = lame_encode_flush(lame.get(), buf.data(), int(buf.size()));
  if (got < 0) throw std::runtime_error("mp3: flushing failed");
  out.append(reinterpret_cast<char*>(buf.data()), size_t(got));
  // The first frame was kept free for the tag; fill it in now that the lengths are known.
  size_t tagSize = lame_get_lametag_frame(lame.get(), buf.data(), buf.size());
  if (tagSize > 0 && tagSize <= out.size())
    out.replace(0, tagSize, reinterpret_cast<char*>(buf.data()), tagSize);
  return out;
}

}  // namespace assetgen
