// Text labels: settings, cached layouts (re-laid out only when the text, its settings, its rect
// or the screen resolution changed) and glyph quads.
#include <algorithm>
#include <cmath>

#include "engine/canvas.h"
#include "engine/fields.h"
#include "engine/node.h"
#include "engine/rect_transform.h"
#include "engine/registry.h"
#include "engine/ui_graphics.h"
#include "runtime/canvas/text_layout.h"
#include "runtime/canvas/ui_mesh.h"

// Named (not anonymous): TextCache holds these and is declared in the public header.
namespace rt::text_cache {
// Everything a layout depends on. A slot is reused only while all of these compare equal, so a new
// input to the layout must be added here or bump the settings counter.
struct LayoutKey {
  float width = -1, height = -1, ppu = 0;
  int size = 0;
  // Placed glyphs point at glyphs obtained from the font atlas, so a new atlas generation must
  // force a new layout.
  uint32_t generation = 0;
  uint64_t settings = 0;
  // The base colour is stored in the glyphs during parsing, so it belongs to the key; the tint is
  // applied in BuildMesh and does not.
  engine::Color color{};
  bool operator==(const LayoutKey&) const = default;
};
struct CachedLayout {
  LayoutKey key;
  TextLayout layout;
  // The font size actually used, which best fit can make different from key.size.
  int size = 0;
  bool valid = false;
};
}  // namespace rt::text_cache

