// Sprite atlases: one texture, many named sprites.
#include "engine/bundle.h"
#include "runtime/bundles/sprite_atlas_format.h"

namespace engine {

namespace {
// Callers get their own Sprite object, so changing it leaves the atlas's sprite alone; the texture
// is still shared.
SpritePtr Copy(const Sprite& s) {
  auto copy = std::make_shared<Sprite>(s);
  copy->name += "(Clone)";
  return copy;
}
}  // namespace

std::vector<SpritePtr> SpriteAtlas::GetSprites() const {
  std::vector<SpritePtr> out;
  out.reserve(sprites_.size());
  for (const Sprite& s : sprites_) out.push_back(Copy(s));
  return out;
}

// Compares with the name stored in the atlas, so the "(Clone)" name of a returned sprite does not
// find it again. Null when no name matches.
SpritePtr SpriteAtlas::GetSprite(std::string_view name) const {
  for (const Sprite& s : sprites_)
    if (s.name == name) return Copy(s);
  return nullptr;
}

}  // namespace engine

namespace rt::bundles {

namespace {
bool EndsWith(std::string_view s, std::string_view suffix) {
  // The length test comes first because the subtraction would wrap around for a string shorter
  // than the suffix.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
// Removes one atlas suffix, so "ui/icons.atlas.json" becomes "ui/icons"; other names come back
// unchanged.
std::string Stem(const std::string& assetName) {
  for (std::string_view suffix : {".atlas.json", ".spriteatlas"})
    if (EndsWith(assetName, suffix)) return assetName.substr(0, assetName.size() - suffix.size());
  return assetName;
}
}  // namespace

bool IsAtlasName(std::string_view assetName) {
  return EndsWith(assetName, ".atlas.json") || EndsWith(assetName, ".spriteatlas");
}

engine::SpriteAtlasPtr ParseSpriteAtlas(
    std::string_view json, const std::string& assetName,
    const std::function<engine::TexturePtr(const std::string&)>& loadTexture, std::string& why) {
  using engine::Json;
  Json root = Json::parse(json, nullptr, false);
  if (root.is_discarded() || !root.is_object() || !root.contains("sprites") ||
      !root["sprites"].is_object()) {
    why = "is not a valid sprite atlas";
    return nullptr;
  }
  // The default picture sits beside the atlas: "ui/icons.spriteatlas" looks for "ui/icons.png"
  // unless "texture" is a string.
  std::string texturePath = Stem(assetName) + ".png";
  if (root.contains("texture") && root["texture"].is_string())
    texturePath = root["texture"].get<std::string>();
  engine::TexturePtr texture = loadTexture(texturePath);
  if (!texture) {
    why = "names a picture the bundle lacks (" + texturePath + ")";
    return nullptr;
  }
  std::vector<engine::Sprite> sprites;
  for (const auto& [name, e] : root["sprites"].items()) {
    engine::Sprite s;
    s.name = name;
    s.texture = texture;
    // The whole picture is the default, so a sprite given as {} covers the full texture.
    s.rect = {0, 0, float(texture->width()), float(texture->height())};
    // An entry that is not an object is dropped without failing the atlas.
    if (!e.is_object()) continue;
    // A rect without exactly four elements is ignored and the full-texture default stays.
    if (auto r = e.find("rect"); r != e.end() && r->is_array() && r->size() == 4)
      s.rect = r->get<engine::Rect>();
    if (auto b = e.find("border"); b != e.end() && b->is_array() && b->size() == 4)
      s.border = {engine::detail::JsonFloat(*b, 0, 0), engine::detail::JsonFloat(*b, 1, 0),
                  engine::detail::JsonFloat(*b, 2, 0), engine::detail::JsonFloat(*b, 3, 0)};
    if (auto p = e.find("pivot"); p != e.end() && p->is_array()) s.pivot = p->get<engine::Vec2>();
    // Zero and negative values are ignored, which leaves the Sprite's own default in place.
    if (auto p = e.find("ppu"); p != e.end() && p->is_number() && p->get<float>() > 0)
      s.pixelsPerUnit = p->get<float>();
    sprites.push_back(std::move(s));
  }
  // The atlas is named after the last path part without its suffix: "ui/icons.atlas.json" gives
  // "icons".
  size_t slash = assetName.find_last_of('/');
  std::string atlasName =
      Stem(slash == std::string::npos ? assetName : assetName.substr(slash + 1));
  return std::make_shared<const engine::SpriteAtlas>(atlasName, texture, std::move(sprites));
}

}  // namespace rt::bundles
