// The renderer's list: every drawn item's mesh, mapped to screen pixels, batched by texture,
// material and clip.
#include <cmath>

#include "engine/node.h"
#include "engine/ui_graphics.h"
#include "runtime/canvas/canvas_system.h"
#include "runtime/canvas/font_atlas.h"

namespace rt {

// Red goes in the lowest byte and alpha in the highest. Channels are clamped before rounding, so
// none spills into its neighbour: (1, 0.5, 0, 1) packs to 0xFF0080FF.
uint32_t PackColor(engine::Color c) {
  auto byte = [](float v) {
    return static_cast<uint32_t>(std::lround(engine::Clamp01(v) * 255.0f));
  };
  return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | byte(c.a) << 24;
}
// Reverses PackColor up to the rounding to 8 bits.
engine::Color UnpackColor(uint32_t v) {
  return engine::Color::FromBytes(v & 255, (v >> 8) & 255, (v >> 16) & 255, (v >> 24) & 255);
}

}  // namespace rt

namespace engine {

// Sets the texture and material for the indices added next. A part begins at the current end of
// the index list and runs to the next part's start.
void UiMesh::Use(const Texture* texture, Material material) {
  if (!parts.empty() && parts.back().texture == texture && parts.back().material == material)
    return;
  // The last part has no indices yet, so it is retargeted instead of leaving an empty part behind.
  if (!parts.empty() && parts.back().firstIndex == indices.size()) {
    parts.back().texture = texture;
    parts.back().material = material;
    return;
  }
  parts.push_back({texture, material, static_cast<uint32_t>(indices.size())});
}
uint32_t UiMesh::AddVertex(Vec2 p, Vec2 uv, uint32_t rgba) {
  // Indices belong to a part, so a mesh built without calling Use gets an untextured one.
  if (parts.empty()) Use(nullptr, Material::Normal);
  vertices.push_back({p.x, p.y, uv.x, uv.y, rgba});
  return static_cast<uint32_t>(vertices.size() - 1);
}
void UiMesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  indices.insert(indices.end(), {a, b, c});
}
// The four vertices are consecutive and both triangles start at the first. The text snapping in
// BuildDrawList relies on this layout of six indices and four corners.
void UiMesh::AddQuad(const Rect& p, const Rect& uv, uint32_t rgba) {
  // Corners: bottom-left, top-left, top-right, bottom-right; texture rows run from the top.
  uint32_t a = AddVertex({p.x, p.y}, {uv.x, uv.yMax()}, rgba);
  AddVertex({p.x, p.yMax()}, {uv.x, uv.y}, rgba);
  AddVertex({p.xMax(), p.yMax()}, {uv.xMax(), uv.y}, rgba);
  AddVertex({p.xMax(), p.y}, {uv.xMax(), uv.yMax()}, rgba);
  AddTriangle(a, a + 1, a + 2);
  AddTriangle(a, a + 2, a + 3);
}

}  // namespace engine

