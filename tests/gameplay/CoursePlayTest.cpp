#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameBoot.h"
#include "core/CallBack.h"
#include "core/EventCenter.h"
#include "core/GM.h"
#include "core/GameData.h"
#include "gameplay/Fruit.h"
#include "gameplay/FruitBorner.h"
#include "gameplay/FruitBreaker.h"
#include "gameplay/GiftFruit.h"
#include "gameplay/Player.h"
#include "level/BezierMove.h"
#include "platform/log/Debug.h"
#include "platform/scene/Camera.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

// The real game on the real content: start-up as the game boots, then a run of level 1.
class CoursePlayTest : public EngineFixture {
protected:
    void Boot() {
        GameBoot::BuildStartScene();
        engine().Frame();
        for (EventType e : {EventType::add_money_after_slice, EventType::lose, EventType::win})
            EventCenter::AddListener(e, CallBack<>([this, e] { events.push_back(e); }));
    }

    int Count(EventType e) const {
        int n = 0;
        for (EventType x : events) n += x == e;
        return n;
    }

    // A fruit that has been let go by a thrower (it carries Fruit), or null.
    static GameObject* FlyingFruit() {
        for (Fruit* f : GameObject::FindObjectsOfType<Fruit>())
            if (f->gameObject().CompareTag("fruit")) return &f->gameObject();
        return nullptr;
    }

    static bool AnyThrowerHasThrown() {
        for (FruitBorner* b : GameObject::FindObjectsOfType<FruitBorner>())
            if (!b->heldFruit()) return true;
        return false;
    }

    std::vector<EventType> events;
};

}  // namespace

// The sizes of the content work together: riding with the sword held still at the screen centre,
// the first enemy's zone catches the sword and the enemy throws; the fruit homes in on the
// player; steering the sword onto it cuts it for 30 coins.
TEST_F(CoursePlayTest, TheFirstEnemyThrowsAtTheRidingPlayerAndTheSwordCutsTheFruit) {
    Boot();
    ASSERT_EQ(Debug::ErrorCount(), 0);
    GM& gm = GM::Instance();
    GameObject* player = gm.player.get();
    ASSERT_NE(player, nullptr);
    Player* control = player->GetComponent<Player>();
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    Vector2 centre{engine().screenWidth() / 2.0f, engine().screenHeight() / 2.0f};
    engine().virtualPointer().Press(centre);
    engine().Frame();
    gm.Run();
    int32_t moneyBefore = GameData::Instance()._gameData._money;

    // Ride with the sword held still until an enemy throws.
    int frames = 0;
    while (!AnyThrowerHasThrown() && frames < 60 * 30) {
        engine().Frame();
        ++frames;
    }
    ASSERT_TRUE(AnyThrowerHasThrown()) << "no enemy threw within 30 s";
    EXPECT_EQ(Count(EventType::add_money_after_slice), 0);

    // Its fruit is let go and flies at the player.
    GameObject* fruit = nullptr;
    for (int i = 0; i < 120 && !fruit; ++i) {
        engine().Frame();
        fruit = FlyingFruit();
    }
    ASSERT_NE(fruit, nullptr) << "the thrown fruit was never released";
    Ref<GameObject> flying(fruit);
    BezierMove* flight = fruit->GetComponent<BezierMove>();
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(flight->End.get(), &player->transform());
    float startDistance = Vector3::Distance(fruit->transform().position(), player->transform().position());

    // Steer the sword onto the fruit: drag the pointer by what separates the sword from the
    // fruit on the screen, every frame.
    Vector2 pointer = centre;
    for (int i = 0; i < 60 * 6 && Count(EventType::add_money_after_slice) == 0 && flying; ++i) {
        Vector2 s = control->targetPosition();
        Vector3 f = cam->WorldToScreenPoint(flying->transform().position());
        pointer = pointer + Vector2{f.x - s.x, f.y - s.y};
        engine().virtualPointer().MoveTo(pointer);
        engine().Frame();
        if (flying && i == 10) {
            EXPECT_LT(Vector3::Distance(flying->transform().position(), player->transform().position()), startDistance)
                << "the fruit comes closer";
        }
    }
    EXPECT_EQ(Count(EventType::add_money_after_slice), 1);
    EXPECT_EQ(GameData::Instance()._gameData._money, moneyBefore + 30);
    engine().Frame();
    EXPECT_NE(GameObject::Find("cutEffect(Clone)"), nullptr) << "the cut goes on in the next frame";
    EXPECT_EQ(Count(EventType::lose), 0);
}

