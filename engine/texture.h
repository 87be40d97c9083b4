// engine/texture.h: textures (CPU pixels, uploaded by the renderer when needed) and sprites.
//
// Rules:
// - Pixels are RGBA8, sRGB-encoded, rows from the top (a `Coverage` texture: one byte a pixel,
//   drawn as white with that alpha, a quarter of the memory). Changing `pixels` must be followed by
//   `MarkChanged()` so the renderer uploads again; nothing is uploaded per frame otherwise.
// - A render texture has no CPU pixels until `ReadPixels` (implemented by the renderer).
// - Textures are shared (`TexturePtr`); the renderer keeps its GPU copy while the texture lives.
// - A texture loaded from a resource (`Load`) gives its CPU pixels up once the renderer has them
//   on the GPU, and decodes them again should the renderer need them once more: its `pixels` may
//   be empty, and are not to be changed. So does a texture made from encoded bytes
//   (`FromEncoded`, a mesh file's embedded picture), which keeps those bytes to decode from and
//   starts without pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4
};

// PNG/JPG decoding and encoding. Decoding answers nullopt (and logs with `origin`) on bad data,
// on any other format and on pictures wider or taller than kMaxImageSide.
inline constexpr int kMaxImageSide = 4096;
std::optional<Image> DecodeImage(std::string_view bytes, std::string_view origin = {});
std::string EncodePng(const Image& image);
std::string EncodeJpg(const Image& image, int quality = 90);

class Texture {
 public:
  enum class Filter { Linear, Nearest };
  Texture(int width, int height, bool renderTarget = false);
  static std::shared_ptr<Texture> FromImage(Image image, std::string name = {});
  // From a PNG/JPG resource ("UI/button.png"); null (and a logged error) when missing or bad.
  static std::shared_ptr<Texture> Load(std::string_view resourcePath);
  // From PNG/JPG bytes, which it keeps: its pixels are decoded when the renderer needs them.
  // Null (and a logged error) when the bytes do not decode.
  static std::shared_ptr<Texture> FromEncoded(std::string encoded, std::string name = {});

  uint64_t id() const { return id_; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool renderTarget() const { return renderTarget_; }
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  Filter filter = Filter::Linear;
  bool mipmaps = true;
  enum class Format { Rgba8, Coverage };
  Format format = Format::Rgba8;
  int bytesPerPixel() const { return format == Format::Coverage ? 1 : 4; }

  // The resource the pixels were decoded from (`Load`); empty for any other texture.
  const std::string& source() const { return source_; }
  // Made by `Load` or `FromEncoded`: its pixels can be decoded again.
  bool reloadable() const { return !source_.empty() || encoded_; }
  // The renderer's, for reloadable textures: frees the CPU pixels (the version stays), and
  // decodes them again from the source (false, logged, when it is gone or no longer fits).
  void ReleasePixels() const;
  bool ReloadPixels() const;
  std::vector<uint8_t>& pixels() { return pixels_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  uint32_t version() const { return version_; }
  void MarkChanged() { MarkRowsChanged(0, height_); }
  // After changing only the rows [firstRow, firstRow + rowCount): the renderer may upload just
  // those (a glyph atlas that gained a few glyphs).
  void MarkRowsChanged(int firstRow, int rowCount) {
    ++version_;
    bands_[version_ % kBands] = {version_, firstRow, firstRow + rowCount};
  }
  // The rows [first, end) changed since `version`; all rows when that is no longer known.
  struct Rows {
    int first, end;
  };
  Rows ChangedRowsSince(uint32_t version) const {
    if (version >= version_) return {0, 0};
    if (version_ - version > kBands) return {0, height_};
    Rows r{height_, 0};
    for (uint32_t v = version + 1; v <= version_; ++v) {
      const Band& b = bands_[v % kBands];
      if (b.version != v) return {0, height_};
      r = {std::min(r.first, b.first), std::max(r.end, b.end)};
    }
    return {std::max(0, r.first), std::min(height_, r.end)};
  }

 private:
  uint64_t id_;
  int width_, height_;
  bool renderTarget_;
  std::string name_, source_;
  std::shared_ptr<const std::string> encoded_;  // `FromEncoded`'s bytes
  mutable std::vector<uint8_t> pixels_;
  uint32_t version_ = 1;
  static constexpr uint32_t kBands = 8;
  struct Band {
    uint32_t version = 0;
    int first = 0, end = 0;
  };
  Band bands_[kBands];
};
using TexturePtr = std::shared_ptr<Texture>;

// A region of a texture, with nine-slice borders.
struct Sprite {
  std::string name;
  TexturePtr texture;
  Rect rect{};    // pixels in the texture, origin top-left
  Vec4 border{};  // left, bottom, right, top in pixels (all zero: not sliced)
  Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;
};
using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace engine
