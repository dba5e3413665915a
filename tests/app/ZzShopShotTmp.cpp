/*
 * Steps the shop page in an offscreen host and saves three pictures of it for someone to look at;
 * it runs only when the environment variable SHOP_SHOT is set.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include "app/GameBoot.h"
#include "app/OffscreenHost.h"
#include "core/GameData.h"
#include "ui/UIPageManager.h"
#include "platform/ui/Toggle.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineFixture.h"
using namespace platform;
using ZzShopShot = EngineFixture;
TEST_F(ZzShopShot, Save) {
    if (!std::getenv("SHOP_SHOT")) GTEST_SKIP();
    OffscreenHost host(engine(), 540, 960, [] { GameBoot::BuildStartScene(); });
    ASSERT_TRUE(host.Start());
    // Set before openPage, so these values are in place by the time the page is created.
    GameData::Instance()._gameData.weaponUnLockId = {1, 2, 4};
    GameData::Instance()._gameData.trailUnLockId = {1, 2, 6};
    GameData::Instance()._gameData._money = 12345;
    host.Step(10);
    UIPageManager::instance().openPage(PageType::shop);
    host.Step(10);
    host.Render();
    ASSERT_TRUE(host.SavePng("/tmp/shop/shop_swords.png"));
    GameObject::Find("trail_tab")->GetComponent<Toggle>()->SetIsOn(true);
    host.Step(5);
    host.Render();
    ASSERT_TRUE(host.SavePng("/tmp/shop/shop_trails0.png"));
    // Find on a transform takes a path, so this climbs two parents from the tab and goes down to
    // the entry named 6.
    GameObject::Find("trail_tab")->transform().parent()->parent()->Find("grid_bg_trail/grid/6")->gameObject().GetComponent<Toggle>()->SetIsOn(true);
    host.Step(5);
    host.Render();
    ASSERT_TRUE(host.SavePng("/tmp/shop/shop_trails.png"));
}
