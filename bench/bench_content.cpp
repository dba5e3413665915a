/*
 * Times the stages in the life of a JSON object template on a 20-object example (parsing,
 * building, copying, and copying with destruction), plus the decoding of one PNG icon. Each
 * template benchmark makes its own World, which registers the Follower component, writes the
 * template text, parses it and builds the rig. The loop then repeats one stage on that prepared
 * text, document or rig, so the set-up stays outside the timing. The PNG benchmark needs no World.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/content/ComponentRegistry.h"
#include "platform/render/Picture.h"
#include "platform/content/TemplateLoader.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

using namespace platform;

namespace {

// A component that points at another object of its template, so instantiation re-points Refs.
class Follower : public Component {
    PLATFORM_COMPONENT(Follower)

public:
    Ref<Transform> target;
    float speed = 1;
};

// 20 objects: a root, six arms with two joints each, and a camera; four followers with references.
std::string TwentyObjectTemplate() {
    std::string arms;
    // For i = 2 this writes arm2 at [2, 0, 1] with rotation [0, 120, 0] and a Follower aimed at
    // arm2/joint1; arms 4 and 5 get no component. Each entry ends in a comma, which is valid JSON
    // only because the eye object follows the last arm.
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i);
        arms += R"({"name": "arm)" + n + R"(", "transform": {"position": [)" + n + R"(, 0, 1], "rotation": [0, )" +
                std::to_string(i * 60) + R"(, 0]},)" +
                (i < 4 ? R"("components": [{"type": "Follower", "speed": 2, "target": "arm)" + n + R"(/joint1"}],)" : "") +
                R"("children": [{"name": "joint0"}, {"name": "joint1"}]},)";
    }
    return R"({"name": "rig", "tag": "Player", "children": [)" + arms +
           R"({"name": "eye", "components": [{"type": "Camera", "fieldOfView": 50, "enabled": false}]}]})";
}

struct World {
    World() {
        // Follower has to be registered before Build, because the template names its type and
        // properties only as strings.
        ComponentRegistry::Instance().Register<Follower>().Property("target", &Follower::target).Property(
            "speed", &Follower::speed);
        text = TwentyObjectTemplate();
        document = TemplateLoader::Parse(text, "bench/rig.json");
        rig = TemplateLoader::Build(document, "bench/rig.json");
    }
    int Count(const GameObject& go) const {
        int n = 1;
        for (Transform* c : go.transform().children()) n += Count(c->gameObject());
        return n;
    }

    // Declared first, so the engine exists before the constructor body builds objects and outlives
    // the other members.
    Engine engine;
    std::string text;
    TemplateLoader::Json document;
    GameObject* rig = nullptr;
};

void BM_InstantiateTemplate20(benchmark::State& state) {
    World world;
    if (world.Count(*world.rig) != 20) state.SkipWithError("the template does not hold 20 objects");
    std::vector<GameObject*> copies;
    // The reserved room is also the batch size: a full vector is emptied before the next push, so
    // it never reallocates inside the timing.
    copies.reserve(256);
    for (auto _ : state) {
        copies.push_back(Instantiate(*world.rig));
        if (copies.size() == copies.capacity()) {
            // As in the game, copies are destroyed and frames run between the batches.
            state.PauseTiming();
            for (GameObject* c : copies) Object::DestroyImmediate(c);
            copies.clear();
            world.engine.Frame();
            state.ResumeTiming();
        }
    }
    // The rate is in objects, 20 for each copy.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 20);
}
BENCHMARK(BM_InstantiateTemplate20);

void BM_InstantiateAndDestroyTemplate20(benchmark::State& state) {
    World world;
    int64_t n = 0;
    for (auto _ : state) {
        Object::DestroyImmediate(Instantiate(*world.rig));
        // This frame is timed, so its cost is spread over 256 iterations.
        if (++n % 256 == 0) world.engine.Frame();
    }
}
BENCHMARK(BM_InstantiateAndDestroyTemplate20);

void BM_ParseTemplate20(benchmark::State& state) {
    World world;
    for (auto _ : state) benchmark::DoNotOptimize(TemplateLoader::Parse(world.text, "bench/rig.json"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(world.text.size()));
}
BENCHMARK(BM_ParseTemplate20);

// Building the asset tree from parsed JSON: what the main thread does for an asynchronous load.
void BM_BuildTemplate20(benchmark::State& state) {
    World world;
    // The destruction is timed too: the result is build plus destroy.
    for (auto _ : state) Object::DestroyImmediate(TemplateLoader::Build(world.document, "bench/rig.json"));
}
BENCHMARK(BM_BuildTemplate20);

void BM_DecodeIcon128(benchmark::State& state) {
    std::ifstream in(std::string(ORCHARD_TEST_CONTENT_DIR) + "/assets/icons/trail1.png", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) benchmark::DoNotOptimize(Picture::DecodePng(bytes, "trail1.png"));
}
BENCHMARK(BM_DecodeIcon128);

}  // namespace

BENCHMARK_MAIN();
