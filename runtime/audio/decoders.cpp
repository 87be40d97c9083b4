// MP3 through libmpg123 (SDL_mixer's own loaders need an open device, and headless runs have
// none but still need every clip's length), WAV through SDL, OGG through libvorbisfile.
// The format is told by the file's own header, never by its name, and no sound longer than
// kMaxSoundSeconds is decoded: a small file may claim hours of samples.
#include "runtime/audio/decoders.h"

#include <SDL2/SDL.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace rt::audio {

namespace {

bool StartsWith(std::string_view bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && bytes.substr(0, magic.size()) == magic;
}

Pcm Failed(std::string why) {
  Pcm p;
  p.error = std::move(why);
  return p;
}

}  // namespace

SoundFormat DetectFormat(std::string_view bytes) {
  if (StartsWith(bytes, "RIFF") && bytes.size() >= 12 && bytes.substr(8, 4) == "WAVE")
    return SoundFormat::Wav;
  if (StartsWith(bytes, "OggS")) return SoundFormat::Ogg;
  if (StartsWith(bytes, "ID3")) return SoundFormat::Mp3;
  // An MPEG audio frame header: 11 sync bits.
  if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && (uint8_t(bytes[1]) & 0xE0) == 0xE0)
    return SoundFormat::Mp3;
  return SoundFormat::Unknown;
}

Pcm DecodeMp3(std::string_view bytes) {
  static std::once_flag init;
  std::call_once(init, [] { mpg123_init(); });
  int err = MPG123_OK;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (!mh) return Failed(std::string("mp3 decoder: ") + mpg123_plain_strerror(err));
  struct Closer {
    mpg123_handle* h;
    ~Closer() { mpg123_delete(h); }
  } closer{mh};
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Keep the file's own rate and channels, always as 16-bit samples.
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  mpg123_format_none(mh);
  for (size_t i = 0; i < rateCount; ++i)
    mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open_feed(mh) != MPG123_OK ||
      mpg123_feed(mh, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) !=
          MPG123_OK)
    return Failed(std::string("mp3: ") + mpg123_strerror(mh));

  Pcm pcm;
  size_t limit = 0;  // samples, known with the format
  std::vector<unsigned char> chunk(1 << 16);
  for (;;) {
    size_t done = 0;
    int ret = mpg123_read(mh, chunk.data(), chunk.size(), &done);
    if (ret == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      mpg123_getformat(mh, &rate, &channels, &encoding);
      if (pcm.frequency != 0 && (pcm.frequency != rate || pcm.channels != channels))
        return Failed("mp3: the format changes inside the file");
      pcm.frequency = int(rate);
      pcm.channels = channels;
      limit = size_t(kMaxSoundSeconds) * size_t(rate) * size_t(channels);
      // About 128 kbit/s stereo, and never more than the longest sound we take.
      if (pcm.samples.empty()) pcm.samples.reserve(std::min(bytes.size() * 6, limit));
    }
    if (pcm.samples.size() + done / sizeof(int16_t) > limit)
      return Failed("mp3: longer than " + std::to_string(kMaxSoundSeconds) + " seconds");
    if (size_t count = done / sizeof(int16_t); count > 0) {
      size_t old = pcm.samples.size();
      pcm.samples.resize(old + count);
      std::memcpy(pcm.samples.data() + old, chunk.data(), count * sizeof(int16_t));
    }
    if (ret == MPG123_NEED_MORE || ret == MPG123_DONE) break;
    if (ret != MPG123_OK && ret != MPG123_NEW_FORMAT)
      return Failed(std::string("mp3: ") + mpg123_strerror(mh));
  }
  if (pcm.channels <= 0 || pcm.samples.empty()) return Failed("mp3: no audio frames");
  pcm.samples.resize(pcm.samples.size() - pcm.samples.size() % size_t(pcm.channels));
  return pcm;
}

namespace {
uint32_t Le32(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
         uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
// The chunks of a RIFF file must lie inside it: SDL takes a chunk's stated size and allocates
// that much before it reads, so a 600-byte file could ask for 4 GB.
bool ChunksInside(std::string_view bytes) {
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    uint64_t size = Le32(bytes, at + 4);
    if (size > bytes.size() - at - 8) return false;
    at += 8 + size + (size & 1);
  }
  return true;
}
}  // namespace

