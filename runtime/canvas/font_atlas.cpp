#include "runtime/canvas/font_atlas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include "engine/log.h"
#include "engine/paths.h"

namespace rt {

namespace {
// The atlas starts small and doubles when a screen's text does not fit it: at one byte a pixel
// a 2048 x 2048 atlas is 8 MB between its pixels here and the GPU's copy, while most screens'
// text fits 512 x 512.
constexpr int kFirstAtlasSize = 512;
constexpr int kMaxAtlasSize = 2048;
constexpr int kMaxFaces = 48;
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
}  // namespace

struct FontAtlas::Impl {
  struct OpenFace {
    FontFace face;
    std::unordered_map<char32_t, Glyph> glyphs;
    std::unordered_map<char32_t, bool> missing;
  };
  bool tried = false;
  bool ok = false;
  std::string path;
  std::map<std::pair<int, int>, OpenFace> faces;
  // One open font a style, set to the size of the face in use: each font the library opens
  // holds a few hundred KB of the file's tables, the same at every size.
  TTF_Font* fonts[4] = {};
  int fontSize[4] = {};

  // The style's font at `pixelSize`; null when the file cannot be opened.
  TTF_Font* Sized(int pixelSize, int style) {
    TTF_Font*& font = fonts[style];
    if (!font) {
      font = TTF_OpenFont(path.c_str(), pixelSize);
      if (!font) return nullptr;
      TTF_SetFontStyle(font,
                       ((style & 1) ? TTF_STYLE_BOLD : 0) | ((style & 2) ? TTF_STYLE_ITALIC : 0));
    } else if (fontSize[style] != pixelSize && TTF_SetFontSize(font, pixelSize) != 0) {
      return nullptr;
    }
    fontSize[style] = pixelSize;
    return font;
  }

