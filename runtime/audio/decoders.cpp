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

namespace {

// libmpg123 reads the bytes through these, so that it can seek and count the frames first.
struct Mp3Bytes {
  std::string_view bytes;
  size_t at = 0;
};
mpg123_ssize_t Mp3Read(void* source, void* out, size_t count) {
  auto* r = static_cast<Mp3Bytes*>(source);
  size_t n = std::min(count, r->bytes.size() - r->at);
  std::memcpy(out, r->bytes.data() + r->at, n);
  r->at += n;
  return mpg123_ssize_t(n);
}
off_t Mp3Seek(void* source, off_t offset, int whence) {
  auto* r = static_cast<Mp3Bytes*>(source);
  off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(r->at) : off_t(r->bytes.size());
  off_t to = base + offset;
  if (to < 0 || to > off_t(r->bytes.size())) return -1;
  r->at = size_t(to);
  return to;
}

// An MP3 opened for reading: its format and exact length are known before any sample is
// decoded (the frame index comes from a scan of the frame headers).
class Mp3File {
 public:
  explicit Mp3File(std::string_view bytes) : source_{bytes} {
    static std::once_flag init;
    std::call_once(init, [] { mpg123_init(); });
    int err = MPG123_OK;
    mh_ = mpg123_new(nullptr, &err);
    if (!mh_) {
      info_.error = std::string("mp3 decoder: ") + mpg123_plain_strerror(err);
      return;
    }
    mpg123_param(mh_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Keep the file's own rate and channels, always as 16-bit samples.
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    mpg123_format_none(mh_);
    for (size_t i = 0; i < rateCount; ++i)
      mpg123_format(mh_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_replace_reader_handle(mh_, Mp3Read, Mp3Seek, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh_, &source_) != MPG123_OK ||
        mpg123_getformat(mh_, &rate, &channels, &encoding) != MPG123_OK) {
      info_.error = std::string("mp3: ") + mpg123_strerror(mh_);
      return;
    }
    if (channels <= 0 || rate <= 0) {
      info_.error = "mp3: no audio frames";
      return;
    }
    if (mpg123_scan(mh_) != MPG123_OK) {
      info_.error = std::string("mp3: ") + mpg123_strerror(mh_);
      return;
    }
    off_t frames = mpg123_length(mh_);
    if (frames <= 0) {
      info_.error = "mp3: no audio frames";
      return;
    }
    if (double(frames) / double(rate) > kMaxSoundSeconds) {
      info_.error = "mp3: longer than " + std::to_string(kMaxSoundSeconds) + " seconds";
      return;
    }
    info_.frequency = int(rate);
    info_.channels = channels;
    info_.frames = int64_t(frames);
  }
  ~Mp3File() {
    if (mh_) mpg123_delete(mh_);
  }
  Mp3File(const Mp3File&) = delete;
  Mp3File& operator=(const Mp3File&) = delete;

  const SoundInfo& info() const { return info_; }

  Pcm DecodeAll() {
    if (!info_.error.empty()) return Failed(info_.error);
    Pcm pcm;
    pcm.frequency = info_.frequency;
    pcm.channels = info_.channels;
    const size_t total = size_t(info_.frames) * size_t(info_.channels);
    pcm.samples.resize(total);
    size_t filled = 0;
    for (;;) {
      size_t done = 0;
      auto* out = reinterpret_cast<unsigned char*>(pcm.samples.data() + filled);
      int ret = mpg123_read(mh_, out, (total - filled) * sizeof(int16_t), &done);
      filled += done / sizeof(int16_t);
      if (ret == MPG123_NEW_FORMAT) {
        long rate = 0;
        int channels = 0, encoding = 0;
        mpg123_getformat(mh_, &rate, &channels, &encoding);
        if (rate != pcm.frequency || channels != pcm.channels)
          return Failed("mp3: the format changes inside the file");
        continue;
      }
      if (ret == MPG123_DONE || filled == total) break;
      if (ret != MPG123_OK) return Failed(std::string("mp3: ") + mpg123_strerror(mh_));
    }
    if (filled == 0) return Failed("mp3: no audio frames");
    // The frame index is what callers were told; a shorter stream ends in silence.
    return pcm;
  }

 private:
  Mp3Bytes source_;
  mpg123_handle* mh_ = nullptr;
  SoundInfo info_;
};

}  // namespace

SoundInfo ProbeMp3(std::string_view bytes) { return Mp3File(bytes).info(); }

Pcm DecodeMp3(std::string_view bytes) { return Mp3File(bytes).DecodeAll(); }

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

namespace {
// Opens the stream and reads its format and length from the headers and the last page; the
// caller clears `vf` when this returns true.
bool OpenOgg(MemoryReader& reader, OggVorbis_File& vf, SoundInfo& info) {
  ov_callbacks io{OggRead, OggSeek, nullptr, OggTell};
  if (ov_open_callbacks(&reader, &vf, nullptr, 0, io) != 0) {
    info.error = "ogg: not a readable Vorbis stream";
    return false;
  }
  vorbis_info* vi = ov_info(&vf, -1);
  ogg_int64_t frames = ov_pcm_total(&vf, -1);
  if (!vi || vi->channels <= 0 || vi->channels > 8 || vi->rate <= 0)
    info.error = "ogg: no audio stream";
  else if (frames < 0 || double(frames) / double(vi->rate) > kMaxSoundSeconds)
    info.error =
        "ogg: longer than " + std::to_string(kMaxSoundSeconds) + " seconds (or of unknown length)";
  else if (frames == 0)
    info.error = "ogg: no audio frames";
  else {
    info.frequency = int(vi->rate);
    info.channels = vi->channels;
    info.frames = int64_t(frames);
  }
  return true;
}
}  // namespace

SoundInfo ProbeOgg(std::string_view bytes) {
  MemoryReader reader{bytes};
  OggVorbis_File vf;
  SoundInfo info;
  if (OpenOgg(reader, vf, info)) ov_clear(&vf);
  return info;
}

Pcm DecodeOgg(std::string_view bytes) {
  MemoryReader reader{bytes};
  OggVorbis_File vf;
  SoundInfo info;
  if (!OpenOgg(reader, vf, info)) return Failed(info.error);
  struct Closer {
    OggVorbis_File* f;
    ~Closer() { ov_clear(f); }
  } closer{&vf};
  if (!info.error.empty()) return Failed(info.error);
  Pcm pcm;
  pcm.frequency = info.frequency;
  pcm.channels = info.channels;
  const size_t cap = size_t(info.frames) * size_t(info.channels);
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
