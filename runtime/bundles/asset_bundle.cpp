// Asset bundles: the archive's entries in memory, decoded into assets on first ask.
#include <algorithm>
#include <cctype>

#include "engine/bundle.h"
#include "engine/log.h"
#include "runtime/bundles/picture_assets.h"
#include "runtime/bundles/sprite_atlas_format.h"
#include "runtime/bundles/zip_archive.h"

namespace engine {

namespace {

// Live bundles, for UnloadUnusedAssets (main thread only).
// Never destroyed: bundles held by other statics (the game's bundle cache) go at exit after
// this file's statics would, and still take themselves off the list.
std::vector<AssetBundle*>& LiveBundles() {
  static auto* live = new std::vector<AssetBundle*>;
  return *live;
}

// Gives the lower-case extension without its dot, so "Music/Theme.OGG" yields "ogg". A dot before
// the last slash belongs to a folder: "v1.2/readme" has its dot at 2 and its slash at 4, so the
// result is empty.
std::string Extension(std::string_view name) {
  size_t slash = name.find_last_of('/');
  size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

// Keeps what follows the last slash. A path without one comes back whole, and one that ends in a
// slash gives an empty string.
std::string FileName(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Decode compares the whole entry name with this, so a manifest inside a folder would load as
// text. WriteManifestBundle must write the same name.
constexpr std::string_view kManifestEntry = "AssetBundleManifest";

// Both loaders end here. An archive error means no bundle at all, while refused entries are only
// logged and the rest still load. The bundle is named after the last part of `origin`, so
// "out/audio" becomes "audio".
AssetBundlePtr FromContents(rt::bundles::ArchiveContents contents, const std::string& origin) {
  if (!contents.error.empty()) {
    Log::Error("[bundles] " + origin + ": " + contents.error);
    return nullptr;
  }
  for (const std::string& name : contents.refused)
    Log::Error("[bundles] " + origin + ": entry '" + name + "' refused (absolute or with \"..\")");
  return std::make_shared<AssetBundle>(FileName(origin), std::move(contents.entries));
}

// Empties the shared object itself, so code that still holds the asset sees it emptied too.
// Templates and manifests are left as they are.
void EmptyAsset(const Asset& a) {
  if (auto t = a.text()) t->Unload();
  if (auto c = a.clip()) c->Unload();
  auto emptyTexture = [](const TexturePtr& t) {
    if (!t) return;
    t->pixels().clear();
    // clear() alone keeps the capacity, so the pixel memory would stay allocated.
    t->pixels().shrink_to_fit();
    t->MarkChanged();
  };
  emptyTexture(a.texture());
  if (auto atlas = a.atlas()) emptyTexture(atlas->texture());
}

}  // namespace

AssetBundle::AssetBundle(std::string name, std::vector<Entry> entries)
    : name_(std::move(name)), entries_(std::move(entries)) {
  // The list holds plain addresses and owns nothing, so the destructor has to take this one off
  // again.
  LiveBundles().push_back(this);
}

AssetBundle::~AssetBundle() {
  auto& live = LiveBundles();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

AssetBundlePtr AssetBundle::LoadFromFile(const std::string& path) {
  return FromContents(rt::bundles::ReadArchiveFile(path), path);
}

AssetBundlePtr AssetBundle::LoadFromMemory(std::string bytes, std::string name) {
  return FromContents(rt::bundles::ReadArchive(bytes), name);
}

// Drops the assets that only the bundle's own list still holds. A texture the game also keeps has
// a count of 2 and stays. The entries remain, so a dropped asset is decoded again on the next ask.
void AssetBundle::UnloadUnusedAssets() {
  for (AssetBundle* b : LiveBundles()) {
    auto unused = [](const Asset& a) {
      // The pointer is visited by reference, because a copy would raise the count and make
      // everything look used.
      return std::visit(
          [](const auto& p) {
            if constexpr (std::is_same_v<std::decay_t<decltype(p)>, std::monostate>)
              return true;
            else
              return p.use_count() <= 1;
          },
          a.value);
    };
    b->loaded_.erase(std::remove_if(b->loaded_.begin(), b->loaded_.end(), unused),
                     b->loaded_.end());
  }
  Resources::ClearCache();
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const Entry& e : entries_) names.push_back(e.name);
  return names;
}

bool AssetBundle::Contains(std::string_view asset) const { return FindEntry(asset) != nullptr; }

// Names must match exactly, case included, and the first match wins. The pointer leads into
// `entries_` and is good only until Unload clears them.
const AssetBundle::Entry* AssetBundle::FindEntry(std::string_view asset) const {
  for (const Entry& e : entries_)
    if (e.name == asset) return &e;
  return nullptr;
}

// Looks among the loaded assets first, so repeated asks share one object until it is dropped. An
// unknown name gives an empty asset without a log line, and so does any name not loaded before
// Unload.
Asset AssetBundle::LoadAsset(std::string_view asset) {
  for (const Asset& a : loaded_)
    if (a.name == asset) return a;
  const Entry* e = FindEntry(asset);
  if (!e) return {};
  Asset a = Decode(*e);
  // Failures are not remembered, so asking again decodes again and logs again. An atlas's picture
  // is already in the list by now, as it was loaded inside Decode.
  if (a) loaded_.push_back(a);
  return a;
}

// The extension picks the decoder, then the atlas and manifest names are tried. Whatever is left
// becomes text, so "x.csv" and an entry without an extension both load as a TextAsset.
Asset AssetBundle::Decode(const Entry& e) {
  Asset a;
  a.name = e.name;
  // Returns a fresh, empty asset instead of the half-filled `a`, so LoadAsset doesn't keep it.
  auto fail = [&](std::string_view why) {
    Log::Error("[bundles] " + name_ + ": asset '" + e.name + "' " + std::string(why));
    return Asset{};
  };
  const std::string ext = Extension(e.name);
  if (ext == "mp3" || ext == "wav" || ext == "ogg") {
    AudioClipPtr clip = AudioClip::Decode(e.bytes, FileName(e.name));
    if (!clip) return fail("is not a readable sound");
    a.value = std::move(clip);
  } else if (ext == "png" || ext == "jpg" || ext == "jpeg") {
    TexturePtr texture =
        rt::bundles::DecodeTexture(e.bytes, name_ + ":" + e.name, FileName(e.name));
    if (!texture) return fail("is not a readable picture");
    a.value = std::move(texture);
  } else if (ext == "prefab") {
    // With `false` the parser reports bad JSON as a discarded value instead of throwing. Valid
    // JSON that isn't an object, such as [1, 2], is refused as well.
    Json root = Json::parse(e.bytes, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return fail("is not a valid template");
    a.value = std::make_shared<const Template>(e.name, std::move(root));
  } else if (rt::bundles::IsAtlasName(e.name)) {
    std::string why;
    // The atlas gets its picture through LoadTexture on this same bundle, so it shares the object
    // that a direct load of that picture returns. LoadAllAssets relies on this when it compares
    // pointers.
    SpriteAtlasPtr atlas = rt::bundles::ParseSpriteAtlas(
        e.bytes, e.name, [this](const std::string& path) { return LoadTexture(path); }, why);
    if (!atlas) return fail(why);
    a.value = std::move(atlas);
  } else if (e.name == kManifestEntry) {
    auto manifest = AssetBundleManifest::Parse(e.bytes, name_);
    if (!manifest) return {};
    a.value = std::make_shared<const AssetBundleManifest>(std::move(*manifest));
  } else {
    a.value = std::make_shared<TextAsset>(e.name, e.bytes);
  }
  return a;
}

// Loads in entry order and skips what can't be decoded. With "ui.png" and an atlas that uses it,
// the result holds just the atlas, though LoadTexture still finds the picture.
std::vector<Asset> AssetBundle::LoadAllAssets() {
  std::vector<Asset> all;
  // Loading adds to `loaded_` and never touches `entries_`, so this loop stays valid even when an
  // atlas loads its picture midway.
  for (const Entry& e : entries_)
    if (Asset a = LoadAsset(e.name)) all.push_back(std::move(a));
  // A picture an atlas uses is part of that atlas, not an asset of its own.
  std::vector<const Texture*> atlasTextures;
  for (const Asset& a : all)
    if (auto atlas = a.atlas()) atlasTextures.push_back(atlas->texture().get());
  std::erase_if(all, [&](const Asset& a) {
    auto t = a.texture();
    return t &&
           std::find(atlasTextures.begin(), atlasTextures.end(), t.get()) != atlasTextures.end();
  });
  return all;
}

// These typed loaders give null when the entry is missing, unreadable or of another kind. An entry
// of another kind is still decoded and kept.
TextAssetPtr AssetBundle::LoadText(std::string_view asset) { return LoadAsset(asset).text(); }
AudioClipPtr AssetBundle::LoadAudioClip(std::string_view asset) { return LoadAsset(asset).clip(); }
TexturePtr AssetBundle::LoadTexture(std::string_view asset) { return LoadAsset(asset).texture(); }
SpriteAtlasPtr AssetBundle::LoadSpriteAtlas(std::string_view asset) {
  return LoadAsset(asset).atlas();
}
TemplatePtr AssetBundle::LoadTemplate(std::string_view asset) { return LoadAsset(asset).prefab(); }
AssetBundleManifestPtr AssetBundle::LoadManifest() { return LoadAsset(kManifestEntry).manifest(); }

// Makes a new sprite on each call around the shared texture, covering the whole picture: 64 by 32
// pixels give the rect {0, 0, 64, 32}. The bundle keeps the texture but not the sprite.
SpritePtr AssetBundle::LoadSprite(std::string_view asset) {
  TexturePtr t = LoadTexture(asset);
  if (!t) return nullptr;
  auto sprite = std::make_shared<Sprite>();
  sprite->name = FileName(asset);
  sprite->texture = t;
  sprite->rect = {0, 0, float(t->width()), float(t->height())};
  return sprite;
}

// With false, assets already handed out stay whole and the bundle just lets go of them. With true
// they are emptied first, while `loaded_` can still reach them. Either way the entries go, so
// nothing more can be loaded.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  if (unloadAllLoadedObjects)
    for (const Asset& a : loaded_) EmptyAsset(a);
  loaded_.clear();
  entries_.clear();
  entries_.shrink_to_fit();
  unloaded_ = true;
}

}  // namespace engine