  void CloseAll() {
    for (TTF_Font*& font : fonts) {
      if (font) TTF_CloseFont(font);
      font = nullptr;
    }
    faces.clear();
  }
};

FontAtlas& FontAtlas::Get() {
  static FontAtlas atlas;
  return atlas;
}

FontAtlas::FontAtlas() : impl_(std::make_unique<Impl>()) {}
FontAtlas::~FontAtlas() {
  impl_->CloseAll();
  if (impl_->ok) TTF_Quit();
}

std::string FontAtlas::FontPath() {
  std::string bundled = engine::Paths::resourcesPath() + "/Fonts/wqy-microhei.ttc";
  if (engine::files::Exists(bundled)) return bundled;
  return kSystemFont;
}

bool FontAtlas::available() {
  if (impl_->tried) return impl_->ok;
  impl_->tried = true;
  if (TTF_Init() != 0) {
    engine::Log::Error(std::string("[ui] fonts unavailable: ") + TTF_GetError());
    return false;
  }
  impl_->path = FontPath();
  TTF_Font* probe = TTF_OpenFont(impl_->path.c_str(), 16);
  if (!probe) {
    engine::Log::Error("[ui] cannot open the UI font " + impl_->path +
                       "; labels stay empty (install fonts-wqy-microhei)");
    TTF_Quit();
    return false;
  }
  impl_->fonts[0] = probe;  // the plain style's font, sized by the first face asked for
  impl_->fontSize[0] = 16;
  MakeTexture(kFirstAtlasSize);
  impl_->ok = true;
  return true;
}

void FontAtlas::MakeTexture(int size) {
  if (texture_) {
    // Labels of the last pass may still point at the old texture until they are laid out again:
    // it stays alive, without its pixels.
    texture_->pixels() = {};
    retired_.push_back(texture_);
  }
  size_ = size;
  texture_ = std::make_shared<engine::Texture>(size, size);
  texture_->SetName("ui-glyphs");
  texture_->mipmaps = false;
  // Glyphs are white: only their coverage is kept.
  texture_->format = engine::Texture::Format::Coverage;
  // A new buffer: the texture was made with room for four bytes a pixel, which assign would keep.
  texture_->pixels() = std::vector<uint8_t>(static_cast<size_t>(size) * size, 0);
}

const FontFace* FontAtlas::Face(int pixelSize, int style) {
  if (!available()) return nullptr;
  pixelSize = std::clamp(pixelSize, 1, 512);
  auto key = std::make_pair(pixelSize, style & 3);
  auto it = impl_->faces.find(key);
  if (it != impl_->faces.end()) return &it->second.face;
  if (static_cast<int>(impl_->faces.size()) >= kMaxFaces) full_ = true;  // closed between passes
  TTF_Font* font = impl_->Sized(pixelSize, style & 3);
  if (!font) return nullptr;
  Impl::OpenFace& f = impl_->faces[key];
  f.face.pixelSize = pixelSize;
  f.face.style = style & 3;
  f.face.ascent = static_cast<float>(TTF_FontAscent(font));
  f.face.height = static_cast<float>(TTF_FontHeight(font));
  f.face.lineSkip = static_cast<float>(TTF_FontLineSkip(font));
  return &f.face;
}

int FontAtlas::openFonts() const {
  return static_cast<int>(std::count_if(std::begin(impl_->fonts), std::end(impl_->fonts),
                                        [](const TTF_Font* f) { return f != nullptr; }));
}

bool FontAtlas::Pack(int w, int h, int& x, int& y) {
  if (w + 2 > size_ || h + 2 > size_) return false;
  if (shelfX_ + w + 1 > size_) {
    shelfY_ += shelfH_ + 1;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + h + 1 > size_) return false;
  x = shelfX_ + 1;
  y = shelfY_ + 1;
  shelfX_ += w + 1;
  shelfH_ = std::max(shelfH_, h + 1);
  return true;
}

void FontAtlas::Clear() {
  impl_->CloseAll();
  shelfX_ = shelfY_ = shelfH_ = 0;
  if (texture_) std::fill(texture_->pixels().begin(), texture_->pixels().end(), 0);
  ++generation_;
  dirty_ = true;
  dirtyFirst_ = 0;
  dirtyEnd_ = size_;
}

const Glyph* FontAtlas::GlyphOf(const FontFace* face, char32_t cp) {
  if (!face) return nullptr;
  auto fit = impl_->faces.find({face->pixelSize, face->style});
  if (fit == impl_->faces.end()) return nullptr;
  Impl::OpenFace& f = fit->second;
  if (auto g = f.glyphs.find(cp); g != f.glyphs.end()) return &g->second;
  if (f.missing.count(cp)) return nullptr;
  TTF_Font* font = impl_->Sized(face->pixelSize, face->style);
  if (!font) return nullptr;
  if (cp > 0xFFFF || !TTF_GlyphIsProvided32(font, cp)) {
    f.missing[cp] = true;
    return nullptr;
  }
  int minx, maxx, miny, maxy, advance;
  TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance);
  Glyph g;
  g.advance = static_cast<float>(advance);
  SDL_Surface* s = TTF_RenderGlyph32_Blended(font, cp, SDL_Color{255, 255, 255, 255});
  SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  if (s) SDL_FreeSurface(s);
  if (rgba) {
    // Crop to the inked pixels; the surface spans the whole line height.
    int x0 = rgba->w, y0 = rgba->h, x1 = -1, y1 = -1;
    auto alphaAt = [&](int x, int y) {
      return static_cast<const uint8_t*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3];
    };
    for (int y = 0; y < rgba->h; ++y)
      for (int x = 0; x < rgba->w; ++x)
        if (alphaAt(x, y)) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x);
          y0 = std::min(y0, y);
          y1 = std::max(y1, y);
        }
    if (x1 >= 0) {
      int w = x1 - x0 + 1, h = y1 - y0 + 1, ax, ay;
      if (!Pack(w, h, ax, ay)) {
        SDL_FreeSurface(rgba);
        full_ = outOfRoom_ =
            true;  // left out for now; the canvas clears the atlas and lays out again
        return nullptr;
      }
      auto& px = texture_->pixels();
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          px[static_cast<size_t>(ay + y) * size_ + ax + x] = alphaAt(x0 + x, y0 + y);
      g.offsetX = x0;
      g.offsetY = y0;
      g.width = w;
      g.height = h;
      const float inv = 1.0f / size_;
      g.uv = {ax * inv, ay * inv, w * inv, h * inv};
      dirty_ = true;
      dirtyFirst_ = std::min(dirtyFirst_, ay);
      dirtyEnd_ = std::max(dirtyEnd_, ay + h);
    }
    SDL_FreeSurface(rgba);
  }
  return &f.glyphs.emplace(cp, g).first->second;
}

void FontAtlas::ClearFull() {
  // Too many faces open is not a lack of room.
  if (willGrow()) {
    MakeTexture(size_ * 2);
    engine::Log::Info("[ui] glyph atlas grown to " + std::to_string(size_) +
                      " pixels a side, labels are laid out again");
  } else {
    engine::Log::Info("[ui] glyph atlas full: cleared, labels are laid out again");
  }
  full_ = outOfRoom_ = false;
  Clear();
}

void FontAtlas::Reset() {
  if (!available()) return;
  full_ = outOfRoom_ = false;
  if (size_ != kFirstAtlasSize) MakeTexture(kFirstAtlasSize);
  Clear();
}

bool FontAtlas::willGrow() const { return full_ && outOfRoom_ && size_ < kMaxAtlasSize; }

void FontAtlas::Refit(const std::function<void()>& layOut) {
  // Growths end at the largest size and there is one plain clear at most: the loop ends.
  bool plainCleared = false;
  while (full_ && (!plainCleared || willGrow())) {
    plainCleared = plainCleared || !willGrow();
    ClearFull();
    layOut();
  }
}

void FontAtlas::Publish() {
  // A cleared atlas changed everywhere; new glyphs only in the rows they went to.
  if (dirty_ && texture_) {
    if (dirtyEnd_ > dirtyFirst_)
      texture_->MarkRowsChanged(dirtyFirst_, dirtyEnd_ - dirtyFirst_);
    else
      texture_->MarkChanged();
  }
  dirty_ = false;
  dirtyFirst_ = size_;
  dirtyEnd_ = 0;
}

}  // namespace rt
