/*
 * Loads atlases from resources or bundles and passes them to Register, which indexes copies of
 * their sprites under plain names for GetSprite. The two maps are the shared state: atlases by
 * path, which doubles as the load cache, and sprites by name. Both change together in Register,
 * Remove and Clear. GetAssetBundleSprite and GetSourceSprite bypass the maps and register nothing.
 */
#include "services/sprite_manager.h"

#include <set>

#include "engine/canvas.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "services/assets_manager.h"

namespace Lumo {

namespace {
// Erases every occurrence wherever it stands, so "coin(Clone)(Clone)" becomes "coin".
std::string PlainName(std::string name) {
  static const std::string clone = "(Clone)";
  for (size_t at; (at = name.find(clone)) != std::string::npos;) name.erase(at, clone.size());
  return name;
}

// A resource atlas through the engine's atlas reader: its JSON and its texture as the entries
// of a bundle in memory.
engine::SpriteAtlasPtr ReadResourceAtlas(std::string_view path) {
  const std::string jsonPath = std::string(path) + ".atlas.json";
  auto json = engine::Resources::LoadBytes(jsonPath);
  if (!json) return nullptr;
  // With exceptions off, malformed text gives a value that fails is_object(), and the texture name
  // stays at the path plus ".png".
  engine::Json j = engine::Json::parse(*json, nullptr, false);
  std::string texture = std::string(path) + ".png";
  if (j.is_object() && j.contains("texture") && j["texture"].is_string())
    texture = j["texture"].get<std::string>();
  std::vector<engine::AssetBundle::Entry> entries{{jsonPath, *json}};
  if (auto png = engine::Resources::LoadBytes(texture)) entries.push_back({texture, *png});
  engine::AssetBundle bundle(jsonPath, std::move(entries));
  return bundle.LoadSpriteAtlas(jsonPath);
}
}  // namespace

SpriteManager& SpriteManager::Instance() {
  static SpriteManager instance;
  return instance;
}

bool SpriteManager::Register(std::string_view path, const engine::SpriteAtlasPtr& atlas) {
  std::vector<engine::SpritePtr> sprites = atlas->GetSprites();
  // Catches repeats inside this atlas, which spriteDic cannot show because it is filled only after
  // the whole check has passed.
  std::set<std::string> names;
  for (const engine::SpritePtr& s : sprites) {
    std::string name = PlainName(s->name);
    if (spriteDic.count(name) || !names.insert(name).second) {
      engine::Log::Error("same sprite name " + name);
      return false;
    }
  }
  for (const engine::SpritePtr& s : sprites) {
    // The rename is done on a copy, so the sprite object handed out by the atlas keeps its own
    // name.
    auto plain = std::make_shared<engine::Sprite>(*s);
    plain->name = PlainName(s->name);
    spriteDic[plain->name] = std::move(plain);
  }
  atlasDic[std::string(path)] = atlas;
  return true;
}

engine::SpriteAtlasPtr SpriteManager::LoadResourceAtlas(std::string_view _path) {
  if (auto it = atlasDic.find(_path); it != atlasDic.end()) return it->second;
  engine::SpriteAtlasPtr atlas = ReadResourceAtlas(_path);
  if (!atlas) {
    engine::Log::Warning("this atlas not exit:" + std::string(_path));
    return nullptr;
  }
  // The result is ignored: on a name clash the caller still gets the atlas, but it is not cached,
  // so the next request reads it again.
  Register(_path, atlas);
  return atlas;
}

void SpriteManager::LoadAssecBundleAtlas(std::string_view _path) {
  if (atlasDic.count(_path)) return;
  engine::SpriteAtlasPtr atlas = AssetsManager::Instance().GetSingleAssets(_path).atlas();
  if (!atlas) {
    engine::Log::Warning("this atlas not exit:" + std::string(_path));
    return;
  }
  Register(_path, atlas);
}

void SpriteManager::LoadAssecBundleAtlasAsync(std::string_view _path, AtlasCallback _callback) {
  if (auto it = atlasDic.find(_path); it != atlasDic.end()) {
    if (_callback) _callback(it->second);
    return;
  }
  // The callback may run after the caller's string is gone, so it captures an owned copy instead
  // of the view.
  std::string path(_path);
  AssetsManager::Instance().GetSingleAssetsAsync(
      _path, [this, path, _callback](const engine::Asset& asset) {
        engine::SpriteAtlasPtr atlas = asset.atlas();
        // Another load may have registered this path while the request was pending; registering
        // again would clash with its own names and log an error.
        if (atlas && !atlasDic.count(path)) Register(path, atlas);
        if (_callback) _callback(atlas);
      });
}

engine::SpritePtr SpriteManager::GetSprite(std::string_view _spriteName) {
  auto it = spriteDic.find(_spriteName);
  return it == spriteDic.end() ? nullptr : it->second;
}

engine::SpritePtr SpriteManager::GetAssetBundleSprite(std::string_view _abPath,
                                                      std::string_view _name) {
  engine::AssetBundlePtr b = AssetsManager::Instance().Load(_abPath);
  return b ? b->LoadSprite(_name) : nullptr;
}

void SpriteManager::Remove(std::string_view _path) {
  auto it = atlasDic.find(_path);
  if (it == atlasDic.end()) return;
  // Names are unique among registered atlases, so these entries belong to this atlas alone.
  // Sprites that callers still hold stay alive through their shared pointers.
  for (const engine::SpritePtr& s : it->second->GetSprites()) {
    auto named = spriteDic.find(PlainName(s->name));
    if (named != spriteDic.end()) spriteDic.erase(named);
  }
  atlasDic.erase(it);
}

engine::SpritePtr SpriteManager::GetSourceSprite(std::string_view _path) {
  engine::SpritePtr s = engine::LoadSprite(_path);
  if (!s) {
    engine::Log::Warning("GetSourceSprite: no sprite at " + std::string(_path));
    return nullptr;
  }
  // Each caller gets its own copy, so changes to it do not reach the loaded sprite.
  return std::make_shared<engine::Sprite>(*s);
}

void SpriteManager::Clear() {
  atlasDic.clear();
  spriteDic.clear();
}

}  // namespace Lumo
