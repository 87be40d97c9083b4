// MP3 through libmpg123 (SDL_mixer's own loaders need an open device, and headless runs have
// none but still need every clip's length), WAV through SDL, OGG through stb_vorbis.
#include "runtime/audio/decoders.h"

#include <SDL2/SDL.h>
#include <mpg123.h>

#include <cstring>
#include <mutex>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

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
      if (pcm.samples.empty()) pcm.samples.reserve(bytes.size() * 6);  // about 128 kbit/s stereo
    }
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

Pcm DecodeWav(std::string_view bytes) {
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

Pcm DecodeOgg(std::string_view bytes) {
  int channels = 0, rate = 0;
  short* out = nullptr;
  int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                        int(bytes.size()), &channels, &rate, &out);
  if (frames <= 0 || channels <= 0) {
    free(out);
    return Failed("ogg: not a readable Vorbis stream");
  }
  Pcm pcm;
  pcm.frequency = rate;
  pcm.channels = channels;
  pcm.samples.assign(out, out + size_t(frames) * size_t(channels));
  free(out);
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
