#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/GameLoader.h"
#include "data/WeaponDataMgr.h"
#include "gameplay/Player.h"
#include "gameplay/SlowTime.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/time/Time.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

class PlayerTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<Camera>();
        GameObject* p = GameLoader::Instance().LoadPlayer();
        player = p->GetComponent<Player>();
        player->SetWeapon(1);
        player->SetTrail(1);
        cam->transform().SetParent(&p->transform(), false);
        sword = p->transform().Find("swordPlace");
    }

    VirtualPointer& pointer() { return engine().virtualPointer(); }

    Camera* camera = nullptr;
    Player* player = nullptr;
    Transform* sword = nullptr;
};

}  // namespace

TEST_F(PlayerTest, SwordStartsAtTheScreenCentreWhateverThePointerDoes) {
    pointer().Press({100, 100});
    engine().Frame();
    EXPECT_EQ(player->targetPosition(), (Vector2{540, 1080}));
    Vector3 local = camera->transform().InverseTransformPoint(sword->position());
    EXPECT_NEAR(local.x, 0.0f, 1e-4);
    EXPECT_NEAR(local.y, 0.0f, 1e-4);
    EXPECT_NEAR(local.z, 2.5f, 1e-4);
    // At the centre the aim is (0, 0.4, 1): no yaw, pitched up by about 21.8 degrees.
    Vector3 e = sword->localEulerAngles();
    EXPECT_NEAR(e.y, 0.0f, 1e-3);
    EXPECT_NEAR(e.x, 360.0f - 21.8014f, 1e-2);
    // The first roll is the direction from (0, 0) to the centre.
    EXPECT_NEAR(player->rollDegrees(), -26.5651f, 1e-2);
}

TEST_F(PlayerTest, DragMovesTheSwordByThePointersMotionAndStopsAtTheEdge) {
    engine().Frame();
    pointer().Press({300, 300});
    engine().Frame();  // the frame of the press moves nothing
    EXPECT_EQ(player->targetPosition(), (Vector2{540, 1080}));
    pointer().MoveTo({350, 280});
    engine().Frame();
    EXPECT_EQ(player->targetPosition(), (Vector2{590, 1060}));
    pointer().MoveTo({2000, 280});  // far past the right edge
    engine().Frame();
    EXPECT_EQ(player->targetPosition(), (Vector2{1080, 1060}));
    pointer().MoveTo({1990, 280});  // back a little: the sword follows at once
    engine().Frame();
    EXPECT_EQ(player->targetPosition(), (Vector2{1070, 1060}));
    pointer().Release();
    engine().Frame();
    pointer().MoveTo({0, 0});
    engine().Frame();
    EXPECT_EQ(player->targetPosition(), (Vector2{1070, 1060}));  // released: it stays
}

TEST_F(PlayerTest, SmallMovesKeepTheRollAndTheOldPositionTrailsByAboutAThirdOfASecond) {
    engine().Frame();
    engine().RunFor(0.5f);
    EXPECT_EQ(player->oldPosition(), (Vector2{540, 1080}));
    float roll = player->rollDegrees();
    pointer().Press({0, 0});
    engine().Frame();
    pointer().MoveTo({2, 2});  // under 3 pixels from the old position
    engine().Frame();
    EXPECT_FLOAT_EQ(player->rollDegrees(), roll);
    pointer().MoveTo({102, 2});  // a move to the right rolls to about -90
    engine().Frame();
    EXPECT_NEAR(player->rollDegrees(), std::atan2(2.0f, 102.0f) * 57.29578f - 90.0f, 1e-3f);
    Vector2 moved = player->targetPosition();
    engine().RunFor(0.25f);
    EXPECT_NE(player->oldPosition(), moved);
    engine().RunFor(0.1f);
    EXPECT_EQ(player->oldPosition(), moved);
}

TEST_F(PlayerTest, EquippingReplacesTheSwordAndLeavesOneTrailOn) {
    player->SetWeapon(3);
    player->SetTrail(4);
    engine().Frame();
    EXPECT_EQ(sword->childCount(), 1);
    GameObject* weapon = player->weapon();
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->name(), "sword3(Clone)");
    int on = 0;
    for (Transform* t : weapon->transform().children()) on += t->gameObject().activeSelf() ? 1 : 0;
    EXPECT_EQ(on, 1);
    EXPECT_TRUE(weapon->transform().Find("trail_leaf")->gameObject().activeSelf());
    Vector3 e = weapon->transform().localEulerAngles();
    EXPECT_NEAR(e.y, 90.0f, 1e-3);
    EXPECT_NEAR(e.z, 90.0f, 1e-3);
    player->SetWeapon(99);  // no such row: sword 1
    engine().Frame();
    EXPECT_EQ(player->weapon()->name(), "sword1(Clone)");
    EXPECT_THROW(player->SetTrail(42), MissingReferenceError);
}

