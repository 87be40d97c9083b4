// Sprites by path: a whole texture with an optional sidecar, or a region of an atlas.
#include <string>
#include <unordered_map>

#include "engine/canvas.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace engine {

namespace {

// Maps the full requested path, including any "#name", to its sprite. The local static is built on
// first use, so callers don't depend on static initialization order. Each entry keeps its sprite,
// and through it the texture, alive until the cache is cleared.
std::unordered_map<std::string, SpritePtr>& Cache() {
  static std::unordered_map<std::string, SpritePtr> cache;
  return cache;
}

std::optional<Json> ReadJson(const std::string& file) {
  auto bytes = Resources::LoadBytes(file);
  if (!bytes) return std::nullopt;
  // The last argument turns exceptions off; malformed text comes back as a discarded value, tested
  // next.
  Json j = Json::parse(*bytes, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Error("[ui] " + file + " is not a JSON object; check the sprite data");
    return std::nullopt;
  }
  return j;
}

Vec4 ReadBorder(const Json& j) {
  auto it = j.find("border");
  // Anything but exactly four entries counts as no border.
  if (it == j.end() || !it->is_array() || it->size() != 4) return {};
  return {detail::JsonFloat(*it, 0, 0), detail::JsonFloat(*it, 1, 0), detail::JsonFloat(*it, 2, 0),
          detail::JsonFloat(*it, 3, 0)};
}

SpritePtr LoadWhole(const std::string& path) {
  TexturePtr tex = Texture::Load(path + ".png");
  if (!tex) return nullptr;
  auto s = std::make_shared<Sprite>();
  s->name = path;
  s->texture = tex;
  s->rect = {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
  if (Resources::Exists(path + ".sprite.json"))
    if (auto side = ReadJson(path + ".sprite.json")) {
      s->border = ReadBorder(*side);
      if (auto p = side->find("pivot"); p != side->end() && p->is_array())
        s->pivot = p->get<Vec2>();
      // A ppu of zero or less is ignored and the Sprite default stays.
      if (auto p = side->find("ppu"); p != side->end() && p->is_number() && p->get<float>() > 0)
        s->pixelsPerUnit = p->get<float>();
    }
  return s;
}

SpritePtr LoadFromAtlas(const std::string& atlas, const std::string& name) {
  auto j = ReadJson(atlas + ".atlas.json");
  if (!j) {
    Log::Error("[ui] sprite atlas " + atlas + ".atlas.json is missing or bad");
    return nullptr;
  }
  auto sprites = j->find("sprites");
  if (sprites == j->end() || !sprites->is_object() || !sprites->contains(name)) {
    Log::Error("[ui] sprite atlas " + atlas + " has no sprite \"" + name + "\"");
    return nullptr;
  }
  // A reference into j, which must therefore outlive the rest of this function.
  const Json& e = (*sprites)[name];
  // Without a "texture" entry the image sits beside the atlas data: atlas "ui/icons" uses
  // "ui/icons.png".
  std::string texPath = j->value("texture", atlas + ".png");
  TexturePtr tex = Texture::Load(texPath);
  if (!tex) return nullptr;
  auto s = std::make_shared<Sprite>();
  s->name = atlas + "#" + name;
  s->texture = tex;
  // An entry without a four-element rect covers the whole texture.
  if (auto r = e.find("rect"); r != e.end() && r->is_array() && r->size() == 4)
    s->rect = r->get<Rect>();
  else
    s->rect = {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
  s->border = ReadBorder(e);
  if (auto p = e.find("pivot"); p != e.end() && p->is_array()) s->pivot = p->get<Vec2>();
  return s;
}

}  // namespace

SpritePtr LoadSprite(std::string_view path) {
  std::string key(path);
  if (auto it = Cache().find(key); it != Cache().end()) return it->second;
  SpritePtr s;
  // The first '#' selects an atlas: "ui/icons#star" becomes atlas "ui/icons" and sprite "star".
  if (size_t hash = key.find('#'); hash != std::string::npos)
    s = LoadFromAtlas(key.substr(0, hash), key.substr(hash + 1));
  else
    s = LoadWhole(key);
  // Failures are not cached, so the next request for this path tries the load again and logs
  // again.
  if (!s) {
    Log::Error("[ui] sprite \"" + key + "\" not found; check the resource path");
    return nullptr;
  }
  Cache()[key] = s;
  return s;
}

}  // namespace engine

namespace rt {
// Drops only the cache's own references; sprites still held elsewhere stay alive, and a later
// LoadSprite builds a new object.
void ClearSpriteCache() { engine::Cache().clear(); }
}  // namespace rt
