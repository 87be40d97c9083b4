/*
 * Turns a mesh path into CPU triangles that are ready to draw or to build hulls from. LoadMesh
 * either generates a built-in shape or hands file bytes to ReadGlb, which walks the node tree and
 * appends each triangle primitive, already transformed, to one MeshData. Finish then gives the
 * mesh its id, bounds and closed flag, and the result goes into a cache behind a mutex as a
 * shared, constant object. MakeMesh takes the same last step for parts made by the caller but
 * skips the cache. The node path lookup at the end is separate state, set from outside.
 */
#include "runtime/mesh/mesh_library.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>

#include "engine/log.h"
#include "engine/scene.h"

namespace rt {

using engine::Vec2;
using engine::Vec3;

namespace {

// Ids start at 1, so a MeshData that still has id 0 has not been through Finish. Atomic because
// MakeMesh takes no lock.
std::atomic<uint64_t> nextMeshId{1};

// Vertices that share a position (split for normals or uvs, or a seam a rounding apart) are one
// corner for the edge count.
bool IsClosed(const MeshData& m) {
  if (m.indices.empty() || m.indices.size() % 3) return false;
  std::map<std::tuple<long long, long long, long long>, uint32_t> corners;
  std::vector<uint32_t> corner(m.vertices.size());
  // Rounds to a grid of 1/100000 unit: 0.5 and 0.500001 both give 50000 and so count as the same
  // corner.
  auto snap = [](float v) { return std::llround(double(v) * 1e5); };
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    const Vec3& p = m.vertices[i].position;
    // Tested before snap, because llround has no defined result for infinities and NaN.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    // A new position gets the next corner number, the map's size before the insert; a known
    // position keeps the number it has.
    corner[i] =
        corners.emplace(std::tuple{snap(p.x), snap(p.y), snap(p.z)}, uint32_t(corners.size()))
            .first->second;
  }
  std::map<std::pair<uint32_t, uint32_t>, int> edges;  // directed edge -> times used
  double volume = 0;                                   // six times the signed volume
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    uint32_t v[3];
    for (int k = 0; k < 3; ++k) {
      if (m.indices[t + k] >= m.vertices.size()) return false;
      v[k] = corner[m.indices[t + k]];
    }
    // The top ring of a sphere is many vertices on one corner, so one triangle of each quad there
    // has no area. Its two remaining edges are already used by its neighbours, and counting them
    // again would make the sphere look open.
    if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0]) continue;  // a pole's sliver
    // The same edge run twice in one direction means a doubled triangle, a flipped neighbour or
    // more than two triangles on the edge.
    for (int k = 0; k < 3; ++k)
      if (++edges[{v[k], v[(k + 1) % 3]}] > 1) return false;
    const Vec3 &a = m.vertices[m.indices[t]].position, &b = m.vertices[m.indices[t + 1]].position,
               &c = m.vertices[m.indices[t + 2]].position;
    // Each term is six times the signed volume of the tetrahedron from the origin to the triangle.
    // For the built-in cube the 12 terms are 0.5 each, 6 in all, which is six times its volume of
    // 1.
    volume += engine::Dot(a, engine::Cross(b, c));
  }
  // An edge without its opposite is a border, as around the built-in plane.
  for (const auto& [e, n] : edges)
    if (!edges.contains({e.second, e.first})) return false;
  // A mesh turned inside out passes the edge tests but has a negative volume. No edges at all
  // means every triangle had collapsed.
  return !edges.empty() && volume > 0;
}