Pcm DecodeWav(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.size() > size_t(INT32_MAX) || !ChunksInside(bytes))
    return Failed("wav: a chunk runs past the end of the file");
  SDL_AudioSpec spec;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length))
    return Failed(std::string("wav: ") + SDL_GetError());
  if (length == 0 || spec.channels == 0) {
    SDL_FreeWAV(buffer);
    return Failed("wav: no samples");
  }
  const double seconds =
      double(length) / (double(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels * spec.freq);
  if (spec.freq <= 0 || !(seconds <= kMaxSoundSeconds)) {
    SDL_FreeWAV(buffer);
    return Failed("wav: longer than " + std::to_string(kMaxSoundSeconds) + " seconds");
  }
  Pcm pcm;
  pcm.frequency = spec.freq;
  pcm.channels = spec.channels;
  SDL_AudioCVT cvt;
  int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                                spec.channels, spec.freq);
  if (built < 0) {
    SDL_FreeWAV(buffer);
    return Failed(std::string("wav: ") + SDL_GetError());
  }
  std::vector<Uint8> work(size_t(length) * size_t(cvt.len_mult > 0 ? cvt.len_mult : 1));
  std::memcpy(work.data(), buffer, length);
  SDL_FreeWAV(buffer);
  cvt.buf = work.data();
  cvt.len = int(length);
  if (built == 1 && SDL_ConvertAudio(&cvt) < 0)
    return Failed(std::string("wav: ") + SDL_GetError());
  size_t outBytes = built == 1 ? size_t(cvt.len_cvt) : size_t(length);
  pcm.samples.resize(outBytes / sizeof(int16_t));
  if (pcm.samples.empty()) return Failed("wav: no samples");
  std::memcpy(pcm.samples.data(), work.data(), pcm.samples.size() * sizeof(int16_t));
  return pcm;
}

namespace {
// libvorbisfile reads from memory through these.
struct MemoryReader {
  std::string_view bytes;
  size_t at = 0;
};
size_t OggRead(void* out, size_t size, size_t count, void* source) {
  auto* r = static_cast<MemoryReader*>(source);
  if (size == 0) return 0;
  size_t n = std::min(count, (r->bytes.size() - r->at) / size);
  std::memcpy(out, r->bytes.data() + r->at, n * size);
  r->at += n * size;
  return n;
}
int OggSeek(void* source, ogg_int64_t offset, int whence) {
  auto* r = static_cast<MemoryReader*>(source);
  ogg_int64_t base = whence == SEEK_SET   ? 0
                     : whence == SEEK_CUR ? ogg_int64_t(r->at)
                                          : ogg_int64_t(r->bytes.size());
  ogg_int64_t to = base + offset;
  if (to < 0 || to > ogg_int64_t(r->bytes.size())) return -1;
  r->at = size_t(to);
  return 0;
}
long OggTell(void* source) { return long(static_cast<MemoryReader*>(source)->at); }
}  // namespace

Pcm DecodeOgg(std::string_view bytes) {
  MemoryReader reader{bytes};
  OggVorbis_File vf;
  ov_callbacks io{OggRead, OggSeek, nullptr, OggTell};
  if (ov_open_callbacks(&reader, &vf, nullptr, 0, io) != 0)
    return Failed("ogg: not a readable Vorbis stream");
  struct Closer {
    OggVorbis_File* f;
    ~Closer() { ov_clear(f); }
  } closer{&vf};
  vorbis_info* info = ov_info(&vf, -1);
  if (!info || info->channels <= 0 || info->channels > 8 || info->rate <= 0)
    return Failed("ogg: no audio stream");
  // The length from the stream's last page, before anything is decoded.
  ogg_int64_t frames = ov_pcm_total(&vf, -1);
  if (frames < 0 || double(frames) / double(info->rate) > kMaxSoundSeconds)
    return Failed("ogg: longer than " + std::to_string(kMaxSoundSeconds) +
                  " seconds (or of unknown length)");
  Pcm pcm;
  pcm.frequency = int(info->rate);
  pcm.channels = info->channels;
  const size_t cap = size_t(frames) * size_t(info->channels);
  pcm.samples.reserve(cap);
  std::vector<char> chunk(1 << 15);
  for (;;) {
    int section = 0;
    long got = ov_read(&vf, chunk.data(), int(chunk.size()), 0, 2, 1, &section);
    if (got == OV_HOLE) continue;  // a gap in the stream: carry on after it
    if (got < 0) return Failed("ogg: the stream is damaged");
    if (got == 0) break;
    vorbis_info* now = ov_info(&vf, section);
    if (!now || now->channels != pcm.channels || now->rate != pcm.frequency)
      return Failed("ogg: the format changes inside the file");
    size_t count = size_t(got) / sizeof(int16_t);
    if (pcm.samples.size() + count > cap) count = cap - pcm.samples.size();
    if (count == 0) break;  // more samples than the stream's stated length: keep what it said
    size_t old = pcm.samples.size();
    pcm.samples.resize(old + count);
    std::memcpy(pcm.samples.data() + old, chunk.data(), count * sizeof(int16_t));
    if (pcm.samples.size() >= cap) break;
  }
  pcm.samples.resize(pcm.samples.size() - pcm.samples.size() % size_t(pcm.channels));
  if (pcm.samples.empty()) return Failed("ogg: no audio frames");
  return pcm;
}

Pcm DecodeSound(std::string_view bytes) {
  switch (DetectFormat(bytes)) {
    case SoundFormat::Mp3:
      return DecodeMp3(bytes);
    case SoundFormat::Wav:
      return DecodeWav(bytes);
    case SoundFormat::Ogg:
      return DecodeOgg(bytes);
    case SoundFormat::Unknown:
      break;
  }
  return Failed("not an MP3, WAV or OGG sound");
}

}  // namespace rt::audio
