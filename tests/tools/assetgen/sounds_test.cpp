// Every sound encodes, decodes to the length it was made with, stays clear of clipping, and
// the music loops without a jump.
#include "tools/assetgen/sounds.h"

#include <gtest/gtest.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "tools/assetgen/mp3.h"

namespace assetgen {

// Test names and messages show the file, not the bytes of the record.
void PrintTo(const SoundSpec& s, std::ostream* os) { *os << s.file; }

namespace {

struct Decoded {
  long rate = 0;
  int channels = 0;
  std::vector<float> samples;
};

Decoded DecodeMp3(const std::string& bytes) {
  Decoded out;
  mpg123_handle* h = mpg123_new(nullptr, nullptr);
  if (!h) return out;
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
  mpg123_format_none(h);
  mpg123_format(h, 44100, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  mpg123_open_feed(h);
  mpg123_feed(h, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  std::vector<unsigned char> buf(16384);
  for (;;) {
    size_t done = 0;
    int r = mpg123_read(h, buf.data(), buf.size(), &done);
    if (r == MPG123_NEW_FORMAT) {
      int enc = 0;
      mpg123_getformat(h, &out.rate, &out.channels, &enc);
    }
    const short* s = reinterpret_cast<const short*>(buf.data());
    for (size_t i = 0; i < done / 2; ++i) out.samples.push_back(s[i] / 32768.0f);
    if (r == MPG123_NEED_MORE || r == MPG123_DONE || (r != MPG123_OK && r != MPG123_NEW_FORMAT))
      break;
  }
  mpg123_delete(h);
  return out;
}

class SoundCase : public ::testing::TestWithParam<SoundSpec> {};

TEST_P(SoundCase, DecodesWithItsLengthAndNoClipping) {
  const SoundSpec& spec = GetParam();
  Pcm pcm = MakeSound(spec.file);
  EXPECT_NEAR(pcm.seconds(), spec.seconds, 1e-3);
  std::string mp3 = EncodeMp3(pcm);
  ASSERT_GT(mp3.size(), 1000u);
  Decoded d = DecodeMp3(mp3);
  ASSERT_EQ(d.rate, 44100);
  ASSERT_EQ(d.channels, 1);
  double seconds = double(d.samples.size()) / d.rate;
  EXPECT_NEAR(seconds, spec.seconds, 0.03) << spec.file;

  float peak = 0;
  double energy = 0;
  for (float s : d.samples) peak = std::max(peak, std::fabs(s)), energy += double(s) * s;
  EXPECT_LT(peak, 0.98f) << spec.file << " clips";
  EXPECT_GT(peak, 0.3f) << spec.file << " is too quiet";
  EXPECT_GT(std::sqrt(energy / double(d.samples.size())), 0.01) << spec.file << " is nearly silent";

  if (spec.loops) {
    EXPECT_GE(seconds, 30.0);
    // The step from the last sample to the first is no bigger than the steps the music itself
    // makes from one sample to the next.
    std::vector<float> steps;
    for (size_t i = 1; i < d.samples.size(); ++i)
      steps.push_back(std::fabs(d.samples[i] - d.samples[i - 1]));
    std::sort(steps.begin(), steps.end());
    float typical = steps[steps.size() * 999 / 1000];
    EXPECT_LE(std::fabs(d.samples.front() - d.samples.back()), typical)
        << "a click at the loop point";
  } else {
    // One-shots start and end at rest, so they never click.
    EXPECT_LT(std::fabs(d.samples.front()), 0.02f);
    EXPECT_LT(std::fabs(d.samples.back()), 0.02f);
  }
}

INSTANTIATE_TEST_SUITE_P(All, SoundCase, ::testing::ValuesIn(SoundList()),
                         [](const auto& testInfo) {
                           std::string n = testInfo.param.file;
                           return n.substr(0, n.find('.'));
                         });

TEST(Sounds, UnknownNameIsRejected) { EXPECT_THROW(MakeSound("nope.mp3"), std::invalid_argument); }

TEST(Sounds, TheGameFindsEverySoundItPlays) {
  std::vector<std::string> names;
  for (const SoundSpec& s : SoundList()) names.push_back(s.file);
  for (const char* wanted : {"touchButton.mp3", "heCheng.mp3", "pass.mp3", "fail.mp3", "skill.mp3",
                             "cheHui.mp3", "tip.mp3", "reset.mp3", "gameBgm.mp3"})
    EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
}

TEST(Sounds, EncodingTheSameClipTwiceGivesTheSameBytes) {
  Pcm pcm = MakeSound("heCheng.mp3");
  EXPECT_EQ(EncodeMp3(pcm), EncodeMp3(pcm));
}

}  // namespace
}  // namespace assetgen