namespace {

// A signed angle in (-180, 180] from one in [0, 360).
float Signed(float deg) { return deg > 180.0f ? deg - 360.0f : deg; }

struct Tilt {
    float pitch, yaw;
};

// The tilt worked out by hand from the aiming rule, for a sword at screen point (x, y) on a
// w x h screen.
Tilt ExpectedTilt(float x, float y, float w, float h) {
    const float cx = x / w - 0.5f, cy = y / h - 0.5f;
    const float hy = cy * (h / w);
    const float r = std::sqrt(cx * cx + std::min(hy, 1.0f) * std::min(hy, 1.0f));
    const float z = r > 1.0f ? 0.0f : 1.0f - r;
    const float len = std::sqrt(cx * cx + hy * hy);
    const float nx = len > 0 ? cx / len : 0, ny = len > 0 ? hy / len : 0;
    const float ax = nx * (1 - z), ay = ny * (1 - z) + 0.4f, az = z;
    const float deg = 57.2957795f;
    float yaw = std::atan2(std::fabs(ax), az) * deg;
    if (!(ax > 0)) yaw = -yaw;
    float pitch = std::atan2(std::fabs(ay), az) * deg;
    if (ay > 0) pitch = -pitch;
    return {pitch, yaw};
}

}  // namespace

// Off the centre the tilt leans toward the sword's side of the screen, measured with the screen's
// height over its width, and the roll shows the way the sword went from its old position.
TEST_F(PlayerTest, TiltAndRollOffTheCentreFollowTheScreensShape) {
    const struct {
        int w, h;
    } screens[] = {{1080, 2160}, {1920, 1080}};
    const struct {
        float vx, vy;  // where the sword is dragged to, as a share of the screen
    } spots[] = {{0.75f, 0.5f}, {0.5f, 0.8f}, {0.2f, 0.3f}, {0.6f, 0.45f}, {0.9f, 0.95f}, {0.95f, 0.1f}};
    for (const auto& s : screens) {
        for (const auto& at : spots) {
            SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " at " + std::to_string(at.vx) + ", " +
                         std::to_string(at.vy));
            engine().SetScreenSize(s.w, s.h);
            GameObject* p = GameLoader::Instance().LoadPlayer();
            Object::DestroyImmediate(p->transform().Find("slow_zone")->gameObject().GetComponent<SlowTime>());
            Player* fresh = p->GetComponent<Player>();
            fresh->SetWeapon(1);
            fresh->SetTrail(1);
            camera->transform().SetParent(&p->transform(), false);
            Transform* place = p->transform().Find("swordPlace");
            engine().RunFor(0.4f);  // centred, and the old position has caught up
            const Vector2 centre{s.w / 2.0f, s.h / 2.0f};
            ASSERT_EQ(fresh->targetPosition(), centre);
            const Vector2 to{at.vx * static_cast<float>(s.w), at.vy * static_cast<float>(s.h)};
            pointer().Press({500, 500});
            engine().Frame();
            pointer().MoveTo(Vector2{500, 500} + (to - centre));
            engine().Frame();
            pointer().Release();
            ASSERT_LT(Vector2::Distance(fresh->targetPosition(), to), 1e-2f);

            const Tilt want = ExpectedTilt(to.x, to.y, static_cast<float>(s.w), static_cast<float>(s.h));
            const Vector3 e = place->localEulerAngles();
            EXPECT_NEAR(Signed(e.x), want.pitch, 2e-2f);
            EXPECT_NEAR(Signed(e.y), want.yaw, 2e-2f);
            float roll = std::atan2(to.y - centre.y, to.x - centre.x) * 57.2957795f - 90.0f;
            if (roll <= -180.0f) roll += 360.0f;
            EXPECT_NEAR(Signed(e.z), roll, 2e-2f);
            camera->transform().SetParent(nullptr, false);
            Object::DestroyImmediate(p);
        }
    }
}

