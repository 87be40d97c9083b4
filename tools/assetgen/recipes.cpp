// Drawn pictures for the kinds the emoji font has no picture of. Flat shapes with darker
// outlines, in the palette of the emoji they sit beside.
#include <cmath>
#include <map>
#include <string>

#include "tools/assetgen/draw2d.h"
#include "tools/assetgen/pictures.h"

namespace assetgen {
namespace {

constexpr float kOutline = 3;

// Painted back to front, as in the other recipes, with y growing downwards. The desk top comes
// third and covers the upper ends of the leg and the drawer block, which start at y = 50 while the
// top reaches 54.
void Desk(Canvas& c) {
  Rgba wood = Hex(0x8D5A34), top = Hex(0xB97A48), drawer = Hex(0xA86B3C);
  c.FillOutlined(RoundRect(18, 50, 30, 118, 2), wood, kOutline);     // leg
  c.FillOutlined(RoundRect(68, 50, 112, 118, 4), drawer, kOutline);  // drawer block
  c.FillOutlined(RoundRect(10, 36, 118, 54, 4), top, kOutline);      // desk top
  for (int i = 0; i < 3; ++i) {
    // Drawer fronts start at y = 60, 79 and 98 and are 14 high, so the last ends at 112, inside
    // the block that ends at 118.
    float y = 60 + i * 19;
    c.Fill(RoundRect(74, y, 106, y + 14, 2), Shade(drawer, 1.25f));
    c.Fill(RoundRect(85, y + 5, 95, y + 9, 1), Hex(0xF2D16B));
  }
}

void Table(Canvas& c) {
  Rgba wood = Hex(0xC68642), top = Hex(0xE0A458);
  // The back legs go first, darker, without an outline and ending at 100 instead of 120, which
  // sets them behind the front pair.
  c.Fill(RoundRect(34, 62, 42, 100, 2), Shade(wood, 0.7f));  // back legs
  c.Fill(RoundRect(86, 62, 94, 100, 2), Shade(wood, 0.7f));
  c.FillOutlined(RoundRect(14, 66, 26, 120, 2), wood, kOutline);
  c.FillOutlined(RoundRect(102, 66, 114, 120, 2), wood, kOutline);
  c.FillOutlined(RoundRect(6, 56, 122, 72, 5), top, kOutline);
  c.Fill(RoundRect(12, 59, 116, 62, 1), Shade(top, 1.3f));
  // A vase with a flower, so it reads as a table and not as the desk.
  c.FillOutlined(Segment({64, 40}, {64, 20}, 1.5f), Hex(0x388E3C), 1);
  c.FillOutlined(Circle({64, 16}, 9), Hex(0xE91E63), 2);
  c.Fill(Circle({64, 16}, 4), Hex(0xFFEB3B));
  // The vase's foot at y = 56 is the upper edge of the table top, so it stands on it.
  c.FillOutlined(Polygon({{54, 40}, {74, 40}, {70, 56}, {58, 56}}), Hex(0x42A5F5), 2);
}

void Harp(Canvas& c) {
  Rgba gold = Hex(0xE8B830), wood = Hex(0xB5651D);
  // The centre line of the soundbox drawn below, from (30, 116) to (104, 32). The two must change
  // together or the strings miss it.
  auto soundboxY = [](float x) { return 116 - (x - 30) * (84.0f / 74.0f); };
  // One full sine wave between x = 28 and 104: it dips to y = 28 at x = 47 and rises to y = 12 at
  // x = 85.
  auto neckY = [](float x) { return 20 + 8 * std::sin((x - 28) / 76 * 6.2832f); };
  // The strings come before the frame, which then covers their ends. The first, at x = 38, runs
  // from about y = 29 to 103.
  for (int i = 0; i < 7; ++i) {
    float x = 38 + i * 9.0f;
    c.Fill(Segment({x, neckY(x) + 3}, {x, soundboxY(x) - 4}, 1.2f), Hex(0x8D6E63));
  }
  // Short straight pieces, 8 pixels apart after the first, approximate the curve. They are joined
  // with the post into one shape, so a single outline surrounds the lot with no seams between
  // pieces.
  Sdf neck = Segment({28, 20}, {48, neckY(48)}, 6);
  for (float x = 48; x < 104; x += 8)
    neck = Union(neck, Segment({x, neckY(x)}, {x + 8, neckY(x + 8)}, 6));
  c.FillOutlined(Segment({30, 116}, {104, 32}, 10), wood, kOutline);
  c.FillOutlined(Union(Segment({26, 20}, {26, 116}, 7), neck), gold, kOutline);
  c.FillOutlined(Circle({26, 18}, 9), Shade(gold, 1.2f), 2);
}

void Tambourine(Canvas& c) {
  P2 o{64, 64};
  c.FillOutlined(Circle(o, 52), Hex(0xD32F2F), kOutline);  // red, unlike any coin
  c.Fill(Circle(o, 42), Hex(0xFBE9C8));
  c.Fill(Circle({56, 56}, 20), Hex(0xFFF6E4));
  for (int i = 0; i < 6; ++i) {
    // Jingles sit 60 degrees apart on radius 47, halfway between the skin's edge at 42 and the rim
    // at 52. For i = 1 the centre is about (87.5, 104.7).
    float a = float(i) * 3.14159f / 3;
    P2 p{o.x + 47 * std::cos(a), o.y + 47 * std::sin(a)};
    c.FillOutlined(Ellipse(p, 8, 8), Hex(0xF2C94C), 2);
    c.Fill(Circle(p, 2.5f), Hex(0x8A6D1F));
  }
  c.Fill(Ring({64, 64}, 12, 1.5f), Hex(0xE57373));
}

void Igloo(Canvas& c) {
  Rgba ice = Hex(0xE3F2FD);
  // A snowdrift it sits in and a tunnel in front, so the dome reads as a house of snow.
  c.FillOutlined(Ellipse({64, 110}, 62, 14), Hex(0xBBDEFB), 2);
  // The subtraction keeps the half of the circle above y = 100, and the flat band from 96 to 108
  // overlaps it, so dome and base share one outline.
  c.FillOutlined(Union(Subtract(Circle({64, 100}, 56), RoundRect(0, 100, 128, 128, 0)),
                       RoundRect(4, 96, 124, 108, 3)),
                 ice, kOutline);
  c.Fill(RoundRect(8, 100, 120, 106, 2), Shade(ice, 0.85f));
  Rgba line = Hex(0x90CAF9);
  for (float r : {22.0f, 40.0f})
    c.Fill(Subtract(Ring({64, 100}, r + 2, 1.3f), RoundRect(0, 100, 128, 128, 0)), line);
  // Slanted joints between the courses of blocks, from radius 24 out to 40 with the outer end 0.2
  // radians further on. The sine is subtracted because y grows downwards; even the last outer
  // angle, 2.85, is below pi, so the joints stay above the base.
  for (float a : {0.5f, 1.0f, 1.55f, 2.1f, 2.65f}) {
    float x0 = 64 + 24 * std::cos(a), y0 = 100 - 24 * std::sin(a);
    float x1 = 64 + 40 * std::cos(a + 0.2f), y1 = 100 - 40 * std::sin(a + 0.2f);
    c.Fill(Segment({x0, y0}, {x1, y1}, 1.3f), line);
  }
  // A circle on a box makes the tunnel's arch. The circle alone would reach y = 120, so everything
  // from 116 down is cut away for a flat floor.
  c.FillOutlined(Subtract(Union(Circle({64, 96}, 24), RoundRect(40, 96, 88, 116, 2)),
                          RoundRect(0, 116, 128, 128, 0)),
                 Shade(ice, 0.95f), kOutline);
  // The dark opening is built the same way, smaller, and painted last to lie on the tunnel's
  // front.
  c.FillOutlined(Subtract(Union(Circle({64, 100}, 13), RoundRect(51, 100, 77, 116, 1)),
                          RoundRect(0, 116, 128, 128, 0)),
                 Hex(0x37474F), 2);
}

void TreasureChest(Canvas& c) {
  Rgba wood = Hex(0x8B4513), gold = Hex(0xF4C430);
  c.FillOutlined(RoundRect(14, 58, 114, 114, 6), wood, kOutline);
  // Only the upper half of the ellipse is kept, so the lid ends flat at y = 58, the top edge of
  // the box.
  c.FillOutlined(Subtract(Ellipse({64, 58}, 50, 30), RoundRect(0, 58, 128, 128, 0)),
                 Shade(wood, 1.2f), kOutline);
  // Coins peeking out under the lid.
  for (int i = 0; i < 5; ++i) c.FillOutlined(Circle({30 + i * 17.0f, 58}, 7), gold, 1.5f);
  // Painted after the coins, which span y = 51 to 65, so the band hides their lowest part and they
  // seem to stick out of the chest.
  c.Fill(RoundRect(14, 62, 114, 70, 2), gold);
  c.Fill(RoundRect(26, 30, 34, 114, 2), gold);
  c.Fill(RoundRect(94, 30, 102, 114, 2), gold);
  c.FillOutlined(RoundRect(54, 66, 74, 88, 4), gold, 2);
  c.Fill(Circle({64, 76}, 3), Hex(0x3E2723));
}

void Xylophone(Canvas& c) {
  const unsigned colours[] = {0xE53935, 0xFB8C00, 0xFDD835, 0x43A047, 0x1E88E5, 0x8E24AA};
  // The two rails converge to the right as the bars do, and are painted first so that the bars lie
  // across them.
  c.FillOutlined(Polygon({{8, 40}, {120, 56}, {120, 64}, {8, 48}}), Hex(0x795548), 2);
  c.FillOutlined(Polygon({{8, 92}, {120, 80}, {120, 88}, {8, 100}}), Hex(0x795548), 2);
  for (int i = 0; i < 6; ++i) {
    // Each bar loses 5 pixels at both ends compared with the one before: the first spans y = 24 to
    // 116, the sixth 49 to 91. The dots below keep 10 pixels from either end.
    float x = 12 + i * 18.0f, shrink = i * 5.0f;
    c.FillOutlined(RoundRect(x, 24 + shrink, x + 14, 116 - shrink, 4), Hex(colours[i]), 2.5f);
    c.Fill(Circle({x + 7, 34 + shrink}, 2), Hex(0xEEEEEE));
    c.Fill(Circle({x + 7, 106 - shrink}, 2), Hex(0xEEEEEE));
  }
  c.FillOutlined(Segment({70, 8}, {104, 36}, 2.5f), Hex(0xA1887F), 1.5f);
  c.FillOutlined(Circle({68, 8}, 6), Hex(0xE53935), 1.5f);
}

void Cannon(Canvas& c) {
  Rgba metal = Hex(0x455A64);
  c.FillOutlined(Polygon({{14, 54}, {96, 22}, {108, 44}, {28, 84}}), metal, kOutline);
  c.FillOutlined(Ellipse({102, 33}, 9, 13), Shade(metal, 1.3f), 2);
  c.Fill(Ellipse({103, 33}, 5, 8), Hex(0x1C262B));
  c.Fill(Segment({30, 58}, {92, 34}, 3), Shade(metal, 1.5f));
  c.FillOutlined(Circle({44, 92}, 26), Hex(0x8D6E63), kOutline);
  c.Fill(Ring({44, 92}, 16, 2.5f), Hex(0x5D4037));
  // Each spoke crosses the whole wheel, so four at 45 degree steps give eight arms. The hub is
  // painted afterwards over the crossing.
  for (int i = 0; i < 4; ++i) {
    float a = float(i) * 3.14159f / 4;
    c.Fill(Segment({44 - 22 * std::cos(a), 92 - 22 * std::sin(a)},
                   {44 + 22 * std::cos(a), 92 + 22 * std::sin(a)}, 2),
           Hex(0x5D4037));
  }
  c.Fill(Circle({44, 92}, 6), Hex(0xFFCA28));
  c.FillOutlined(Circle({108, 100}, 9), Hex(0x263238), 2);
  c.FillOutlined(Circle({118, 116}, 7), Hex(0x263238), 2);
}

void Tank(Canvas& c) {
  Rgba green = Hex(0x5B8C3A);
  c.FillOutlined(RoundRect(10, 84, 118, 114, 14), Hex(0x3B3B3B), kOutline);
  // Wheels go on the track before the hull; their centres run from x = 22 to 107, 17 apart, which
  // leaves 3 pixels between neighbours of radius 7.
  for (int i = 0; i < 6; ++i) c.Fill(Circle({22 + i * 17.0f, 99}, 7), Hex(0x757575));
  c.FillOutlined(Polygon({{14, 84}, {26, 64}, {104, 64}, {116, 84}}), green, kOutline);
  c.FillOutlined(RoundRect(38, 42, 86, 66, 10), Shade(green, 1.15f), kOutline);
  // The gun starts at x = 82, inside the turret that ends at 86, so no gap shows between them.
  c.FillOutlined(RoundRect(82, 48, 124, 56, 3), Shade(green, 0.9f), 2.5f);
  c.Fill(Circle({56, 52}, 4), Hex(0xF5E663));
}

void SpinningTop(Canvas& c) {
  const unsigned bands[] = {0xE53935, 0xFDD835, 0x1E88E5, 0x43A047};
  // Kept as a value because the bands below are cut from the same shape.
  Sdf body = Union(Ellipse({64, 62}, 52, 24), Polygon({{14, 64}, {114, 64}, {68, 118}, {60, 118}}));
  c.FillOutlined(body, Hex(0xFB8C00), kOutline);
  for (int i = 0; i < 4; ++i) {
    float y = 54 + i * 14.0f;
    // Keeps only the slice of the body from y to y + 7, so each band follows the tapering sides.
    // Bands start at 54, 68, 82 and 96, with 7 pixels of the body colour between them.
    c.Fill(Subtract(Subtract(body, RoundRect(0, 0, 128, y, 0)), RoundRect(0, y + 7, 128, 128, 0)),
           Hex(bands[i]));
  }
  // This upper face spans y = 40 to 64 and covers the middle of the first band, leaving it visible
  // only towards the sides.
  c.Fill(Ellipse({64, 52}, 40, 12), Hex(0xFFCC80));
  c.FillOutlined(RoundRect(58, 10, 70, 50, 4), Hex(0x8D6E63), 2.5f);
}

}  // namespace

// Names must match a key exactly, in lower case and without spaces. An unknown name gives an empty
// image, which PictureFor passes on as its own failure.
Image DrawRecipe(const std::string& recipe) {
  using Draw = void (*)(Canvas&);
  static const std::map<std::string, Draw> kRecipes = {
      {"desk", Desk},           {"table", Table},
      {"harp", Harp},           {"tambourine", Tambourine},
      {"igloo", Igloo},         {"treasurechest", TreasureChest},
      {"xylophone", Xylophone}, {"cannon", Cannon},
      {"tank", Tank},           {"spinningtop", SpinningTop}};
  auto it = kRecipes.find(recipe);
  if (it == kRecipes.end()) return {};
  // The recipes use fixed coordinates for a 128 pixel square, so changing kPictureSize would leave
  // them cropped or off centre here. They need not keep the margin themselves, since PictureFor
  // fits the result again.
  Image img(kPictureSize, kPictureSize);
  Canvas c(img);
  it->second(c);
  return img;
}

}  // namespace assetgen
