// One physics step (PhysicsWorld::OnFixedStep) on two kinds of scene: the game's own load of about
// 50 colliders, and crowds of mixed shapes with half of them moving.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/random/Random.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

using namespace platform;

namespace {

// 0.02 s makes 50 steps a simulated second, so with kResetEvery at 50 a body moves for one second
// before it is put back: a fruit at 4 units/s covers about 4 units.
constexpr float kStep = 0.02f;
// Moving bodies go back to their start every this many steps, so the scene stays the same.
constexpr int kResetEvery = 50;

// An engine with the state needed to rewind its moving bodies. The three vectors run in parallel:
// entry i of each belongs to the same body, and only AddMoving appends to them. The engine is made
// with the Scene, so a Scene must exist before a builder creates objects.
struct Scene {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::vector<Rigidbody*> moving;
    std::vector<Vector3> startPositions;
    std::vector<Vector3> startVelocities;

    // The start position is read from the transform at this call, so the object must be placed
    // first.
    Rigidbody* AddMoving(GameObject* go, const Vector3& velocity, bool gravity) {
        Rigidbody* body = go->AddComponent<Rigidbody>();
        body->useGravity = gravity;
        body->velocity = velocity;
        moving.push_back(body);
        startPositions.push_back(go->transform().position());
        startVelocities.push_back(velocity);
        return body;
    }

    void Reset() {
        for (size_t i = 0; i < moving.size(); ++i) {
            moving[i]->transform().SetPosition(startPositions[i]);
            moving[i]->velocity = startVelocities[i];
            // Bodies are added without spin, so zero is their starting value.
            moving[i]->angularVelocity = {};
        }
    }

    PhysicsWorld& world() { return engine->GetSystem<PhysicsWorld>(); }
};

GameObject* Place(const std::string& name, const Vector3& at) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(at);
    return go;
}

BoxCollider* AddBox(GameObject* go, const Vector3& size, bool trigger) {
    auto* c = go->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return c;
}

// A level as the game builds it: course pieces along +z, thrower zones and breakers beside them,
// a slow-motion zone, the sword and the gift trigger on the player, fruit in flight and pieces
// falling onto the course. 50 colliders.
void BuildGameLoad(Scene& s) {
    // A fixed seed gives each run the same random sequence. Adding or removing a draw shifts all
    // the later ones and so changes the scene.
    Random::InitState(1);
    // Pieces are 6 long and 6 apart, so they touch and form one floor from z = -3 to z = 69 with
    // its top at y = 0.25.
    for (int i = 0; i < 12; ++i) AddBox(Place("piece", {0, 0, 6.0f * i}), {4, 0.5f, 6}, false);
    // Zones alternate sides. At x = 3 and 3 wide, a zone spans 1.5 to 4.5 and so reaches half a
    // unit over the course, whose edge is at 2.
    for (int i = 0; i < 10; ++i) AddBox(Place("thrower", {i % 2 ? 3.0f : -3.0f, 1, 6.0f + 6.5f * i}), {3, 3, 3}, true);
    for (int i = 0; i < 3; ++i) AddBox(Place("breaker", {0, 1, 20.0f + 25.0f * i}), {4, 2, 0.5f}, true);
    AddBox(Place("slowZone", {0, 1.5f, 40}), {6, 3, 4}, true);
    AddBox(Place("wall", {0, 2, 72}), {4, 4, 0.5f}, false);

    GameObject* player = Place("player", {0, 1, 30});
    // The player is kinematic and not passed to AddMoving, so Reset leaves it alone. The sword and
    // the gift collider get no body of their own; they are children of this one.
    player->AddComponent<Rigidbody>()->isKinematic = true;
    GameObject* sword = Place("sword", {0.3f, 1.4f, 30.5f});
    sword->transform().SetParent(&player->transform());
    AddBox(sword, {0.1f, 0.1f, 1.2f}, true);
    GameObject* giftCollider = Place("gift_collider", {0, 1, 31});
    giftCollider->transform().SetParent(&player->transform());
    giftCollider->AddComponent<SphereCollider>()->isTrigger = true;
    Place("gift", {0, 1, 70})->AddComponent<SphereCollider>()->isTrigger = true;

    for (int i = 0; i < 8; ++i) {
        // Fruit starts at z = 32 to 46 and flies towards the player at z = 30; the nearest one
        // covers that distance in half a second, well before the reset.
        GameObject* fruit = Place("fruit", {Random::Range(-1.0f, 1.0f), 1.5f, 32.0f + 2.0f * i});
        fruit->AddComponent<SphereCollider>()->radius = 0.2f;
        s.AddMoving(fruit, {0, 0, -4}, false);
    }
    for (int i = 0; i < 12; ++i) {
        GameObject* piece = Place("huff", {Random::Range(-1.5f, 1.5f), 1.0f + 0.1f * i, 28.0f + 0.7f * i});
        // Twelve pieces over three shapes give four spheres, four boxes and four capsules.
        switch (i % 3) {
            case 0: piece->AddComponent<SphereCollider>()->radius = 0.12f; break;
            case 1: AddBox(piece, {0.2f, 0.15f, 0.2f}, false); break;
            default: {
                auto* c = piece->AddComponent<CapsuleCollider>();
                c->radius = 0.08f;
                c->height = 0.3f;
                c->direction = CapsuleCollider::X;
            }
        }
        s.AddMoving(piece, {Random::Range(-3.0f, 3.0f), 0, 3}, true);
    }
}