namespace engine {

ENGINE_REGISTER_BEHAVIOUR(Text, "Text");

using rt::text_cache::CachedLayout;
using rt::text_cache::LayoutKey;

struct TextCache {
  uint64_t settings = 1;  // bumped by every setter
  // One slot per question, since each asks with a different box; a shared slot would be laid out
  // again on every switch between them.
  CachedLayout draw, prefWidth, prefHeight;
};

struct TextAccess {
  static float CanvasScale(const Text& t) {
    Canvas* c = t.node() ? t.node()->GetBehaviourInParent<Canvas>() : nullptr;
    return c ? c->rootCanvas()->scaleFactor() : 1.0f;
  }
  static rt::TextLayout Layout(const Text& t, int size, float ppu, float wrapWidth) {
    int style = static_cast<int>(t.fontStyle_);
    auto chars = rt::ParseRichText(t.text_, t.color_, size, style, t.richText_);
    return rt::LayoutText(chars, ppu, wrapWidth, t.lineSpacing_);
  }
  // The layout for a box (width <= 0: unwrapped), best fit applied when `fit`.
  static const CachedLayout& Get(const Text& t, CachedLayout& slot, float width, float height,
                                 float ppu, bool fit) {
    LayoutKey key{
        width,   height, ppu, t.fontSize_, rt::FontAtlas::Get().generation(), t.cache_->settings,
        t.color_};
    if (slot.valid && slot.key == key) return slot;
    slot.key = key;
    slot.valid = true;
    float wrap = t.wrap_ ? width : 0;
    if (!fit || !t.bestFit_) {
      slot.size = t.fontSize_;
      slot.layout = Layout(t, t.fontSize_, ppu, wrap);
      return slot;
    }
    // The largest size in min..max whose layout fits the box.
    int lo = std::max(1, t.minSize_), hi = std::max(lo, t.maxSize_);
    // The smallest size is laid out first and kept even if it overflows, so the slot always holds
    // a result.
    slot.size = lo;
    slot.layout = Layout(t, lo, ppu, wrap);
    while (lo < hi) {
      // Rounds up so that lo = mid makes progress: with lo 10 and hi 11, rounding down would test
      // 10 forever. For 10..40 the first try is 25; if it fits, the next is 33.
      int mid = (lo + hi + 1) / 2;
      rt::TextLayout l = Layout(t, mid, ppu, wrap);
      if (l.height <= height + 1e-3f && l.width <= width + 1e-3f) {
        lo = mid;
        slot.size = mid;
        slot.layout = std::move(l);
      } else {
        hi = mid - 1;
      }
    }
    return slot;
  }
  static void Touch(Text& t) {
    // The counter is part of every key, so one increment outdates all three slots; they are laid
    // out again only when next asked for.
    ++t.cache_->settings;
    ui::MarkChanged();
  }
};

Text::Text() : cache_(std::make_unique<TextCache>()) {}
// Defined here, where TextCache is a complete type, as unique_ptr needs that to delete it.
Text::~Text() = default;

void Text::SetText(std::string s) {
  if (s == text_) return;
  text_ = std::move(s);
  TextAccess::Touch(*this);
}
void Text::SetFontSize(int size) {
  fontSize_ = std::max(1, size);
  TextAccess::Touch(*this);
}
void Text::SetAlignment(Alignment a) {
  alignment_ = a;
  TextAccess::Touch(*this);
}
void Text::SetWrap(bool on) {
  wrap_ = on;
  TextAccess::Touch(*this);
}
void Text::SetBestFit(bool on) {
  bestFit_ = on;
  TextAccess::Touch(*this);
}
void Text::SetBestFitRange(int minSize, int maxSize) {
  minSize_ = std::max(1, minSize);
  // Uses the minimum already corrected above, so a range of 20 to 10 becomes 20 to 20.
  maxSize_ = std::max(minSize_, maxSize);
  TextAccess::Touch(*this);
}
void Text::SetLineSpacing(float s) {
  lineSpacing_ = s;
  TextAccess::Touch(*this);
}
void Text::SetRichText(bool on) {
  richText_ = on;
  TextAccess::Touch(*this);
}
void Text::SetFontStyle(Style s) {
  fontStyle_ = s;
  TextAccess::Touch(*this);
}

void Text::Reflect(Fields& f) {
  Graphic::Reflect(f);
  f("text", text_);
  f("fontSize", fontSize_);
  f("alignment", alignment_);
  f("wrap", wrap_);
  f("bestFit", bestFit_);
  f("minSize", minSize_);
  f("maxSize", maxSize_);
  f("lineSpacing", lineSpacing_);
  f("richText", richText_);
  f("fontStyle", fontStyle_);
  if (f.reading()) {
    // Reading writes the fields directly, past the setters, so their limits are applied again and
    // the cached layouts outdated by hand.
    fontSize_ = std::max(1, fontSize_);
    // BuildMesh splits the alignment into column and row by dividing by 3, which only makes sense
    // for 0 to 8.
    alignment_ = static_cast<Alignment>(std::clamp(static_cast<int>(alignment_), 0, 8));
    fontStyle_ = static_cast<Style>(std::clamp(static_cast<int>(fontStyle_), 0, 3));
    ++cache_->settings;
  }
}

float Text::preferredWidth() const {
  float ppu = TextAccess::CanvasScale(*this);
  return TextAccess::Get(*this, cache_->prefWidth, 0, 0, ppu, false).layout.width;
}
float Text::preferredHeight() const {
  float ppu = TextAccess::CanvasScale(*this);
  float width = node() && node()->rect() ? node()->rect()->rect.width : 0;
  // Passing 0 when not wrapping keeps the slot valid while the rect's width changes.
  return TextAccess::Get(*this, cache_->prefHeight, wrap_ ? width : 0, 0, ppu, false).layout.height;
}
// Reports the size of the last layout made for drawing; before the first one there is only the
// configured size.
int Text::resolvedFontSize() const { return cache_->draw.valid ? cache_->draw.size : fontSize_; }

void Text::BuildMesh(UiMesh& mesh, const Rect& rect, float ppu) const {
  const CachedLayout& c = TextAccess::Get(*this, cache_->draw, rect.width, rect.height, ppu, true);
  const rt::TextLayout& l = c.layout;
  if (l.glyphs.empty()) return;
  int a = static_cast<int>(alignment_);
  // Alignment 5 gives column 2 and row 1, so fx = 1 (right) and fy = 0.5 (middle).
  float fx = (a % 3) * 0.5f, fy = (a / 3) * 0.5f;
  // Spare height is shared out by fy: a 40 high block centred in a 100 high rect starts 30 below
  // the top.
  float blockTop = rect.yMax() - (rect.height - l.height) * fy;
  mesh.Use(rt::FontAtlas::Get().texture(), UiMesh::Material::Text);
  for (const rt::TextLine& line : l.lines) {
    float left = rect.x + (rect.width - line.width) * fx;
    for (size_t i = line.first; i < line.first + line.count; ++i) {
      const rt::PlacedGlyph& g = l.glyphs[i];
      // Layout y runs down from the block's top while the mesh is y-up, so the glyph's height is
      // subtracted too, to reach the quad's bottom edge.
      Rect pos{left + g.box.x, blockTop - g.box.y - g.box.height, g.box.width, g.box.height};
      mesh.AddQuad(pos, g.glyph->uv, rt::PackColor(g.color * tint_));
    }
  }
}

}  // namespace engine