// The last step for LoadMesh and MakeMesh, once vertices and indices are final. ReadGlb does not
// call it, so what that returns still has id 0, empty bounds and closed false.
void Finish(MeshData& m) {
  m.id = nextMeshId++;
  m.closed = IsClosed(m);
  if (m.vertices.empty()) return;
  // Starts from a real vertex and not from zero, or the box of a mesh lying far from the origin
  // would stretch back to it.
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
  // The normal is given as its radial part nr and its upward part ny; Lathe turns nr around the
  // axis with the position and normalizes the result.
  float radius, y, nr, ny;
};
// Appends to what the mesh already holds. Rings must run from top to bottom, or the triangles face
// inwards, and there must be at least two, since the v coordinate divides by their number less
// one.
void Lathe(MeshData& m, const std::vector<Ring>& rings, int segments) {
  uint32_t base = static_cast<uint32_t>(m.vertices.size());
  for (size_t r = 0; r < rings.size(); ++r) {
    // One vertex more than there are segments: the last lies where the first does but has u = 1,
    // so the texture ends at the seam and does not run backwards across the final segment.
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
      // Here a is on the upper ring and b straight below it. With 32 segments a row is 33
      // vertices, so vertex 5 of the first ring pairs with vertex 38.
      uint32_t a = base + r * row + s, b = a + row;
      m.indices.insert(m.indices.end(), {a, a + 1, b, a + 1, b + 1, b});  // outwards
    }
}

// A flat disc at height y facing up (+1) or down (-1).
void Cap(MeshData& m, float radius, float y, float facing, int segments) {
  // The cap has a rim of its own although the side has vertices in the same places, because the
  // normals differ. IsClosed merges the two rims again by position.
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
    // Rim angles run from +X towards +Z, which is clockwise seen from above, so the upward cap
    // takes its rim pairs in reverse to stay counter-clockwise from outside.
    if (facing > 0)
      m.indices.insert(m.indices.end(), {centre, a + 1, a});
    else
      m.indices.insert(m.indices.end(), {centre, a, a + 1});
  }
}