// `count` colliders of mixed shapes spread along a course 20 wide and count/10 long; half are
// static (a tenth of those triggers), half are bodies moving about 2 units/s without gravity.
void BuildCrowd(Scene& s, int count) {
    Random::InitState(2);
    // The length grows with the count, so the density stays the same: 500 colliders fill 20 x 6 x
    // 50 units and 2000 fill 20 x 6 x 200, 12 cubic units each. A larger crowd therefore adds
    // colliders without packing them closer.
    const float length = static_cast<float>(count) / 10.0f;
    for (int i = 0; i < count; ++i) {
        GameObject* go = Place("c", {Random::Range(-10.0f, 10.0f), Random::Range(0.0f, 6.0f), Random::Range(0.0f, length)});
        go->transform().SetRotation(Quaternion::Euler(Random::Range(0.0f, 360.0f), Random::Range(0.0f, 360.0f), 0));
        Collider* c = nullptr;
        switch (i % 3) {
            case 0:
                c = AddBox(go, {Random::Range(0.3f, 1.2f), Random::Range(0.3f, 1.2f), Random::Range(0.3f, 1.2f)}, false);
                break;
            case 1: {
                auto* sphere = go->AddComponent<SphereCollider>();
                sphere->radius = Random::Range(0.15f, 0.6f);
                c = sphere;
                break;
            }
            default: {
                auto* capsule = go->AddComponent<CapsuleCollider>();
                capsule->radius = Random::Range(0.1f, 0.3f);
                capsule->height = Random::Range(0.4f, 1.5f);
                c = capsule;
            }
        }
        if (i % 2 == 0) {
            // Only even i gets here, so i % 20 == 0 picks one static collider in ten. With 500
            // colliders that is 25 triggers, 225 solid static ones and 250 moving bodies.
            c->isTrigger = i % 20 == 0;
        } else {
            s.AddMoving(go, {Random::Range(-2.0f, 2.0f), Random::Range(-2.0f, 2.0f), Random::Range(-2.0f, 2.0f)}, false);
        }
    }
}

void RunSteps(benchmark::State& state, Scene& s) {
    PhysicsWorld& world = s.world();
    // Settle the sort and the pair tables before timing.
    for (int i = 0; i < 3; ++i) world.OnFixedStep(kStep);
    // The settling steps moved the bodies, so they go back before timing starts.
    s.Reset();
    double pairs = 0, triggers = 0, contacts = 0;
    int step = 0;
    for (auto _ : state) {
        world.OnFixedStep(kStep);
        // lastStep describes just the step that has run, so its counts are summed here and divided
        // by the iterations below to give averages per step.
        pairs += world.lastStep().candidatePairs;
        triggers += world.lastStep().triggerPairs;
        contacts += world.lastStep().contacts;
        if (++step % kResetEvery == 0) {
            state.PauseTiming();
            s.Reset();
            state.ResumeTiming();
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["colliders"] = static_cast<double>(world.colliderCount());
    state.counters["pairs"] = pairs / n;
    state.counters["triggers"] = triggers / n;
    state.counters["contacts"] = contacts / n;
}

void BM_PhysicsStepGameLoad(benchmark::State& state) {
    // Google Benchmark may call this function several times while it looks for an iteration count;
    // each call builds a new scene from the same seed.
    Scene s;
    BuildGameLoad(s);
    RunSteps(state, s);
}
BENCHMARK(BM_PhysicsStepGameLoad)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepMixed(benchmark::State& state) {
    Scene s;
    BuildCrowd(s, static_cast<int>(state.range(0)));
    RunSteps(state, s);
}
BENCHMARK(BM_PhysicsStepMixed)->Arg(50)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
