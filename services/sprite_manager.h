// services/sprite_manager.h: sprite atlases from the resources or from bundles, their sprites
// registered game-wide by name.
//
//   GI::SpriteMgr().LoadResourceAtlas("Languages/English/English");
//   image->SetSprite(GI::SpriteMgr().GetSprite("btnPlay"));
//
// Rules:
// - Sprite names are unique across the loaded atlases. An atlas that repeats a name already
//   registered (or twice within itself) logs "same sprite name <name>" and registers nothing:
//   the check runs before the first sprite is entered.
// - Registered names drop the engine's "(Clone)" suffix: the name is the sprite's name in the
//   atlas.
// - A resource atlas "P" is the file "P.atlas.json" of the resources (the engine's atlas format;
//   its texture is a resource path).
// - A missing atlas logs "this atlas not exit:<path>" and answers null.
// - Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/bundle.h"

namespace Lumo {

class ISpriteManager {
 public:
  using AtlasCallback = std::function<void(const engine::SpriteAtlasPtr&)>;
  virtual ~ISpriteManager() = default;
  virtual engine::SpriteAtlasPtr LoadResourceAtlas(std::string_view _path) = 0;
  virtual void LoadAssecBundleAtlas(std::string_view _path) = 0;
  virtual void LoadAssecBundleAtlasAsync(std::string_view _path, AtlasCallback _callback) = 0;
  virtual engine::SpritePtr GetSprite(std::string_view _spriteName) = 0;
  virtual engine::SpritePtr GetAssetBundleSprite(std::string_view _abPath,
                                                 std::string_view _name) = 0;
  virtual void Remove(std::string_view _path) = 0;
  virtual engine::SpritePtr GetSourceSprite(std::string_view _path) = 0;
};

class SpriteManager : public ISpriteManager {
 public:
  static SpriteManager& Instance();

  engine::SpriteAtlasPtr LoadResourceAtlas(std::string_view _path) override;
  void LoadAssecBundleAtlas(std::string_view _path) override;
  void LoadAssecBundleAtlasAsync(std::string_view _path, AtlasCallback _callback) override;
  engine::SpritePtr GetSprite(std::string_view _spriteName) override;
  engine::SpritePtr GetAssetBundleSprite(std::string_view _abPath, std::string_view _name) override;
  void Remove(std::string_view _path) override;
  engine::SpritePtr GetSourceSprite(std::string_view _path) override;

  // Forgets every atlas (an engine started again in one process).
  void Clear();

 private:
  // Registers the atlas's sprites and records it; false (logged) on a repeated name.
  bool Register(std::string_view path, const engine::SpriteAtlasPtr& atlas);

  std::map<std::string, engine::SpriteAtlasPtr, std::less<>> atlasDic;
  std::map<std::string, engine::SpritePtr, std::less<>> spriteDic;
};

}  // namespace Lumo
