/*
 * Builds test sounds in memory: a sine tone as 16-bit samples, and encoders that turn such samples
 * into WAV, MP3 or Ogg Vorbis bytes. The samples are interleaved, one value per channel for each
 * frame, and the encoders must be given the same rate and channel count the tone was made with.
 * Nothing is kept between calls, and each result is returned as a string holding a complete file.
 */
#include "tests/runtime/audio/sound_fixture.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace tessaro::test {

std::vector<int16_t> Tone(double seconds, int rate, int channels, double hz) {
  // Adding 0.5 rounds to the nearest frame, so 2.3 s at 32000 Hz gives 73600 frames even if the
  // product lands just below that.
  size_t frames = size_t(seconds * rate + 0.5);
  std::vector<int16_t> out(frames * size_t(channels));
  for (size_t f = 0; f < frames; ++f) {
    // The peak of 12000 stays well inside the 16-bit range, and all channels get the same value.
    auto v = int16_t(std::sin(2 * M_PI * hz * double(f) / rate) * 12000);
    for (int c = 0; c < channels; ++c) out[f * size_t(channels) + size_t(c)] = v;
  }
  return out;
}

std::string EncodeWav(const std::vector<int16_t>& samples, int rate, int channels) {
  // Both helpers append the bytes as they lie in memory. WAV fields are little-endian, so this
  // relies on a little-endian host.
  auto u32 = [](std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); };
  uint32_t dataBytes = uint32_t(samples.size() * 2);
  std::string s = "RIFF";
  // The RIFF size leaves out its own 8 bytes, so 36 covers "WAVE" (4), the format chunk (24) and
  // the data chunk's header (8). For 800 mono samples that is 36 + 1600 = 1636.
  u32(s, 36 + dataBytes);
  s += "WAVEfmt ";
  u32(s, 16);
  u16(s, 1);
  u16(s, uint16_t(channels));
  u32(s, uint32_t(rate));
  // Bytes per second, then bytes per frame: 8000 Hz stereo gives 32000 and 4.
  u32(s, uint32_t(rate * channels * 2));
  u16(s, uint16_t(channels * 2));
  u16(s, 16);
  s += "data";
  u32(s, dataBytes);
  s.append(reinterpret_cast<const char*>(samples.data()), dataBytes);
  return s;
}

std::string EncodeMp3(const std::vector<int16_t>& samples, int rate, int channels, int kbps) {
  lame_global_flags* lame = lame_init();
  lame_set_in_samplerate(lame, rate);
  // Without a fixed output rate LAME may pick a lower one to suit the bitrate, and the clip's
  // frequency would no longer match.
  lame_set_out_samplerate(lame, rate);
  lame_set_num_channels(lame, channels);
  lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
  lame_set_brate(lame, kbps);
  lame_set_quality(lame, 7);
  lame_set_bWriteVbrTag(lame, 1);  // the info tag tells decoders the exact length
  if (lame_init_params(lame) < 0) {
    lame_close(lame);
    throw std::runtime_error("lame_init_params failed");
  }
  int frames = int(samples.size() / size_t(channels));
  // LAME's worst case for one encode call is 1.25 times the frames plus 7200 bytes. The rest is
  // room for the flush, which writes into the same buffer.
  std::vector<unsigned char> out(size_t(1.25 * frames + 7200) + 16384);
  // The interleaved call reads left and right pairs, so mono input needs the other call, with the
  // same samples passed for both sides.
  int n = channels == 1 ? lame_encode_buffer(lame, samples.data(), samples.data(), frames,
                                             out.data(), int(out.size()))
                        : lame_encode_buffer_interleaved(lame, const_cast<short*>(samples.data()),
                                                         frames, out.data(), int(out.size()));
  if (n < 0) throw std::runtime_error("lame_encode_buffer failed");
  int tail = lame_encode_flush(lame, out.data() + n, int(out.size()) - n);
  std::string mp3(reinterpret_cast<const char*>(out.data()), size_t(n + std::max(tail, 0)));
  // Put the info tag (written last by LAME) over the first frame, where decoders look for it.
  std::vector<unsigned char> tag(4096);
  // The tag holds totals that are known only after the flush, so it has to be fetched here and
  // before lame_close.
  size_t tagBytes = lame_get_lametag_frame(lame, tag.data(), tag.size());
  if (tagBytes > 0 && tagBytes <= mp3.size()) std::memcpy(mp3.data(), tag.data(), tagBytes);
  lame_close(lame);
  return mp3;
}

std::string EncodeOgg(const std::vector<int16_t>& samples, int rate, int channels) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, 0.3f) != 0)
    throw std::runtime_error("vorbis_encode_init_vbr failed");
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);
  std::string out;
  ogg_page page;
  // Copies whichever page was filled last, so it must run before the next flush or pageout call
  // reuses the page.
  auto append = [&] {
    out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
  };
  ogg_packet header, commentHeader, codeHeader;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  // Vorbis needs its three headers in this order. The flush that follows closes their last page,
  // so that audio begins on a new one.
  ogg_stream_packetin(&stream, &codeHeader);
  while (ogg_stream_flush(&stream, &page)) append();

  // Moves every block that is ready through analysis and into pages. Pageout gives out a page once
  // enough data has gathered, so a remainder can stay in the stream until the final flush.
  auto drain = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) append();
      }
    }
  };
  const int frames = int(samples.size() / size_t(channels));
  // Feeds at most 4096 frames at a time: 11025 frames go in as 4096, 4096 and 2833.
  for (int start = 0; start < frames; start += 4096) {
    int n = std::min(4096, frames - start);
    // The encoder wants a separate float array per channel, so the loops split the interleaved
    // samples and scale them to between -1 and 1.
    float** buffer = vorbis_analysis_buffer(&dsp, n);
    for (int f = 0; f < n; ++f)
      for (int c = 0; c < channels; ++c)
        buffer[c][f] = float(samples[size_t(start + f) * size_t(channels) + size_t(c)]) / 32768.f;
    vorbis_analysis_wrote(&dsp, n);
    drain();
  }
  // Zero frames tells the encoder that the input is over. The drain after it then yields the last
  // blocks, with the end of the stream marked.
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page)) append();
  ogg_stream_clear(&stream);
  // Cleared in the reverse order of setup, as the block refers to the analysis state and that
  // state to the info.
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace tessaro::test
