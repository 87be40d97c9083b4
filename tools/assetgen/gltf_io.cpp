/*
 * Converts a mesh and its picture to a single GLB string and back. EncodeGlb lays all data end to
 * end in one buffer through AddView, describes the numeric parts with AddAccessor, and links the
 * parts by index. DecodeGlb follows those indices the other way, from the first primitive to its
 * accessors, views and buffer, and refuses a mesh whose arrays do not fit together. The two share
 * one layout, 32-bit floats and 32-bit indices, so a change to either side has to be matched in
 * the other.
 */
#include "tools/assetgen/gltf_io.h"

#include <tiny_gltf.h>

#include <cstring>
#include <sstream>

namespace assetgen {
namespace {

int AddView(tinygltf::Model& model, const void* data, size_t bytes, int target) {
  // glTF wants accessor data aligned to its component size, 4 bytes for floats and 32-bit indices,
  // so the buffer is padded first: 10 bytes would grow to 12.
  auto& buf = model.buffers[0].data;
  while (buf.size() % 4) buf.push_back(0);
  tinygltf::BufferView view;
  view.buffer = 0;
  // Taken after the padding and before the insert, so it points at the first new byte.
  view.byteOffset = buf.size();
  view.byteLength = bytes;
  view.target = target;
  const auto* p = static_cast<const unsigned char*>(data);
  buf.insert(buf.end(), p, p + bytes);
  model.bufferViews.push_back(view);
  return int(model.bufferViews.size() - 1);
}

// The limits are optional here, but glTF requires them for POSITION, so that call passes them and
// the others leave them empty.
int AddAccessor(tinygltf::Model& model, int view, int componentType, int type, size_t count,
                std::vector<double> mn = {}, std::vector<double> mx = {}) {
  tinygltf::Accessor a;
  a.bufferView = view;
  a.componentType = componentType;
  a.type = type;
  a.count = count;
  a.minValues = std::move(mn);
  a.maxValues = std::move(mx);
  model.accessors.push_back(a);
  return int(model.accessors.size() - 1);
}

}  // namespace

std::string EncodeGlb(const Mesh& mesh, const std::string& png, const std::string& name) {
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "tessaro assetgen";
  // AddView appends to buffers[0], so the buffer has to exist before the first call.
  model.buffers.resize(1);

  size_t n = mesh.vertices.size();
  // Splits the vertex structs into one tight array per attribute, so the views need no stride.
  std::vector<float> pos(n * 3), nrm(n * 3), uv(n * 2);
  for (size_t i = 0; i < n; ++i) {
    std::memcpy(&pos[i * 3], mesh.vertices[i].pos, sizeof(float) * 3);
    std::memcpy(&nrm[i * 3], mesh.vertices[i].normal, sizeof(float) * 3);
    std::memcpy(&uv[i * 2], mesh.vertices[i].uv, sizeof(float) * 2);
  }
  float mn[3], mx[3];
  mesh.Bounds(mn, mx);
  int vPos = AddView(model, pos.data(), pos.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER);
  int vNrm = AddView(model, nrm.data(), nrm.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER);
  int vUv = AddView(model, uv.data(), uv.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER);
  int vIdx = AddView(model, mesh.indices.data(), mesh.indices.size() * 4,
                     TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  // Target 0 leaves the view without a GPU buffer type, since a picture is neither vertex nor
  // index data.
  int vImg = AddView(model, png.data(), png.size(), 0);
  model.bufferViews[vImg].target = 0;

  tinygltf::Primitive prim;
  prim.attributes["POSITION"] =
      AddAccessor(model, vPos, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, n,
                  {mn[0], mn[1], mn[2]}, {mx[0], mx[1], mx[2]});
  prim.attributes["NORMAL"] =
      AddAccessor(model, vNrm, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, n);
  prim.attributes["TEXCOORD_0"] =
      AddAccessor(model, vUv, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, n);
  prim.indices = AddAccessor(model, vIdx, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                             TINYGLTF_TYPE_SCALAR, mesh.indices.size());
  prim.mode = TINYGLTF_MODE_TRIANGLES;
  // Index 0 names the only material, which is added further down. The texture, sampler, image,
  // mesh and node links work the same way, so adding a second element ahead of one of them would
  // redirect its link.
  prim.material = 0;

  tinygltf::Image image;
  image.name = name;
  image.bufferView = vImg;
  image.mimeType = "image/png";
  model.images.push_back(image);
  tinygltf::Sampler sampler;
  sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
  sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
  sampler.wrapS = sampler.wrapT = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
  model.samplers.push_back(sampler);
  tinygltf::Texture tex;
  tex.sampler = 0;
  tex.source = 0;
  model.textures.push_back(tex);
  tinygltf::Material mat;
  mat.name = name;
  mat.pbrMetallicRoughness.baseColorTexture.index = 0;
  mat.pbrMetallicRoughness.metallicFactor = 0;
  mat.pbrMetallicRoughness.roughnessFactor = 0.6;
  // With OPAQUE, viewers ignore the alpha in the texture, so the shape comes from the mesh alone.
  mat.alphaMode = "OPAQUE";
  model.materials.push_back(mat);

  tinygltf::Mesh m;
  m.name = name;
  m.primitives.push_back(prim);
  model.meshes.push_back(m);
  tinygltf::Node node;
  node.name = name;
  node.mesh = 0;
  model.nodes.push_back(node);
  tinygltf::Scene scene;
  scene.nodes.push_back(0);
  model.scenes.push_back(scene);
  model.defaultScene = 0;

  std::ostringstream out;
  tinygltf::TinyGLTF writer;
  // The last two arguments turn pretty printing off and the binary container on.
  writer.WriteGltfSceneToStream(&model, out, false, true);
  return out.str();
}

std::optional<GlbContents> DecodeGlb(const std::string& bytes) {
  tinygltf::Model model;
  tinygltf::TinyGLTF loader;
  std::string err, warn;
  if (!loader.LoadBinaryFromMemory(&model, &err, &warn,
                                   reinterpret_cast<const unsigned char*>(bytes.data()),
                                   unsigned(bytes.size())))
    return std::nullopt;
  if (model.meshes.empty() || model.meshes[0].primitives.empty()) return std::nullopt;
  const auto& prim = model.meshes[0].primitives[0];
  // An attribute the primitive lacks gives an empty vector, which the size check below turns into
  // nullopt.
  auto floats = [&](const char* attr, int comps) -> std::vector<float> {
    auto it = prim.attributes.find(attr);
    if (it == prim.attributes.end()) return {};
    const auto& acc = model.accessors[it->second];
    const auto& view = model.bufferViews[acc.bufferView];
    const auto& buf = model.buffers[view.buffer].data;
    std::vector<float> out(acc.count * comps);
    std::memcpy(out.data(), buf.data() + view.byteOffset + acc.byteOffset, out.size() * 4);
    return out;
  };
  std::vector<float> pos = floats("POSITION", 3), nrm = floats("NORMAL", 3),
                     uv = floats("TEXCOORD_0", 2);
  size_t n = pos.size() / 3;
  // All three arrays must describe the same vertices: 24 positions call for 72 normal floats and
  // 48 texture floats. A primitive without indices is refused too.
  if (n == 0 || nrm.size() != n * 3 || uv.size() != n * 2 || prim.indices < 0) return std::nullopt;
  GlbContents c;
  c.mesh.vertices.resize(n);
  for (size_t i = 0; i < n; ++i) {
    std::memcpy(c.mesh.vertices[i].pos, &pos[i * 3], 12);
    std::memcpy(c.mesh.vertices[i].normal, &nrm[i * 3], 12);
    std::memcpy(c.mesh.vertices[i].uv, &uv[i * 2], 8);
  }
  const auto& acc = model.accessors[prim.indices];
  const auto& view = model.bufferViews[acc.bufferView];
  const auto& buf = model.buffers[view.buffer].data;
  // The copy below moves 4 bytes per index, so a file with 16-bit indices is refused, not
  // converted.
  if (acc.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) return std::nullopt;
  c.mesh.indices.resize(acc.count);
  std::memcpy(c.mesh.indices.data(), buf.data() + view.byteOffset + acc.byteOffset, acc.count * 4);
  // After this check, callers can use each index directly on `vertices`.
  for (uint32_t i : c.mesh.indices)
    if (i >= n) return std::nullopt;
  // The picture is optional: without one the mesh is still returned. The copy takes the smaller of
  // the two sizes, so a mismatch cannot run past the end of either buffer.
  if (!model.images.empty() && !model.images[0].image.empty()) {
    const auto& im = model.images[0];
    c.texture = Image(im.width, im.height);
    std::memcpy(c.texture.px.data(), im.image.data(),
                std::min(im.image.size(), c.texture.px.size() * 4));
  }
  return c;
}

}  // namespace assetgen
