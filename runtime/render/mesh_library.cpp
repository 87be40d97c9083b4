/*
 * Turns a mesh path into shared, read-only triangle data, either from a shape generator or from a
 * binary glTF file whose nodes are flattened into one vertex and index list. LoadMesh checks its
 * cache under a lock, runs the generator or LoadGlb, lets Finish add the id and bounds, and stores
 * the result. Lathe, Cap and AddPrimitive offset their indices by the vertex count they find, so
 * several pieces can share one mesh. MakeMesh wraps ready-made vertices and bypasses the cache.
 */
#include "runtime/render/mesh_library.h"

#include <tiny_gltf.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "engine/log.h"
#include "engine/scene.h"

namespace rt {

using engine::Vec2;
using engine::Vec3;

namespace {

// Starts at 1, so the first mesh doesn't get 0. Atomic because MakeMesh reaches it without the
// lock LoadMesh holds.
std::atomic<uint64_t> nextMeshId{1};

// Call this after the last vertex is in place. The box starts from the first vertex, not from
// zero, so a mesh far from the origin doesn't get a box stretched to reach it. Without vertices
// the bounds stay as they were.
void Finish(MeshData& m) {
  m.id = nextMeshId++;
  if (m.vertices.empty()) return;
  m.boundsMin = m.boundsMax = m.vertices[0].position;
  for (const auto& v : m.vertices) {
    m.boundsMin = {std::min(m.boundsMin.x, v.position.x), std::min(m.boundsMin.y, v.position.y),
                   std::min(m.boundsMin.z, v.position.z)};
    m.boundsMax = {std::max(m.boundsMax.x, v.position.x), std::max(m.boundsMax.y, v.position.y),
                   std::max(m.boundsMax.z, v.position.z)};
  }
}

// A surface of revolution around Y: rings of (radius, y) with smooth normals (nx, ny) per ring.
struct Ring {
  float radius, y, nr, ny;
};
// Needs two rings or more, since v divides by rings.size() - 1, and a positive segment count. v
// falls from 1 at the first ring to 0 at the last.
void Lathe(MeshData& m, const std::vector<Ring>& rings, int segments) {
  uint32_t base = static_cast<uint32_t>(m.vertices.size());
  for (size_t r = 0; r < rings.size(); ++r) {
    // Goes to segments inclusive: the last vertex lies where the first does but has u = 1, so the
    // texture ends there instead of running backwards across the last strip.
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * engine::kPi * static_cast<float>(s) / static_cast<float>(segments);
      float c = std::cos(a), sn = std::sin(a);
      const Ring& g = rings[r];
      m.vertices.push_back({{g.radius * c, g.y, g.radius * sn},
                            Vec3{g.nr * c, g.ny, g.nr * sn}.Normalized(),
                            {static_cast<float>(s) / static_cast<float>(segments),
                             1 - static_cast<float>(r) / static_cast<float>(rings.size() - 1)}});
    }
  }
  uint32_t row = static_cast<uint32_t>(segments + 1);
  for (uint32_t r = 0; r + 1 < rings.size(); ++r)
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      // a is on this ring and b straight across on the next. With 32 segments a row is 33
      // vertices, so ring 1, segment 2 of a mesh that began empty gives a = 35 and b = 68.
      uint32_t a = base + r * row + s, b = a + row;
      m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
}

// A flat disc at height y facing up (+1) or down (-1).
void Cap(MeshData& m, float radius, float y, float facing, int segments) {
  uint32_t centre = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back({{0, y, 0}, {0, facing, 0}, {0.5f, 0.5f}});
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * engine::kPi * static_cast<float>(s) / static_cast<float>(segments);
    m.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)},
                          {0, facing, 0},
                          {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
    uint32_t a = centre + 1 + s;
    if (facing > 0)
      m.indices.insert(m.indices.end(), {centre, a + 1, a});
    else
      m.indices.insert(m.indices.end(), {centre, a, a + 1});
  }
}

