#include "services/image_loder.h"

#include <cctype>
#include <filesystem>

#include "engine/bundle.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/scene.h"
#include "engine/web.h"
#include "framework/routine_manager.h"
#include "services/game_utility.h"

namespace Lumo {

namespace {
engine::SpritePtr WholeSprite(const engine::TexturePtr& t) {
  auto s = std::make_shared<engine::Sprite>();
  s->name = t->name();
  s->texture = t;
  s->rect = {0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())};
  s->pivot = {0.5f, 0.5f};
  return s;
}

engine::TexturePtr Decode(std::string_view bytes, const std::string& origin) {
  auto image = engine::DecodeImage(bytes, origin);
  return image ? engine::Texture::FromImage(std::move(*image), origin) : nullptr;
}

// The URL's path: after "scheme://host", before "?" or "#".
std::string_view UrlPath(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  if (size_t scheme = url.find("://"); scheme != std::string_view::npos) {
    url.remove_prefix(scheme + 3);
    size_t slash = url.find('/');
    url = slash == std::string_view::npos ? std::string_view() : url.substr(slash);
  }
  return url;
}
}  // namespace

std::string ImageLoder::CacheExtension(std::string_view url) {
  std::string_view path = UrlPath(url);
  // Without a "/" rfind gives npos, and npos + 1 wraps to 0, so the whole path is the leaf.
  std::string_view leaf = path.substr(path.rfind('/') + 1);
  size_t dot = leaf.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string_view ext = leaf.substr(dot + 1);
  if (ext.empty() || ext.size() > 8) return {};
  for (char c : ext)
    if (!std::isalnum(static_cast<unsigned char>(c))) return {};
  return "." + std::string(ext);
}

std::string ImageLoder::CachePath(std::string_view url) {
  std::string folder = engine::Paths::temporaryCachePath() + "/Image/";
  std::error_code ec;
  // The error code overload keeps a folder that cannot be created from throwing here.
  std::filesystem::create_directories(folder, ec);
  return folder + GameUtility::Ecryption::MD5(url) + CacheExtension(url);
}

engine::TexturePtr ImageLoder::ReadTexture(const std::string& path) {
  auto bytes = engine::files::ReadAll(path);
  if (!bytes) {
    engine::Log::Warning("ReadTexture: no file " + path);
    return nullptr;
  }
  return Decode(*bytes, path);
}

engine::SpritePtr ImageLoder::ReadImage(const std::string& path) {
  engine::TexturePtr t = ReadTexture(path);
  return t ? WholeSprite(t) : nullptr;
}

void ImageLoder::Fetch(
    const std::string& url, bool cache,
    std::function<void(const engine::TexturePtr&, const std::string& key)> done) {
  const std::string cachePath = CachePath(url);
  // An existing file is used even when `cache` is false; that flag only decides whether a download
  // is written.
  if (engine::files::Exists(cachePath)) {
    // The device copy: no download, no second write.
    const std::string key = "file://" + cachePath;
    engine::TexturePtr t = ReadTexture(cachePath);
    if (!t) {
      engine::Log::Warning("doload image fail url:" + key);
      return;
    }
    done(t, key);
    return;
  }
  // The lambda captures nothing and takes its values as parameters by value: the coroutine frame
  // keeps those across co_await, while captures would die with `load` when Fetch returns.
  auto load = [](std::string from, std::string savePath, bool keepCopy,
                 std::function<void(const engine::TexturePtr&, const std::string&)> deliver)
      -> engine::Routine {
    auto req = engine::WebRequest::Get(from);
    co_await req->Send();
    engine::TexturePtr t = req->succeeded() ? Decode(req->bytes(), from) : nullptr;
    if (!t) {
      engine::Log::Warning("doload image fail url:" + from);
      co_return;
    }
    // Delivered before encoding, so the picture does not wait for the disk write.
    deliver(t, from);
    if (!keepCopy) co_return;
    engine::Image image{t->width(), t->height(), t->pixels()};
    // Case matters: a URL ending in ".JPG" is stored as PNG data under a ".JPG" name.
    bool jpg = CacheExtension(from) == ".jpg";
    engine::files::WriteAtomic(savePath, jpg ? engine::EncodeJpg(image) : engine::EncodePng(image));
  };
  Norvane::RoutineManager::Instance().StartRoutine(load(url, cachePath, cache, std::move(done)));
}

void ImageLoder::GetImage(const std::string& url, SpriteCallback callback, bool cache) {
  const std::string fileKey = "file://" + CachePath(url);
  for (const std::string& key : {fileKey, url})
    if (auto it = allLoadsImage.find(key); it != allLoadsImage.end()) {
      if (callback) callback(it->second);
      return;
    }
  // The callback captures `this`, so the loader must outlive the download.
  Fetch(url, cache, [this, callback](const engine::TexturePtr& t, const std::string& key) {
    engine::SpritePtr s = WholeSprite(t);
    if (callback) callback(s);
    // emplace keeps an existing entry: when two downloads of one URL overlap, each caller gets its
    // own sprite and the first to finish is remembered.
    allLoadsImage.emplace(key, s);
  });
}

// Sprites and textures are remembered apart, so a URL already loaded by GetImage still goes
// through Fetch here.
void ImageLoder::GetTexture(const std::string& url, TextureCallback callback, bool cache) {
  const std::string fileKey = "file://" + CachePath(url);
  for (const std::string& key : {fileKey, url})
    if (auto it = allLoadsTexture.find(key); it != allLoadsTexture.end()) {
      if (callback) callback(it->second);
      return;
    }
  Fetch(url, cache, [this, callback](const engine::TexturePtr& t, const std::string& key) {
    if (callback) callback(t);
    allLoadsTexture.emplace(key, t);
  });
}

void ImageLoder::Clear() {
  // The maps hold references, so they are emptied before the unused assets are unloaded.
  allLoadsImage.clear();
  allLoadsTexture.clear();
  engine::Resources::UnloadUnusedAssets();
  engine::AssetBundle::UnloadUnusedAssets();
}

}  // namespace Lumo
