/*
 * Gives the mesh loader built-in names, a well-formed .glb and a series of damaged ones, and
 * checks the geometry, texture, closed flag and log lines that result. The quad file comes from
 * tinygltf's own writer; the damaged ones start as a minimal triangle, JSON plus raw bytes, which
 * a table row alters before it is packed into a container. Files have to be in the fixture's
 * temporary folder before their path is loaded. Meshes are shared by path, so each altered file
 * needs a path of its own.
 */
#include "runtime/mesh/mesh_library.h"

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cstring>
#include <functional>
#include <sstream>

#include "engine/json.h"
#include "engine/texture.h"
#include "tests/support/engine_fixture.h"

namespace {

// Appends raw bytes to the model's only buffer as a new buffer view; its index.
int AddView(tinygltf::Model& m, const void* data, size_t size, int target) {
  // Padding goes in before the offset is taken, so a view starts on a multiple of four, which
  // suits both floats and 16-bit indices. A buffer of 141 bytes would first grow to 144.
  auto& buf = m.buffers[0].data;
  while (buf.size() % 4) buf.push_back(0);
  tinygltf::BufferView v;
  v.buffer = 0;
  // Has to be read before the insert below makes the buffer longer.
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
  // glTF requires min and max on position accessors. These are the quad's own corners, so other
  // positions would need other values.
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
  // AddView writes into buffer 0, so it must exist before the first call.
  m.buffers.resize(1);
  const float pos[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
  const float nrm[] = {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1};
  const float uv[] = {0, 1, 1, 1, 1, 0, 0, 0};
  // Two triangles share the diagonal from corner 0 to corner 2, hence six indices for four
  // vertices.
  const uint16_t idx[] = {0, 1, 2, 0, 2, 3};
  engine::Image img;
  img.width = img.height = 2;
  // Red, green, blue and white, so the order of the pixels can be told after loading.
  img.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  std::string png = engine::EncodePng(img);

  tinygltf::Primitive prim;
  // Target 34962 marks a view as vertex data; 34963, used for the indices below, marks index data.
  prim.attributes["POSITION"] = AddAccessor(m, AddView(m, pos, sizeof pos, 34962),
                                            TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 4);
  prim.attributes["NORMAL"] = AddAccessor(m, AddView(m, nrm, sizeof nrm, 34962),
                                          TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 4);
  prim.attributes["TEXCOORD_0"] = AddAccessor(m, AddView(m, uv, sizeof uv, 34962),
                                              TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, 4);
  prim.indices = AddAccessor(m, AddView(m, idx, sizeof idx, 34963),
                             TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, 6);
  prim.material = 0;
  prim.mode = TINYGLTF_MODE_TRIANGLES;
  tinygltf::Mesh mesh;
  mesh.primitives.push_back(prim);
  m.meshes.push_back(mesh);

  tinygltf::Image image;
  image.mimeType = "image/png";
  // Target 0, as a picture is neither vertex nor index data.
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
  // Lifts the corners from y -1..1 to 2..4, the bounds a loader must report if it applies node
  // transforms.
  node.translation = {0, 3, 0};
  m.nodes.push_back(node);
  tinygltf::Scene scene;
  scene.nodes = {0};
  m.scenes.push_back(scene);
  m.defaultScene = 0;
  // The PNG came last and may have any length, while a .glb chunk must be a multiple of four: 141
  // is rounded up to 144 and 144 stays.
  m.buffers[0].data.resize((m.buffers[0].data.size() + 3) & ~size_t(3));

  std::ostringstream out;
  tinygltf::TinyGLTF writer;
  // The last two arguments ask for compact JSON in a binary container. EXPECT is used because
  // ASSERT cannot return from a function that yields a string.
  EXPECT_TRUE(writer.WriteGltfSceneToStream(&m, out, false, true));
  return out.str();
}

class MeshLibraryTest : public tessaro::test::EngineTest {
 protected:
  rt::EngineOptions MakeOptions() override {
    rt::EngineOptions o = EngineTest::MakeOptions();
    o.assetsDir = assets.path();
    tessaro::test::WriteResource(o.assetsDir, "Meshes/quad.glb", QuadGlb());
    // Opens with the right four letters, so a loader that looked only at those would take it for a
    // real .glb.
    tessaro::test::WriteResource(o.assetsDir, "Meshes/broken.glb", "glTF not really");
    return o;
  }
  tessaro::test::TempDir assets;
};

TEST_F(MeshLibraryTest, ReadsAGlbWithItsNodeTransformMaterialAndTexture) {
  rt::MeshPtr mesh = rt::LoadMesh("Meshes/quad.glb");
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->vertices.size(), 4u);
  EXPECT_EQ(mesh->indices.size(), 6u);
  EXPECT_NEAR(mesh->boundsMin.y, 2, 1e-5f);  // the node's translation is applied
  EXPECT_NEAR(mesh->boundsMax.y, 4, 1e-5f);
  EXPECT_NEAR(mesh->vertices[0].normal.z, -1, 1e-5f);
  EXPECT_FLOAT_EQ(mesh->baseColor.g, 0.5f);
  ASSERT_TRUE(mesh->texture);
  EXPECT_EQ(mesh->texture->width(), 2);
  EXPECT_TRUE(mesh->texture->pixels().empty()) << "decoded when drawn";
  ASSERT_TRUE(mesh->texture->ReloadPixels());
  // The red byte of the red pixel. Were the rows flipped, the blue pixel would come first and this
  // byte would be 0.
  EXPECT_EQ(mesh->texture->pixels()[0], 255);
  // Loaded once, shared by path.
  EXPECT_EQ(rt::LoadMesh("Meshes/quad.glb"), mesh);
}

// A file that is there but cannot be read shows the built-in cube in its place.
TEST_F(MeshLibraryTest, BuiltinsAndFailures) {
  struct Row {
    const char* path;
    bool loads;
    float height;  // bounds along Y
  };
  std::vector<Row> rows = {{"builtin:cube", true, 1},        {"builtin:sphere", true, 1},
                           {"builtin:cylinder", true, 2},    {"builtin:capsule", true, 2},
                           {"builtin:plane", true, 0},       {"builtin:teapot", false, 0},
                           {"Meshes/missing.glb", false, 0}, {"Meshes/broken.glb", true, 1}};
  tessaro::test::LogCapture log;
  for (const Row& r : rows) {
    rt::MeshPtr m = rt::LoadMesh(r.path);
    EXPECT_EQ(static_cast<bool>(m), r.loads) << r.path;
    // An unknown built-in and a missing file give a null mesh, so there is no height to measure
    // for them.
    if (m) {
      EXPECT_NEAR(m->boundsMax.y - m->boundsMin.y, r.height, 1e-4f) << r.path;
    }
  }
  EXPECT_TRUE(log.Contains("teapot"));
  EXPECT_TRUE(log.Contains("missing.glb"));
  EXPECT_TRUE(log.Contains("broken.glb"));
}

// Only a closed, outward-wound mesh may have its back faces culled.
TEST_F(MeshLibraryTest, ClosedMeansWatertightAndWoundOutwards) {
  for (const char* path : {"builtin:cube", "builtin:sphere", "builtin:cylinder", "builtin:capsule"})
    EXPECT_TRUE(rt::LoadMesh(path)->closed) << path;
  // A flat sheet has a rim, edges that belong to one triangle only.
  EXPECT_FALSE(rt::LoadMesh("builtin:plane")->closed);

  rt::MeshPtr cube = rt::LoadMesh("builtin:cube");
  // Alters a copy of the indices and builds a separate mesh from it, so the shared cube stays as
  // it was for the next variant.
  auto variant = [&](auto change) {
    std::vector<uint32_t> idx = cube->indices;
    change(idx);
    return rt::MakeMesh("test:variant", cube->vertices, idx)->closed;
  };
  EXPECT_TRUE(variant([](std::vector<uint32_t>&) {})) << "a copy is closed";
  EXPECT_FALSE(variant([](std::vector<uint32_t>& i) { i.resize(i.size() - 3); })) << "a hole";
  // The flipped triangle now runs along its edges in the same direction as its neighbours instead
  // of against them.
  EXPECT_FALSE(variant([](std::vector<uint32_t>& i) { std::swap(i[0], i[1]); }))
      << "one triangle wound the other way";
  EXPECT_FALSE(variant([](std::vector<uint32_t>& i) {
    // With every triangle flipped the edges still pair up, so only a test of which way the surface
    // faces can tell this from the good cube.
    for (size_t t = 0; t < i.size(); t += 3) std::swap(i[t], i[t + 1]);
  })) << "wound inwards";
  EXPECT_FALSE(variant([](std::vector<uint32_t>& i) {
    i.insert(i.end(), i.begin(), i.begin() + 3);
  })) << "a doubled triangle";
}

// --- hostile files ---

// A .glb container around `json` and a binary chunk.
std::string Glb(const engine::Json& json, const std::string& bin) {
  // Spaces may follow JSON without changing it, so they pad the text; the binary part is padded
  // with zero bytes.
  std::string text = json.dump();
  while (text.size() % 4) text += ' ';
  std::string data = bin;
  while (data.size() % 4) data += '\0';
  // Appends the value in the machine's own byte order. The format is little-endian, so this relies
  // on a little-endian machine.
  auto u32 = [](std::string& out, uint32_t v) { out.append(reinterpret_cast<char*>(&v), 4); };
  std::string out = "glTF";
  u32(out, 2);
  // The whole file: 12 bytes of header, then 8 more in front of each chunk. With 100 bytes of text
  // and 44 of data that is 12 + 8 + 100 + 8 + 44 = 172.
  u32(out, static_cast<uint32_t>(12 + 8 + text.size() + (data.empty() ? 0 : 8 + data.size())));
  // A chunk is its padded length, its type and then its bytes. The binary chunk is left out
  // altogether when there is no data.
  u32(out, static_cast<uint32_t>(text.size()));
  u32(out, 0x4E4F534A);
  out += text;
  if (!data.empty()) {
    u32(out, static_cast<uint32_t>(data.size()));
    u32(out, 0x004E4942);
    out += data;
  }
  return out;
}

// One triangle: positions in view 0 (36 bytes), 16-bit indices in view 1, and a 2 x 2 PNG in
// view 2 used as the base colour texture.
struct TriangleFile {
  // Kept apart from the bytes so that a test can spoil either one before Glb joins them.
  engine::Json json;
  std::string bin;
};
TriangleFile Triangle() {
  const float pos[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // The fourth index is padding. Three end at byte 42, and one more puts the PNG at 44, a multiple
  // of four.
  const uint16_t idx[] = {0, 1, 2, 0};
  engine::Image img;
  img.width = img.height = 2;
  img.rgba.assign(16, 200);
  std::string png = engine::EncodePng(img);
  TriangleFile f;
  f.bin.append(reinterpret_cast<const char*>(pos), sizeof pos);
  f.bin.append(reinterpret_cast<const char*>(idx), sizeof idx);
  f.bin += png;
  // Built last, as it records the final size of the binary part. Component type 5126 is float and
  // 5123 is unsigned 16-bit.
  f.json = {{"asset", {{"version", "2.0"}}},
            {"buffers", {{{"byteLength", f.bin.size()}}}},
            {"bufferViews",
             {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
              {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 6}},
              {{"buffer", 0}, {"byteOffset", 44}, {"byteLength", png.size()}}}},
            {"accessors",
             {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
              {{"bufferView", 1}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}}},
            {"images", {{{"bufferView", 2}, {"mimeType", "image/png"}}}},
            {"textures", {{{"source", 0}}}},
            {"materials", {{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}}},
            {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}}}, {"indices", 1}}}}}}},
            {"nodes", {{{"mesh", 0}}}},
            {"scenes", {{{"nodes", {0}}}}},
            {"scene", 0}};
  return f;
}