// Edge length 1 around the origin. Every face has its own four vertices, 24 in all, because a
// corner touches three faces with different normals.
MeshData Cube() {
  MeshData m;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    // Two axes spanning the face, chosen so that (u x v) points along n.
    Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    Vec3 v = engine::Cross(n, u);
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const Vec2& c : corners)
      m.vertices.push_back(
          {n * 0.5f + u * (0.5f * c.x) + v * (0.5f * c.y), n, {(c.x + 1) / 2, (1 - c.y) / 2}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  return m;
}

// Builds the profile from the top pole to the bottom one and lets Lathe turn it. Sixteen stacks
// give 17 rings, with ring 8 at the equator; a capsule has 18 because that ring is doubled.
MeshData Sphere(float radius, float halfHeight) {
  // halfHeight > 0 stretches the equator into a cylinder: a capsule.
  MeshData m;
  std::vector<Ring> rings;
  const int stacks = 16;
  for (int i = 0; i <= stacks; ++i) {
    float phi = engine::kPi * static_cast<float>(i) / stacks;  // 0 at the top
    float r = radius * std::sin(phi), y = radius * std::cos(phi);
    // The halves move apart by halfHeight each way. With radius 0.5 and halfHeight 0.5, the top
    // pole goes from y = 0.5 to 1 and the bottom one to -1.
    float shift = i < stacks / 2 ? halfHeight : (i > stacks / 2 ? -halfHeight : 0);
    // Both copies of the equator have level normals, so the wall between them is straight and its
    // shading meets the domes without a crease.
    if (i == stacks / 2 && halfHeight > 0) {
      rings.push_back({r, halfHeight, std::sin(phi), 0});
      rings.push_back({r, -halfHeight, std::sin(phi), 0});
      continue;
    }
    rings.push_back({r, y + shift, std::sin(phi), std::cos(phi)});
  }
  Lathe(m, rings, 32);
  return m;
}

MeshData Cylinder() {
  MeshData m;
  Lathe(m, {{0.5f, 1, 1, 0}, {0.5f, -1, 1, 0}}, 32);
  Cap(m, 0.5f, 1, 1, 32);
  Cap(m, 0.5f, -1, -1, 32);
  return m;
}

MeshData Plane() {
  MeshData m;
  for (int i = 0; i < 4; ++i) {
    float x = (i == 1 || i == 2) ? 5.0f : -5.0f, z = i >= 2 ? 5.0f : -5.0f;
    m.vertices.push_back({{x, 0, z}, {0, 1, 0}, {(x + 5) / 10, (z + 5) / 10}});
  }
  // Corner order 0, 1, 2 would face down, so the triangles go through the corners the other way
  // round to match the upward normal.
  m.indices = {0, 2, 1, 0, 3, 2};
  return m;
}

// --- glTF ---

template <class T>
bool ReadAccessor(const tinygltf::Model& model, int index, int components, std::vector<T>& out) {
  // Unpacks one accessor into a flat list of T. The indices leading from accessor to view to
  // buffer come from the file, so they are checked before use. On false, out may already be
  // resized and must not be used.
  if (index < 0 || index >= static_cast<int>(model.accessors.size())) return false;
  const auto& acc = model.accessors[index];
  if (acc.bufferView < 0 || acc.bufferView >= static_cast<int>(model.bufferViews.size()))
    return false;
  const auto& view = model.bufferViews[acc.bufferView];
  if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) return false;
  const auto& buf = model.buffers[view.buffer].data;
  int compSize = tinygltf::GetComponentSizeInBytes(acc.componentType);
  int count = tinygltf::GetNumComponentsInType(acc.type);
  if (compSize <= 0 || count != components) return false;
  size_t stride = acc.ByteStride(view) > 0 ? static_cast<size_t>(acc.ByteStride(view)) : 0;
  size_t start = view.byteOffset + acc.byteOffset;
  size_t elemSize = static_cast<size_t>(compSize) * static_cast<size_t>(count);
  // Zero elements are refused first, as count - 1 would wrap. The last element needs its own bytes
  // but no full stride after it: 3 positions of 12 bytes at stride 32 end 2 * 32 + 12 = 76 bytes
  // past start.
  if (acc.count == 0 || start + stride * (acc.count - 1) + elemSize > buf.size()) return false;
  out.resize(acc.count * static_cast<size_t>(components));
  for (size_t i = 0; i < acc.count; ++i) {
    const unsigned char* p = buf.data() + start + stride * i;
    for (int c = 0; c < components; ++c) {
      const unsigned char* q = p + static_cast<size_t>(c) * static_cast<size_t>(compSize);
      double v = 0;
      switch (acc.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
          float f;
          std::memcpy(&f, q, 4);
          v = f;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
          uint32_t u;
          std::memcpy(&u, q, 4);
          v = u;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          uint16_t u;
          std::memcpy(&u, q, 2);
          v = u;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
          v = *q;
          break;
        default:
          return false;
      }
      out[i * static_cast<size_t>(components) + static_cast<size_t>(c)] = static_cast<T>(v);
    }
  }
  return true;
}

