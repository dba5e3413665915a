#include <gtest/gtest.h>

#include <cmath>

#include "core/GameLoader.h"
#include "gameplay/Player.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Engine.h"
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
