/*
 * Checks that a SingletonComponent makes its own object on first access, in place of one put in
 * the scene by hand, and makes it again once that object is gone, and that a new RefHolder has its
 * start values.
 */
#include <gtest/gtest.h>

#include "core/RefHolder.h"
#include "core/SingletonComponent.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

class Director : public SingletonComponent<Director> {
    PLATFORM_COMPONENT(Director)

public:
    int value = 0;
};

using SingletonComponentTest = EngineFixture;

}  // namespace

TEST_F(SingletonComponentTest, FirstAccessReplacesAHandPlacedInstance) {
    GameObject* placed = GameObject::Create("placed");
    // The 7 marks the hand-placed component, so reading 0 below shows that Instance made a new
    // one.
    placed->AddComponent<Director>()->value = 7;
    Ref<GameObject> placedRef(placed);
    Director& d = Director::Instance();
    EXPECT_EQ(d.value, 0);
    EXPECT_EQ(d.gameObject().name(), "Director");
    EXPECT_TRUE(d.gameObject().dontDestroyOnLoad());
    EXPECT_EQ(&Director::Instance(), &d);
    // The placed object is checked after a frame has run, while DestroyImmediate in the next test
    // takes effect at once.
    engine().Frame();
    EXPECT_FALSE(placedRef.alive());
    EXPECT_EQ(GameObject::FindObjectsOfType<Director>().size(), 1u);
}

TEST_F(SingletonComponentTest, IsMadeAgainAfterItsObjectWasDestroyed) {
    Ref<Director> first(&Director::Instance());
    Object::DestroyImmediate(&first->gameObject());
    EXPECT_FALSE(first.alive());
    Director& second = Director::Instance();
    EXPECT_EQ(GameObject::Find("Director"), &second.gameObject());
}

TEST_F(SingletonComponentTest, FreshRefHolderHasItsConstructionValues) {
    RefHolder& r = RefHolder::Instance();
    EXPECT_TRUE(r.canStart);
    EXPECT_EQ(r.levelCoin, 0);
    EXPECT_FALSE(r.player.alive());
    EXPECT_FALSE(r.levelSeedRoot.alive());
}