engine::Mat4 NodeMatrix(const tinygltf::Node& n) {
  engine::Mat4 m;
  if (n.matrix.size() == 16) {
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(n.matrix[i]);
    return m;
  }
  Vec3 t = n.translation.size() == 3
               ? Vec3(float(n.translation[0]), float(n.translation[1]), float(n.translation[2]))
               : Vec3{};
  engine::Quat r = n.rotation.size() == 4 ? engine::Quat(float(n.rotation[0]), float(n.rotation[1]),
                                                         float(n.rotation[2]), float(n.rotation[3]))
                                          : engine::Quat{};
  Vec3 s = n.scale.size() == 3 ? Vec3(float(n.scale[0]), float(n.scale[1]), float(n.scale[2]))
                               : Vec3::One();
  return engine::Mat4::TRS(t, r, s);
}

engine::TexturePtr GltfTexture(const tinygltf::Model& model, int textureIndex,
                               const std::string& origin) {
  if (textureIndex < 0 || textureIndex >= static_cast<int>(model.textures.size())) return nullptr;
  int source = model.textures[textureIndex].source;
  if (source < 0 || source >= static_cast<int>(model.images.size())) return nullptr;
  const auto& img = model.images[source];
  engine::Image out;
  if (!img.image.empty() && img.component == 4 && img.bits == 8) {
    out.width = img.width;
    out.height = img.height;
    out.rgba = img.image;
  } else if (img.bufferView >= 0 && img.bufferView < static_cast<int>(model.bufferViews.size())) {
    const auto& view = model.bufferViews[img.bufferView];
    const auto& buf = model.buffers[view.buffer].data;
    if (view.byteOffset + view.byteLength > buf.size()) return nullptr;
    auto decoded = engine::DecodeImage(
        std::string_view(reinterpret_cast<const char*>(buf.data() + view.byteOffset),
                         view.byteLength),
        origin);
    if (!decoded) return nullptr;
    out = std::move(*decoded);
  } else {
    return nullptr;
  }
  return engine::Texture::FromImage(std::move(out), origin + "#" + std::to_string(source));
}

// False means broken data and makes LoadGlb reject the whole mesh. Those exits all come before the
// first append, so out is unchanged then.
bool AddPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& prim,
                  const engine::Mat4& m, MeshData& out) {
  // Points, lines, strips and fans are passed over without failing the mesh. -1 is tinygltf's
  // unset mode and counts as triangles.
  if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) return true;
  auto pos = prim.attributes.find("POSITION");
  if (pos == prim.attributes.end()) return false;
  std::vector<float> p, n, uv;
  if (!ReadAccessor(model, pos->second, 3, p)) return false;
  size_t count = p.size() / 3;
  if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end())
    if (!ReadAccessor(model, it->second, 3, n) || n.size() != p.size()) n.clear();
  if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end())
    if (!ReadAccessor(model, it->second, 2, uv) || uv.size() != count * 2) uv.clear();
  std::vector<uint32_t> idx;
  if (prim.indices >= 0) {
    if (!ReadAccessor(model, prim.indices, 1, idx)) return false;
  } else {
    idx.resize(count);
    for (size_t i = 0; i < count; ++i) idx[i] = static_cast<uint32_t>(i);
  }
  for (uint32_t i : idx)
    if (i >= count) return false;
  uint32_t base = static_cast<uint32_t>(out.vertices.size());
  // The inverse transpose keeps normals at right angles to the surface under uneven scale.
  // Doubling x turns the normal direction (1, 1, 0) into (0.5, 1, 0), where the plain matrix would
  // give (2, 1, 0).
  engine::Mat4 normalM = m.Inverse().Transposed();
  for (size_t i = 0; i < count; ++i) {
    MeshVertex v;
    v.position = m.MultiplyPoint3x4({p[i * 3], p[i * 3 + 1], p[i * 3 + 2]});
    v.normal = n.empty()
                   ? Vec3{}
                   : normalM.MultiplyVector({n[i * 3], n[i * 3 + 1], n[i * 3 + 2]}).Normalized();
    v.uv = uv.empty() ? Vec2{} : Vec2{uv[i * 2], uv[i * 2 + 1]};
    out.vertices.push_back(v);
  }
  if (n.empty()) {
    // No normals in the file: face normals accumulated per vertex.
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      MeshVertex* a = &out.vertices[base + idx[t]];
      MeshVertex* b = &out.vertices[base + idx[t + 1]];
      MeshVertex* c = &out.vertices[base + idx[t + 2]];
      // Its length is twice the triangle's area, so larger faces weigh more in the sum. The
      // positions are already transformed, so no normal matrix is needed.
      Vec3 fn = engine::Cross(b->position - a->position, c->position - a->position);
      a->normal += fn;
      b->normal += fn;
      c->normal += fn;
    }
    for (size_t i = base; i < out.vertices.size(); ++i)
      out.vertices[i].normal = out.vertices[i].normal.Normalized();
  }
  for (uint32_t i : idx) out.indices.push_back(base + i);
  return true;
}

