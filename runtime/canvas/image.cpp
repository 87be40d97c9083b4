// Images (simple, nine-sliced, filled, grey) and raw images.
#include <algorithm>
#include <cmath>

#include "engine/canvas.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/ui_graphics.h"
#include "runtime/canvas/ui_mesh.h"

namespace engine {

// Turns two UI graphics into quads and triangles, one drawing part of an atlas texture and the
// other a plain texture region. Setters store state and mark the UI changed; BuildMesh later reads
// that state, selects texture and material with mesh.Use, then adds geometry for the rect it is
// given. Positions have y growing upward while v grows downward from the top row, so code that
// pairs the two flips one of them. Reflect moves the same state through Fields and loads an asset
// again when its path differs.
ENGINE_REGISTER_BEHAVIOUR(UiImage, "Image");
ENGINE_REGISTER_BEHAVIOUR(RawImage, "RawImage");

namespace {

// Pixel rect of the sprite as fractions of its texture: x 64 and width 32 in a 256 wide texture
// give 0.25 and 0.125. A missing or zero-sized texture yields the full 0..1 range, which also
// keeps the divisions away from zero.
Rect SpriteUv(const Sprite* s) {
  if (!s || !s->texture || s->texture->width() <= 0 || s->texture->height() <= 0)
    return {0, 0, 1, 1};
  float tw = static_cast<float>(s->texture->width()), th = static_cast<float>(s->texture->height());
  return {s->rect.x / tw, s->rect.y / th, s->rect.width / tw, s->rect.height / th};
}

// `rect` shrunk to the picture's aspect, centred.
Rect FitAspect(const Rect& r, float aspect) {
  if (aspect <= 0 || r.width <= 0 || r.height <= 0) return r;
  // A rect wider than the picture keeps its height and loses width: 200x100 with aspect 1 becomes
  // 100x100, moved right by 50. Otherwise the width stays and the height shrinks.
  if (r.width / r.height > aspect) {
    float w = r.height * aspect;
    return {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
  }
  float h = r.width / aspect;
  return {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
}

// Finds the uv of a point by its fraction across `pos`; y is flipped because v runs down. A
// zero-sized side counts as fraction 0 instead of dividing by zero.
Vec2 Map(const Rect& pos, const Rect& uv, Vec2 p) {
  float fx = pos.width != 0 ? (p.x - pos.x) / pos.width : 0;
  float fy = pos.height != 0 ? (p.y - pos.y) / pos.height : 0;
  return {uv.x + fx * uv.width, uv.yMax() - fy * uv.height};
}

// Cuts rect and uv into a 3x3 grid at the borders, so corners keep their size while the edges and
// the middle stretch. The border holds left, bottom, right and top in x, y, z and w.
void AddSliced(UiMesh& mesh, const Rect& r, const Rect& uv, Vec4 borderPx, float unitsPerPixel,
               Vec2 texPixels, uint32_t rgba) {
  // Border sizes in rect units and in uv; shrunk together when the rect is smaller than them.
  float l = borderPx.x * unitsPerPixel, b = borderPx.y * unitsPerPixel;
  float rr = borderPx.z * unitsPerPixel, t = borderPx.w * unitsPerPixel;
  // Opposite borders that don't fit share one factor. With left and right at 20 in a rect 30 wide,
  // sx is 30/40 = 0.75, both become 15 and the middle column has no width. The uv cuts stay
  // unscaled, so the whole border art is squeezed rather than cropped.
  float sx = l + rr > r.width && l + rr > 0 ? r.width / (l + rr) : 1;
  float sy = b + t > r.height && b + t > 0 ? r.height / (b + t) : 1;
  l *= sx, rr *= sx, b *= sy, t *= sy;
  float xs[4] = {r.x, r.x + l, r.xMax() - rr, r.xMax()};
  float ys[4] = {r.y, r.y + b, r.yMax() - t, r.yMax()};
  float us[4] = {uv.x, uv.x + borderPx.x / texPixels.x, uv.xMax() - borderPx.z / texPixels.x,
                 uv.xMax()};
  // v runs from the top: the bottom edge is at uv.yMax().
  float vs[4] = {uv.yMax(), uv.yMax() - borderPx.y / texPixels.y, uv.y + borderPx.w / texPixels.y,
                 uv.y};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Skips empty cells, such as the column of a zero border or a middle that was squeezed away.
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
      mesh.AddQuad({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]},
                   {us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]}, rgba);
    }
}

// Builds a triangle fan around the centre, clockwise from the origin side. Rim points lie on the
// rectangle's outline, so its corners must be fan points too or the shape would be cut across
// them.
void AddRadial(UiMesh& mesh, const Rect& r, const Rect& uv, float fill, int origin, uint32_t rgba) {
  if (fill <= 0) return;
  const float start[4] = {-90, 0, 90, 180};  // bottom, right, top, left
  float a0 = start[std::clamp(origin, 0, 3)] * kDeg2Rad;
  float sweep = fill * 2 * kPi;
  Vec2 c = r.center();
  float hw = r.width * 0.5f, hh = r.height * 0.5f;
  auto edgePoint = [&](float angle) {
    float dx = std::cos(angle), dy = std::sin(angle);
    // Distance along the ray to the vertical sides; the huge value stands in for a ray parallel to
    // them, so that the other distance wins the min below.
    float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f;
    float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f;
    float t = std::min(tx, ty);
    return Vec2{c.x + dx * t, c.y + dy * t};
  };
  // Clockwise from the origin: the corners passed on the way and the end.
  std::vector<float> steps{0};
  for (Vec2 k : {Vec2{hw, hh}, Vec2{hw, -hh}, Vec2{-hw, -hh}, Vec2{-hw, hh}}) {
    float d = a0 - std::atan2(k.y, k.x);
    // fmod keeps the sign of its input, so a second pass brings the angle into 0..2 pi: -135
    // degrees becomes 225.
    d = std::fmod(std::fmod(d, 2 * kPi) + 2 * kPi, 2 * kPi);
    // Keeps corners strictly inside the sweep, as both ends are added separately. On a square,
    // origin 0 with fill 0.25 sweeps 90 degrees from the bottom and passes the bottom-left corner
    // at 45, giving steps 0, 45, 90 and two triangles.
    if (d > 0 && d < sweep) steps.push_back(d);
  }
  steps.push_back(sweep);
  std::sort(steps.begin(), steps.end());
  uint32_t center = mesh.AddVertex(c, Map(r, uv, c), rgba);
  uint32_t prev = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    Vec2 p = edgePoint(a0 - steps[i]);
    uint32_t v = mesh.AddVertex(p, Map(r, uv, p), rgba);
    if (i > 0) mesh.AddTriangle(center, prev, v);
    prev = v;
  }
}

}  // namespace

