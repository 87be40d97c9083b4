/*
 * Checks how node trees are built from JSON templates and scenes, and what happens when that data
 * is bad. The fixture writes its resource files while the engine options are made, and the tests
 * load them by path. Building creates the nodes and components, fills the fields through Reflect,
 * resolves references and only then calls Awake. Bad members keep their defaults and are logged,
 * whereas a scene that cannot be built is refused as a whole. Scene switches are carried out at
 * the end of a frame, so Step comes between the request and the checks.
 */
#include <gtest/gtest.h>

#include "engine/fields.h"
#include "engine/layers.h"
#include "engine/node.h"
#include "engine/rect_transform.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "tests/runtime/core/recorder.h"
#include "tests/support/engine_fixture.h"

using engine::Node;
using engine::Ref;

namespace {
// A behaviour with one field of each kind a template can hold.
class Door : public engine::Behaviour {
 public:
  float speed = 1;
  int count = 0;
  bool locked = false;
  std::string label;
  engine::Vec3 offset{};
  engine::Color tint{};
  Ref<Node> hinge;
  Ref<Door> twin;
  std::vector<Ref<Node>> parts;
  // Not passed to Reflect, so a template cannot set it and saving does not write it.
  bool awakeSawHinge = false;
  // Records whether the reference was already resolved at this moment; a look at hinge after the
  // build could not tell.
  void Awake() override { awakeSawHinge = static_cast<bool>(hinge); }
  // Ties each JSON member name to a field. A field left out here would be neither loaded from a
  // template nor compared after saving.
  void Reflect(engine::Fields& f) override {
    f("speed", speed);
    f("count", count);
    f("locked", locked);
    f("label", label);
    f("offset", offset);
    f("tint", tint);
    f("hinge", hinge);
    f("twin", twin);
    f("parts", parts);
  }
};
// The string is what a component's "type" member must hold for a template to create this class.
ENGINE_REGISTER_BEHAVIOUR(Door, "Test.Door");

// Lives outside the nodes and outlasts a test, so a test that reads it sets it to zero first.
int sceneCounter = 0;
class Counter : public engine::Behaviour {
 public:
  void Awake() override { ++sceneCounter; }
};
ENGINE_REGISTER_BEHAVIOUR(Counter, "Test.Counter");
}  // namespace

class Templates : public tessaro::test::EngineTest {
 protected:
  rt::EngineOptions MakeOptions() override {
    auto o = EngineTest::MakeOptions();
    // Points the engine at a folder inside the test's data directory, which the resources below
    // are written into.
    o.assetsDir = data_.path() + "/assets";
    using tessaro::test::WriteResource;
    WriteResource(o.assetsDir, "Things/House.json", R"({
      "name": "House", "position": [1, 0, 0], "layer": "Water",
      "components": [{"type": "Test.Door", "speed": 2.5, "count": 3, "locked": true,
                      "label": "front", "offset": [0, 1, 0], "tint": "#FF8000",
                      "hinge": {"ref": "Frame/Hinge"}, "twin": {"ref": "Back"},
                      "parts": [{"ref": "Frame"}, {"ref": "Frame/Hinge"}]},
                     {"type": "Not.Registered"}],
      "children": [
        {"name": "Frame", "children": [{"name": "Hinge", "active": false}]},
        {"name": "Back", "components": [{"type": "Test.Door", "speed": "fast"}]},
        {"name": "Garage", "template": "Things/Shed", "scale": 2}
      ]})");
    // Its reference "Roof" is meant from Shed's own root. House has no such child, so resolving it
    // against the outer template would find nothing.
    WriteResource(o.assetsDir, "Things/Shed.json", R"({"name": "Shed",
      "components": [{"type": "Test.Door", "hinge": {"ref": "Roof"}}], "children": [{"name": "Roof"}]})");
    WriteResource(o.assetsDir, "Things/Broken.json", R"({"name": )");
    WriteResource(o.assetsDir, "Scenes/First.json", R"({"name": "First", "roots": [
      {"name": "Keeper", "components": [{"type": "Test.Counter"}]}, {"name": "Plain"}]})");
    WriteResource(o.assetsDir, "Scenes/Second.json", R"({"name": "Second", "roots": [
      {"name": "Main", "components": [{"type": "Test.Door", "hinge": {"ref": "/Effects/Spark"}}],
       "children": [{"name": "Canvas", "children": [{"name": "Normal"}]}]},
      {"name": "Effects", "children": [{"name": "Spark"}]}]})");
    // Members of the wrong JSON type, numbers no field can hold, a scene nested too deep.
    WriteResource(o.assetsDir, "Things/Odd.json", R"({
      "name": 1.5, "position": "up", "rotation": [1, 2], "scale": [1, "x", 3], "active": 1,
      "rect": {"pivot": "centre", "size": [10, 20]},
      "components": [{"type": 3}, {"type": "Test.Door", "speed": 1e300, "count": 1e300,
                                   "label": 7, "offset": {"x": 1}}],
      "children": [{"name": "Kid", "euler": 90}]})");
    std::string open, close;
    // Each pass adds one more node inside the previous node's children. All levels close with the
    // same text, so the closings need no reversing.
    for (int i = 0; i < 20000; ++i) {
      open += R"({"name": "n", "children": [)";
      close += "]}";
    }
    WriteResource(o.assetsDir, "Scenes/Deep.json",
                  R"({"name": "Deep", "roots": [)" + open + close + "]}");
    // The first root is valid and the second is a bare number, so the failure comes when part of
    // the scene may already be built.
    WriteResource(o.assetsDir, "Scenes/NotNodes.json",
                  R"({"name": "NotNodes", "roots": [{"name": "a"}, 5]})");
    return o;
  }
};

