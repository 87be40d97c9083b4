// engine/ui_graphics.h: things the canvas draws: images, raw images, text labels, their
// shadow and outline effects, and masks.
//
// Rules:
// - A graphic fills its node's rect. Its colour is multiplied by the alpha groups above it and by
//   its tint (button colour transitions set the tint, so game code keeps its own colour).
// - `raycastTarget` graphics are what pointer presses hit; a graphic with alpha 0 still is one.
// - Setters mark the UI changed; nothing is rebuilt on frames where nothing changed.
// - Text: WenQuanYi Micro Hei (Chinese shows), rendered at the screen's pixel size into one glyph
//   atlas; rich text knows <color=#RRGGBB[AA]>, <b>, <i>, <size=N> and their closing tags
//   (anything else is shown as written).
#pragma once

#include <memory>
#include <string>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/texture.h"
#include "engine/tween.h"

namespace engine {

class Canvas;
struct UiMesh;     // built by the canvas runtime
struct TextCache;  // the runtime's cached text layout

class Graphic : public Behaviour, public Fadable {
 public:
  Color color() const { return color_; }
  void SetColor(Color c);
  float alpha() const override { return color_.a; }
  void SetAlpha(float a) override;
  Color tint() const { return tint_; }
  void SetTint(Color c);
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool on);

  // The size this graphic would like (fitters and layout groups ask); zero when it has none.
  virtual Vec2 PreferredSize() const { return {}; }
  // Appends its geometry in local rect space. `pixelsPerUnit` is screen pixels per local unit.
  virtual void BuildMesh(UiMesh& mesh, const Rect& rect, float pixelsPerUnit) const = 0;

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  Color color_{};
  Color tint_{};
  bool raycastTarget_ = true;
};

// Registered as "Image" (the name `engine::Image` is the decoded picture of engine/texture.h).
// Template fields: sprite ("UI/..."), color, imageType (0 simple, 1 sliced, 2 filled; not
// "type", which names the component), fillMethod, fillOrigin, fillAmount, preserveAspect,
// raycastTarget, material ("" or "grey").
class UiImage : public Graphic, public Fillable {
 public:
  enum class Type { Simple = 0, Sliced = 1, Filled = 2 };
  enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right,
  // 2 top, 3 left (clockwise).
  enum class Material { Normal, Grey };

  const SpritePtr& sprite() const { return sprite_; }
  void SetSprite(SpritePtr s);
  void SetSprite(std::string_view path);  // through LoadSprite; "" clears
  const std::string& spritePath() const { return spritePath_; }
  Type type() const { return type_; }
  void SetType(Type t);
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m);
  int fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int o);
  float fillAmount() const override { return fillAmount_; }
  void SetFillAmount(float f) override;  // clamped to 0..1
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool on);
  Material material() const { return material_; }
  void SetMaterial(Material m);  // Grey draws it in greys (locked items)

  Vec2 PreferredSize() const override;  // the sprite's size in canvas units
  void BuildMesh(UiMesh& mesh, const Rect& rect, float pixelsPerUnit) const override;
  void Reflect(Fields& f) override;

 private:
  SpritePtr sprite_;
  std::string spritePath_;
  Type type_ = Type::Simple;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  int fillOrigin_ = 0;
  float fillAmount_ = 1;
  bool preserveAspect_ = false;
  Material material_ = Material::Normal;
};

// Any texture (render textures included) over the rect.
class RawImage : public Graphic {
 public:
  const TexturePtr& texture() const { return texture_; }
  void SetTexture(TexturePtr t);
  Rect uvRect() const { return uvRect_; }  // x, y, w, h in 0..1, y from the top
  void SetUvRect(Rect r);

  Vec2 PreferredSize() const override;
  void BuildMesh(UiMesh& mesh, const Rect& rect, float pixelsPerUnit) const override;
  void Reflect(Fields& f) override;

 private:
  TexturePtr texture_;
  std::string texturePath_;
  Rect uvRect_{0, 0, 1, 1};
};

class Text : public Graphic {
 public:
  // Row-major: 0 upper-left, 1 upper-centre, 2 upper-right, ... 8 lower-right.
  enum class Alignment {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
  };
  enum class Style { Normal = 0, Bold = 1, Italic = 2, BoldItalic = 3 };

  Text();
  ~Text() override;

  const std::string& text() const { return text_; }
  void SetText(std::string s);
  int fontSize() const { return fontSize_; }
  void SetFontSize(int size);
  Alignment alignment() const { return alignment_; }
  void SetAlignment(Alignment a);
  bool wrap() const { return wrap_; }  // wrap at the rect's width; off: one line per '\n'
  void SetWrap(bool on);
  bool bestFit() const { return bestFit_; }  // the largest size in min..max that fits the rect
  void SetBestFit(bool on);
  int minSize() const { return minSize_; }
  int maxSize() const { return maxSize_; }
  void SetBestFitRange(int minSize, int maxSize);
  float lineSpacing() const { return lineSpacing_; }  // multiple of the font's line height
  void SetLineSpacing(float s);
  bool richText() const { return richText_; }
  void SetRichText(bool on);
  Style fontStyle() const { return fontStyle_; }
  void SetFontStyle(Style s);

  // Size of the text laid out on one line per '\n' (width) and wrapped at the current rect width
  // (height), in canvas units.
  float preferredWidth() const;
  float preferredHeight() const;
  Vec2 PreferredSize() const override { return {preferredWidth(), preferredHeight()}; }
  // The size best fit chose at the last layout (fontSize when best fit is off).
  int resolvedFontSize() const;

  void BuildMesh(UiMesh& mesh, const Rect& rect, float pixelsPerUnit) const override;
  void Reflect(Fields& f) override;

 private:
  friend struct TextAccess;
  std::string text_;
  int fontSize_ = 14;
  Alignment alignment_ = Alignment::UpperLeft;
  bool wrap_ = true;
  bool bestFit_ = false;
  int minSize_ = 10;
  int maxSize_ = 40;
  float lineSpacing_ = 1;
  bool richText_ = true;
  Style fontStyle_ = Style::Normal;
  mutable std::unique_ptr<TextCache> cache_;
};

// Draws the graphic of its node once more, offset and in the effect colour, behind it.
// Registered as "Shadow" and "Outline" (engine::Outline is the 3D highlight of engine/render.h).
class UiShadow : public Behaviour {
 public:
  Color effectColor() const { return effectColor_; }
  void SetEffectColor(Color c);
  Vec2 effectDistance() const { return effectDistance_; }  // canvas units, y-up
  void SetEffectDistance(Vec2 d);
  // The offsets the copies are drawn at (one for a shadow, four for an outline).
  virtual int copies() const { return 1; }
  Vec2 CopyOffset(int i) const;

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Color effectColor_{0, 0, 0, 0.5f};
  Vec2 effectDistance_{1, -1};
};
class UiOutline : public UiShadow {
 public:
  int copies() const override { return 4; }
};

// Clips the node's children to its rect. The node's own graphic is drawn only with
// `showMaskGraphic`. Both masks clip to the rect's screen bounds; nested masks intersect.
class Mask : public Behaviour {
 public:
  bool showMaskGraphic() const { return showMaskGraphic_; }
  void SetShowMaskGraphic(bool on);
  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool showMaskGraphic_ = true;
};
class RectMask2D : public Behaviour {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