// Four vertices per face, 24 in all, so that each face has its own flat normal and the whole
// texture.
MeshData Cube() {
  MeshData m;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    // Two axes spanning the face, chosen so that (u x v) points along n.
    Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    Vec3 v = engine::Cross(n, u);
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // The corners go counter-clockwise in u and v, which faces the triangles along n. The
    // texture's second coordinate runs against v: corner (-1, -1) gets (0, 1).
    for (const Vec2& c : corners)
      m.vertices.push_back(
          {n * 0.5f + u * (0.5f * c.x) + v * (0.5f * c.y), n, {(c.x + 1) / 2, (1 - c.y) / 2}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  return m;
}

MeshData Sphere(float radius, float halfHeight) {
  // halfHeight > 0 stretches the equator into a cylinder: a capsule.
  MeshData m;
  std::vector<Ring> rings;
  const int stacks = 16;
  for (int i = 0; i <= stacks; ++i) {
    float phi = engine::kPi * static_cast<float>(i) / stacks;  // 0 at the top
    float r = radius * std::sin(phi), y = radius * std::cos(phi);
    // Moves the upper half up and the lower half down. With radius 0.5 and halfHeight 0.5 the
    // poles end at y = 1 and y = -1, a capsule of height 2.
    float shift = i < stacks / 2 ? halfHeight : (i > stacks / 2 ? -halfHeight : 0);
    // The equator ring, i = 8, becomes two rings with level normals, and the band between them is
    // the capsule's straight wall. A plain sphere keeps the single ring, as two at one height
    // would enclose a band without area.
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
  // The upper ring comes first, as Lathe needs. The same radius and segment count in the caps
  // makes their rims meet the side, so the cylinder counts as closed.
  Lathe(m, {{0.5f, 1, 1, 0}, {0.5f, -1, 1, 0}}, 32);
  Cap(m, 0.5f, 1, 1, 32);
  Cap(m, 0.5f, -1, -1, 32);
  return m;
}

MeshData Plane() {
  MeshData m;
  for (int i = 0; i < 4; ++i) {
    // The corners in x and z are (-5, -5), (5, -5), (5, 5) and (-5, 5), clockwise seen from above;
    // the indices below reverse that so the plane faces up.
    float x = (i == 1 || i == 2) ? 5.0f : -5.0f, z = i >= 2 ? 5.0f : -5.0f;
    m.vertices.push_back({{x, 0, z}, {0, 1, 0}, {(x + 5) / 10, (z + 5) / 10}});
  }
  m.indices = {0, 2, 1, 0, 3, 2};
  return m;
}

// --- glTF ---
//
// Mesh files come from bundles and modding as well as from our own generator, so every index,
// offset and count in them is checked here before it is used; the glTF library only parses the
// JSON and the binary chunk. Pictures go through our own decoder, external files only from the
// resources folder, and the node tree is walked with a stack of our own.

// Limits far above any mesh the game ships, low enough that a hostile file cannot take the
// memory or the time.
constexpr size_t kMaxElements = size_t(1) << 22;      // per accessor
// These totals count what is written out, so a mesh used by three nodes counts three times.
constexpr size_t kMaxMeshVertices = size_t(1) << 21;  // per file, all primitives
constexpr size_t kMaxMeshIndices = size_t(1) << 23;
// Nodes visited in one file, with or without a mesh; AddNodes gives up on the file beyond this.
constexpr size_t kMaxNodesWalked = 1 << 16;

// Where one accessor's elements lie in its buffer, once every offset has been checked.
struct AccessorSpan {
  // Points into the model's own buffer with both offsets added, so element i starts at first + i *
  // stride. Valid only while the model lives and its buffers stay unchanged.
  const unsigned char* first = nullptr;
  size_t count = 0, stride = 0, componentSize = 0;
  int componentType = 0;
};

// ReadFloats and ReadIndices both go through here before they touch buffer bytes. Answers nothing
// when the index, type, component type or extent does not fit, and for sparse accessors, which are
// not read.
std::optional<AccessorSpan> CheckAccessor(const tinygltf::Model& model, int index, int type,
                                          std::initializer_list<int> componentTypes) {
  if (index < 0 || static_cast<size_t>(index) >= model.accessors.size()) return std::nullopt;
  const auto& acc = model.accessors[static_cast<size_t>(index)];
  // Refusing a count of zero also matters further down, where count - 1 would wrap around.
  if (acc.sparse.isSparse || acc.type != type || acc.count == 0 || acc.count > kMaxElements)
    return std::nullopt;
  if (std::find(componentTypes.begin(), componentTypes.end(), acc.componentType) ==
      componentTypes.end())
    return std::nullopt;
  if (acc.bufferView < 0 || static_cast<size_t>(acc.bufferView) >= model.bufferViews.size())
    return std::nullopt;
  const auto& view = model.bufferViews[static_cast<size_t>(acc.bufferView)];
  if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size())
    return std::nullopt;
  const auto& buf = model.buffers[static_cast<size_t>(view.buffer)].data;
  // The view inside its buffer, the accessor inside its view; no sum can wrap: every term is
  // first compared with what is left.
  if (view.byteOffset > buf.size() || view.byteLength > buf.size() - view.byteOffset)
    return std::nullopt;
  const size_t compSize = static_cast<size_t>(
      tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(acc.componentType)));
  const size_t comps =
      static_cast<size_t>(tinygltf::GetNumComponentsInType(static_cast<uint32_t>(acc.type)));
  const size_t elemSize = compSize * comps;
  // A stride of 0 means tightly packed: three floats give 12 bytes.
  const size_t stride = view.byteStride == 0 ? elemSize : view.byteStride;
  // 252 is the largest stride glTF allows. One shorter than an element would make neighbours
  // overlap.
  if (elemSize == 0 || stride < elemSize || stride > 252) return std::nullopt;
  if (acc.byteOffset > view.byteLength) return std::nullopt;
  const size_t room = view.byteLength - acc.byteOffset;
  // The last element needs only its own size, not a full stride. Three packed positions of 12
  // bytes need 36: with 36 left, (36 - 12) / 12 = 2 is enough, with 35 the division gives 1 and
  // the accessor is refused.
  if (room < elemSize || (room - elemSize) / stride < acc.count - 1) return std::nullopt;
  AccessorSpan span;
  span.first = buf.data() + view.byteOffset + acc.byteOffset;
  span.count = acc.count;
  span.stride = stride;
  span.componentSize = compSize;
  span.componentType = acc.componentType;
  return span;
}

// Float vectors (positions, normals, texture coordinates): finite floats only.
bool ReadFloats(const tinygltf::Model& model, int index, int type, int components,
                std::vector<float>& out) {
  auto span = CheckAccessor(model, index, type, {TINYGLTF_COMPONENT_TYPE_FLOAT});
  if (!span) return false;
  out.resize(span->count * static_cast<size_t>(components));
  for (size_t i = 0; i < span->count; ++i)
    for (int c = 0; c < components; ++c) {
      float f;
      // Copied and not read through a float pointer, since nothing guarantees that the file's
      // offsets are aligned. On a failure `out` is left partly filled, so a caller that carries on
      // must clear it.
      std::memcpy(&f, span->first + span->stride * i + 4 * static_cast<size_t>(c), 4);
      if (!std::isfinite(f)) return false;
      out[i * static_cast<size_t>(components) + static_cast<size_t>(c)] = f;
    }
  return true;
}

// Indices: unsigned whole numbers only (a float index has no meaning).
bool ReadIndices(const tinygltf::Model& model, int index, std::vector<uint32_t>& out) {
  auto span =
      CheckAccessor(model, index, TINYGLTF_TYPE_SCALAR,
                    {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                     TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT});
  if (!span) return false;
  out.resize(span->count);
  for (size_t i = 0; i < span->count; ++i) {
    // Widens all three sizes to 32 bits. Whether a value names an existing vertex is not known
    // here; AddPrimitive checks that.
    const unsigned char* q = span->first + span->stride * i;
    if (span->componentSize == 1) {
      out[i] = *q;
    } else if (span->componentSize == 2) {
      uint16_t u;
      std::memcpy(&u, q, 2);
      out[i] = u;
    } else {
      std::memcpy(&out[i], q, 4);
    }
  }
  return true;
}

// A full matrix wins over separate parts and is copied in file order, which glTF defines as column
// by column. Otherwise a missing part takes its default, such as a scale of one.
engine::Mat4 NodeMatrix(const tinygltf::Node& n) {
  engine::Mat4 m;
  if (n.matrix.size() == 16) {
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(n.matrix[static_cast<size_t>(i)]);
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

// Numbers that are finite in the file can still overflow when narrowed to float or multiplied down
// a chain of nodes, so AddNodes tests each product.
bool FiniteMatrix(const engine::Mat4& m) {
  for (float f : m.m)
    if (!std::isfinite(f)) return false;
  return true;
}

// Installed as the glTF library's picture loader: pictures held in a buffer view are left for
// GltfTexture, which checks the view first (the library hands us a pointer into the buffer
// without having checked it); embedded and external pictures go through our own decoder.
bool DecodeGltfImage(tinygltf::Image* image, const int, std::string* err, std::string*, int, int,
                     const unsigned char* bytes, int size, void* origin) {
  if (image->bufferView >= 0) return true;
  if (!bytes || size <= 0) return true;  // no picture: the mesh goes on untextured
  auto decoded = engine::DecodeImage(
      std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)),
      *static_cast<const std::string*>(origin));
  if (!decoded) {
    // The text is added but the load still succeeds, so it reaches the log only if the load fails
    // for another reason.
    if (err) *err += "a picture cannot be decoded\n";
    return true;  // logged by the decoder; the mesh itself is still good
  }
  image->width = decoded->width;
  image->height = decoded->height;
  // Four channels of 8 bits is the one decoded form that GltfTexture accepts.
  image->component = 4;
  image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  image->image = std::move(decoded->rgba);
  return true;
}

// External files named by "uri"s: only from the resources folder, relative to the mesh file.
struct GltfFiles {
  std::string folder;  // the mesh file's folder inside the resources folder ("Meshes/")
  std::optional<std::string> Resolve(const std::string& uri) const {
    // Beside "Meshes/x.glb", the name "a.bin" becomes "Meshes/a.bin"; Resources::Inside then
    // decides on the joined path and may still answer nothing.
    if (uri.empty() || uri.front() == '/') {
      engine::Log::Error("[render] mesh file names '" + uri + "', outside its folder; refused");
      return std::nullopt;
    }
    return engine::Resources::Inside(folder + uri);
  }
};
bool GltfFileExists(const std::string& path, void* user) {
  auto inside = static_cast<const GltfFiles*>(user)->Resolve(path);
  return inside && engine::Resources::Exists(*inside);
}
std::string GltfExpandPath(const std::string& path, void*) { return path; }  // no "~" or $VARS
bool GltfReadFile(std::vector<unsigned char>* out, std::string* err, const std::string& path,
                  void* user) {
  // A refused name and an unreadable file end the same way, as an error text for the loader.
  auto inside = static_cast<const GltfFiles*>(user)->Resolve(path);
  auto bytes = inside ? engine::Resources::LoadBytes(*inside) : std::nullopt;
  if (!bytes) {
    if (err) *err += "cannot read '" + path + "'\n";
    return false;
  }
  out->assign(bytes->begin(), bytes->end());
  return true;
}
bool GltfWriteFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err += "mesh loading writes no files\n";
  return false;
}