TEST_F(Templates, InstantiateReadsFieldsAndResolvesReferencesBeforeAwake) {
  tessaro::test::LogCapture log;
  Node* house = engine::Instantiate(engine::Resources::Load("Things/House"));
  ASSERT_NE(house, nullptr);
  auto* door = house->GetBehaviour<Door>();
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->speed, 2.5f);
  EXPECT_EQ(door->count, 3);
  EXPECT_TRUE(door->locked);
  EXPECT_EQ(door->label, "front");
  EXPECT_EQ(door->offset, (engine::Vec3{0, 1, 0}));
  // The byte 0x80 in "#FF8000" is 128, which as a channel is 128 / 255, about 0.502.
  EXPECT_NEAR(door->tint.g, 128 / 255.0f, 1e-6);
  EXPECT_EQ(door->hinge.get(), house->Find("Frame/Hinge"));
  EXPECT_TRUE(door->awakeSawHinge);
  // The path names a node, but the field wants a Door, so the reference ends up at the Door on
  // that node.
  EXPECT_EQ(door->twin.get(), house->Find("Back")->GetBehaviour<Door>());
  ASSERT_EQ(door->parts.size(), 2u);
  EXPECT_EQ(door->parts[1].get(), house->Find("Frame/Hinge"));
  EXPECT_EQ(house->layer(), engine::Layers::NameToLayer("Water"));
  // An inactive node is still found by path and can still be the target of a reference.
  EXPECT_FALSE(house->Find("Frame/Hinge")->activeInHierarchy());
  // A wrong type keeps the default and says so; an unknown component is skipped with a warning.
  EXPECT_EQ(house->Find("Back")->GetBehaviour<Door>()->speed, 1.0f);
  EXPECT_TRUE(log.Contains("speed"));
  EXPECT_TRUE(log.Contains("Not.Registered"));
  // A nested template resolves its own references against its own root; overrides apply.
  Node* garage = house->Find("Garage");
  ASSERT_NE(garage, nullptr);
  EXPECT_EQ(garage->GetBehaviour<Door>()->hinge.get(), garage->Find("Roof"));
  // The single number 2 in the template stands for the same scale on all three axes.
  EXPECT_EQ(garage->localScale(), (engine::Vec3{2, 2, 2}));
}

TEST_F(Templates, MissingOrBrokenTemplatesGiveNullAndALog) {
  tessaro::test::LogCapture log;
  EXPECT_EQ(engine::Resources::Load("Things/Nope"), nullptr);
  EXPECT_EQ(engine::Resources::Load("Things/Broken"), nullptr);
  EXPECT_EQ(engine::Instantiate(engine::Resources::Load("Things/Nope")), nullptr);
  // Three loads fail: the missing template twice and the broken one once. The lower bound leaves
  // room for Instantiate to log as well.
  EXPECT_GE(log.Count(engine::LogLevel::Error), 3);
  EXPECT_TRUE(engine::SceneManager::current().roots().empty()) << "nothing half-made is left";
}