// --- Image ---

void UiImage::SetSprite(SpritePtr s) {
  sprite_ = std::move(s);
  spritePath_ = sprite_ ? sprite_->name : std::string();
  ui::MarkChanged();
}
void UiImage::SetSprite(std::string_view path) {
  spritePath_ = std::string(path);
  sprite_ = path.empty() ? nullptr : LoadSprite(path);
  ui::MarkChanged();
}
void UiImage::SetType(Type t) {
  type_ = t;
  ui::MarkChanged();
}
void UiImage::SetFillMethod(FillMethod m) {
  fillMethod_ = m;
  ui::MarkChanged();
}
void UiImage::SetFillOrigin(int o) {
  fillOrigin_ = o;
  ui::MarkChanged();
}
void UiImage::SetFillAmount(float f) {
  // Clamping comes before the comparison, so pushing past a limit already reached doesn't mark the
  // UI changed.
  f = Clamp01(f);
  if (f == fillAmount_) return;
  fillAmount_ = f;
  ui::MarkChanged();
}
void UiImage::SetPreserveAspect(bool on) {
  preserveAspect_ = on;
  ui::MarkChanged();
}
void UiImage::SetMaterial(Material m) {
  material_ = m;
  ui::MarkChanged();
}

void UiImage::Reflect(Fields& f) {
  Graphic::Reflect(f);
  // Works on a copy, so that after a read the new path can be compared with the old one and the
  // sprite is loaded again only if they differ.
  std::string path = spritePath_;
  f("sprite", path);
  f("imageType", type_);  // "type" is the component's own type name in templates
  f("fillMethod", fillMethod_);
  f("fillOrigin", fillOrigin_);
  f("fillAmount", fillAmount_);
  f("preserveAspect", preserveAspect_);
  std::string material = material_ == Material::Grey ? "grey" : "";
  f("material", material);
  if (f.reading()) {
    fillAmount_ = Clamp01(fillAmount_);
    material_ = material == "grey" ? Material::Grey : Material::Normal;
    if (path != spritePath_) SetSprite(std::string_view(path));
  }
}