// Answers null when there is no usable picture, which leaves the mesh untextured but valid. A
// material without a texture has index -1 and ends at the first test.
engine::TexturePtr GltfTexture(const tinygltf::Model& model, int textureIndex,
                               const std::string& origin) {
  if (textureIndex < 0 || static_cast<size_t>(textureIndex) >= model.textures.size())
    return nullptr;
  int source = model.textures[static_cast<size_t>(textureIndex)].source;
  if (source < 0 || static_cast<size_t>(source) >= model.images.size()) return nullptr;
  const auto& img = model.images[static_cast<size_t>(source)];
  engine::Image out;
  if (img.bufferView >= 0) {
    if (static_cast<size_t>(img.bufferView) >= model.bufferViews.size()) return nullptr;
    const auto& view = model.bufferViews[static_cast<size_t>(img.bufferView)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size()) return nullptr;
    const auto& buf = model.buffers[static_cast<size_t>(view.buffer)].data;
    if (view.byteOffset > buf.size() || view.byteLength > buf.size() - view.byteOffset) {
      engine::Log::Error("[render] mesh '" + origin + "': a picture lies past its buffer");
      return nullptr;
    }
    // Kept encoded, a few KB, and decoded only when drawn: most pieces are drawn with their
    // own texture file instead.
    return engine::Texture::FromEncoded(
        std::string(reinterpret_cast<const char*>(buf.data() + view.byteOffset), view.byteLength),
        origin + "#" + std::to_string(source));
  } else if (!img.image.empty() && img.component == 4 && img.bits == 8) {
    out.width = img.width;
    out.height = img.height;
    out.rgba = img.image;
  } else {
    return nullptr;
  }
  // The name ends in the picture's index, not the texture's, as in "Meshes/x.glb#0"; two textures
  // over one picture therefore share a name.
  return engine::Texture::FromImage(std::move(out), origin + "#" + std::to_string(source));
}