TEST_F(Templates, SavedTemplatesInstantiateToTheSameTree) {
  Node* house = engine::Instantiate(engine::Resources::Load("Things/House"));
  engine::Json saved = engine::SaveTemplate(house);
  // The original tree is still alive, so a reference that wrongly led back to it would be a valid
  // pointer and show only in the comparison below.
  Node* copy = engine::InstantiateJson(saved, nullptr, "saved copy");
  ASSERT_NE(copy, nullptr);
  auto* door = copy->GetBehaviour<Door>();
  EXPECT_EQ(door->speed, 2.5f);
  EXPECT_EQ(door->hinge.get(), copy->Find("Frame/Hinge")) << "references point into the copy";
  EXPECT_EQ(copy->Find("Garage/Roof") != nullptr, true);
  // Saving the copy gives equal JSON, so building from the saved data loses nothing that saving
  // writes.
  EXPECT_EQ(engine::SaveTemplate(copy), saved);
}

TEST_F(Templates, SceneSwitchKeepsSurvivorsAndNotifies) {
  std::vector<std::string> notices;
  // Added before the first scene loads, so that its notice is recorded too.
  engine::SceneManager::AddLoadedListener(
      [&](const std::string& s) { notices.push_back("loaded " + s); });
  engine::SceneManager::AddUnloadedListener(
      [&](const std::string& s) { notices.push_back("unloaded " + s); });
  sceneCounter = 0;
  // Takes effect at once, unlike LoadScene: the nodes can be looked up on the next line.
  engine().LoadFirstScene("First");
  Node* keeper = engine::FindNode("Keeper");
  ASSERT_NE(keeper, nullptr);
  // Takes the node out of the coming scene change; "Plain" gets no such call and serves as the
  // contrast.
  keeper->DontDestroyOnLoad();
  Ref<Node> keeperRef(keeper), plain(engine::FindNode("Plain"));
  engine::SceneManager::LoadScene("Second");
  EXPECT_TRUE(plain) << "loading waits for the end of the frame";
  Step();
  EXPECT_FALSE(plain);
  EXPECT_TRUE(keeperRef);
  EXPECT_EQ(engine::SceneManager::current().name(), "Second");
  EXPECT_NE(engine::FindNode("Main/Canvas/Normal"), nullptr);
  // A component may reference a node of a later root, and sees it already in its Awake.
  auto* door = engine::FindNode("Main")->GetBehaviour<Door>();
  // The reference starts with a slash and is looked up from the scene's roots rather than from the
  // node that holds the component.
  EXPECT_EQ(door->hinge.get(), engine::FindNode("Effects/Spark"));
  EXPECT_TRUE(door->awakeSawHinge);
  EXPECT_EQ(engine::FindNode("Keeper"), keeper);
  // The surviving node is the same object and its Awake has not run again.
  EXPECT_EQ(sceneCounter, 1);
  // The old scene's notice comes before the new one's.
  EXPECT_EQ(notices, (std::vector<std::string>{"loaded First", "unloaded First", "loaded Second"}));

  tessaro::test::LogCapture log;
  engine::SceneManager::LoadScene("Missing");
  // The request fails only when the frame ends, and the scene already running must be left in
  // place.
  Step();
  EXPECT_EQ(engine::SceneManager::current().name(), "Second");
  EXPECT_TRUE(log.Contains("Missing"));
}

// Every member of the wrong type keeps its default and is named in the log with its file;
// nothing throws out of the build.
TEST_F(Templates, MembersOfTheWrongTypeKeepTheirDefaultsAndAreNamed) {
  tessaro::test::LogCapture log;
  Node* odd = engine::Instantiate(engine::Resources::Load("Things/Odd"));
  ASSERT_NE(odd, nullptr);
  // The number 1.5 is no name, so the node gets the default one.
  EXPECT_EQ(odd->name(), "Node");
  EXPECT_EQ(odd->localPosition(), engine::Vec3{});
  // One bad element rejects the whole member: [1, "x", 3] gives the default scale, not a mix of 1,
  // default and 3.
  EXPECT_EQ(odd->localScale(), engine::Vec3::One());
  EXPECT_TRUE(odd->activeSelf());
  ASSERT_NE(odd->rect(), nullptr);
  EXPECT_EQ(odd->rect()->sizeDelta, (engine::Vec2{10, 20})) << "good members of rect still apply";
  // The entry before this one has a number as its type. Skipping it must not stop the next
  // component from being built.
  auto* door = odd->GetBehaviour<Door>();
  ASSERT_NE(door, nullptr);
  // 1e300 is valid JSON but outside the range of both float and int, so the two fields keep 1 and
  // 0 rather than taking a converted value.
  EXPECT_EQ(door->speed, 1);
  EXPECT_EQ(door->count, 0);
  EXPECT_EQ(door->label, "");
  // Members of a node are logged in quotes, with their path where they are nested; fields of a
  // component are logged by type and field name, as checked further down.
  for (const char* member : {"'name'", "'position'", "'rotation'", "'scale'", "'active'",
                             "'rect.pivot'", "'components[].type'", "'euler'"})
    EXPECT_TRUE(log.Contains(member)) << member;
  EXPECT_TRUE(log.Contains("Things/Odd")) << "the template is named";
  EXPECT_TRUE(log.Contains("Things/Odd: Test.Door.speed"));
  EXPECT_TRUE(log.Contains("Things/Odd: Test.Door.count"));
  EXPECT_TRUE(log.Contains("Things/Odd: Test.Door.label"));
}