Vec2 UiImage::PreferredSize() const {
  if (!sprite_) return {};
  // 100 pixels per unit is the neutral density: at 50 the factor is 2 and a 64 pixel sprite
  // prefers 128 units.
  float k = sprite_->pixelsPerUnit > 0 ? 100.0f / sprite_->pixelsPerUnit : 1;
  return {sprite_->rect.width * k, sprite_->rect.height * k};
}

void UiImage::BuildMesh(UiMesh& mesh, const Rect& rect, float) const {
  if (rect.width <= 0 || rect.height <= 0) return;
  const Sprite* s = sprite_.get();
  // Without a sprite the image still draws, with a null texture and the full uv range, as a rect
  // in its colour.
  mesh.Use(s && s->texture ? s->texture.get() : nullptr,
           material_ == Material::Grey ? UiMesh::Material::Grey : UiMesh::Material::Normal);
  uint32_t rgba = rt::PackColor(color_ * tint_);
  Rect uv = SpriteUv(s);
  Rect pos = rect;
  if (preserveAspect_ && s && s->rect.height > 0 && type_ != Type::Sliced)
    pos = FitAspect(rect, s->rect.width / s->rect.height);
  // A sliced image whose borders are all zero falls through to the plain quad below.
  bool sliced = type_ == Type::Sliced && s && s->texture && s->border != Vec4{};
  if (sliced) {
    float k = s->pixelsPerUnit > 0 ? 100.0f / s->pixelsPerUnit : 1;
    AddSliced(mesh, pos, uv, s->border, k,
              {static_cast<float>(s->texture->width()), static_cast<float>(s->texture->height())},
              rgba);
    return;
  }
  if (type_ != Type::Filled || fillAmount_ >= 1) {
    mesh.AddQuad(pos, uv, rgba);
    return;
  }
  if (fillAmount_ <= 0) return;
  switch (fillMethod_) {
    case FillMethod::Horizontal: {
      Rect p = pos, u = uv;
      p.width *= fillAmount_;
      u.width *= fillAmount_;
      if (fillOrigin_ == 1) {
        p.x = pos.xMax() - p.width;
        u.x = uv.xMax() - u.width;
      }
      mesh.AddQuad(p, u, rgba);
      break;
    }
    case FillMethod::Vertical: {
      Rect p = pos, u = uv;
      p.height *= fillAmount_;
      u.height *= fillAmount_;
      // A top fill moves the position and keeps uv.y, a bottom fill does the reverse, because y
      // and v run in opposite directions.
      if (fillOrigin_ == 1)
        p.y = pos.yMax() - p.height;  // from the top: uv starts at the top row
      else
        u.y = uv.yMax() - u.height;
      mesh.AddQuad(p, u, rgba);
      break;
    }
    case FillMethod::Radial360:
      AddRadial(mesh, pos, uv, fillAmount_, fillOrigin_, rgba);
      break;
  }
}

// --- RawImage ---

void RawImage::SetTexture(TexturePtr t) {
  texture_ = std::move(t);
  ui::MarkChanged();
}
void RawImage::SetUvRect(Rect r) {
  uvRect_ = r;
  ui::MarkChanged();
}
void RawImage::Reflect(Fields& f) {
  Graphic::Reflect(f);
  std::string path = texturePath_;
  f("texture", path);
  f("uvRect", uvRect_);
  if (f.reading() && path != texturePath_) {
    texturePath_ = path;
    std::string file = path;
    // The extension is added to the local file name only; texturePath_ keeps the path as it was
    // given, so later reads compare like with like.
    if (!file.empty() && file.find('.') == std::string::npos) file += ".png";
    texture_ = file.empty() ? nullptr : Texture::Load(file);
    ui::MarkChanged();
  }
}
Vec2 RawImage::PreferredSize() const {
  if (!texture_) return {};
  return {static_cast<float>(texture_->width()) * uvRect_.width,
          static_cast<float>(texture_->height()) * uvRect_.height};
}
void RawImage::BuildMesh(UiMesh& mesh, const Rect& rect, float) const {
  if (rect.width <= 0 || rect.height <= 0) return;
  mesh.Use(texture_.get(), UiMesh::Material::Normal);
  mesh.AddQuad(rect, uvRect_, rt::PackColor(color_ * tint_));
}

}  // namespace engine