// Walks the tree depth first and bakes each node's full transform into the vertices. seen ends
// cycles and takes a node listed twice just once. ok can go from true to false but not back.
void AddNode(const tinygltf::Model& model, int index, const engine::Mat4& parent, MeshData& out,
             bool& ok, std::set<int>& seen) {
  if (index < 0 || index >= static_cast<int>(model.nodes.size()) || !seen.insert(index).second)
    return;
  const auto& node = model.nodes[index];
  engine::Mat4 m = parent * NodeMatrix(node);
  if (node.mesh >= 0 && node.mesh < static_cast<int>(model.meshes.size()))
    for (const auto& prim : model.meshes[node.mesh].primitives)
      ok = AddPrimitive(model, prim, m, out) && ok;
  for (int c : node.children) AddNode(model, c, m, out, ok, seen);
}

std::optional<MeshData> LoadGlb(std::string_view path) {
  auto bytes = engine::Resources::LoadBytes(path);
  if (!bytes) {
    engine::Log::Error("[render] mesh '" + std::string(path) + "' not found");
    return std::nullopt;
  }
  tinygltf::Model model;
  tinygltf::TinyGLTF loader;
  std::string err, warn;
  bool loaded = loader.LoadBinaryFromMemory(&model, &err, &warn,
                                            reinterpret_cast<const unsigned char*>(bytes->data()),
                                            static_cast<unsigned>(bytes->size()));
  if (!loaded) {
    engine::Log::Error("[render] cannot read mesh '" + std::string(path) + "': " + err);
    return std::nullopt;
  }
  MeshData out;
  bool ok = true;
  std::set<int> seen;
  int sceneIndex = model.defaultScene >= 0 ? model.defaultScene : 0;
  if (sceneIndex < static_cast<int>(model.scenes.size())) {
    for (int n : model.scenes[sceneIndex].nodes) AddNode(model, n, engine::Mat4{}, out, ok, seen);
  } else {
    for (size_t i = 0; i < model.nodes.size(); ++i)
      AddNode(model, static_cast<int>(i), engine::Mat4{}, out, ok, seen);
  }
  // One broken primitive is enough to refuse the mesh. Without the empty check, a file with
  // nothing but lines or points would pass as a mesh.
  if (!ok || out.indices.empty()) {
    engine::Log::Error("[render] mesh '" + std::string(path) + "' has no usable triangles");
    return std::nullopt;
  }
  // The mesh gets one colour and one texture, taken from the first material, whichever ones its
  // primitives name.
  if (!model.materials.empty()) {
    const auto& pbr = model.materials[0].pbrMetallicRoughness;
    if (pbr.baseColorFactor.size() == 4)
      out.baseColor = {float(pbr.baseColorFactor[0]), float(pbr.baseColorFactor[1]),
                       float(pbr.baseColorFactor[2]), float(pbr.baseColorFactor[3])};
    out.texture = GltfTexture(model, pbr.baseColorTexture.index, std::string(path));
  }
  return out;
}

}  // namespace

// Each call makes a new mesh with a new id, even for a path used before, and LoadMesh won't find
// it. Indices are taken as given, so the caller must keep them below the vertex count.
MeshPtr MakeMesh(std::string path, std::vector<MeshVertex> vertices,
                 std::vector<uint32_t> indices) {
  auto m = std::make_shared<MeshData>();
  m->path = std::move(path);
  m->vertices = std::move(vertices);
  m->indices = std::move(indices);
  Finish(*m);
  return m;
}

// The lock is held while loading, so two threads that ask for the same path load it once. It isn't
// recursive: nothing called from here may call LoadMesh again.
MeshPtr LoadMesh(std::string_view path) {
  static std::mutex mutex;
  static std::map<std::string, MeshPtr, std::less<>> cache;  // null entries: known bad
  std::lock_guard lock(mutex);
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  std::optional<MeshData> made;
  if (path == "builtin:cube")
    made = Cube();
  else if (path == "builtin:sphere")
    made = Sphere(0.5f, 0);
  else if (path == "builtin:capsule")
    made = Sphere(0.5f, 0.5f);
  else if (path == "builtin:cylinder")
    made = Cylinder();
  else if (path == "builtin:plane")
    made = Plane();
  else if (path.starts_with("builtin:"))
    engine::Log::Error("[render] unknown built-in mesh '" + std::string(path) + "'");
  else
    made = LoadGlb(path);
  MeshPtr result;
  if (made) {
    made->path = std::string(path);
    Finish(*made);
    result = std::make_shared<const MeshData>(std::move(*made));
  }
  // Failures are stored too, so a bad path is read and logged once and later calls get null at
  // once.
  cache.emplace(std::string(path), result);
  return result;
}

}  // namespace rt