// A scene that cannot be built is not entered: the current scene stays whole, with one error.
TEST_F(Templates, ASceneThatCannotBeBuiltLeavesTheCurrentSceneAsItIs) {
  engine().LoadFirstScene("First");
  Ref<Node> plain(engine::FindNode("Plain"));
  ASSERT_TRUE(plain);
  // Both scenes are tried from the same running scene, so the second round also shows that the
  // first failure left it usable.
  for (const char* bad : {"Deep", "NotNodes"}) {
    SCOPED_TRACE(bad);
    tessaro::test::LogCapture log;
    engine::SceneManager::LoadScene(bad);
    Step();
    EXPECT_EQ(engine::SceneManager::current().name(), "First");
    EXPECT_TRUE(plain);
    // Exactly one error for each request, even with 20000 levels of nesting.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(bad));
  }
  // A deep tree made straight from JSON stops at the depth cap instead of the stack's end.
  tessaro::test::LogCapture log;
  engine::Json deep = engine::Json::object();
  // Always points at the innermost object. Later passes change only what lies below it, so the
  // pointer stays valid while the chain grows.
  engine::Json* tip = &deep;
  for (int i = 0; i < 20000; ++i) {
    (*tip)["name"] = "n";
    (*tip)["children"] = engine::Json::array({engine::Json::object()});
    tip = &(*tip)["children"][0];
  }
  Node* built = engine::InstantiateJson(deep, nullptr, "deep chain");
  // Unlike the scene above, the tree is still returned, cut off at the cap, and the log names it
  // by the label passed in.
  EXPECT_NE(built, nullptr);
  EXPECT_TRUE(log.Contains("deep chain"));
}

// Paths from data files stay inside the resources folder.
TEST_F(Templates, ResourcePathsStayInsideTheResourcesFolder) {
  // A real file outside the folder, so a refusal cannot be mistaken for a file that is simply not
  // there.
  tessaro::test::WriteResource(data_.path(), "outside.json", R"({"name": "Outside"})");
  struct Row {
    const char* path;
    const char* inside;  // null: refused
  };
  // Dots are resolved before the check. "Things/./x/../House.json" stays inside and becomes
  // "Things/House.json", while in "Things/../../outside.json" the second step up leaves the
  // folder. An absolute path is refused outright.
  const Row rows[] = {{"Things/House.json", "Things/House.json"},
                      {"Things/./x/../House.json", "Things/House.json"},
                      {"../Resources/outside.json", nullptr},
                      {"Things/../../outside.json", nullptr},
                      {"/etc/passwd", nullptr},
                      {"", nullptr}};
  for (const Row& r : rows) {
    tessaro::test::LogCapture log;
    auto got = engine::Resources::Inside(r.path);
    EXPECT_EQ(got.has_value(), r.inside != nullptr) << r.path;
    if (got && r.inside) {
      EXPECT_EQ(*got, r.inside);
    }
    // The loader has to apply the same check and log the refusal, not just return nothing.
    if (!r.inside) {
      EXPECT_FALSE(engine::Resources::LoadBytes(r.path)) << r.path;
      EXPECT_TRUE(log.Contains("refused")) << r.path;
    }
  }
  // The explicit length of 19 keeps the zero byte: 17 characters of path, the zero and an x. Read
  // as a C string it would end after the valid path, so the check has to look at the full length.
  EXPECT_FALSE(engine::Resources::Inside(std::string("Things/House.json\0x", 19)));
}