// The end piece: the player's "gift_collider" meets the gift as the ride ends, the gift is pulled
// in front of the player within the sword's reach, strokes up and down through it pay 20 each,
// and the level is won 4.8 s after the meeting.
TEST_F(CoursePlayTest, TheRideEndsAtTheGiftWhoseStrokesPayUntilTheLevelIsWon) {
    Boot();
    for (FruitBorner* b : GameObject::FindObjectsOfType<FruitBorner>())
        if (Transform* held = b->heldFruit()) Object::DestroyImmediate(&held->gameObject());
    GM& gm = GM::Instance();
    Vector2 centre{engine().screenWidth() / 2.0f, engine().screenHeight() / 2.0f};
    engine().virtualPointer().Press(centre);
    engine().Frame();
    gm.Run();
    int32_t moneyBefore = GameData::Instance()._gameData._money;

    GiftFruit* gift = nullptr;
    for (int i = 0; i < 60 * 60 && !gift; ++i) {
        engine().Frame();
        for (GiftFruit* g : GameObject::FindObjectsOfType<GiftFruit>())
            if (g->windowOpen()) gift = g;
    }
    ASSERT_NE(gift, nullptr) << "the player never met the gift";
    double met = Time::realtimeSinceStartupAsDouble();
    Transform& p = gm.player->transform();
    EXPECT_EQ(gift->gameObject().name(), "taozi");
    EXPECT_EQ(Count(EventType::add_money_after_slice), 0) << "no stroke before the window";

    // Strokes: from the centre to the top of the screen and back, a few times in the window.
    Vector2 pointer = centre;
    auto dragTo = [&](float y, int frames) {
        for (int i = 0; i < frames; ++i) {
            pointer.y += (y - pointer.y) / static_cast<float>(frames - i);
            engine().virtualPointer().MoveTo(pointer);
            engine().Frame();
        }
    };
    engine().RunFor(1.0f);  // the pull takes 1 s
    // (The player keeps turning a little toward its last look target after the pull.)
    EXPECT_LT(Vector3::Distance(gift->transform().position(), p.position() + p.forward() * 3.68f), 0.2f);
    for (int stroke = 0; stroke < 4; ++stroke) {
        dragTo(static_cast<float>(engine().screenHeight()), 10);
        dragTo(centre.y, 10);
    }
    int hits = gift->hits();
    EXPECT_GE(hits, 3) << "the sword leaves the gift at the top of the screen and enters it again";
    EXPECT_EQ(Count(EventType::add_money_after_slice), hits);
    EXPECT_EQ(GameData::Instance()._gameData._money, moneyBefore + 20 * hits);

    while (Count(EventType::win) == 0 && Time::realtimeSinceStartupAsDouble() - met < 6.0) engine().Frame();
    EXPECT_EQ(Count(EventType::win), 1);
    EXPECT_NEAR(Time::realtimeSinceStartupAsDouble() - met, 4.8, 1.5 / 60);
    EXPECT_EQ(Count(EventType::lose), 0);
    EXPECT_EQ(Debug::ErrorCount(), 0);
}

// Every enemy of a course throws before the player passes it: the zone catches the sword beside
// the path, on walls, on decks and on the side board. (The breaker is taken out so that fruit
// the still sword misses does not end the ride.)
class CourseLevelsTest : public CoursePlayTest, public ::testing::WithParamInterface<int> {};

TEST_P(CourseLevelsTest, EveryEnemyAlongTheCourseThrowsBeforeThePlayerPassesIt) {
    std::ofstream(dataDir() / "data.byte") << "{\"_level\":" << GetParam() << "}";
    Boot();
    GM& gm = GM::Instance();
    Object::DestroyImmediate(gm.player->transform().Find("breaker")->gameObject().GetComponent<FruitBreaker>());
    std::vector<Ref<FruitBorner>> throwers;
    for (FruitBorner* b : GameObject::FindObjectsOfType<FruitBorner>()) throwers.emplace_back(b);
    EXPECT_FALSE(throwers.empty());
    gm.Run();
    bool atGift = false;
    for (int i = 0; i < 60 * 90 && !atGift; ++i) {
        engine().Frame();
        for (GiftFruit* g : GameObject::FindObjectsOfType<GiftFruit>()) atGift = atGift || g->windowOpen();
    }
    EXPECT_TRUE(atGift);
    int threw = 0;
    for (const Ref<FruitBorner>& b : throwers) threw += !b || !b->heldFruit();
    EXPECT_EQ(threw, static_cast<int>(throwers.size()));
}

// Level 1 is all cubes, level 3 walls, level 6 side boards, level 9 decks and walls.
INSTANTIATE_TEST_SUITE_P(Levels, CourseLevelsTest, ::testing::Values(1, 3, 6, 9));
