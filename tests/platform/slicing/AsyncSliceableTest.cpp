/*
 * Checks that cutting an object by a world plane swaps it for pieces with the right mesh,
 * components, pose and velocity, and that the answer comes on the main thread in a later frame.
 * The usual path is to build an object with MakeFruit, call SliceAsync with a callback from
 * Record, run frames until no job is in flight, and then compare what the callback stored in a
 * Delivered with what the scene holds. Record keeps a reference to that Delivered, so it must
 * outlive the wait. Tests that need fixed timing switch the worker threads off, and the
 * parameterised ones run in both modes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/Debug.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/slicing/AsyncSliceable.h"
#include "platform/slicing/MeshSlicer.h"
#include "platform/slicing/SliceWorkers.h"
#include "platform/time/Time.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

// A game component stand-in: a setting to carry over, a Ref into its own tree, and what its
// object looked like when it was enabled.
class SliceProbe : public Component {
    PLATFORM_COMPONENT(SliceProbe)

public:
    int value = 0;
    // Points to a child of the probe's own object. After a cut, each piece's probe must refer to
    // that piece's child and not to the original's.
    Ref<GameObject> effect;
    int enables = 0;
    std::string enabledAs;
    bool enabledWithBox = false;

    SliceProbe() = default;
    // A copy carries the settings; what it saw is its own.
    SliceProbe(const SliceProbe& o) : Component(o), value(o.value), effect(o.effect) {}

    // Notes what the object looked like at this moment, so a hook that ran on a half-built piece
    // would show up as a wrong name or a missing box. An object from MakeFruit has no box, so its
    // own probe records false.
    void OnEnable() override {
        enables++;
        enabledAs = gameObject().name();
        enabledWithBox = gameObject().GetComponent<BoxCollider>() != nullptr;
    }
};

// Asks for a cut from its frame step and then holds the frame up, so a worker has long
// finished before this frame's async phase.
class SliceInFrame : public Component {
    PLATFORM_COMPONENT(SliceInFrame)

public:
    WorldSlicePlane plane;
    AsyncSliceable::Callback callback;
    // Outlives the component (the cut destroys its object).
    int64_t* askedIn = nullptr;

    void OnFrame() override {
        // Limits the component to one request. A copy of it shares the pointer, so it finds the
        // mark already set and does not ask for another cut.
        if (*askedIn >= 0) return;
        *askedIn = Time::frameCount();
        gameObject().GetComponent<AsyncSliceable>()->SliceAsync(plane, 1, callback);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
};

// What one callback saw.
struct Delivered {
    int calls = 0;
    // A default id matches no running thread, so a callback that never came cannot pass the thread
    // check.
    std::thread::id thread;
    int64_t frame = -1;
    // These are Refs, so a test can still ask long after the callback whether a piece is alive.
    SlicedPieces pieces;
    bool originalAlive = false;
    // Read inside the callback, before anything moves: the original's pose and velocity and
    // the pieces' (negative, positive).
    Matrix4x4 originalPose;
    Vector3 originalVelocity;
    Matrix4x4 piecePose[2];
    Vector3 pieceVelocity[2];
};

// Returns a callback that writes into out by reference and holds the original as a Ref of its own.
// The Ref goes dead with the object where a plain pointer would dangle, so the callback can ask
// whether the original is still there.
AsyncSliceable::Callback Record(Delivered& out, const Ref<GameObject>& original) {
    return [&out, original](const SlicedPieces& pieces) {
        out.calls++;
        out.thread = std::this_thread::get_id();
        out.frame = Time::frameCount();
        out.pieces = pieces;
        out.originalAlive = original.alive();
        // The pose and velocity are copied now because the body keeps moving and the original is
        // gone once this frame is over.
        if (original) {
            out.originalPose = original->transform().localToWorldMatrix();
            if (auto* body = original->GetComponent<Rigidbody>()) out.originalVelocity = body->velocity;
        }
        // Index 0 is the negative piece and 1 the positive, the same order as the sides and pieces
        // arrays in the tests.
        const Ref<GameObject>* both[2] = {&pieces.negative, &pieces.positive};
        for (int k = 0; k < 2; ++k) {
            // A cut may yield one piece or none. The slots of a missing piece keep their defaults.
            if (!*both[k]) continue;
            out.piecePose[k] = (*both[k])->transform().localToWorldMatrix();
            if (auto* body = (*both[k])->GetComponent<Rigidbody>()) out.pieceVelocity[k] = body->velocity;
        }
    };
}

// The plane through `point` with normal `n` (made unit).
WorldSlicePlane PlaneThrough(const Vector3& point, const Vector3& n) {
    const Vector3 unit = Vector3::Normalize(n);
    // A point p lies on the plane when dot(normal, p) + distance is 0, so the distance is the
    // negated dot product. For the point (0, 1, 0) and the up normal it is -1, and points above y
    // = 1 come out positive.
    return {unit, -Vector3::Dot(unit, point)};
}

// The tolerance applies to each axis on its own, not to the length of the difference.
void ExpectNear(const Vector3& a, const Vector3& b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// Lowest and highest signed distance of a piece's vertices from a world plane.
struct Span {
    // Both ends start inverted so that the first vertex sets them both. A mesh without vertices
    // would leave lo above hi.
    float lo = std::numeric_limits<float>::max();
    float hi = -std::numeric_limits<float>::max();
};

// Moves each vertex into the world with the piece's current matrix before measuring. The results
// are true distances only for a plane with a unit normal, as PlaneThrough makes it.
Span WorldSpan(GameObject& piece, const WorldSlicePlane& plane) {
    Span s;
    const Matrix4x4 m = piece.transform().localToWorldMatrix();
    for (const MeshVertex& v : piece.GetComponent<MeshFilter>()->mesh->vertices) {
        const float d = Vector3::Dot(plane.normal, m.MultiplyPoint3x4(v.position)) + plane.distance;
        s.lo = std::min(s.lo, d);
        s.hi = std::max(s.hi, d);
    }
    return s;
}

// One fixture serves both plain and parameterised tests. UseParamMode belongs in TEST_P bodies
// only, because GetParam has no value in a TEST_F.
class AsyncSliceableTest : public EngineFixture, public ::testing::WithParamInterface<bool> {
protected:
    // A fruit-like sphere: mesh, renderer, body, trigger sphere, the slicer, a game component
    // and a switched-off effect child.
    GameObject* MakeFruit(const std::string& name = "apple") {
        GameObject* go = GameObject::Create(name);
        go->SetTag("fruit");
        go->SetLayer(5);
        GameObject* effect = GameObject::Create("cutEffect");
        effect->transform().SetParent(&go->transform(), false);
        // Switched off so that the tests can see whether a piece's copy of the child stays off
        // too.
        effect->SetActive(false);
        // The mesh is given by name here, whereas a piece carries a mesh of its own and an empty
        // name.
        go->AddComponent<MeshFilter>()->primitive = "sphere";
        go->AddComponent<MeshRenderer>()->cutMaterial.color = Color(1.0f, 0.2f, 0.1f);
        auto* body = go->AddComponent<Rigidbody>();
        // Without gravity the body keeps a steady velocity, which can be compared exactly. It
        // still drifts along z and turns about y, so the pose at delivery depends on how many
        // frames the cut took.
        body->useGravity = false;
        body->velocity = {0.0f, 0.0f, 4.0f};
        body->angularVelocity = {0.0f, 1.0f, 0.0f};
        go->AddComponent<SphereCollider>()->isTrigger = true;
        go->AddComponent<AsyncSliceable>();
        auto* probe = go->AddComponent<SliceProbe>();
        probe->value = 42;
        probe->effect = effect;
        return go;
    }

    SliceWorkers& workers() { return SliceWorkers::Current(); }

    // Runs frames until every cut asked for has been delivered or dropped, giving the workers
    // real time between frames.
    void FramesUntilIdle(int limit = 2000) {
        // The limit keeps a lost cut from hanging the run: after 2000 frames, with about a
        // millisecond of sleep in each, the loop gives up and the check below fails.
        for (int i = 0; i < limit && workers().jobsInFlight() > 0; ++i) {
            engine().Frame();
            if (workers().jobsInFlight() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A failed ASSERT leaves only this helper, not the test that called it, so tests check the
        // number of calls again themselves.
        ASSERT_EQ(workers().jobsInFlight(), 0) << "a cut never came back";
    }

    // Switches the pool to the mode of the test's parameter (true: worker threads).
    void UseParamMode() { workers().SetWorkerThreads(GetParam()); }
};

using AsyncSliceableModes = AsyncSliceableTest;

// Becomes the last part of the test's name, so a failure tells which mode it happened in.
std::string ModeName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Threads" : "MainThread"; }

}  // namespace

TEST_F(AsyncSliceableTest, CutThroughTheCentreReplacesTheObjectWithTwoFittedHalvesOnTheMainThread) {
    GameObject* fruit = MakeFruit();
    fruit->transform().SetPosition({1.0f, 2.0f, 3.0f});
    fruit->transform().SetEulerAngles({20.0f, 35.0f, 10.0f});
    Ref<GameObject> original(fruit);
    // The object's own up axis through its centre: in local space the plane y = 0.
    const WorldSlicePlane plane = PlaneThrough(fruit->transform().position(), fruit->transform().up());
    Delivered got;
    fruit->GetComponent<AsyncSliceable>()->SliceAsync(plane, 7, Record(got, original));
    FramesUntilIdle();
    // The pieces fly on during these frames, so the pose and velocity checks below use the values
    // saved in the callback and not the pieces' present state.
    engine().RunFrames(3);

    ASSERT_EQ(got.calls, 1);
    EXPECT_EQ(got.thread, std::this_thread::get_id());
#ifndef ORCHARD_NO_THREADS
    EXPECT_GE(workers().threadCount(), 1);
#endif
    EXPECT_TRUE(got.originalAlive) << "the original goes at the end of the delivering frame";
    EXPECT_FALSE(original.alive());
    ASSERT_TRUE(got.pieces.negative.alive());
    ASSERT_TRUE(got.pieces.positive.alive());

    const float sides[2] = {-1.0f, 1.0f};
    // Plain pointers will do from here on, as both Refs were just found alive and no further frame
    // runs in this test.
    GameObject* pieces[2] = {got.pieces.negative.get(), got.pieces.positive.get()};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "negative piece" : "positive piece");
        GameObject& piece = *pieces[k];
        EXPECT_EQ(piece.name(), "apple");
        EXPECT_EQ(piece.tag(), "fruit");
        EXPECT_EQ(piece.layer(), 5);
        EXPECT_EQ(piece.transform().parent(), nullptr);

        auto* probe = piece.GetComponent<SliceProbe>();
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->value, 42);
        ASSERT_TRUE(probe->effect.alive());
        EXPECT_EQ(probe->effect->transform().parent(), &piece.transform()) << "the Ref points into the piece";
        EXPECT_FALSE(probe->effect->activeSelf());
        // Its hooks ran once, on the finished piece.
        EXPECT_EQ(probe->enables, 1);
        EXPECT_EQ(probe->enabledAs, "apple");
        EXPECT_TRUE(probe->enabledWithBox);
        EXPECT_NE(piece.GetComponent<AsyncSliceable>(), nullptr);
        EXPECT_EQ(piece.GetComponent<MeshRenderer>()->cutMaterial.color, Color(1.0f, 0.2f, 0.1f));

        auto* body = piece.GetComponent<Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->useGravity);

        MeshFilter* filter = piece.GetComponent<MeshFilter>();
        EXPECT_TRUE(filter->primitive.empty());
        ASSERT_NE(filter->mesh, nullptr);
        ASSERT_EQ(filter->mesh->subMeshes.size(), 2u);
        // The cut through a faceted sphere is a polygon inside the disc, so its area falls a
        // little short of pi * 0.25, about 0.785.
        EXPECT_NEAR(MeshSlicer::CapArea(*filter->mesh), 3.14159f * 0.25f, 0.03f) << "a disc of radius 0.5";

        // The sphere collider gave way to a box around the half sphere, still a trigger.
        EXPECT_EQ(piece.GetComponent<SphereCollider>(), nullptr);
        // Asking for the base type counts colliders of each kind, so a leftover sphere beside the
        // new box would make this 2.
        ASSERT_EQ(piece.GetComponents<Collider>().size(), 1u);
        auto* box = piece.GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger);
        EXPECT_TRUE(box->isRegistered());
        ExpectNear(box->center, filter->mesh->bounds.center, 1e-6f, "box centre is the mesh's");
        // In local space the positive half reaches from y = 0 to 0.5, so its centre is at 0.25 and
        // its height is 0.5. The negative half mirrors this at -0.25.
        ExpectNear(box->center, {0.0f, 0.25f * sides[k], 0.0f}, 0.01f, "half-sphere centre");
        ExpectNear(box->size, {1.0f, 0.5f, 1.0f}, 0.01f, "half-sphere size");
    }
    // Seen in the callback: the world pose and velocity the original had then.
    for (int k = 0; k < 2; ++k) {
        // The reference is the original's pose at delivery, not at the request. The body moved in
        // between, and the pieces have to take over where it had got to.
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.piecePose[k].m[i], got.originalPose.m[i], 1e-5f) << i;
        ExpectNear(got.pieceVelocity[k], got.originalVelocity, 1e-6f, "velocity");
    }
    ExpectNear(got.originalVelocity, {0.0f, 0.0f, 4.0f}, 1e-6f, "the body kept flying");
    // Nothing else is left in the scene: two pieces with their effect child each.
    EXPECT_EQ(engine().objectCount(), 4u);
}

TEST_F(AsyncSliceableTest, PlaneMissingTheMeshGivesOnlyThePieceOnTheSideHoldingIt) {
    struct Case {
        const char* what;
        float planeY;  // plane y = planeY, normal +y
        bool negative;
    };
    // The sphere reaches from y = -0.5 to 0.5. Against the plane at y = 3 its signed distances run
    // from -3.5 to -2.5, so the whole of it is on the negative side. The drift along z and the
    // turn about y do not change that.
    const Case cases[] = {{"plane above: all below it", 3.0f, true}, {"plane below: all above it", -3.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* fruit = MakeFruit();
        Ref<GameObject> original(fruit);
        Delivered got;
        fruit->GetComponent<AsyncSliceable>()->SliceAsync(PlaneThrough({0.0f, c.planeY, 0.0f}, Vector3::Up()), 1,
                                                          Record(got, original));
        FramesUntilIdle();
        engine().RunFrames(1);
        ASSERT_EQ(got.calls, 1);
        ASSERT_EQ(got.pieces.negative.alive(), c.negative);
        ASSERT_EQ(got.pieces.positive.alive(), !c.negative);
        // The two asserts above must come first, because this dereferences the piece that is
        // expected to exist.
        GameObject& piece = c.negative ? *got.pieces.negative : *got.pieces.positive;
        EXPECT_EQ(piece.name(), "apple");
        const Mesh& mesh = *piece.GetComponent<MeshFilter>()->mesh;
        // The piece holds the complete mesh, yet it is still a new object with a fitted box in
        // place of the sphere collider, and the original goes as it does after a real cut.
        EXPECT_NEAR(MeshSlicer::Volume(mesh), MeshSlicer::Volume(*MeshLibrary::Get("sphere")), 1e-5f);
        ExpectNear(piece.GetComponent<BoxCollider>()->size, {1.0f, 1.0f, 1.0f}, 1e-4f, "whole sphere");
        EXPECT_FALSE(original.alive());
        // Clears the scene so that the next case starts without this piece.
        Object::DestroyImmediate(&piece);
    }
}

TEST_F(AsyncSliceableTest, NothingToCutGivesTwoEmptyPiecesKeepsTheObjectAndLogsNoError) {
    struct Case {
        const char* what;
        std::function<void(GameObject&)> setUp;
        WorldSlicePlane plane;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The cases with an empty plane spoil the object and leave the plane at its default. The
    // others keep a good object and give a plane without a usable direction or distance. A scale
    // of 0 on one axis leaves the object's matrix without an inverse, so no world plane can be
    // carried into its local space.
    const Case cases[] = {
        {"no mesh filter", [](GameObject& go) { Object::DestroyImmediate(go.GetComponent<MeshFilter>()); }, {}},
        {"empty mesh", [](GameObject& go) { go.GetComponent<MeshFilter>()->mesh = std::make_shared<Mesh>(); }, {}},
        {"unknown primitive", [](GameObject& go) { go.GetComponent<MeshFilter>()->primitive = "teapot"; }, {}},
        {"zero normal", [](GameObject&) {}, {Vector3::Zero(), 0.0f}},
        {"not a number", [](GameObject&) {}, {{nan, 1.0f, 0.0f}, 0.0f}},
        {"infinite distance", [](GameObject&) {}, {Vector3::Up(), std::numeric_limits<float>::infinity()}},
        {"flattened along the normal", [](GameObject& go) { go.transform().SetLocalScale({1.0f, 0.0f, 1.0f}); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case counts its errors from zero, so a failure is reported against the case that
        // caused it.
        Debug::ClearCapture();
        GameObject* fruit = MakeFruit();
        c.setUp(*fruit);
        Ref<GameObject> original(fruit);
        Delivered got;
        fruit->GetComponent<AsyncSliceable>()->SliceAsync(c.plane, 1, Record(got, original));
        FramesUntilIdle();
        engine().RunFrames(1);
        // The caller still gets exactly one answer, with both pieces empty, so code waiting for
        // the callback is not left hanging.
        EXPECT_EQ(got.calls, 1);
        EXPECT_FALSE(got.pieces.negative.alive());
        EXPECT_FALSE(got.pieces.positive.alive());
        EXPECT_TRUE(original.alive());
        EXPECT_EQ(Debug::ErrorCount(), 0);
        Object::DestroyImmediate(fruit);
    }
    // Destroying each original also removed its effect child, so anything counted here would be a
    // piece left over from a cut that gave nothing.
    EXPECT_EQ(engine().objectCount(), 0u);
}

TEST_F(AsyncSliceableTest, MalformedMeshLogsOneErrorNamingTheObjectAndKeepsIt) {
    GameObject* fruit = MakeFruit("pear");
    auto mesh = std::make_shared<Mesh>(Primitives::Box());
    // Makes one triangle point at a vertex the box does not have. The change is made in this
    // test's own mesh object.
    mesh->indices[4] = 9999;
    fruit->GetComponent<MeshFilter>()->mesh = mesh;
    Ref<GameObject> original(fruit);
    Delivered got;
    fruit->GetComponent<AsyncSliceable>()->SliceAsync(PlaneThrough({}, Vector3::Up()), 9, Record(got, original));
    FramesUntilIdle();
    engine().RunFrames(1);
    EXPECT_EQ(got.calls, 1);
    EXPECT_FALSE(got.pieces.negative.alive());
    EXPECT_FALSE(got.pieces.positive.alive());
    EXPECT_TRUE(original.alive());
    ASSERT_EQ(Debug::ErrorCount(), 1);
    // The line has to give the object's name, the number passed to SliceAsync and the bad index.
    // Exactly one error was logged, so the result below speaks for that one line.
    bool named = false;
    for (const Debug::Line& line : Debug::Captured())
        if (line.level == Debug::Level::Error)
            named = line.text.find("'pear'") != std::string::npos && line.text.find("slice 9") != std::string::npos &&
                    line.text.find("9999") != std::string::npos;
    EXPECT_TRUE(named);
}

TEST_F(AsyncSliceableTest, OpenMeshIsCutWithoutACapOnTheOpenPart) {
    // A box without its top: a vertical cut crosses the open rim, so its outline never closes.
    Mesh open = Primitives::Box();
    Mesh topless;
    // All vertices are taken over, even those that only the top used, so the old indices stay
    // valid without renumbering.
    topless.vertices = open.vertices;
    for (size_t t = 0; t + 2 < open.indices.size(); t += 3) {
        bool top = true;
        // The box's top is at y = 0.5, so a triangle belongs to it only if all three corners are
        // above 0.49. Side triangles also have corners at the bottom and are kept.
        for (size_t k = 0; k < 3; ++k) top = top && open.vertices[open.indices[t + k]].position.y > 0.49f;
        if (!top) topless.indices.insert(topless.indices.end(), open.indices.begin() + long(t), open.indices.begin() + long(t) + 3);
    }
    // The top is one quad, so exactly two triangles must be gone. Otherwise the mesh is not the
    // open box this test needs.
    ASSERT_EQ(topless.TriangleCount(), open.TriangleCount() - 2);
    // The mesh was put together from bare vertices and indices, so its submesh and bounds have to
    // be filled in before it is used.
    topless.EnsureSubMesh();
    topless.RecalculateBounds();
    GameObject* box = MakeFruit("crate");
    box->GetComponent<MeshFilter>()->mesh = std::make_shared<Mesh>(topless);
    Delivered got;
    box->GetComponent<AsyncSliceable>()->SliceAsync(PlaneThrough({}, Vector3::Right()), 1, Record(got, box));
    FramesUntilIdle();
    ASSERT_EQ(got.calls, 1);
    ASSERT_TRUE(got.pieces.negative.alive());
    ASSERT_TRUE(got.pieces.positive.alive());
    // No cap is made for an outline that does not close, but the cut itself goes ahead and gives
    // both pieces.
    EXPECT_FLOAT_EQ(MeshSlicer::CapArea(*got.pieces.negative->GetComponent<MeshFilter>()->mesh), 0.0f);
    ExpectNear(got.pieces.positive->GetComponent<BoxCollider>()->size, {0.5f, 1.0f, 1.0f}, 1e-5f, "half box");
    // An open mesh is accepted quietly, unlike one with an index out of range, which is logged as
    // an error.
    EXPECT_EQ(Debug::ErrorCount(), 0);
}

TEST_P(AsyncSliceableModes, DestroyedBeforeTheResultGetsNoCallbackAndLeavesNothing) {
    UseParamMode();
    struct Case {
        const char* what;
        // Here the object lives on and just the slicer that asked is gone. The result must be
        // dropped in this case too.
        bool removeComponentOnly;
    };
    const Case cases[] = {{"object destroyed", false}, {"slicer component removed", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* fruit = MakeFruit();
        Delivered got;
        fruit->GetComponent<AsyncSliceable>()->SliceAsync(PlaneThrough({}, Vector3::Up()), 1, Record(got, fruit));
        if (c.removeComponentOnly) {
            Object::DestroyImmediate(fruit->GetComponent<AsyncSliceable>());
        } else {
            Object::DestroyImmediate(fruit);
        }
        // The job still has to be counted out after its owner is gone. Waiting for that also means
        // nothing can write to got once this round of the loop ends.
        FramesUntilIdle();
        engine().RunFrames(2);
        EXPECT_EQ(got.calls, 0);
        // Pieces would bring probes of their own, so the count shows that none were made: one
        // probe is left if only the slicer was removed, and none if the object was destroyed.
        EXPECT_EQ(GameObject::FindObjectsOfType<SliceProbe>().size(), c.removeComponentOnly ? 1u : 0u);
        if (c.removeComponentOnly) Object::DestroyImmediate(fruit);
        EXPECT_EQ(engine().objectCount(), 0u);
    }
}

TEST_P(AsyncSliceableModes, ResultNeverArrivesInTheFrameItWasAskedIn) {
    UseParamMode();
    GameObject* fruit = MakeFruit();
    Delivered got;
    int64_t askedIn = -1;
    // The component reads its plane, callback and mark from its first OnFrame on, so all three are
    // set before a frame runs.
    auto* asker = fruit->AddComponent<SliceInFrame>();
    asker->plane = PlaneThrough({}, Vector3::Up());
    asker->callback = Record(got, fruit);
    asker->askedIn = &askedIn;
    // Within this frame the cut is asked for and the frame then held up for 30 milliseconds, so a
    // worker's result may well be ready before the frame is over. It must be kept back all the
    // same.
    engine().RunFrames(1);
    ASSERT_EQ(askedIn, Time::frameCount());
    EXPECT_EQ(got.calls, 0);
    // Only without threads is the delivery frame fixed. With workers it depends on how fast they
    // are, so that mode just waits for the pool to go idle and checks that the frame is a later
    // one.
    if (!GetParam()) {
        engine().RunFrames(1);
        EXPECT_EQ(got.calls, 1) << "without threads the cut runs in the next frame";
    }
    FramesUntilIdle();
    ASSERT_EQ(got.calls, 1);
    EXPECT_GT(got.frame, askedIn);
    EXPECT_EQ(got.thread, std::this_thread::get_id());
    EXPECT_TRUE(got.pieces.negative.alive());
    EXPECT_TRUE(got.pieces.positive.alive());
}

// Runs each TEST_P twice, once with false and once with true. Those tests use the alias as their
// suite name, which keeps them in a suite apart from the TEST_F tests of the same fixture.
INSTANTIATE_TEST_SUITE_P(Modes, AsyncSliceableModes, ::testing::Bool(), ModeName);

TEST_F(AsyncSliceableTest, MainThreadModeDeliversInTheNextFrameFromOutsideAFrame) {
    workers().SetWorkerThreads(false);
    engine().RunFrames(2);
    GameObject* fruit = MakeFruit();
    Delivered got;
    // Read between frames, the counter still holds the number of the last finished frame, so the
    // next one is asked + 1.
    const int64_t asked = Time::frameCount();
    fruit->GetComponent<AsyncSliceable>()->SliceAsync(PlaneThrough({}, Vector3::Up()), 1, Record(got, fruit));
    EXPECT_EQ(got.calls, 0) << "never during the call";
    engine().Frame();
    ASSERT_EQ(got.calls, 1);
    EXPECT_EQ(got.frame, asked + 1);
    // Switching the threads off must keep the pool from starting any, not just leave them idle.
    EXPECT_EQ(workers().threadCount(), 0) << "no thread was started";
    EXPECT_TRUE(got.pieces.negative.alive());
}

TEST_F(AsyncSliceableTest, ScaledTurnedObjectUnderATurnedParentSplitsAtTheWorldPlane) {
    GameObject* parent = GameObject::Create("basket");
    parent->transform().SetPosition({0.5f, 1.0f, -2.0f});
    parent->transform().SetEulerAngles({0.0f, 25.0f, 5.0f});
    parent->transform().SetLocalScale({1.5f, 1.5f, 1.5f});
    GameObject* keepBefore = GameObject::Create("before");
    keepBefore->transform().SetParent(&parent->transform(), false);
    GameObject* fruit = MakeFruit();
    fruit->transform().SetParent(&parent->transform(), false);
    // With a sibling on each side of the fruit, the order can be checked in full: before, fruit,
    // after has to become before, negative, positive, after. Pieces merely added at the end would
    // follow this one.
    GameObject* keepAfter = GameObject::Create("after");
    keepAfter->transform().SetParent(&parent->transform(), false);
    fruit->transform().SetLocalPosition({1.0f, -0.5f, 0.25f});
    fruit->transform().SetLocalEulerAngles({30.0f, 45.0f, 60.0f});
    // The uneven scale matters: under it a plane's normal cannot be carried into local space like
    // an ordinary direction. A cut that did so would be tilted, and the span checks below would
    // show it.
    fruit->transform().SetLocalScale({2.0f, 0.5f, 1.25f});
    // Held still, so the world plane still meets the object where it was when the cut came back.
    fruit->GetComponent<Rigidbody>()->isKinematic = true;
    // The plane misses the centre and follows none of the object's axes, so the halves differ and
    // a mistake cannot cancel out by symmetry.
    const WorldSlicePlane plane =
        PlaneThrough(fruit->transform().position() + Vector3{0.15f, 0.05f, -0.1f}, {1.0f, 2.0f, -0.5f});

    Delivered got;
    fruit->GetComponent<AsyncSliceable>()->SliceAsync(plane, 1, Record(got, fruit));
    FramesUntilIdle();
    ASSERT_EQ(got.calls, 1);
    ASSERT_TRUE(got.pieces.negative.alive());
    ASSERT_TRUE(got.pieces.positive.alive());
    // The pieces take the original's place among its siblings.
    ASSERT_EQ(parent->transform().childCount(), 4);
    EXPECT_EQ(parent->transform().GetChild(0), &keepBefore->transform());
    EXPECT_EQ(parent->transform().GetChild(1), &got.pieces.negative->transform());
    EXPECT_EQ(parent->transform().GetChild(2), &got.pieces.positive->transform());
    EXPECT_EQ(parent->transform().GetChild(3), &keepAfter->transform());

    // No frame has run since the pieces were made, so they stand where the original stood.
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "negative piece" : "positive piece");
        GameObject& piece = k == 0 ? *got.pieces.negative : *got.pieces.positive;
        for (int i = 0; i < 16; ++i)
            ASSERT_NEAR(piece.transform().localToWorldMatrix().m[i], got.originalPose.m[i], 1e-5f) << i;
        // Each piece must end at the plane within 0.0001 and not merely lie on the proper side,
        // which would also hold for a piece cut too short.
        const Span s = WorldSpan(piece, plane);
        constexpr float kTol = 1e-4f;
        if (k == 0) {
            EXPECT_LE(s.hi, kTol) << "all on the negative side";
            EXPECT_GT(s.hi, -kTol) << "reaching the plane";
            // The piece has to reach well away from the plane, so a thin sliver along the cut
            // would not pass.
            EXPECT_LT(s.lo, -0.2f);
        } else {
            EXPECT_GE(s.lo, -kTol) << "all on the positive side";
            EXPECT_LT(s.lo, kTol) << "reaching the plane";
            EXPECT_GT(s.hi, 0.2f);
        }
        // The fitted box, turned and scaled into the world, holds the piece.
        const Matrix4x4 m = piece.transform().localToWorldMatrix();
        // Starts with the corners swapped at far-off values, so the first vertex replaces both.
        Vector3 lo = Vector3::One() * 1e9f, hi = Vector3::One() * -1e9f;
        for (const MeshVertex& v : piece.GetComponent<MeshFilter>()->mesh->vertices) {
            lo = Vector3::Min(lo, m.MultiplyPoint3x4(v.position));
            hi = Vector3::Max(hi, m.MultiplyPoint3x4(v.position));
        }
        // These are the bounds of the turned box along the world axes, which may be larger than
        // the piece itself. The checks therefore ask only that the box contains the piece, not
        // that it fits tightly.
        const Bounds world = piece.GetComponent<BoxCollider>()->bounds();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_LE(world.min()[axis], lo[axis] + 1e-4f) << axis;
            EXPECT_GE(world.max()[axis], hi[axis] - 1e-4f) << axis;
        }
    }
    // Together the halves hold the whole volume (in the mesh's own units).
    const float whole = MeshSlicer::Volume(*MeshLibrary::Get("sphere"));
    const float halves = MeshSlicer::Volume(*got.pieces.negative->GetComponent<MeshFilter>()->mesh) +
                         MeshSlicer::Volume(*got.pieces.positive->GetComponent<MeshFilter>()->mesh);
    EXPECT_NEAR(halves, whole, 1e-4f);
}

TEST_F(AsyncSliceableTest, APieceCanBeCutAgainIntoQuarters) {
    GameObject* fruit = MakeFruit();
    fruit->transform().SetPosition({0.0f, 1.0f, 0.0f});
    Delivered first;
    fruit->GetComponent<AsyncSliceable>()->SliceAsync(PlaneThrough({0.0f, 1.0f, 0.0f}, Vector3::Up()), 1,
                                                      Record(first, fruit));
    FramesUntilIdle();
    ASSERT_EQ(first.calls, 1);
    ASSERT_TRUE(first.pieces.positive.alive());
    // A Ref of its own to the half about to be cut, which can still be asked after the second cut
    // has destroyed it.
    Ref<GameObject> top = first.pieces.positive;
    top->GetComponent<Rigidbody>()->isKinematic = true;
    engine().RunFrames(1);

    Delivered second;
    // The half spins (its body kept the original's angular velocity): cut along its own x.
    top->GetComponent<AsyncSliceable>()->SliceAsync(PlaneThrough(top->transform().position(), top->transform().right()), 2,
                                                    Record(second, top));
    FramesUntilIdle();
    engine().RunFrames(1);
    ASSERT_EQ(second.calls, 1);
    EXPECT_FALSE(top.alive());
    EXPECT_TRUE(first.pieces.negative.alive()) << "the other half is untouched";
    const float sides[2] = {-1.0f, 1.0f};
    const Ref<GameObject>* quarters[2] = {&second.pieces.negative, &second.pieces.positive};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "negative quarter" : "positive quarter");
        ASSERT_TRUE(quarters[k]->alive());
        GameObject& q = **quarters[k];
        EXPECT_EQ(q.name(), "apple");
        EXPECT_EQ(q.GetComponent<SliceProbe>()->value, 42);
        // Each quarter has half of the first cut's disc and half of the second's, about 0.39 each
        // and 0.785 together. The area is right only if the second cut keeps the cut face made by
        // the first.
        const Mesh& mesh = *q.GetComponent<MeshFilter>()->mesh;
        // Two half discs of cut face: the first cut's and this one's.
        EXPECT_NEAR(MeshSlicer::CapArea(mesh), 3.14159f * 0.25f, 0.03f);
        ASSERT_EQ(q.GetComponents<Collider>().size(), 1u);
        const BoxCollider& box = *q.GetComponent<BoxCollider>();
        // The positive quarter fills x from 0 to 0.5, y from 0 to 0.5 and z from -0.5 to 0.5, so
        // its centre is (0.25, 0.25, 0). The negative one has x mirrored.
        ExpectNear(box.center, {0.25f * sides[k], 0.25f, 0.0f}, 0.01f, "quarter centre");
        ExpectNear(box.size, {0.5f, 0.5f, 1.0f}, 0.01f, "quarter size");
    }
    // The untouched lower half and the two quarters each have a slicer, so any of them could be
    // cut again.
    EXPECT_EQ(GameObject::FindObjectsOfType<AsyncSliceable>().size(), 3u);
}

TEST_F(AsyncSliceableTest, SecondCutOfAnObjectAlreadyReplacedGetsNoCallback) {
    workers().SetWorkerThreads(false);
    GameObject* fruit = MakeFruit();
    Delivered first, second;
    auto* slicer = fruit->GetComponent<AsyncSliceable>();
    // Both cuts are asked for before a frame runs, while the object is still whole. Delivering the
    // first replaces the object, so the second finds its owner gone and is dropped without a
    // callback.
    slicer->SliceAsync(PlaneThrough({}, Vector3::Up()), 1, Record(first, fruit));
    slicer->SliceAsync(PlaneThrough({}, Vector3::Right()), 2, Record(second, fruit));
    engine().RunFrames(2);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
    EXPECT_EQ(GameObject::FindObjectsOfType<AsyncSliceable>().size(), 2u) << "one pair of pieces";
    // A dropped cut must also leave the count, or waiting for the pool to go idle would never end.
    EXPECT_EQ(workers().jobsInFlight(), 0);
}

TEST_F(AsyncSliceableTest, AThrowingCallbackIsLoggedAndTheNextDeliveryStillRuns) {
    workers().SetWorkerThreads(false);
    GameObject* a = MakeFruit("apple");
    GameObject* b = MakeFruit("banana");
    b->transform().SetPosition({3.0f, 0.0f, 0.0f});
    Delivered got;
    // The exception must not get out of the frame, where it would stop the delivery queued behind
    // it. It is expected as one logged error instead.
    a->GetComponent<AsyncSliceable>()->SliceAsync(PlaneThrough({}, Vector3::Up()), 1, [](const SlicedPieces&) {
        throw std::runtime_error("callback gave up");
    });
    b->GetComponent<AsyncSliceable>()->SliceAsync(PlaneThrough({3.0f, 0.0f, 0.0f}, Vector3::Up()), 2,
                                                  Record(got, b));
    engine().RunFrames(1);
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(Debug::ErrorCount(), 1);
    // Two pairs of pieces, so the object whose callback threw was replaced like the other one.
    EXPECT_EQ(GameObject::FindObjectsOfType<AsyncSliceable>().size(), 4u) << "both were cut";
}