// False means the primitive is bad. All checks come before the first append, so a refused
// primitive leaves `out` as it was.
bool AddPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& prim,
                  const engine::Mat4& m, MeshData& out) {
  // Points, lines, strips and fans are skipped without failing the file. A mode of -1 is one left
  // unset and counts as triangles.
  if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) return true;
  auto pos = prim.attributes.find("POSITION");
  if (pos == prim.attributes.end()) return false;
  std::vector<float> p, n, uv;
  if (!ReadFloats(model, pos->second, TINYGLTF_TYPE_VEC3, 3, p)) return false;
  size_t count = p.size() / 3;
  // Bad normals or texture coordinates are dropped where bad positions fail the primitive. The
  // clear is needed because ReadFloats may have filled part of the vector before it gave up.
  if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end())
    if (!ReadFloats(model, it->second, TINYGLTF_TYPE_VEC3, 3, n) || n.size() != p.size()) n.clear();
  if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end())
    if (!ReadFloats(model, it->second, TINYGLTF_TYPE_VEC2, 2, uv) || uv.size() != count * 2)
      uv.clear();
  std::vector<uint32_t> idx;
  if (prim.indices >= 0) {
    if (!ReadIndices(model, prim.indices, idx)) return false;
  } else {
    // Without indices the vertices are taken in order, three to a triangle.
    idx.resize(count);
    for (size_t i = 0; i < count; ++i) idx[i] = static_cast<uint32_t>(i);
  }
  for (uint32_t i : idx)
    if (i >= count) return false;
  // The subtractions cannot wrap, because this same test has kept the totals within the limits for
  // every earlier primitive.
  if (count > kMaxMeshVertices - out.vertices.size() ||
      idx.size() > kMaxMeshIndices - out.indices.size())
    return false;
  // Indices in the file count from the primitive's own first vertex. After 24 vertices from
  // earlier primitives, its index 0 becomes 24.
  uint32_t base = static_cast<uint32_t>(out.vertices.size());
  // The inverse transpose keeps normals at right angles to a surface scaled unevenly: under scale
  // (2, 1, 1) the normal (1, 1, 0) turns into (0.5, 1, 0) before it is normalized.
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
      // Uses positions already in world space, so no normal matrix is needed. The cross product is
      // as long as twice the triangle's area, which gives large triangles more weight in the
      // shared normal.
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

