#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/audio.h"
#include "runtime/audio/decoders.h"
#include "tests/runtime/audio/sound_fixture.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::AudioClip;
using tessaro::test::EncodeMp3;
using tessaro::test::EncodeWav;
using tessaro::test::Tone;

// The length is read from the frame headers before anything is decoded, and decoding later
// gives exactly that many frames, with the tone in them.
TEST(AudioClip, CompressedClipsKnowTheirLengthAndDecodeWhenFirstRead) {
  struct Case {
    const char* name;
    double seconds;
    int rate, channels, kbps;
  };
  const Case cases[] = {{"tone.mp3", 1.0, 44100, 2, 128},
                        {"short.mp3", 0.25, 22050, 1, 64},
                        {"odd.mp3", 2.3, 32000, 2, 96},
                        {"tone.ogg", 1.5, 44100, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto tone = Tone(c.seconds, c.rate, c.channels);
    bool ogg = std::string(c.name).ends_with(".ogg");
    auto clip = AudioClip::Decode(ogg ? tessaro::test::EncodeOgg(tone, c.rate, c.channels)
                                      : EncodeMp3(tone, c.rate, c.channels, c.kbps),
                                  c.name);
    ASSERT_TRUE(clip);
    EXPECT_FALSE(clip->decoded());
    EXPECT_EQ(clip->frequency(), c.rate);
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->name(), c.name);
    // MP3: the encoder's delay and padding are taken off, so the length is the tone's to a few
    // ms; Ogg pages carry the exact sample count.
    EXPECT_NEAR(clip->length(), c.seconds, ogg ? 0.001 : 0.005);
    const int64_t frames = clip->frames();

    const auto& samples = clip->samples();
    EXPECT_TRUE(clip->decoded());
    EXPECT_EQ(clip->frames(), frames);
    ASSERT_EQ(int64_t(samples.size()), frames * c.channels);
    // The decoder's own count matches the one read from the headers: nothing padded or cut.
    auto direct = ogg ? rt::audio::DecodeOgg(tessaro::test::EncodeOgg(tone, c.rate, c.channels))
                      : rt::audio::DecodeMp3(EncodeMp3(tone, c.rate, c.channels, c.kbps));
    ASSERT_TRUE(direct.error.empty()) << direct.error;
    EXPECT_EQ(direct.samples.size(), samples.size());
    // A tone, not silence, in the middle of the clip.
    int16_t loudest = 0;
    for (size_t i = samples.size() / 3; i < samples.size() / 3 + 400; ++i)
      loudest = std::max<int16_t>(loudest, int16_t(std::abs(samples[i])));
    EXPECT_GT(loudest, 8000);
  }
}

TEST(AudioClip, WavKeepsItsSamples) {
  auto samples = Tone(0.1, 8000, 2);
  auto clip = AudioClip::Decode(EncodeWav(samples, 8000, 2), "beep.wav");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->samples(), samples);
  EXPECT_FLOAT_EQ(clip->length(), 0.1f);
}

TEST(AudioClip, BadBytesGiveNullAndAnError) {
  std::string wav = EncodeWav(Tone(0.1, 8000, 1), 8000, 1);
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"text", "hello, this is not a sound"},
      {"mp3 sync then junk", std::string("\xFF\xFB\x90\x00", 4) + std::string(64, '\0')},
      {"wav header only", wav.substr(0, 20)},
      {"ogg magic only", "OggS\0\0\0\0"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    tessaro::test::LogCapture log;
    EXPECT_FALSE(AudioClip::Decode(bytes, "bad.mp3"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("bad.mp3"));
  }
}

// Whatever the name says, the header decides the decoder; a damaged Vorbis header is an error.
TEST(AudioClip, TheHeaderPicksTheDecoderAndDamagedHeadersAreRefused) {
  std::string ogg = tessaro::test::EncodeOgg(Tone(0.5, 22050, 1), 22050, 1);
  auto named = AudioClip::Decode(ogg, "music.mp3");
  ASSERT_TRUE(named);
  EXPECT_NEAR(named->length(), 0.5, 0.001);
  // The comment header sits in the second page, right after the 58-byte first one.
  ASSERT_GT(ogg.size(), 120u);
  for (size_t at : {size_t(58 + 30), size_t(58 + 40), size_t(58 + 60)}) {
    std::string spoilt = ogg;
    spoilt[at] = static_cast<char>(spoilt[at] ^ 0x5A);
    tessaro::test::LogCapture log;
    EXPECT_FALSE(AudioClip::Decode(spoilt, "spoilt.ogg")) << "byte " << at;
    EXPECT_TRUE(log.Contains("spoilt.ogg"));
  }
}

// Ten minutes is the longest sound taken, told before the samples are decoded.
TEST(AudioClip, SoundsOverTenMinutesAreRefused) {
  struct Row {
    const char* name;
    double seconds;
    bool decodes;
  };
  const Row rows[] = {{"ok.wav", 599, true},
                      {"long.wav", 601, false},
                      {"long.ogg", 601, false},
                      {"long.mp3", 601, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string name = r.name;
    const bool mp3 = name.ends_with(".mp3");  // the lowest rate LAME encodes is 8 kHz
    auto tone = Tone(r.seconds, mp3 ? 8000 : 4000, 1);
    std::string bytes = name.ends_with(".ogg") ? tessaro::test::EncodeOgg(tone, 4000, 1)
                        : mp3                  ? EncodeMp3(tone, 8000, 1, 8)
                                               : EncodeWav(tone, 4000, 1);
    tessaro::test::LogCapture log;
    auto clip = AudioClip::Decode(bytes, r.name);
    EXPECT_EQ(static_cast<bool>(clip), r.decodes);
    if (!r.decodes) {
      EXPECT_TRUE(log.Contains("600 seconds"));
    }
  }
}

// A chunk that claims more than the file holds is refused before the WAV reader allocates it
// (a few hundred bytes once asked for 4 GB).
TEST(AudioClip, WavChunksMustLieInsideTheFile) {
  std::string wav = EncodeWav(Tone(0.1, 8000, 1), 8000, 1);
  ASSERT_EQ(wav.substr(36, 4), "data");
  for (const char* size : {"\xfe\xff\xff\xff", "\x00\x00\x01\x00"}) {
    std::string spoilt = wav;
    spoilt.replace(40, 4, size, 4);
    tessaro::test::LogCapture log;
    EXPECT_FALSE(AudioClip::Decode(spoilt, "huge.wav"));
    EXPECT_TRUE(log.Contains("past the end of the file"));
  }
}

}  // namespace