namespace rt {

using engine::UiMesh;

namespace {

// Shadows and outlines: copies of the mesh in the effect colour, drawn first.
void ApplyEffects(const engine::Node& n, UiMesh& mesh) {
  // Effects stack: each one copies the mesh left by the one before, earlier copies included. A
  // quad's 4 vertices become 8 after a one-copy effect, then 8 * 5 = 40 after a four-copy one.
  for (auto* fx : n.GetBehaviours<engine::UiShadow>()) {
    if (!fx->enabled() || mesh.vertices.empty()) continue;
    const size_t count = mesh.vertices.size();
    const size_t indexCount = mesh.indices.size();
    const int copies = fx->copies();
    std::vector<rt::UiVertex> verts;
    std::vector<uint32_t> idx;
    verts.reserve(count * (copies + 1));
    for (int k = 0; k < copies; ++k) {
      engine::Vec2 off = fx->CopyOffset(k);
      for (size_t i = 0; i < count; ++i) {
        rt::UiVertex v = mesh.vertices[i];
        v.x += off.x;
        v.y += off.y;
        // The effect colour replaces the vertex colour, but the alphas multiply, so a faded
        // graphic casts a fainter copy: 0.5 over 0.5 gives 0.25.
        engine::Color src = UnpackColor(v.rgba);
        engine::Color c = fx->effectColor();
        c.a *= src.a;
        v.rgba = PackColor(c);
        verts.push_back(v);
      }
    }
    verts.insert(verts.end(), mesh.vertices.begin(), mesh.vertices.end());
    // Parts keep their textures; each part's indices are repeated per copy, originals last.
    std::vector<UiMesh::Part> parts;
    // The pass with k equal to copies is the original, whose vertices were appended last. Indices
    // shift by k * count: with 4 vertices and one copy, index 2 stays 2 for the copy and becomes 6
    // for the original.
    for (int k = 0; k <= copies; ++k) {
      uint32_t base = static_cast<uint32_t>(k * count);
      for (size_t p = 0; p < mesh.parts.size(); ++p) {
        uint32_t from = mesh.parts[p].firstIndex;
        uint32_t to = p + 1 < mesh.parts.size() ? mesh.parts[p + 1].firstIndex
                                                : static_cast<uint32_t>(indexCount);
        parts.push_back(
            {mesh.parts[p].texture, mesh.parts[p].material, static_cast<uint32_t>(idx.size())});
        for (uint32_t i = from; i < to; ++i) idx.push_back(mesh.indices[i] + base);
      }
    }
    mesh.vertices = std::move(verts);
    mesh.indices = std::move(idx);
    mesh.parts = std::move(parts);
  }
}

}  // namespace

const UiDrawList& CanvasSystem::DrawList(int w, int h) {
  // Refresh comes first because it can change the items and their version, which decide whether
  // the list is rebuilt.
  Refresh(w, h);
  if (drawnVersion_ != itemsVersion_) {
    BuildDrawList(w, h);
    // Building meshes can fill the glyph atlas. Refit then empties or grows it and builds the list
    // again, since the glyph coordinates already written no longer hold.
    FontAtlas::Get().Refit([&] { BuildDrawList(w, h); });
    drawnVersion_ = itemsVersion_;
    ++list_.version;
  }
  // Runs even when the list is reused, and after any rebuild, so glyphs added by it are handed
  // over in the same call.
  FontAtlas::Get().Publish();
  return list_;
}

// The size is unused here: the items already carry their rects and screen transforms.
void CanvasSystem::BuildDrawList(int, int) {
  list_.Clear();
  for (const UiItem& it : items_) {
    if (!it.draw) continue;
    if (it.clipped && (it.clip.width <= 0 || it.clip.height <= 0)) continue;
    mesh_.Clear();
    it.graphic->BuildMesh(mesh_, it.rect, it.scale);
    if (mesh_.indices.empty()) continue;
    ApplyEffects(*it.node, mesh_);
    const uint32_t base = static_cast<uint32_t>(list_.vertices.size());
    // Group alpha scales just the top byte: 200 at 0.5 becomes 100. Full alpha leaves the colour
    // untouched.
    const bool alphaOne = it.alpha >= 1.0f;
    for (const rt::UiVertex& v : mesh_.vertices) {
      engine::Vec2 p = it.toScreen.Apply({v.x, v.y});
      uint32_t rgba = v.rgba;
      if (!alphaOne) {
        uint32_t a = static_cast<uint32_t>(std::lround((rgba >> 24) * it.alpha));
        rgba = (rgba & 0x00FFFFFFu) | a << 24;
      }
      list_.vertices.push_back({p.x, p.y, v.u, v.v, rgba});
    }
    for (size_t p = 0; p < mesh_.parts.size(); ++p) {
      const UiMesh::Part& part = mesh_.parts[p];
      uint32_t from = part.firstIndex;
      uint32_t to = p + 1 < mesh_.parts.size() ? mesh_.parts[p + 1].firstIndex
                                               : static_cast<uint32_t>(mesh_.indices.size());
      if (to == from) continue;
      // Glyph quads land on whole pixels so text stays crisp.
      if (part.material == UiDrawCommand::Material::Text && std::fabs(it.toScreen.b) < 1e-6f &&
          std::fabs(it.toScreen.c) < 1e-6f) {
        // Each step of six indices is one quad, and its first index names the first of four
        // consecutive vertices. The whole quad moves by that corner's rounding, so its size is
        // kept: a corner at (10.3, 20.6) shifts all four by (-0.3, 0.4).
        for (uint32_t i = from; i + 5 < to; i += 6) {
          rt::UiVertex* q = &list_.vertices[base + mesh_.indices[i]];
          float dx = std::round(q->x) - q->x, dy = std::round(q->y) - q->y;
          for (int k = 0; k < 4; ++k) {
            q[k].x += dx;
            q[k].y += dy;
          }
        }
      }
      const uint32_t first = static_cast<uint32_t>(list_.indices.size());
      for (uint32_t i = from; i < to; ++i) list_.indices.push_back(mesh_.indices[i] + base);
      // Only the last command may be extended, which preserves draw order: textures A, B, A make
      // three commands. The clip rects are compared only when both are clipped.
      UiDrawCommand* last = list_.commands.empty() ? nullptr : &list_.commands.back();
      if (last && last->texture == part.texture && last->material == part.material &&
          last->clipped == it.clipped && (!it.clipped || last->clip == it.clip) &&
          last->firstIndex + last->indexCount == first) {
        last->indexCount += to - from;
      } else {
        UiDrawCommand cmd;
        cmd.texture = part.texture;
        cmd.material = part.material;
        cmd.clipped = it.clipped;
        cmd.clip = it.clip;
        cmd.firstIndex = first;
        cmd.indexCount = to - from;
        list_.commands.push_back(cmd);
      }
    }
  }
}

}  // namespace rt
