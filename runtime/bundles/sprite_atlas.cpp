// Sprite atlases: one texture, many named sprites.
#include "engine/bundle.h"

namespace engine {

namespace {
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

SpritePtr SpriteAtlas::GetSprite(std::string_view name) const {
  for (const Sprite& s : sprites_)
    if (s.name == name) return Copy(s);
  return nullptr;
}

}  // namespace engine
