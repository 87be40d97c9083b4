#include "tools/assetgen/icons.h"

#include <algorithm>
#include <stdexcept>

#include "tools/assetgen/draw2d.h"

namespace assetgen {

namespace {
constexpr int kMaster = 256;
constexpr char32_t kCherry = 0x1F352;

Image MasterIcon(const Fonts& fonts) {
  Image img(kMaster, kMaster);
  Canvas c(img);
  // The tile: the loading screen's peach-to-sky gradient, with a soft drop shadow.
  Sdf tile = RoundRect(10, 8, 246, 244, 54);
  c.Shadow(tile, 0, 4, 6, 0.30f);
  c.Fill(tile, VerticalGradient(8, Hex(0xFFC496), 244, Hex(0x78BAF5)));
  // The tray: a white rounded bar with a darker bottom edge, like the game's buttons.
  c.Fill(RoundRect(28, 168, 228, 220, 24), Hex(0x4F7FB8));
  c.Fill(RoundRect(28, 160, 228, 212, 24), Hex(0xFFFFFF));

  Image raw = fonts.Emoji(kCherry);
  if (raw.empty()) throw std::runtime_error("icon: the cherry emoji is missing from the font");
  const int side = 72;
  float s = side / float(std::max(raw.width, raw.height));
  Image cherry = Resample(raw, int(raw.width * s + 0.5f), int(raw.height * s + 0.5f));
  for (int i = 0; i < 3; ++i) Blit(img, cherry, 40 + i * 64 + (side - cherry.width) / 2, 110);
  // A big one above: the three that merge.
  const int big = 100;
  s = big / float(std::max(raw.width, raw.height));
  Blit(img, Resample(raw, int(raw.width * s + 0.5f), int(raw.height * s + 0.5f)),
       (kMaster - big) / 2, 14);
  return img;
}
}  // namespace

Image MakeIcon(const Fonts& fonts, int size) {
  Image master = MasterIcon(fonts);
  return size == kMaster ? master : Resample(master, size, size);
}

}  // namespace assetgen
