// engine/bundle.h: asset bundles (zip archives of assets) and the bundle manifest.
//
//   auto audio = engine::AssetBundle::LoadFromFile(streaming + "/AssetBundle/Android/audio");
//   if (audio) clip = audio->LoadAudioClip("Assets/Audio/heCheng.mp3");
//   auto op = engine::AssetBundle::LoadFromFileAsync(path);
//   co_await op;  // or op->SetCompleted([](const engine::AssetBundlePtr& b) { ... });
//
// Rules:
// - Assets are addressed by their project path inside the archive ("Assets/Audio/x.mp3").
//   The kind of an asset comes from its extension:
//     .mp3 .wav .ogg             sound clip
//     .png .jpg .jpeg            texture (LoadSprite gives a sprite over the whole texture)
//     .atlas.json .spriteatlas   sprite atlas, the format of the resources' atlases:
//                                {"texture": "<asset path of a png>", "sprites": {"<name>":
//                                {"rect": [x,y,w,h], "border", "pivot", "ppu"}}}, rects in
//                                pixels, origin top-left; texture defaults to <atlas>.png
//     .prefab                    template (the node format of engine/scene.h)
//     "AssetBundleManifest"      the manifest (in the manifest bundle only, see below)
//     anything else              text asset (raw bytes)
// - Every asset is decoded once and shared: asking twice gives the same object.
// - Bad input never crashes: a missing, truncated or corrupt archive gives null and one logged
//   error naming the file. Entries whose names are absolute or contain a ".." part are refused
//   (logged, left out of the bundle).
// - Unload(false) forgets the archive but leaves the assets taken from it usable;
//   Unload(true) also empties them (clips lose their samples, textures their pixels, texts their
//   bytes), as an asset of an unloaded bundle would be on the phone.
// - Asynchronous loads read and decompress on a worker thread; completion (the callback, then
//   isDone()) happens on the main thread inside the frame, before routines resume.
// - Main thread only, apart from that worker.
//
// The manifest bundle: a bundle named like the platform folder ("Android") holding one entry
// "AssetBundleManifest", JSON {"bundles": [{"name": "audio", "hash": "<32 hex digits>",
// "dependencies": ["..."]}, ...]}; the hash is the MD5 of the bundle file, lower-case hex.
// Bundle names that are absolute or contain ".." are refused when the manifest is read.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/audio.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/texture.h"

namespace engine {

class TextAsset {
 public:
  TextAsset(std::string name, std::string bytes)
      : name_(std::move(name)), bytes_(std::move(bytes)) {}
  const std::string& name() const { return name_; }
  const std::string& text() const { return bytes_; }  // UTF-8 text
  const std::string& bytes() const { return bytes_; }
  void Unload() {
    bytes_.clear();
    bytes_.shrink_to_fit();
  }

 private:
  std::string name_;
  std::string bytes_;
};
using TextAssetPtr = std::shared_ptr<TextAsset>;

class SpriteAtlas {
 public:
  SpriteAtlas(std::string name, TexturePtr texture, std::vector<Sprite> sprites)
      : name_(std::move(name)), texture_(std::move(texture)), sprites_(std::move(sprites)) {}
  const std::string& name() const { return name_; }
  const TexturePtr& texture() const { return texture_; }
  int spriteCount() const { return static_cast<int>(sprites_.size()); }
  // Copies of every sprite, in the atlas's order, named "<name>(Clone)" as the engine hands them
  // out; callers that register them by name strip the suffix.
  std::vector<SpritePtr> GetSprites() const;
  // A copy of one sprite by its plain name; null when absent.
  SpritePtr GetSprite(std::string_view name) const;

 private:
  std::string name_;
  TexturePtr texture_;
  std::vector<Sprite> sprites_;
};
using SpriteAtlasPtr = std::shared_ptr<const SpriteAtlas>;

class AssetBundleManifest {
 public:
  struct Entry {
    std::string name;
    std::string hash;  // 32 lower-case hex digits
    std::vector<std::string> dependencies;
  };
  // Reads the manifest JSON; nullopt (and a logged error naming `origin`) when malformed.
  static std::optional<AssetBundleManifest> Parse(std::string_view json, std::string_view origin);
  std::string ToJson() const;

