/*
 * Checks the overlap test between box, sphere and capsule shapes, and the contact normal and depth
 * it reports. Shape values describe colliders; Make() turns each into a real object with a
 * collider, whose worldShape() gives the geometry that ShapesOverlap() compares. One table checks
 * the yes/no answer in both argument orders and uses the contact to push the pair apart; a second
 * pins exact normals and depths. The last test skips the scene objects and compares the answers
 * with and without a contact on random boxes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/WorldShape.h"
#include "platform/scene/GameObject.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

// A collider to build: kind, pose and the kind's sizes.
struct Shape {
    char kind = 'b';  // 'b' box, 's' sphere, 'c' capsule
    Vector3 position;
    Quaternion rotation;
    // A sphere grows by its largest scale: radius 0.5 under {1, 3, 1} acts as 1.5, which reaches a
    // box face at 1.4 but not one at 1.6. An upright capsule of height 2 under {2, 3, 1} ends at y
    // = 3, and its radius 0.25 widens to 0.5 by the x scale.
    Vector3 scale{1, 1, 1};
    Vector3 size{1, 1, 1};  // box size
    float radius = 0.5f;
    // Full length including both caps: height 2 with radius 0.25 leaves a core segment from -0.75
    // to 0.75 along the axis.
    float height = 2.0f;
    // Axis the capsule lies along before rotation: 0 is x, 1 is y, 2 is z.
    int direction = 1;
    Vector3 parentScale{1, 1, 1};  // scale of a parent at the origin
};

Shape Box(Vector3 p, Vector3 size = {1, 1, 1}, Quaternion r = {}, Vector3 scale = {1, 1, 1}) {
    Shape s;
    s.kind = 'b';
    s.position = p;
    s.size = size;
    s.rotation = r;
    s.scale = scale;
    return s;
}

Shape Sphere(Vector3 p, float radius, Vector3 scale = {1, 1, 1}) {
    Shape s;
    s.kind = 's';
    s.position = p;
    s.radius = radius;
    s.scale = scale;
    return s;
}

Shape Capsule(Vector3 p, float radius, float height, int direction, Quaternion r = {}, Vector3 scale = {1, 1, 1}) {
    Shape s;
    s.kind = 'c';
    s.position = p;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    s.rotation = r;
    s.scale = scale;
    return s;
}

Shape UnderScaledParent(Shape s, Vector3 parentScale) {
    s.parentScale = parentScale;
    return s;
}

// The same pair seen in a turned frame: positions and rotations both turned by q.
std::pair<Shape, Shape> Turned(Shape a, Shape b, Quaternion q) {
    // Multiplying by q on the left turns in world space, so the pair keeps its relative placement
    // and its expected answer while the box axes leave the world axes.
    a.position = q * a.position;
    a.rotation = q * a.rotation;
    b.position = q * b.position;
    b.rotation = q * b.rotation;
    return {a, b};
}

// The objects are not destroyed here, so shapes from earlier cases stay in the scene. That does
// not affect the results, because the tests compare two shapes directly and run no frames.
Collider* Make(const Shape& s) {
    GameObject* go = GameObject::Create(std::string("shape-") + s.kind);
    // With a parent scale of 2, a unit box at local x = 1 is centred at world x = 2 and ends at 3.
    // A sphere of radius 0.25 therefore touches it from 3.2 but not from 3.3.
    if (!(s.parentScale == Vector3::One())) {
        GameObject* parent = GameObject::Create("parent");
        parent->transform().SetLocalScale(s.parentScale);
        go->transform().SetParent(&parent->transform(), false);
        // Local values below are given in the parent's space.
    }
    go->transform().SetLocalPosition(s.position);
    go->transform().SetLocalRotation(s.rotation);
    go->transform().SetLocalScale(s.scale);
    switch (s.kind) {
        case 'b': {
            auto* c = go->AddComponent<BoxCollider>();
            c->size = s.size;
            return c;
        }
        case 's': {
            auto* c = go->AddComponent<SphereCollider>();
            c->radius = s.radius;
            return c;
        }
        // Any kind other than 'b' and 's' ends up as a capsule.
        default: {
            auto* c = go->AddComponent<CapsuleCollider>();
            c->radius = s.radius;
            c->height = s.height;
            c->direction = s.direction;
            return c;
        }
    }
}

struct PairCase {
    std::string name;
    Shape a;
    Shape b;
    bool overlap;
};

// Many cases come in twos, one just inside contact and one just outside, so a small error in an
// extent, cap or scale flips at least one answer.
std::vector<PairCase> PairCases() {
    // Turned by 45 degrees, a unit box reaches 0.707 along x instead of 0.5. With the other box's
    // 0.5 that makes 1.207, hence the centres at 1.2 and 1.22.
    const Quaternion y45 = Quaternion::Euler(0, 45, 0);
    // The turned box has an edge on top at y = 0.707. A lying capsule of radius 0.25 touches it
    // below 0.957, so 0.907 hits and 1.007 misses.
    const Quaternion z45 = Quaternion::Euler(0, 0, 45);
    const Quaternion x45 = Quaternion::Euler(45, 0, 0);
    const Quaternion tilt = Quaternion::Euler(20, 30, 10);
    // For the sphere near a corner, the distance is √3 times the offset per axis: 0.25 gives
    // 0.433, within the radius of 0.5, while 0.3 gives 0.52. The turned capsule passes the corner
    // at 0.25 * √2 = 0.354, outside its radius of 0.3, and at 0.2 * √2 = 0.283, inside it.
    std::vector<PairCase> cases = {
        {"box-box faces touch", Box({0, 0, 0}), Box({0.99f, 0, 0}), true},
        {"box-box apart", Box({0, 0, 0}), Box({1.01f, 0, 0}), false},
        {"box-box turned corner reaches", Box({0, 0, 0}, {1, 1, 1}, y45), Box({1.2f, 0, 0}), true},
        {"box-box turned corner short", Box({0, 0, 0}, {1, 1, 1}, y45), Box({1.22f, 0, 0}), false},
        // Their world boxes overlap; the turned faces do not.
        {"box-box turned side by side", Box({0, 0, 0}, {1, 1, 1}, y45), Box({1, 0, 1}, {1, 1, 1}, y45), false},
        {"box-box turned faces meet", Box({0, 0, 0}, {1, 1, 1}, y45), Box({0.65f, 0, 0.65f}, {1, 1, 1}, y45), true},
        {"box-box long thin crossing", Box({0, 0, 0}, {4, 0.2f, 0.2f}, y45), Box({0, 0, 0}, {4, 0.2f, 0.2f}), true},
        {"sphere-box near corner", Sphere({0.75f, 0.75f, 0.75f}, 0.5f), Box({0, 0, 0}), true},
        {"sphere-box past corner", Sphere({0.8f, 0.8f, 0.8f}, 0.5f), Box({0, 0, 0}), false},
        {"sphere-box turned edge reaches", Sphere({0.9f, 0, 0}, 0.25f), Box({0, 0, 0}, {1, 1, 1}, y45), true},
        {"sphere-box turned edge short", Sphere({1.0f, 0, 0}, 0.25f), Box({0, 0, 0}, {1, 1, 1}, y45), false},
        {"sphere-box inside", Sphere({0.1f, 0, 0}, 0.1f), Box({0, 0, 0}, {3, 3, 3}), true},
        {"sphere-sphere", Sphere({0, 0, 0}, 0.5f), Sphere({0.99f, 0, 0}, 0.5f), true},
        {"sphere-sphere apart", Sphere({0, 0, 0}, 0.5f), Sphere({1.01f, 0, 0}, 0.5f), false},
        {"capsule-sphere side", Capsule({0, 0, 0}, 0.25f, 2, 1), Sphere({0.45f, 0.7f, 0}, 0.25f), true},
        {"capsule-sphere past cap", Capsule({0, 0, 0}, 0.25f, 2, 1), Sphere({0.4f, 1.2f, 0}, 0.25f), false},
        {"capsule-capsule crossing", Capsule({0, 0, 0}, 0.25f, 2, 1), Capsule({0, 0, 0.45f}, 0.25f, 2, 0), true},
        {"capsule-capsule crossing apart", Capsule({0, 0, 0}, 0.25f, 2, 1), Capsule({0, 0, 0.55f}, 0.25f, 2, 0), false},
        {"capsule-capsule caps meet", Capsule({0, 0, 0}, 0.25f, 2, 1), Capsule({1.1f, 0.9f, 0}, 0.25f, 2, 0), true},
        {"capsule-capsule caps apart", Capsule({0, 0, 0}, 0.25f, 2, 1), Capsule({1.2f, 1.0f, 0}, 0.25f, 2, 0), false},
        {"capsule-box lying on top", Capsule({0, 0.7f, 0}, 0.25f, 2, 0), Box({0, 0, 0}), true},
        {"capsule-box above", Capsule({0, 0.8f, 0}, 0.25f, 2, 0), Box({0, 0, 0}), false},
        {"capsule-box across a turned edge", Capsule({0, 0.907f, 0}, 0.25f, 2, 0), Box({0, 0, 0}, {1, 1, 1}, z45),
         true},
        {"capsule-box over a turned edge", Capsule({0, 1.007f, 0}, 0.25f, 2, 0), Box({0, 0, 0}, {1, 1, 1}, z45),
         false},
        // A turned capsule whose middle passes a corner of the box.
        {"capsule-box past a corner", Capsule({0.75f, 0.75f, 0.5f}, 0.3f, 2, 1, z45), Box({0, 0, 0}), false},
        {"capsule-box at a corner", Capsule({0.7f, 0.7f, 0.5f}, 0.3f, 2, 1, z45), Box({0, 0, 0}), true},
        {"capsule-box through", Capsule({0, 0, 0}, 0.1f, 4, 2), Box({0, 0, 0}), true},
        {"scaled box reaches", Box({0, 0, 0}, {1, 1, 1}, {}, {2, 1, 1}), Sphere({1.2f, 0, 0}, 0.25f), true},
        {"unscaled box short", Box({0, 0, 0}), Sphere({1.2f, 0, 0}, 0.25f), false},
        {"scaled sphere takes the largest scale", Sphere({0, 0, 0}, 0.5f, {1, 3, 1}), Box({1.9f, 0, 0}), true},
        {"scaled sphere short", Sphere({0, 0, 0}, 0.5f, {1, 3, 1}), Box({2.1f, 0, 0}), false},
        {"scaled capsule longer", Capsule({0, 0, 0}, 0.25f, 2, 1, {}, {2, 3, 1}), Sphere({0, 2.9f, 0}, 0.1f), true},
        {"scaled capsule end", Capsule({0, 0, 0}, 0.25f, 2, 1, {}, {2, 3, 1}), Sphere({0, 3.2f, 0}, 0.1f), false},
        {"scaled capsule wider", Capsule({0, 0, 0}, 0.25f, 2, 1, {}, {2, 3, 1}), Sphere({0.55f, 0, 0}, 0.1f), true},
        {"box under a scaled parent", UnderScaledParent(Box({1, 0, 0}), {2, 2, 2}), Sphere({3.2f, 0, 0}, 0.25f),
         true},
        {"box under a scaled parent short", UnderScaledParent(Box({1, 0, 0}), {2, 2, 2}),
         Sphere({3.3f, 0, 0}, 0.25f), false},
    };
    // Two edges crossing at right angles: only the axis across both edges separates them.
    auto [edgeA, edgeB] = Turned(Box({0, 0, 0}, {1, 1, 1}, z45), Box({0, 1.45f, 0}, {1, 1, 1}, x45), tilt);
    // Each box reaches 0.707 towards the other, 1.414 together. Centres 1.45 apart leave a gap of
    // 0.036; the 1.38 below makes them overlap by 0.034.
    cases.push_back({"box-box edges apart", edgeA, edgeB, false});
    auto [edgeC, edgeD] = Turned(Box({0, 0, 0}, {1, 1, 1}, z45), Box({0, 1.38f, 0}, {1, 1, 1}, x45), tilt);
    cases.push_back({"box-box edges cross", edgeC, edgeD, true});
    return cases;
}

class WorldShapeTest : public EngineFixture {};

}  // namespace

TEST_F(WorldShapeTest, OverlapTableHoldsBothWaysRound) {
    for (const PairCase& c : PairCases()) {
        Collider* a = Make(c.a);
        Collider* b = Make(c.b);
        const WorldShape sa = a->worldShape();
        const WorldShape sb = b->worldShape();
        EXPECT_EQ(ShapesOverlap(sa, sb), c.overlap) << c.name;
        // Argument order must not matter, even when the two shapes are of different kinds.
        EXPECT_EQ(ShapesOverlap(sb, sa), c.overlap) << c.name << " (swapped)";
        ShapeContact contact;
        EXPECT_EQ(ShapesOverlap(sa, sb, &contact), c.overlap) << c.name << " (with contact)";
        if (c.overlap) {
            EXPECT_GE(contact.depth, 0.0f) << c.name;
            EXPECT_NEAR(contact.normal.Magnitude(), 1.0f, 1e-4f) << c.name;
            // Moving a out along the normal by the depth (and a hair) separates the pair.
            WorldShape moved = sa;
            // This only catches a depth that is too small or a normal that points the wrong way;
            // too large a depth would also separate the pair. Exact depths are checked in the next
            // test.
            moved.Translate(contact.normal * (contact.depth + 2e-3f));
            EXPECT_FALSE(ShapesOverlap(moved, sb)) << c.name << " still overlaps after the push";
        }
    }
}

// The normal points the way a must move to leave b, so it flips when the box is a and the sphere
// is b. For the sunken sphere, whose centre is inside the box, the depth is the 0.1 from centre to
// top face plus the radius 0.2.
TEST_F(WorldShapeTest, ContactsPointOutOfTheSurfaceBelow) {
    struct Case {
        std::string name;
        Shape a;
        Shape b;
        Vector3 normal;
        float depth;
    };
    const std::vector<Case> cases = {
        {"sphere on box", Sphere({0, 0.9f, 0}, 0.5f), Box({0, 0, 0}), {0, 1, 0}, 0.1f},
        {"box on wide box", Box({0.3f, 0.9f, 0}), Box({0, 0, 0}, {10, 1, 10}), {0, 1, 0}, 0.1f},
        {"capsule lying on box", Capsule({0, 0.7f, 0}, 0.25f, 2, 0), Box({0, 0, 0}), {0, 1, 0}, 0.05f},
        {"sphere sunk into box top", Sphere({0, 0.4f, 0}, 0.2f), Box({0, 0, 0}), {0, 1, 0}, 0.3f},
        {"box under sphere", Box({0, 0, 0}), Sphere({0, 0.9f, 0}, 0.5f), {0, -1, 0}, 0.1f},
        {"sphere on sphere", Sphere({0, 0.9f, 0}, 0.5f), Sphere({0, 0, 0}, 0.5f), {0, 1, 0}, 0.1f},
        {"sphere beside turned box", Sphere({0.9f, 0, 0}, 0.25f), Box({0, 0, 0}, {1, 1, 1}, Quaternion::Euler(0, 45, 0)),
         {1, 0, 0}, 0.25f - (0.9f - 0.70710678f)},
    };
    for (const Case& c : cases) {
        ShapeContact contact;
        // A failed overlap ends the test here, since the contact would have nothing meaningful to
        // compare.
        ASSERT_TRUE(ShapesOverlap(Make(c.a)->worldShape(), Make(c.b)->worldShape(), &contact)) << c.name;
        EXPECT_NEAR(contact.normal.x, c.normal.x, 1e-4f) << c.name;
        EXPECT_NEAR(contact.normal.y, c.normal.y, 1e-4f) << c.name;
        EXPECT_NEAR(contact.normal.z, c.normal.z, 1e-4f) << c.name;
        EXPECT_NEAR(contact.depth, c.depth, 1e-4f) << c.name;
    }
}

// The plain yes/no test takes a shortcut for a box whose centre is deep inside another; it must
// agree with the full test, for flat and long boxes at any angle, centres near a face included.
TEST_F(WorldShapeTest, QuickYesForABoxInsideAnotherAgreesWithTheFullTest) {
    // The fixed seed makes a failing case number repeatable with the same standard library; the
    // distributions may give other values under another one.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Half sizes run from 0.0001 to 10, drawn separately for each axis, which yields plates and
    // needles as well as blocks.
    std::uniform_real_distribution<float> size(-4.0f, 1.0f);  // log10 of a half size
    auto randomBox = [&](const Vector3& center) {
        // Braces evaluate the draws from left to right; as plain function arguments their order
        // would be unspecified and the cases could differ between compilers.
        const Quaternion q = Quaternion::Euler({unit(rng) * 180, unit(rng) * 180, unit(rng) * 180});
        const Vector3 h{std::pow(10.0f, size(rng)), std::pow(10.0f, size(rng)), std::pow(10.0f, size(rng))};
        return WorldShape::Box(center, q * Vector3::Right(), q * Vector3::Up(), q * Vector3::Forward(), h);
    };
    int overlapping = 0;
    for (int i = 0; i < 20000; ++i) {
        const WorldShape a = randomBox({});
        // b's centre somewhere in or just around a.
        const float spread = 1.0f + 0.01f * unit(rng);
        Vector3 at;
        // Each coordinate stays within 1.01 half extents of a, so the centre may lie slightly
        // outside a face. There a thin b can miss a, which exposes a shortcut that says yes too
        // early.
        for (int k = 0; k < 3; ++k) at += a.axes[k] * (a.halfExtents[k] * spread * unit(rng));
        const WorldShape b = randomBox(at);
        ShapeContact contact;
        const bool full = ShapesOverlap(a, b, &contact);
        overlapping += full;
        ASSERT_EQ(ShapesOverlap(a, b), full) << "case " << i;
        // Swapping the roles asks about a's centre inside b, which may be far outside when b is
        // small.
        ASSERT_EQ(ShapesOverlap(b, a), ShapesOverlap(b, a, &contact)) << "case " << i << " (swapped)";
    }
    // Requires over half of the 20000 pairs to overlap, so the agreement above is not reached on
    // separated boxes alone.
    EXPECT_GT(overlapping, 10000);
}