// Only a move of more than 3 pixels from the old position turns the roll and starts the delayed
// update; the update lands 0.3 s of real time later even in slow motion.
TEST_F(PlayerTest, MovesOfMoreThanThreePixelsRollAndTrailByAThirdOfARealSecond) {
    Object::DestroyImmediate(player->transform().Find("slow_zone")->gameObject().GetComponent<SlowTime>());
    const struct {
        const char* what;
        float dx;
        float timeScale;
        bool rolls;
    } cases[] = {
        {"3 pixels", 3.0f, 1.0f, false},
        {"4 pixels", 4.0f, 1.0f, true},
        {"4 pixels in slow motion", 4.0f, 0.1f, true},
        {"40 pixels in slow motion", 40.0f, 0.1f, true},
    };
    engine().RunFor(0.5f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Time::SetTimeScale(1.0f);
        const Vector2 from = player->targetPosition();
        ASSERT_EQ(player->oldPosition(), from);
        const float roll = player->rollDegrees();
        Time::SetTimeScale(c.timeScale);
        pointer().Press({500, 500});
        engine().Frame();
        pointer().MoveTo({500 + c.dx, 500});
        engine().Frame();
        pointer().Release();
        ASSERT_EQ(player->targetPosition(), (from + Vector2{c.dx, 0}));
        if (c.rolls) {
            EXPECT_NEAR(player->rollDegrees(), -90.0f, 1e-3f);
        } else {
            EXPECT_FLOAT_EQ(player->rollDegrees(), roll);
        }
        engine().RunFor(0.25f);
        EXPECT_EQ(player->oldPosition(), from);
        engine().RunFor(0.1f);
        EXPECT_EQ(player->oldPosition(), (c.rolls ? from + Vector2{c.dx, 0} : from));
        // Back to where the old position is, for the next case.
        if (!c.rolls) {
            pointer().Press({500, 500});
            engine().Frame();
            pointer().MoveTo({500 - c.dx, 500});
            engine().Frame();
            pointer().Release();
        }
    }
    Time::SetTimeScale(1.0f);
}

// The sword's trigger is the blade the player sees, on every sword and every trail variant: along
// the blade it runs from the tip, where the trail starts, to the guard (where the model is
// widest), and across it it is as wide as the blade, so what looks like a cut is one and nothing
// cuts beside the blade.
TEST_F(PlayerTest, EverySwordsTriggerIsItsVisibleBlade) {
    const int swords = static_cast<int>(WeaponDataMgr::instance().idDataDic.size());
    ASSERT_GE(swords, 6);
    for (int id = 1; id <= swords; ++id) {
        SCOPED_TRACE("sword " + std::to_string(id));
        player->SetWeapon(id);
        GameObject* weapon = player->weapon();
        const Transform& root = weapon->transform();
        BoxCollider* trigger = weapon->GetComponent<BoxCollider>();
        ASSERT_NE(trigger, nullptr);
        ASSERT_TRUE(trigger->isTrigger);
        // The blade lies along the trigger's long side in the screen's plane (x or z; y is the
        // view's depth).
        const bool alongZ = trigger->size.z > trigger->size.x;
        auto along = [&](const Vector3& p) { return alongZ ? p.z : p.x; };
        auto across = [&](const Vector3& p) { return alongZ ? p.x : p.z; };
        const float ends[2] = {along(trigger->center) - along(trigger->size) / 2,
                               along(trigger->center) + along(trigger->size) / 2};
        ASSERT_FALSE(root.children().empty());
        for (Transform* variant : root.children()) {
            SCOPED_TRACE(variant->name());
            Transform* model = variant->Find("model");
            ASSERT_NE(model, nullptr);
            const MeshFilter* filter = model->gameObject().GetComponent<MeshFilter>();
            ASSERT_TRUE(filter && filter->mesh);
            std::vector<Vector3> points;
            float guardAt = 0.0f, guardHalf = 0.0f;
            for (const MeshVertex& v : filter->mesh->vertices) {
                points.push_back(root.InverseTransformPoint(model->TransformPoint(v.position)));
                if (std::fabs(across(points.back())) > guardHalf) guardHalf = std::fabs(across(points.back())), guardAt = along(points.back());
            }
            // The tip is the trigger's end away from the guard; nothing of the model lies beyond it.
            const bool tipHigh = std::fabs(guardAt - ends[0]) < std::fabs(guardAt - ends[1]);
            const float tipEnd = tipHigh ? ends[1] : ends[0], guardEnd = tipHigh ? ends[0] : ends[1];
            float tip = tipHigh ? -1e9f : 1e9f, bladeHalf = 0.0f;
            for (const Vector3& p : points) {
                tip = tipHigh ? std::max(tip, along(p)) : std::min(tip, along(p));
                if (std::fabs(along(p) - guardEnd) > 0.01f && (along(p) - guardEnd) * (tipEnd - guardEnd) > 0.0f)
                    bladeHalf = std::max(bladeHalf, std::fabs(across(p)));
            }
            EXPECT_NEAR(tipEnd, tip, 0.01f) << "the trigger ends at the tip";
            EXPECT_NEAR(guardEnd, guardAt, 0.04f) << "the trigger starts at the guard";
            EXPECT_GT(guardHalf, bladeHalf * 1.2f) << "the guard is wider than the blade";
            EXPECT_NEAR(across(trigger->size) / 2, bladeHalf, 0.01f) << "as wide as the blade";
            Transform* trail = variant->Find("tip");
            ASSERT_NE(trail, nullptr);
            EXPECT_LT(std::fabs(along(root.InverseTransformPoint(trail->position())) - tip), 0.01f)
                << "the trail leaves the tip";
        }
    }
}
