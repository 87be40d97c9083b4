// services/image_loder.h: pictures by URL, kept in memory by URL and, on request, in the disk
// cache "<persistent>/Caches/Image/" so that a later run reads them from the device.
//
//   loader.GetImage(url, [](const engine::SpritePtr& s) { avatar->SetSprite(s); }, true);
//
// Rules:
// - The cache file of a URL is the MD5 of the whole URL (32 upper-case hex digits) followed by
//   the extension of the URL's path ("." and 1 to 8 letters or digits); any other URL gets no
//   extension. Query strings, fragments, "/" and ".." never reach a file name.
// - A cached file is read instead of the network; the memory key is then "file://" + its path.
// - A failed download (no answer, an error status, a body that is not a PNG or JPG) logs
//   "doload image fail url:<url>" and calls nothing back; nothing is remembered or written.
// - Cache files are written atomically: JPG when the extension is exactly "jpg", PNG otherwise.
// - Downloads are routines of the current scene and die with it. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/texture.h"

namespace Lumo {

class ImageLoder {
 public:
  using SpriteCallback = std::function<void(const engine::SpritePtr&)>;
  using TextureCallback = std::function<void(const engine::TexturePtr&)>;

  void GetImage(const std::string& url, SpriteCallback callback, bool cache);
  void GetTexture(const std::string& url, TextureCallback callback, bool cache);
  // Empties both memory maps and frees assets nothing uses any more; disk files stay.
  void Clear();
  // Reads and decodes a PNG or JPG file now; null (logged) when missing or not a picture.
  static engine::SpritePtr ReadImage(const std::string& path);
  static engine::TexturePtr ReadTexture(const std::string& path);

  // The cache file of `url` (the cache folder is created).
  static std::string CachePath(std::string_view url);
  // The extension the cache file of `url` gets, with its dot; "" when the URL's path has none.
  static std::string CacheExtension(std::string_view url);

  std::map<std::string, engine::SpritePtr> allLoadsImage;
  std::map<std::string, engine::TexturePtr> allLoadsTexture;

 private:
  // Downloads or reads `url`'s picture; `done` gets the texture and the key to remember it by.
  void Fetch(const std::string& url, bool cache,
             std::function<void(const engine::TexturePtr&, const std::string& key)> done);
};

}  // namespace Lumo