// Every node reachable from `roots`, each once, parents before children, with its world matrix.
// A stack of our own: node chains in a file may be as deep as the file is long.
bool AddNodes(const tinygltf::Model& model, const std::vector<int>& roots, MeshData& out) {
  std::vector<std::pair<int, engine::Mat4>> stack;
  // Pushed in reverse so that the first root is popped first; children get the same treatment
  // below.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.emplace_back(*it, engine::Mat4{});
  std::vector<bool> seen(model.nodes.size(), false);
  size_t walked = 0;
  bool ok = true;
  while (!stack.empty()) {
    // A copy, not a reference: the entry is gone after pop_back, and later pushes may move the
    // stack's storage.
    auto [index, parent] = stack.back();
    stack.pop_back();
    // Bad indices are passed over quietly. The seen list ends cycles, and a node with two parents
    // is placed only under the one that reaches it first.
    if (index < 0 || static_cast<size_t>(index) >= model.nodes.size() ||
        seen[static_cast<size_t>(index)])
      continue;
    seen[static_cast<size_t>(index)] = true;
    if (++walked > kMaxNodesWalked) return false;
    const auto& node = model.nodes[static_cast<size_t>(index)];
    engine::Mat4 m = parent * NodeMatrix(node);
    if (!FiniteMatrix(m)) return false;
    // AddPrimitive stands before `&& ok` so that it runs even after an earlier failure. One bad
    // primitive still makes the whole walk answer false.
    if (node.mesh >= 0 && static_cast<size_t>(node.mesh) < model.meshes.size())
      for (const auto& prim : model.meshes[static_cast<size_t>(node.mesh)].primitives)
        ok = AddPrimitive(model, prim, m, out) && ok;
    for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) stack.emplace_back(*c, m);
  }
  return ok;
}

}  // namespace

