/*
 * Checks that the world pose a transform reports always matches one worked out from its local
 * poses, and that siblings can be moved to either end of their parent's children. The two Walked
 * helpers climb the parent chain using only local values, so they can't return a pose kept from an
 * earlier read. ExpectWorldPoseIsCurrent compares them with the transform's own getters, and the
 * pose tests call it or read positions directly after a change.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

// The world matrix worked out from scratch, up the parent chain.
Matrix4x4 WalkedMatrix(const Transform& t) {
    Matrix4x4 local = Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
    // The parent goes on the left, so a point passes through the local matrix first; a transform
    // without a parent ends the recursion.
    return t.parent() ? WalkedMatrix(*t.parent()) * local : local;
}

Quaternion WalkedRotation(const Transform& t) {
    // Composes rotations alone, which suits these tests because the only scale they set is
    // uniform.
    return t.parent() ? WalkedRotation(*t.parent()) * t.localRotation() : t.localRotation();
}

void ExpectWorldPoseIsCurrent(const Transform& t, const std::string& step) {
    Matrix4x4 want = WalkedMatrix(t);
    Matrix4x4 got = t.localToWorldMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], want.m[i], 1e-4f) << step << ", element " << i;
    Vector3 p = t.position();
    // Elements 12 to 14 of the matrix hold the translation.
    EXPECT_NEAR(p.x, want.m[12], 1e-4f) << step;
    EXPECT_NEAR(p.y, want.m[13], 1e-4f) << step;
    EXPECT_NEAR(p.z, want.m[14], 1e-4f) << step;
    // A dot product near 1 also requires the same sign: the negated quaternion is the same
    // rotation but would give -1.
    EXPECT_NEAR(Quaternion::Dot(t.rotation(), WalkedRotation(t)), 1.0f, 1e-4f) << step;
    Vector3 back = t.InverseTransformPoint(t.TransformPoint({1, 2, 3}));
    EXPECT_NEAR(back.x, 1, 1e-3f) << step;
    EXPECT_NEAR(back.y, 2, 1e-3f) << step;
    EXPECT_NEAR(back.z, 3, 1e-3f) << step;
}

class TransformTest : public EngineFixture {};

}  // namespace

// The world pose is kept between reads; every kind of change to the transform or to any
// ancestor must show in the next read of a descendant two levels down.
TEST_F(TransformTest, ADescendantsWorldPoseFollowsEveryChangeAboveIt) {
    Transform& top = GameObject::Create("top")->transform();
    Transform& mid = GameObject::Create("mid")->transform();
    Transform& leaf = GameObject::Create("leaf")->transform();
    Transform& other = GameObject::Create("other")->transform();
    mid.SetParent(&top, false);
    leaf.SetParent(&mid, false);
    leaf.SetLocalPosition({0, 0, 1});
    other.SetLocalPosition({-4, 1, 0});
    other.SetLocalEulerAngles({0, 0, 30});

    struct Step {
        std::string name;
        std::function<void()> act;
    };
    // Each step starts from the pose the earlier ones left, so their order matters: moving other
    // affects leaf only once mid hangs under it. The first three steps put leaf at (1, 2, 4), then
    // (2, 2, 3), then (3, 2, 3).
    const std::vector<Step> steps = {
        {"top moved", [&] { top.SetLocalPosition({1, 2, 3}); }},
        {"top turned", [&] { top.SetLocalRotation(Quaternion::Euler(0, 90, 0)); }},
        {"top scaled", [&] { top.SetLocalScale({2, 2, 2}); }},
        {"mid moved in world space", [&] { mid.SetPosition({5, 0, 0}); }},
        {"mid turned in world space", [&] { mid.SetRotation(Quaternion::Euler(10, 20, 30)); }},
        {"mid turned by euler angles", [&] { mid.SetLocalEulerAngles({0, 45, 0}); }},
        {"mid translated", [&] { mid.Translate({0, 1, 0}); }},
        {"mid looks at a point", [&] { mid.LookAt({0, 0, 10}); }},
        {"leaf moved", [&] { leaf.SetLocalPosition({0, 3, 0}); }},
        {"mid under another parent, world kept", [&] { mid.SetParent(&other, true); }},
        {"other moved after the change", [&] { other.SetLocalPosition({7, 7, 7}); }},
        {"mid back to the top of the scene", [&] { mid.SetParent(nullptr, false); }},
        {"top moved while mid is away", [&] { top.SetLocalPosition({-9, 0, 0}); }},
    };
    // This first read gives leaf a kept pose, which the first change must then outdate.
    ExpectWorldPoseIsCurrent(leaf, "start");
    for (const Step& s : steps) {
        s.act();
        // Leaf is read before mid, so its read can't rely on mid having just been refreshed.
        ExpectWorldPoseIsCurrent(leaf, s.name);
        ExpectWorldPoseIsCurrent(mid, s.name);
    }
}

// A copy takes the original's local pose and none of its stale world pose.
TEST_F(TransformTest, AnInstantiatedCopyReadsItsOwnWorldPose) {
    Transform& parent = GameObject::Create("parent")->transform();
    parent.SetLocalPosition({10, 0, 0});
    GameObject* original = GameObject::Create("original");
    original->transform().SetLocalPosition({1, 0, 0});
    // Reading here makes the original hold a world pose before it is copied; a copy that kept it
    // would report x = 1 instead of 10 + 1 = 11.
    EXPECT_NEAR(original->transform().position().x, 1, 1e-6f);
    GameObject* copy = Instantiate(*original, &parent);
    EXPECT_NEAR(copy->transform().position().x, 11, 1e-5f);
    ExpectWorldPoseIsCurrent(copy->transform(), "copy under a parent");
}

// Moving to an end of the parent's children works for a leaf as well as for a transform that has
// children of its own.
TEST_F(TransformTest, SetAsLastAndFirstSiblingMoveToTheEndsOfTheParentsChildren) {
    GameObject* parent = GameObject::Create("parent");
    std::vector<GameObject*> kids;
    for (const char* name : {"a", "b", "c"}) {
        kids.push_back(GameObject::Create(name));
        kids.back()->transform().SetParent(&parent->transform());
    }
    // Gives b a child of its own, so the moves of kids[1] cover a transform with a subtree.
    GameObject::Create("grandchild")->transform().SetParent(&kids[1]->transform());
    auto order = [&] {
        std::string s;
        for (Transform* t : parent->transform().children()) s += t->gameObject().name();
        return s;
    };
    kids[0]->transform().SetAsLastSibling();
    EXPECT_EQ(order(), "bca") << "a leaf";
    kids[1]->transform().SetAsLastSibling();
    EXPECT_EQ(order(), "cab") << "a transform with a child";
    kids[1]->transform().SetAsFirstSibling();
    EXPECT_EQ(order(), "bca");
}