TEST_F(MeshLibraryTest, HostileFilesGiveAnErrorAndAPlaceholderNeverACrash) {
  tessaro::test::TempDir outside;
  // The file exists and has the 64 bytes that its row declares, so only a refusal of the path can
  // keep it from being read.
  tessaro::test::WriteResource(outside.path(), "secret.bin", std::string(64, '\0'));
  const std::string secret = outside.path() + "/Resources/secret.bin";
  // The triangle with its texture, the triangle with its picture dropped, or the built-in cube in
  // place of the whole mesh.
  enum Expect { kTriangle, kUntextured, kPlaceholder };
  struct Row {
    const char* name;
    std::function<void(TriangleFile&)> spoil;
    Expect expect;
    // Null means that the load must log no error at all.
    const char* logged;
  };
  // A bad picture costs only the texture; bad geometry costs the mesh. Byte 36 is the first index,
  // so 9 points past three vertices. A count of 4 needs 48 bytes of a 36-byte view. The offset
  // 4294967290 plus 36 bytes would wrap round to 30 in 32-bit arithmetic and seem to fit.
  std::vector<Row> rows = {
      {"good", [](TriangleFile&) {}, kTriangle, nullptr},
      {"picture view past its buffer",
       [](TriangleFile& f) { f.json["bufferViews"][2]["byteLength"] = 1 << 20; }, kUntextured,
       "past its buffer"},
      {"picture that is not a PNG or JPG",
       [](TriangleFile& f) {
         // The PNG starts at byte 44, so positions and indices stay intact.
         for (size_t i = 44; i < f.bin.size(); ++i) f.bin[i] = 'x';
       },
       kUntextured, "not a PNG or JPG"},
      {"float indices", [](TriangleFile& f) { f.json["accessors"][1]["componentType"] = 5126; },
       kPlaceholder, "no usable triangles"},
      {"index past the vertices", [](TriangleFile& f) { f.bin[36] = 9; }, kPlaceholder,
       "no usable triangles"},
      {"accessor past its view", [](TriangleFile& f) { f.json["accessors"][0]["count"] = 4; },
       kPlaceholder, "no usable triangles"},
      {"huge accessor offset",
       [](TriangleFile& f) { f.json["accessors"][0]["byteOffset"] = 4294967290u; }, kPlaceholder,
       "no usable triangles"},
      {"huge view stride",
       [](TriangleFile& f) { f.json["bufferViews"][0]["byteStride"] = 1 << 30; }, kPlaceholder,
       "mesh"},
      {"node cycle",
       [](TriangleFile& f) {
         // Node 0 and node 1 are each other's child. The mesh must still be added just once, or
         // there would be more than three vertices.
         f.json["nodes"] = {{{"mesh", 0}, {"children", {1}}}, {{"children", {0}}}};
       },
       kTriangle, nullptr},
      {"chain of 200000 nodes",
       [](TriangleFile& f) {
         engine::Json nodes = engine::Json::array();
         // Each node holds the next and only the last has the mesh, so a walk that recursed
         // without limit would go 200000 calls deep. The mesh at the end is expected not to be
         // reached.
         for (int i = 0; i < 200000; ++i)
           nodes.push_back(i + 1 < 200000 ? engine::Json{{"children", {i + 1}}}
                                          : engine::Json{{"mesh", 0}});
         f.json["nodes"] = std::move(nodes);
       },
       kPlaceholder, "no usable triangles"},
      {"buffer from an absolute uri",
       [&](TriangleFile& f) {
         // The new buffer has index 1, and the positions are pointed at it, so refusing the buffer
         // leaves the triangle without vertices.
         f.json["buffers"].push_back({{"byteLength", 64}, {"uri", secret}});
         f.json["bufferViews"][0]["buffer"] = 1;
       },
       kPlaceholder, "refused"},
      {"buffer from a uri climbing out",
       [&](TriangleFile& f) {
         // No x.bin is ever written, so the word "refused" in the log tells a rejected path from a
         // file that could not be opened.
         f.json["buffers"].push_back(
             {{"byteLength", 64}, {"uri", "../../" + std::string(outside.path()) + "/x.bin"}});
         f.json["bufferViews"][0]["buffer"] = 1;
       },
       kPlaceholder, "refused"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A fresh triangle for each row, so that damage does not add up.
    TriangleFile f = Triangle();
    r.spoil(f);
    // The row's place in the table, which works because r is a reference into it. With one path
    // for all, the first row's mesh would be returned again.
    std::string path = std::string("Meshes/hostile_") + std::to_string(&r - rows.data()) + ".glb";
    tessaro::test::WriteResource(assets.path(), path, Glb(f.json, f.bin));
    tessaro::test::LogCapture log;
    rt::MeshPtr m = rt::LoadMesh(path);
    ASSERT_TRUE(m);
    if (r.expect == kPlaceholder) {
      // Four vertices for each of six faces, which cannot be mistaken for the triangle's three.
      EXPECT_EQ(m->vertices.size(), 24u) << "the built-in cube";
    } else {
      EXPECT_EQ(m->vertices.size(), 3u);
      EXPECT_EQ(m->indices.size(), 3u);
      EXPECT_EQ(static_cast<bool>(m->texture), r.expect == kTriangle);
    }
    if (r.logged)
      EXPECT_TRUE(log.Contains(r.logged)) << "nothing logged about " << r.name;
    else
      EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
  }
}

}  // namespace
