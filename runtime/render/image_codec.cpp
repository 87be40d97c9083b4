// PNG/JPG decoding and encoding through stb, and CPU-side textures. No GL here, so the canvas
// and tools can link it alone (target runtime_image).
#include <stb_image.h>
#include <stb_image_write.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/texture.h"

namespace engine {

namespace {
// Write callback for stb, which may hand over the file in several pieces; each is appended to the
// std::string passed as `context`, so the pieces must arrive in file order.
void AppendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<size_t>(size));
}
// The encoders and FromImage rely on this check: both sides positive and exactly four bytes a
// pixel, so a 2x3 image must hold 24 bytes. The casts come before the multiplication so that it is
// done in size_t rather than int.
bool Valid(const Image& image) {
  return image.width > 0 && image.height > 0 &&
         image.rgba.size() ==
             static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
}
// Starts at 1, so the counter's first id is not 0; atomic, so textures made on different threads
// get different ids.
std::atomic<uint64_t> nextTextureId{1};
}  // namespace

// Returns tightly packed RGBA whatever channels the file has, or nullopt after logging the reason
// with `origin`, which serves only the messages.
std::optional<Image> DecodeImage(std::string_view bytes, std::string_view origin) {
  int w = 0, h = 0, channels = 0;
  // stb takes the length as an int, so anything longer than INT32_MAX is refused before the casts
  // below.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
    Log::Error("[image] no image data in '" + std::string(origin) + "'");
    return std::nullopt;
  }
  // Only the formats the game ships, told by their signature: the decoder library reads many
  // more (GIF, PNM, PSD, HDR ...) whose readers we never want to meet outside data.
  const bool png = bytes.size() >= 8 && bytes.substr(0, 8) == "\x89PNG\r\n\x1a\n";
  const bool jpg = bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF";
  if (!png && !jpg) {
    Log::Error("[image] '" + std::string(origin) + "' is not a PNG or JPG picture");
    return std::nullopt;
  }
  // The size from the header, before anything is decoded: a small file may ask for gigabytes.
  if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                             static_cast<int>(bytes.size()), &w, &h, &channels)) {
    Log::Error("[image] cannot decode '" + std::string(origin) + "': " + stbi_failure_reason());
    return std::nullopt;
  }
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
    Log::Error("[image] '" + std::string(origin) + "' is " + std::to_string(w) + "x" +
               std::to_string(h) + "; pictures may be at most " + std::to_string(kMaxImageSide) +
               "x" + std::to_string(kMaxImageSide));
    return std::nullopt;
  }
  // The final 4 makes stb convert to four channels; `channels` still receives the file's own
  // count, so the copy below must not use it as the pixel size.
  stbi_uc* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                      static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!px) {
    Log::Error("[image] cannot decode '" + std::string(origin) + "': " + stbi_failure_reason());
    return std::nullopt;
  }
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.assign(px, px + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(px);
  return img;
}

// Returns an empty string when the image fails the Valid check.
std::string EncodePng(const Image& image) {
  std::string out;
  if (!Valid(image)) {
    Log::Error("[image] cannot encode a PNG of an empty or inconsistent image");
    return out;
  }
  // The last argument is the stride in bytes: rows have no padding, so a 10 pixel wide image steps
  // 40 bytes a row.
  stbi_write_png_to_func(AppendBytes, &out, image.width, image.height, 4, image.rgba.data(),
                         image.width * 4);
  return out;
}

std::string EncodeJpg(const Image& image, int quality) {
  std::string out;
  if (!Valid(image)) {
    Log::Error("[image] cannot encode a JPG of an empty or inconsistent image");
    return out;
  }
  // Clamped to 1..100: 0 becomes 1 and 150 becomes 100.
  quality = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
  stbi_write_jpg_to_func(AppendBytes, &out, image.width, image.height, 4, image.rgba.data(),
                         quality);
  return out;
}

// Sides below 1 become 1, so a 0x-5 request gives a 1x1 texture. Pixels start as transparent
// black, while a render target gets no CPU pixels.
Texture::Texture(int width, int height, bool renderTarget)
    : id_(nextTextureId++),
      width_(width > 0 ? width : 1),
      height_(height > 0 ? height : 1),
      renderTarget_(renderTarget) {
  if (!renderTarget_)
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
}

std::shared_ptr<Texture> Texture::FromImage(Image image, std::string name) {
  if (!Valid(image)) return nullptr;
  auto t = std::make_shared<Texture>(image.width, image.height);
  // Replaces the zeroed buffer the constructor made; Valid has already ensured that the sizes
  // agree.
  t->pixels_ = std::move(image.rgba);
  t->name_ = std::move(name);
  return t;
}

std::shared_ptr<Texture> Texture::Load(std::string_view resourcePath) {
  // Loaded once and shared while anyone holds it.
  static std::mutex mutex;
  static std::map<std::string, std::weak_ptr<Texture>, std::less<>> cache;
  // Held through loading and decoding, so a second thread asking for the same path waits and then
  // shares the first one's texture.
  std::lock_guard lock(mutex);
  if (auto it = cache.find(resourcePath); it != cache.end())
    if (auto alive = it->second.lock()) return alive;
  auto bytes = Resources::LoadBytes(resourcePath);
  if (!bytes) {
    Log::Error("[image] texture '" + std::string(resourcePath) + "' not found");
    return nullptr;
  }
  auto img = DecodeImage(*bytes, resourcePath);
  // A failure leaves no cache entry, so the next call tries again.
  if (!img) return nullptr;
  auto t = FromImage(std::move(*img), std::string(resourcePath));
  if (t) t->source_ = std::string(resourcePath);
  // Stored as a weak pointer: the cache keeps no texture alive, and an expired entry is
  // overwritten here on the next load.
  cache[std::string(resourcePath)] = t;
  return t;
}

std::shared_ptr<Texture> Texture::FromEncoded(std::string encoded, std::string name) {
  auto img = DecodeImage(encoded, name);
  if (!img) return nullptr;
  auto t = FromImage(std::move(*img), std::move(name));
  if (!t) return nullptr;
  t->encoded_ = std::make_shared<const std::string>(std::move(encoded));
  t->ReleasePixels();  // decoded once to check them; again when drawn
  return t;
}

// The size stays known after the pixels go; ReloadPixels compares against it. clear() alone would
// keep the capacity, hence the shrink.
void Texture::ReleasePixels() const {
  if (!reloadable()) return;
  pixels_.clear();
  pixels_.shrink_to_fit();
}

// Decodes from the encoded bytes held in memory if there are any, else reads `source_` again. On
// failure `pixels_` is left as it was.
bool Texture::ReloadPixels() const {
  if (!reloadable()) return false;
  const std::string& origin = encoded_ ? name_ : source_;
  std::optional<std::string> loaded;
  if (!encoded_) loaded = Resources::LoadBytes(source_);
  auto img = encoded_ ? DecodeImage(*encoded_, origin)
             : loaded ? DecodeImage(*loaded, origin)
                      : std::nullopt;
  // A file changed to another size is refused, because `width_` and `height_` are not updated here
  // and must match the pixel buffer.
  if (!img || img->width != width_ || img->height != height_) {
    Log::Error("[image] texture '" + origin + "' cannot be decoded again");
    return false;
  }
  pixels_ = std::move(img->rgba);
  return true;
}

}  // namespace engine
