#include "tools/assetgen/ui_art.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "tools/assetgen/draw2d.h"

namespace assetgen {
namespace {

// A rounded panel: white face, light rim, soft drop shadow below. The shadow margin is part
// of the slice border, so stretching keeps it even.
Sprite Panel(const std::string& name, Rgba face, Rgba rim) {
  const int size = 160, margin = 14, radius = 36;
  Image img(size, size);
  Canvas c(img);
  Sdf body = RoundRect(margin, margin - 4, size - margin, size - margin - 4, radius);
  c.Shadow(body, 0, 6, 12, 0.28f);
  c.Fill(body, rim);
  c.Fill(RoundRect(margin + 5, margin + 1, size - margin - 5, size - margin - 9, radius - 5), face);
  int b = margin + radius + 4;
  return {name, img, {b, b, b, b}};
}

// A saturated button: darker bottom edge for depth, a lighter top half, a soft highlight.
Sprite Button(const std::string& name, unsigned colour) {
  const int w = 160, h = 128, r = 40;
  Rgba base = Hex(colour);
  Image img(w, h);
  Canvas c(img);
  c.Shadow(RoundRect(6, 10, w - 6, h - 6, r), 0, 4, 8, 0.25f);
  c.Fill(RoundRect(6, 12, w - 6, h - 6, r), Shade(base, 0.62f));  // bottom edge
  c.Fill(RoundRect(6, 6, w - 6, h - 18, r),
         VerticalGradient(6, Shade(base, 1.25f), float(h - 18), base));
  c.Fill(RoundRect(22, 12, w - 22, 34, 11), Hex(0xFFFFFF, 90));  // gloss
  return {name, img, {r + 8, r + 8, r + 8, r + 8}};
}

Sprite Badge() {
  Image img(64, 64);
  Canvas c(img);
  c.Shadow(Circle({32, 32}, 26), 0, 2, 4, 0.3f);
  c.Fill(Circle({32, 31}, 27), Hex(0xFFFFFF));
  c.Fill(Circle({32, 31}, 22), VerticalGradient(9, Hex(0xFF6B6B), 53, Hex(0xE53935)));
  return {"badge", img, {}};
}

// A plain light disc for the panels to tint (the bonus panel's day marks).
Sprite Disc() {
  Image img(96, 96);
  Canvas c(img);
  c.Shadow(Circle({48, 48}, 40), 0, 2, 4, 0.2f);
  c.Fill(Circle({48, 47}, 42), Hex(0xFFFFFF));
  c.Fill(Circle({48, 47}, 37), VerticalGradient(10, Hex(0xFFFFFF), 84, Hex(0xF2F2F2)));
  return {"disc", img, {}};
}

Sprite Bar(const std::string& name, Rgba top, Rgba bottom, Rgba rim) {
  Image img(96, 40);
  Canvas c(img);
  c.Fill(RoundRect(0, 0, 96, 40, 20), rim);
  c.Fill(RoundRect(3, 3, 93, 37, 17), VerticalGradient(3, top, 37, bottom));
  c.Fill(RoundRect(12, 7, 84, 14, 4), Hex(0xFFFFFF, 70));
  return {name, img, {22, 18, 22, 18}};
}

Sprite Close() {
  Image img(96, 96);
  Canvas c(img);
  c.Shadow(Circle({48, 48}, 40), 0, 3, 6, 0.3f);
  c.Fill(Circle({48, 46}, 40), Hex(0xFFFFFF));
  c.Fill(Circle({48, 46}, 34), VerticalGradient(12, Hex(0xFF7A7A), 80, Hex(0xE53935)));
  c.Fill(Union(Segment({34, 32}, {62, 60}, 5), Segment({62, 32}, {34, 60}, 5)), Hex(0xFFFFFF));
  return {"btn_close", img, {}};
}

// The tray strip and the HUD's top bar: translucent rounded strips.
Sprite Strip(const std::string& name, Rgba fill) {
  Image img(96, 96);
  Canvas c(img);
  c.Fill(RoundRect(2, 2, 94, 94, 30), fill);
  return {name, img, {36, 36, 36, 36}};
}

// A number of the revive countdown: a white bold figure with a dark rim on an orange disc.
Sprite Digit(const Fonts& fonts, int value) {
  const int size = 160;
  Image img(size, size);
  Canvas c(img);
  c.Shadow(Circle({80, 80}, 70), 0, 4, 8, 0.3f);
  c.Fill(Circle({80, 78}, 72), Hex(0xFFFFFF));
  c.Fill(Circle({80, 78}, 64), VerticalGradient(14, Hex(0xFFB23F), 142, Hex(0xFF6A1A)));
  const std::string text = std::to_string(value);
  const int pixels = text.size() > 1 ? 84 : 104;
  int x = (size - fonts.MeasureText(text, pixels)) / 2;
  for (char ch : text) {
    Image outer = fonts.GlyphMask(char32_t(ch), pixels, 10);
    Image inner = fonts.GlyphMask(char32_t(ch), pixels, 3);
    if (outer.empty() || inner.empty()) throw std::runtime_error("ui digit: glyph missing");
    const int advance = fonts.MeasureText(std::string(1, ch), pixels);
    const int ox = x + (advance - outer.width) / 2, oy = (size - outer.height) / 2 - 2;
    for (int j = 0; j < outer.height; ++j)
      for (int i = 0; i < outer.width; ++i) {
        const int px = ox + i, py = oy + j;
        if (px < 0 || py < 0 || px >= size || py >= size) continue;
        BlendPixel(img.at(px, py), Hex(0x8A3A00), outer.at(i, j).a / 255.0f);
        const int ii = i - (outer.width - inner.width) / 2,
                  jj = j - (outer.height - inner.height) / 2;
        if (ii >= 0 && jj >= 0 && ii < inner.width && jj < inner.height)
          BlendPixel(img.at(px, py), Hex(0xFFFFFF), inner.at(ii, jj).a / 255.0f);
      }
    x += advance;
  }
  return {"digit_" + text, img, {}};
}

Sprite Icon(const Fonts& fonts, const std::string& name, char32_t cp) {
  Image raw = fonts.Emoji(cp);
  if (raw.empty()) throw std::runtime_error("ui icon " + name + ": emoji missing from the font");
  Image img(128, 128);
  float s = 116.0f / float(std::max(raw.width, raw.height));
  int w = int(raw.width * s + 0.5f), h = int(raw.height * s + 0.5f);
  Blit(img, Resample(raw, w, h), (128 - w) / 2, (128 - h) / 2);
  return {name, img, {}};
}

}  // namespace

std::vector<Sprite> MakeUiSprites(const Fonts& fonts) {
  std::vector<Sprite> s;
  s.push_back(Panel("panel", Hex(0xFFFFFF), Hex(0xFFE7C2)));
  s.push_back(Panel("panel_inner", Hex(0xFFF6E8), Hex(0xF6D9AE)));
  s.push_back(Button("btn_green", 0x3CC45B));
  s.push_back(Button("btn_yellow", 0xFFC21A));
  s.push_back(Button("btn_blue", 0x2E9BFF));
  s.push_back(Button("btn_red", 0xFF4D4D));
  s.push_back(Button("btn_purple", 0xA55EEA));
  s.push_back(Button("btn_grey", 0xA0A7B4));
  s.push_back(Badge());
  s.push_back(Close());
  s.push_back(Disc());
  s.push_back(Bar("progress_bg", Hex(0x6B4A2E, 200), Hex(0x8A6440, 200), Hex(0x4A3220, 230)));
  s.push_back(Bar("progress_fill", Hex(0xFFE15A), Hex(0xFF9F1A), Hex(0xE07B00)));
  s.push_back(Strip("tray_strip", Hex(0x5B3A29, 150)));
  s.push_back(Strip("hud_bar", Hex(0xFFFFFF, 170)));
  const std::pair<const char*, char32_t> icons[] = {
      {"icon_coupon", 0x1F3AB}, {"icon_money", 0x1F4B5},   {"icon_redpacket", 0x1F9E7},
      {"icon_piggy", 0x1F416},  {"icon_gift", 0x1F381},    {"icon_calendar", 0x1F4C5},
      {"icon_task", 0x1F4CB},   {"icon_settings", 0x2699}, {"icon_undo", 0x21A9},
      {"icon_hint", 0x1F4A1},   {"icon_remove", 0x1FA84},  {"icon_reshuffle", 0x1F500},
      {"icon_hand", 0x1F446},   {"icon_star", 0x2B50},     {"icon_coin", 0x1FA99},
      {"icon_video", 0x1F3AC},  {"icon_lock", 0x1F512},    {"icon_check", 0x2705},
      {"icon_sound", 0x1F50A},  {"icon_music", 0x1F3B5},   {"icon_vibrate", 0x1F4F3},
      {"icon_trophy", 0x1F3C6}, {"icon_clock", 0x23F0},    {"icon_heart", 0x2764},
      {"icon_sparkle", 0x2728}, {"icon_sad", 0x1F622},     {"icon_party", 0x1F389}};
  for (const auto& [name, cp] : icons) s.push_back(Icon(fonts, name, cp));
  for (int d = 0; d <= 10; ++d) s.push_back(Digit(fonts, d));
  return s;
}

Atlas PackAtlas(const std::vector<Sprite>& sprites, int width, int padding) {
  std::vector<size_t> order(sprites.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return sprites[a].image.height > sprites[b].image.height;
  });
  Atlas atlas;
  int x = padding, y = padding, shelf = 0;
  for (size_t i : order) {
    const Image& im = sprites[i].image;
    if (im.width + 2 * padding > width)
      throw std::runtime_error("atlas: sprite wider than the atlas");
    if (x + im.width + padding > width) {
      x = padding;
      y += shelf + padding;
      shelf = 0;
    }
    atlas.entries.push_back({sprites[i].name, x, y, im.width, im.height, sprites[i].border});
    x += im.width + padding;
    shelf = std::max(shelf, im.height);
  }
  int height = (y + shelf + padding + 3) / 4 * 4;
  atlas.image = Image(width, height);
  for (size_t k = 0; k < order.size(); ++k) {
    const AtlasEntry& e = atlas.entries[k];
    const Image& im = sprites[order[k]].image;
    for (int j = 0; j < im.height; ++j)
      for (int i = 0; i < im.width; ++i) atlas.image.at(e.x + i, e.y + j) = im.at(i, j);
  }
  std::sort(atlas.entries.begin(), atlas.entries.end(),
            [](const AtlasEntry& a, const AtlasEntry& b) { return a.name < b.name; });
  return atlas;
}

}  // namespace assetgen
