/*
 * Builds a small GLB in memory, writes it to a temporary assets directory and checks what
 * rt::LoadMesh makes of it. QuadGlb assembles the model through AddView and AddAccessor, which
 * return the indices that link accessors to views and primitives to accessors. The fixture stores
 * that file and a corrupt one while preparing the engine options, so the tests can load both by
 * relative path. A table then covers the built-in shapes and the paths that must give no mesh.
 */
#include "runtime/render/mesh_library.h"

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cstring>
#include <sstream>

#include "engine/texture.h"
#include "tests/support/engine_fixture.h"

namespace {

// Appends raw bytes to the model's only buffer as a new buffer view; its index.
int AddView(tinygltf::Model& m, const void* data, size_t size, int target) {
  auto& buf = m.buffers[0].data;
  while (buf.size() % 4) buf.push_back(0);
  tinygltf::BufferView v;
  v.buffer = 0;
  // Has to be read after the padding and before the insert: it is then a multiple of four and
  // points at the first byte of the new data.
  v.byteOffset = buf.size();
  v.byteLength = size;
  v.target = target;
  buf.insert(buf.end(), static_cast<const unsigned char*>(data),
             static_cast<const unsigned char*>(data) + size);
  m.bufferViews.push_back(v);
  return static_cast<int>(m.bufferViews.size()) - 1;
}

int AddAccessor(tinygltf::Model& m, int view, int componentType, int type, size_t count) {
  tinygltf::Accessor a;
  a.bufferView = view;
  a.componentType = componentType;
  a.type = type;
  a.count = count;
  // glTF requires min and max on POSITION accessors. These are the bounds of the quad's corners,
  // so changing the positions in QuadGlb means changing them here.
  if (type == TINYGLTF_TYPE_VEC3) {
    a.minValues = {-1, -1, 0};
    a.maxValues = {1, 1, 0};
  }
  m.accessors.push_back(a);
  return static_cast<int>(m.accessors.size()) - 1;
}

// A 2 x 2 quad at z = 0, moved up by a node translation, with a red tint and a 2 x 2 texture.
std::string QuadGlb() {
  tinygltf::Model m;
  m.asset.version = "2.0";
  m.buffers.resize(1);
  const float pos[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
  const float nrm[] = {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1};
  // V runs against Y, because glTF puts the texture origin at the top left: the lower corners (y =
  // -1) get v = 1 and the upper ones v = 0.
  const float uv[] = {0, 1, 1, 1, 1, 0, 0, 0};
  // Two triangles share the diagonal from corner 0 to corner 2, which is why four vertices need
  // six indices.
  const uint16_t idx[] = {0, 1, 2, 0, 2, 3};
  engine::Image img;
  img.width = img.height = 2;
  img.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  std::string png = engine::EncodePng(img);

  tinygltf::Primitive prim;
  prim.attributes["POSITION"] = AddAccessor(m, AddView(m, pos, sizeof pos, 34962),
                                            TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 4);
  prim.attributes["NORMAL"] = AddAccessor(m, AddView(m, nrm, sizeof nrm, 34962),
                                          TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 4);
  prim.attributes["TEXCOORD_0"] = AddAccessor(m, AddView(m, uv, sizeof uv, 34962),
                                              TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, 4);
  prim.indices = AddAccessor(m, AddView(m, idx, sizeof idx, 34963),
                             TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, 6);
  // Index into m.materials, which is filled further down. The links are plain positions in the
  // model's vectors: primitive to material 0, to texture 0, to image 0, to the buffer view holding
  // the PNG. Adding another entry ahead of one of these shifts them.
  prim.material = 0;
  prim.mode = TINYGLTF_MODE_TRIANGLES;
  tinygltf::Mesh mesh;
  mesh.primitives.push_back(prim);
  m.meshes.push_back(mesh);

  tinygltf::Image image;
  image.mimeType = "image/png";
  image.bufferView = AddView(m, png.data(), png.size(), 0);
  m.images.push_back(image);
  tinygltf::Texture tex;
  tex.source = 0;
  m.textures.push_back(tex);
  tinygltf::Material mat;
  mat.pbrMetallicRoughness.baseColorFactor = {1, 0.5, 0.25, 1};
  mat.pbrMetallicRoughness.baseColorTexture.index = 0;
  m.materials.push_back(mat);

  tinygltf::Node node;
  node.mesh = 0;
  node.translation = {0, 3, 0};
  m.nodes.push_back(node);
  tinygltf::Scene scene;
  scene.nodes = {0};
  m.scenes.push_back(scene);
  m.defaultScene = 0;
  // AddView pads only before it appends, so the PNG, added last with arbitrary length, can leave
  // the buffer unaligned. Rounding up to a multiple of four (141 becomes 144) matches the
  // alignment of GLB chunks.
  m.buffers[0].data.resize((m.buffers[0].data.size() + 3) & ~size_t(3));

  std::ostringstream out;
  tinygltf::TinyGLTF writer;
  // The last argument selects binary GLB output instead of JSON text. An ASSERT would not compile
  // here, as it returns void from a function that returns a string.
  EXPECT_TRUE(writer.WriteGltfSceneToStream(&m, out, false, true));
  return out.str();
}

class MeshLibraryTest : public tessaro::test::EngineTest {
 protected:
  rt::EngineOptions MakeOptions() override {
    rt::EngineOptions o = EngineTest::MakeOptions();
    o.assetsDir = assets.path();
    tessaro::test::WriteResource(o.assetsDir, "Meshes/quad.glb", QuadGlb());
    // Starts with the four magic bytes of a GLB but has no valid header after them, so a check of
    // the magic alone would not reject it.
    tessaro::test::WriteResource(o.assetsDir, "Meshes/broken.glb", "glTF not really");
    return o;
  }
  // Holds the directory for as long as the fixture exists, because LoadMesh reads from it during
  // the test body.
  tessaro::test::TempDir assets;
};

TEST_F(MeshLibraryTest, ReadsAGlbWithItsNodeTransformMaterialAndTexture) {
  rt::MeshPtr mesh = rt::LoadMesh("Meshes/quad.glb");
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->vertices.size(), 4u);
  EXPECT_EQ(mesh->indices.size(), 6u);
  // The corners span -1 to 1 in Y, and the translation of 3 makes that 2 to 4.
  EXPECT_NEAR(mesh->boundsMin.y, 2, 1e-5f);  // the node's translation is applied
  EXPECT_NEAR(mesh->boundsMax.y, 4, 1e-5f);
  // A translation must leave normals alone; adding it to them would keep z but shift y to 3.
  EXPECT_NEAR(mesh->vertices[0].normal.z, -1, 1e-5f);
  EXPECT_FLOAT_EQ(mesh->baseColor.g, 0.5f);
  ASSERT_TRUE(mesh->texture);
  EXPECT_EQ(mesh->texture->width(), 2);
  // The first texel of the embedded picture is red, so its first byte is 255.
  EXPECT_EQ(mesh->texture->pixels()[0], 255);
  // Loaded once, shared by path.
  EXPECT_EQ(rt::LoadMesh("Meshes/quad.glb"), mesh);
}

TEST_F(MeshLibraryTest, BuiltinsAndFailures) {
  struct Row {
    const char* path;
    bool loads;
    float height;  // bounds along Y
  };
  // Height matters only in rows that load. The last three fail for different reasons: an unknown
  // built-in name, an absent file and unreadable content.
  std::vector<Row> rows = {{"builtin:cube", true, 1},        {"builtin:sphere", true, 1},
                           {"builtin:cylinder", true, 2},    {"builtin:capsule", true, 2},
                           {"builtin:plane", true, 0},       {"builtin:teapot", false, 0},
                           {"Meshes/missing.glb", false, 0}, {"Meshes/broken.glb", false, 0}};
  // One capture spans the whole table, which works because each failing path is looked up by its
  // own distinct fragment.
  tessaro::test::LogCapture log;
  for (const Row& r : rows) {
    rt::MeshPtr m = rt::LoadMesh(r.path);
    EXPECT_EQ(static_cast<bool>(m), r.loads) << r.path;
    if (m) {
      EXPECT_NEAR(m->boundsMax.y - m->boundsMin.y, r.height, 1e-4f) << r.path;
    }
  }
  EXPECT_TRUE(log.Contains("teapot"));
  EXPECT_TRUE(log.Contains("missing.glb"));
  EXPECT_TRUE(log.Contains("broken.glb"));
}

}  // namespace