std::optional<MeshData> ReadGlb(std::string_view bytes, const std::string& path) {
  // The loader takes the length as unsigned int, and a longer file would have its size cut short.
  if (bytes.size() > std::numeric_limits<unsigned>::max()) {
    engine::Log::Error("[render] mesh '" + path + "' is too large");
    return std::nullopt;
  }
  tinygltf::Model model;
  tinygltf::TinyGLTF loader;
  // The cast only satisfies the loader's void pointer; DecodeGltfImage reads the path and never
  // changes it. Both `path` and `files` have to outlive the load call.
  loader.SetImageLoader(DecodeGltfImage, const_cast<std::string*>(&path));
  GltfFiles files;
  if (size_t slash = path.rfind('/'); slash != std::string::npos)
    files.folder = path.substr(0, slash + 1);
  loader.SetFsCallbacks({GltfFileExists, GltfExpandPath, GltfReadFile, GltfWriteFile, &files});
  std::string err, warn;
  bool loaded = loader.LoadBinaryFromMemory(&model, &err, &warn,
                                            reinterpret_cast<const unsigned char*>(bytes.data()),
                                            static_cast<unsigned>(bytes.size()));
  if (!loaded) {
    engine::Log::Error("[render] cannot read mesh '" + path + "': " + err);
    return std::nullopt;
  }
  MeshData out;
  std::vector<int> roots;
  // Without a default scene the first one is used. A file with no scenes offers all its nodes as
  // roots, and AddNodes still visits each just once.
  size_t sceneIndex = model.defaultScene >= 0 ? static_cast<size_t>(model.defaultScene) : 0;
  if (sceneIndex < model.scenes.size()) {
    roots = model.scenes[sceneIndex].nodes;
  } else {
    for (size_t i = 0; i < model.nodes.size(); ++i) roots.push_back(static_cast<int>(i));
  }
  if (!AddNodes(model, roots, out) || out.indices.empty()) {
    engine::Log::Error("[render] mesh '" + path +
                       "' has no usable triangles (or too many, or bad offsets or indices)");
    return std::nullopt;
  }
  if (!model.materials.empty()) {
    const auto& pbr = model.materials[0].pbrMetallicRoughness;
    if (pbr.baseColorFactor.size() == 4)
      out.baseColor = {float(pbr.baseColorFactor[0]), float(pbr.baseColorFactor[1]),
                       float(pbr.baseColorFactor[2]), float(pbr.baseColorFactor[3])};
    out.texture = GltfTexture(model, pbr.baseColorTexture.index, path);
  }
  return out;
}

// Each call makes a new mesh with a new id, even for a path used before; LoadMesh will not find
// it.
MeshPtr MakeMesh(std::string path, std::vector<MeshVertex> vertices,
                 std::vector<uint32_t> indices) {
  auto m = std::make_shared<MeshData>();
  m->path = std::move(path);
  m->vertices = std::move(vertices);
  m->indices = std::move(indices);
  Finish(*m);
  return m;
}

MeshPtr LoadMesh(std::string_view path) {
  static std::mutex mutex;
  static std::map<std::string, MeshPtr, std::less<>> cache;  // null entries: known bad
  // Held during the load too, so two threads asking for one path load it once. The price is that a
  // request for any other path waits as well.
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
  else if (auto bytes = engine::Resources::LoadBytes(path); !bytes)
    engine::Log::Error("[render] mesh '" + std::string(path) + "' not found");
  else if (!(made = ReadGlb(*bytes, std::string(path))))
    made = Cube();  // a bad file still shows where its object is
  // Stays null for an unknown built-in name or a missing file. The null is cached, which keeps the
  // message to one per path but also means that a file added later is not noticed.
  MeshPtr result;
  if (made) {
    // A cube standing in for a bad file carries the requested path, not "builtin:cube", and has an
    // id of its own.
    made->path = std::string(path);
    Finish(*made);
    result = std::make_shared<const MeshData>(std::move(*made));
  }
  cache.emplace(std::string(path), result);
  return result;
}

namespace {
// Created on first use, so setting it does not depend on the order in which globals are
// initialized.
NodeMeshPath& MeshPathLookup() {
  static NodeMeshPath lookup;
  return lookup;
}
}  // namespace

void SetNodeMeshPath(NodeMeshPath lookup) { MeshPathLookup() = std::move(lookup); }
// Answers an empty path until a lookup is set, since calling an empty std::function throws. No
// lock guards the lookup, so set it before other threads ask.
std::string NodeMeshPathOf(const engine::Node& node) {
  return MeshPathLookup() ? MeshPathLookup()(node) : std::string();
}

}  // namespace rt