  std::vector<std::string> GetAllAssetBundles() const;  // in the manifest's order
  // "" when the bundle is not listed.
  std::string GetAssetBundleHash(std::string_view bundle) const;
  std::vector<std::string> GetDirectDependencies(std::string_view bundle) const;
  // Dependencies of dependencies too, each once, nearest first; cycles are cut.
  std::vector<std::string> GetAllDependencies(std::string_view bundle) const;
  const std::vector<Entry>& entries() const { return entries_; }
  void Add(Entry e) { entries_.push_back(std::move(e)); }

 private:
  std::vector<Entry> entries_;
};
using AssetBundleManifestPtr = std::shared_ptr<const AssetBundleManifest>;

// One asset of any kind, as LoadAsset and LoadAllAssets hand it out.
struct Asset {
  std::string name;  // project path
  std::variant<std::monostate, TextAssetPtr, AudioClipPtr, TexturePtr, SpriteAtlasPtr, TemplatePtr,
               AssetBundleManifestPtr>
      value;

  explicit operator bool() const { return value.index() != 0; }
  // Each is null when the asset is of another kind.
  TextAssetPtr text() const { return Get<TextAssetPtr>(); }
  AudioClipPtr clip() const { return Get<AudioClipPtr>(); }
  TexturePtr texture() const { return Get<TexturePtr>(); }
  SpriteAtlasPtr atlas() const { return Get<SpriteAtlasPtr>(); }
  TemplatePtr prefab() const { return Get<TemplatePtr>(); }
  AssetBundleManifestPtr manifest() const { return Get<AssetBundleManifestPtr>(); }

 private:
  template <class P>
  P Get() const {
    auto* p = std::get_if<P>(&value);
    return p ? *p : nullptr;
  }
};

class AssetBundle;
using AssetBundlePtr = std::shared_ptr<AssetBundle>;

class BundleLoadOperation : public AsyncOperation {
 public:
  using Callback = std::function<void(const AssetBundlePtr& bundle)>;
  bool isDone() const override { return done_; }
  // Null when the load failed (error() says why).
  const AssetBundlePtr& bundle() const { return bundle_; }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }
  // Called on the main thread when the load finishes (at once when it already has).
  void SetCompleted(Callback callback);

 private:
  friend class BundleLoads;
  friend class AssetBundle;
  std::string path_;
  bool done_ = false;
  AssetBundlePtr bundle_;
  std::string error_;
  std::vector<Callback> callbacks_;
};

class AssetBundle {
 public:
  // Null and a logged error when the file is missing, truncated or not a valid archive.
  static AssetBundlePtr LoadFromFile(const std::string& path);
  // The same from bytes already in memory; `name` stands for the file in messages.
  static AssetBundlePtr LoadFromMemory(std::string bytes, std::string name);
  static std::shared_ptr<BundleLoadOperation> LoadFromFileAsync(const std::string& path);
  // Drops cached templates and decoded assets that nothing outside the bundles holds any more.
  static void UnloadUnusedAssets();

  ~AssetBundle();
  const std::string& name() const { return name_; }   // the file name (or the memory name)
  std::vector<std::string> GetAllAssetNames() const;  // entries in archive order
  bool Contains(std::string_view asset) const;

  // Any kind; an empty Asset (and no log) when absent, a logged error when it cannot be decoded.
  Asset LoadAsset(std::string_view asset);
  // Every asset in archive order, except textures that an atlas of this bundle uses (they are
  // part of that atlas).
  std::vector<Asset> LoadAllAssets();
  // Typed getters: null when absent or of another kind.
  TextAssetPtr LoadText(std::string_view asset);
  AudioClipPtr LoadAudioClip(std::string_view asset);
  TexturePtr LoadTexture(std::string_view asset);
  SpritePtr LoadSprite(std::string_view asset);  // whole texture, pivot at the centre
  SpriteAtlasPtr LoadSpriteAtlas(std::string_view asset);
  TemplatePtr LoadTemplate(std::string_view asset);
  AssetBundleManifestPtr LoadManifest();  // "AssetBundleManifest"; null when absent or malformed

  void Unload(bool unloadAllLoadedObjects);
  bool unloaded() const { return unloaded_; }

  struct Entry {
    std::string name;
    std::string bytes;
  };
  explicit AssetBundle(std::string name, std::vector<Entry> entries);

 private:
  const Entry* FindEntry(std::string_view asset) const;
  Asset Decode(const Entry& e);

  std::string name_;
  std::vector<Entry> entries_;
  std::vector<Asset> loaded_;  // decoded so far, handed out again on the next ask
  bool unloaded_ = false;
};

}  // namespace engine
