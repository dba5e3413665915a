/*
 * Turns JSON text into GameObject trees and compares them with what the text says, then checks the
 * errors raised for text that is wrong. Small templates are parsed and built straight from a
 * string by the fixture's Build, while the broken ones are written to disk and loaded by key
 * through the content store, so their messages carry a real path. TemplateProbe receives the
 * property values and has to be registered before a template can name it. The text in kRig serves
 * two tests, one reading the built tree and one cloning it, so changing it touches the
 * expectations of both.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentStore.h"
#include "platform/content/EngineComponents.h"
#include "platform/content/TemplateLoader.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Camera.h"
#include "platform/ui/Image.h"
#include "support/EngineFixture.h"
#include "support/TempContentDir.h"

using namespace platform;

namespace {

// A component with one property of every kind the registry reads.
class TemplateProbe : public Component {
    PLATFORM_COMPONENT(TemplateProbe)

public:
    // Templates spell these values in lower case; the pairs given to Enum in RegisterType tie the
    // spelling to the value.
    enum class Axis { X, Y, Z };

    // The starting values of speed, count, flag, axis and scaled differ from what kRig sets, so a
    // property the loader skipped fails its check instead of passing by luck.
    float speed = 0;
    int32_t count = 0;
    bool flag = false;
    std::string label;
    Vector2 size;
    Vector3 offset;
    Quaternion turn;
    Color tint;
    Axis axis = Axis::X;
    std::vector<float> weights;
    // References are written in a template as paths from its root. The member's type decides what
    // a path yields: "arm" gives the object for a GameObject, its Transform for pivot, and for eye
    // the Camera on it, which is an error when there is none.
    Ref<GameObject> target;
    Ref<Transform> pivot;
    Ref<Camera> eye;
    std::vector<Ref<GameObject>> group;
    // Has no reader of its own in the registry: the value goes to the mesh source, and without one
    // the load fails with "meshes cannot be read yet".
    std::shared_ptr<const Mesh> mesh;
    float scaled = 0;

    // Doubles the value so that a read through the setter can be told from a plain write to the
    // field: 3 in the template has to arrive as 6.
    void SetScaled(float v) { scaled = v * 2; }

    // Takes the registry as a parameter because it fills two kinds: the shared one in SetUp and a
    // separate one in the mesh test. The keys given here are the ones templates use, and the order
    // of the Enum names is the order in which the error message lists them.
    static void RegisterType(ComponentRegistry& registry) {
        registry.Register<TemplateProbe>()
            .Property("speed", &TemplateProbe::speed)
            .Property("count", &TemplateProbe::count)
            .Property("flag", &TemplateProbe::flag)
            .Property("label", &TemplateProbe::label)
            .Property("size", &TemplateProbe::size)
            .Property("offset", &TemplateProbe::offset)
            .Property("turn", &TemplateProbe::turn)
            .Property("tint", &TemplateProbe::tint)
            .Enum("axis", &TemplateProbe::axis, {{"x", Axis::X}, {"y", Axis::Y}, {"z", Axis::Z}})
            .Property("weights", &TemplateProbe::weights)
            .Property("target", &TemplateProbe::target)
            .Property("pivot", &TemplateProbe::pivot)
            .Property("eye", &TemplateProbe::eye)
            .Property("group", &TemplateProbe::group)
            .Property("mesh", &TemplateProbe::mesh)
            .Property("scaled", &TemplateProbe::SetScaled)
            .Custom("limit", [](TemplateProbe&, const ComponentRegistry::Json&, TemplateContext&) {
                // A plain standard exception, not a ContentError. The loader has to catch it and
                // put the file and "/components/0/limit" in front of its text, which the
                // "setter_throws" case checks.
                throw std::out_of_range("limit is read-only");
            });
    }
};

class TemplateLoaderTest : public EngineFixture {
protected:
    // The probe is registered after the base set-up and before the test body, so "TemplateProbe"
    // is a known type by the time a template is built.
    void SetUp() override {
        EngineFixture::SetUp();
        TemplateProbe::RegisterType(ComponentRegistry::Instance());
    }

    // Returns the root of the built tree, which is not in the scene. Bad text leaves as a
    // ContentError whose message begins with "probe.json", the name handed to both steps.
    GameObject* Build(const std::string& text, const ComponentRegistry& registry = ComponentRegistry::Instance()) {
        return TemplateLoader::Build(TemplateLoader::Parse(text, "probe.json"), "probe.json", registry);
    }
};

// The root's components stand before the children in the text, yet their paths name those
// children, so a path can be resolved only once the children exist. The group list mixes a path, a
// null and the empty path to cover the three outcomes of a reference.
const char* kRig = R"({
  "name": "rig", "tag": "Player", "layer": 3,
  "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
  "components": [{
    "type": "TemplateProbe",
    "speed": 2.5, "count": -7, "flag": true, "label": "hello",
    "size": [4, 5], "offset": [1, 0, -1], "turn": [0, 0, 90], "tint": "#FF800080", "axis": "z",
    "weights": [0.5, 1.5], "scaled": 3,
    "target": "arm/hand", "pivot": "arm", "eye": "cam", "group": ["arm", null, ""]
  }],
  "children": [
    {"name": "arm", "children": [{"name": "hand", "active": false}]},
    {"name": "cam", "components": [{"type": "Camera", "fieldOfView": 45, "enabled": false}]}
  ]
})";

}  // namespace

// Covers a successful load from end to end: the object's own keys first, then plain values, then
// references, which are compared by address with what Find returns in the same tree.
TEST_F(TemplateLoaderTest, ReadsObjectsComponentsAndEveryKindOfProperty) {
    GameObject* rig = Build(kRig);
    EXPECT_FALSE(rig->isInScene());
    EXPECT_EQ(rig->name(), "rig");
    EXPECT_EQ(rig->tag(), "Player");
    EXPECT_EQ(rig->layer(), 3);
    EXPECT_EQ(rig->transform().localPosition(), Vector3(1, 2, 3));
    // The angle passes through a quaternion on its way in and out, so it is compared with a
    // tolerance, unlike the position and scale.
    EXPECT_NEAR(rig->transform().localEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(rig->transform().localScale(), Vector3(2, 2, 2));
    ASSERT_EQ(rig->transform().childCount(), 2);
    // Find has to reach "hand" although the template makes it inactive.
    EXPECT_FALSE(rig->transform().Find("arm/hand")->gameObject().activeSelf());

    auto* p = rig->GetComponent<TemplateProbe>();
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->count, -7);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->label, "hello");
    EXPECT_EQ(p->size, Vector2(4, 5));
    EXPECT_EQ(p->offset, Vector3(1, 0, -1));
    EXPECT_NEAR(p->turn.EulerAngles().z, 90.0f, 1e-3f);
    // The digits are read in pairs as red, green, blue and alpha: FF, 80, 00, 80 give 255, 128, 0,
    // 128.
    EXPECT_EQ(p->tint, Color::FromBytes(255, 128, 0, 128));
    EXPECT_EQ(p->axis, TemplateProbe::Axis::Z);
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    EXPECT_EQ(p->weights, (std::vector<float>{0.5f, 1.5f}));
    EXPECT_FLOAT_EQ(p->scaled, 6.0f) << "read through the setter";

    Camera* cam = rig->transform().Find("cam")->gameObject().GetComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 45.0f);
    EXPECT_FALSE(cam->enabled());

    EXPECT_EQ(p->target.get(), &rig->transform().Find("arm/hand")->gameObject());
    EXPECT_EQ(p->pivot.get(), rig->transform().Find("arm"));
    EXPECT_EQ(p->eye.get(), cam);
    // The null keeps its place in the list as a dead reference, so the size stays 3 and the root
    // is still found at index 2.
    ASSERT_EQ(p->group.size(), 3u);
    EXPECT_EQ(p->group[0].get(), &rig->transform().Find("arm")->gameObject());
    EXPECT_FALSE(p->group[1].alive());
    EXPECT_EQ(p->group[2].get(), rig) << "the empty path is the root";
}

// Cloning has to redirect the references. Copied as they are, they would still point at the
// template's objects, so each one is compared with the object found by the same path below the
// copy.
TEST_F(TemplateLoaderTest, InstancesHaveTheirReferencesPointingIntoTheCopy) {
    GameObject* rig = Build(kRig);
    GameObject* copy = Instantiate(*rig);
    ASSERT_NE(copy, rig);
    EXPECT_TRUE(copy->isInScene());
    EXPECT_EQ(copy->name(), "rig(Clone)");
    auto* p = copy->GetComponent<TemplateProbe>();
    GameObject* hand = &copy->transform().Find("arm/hand")->gameObject();
    EXPECT_EQ(p->target.get(), hand);
    EXPECT_EQ(p->pivot.get(), copy->transform().Find("arm"));
    EXPECT_EQ(p->eye.get(), copy->transform().Find("cam")->gameObject().GetComponent<Camera>());
    EXPECT_EQ(p->group[0].get(), &copy->transform().Find("arm")->gameObject());
    EXPECT_EQ(p->group[2].get(), copy);
    EXPECT_EQ(p->label, "hello");
    // The template itself is untouched and still points into itself.
    EXPECT_EQ(rig->GetComponent<TemplateProbe>()->target.get(), &rig->transform().Find("arm/hand")->gameObject());
}

// Each broken template names its file and the spot; nothing of it stays behind.
TEST_F(TemplateLoaderTest, BrokenTemplatesNameTheFileAndTheSpot) {
    // The key names both the file and the case in failure messages. The spot is what must follow
    // the file's path in the error; as just the start of the message is compared, it may stop
    // before the message ends.
    struct Case {
        const char* key;
        std::string text;
        std::string spot;
    };
    // Fifty thousand nested children, and a property nested as deep: both stop at the limit.
    std::string deepChildren, deepValue = "{\"components\": [{\"type\": \"Camera\", \"fov\": ";
    // A child adds two levels, the "children" array and the object in it, so 32 repeats of
    // "/children/0" reach the limit of 64.
    std::string tooDeepSpot = ": ";
    for (int i = 0; i < 50000; ++i) deepChildren += "{\"children\": [";
    deepChildren += "{}";
    for (int i = 0; i < 50000; ++i) deepChildren += "]}";
    for (int i = 0; i < 32; ++i) tooDeepSpot += "/children/0";
    deepValue += std::string(50000, '[') + std::string(50000, ']') + "}]}";
    // Spots are JSON Pointers, where "/" inside a key is written "~1" and "~" is written "~0", so
    // "a/b~c" becomes "a~1b~0c". Syntax errors give line and column instead: in "bad_json" the
    // stray brace is the tenth character of the second line, hence ":2:10".
    const std::vector<Case> cases = {
        {"number_overflow", R"({"layer": 1e400})", ": number overflow parsing '1e400'"},
        {"too_deep", deepChildren, tooDeepSpot + ": nested deeper than 64 levels"},
        {"too_deep_value", deepValue, ": /components/0/fov/0/0/0"},
        {"bad_json", "{\"name\": \"x\",\n  \"tag\": }", ":2:10: syntax error"},
        {"not_an_object", "[1, 2]", ": /: a template is a JSON object"},
        {"unknown_key", R"({"nmae": "x"})", ": /nmae: unknown key \"nmae\""},
        {"unknown_component", R"({"children": [{"components": [{"type": "Nope"}]}]})",
         ": /children/0/components/0/type: unknown component type \"Nope\""},
        {"no_type", R"({"components": [{"fieldOfView": 3}]})", ": /components/0: a component needs a \"type\""},
        {"unknown_property", R"({"components": [{"type": "Camera", "fov": 3}]})",
         ": /components/0/fov: unknown property \"fov\" of Camera"},
        {"wrong_type", R"({"children": [{}, {"components": [{"type": "Camera", "fieldOfView": "wide"}]}]})",
         ": /children/1/components/0/fieldOfView: expected a number, found \"wide\""},
        {"whole_number", R"({"components": [{"type": "TemplateProbe", "count": 1.5}]})",
         ": /components/0/count: expected a whole number, found 1.5"},
        {"short_vector", R"({"transform": {"position": [1, 2]}})",
         ": /transform/position: expected an array of 3 numbers, found an array of 2 items"},
        {"vector_item", R"({"components": [{"type": "TemplateProbe", "offset": [1, "a", 2]}]})",
         ": /components/0/offset/1: expected a number"},
        {"bad_enum", R"({"components": [{"type": "TemplateProbe", "axis": "w"}]})",
         ": /components/0/axis: expected one of x, y, z"},
        {"bad_colour", R"({"components": [{"type": "TemplateProbe", "tint": "#12"}]})",
         ": /components/0/tint: expected a colour"},
        {"missing_path", R"({"components": [{"type": "TemplateProbe", "target": "arm/hand"}], "children": [{"name": "arm"}]})",
         ": /components/0/target: no object at path \"arm/hand\""},
        {"missing_in_list", R"({"components": [{"type": "TemplateProbe", "group": ["arm", "leg"]}], "children": [{"name": "arm"}]})",
         ": /components/0/group/1: no object at path \"leg\""},
        {"missing_component", R"({"components": [{"type": "TemplateProbe", "eye": "arm"}], "children": [{"name": "arm"}]})",
         ": /components/0/eye: the object \"arm\" has no Camera"},
        {"setter_throws", R"({"components": [{"type": "TemplateProbe", "limit": 1}]})",
         ": /components/0/limit: limit is read-only"},
        {"no_mesh_source", R"({"components": [{"type": "TemplateProbe", "mesh": "box"}]})",
         ": /components/0/mesh: meshes cannot be read yet"},
        {"escaped_key", R"({"components": [{"type": "Camera", "a/b~c": 1}]})", ": /components/0/a~1b~0c: unknown property"},
    };
    TempContentDir content;
    ContentStore& store = ContentStore::Current();
    for (const Case& c : cases) {
        // The store looks up a key below "assets" and adds the extension, so the key
        // "broken/no_type" reads "assets/broken/no_type.json".
        const std::string relative = std::string("assets/broken/") + c.key + ".json";
        content.Write(relative, c.text);
        // Counted before the load, so that objects built before the error was met show up as a
        // difference afterwards.
        const size_t objects = engine().objectCount();
        try {
            store.LoadTemplate(std::string("broken/") + c.key);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.key << " loaded";
        } catch (const ContentError& e) {
            const std::string expected = content.File(relative) + c.spot;
            // substr cuts at the end of a message shorter than expected, so such a message fails
            // the comparison instead of throwing.
            EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected) << c.key;
        }
        EXPECT_EQ(engine().objectCount(), objects) << c.key << " left objects behind";
    }
}

// Meshes come from the source the render integration installs; the registry itself knows none.
TEST_F(TemplateLoaderTest, MeshValuesGoThroughTheInstalledMeshSource) {
    // A registry of its own, because the mesh source installed below captures this test's locals
    // by reference and must not stay behind in the shared one. What SetUp registered is not in
    // here, so the engine's components and the probe are added again.
    ComponentRegistry registry;
    RegisterEngineComponents(registry);
    TemplateProbe::RegisterType(registry);
    auto box = std::make_shared<Mesh>();
    std::vector<std::string> asked;
    // The source gets the JSON value as it stands, so a mesh may be given as a string or as an
    // object.
    registry.SetMeshSource([&](const ComponentRegistry::Json& value) -> std::shared_ptr<const Mesh> {
        asked.push_back(value.dump());
        if (value == "box") return box;
        throw std::invalid_argument("no primitive " + value.dump());
    });
    GameObject* go = Build(R"({"components": [{"type": "TemplateProbe", "mesh": "box"}]})", registry);
    // Compares pointers: the component shares the mesh the source returned and does not get a
    // copy.
    EXPECT_EQ(go->GetComponent<TemplateProbe>()->mesh, box);
    try {
        Build(R"({"components": [{"type": "TemplateProbe", "mesh": {"primitive": "torus"}}]})", registry);
        ADD_FAILURE() << "an unknown primitive loaded";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("probe.json: /components/0/mesh: no primitive"), std::string::npos)
            << e.what();
    }
    // One call per mesh value, the one that threw included.
    EXPECT_EQ(asked.size(), 2u);
}

// An empty object is the smallest valid template. The values checked are the defaults a template
// gets for the keys it leaves out.
TEST_F(TemplateLoaderTest, EveryKeyIsOptional) {
    GameObject* go = Build("{}");
    EXPECT_EQ(go->name(), "GameObject");
    EXPECT_EQ(go->tag(), "Untagged");
    EXPECT_TRUE(go->activeSelf());
    EXPECT_EQ(go->transform().localScale(), Vector3(1, 1, 1));
    // One component is there although the template lists none.
    EXPECT_EQ(go->components().size(), 1u);
}

// "type" names the component in a template, so an Image's fill kind needs a key of its own.
TEST_F(TemplateLoaderTest, AnImageInATemplateTakesItsFillKindFromImageType) {
    // The second "type" here could not carry the fill kind as well, since it already selects the
    // component.
    GameObject* go = Build(R"({"components": [{"type": "RectTransform"},
                                              {"type": "Image", "imageType": "filled", "fillAmount": 0.25}]})");
    Image* image = go->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type(), Image::Type::Filled);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.25f);
    // A kind that is not accepted makes the whole build fail rather than falling back to a
    // default.
    EXPECT_THROW(Build(R"({"components": [{"type": "RectTransform"}, {"type": "Image", "imageType": "sliced"}]})"),
                 ContentError);
}
