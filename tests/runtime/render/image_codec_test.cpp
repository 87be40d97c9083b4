/*
 * Checks the image encoders and DecodeImage against each other with a synthetic picture, so no
 * sample images are needed. Gradient supplies the pixels, the round-trip tests encode and decode
 * them again, and the refusal tests feed in bytes or Image values that must yield no result. Where
 * a refusal has to be explained, a LogCapture alive during the call looks for the name passed to
 * DecodeImage.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/texture.h"
#include "tests/support/engine_fixture.h"

namespace {

// Both sides must be at least 2, because the ramps divide by w - 1 and h - 1. At 37 x 21 the last
// pixel starts at byte (20 * 37 + 36) * 4 = 3104 and holds 255, 255, 128, 219.
engine::Image Gradient(int w, int h) {
  engine::Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &img.rgba[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(x * 255 / (w - 1));
      p[1] = static_cast<uint8_t>(y * 255 / (h - 1));
      p[2] = 128;
      // Alpha differs from column to column, so losing it shows up in the PNG comparison. Past x =
      // 255 the cast wraps: x = 256 gives 255 again.
      p[3] = static_cast<uint8_t>(255 - x);
    }
  return img;
}

TEST(ImageCodec, PngRoundTripIsExact) {
  engine::Image img = Gradient(37, 21);
  std::string png = engine::EncodePng(img);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  auto back = engine::DecodeImage(png, "round trip");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 37);
  EXPECT_EQ(back->height, 21);
  EXPECT_EQ(back->rgba, img.rgba);
}

TEST(ImageCodec, JpgRoundTripIsClose) {
  engine::Image img = Gradient(64, 32);
  // JPEG stores no alpha, so the source is made opaque before it is compared with the decoded
  // picture.
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  std::string jpg = engine::EncodeJpg(img, 95);
  ASSERT_GT(jpg.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(jpg[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(jpg[1]), 0xD8);
  auto back = engine::DecodeImage(jpg);
  ASSERT_TRUE(back);
  // Must stop the test on a mismatch, since the loop below indexes both buffers by the source's
  // size.
  ASSERT_EQ(back->rgba.size(), img.rgba.size());
  long worst = 0;
  for (size_t i = 0; i < img.rgba.size(); ++i)
    worst = std::max(worst, std::labs(long(img.rgba[i]) - long(back->rgba[i])));
  EXPECT_LE(worst, 24);
}

TEST(ImageCodec, BadInputIsRefusedAndLogged) {
  tessaro::test::LogCapture log;
  EXPECT_FALSE(engine::DecodeImage("", "empty.png"));
  EXPECT_FALSE(engine::DecodeImage("\x89PNG\r\n\x1a\n garbage", "broken.png"));
  EXPECT_TRUE(log.Contains("broken.png"));
  engine::Image inconsistent;
  inconsistent.width = 4;
  inconsistent.height = 4;
  // A 4 x 4 RGBA picture needs 64 bytes; with 10, an encoder that believed width and height would
  // read past the end.
  inconsistent.rgba.resize(10);
  EXPECT_TRUE(engine::EncodePng(inconsistent).empty());
  EXPECT_TRUE(engine::EncodeJpg(engine::Image{}).empty());
  EXPECT_EQ(engine::Texture::FromImage(inconsistent), nullptr);
}

// Only PNG and JPG reach the decoder, and only up to 4096 on a side, told from the header
// before any pixel is decoded.
TEST(ImageCodec, OtherFormatsAndHugePicturesAreRefusedBeforeDecoding) {
  // A GIF header asking for 20000 x 20000, a 16-bit PNM with a truncated body.
  const std::string gif = std::string("GIF89a\x20\x4E\x20\x4E\x80\x00\x00", 13) + std::string(6, 0);
  // 64 x 64 pixels with three 16-bit samples each would take 24576 bytes, and only 10 follow the
  // header.
  const std::string pnm = "P6\n64 64\n65535\n" + std::string(10, '\x7f');
  struct Row {
    std::string name, bytes;
    bool decodes;
  };
  // The GIF and PNM rows carry png and jpg names, so going by the extension would let them
  // through. The others sit one pixel past the limit on each axis and exactly on it.
  std::vector<Row> rows = {
      {"gif.png", gif, false},
      {"pnm.jpg", pnm, false},
      {"wide.png", engine::EncodePng(Gradient(4097, 2)), false},
      {"tall.jpg", engine::EncodeJpg(Gradient(2, 4097)), false},
      {"largest.png", engine::EncodePng(Gradient(4096, 2)), true},
  };
  for (const Row& r : rows) {
    tessaro::test::LogCapture log;
    auto img = engine::DecodeImage(r.bytes, r.name);
    EXPECT_EQ(static_cast<bool>(img), r.decodes) << r.name;
    if (!r.decodes) {
      EXPECT_TRUE(log.Contains(r.name)) << r.name;
    }
  }
}

}  // namespace
