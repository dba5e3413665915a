#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameLoader.h"
#include "gameplay/BladeFlash.h"
#include "gameplay/CameraKick.h"
#include "gameplay/Fruit.h"
#include "gameplay/FruitSliceable.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Camera.h"
#include "platform/slicing/SliceWorkers.h"
#include "platform/time/Time.h"
#include "support/GameFixture.h"
#include "ui/CoinFlight.h"
#include "ui/PopupLayer.h"

using namespace platform;

namespace {

// The real game at level 1 with a real fruit hanging in view, cut by a sword contact as the
// physics step would report it.
class CutFeedbackTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Cuts on the main thread, so the pieces come the frame after the cut however busy the
        // machine is.
        SliceWorkers::Current().SetWorkerThreads(false);
        Camera& cam = Camera::RequireMain();
        at = cam.transform().position() + cam.transform().forward() * 4.0f;
        fruit = GameLoader::Instance().LoadFruit(1);
        fruit->transform().SetPosition(at);
        fruit->AddComponent<Fruit>();
        GameObject* blade = GameObject::Create("sword");
        blade->SetTag("sword");
        blade->transform().SetPosition(at);
        sword = blade->AddComponent<BoxCollider>();
        sword->isTrigger = true;
        engine().RunFor(0.4f);  // past the fruit's grace period
        ASSERT_TRUE(fruit->GetComponent<Fruit>()->canSlice);
    }

    void Cut() { fruit->GetComponent<FruitSliceable>()->OnTriggerEnter(*sword); }

    Vector3 at;
    GameObject* fruit = nullptr;
    BoxCollider* sword = nullptr;
};

}  // namespace

// The cut's "+30" rises over the fruit and is gone after its life; coins fly into the counter;
// the picture kicks on the look-only offset while the camera's transform stays put; the blade
// flashes and comes back to its own glow; the pieces tumble apart; the juice drops fall. None of it touches the pay or
// the clock.
TEST_F(CutFeedbackTest, ACutPopsItsCoinsKicksThePictureFlashesTheBladeAndSplashesFallingJuice) {
    PopupLayer* popups = PopupLayer::Find();
    CoinFlight* coins = CoinFlight::Find();
    BladeFlash* flash = GameObject::FindObjectOfType<BladeFlash>();
    Camera& cam = Camera::RequireMain();
    ASSERT_TRUE(popups && coins && flash);
    const int32_t money = save()._money;
    const Vector3 camPose = cam.transform().localPosition();
    const Quaternion camTurn = cam.transform().localRotation();
    const double clockBefore = Time::timeAsDouble();
    const int64_t framesBefore = Time::frameCount();

    Cut();
    engine().RunFrames(2);  // the cut's second step switches the effect on one frame later

    ASSERT_EQ(popups->count(), 1);
    EXPECT_EQ(popups->newest()->text(), "+" + std::to_string(FruitSliceable::coinsPerCut));
    EXPECT_GT(coins->inFlight(), 0);
    EXPECT_TRUE(cam.gameObject().GetComponent<CameraKick>()->kicking());
    EXPECT_NE(cam.viewOffset, Vector3::Zero());
    EXPECT_EQ(cam.transform().localPosition(), camPose);
    EXPECT_EQ(cam.transform().localRotation(), camTurn);
    EXPECT_GT(flash->level(), 0.0f);
    GameObject* effect = GameObject::Find("cutEffect(Clone)");
    ASSERT_NE(effect, nullptr);
    const ParticleSystem& drops = *effect->GetComponent<ParticleSystem>();
    EXPECT_GT(drops.particleCount(), 10);

    engine().RunFor(0.5f);
    std::vector<Rigidbody*> pieces;
    for (FruitSliceable* s : GameObject::FindObjectsOfType<FruitSliceable>())
        if (s->fruitType == FruitType::huff) pieces.push_back(s->gameObject().GetComponent<Rigidbody>());
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_GT(pieces[0]->angularVelocity.Magnitude(), 5.0f) << "the pieces tumble";
    EXPECT_LT(Vector3::Dot(pieces[0]->angularVelocity, pieces[1]->angularVelocity), 0.0f) << "each its own way";
    float meanY = 0.0f;
    for (const auto& p : drops.particles()) meanY += p.position.y / static_cast<float>(drops.particleCount());
    EXPECT_LT(meanY, at.y) << "the drops fall";

    const int launched = coins->inFlight() + coins->arrived();
    engine().RunFor(1.5f);
    EXPECT_EQ(popups->count(), 0) << "the caption is gone after its life";
    EXPECT_EQ(coins->inFlight(), 0);
    EXPECT_EQ(coins->arrived(), launched);
    EXPECT_LT(Vector2::Distance(coins->lastLanding(), coins->Target()), 40.0f) << "the coins end on the counter";
    EXPECT_EQ(cam.viewOffset, Vector3::Zero());
    EXPECT_FLOAT_EQ(cam.viewRoll, 0.0f);
    EXPECT_FLOAT_EQ(flash->level(), 0.0f);

    EXPECT_EQ(save()._money, money + FruitSliceable::coinsPerCut) << "the cut pays what it pays, once";
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_NEAR(Time::timeAsDouble() - clockBefore, static_cast<double>(Time::frameCount() - framesBefore) / 60.0, 1e-6)
        << "the game clock runs as it ran";
}

// The blade's flash lights the shown sword model and leaves its own glow as it found it.
TEST_F(CutFeedbackTest, TheBladesFlashComesBackToTheModelsOwnGlow) {
    BladeFlash* flash = GameObject::FindObjectOfType<BladeFlash>();
    ASSERT_NE(flash, nullptr);
    std::vector<MeshRenderer*> models = flash->gameObject().GetComponentsInChildren<MeshRenderer>();
    ASSERT_FALSE(models.empty());
    const Color own = models.front()->material.emission;
    flash->Flash();
    EXPECT_GT(models.front()->material.emission.r, own.r + 0.1f);
    flash->Flash();  // a second cut while the first flash runs
    engine().RunFor(0.5f);
    EXPECT_EQ(models.front()->material.emission, own);
}
