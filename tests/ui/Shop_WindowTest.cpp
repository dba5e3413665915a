/*
 * Goes through the shop as a player would: opened from the main window, items chosen, random
 * unlocks bought, coins earned by video, then closed. Most tests write the save record first and
 * open the shop afterwards, so that the page is built from it. Results are checked in several
 * places at once: the save, the shop's widgets, the weapon in the player's hand and the main
 * window's balance. The last tests decode the icon pictures and compare their pixels with the lock
 * state and with the trails' colours in play.
 */
#include "ui/Shop_Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/EventCenter.h"
#include "data/TrailDataMgr.h"
#include "gameplay/Player.h"
#include "platform/content/ContentStore.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toggle.h"
#include "support/GameFixture.h"

using platform::AdEvent;
using platform::AdEventArgs;
using platform::GameObject;
using platform::Picture;

namespace {

// The icon's picture as the content store decodes it.
const Picture& IconPicture(const platform::Image& icon) {
    // The icon must have a sprite and the current store must be able to load its key, as both
    // results are dereferenced at once.
    return *platform::ContentStore::Current().LoadPicture(icon.sprite()->key);
}

// Pixels of the picture that are not clear.
int CoveredPixels(const Picture& picture) {
    int covered = 0;
    // Pixels are four bytes each with alpha last, so the walk starts at index 3; the comparison
    // adds 1 for each pixel that is not fully clear.
    for (size_t i = 3; i < picture.pixels.size(); i += 4) covered += picture.pixels[i] > 0;
    return covered;
}

// Whether some pixel at least half-seen has nearly the colour `c`.
bool ShowsColour(const Picture& picture, const platform::Color& c) {
    for (size_t i = 0; i + 3 < picture.pixels.size(); i += 4) {
        // Alpha below 64 of 255, about a quarter, is skipped, so that faint edge pixels cannot
        // produce a match.
        if (picture.pixels[i + 3] < 64) continue;
        const float dr = picture.pixels[i] / 255.0f - c.r, dg = picture.pixels[i + 1] / 255.0f - c.g,
                    db = picture.pixels[i + 2] / 255.0f - c.b;
        // This is the straight distance between the colours with channels from 0 to 1. Being 0.05
        // off in all three gives about 0.087 and matches; 0.06 gives about 0.104 and does not.
        if (std::sqrt(dr * dr + dg * dg + db * db) < 0.1f) return true;
    }
    return false;
}

class Shop_WindowTest : public GameFixture {
protected:
    // Opens the shop the way the player does, from the main window's button.
    GameObject& OpenShop() {
        Click(PageType::main, "RightAre/SwordBtn");
        return WaitForPage(PageType::shop);
    }
    void ShowTrails() { Click(PageType::shop, "tabs/trail_tab"); }
    platform::Toggle& Item(const std::string& grid, int id) {
        // Items are named by their id, so sword 5 is at "grid_bg_sword/grid/5".
        return Get<platform::Toggle>(PageType::shop, grid + "/grid/" + std::to_string(id));
    }
    platform::Image& ItemIcon(const std::string& grid, int id) {
        return Get<platform::Image>(PageType::shop, grid + "/grid/" + std::to_string(id) + "/Image");
    }
    platform::Image& Preview() { return Get<platform::Image>(PageType::shop, "item_show/item"); }
    // Equipping puts a new weapon object in the player's hand, so it is looked up on every call
    // and should not be kept across a click.
    GameObject& Weapon() { return *gm().player->GetComponent<Player>()->weapon(); }
    bool TrailShown(const std::string& variant) {
        // The variant must be a child of the weapon, shown or not, because the result of Find is
        // dereferenced unchecked.
        return Weapon().transform().Find(variant)->gameObject().activeSelf();
    }
    std::string MainCoins() { return TextAt(PageType::main, "TopAre/CoinBtn/Text"); }
    void EndVideo() {
        AdEventArgs args;
        args.scene = "SampleScene";
        // The test's ads do not finish a video on their own; this event is what releases the
        // reward.
        ads().Fire(AdEvent::RewardedVideoEnded, args);
    }
};

}  // namespace

TEST_F(Shop_WindowTest, OpeningPreviewsTheEquippedSwordTurnedAndLocksWhatIsNotUnlocked) {
    save().weaponUnLockId = {1, 2, 5};
    save()._swordId = 5;
    // The save was edited directly, so the player has to be brought in line with it before the
    // shop opens.
    gm().UpdateWeaponOrTrail();
    OpenShop();
    EXPECT_FALSE(refs().canStart);
    EXPECT_TRUE(Item("grid_bg_sword", 5).isOn());
    ASSERT_NE(Preview().sprite(), nullptr);
    EXPECT_EQ(Preview().sprite()->key, "icons/sword5");
    // Angles are read back between 0 and 360, so -45 appears as 315.
    EXPECT_NEAR(Preview().transform().localEulerAngles().z, 315.0f, 1e-3f) << "turned by -45 degrees";
    for (int id = 1; id <= 6; ++id) {
        const bool unlocked = id == 1 || id == 2 || id == 5;
        EXPECT_EQ(Item("grid_bg_sword", id).interactable(), unlocked) << id;
        EXPECT_EQ(ItemIcon("grid_bg_sword", id).color(), unlocked ? platform::Color::White() : platform::Color::Black())
            << id;
    }
    EXPECT_EQ(TextAt(PageType::shop, "coin/Text"), "0");
}

TEST_F(Shop_WindowTest, ChoosingASwordEquipsItAndThenTheSavedTrail) {
    save().weaponUnLockId = {1, 2, 3};
    save().trailUnLockId = {1, 2};
    save()._trailId = 2;
    OpenShop();
    Click(PageType::shop, "grid_bg_sword/grid/3");
    EXPECT_EQ(save()._swordId, 3);
    EXPECT_TRUE(Item("grid_bg_sword", 3).isOn());
    EXPECT_FALSE(Item("grid_bg_sword", 1).isOn());
    EXPECT_EQ(Weapon().name(), "sword3(Clone)");
    EXPECT_TRUE(TrailShown("trail_fire")) << "the trail goes on after the sword";
    EXPECT_FALSE(TrailShown("trail_white"));
    EXPECT_EQ(Preview().sprite()->key, "icons/sword3");

    // Kept only to compare addresses; the old weapon may be gone after the click, so the pointer
    // is never dereferenced.
    GameObject* before = &Weapon();
    Click(PageType::shop, "grid_bg_sword/grid/3");
    EXPECT_NE(&Weapon(), before) << "tapping the chosen item equips it again";
    EXPECT_TRUE(Item("grid_bg_sword", 3).isOn());
}

TEST_F(Shop_WindowTest, ALockedItemCannotBeChosen) {
    OpenShop();
    Click(PageType::shop, "grid_bg_sword/grid/4");
    EXPECT_EQ(save()._swordId, 1);
    EXPECT_FALSE(Item("grid_bg_sword", 4).isOn());
    EXPECT_EQ(Weapon().name(), "sword1(Clone)");
}

TEST_F(Shop_WindowTest, ChoosingATrailPreviewsItUprightAndTheSixthAtHalfScale) {
    save().trailUnLockId = {1, 4, 6};
    OpenShop();
    ShowTrails();
    EXPECT_FALSE(At(PageType::shop, "grid_bg_sword").activeSelf());
    EXPECT_TRUE(At(PageType::shop, "grid_bg_trail").activeSelf());
    // The half-scale trail stands between two full-size ones, so the preview must also return from
    // 0.5 to 1.
    const struct {
        int id;
        const char* variant;
        float scale;
    } cases[] = {{4, "trail_leaf", 1.0f}, {6, "trail_rainbow", 0.5f}, {1, "trail_white", 1.0f}};
    for (const auto& c : cases) {
        Click(PageType::shop, "grid_bg_trail/grid/" + std::to_string(c.id));
        EXPECT_EQ(save()._trailId, c.id);
        EXPECT_TRUE(TrailShown(c.variant)) << c.variant;
        EXPECT_EQ(Preview().sprite()->key, "icons/trail" + std::to_string(c.id));
        EXPECT_EQ(Preview().transform().localScale(), platform::Vector3(c.scale, c.scale, c.scale)) << c.id;
        EXPECT_NEAR(Preview().transform().localEulerAngles().z, 0.0f, 1e-3f);
    }
}

TEST_F(Shop_WindowTest, ARandomUnlockCosts10000AndNeedsAllOfIt) {
    // The purchase comes first and the refusal second, one coin short. Event counts add up over
    // both rounds, which is why the refused round still expects one "buy_weapon".
    const struct {
        int money;
        bool bought;
    } cases[] = {{10000, true}, {9999, false}};
    for (const auto& c : cases) {
        save()._money = c.money;
        // The first round adds a sword and equips it, so both fields are set back for the second.
        save().weaponUnLockId = {1};
        save()._swordId = 1;
        OpenShop();
        Click(PageType::shop, "grid_bg_sword/anyone_btn");
        if (c.bought) {
            ASSERT_EQ(save().weaponUnLockId.size(), 2u);
            // The pick is random, but a new unlock is appended, so the last entry tells which
            // sword it was.
            const int id = save().weaponUnLockId.back();
            EXPECT_EQ(save()._money, 0);
            EXPECT_EQ(save()._swordId, id) << "equipped at once";
            EXPECT_EQ(Weapon().name(), "sword" + std::to_string(id) + "(Clone)");
            EXPECT_TRUE(Item("grid_bg_sword", id).isOn());
            EXPECT_TRUE(Item("grid_bg_sword", id).interactable());
            EXPECT_EQ(ItemIcon("grid_bg_sword", id).color(), platform::Color::White());
            EXPECT_EQ(TextAt(PageType::shop, "coin/Text"), "0");
            EXPECT_EQ(MainCoins(), "0") << "refresh_main_coin reached the main window";
            EXPECT_EQ(EventsSent("buy_weapon"), 1);
            EXPECT_FALSE(At(PageType::shop, "tip").activeSelf());
        } else {
            EXPECT_EQ(save()._money, 9999);
            EXPECT_EQ(save().weaponUnLockId, std::vector<int32_t>{1});
            EXPECT_TRUE(At(PageType::shop, "tip").activeSelf());
            // 1.9 s and then 0.2 s more bracket the notice's two seconds: still up at 1.9, gone by
            // 2.1.
            engine().RunFor(1.9f);
            EXPECT_TRUE(At(PageType::shop, "tip").activeSelf());
            engine().RunFor(0.2f);
            EXPECT_FALSE(At(PageType::shop, "tip").activeSelf()) << "the notice stays up for 2 seconds";
            EXPECT_EQ(EventsSent("buy_weapon"), 1) << "no event for a refused purchase";
        }
        // The next round must open a new shop, built from that round's save.
        Click(PageType::shop, "close_btn");
    }
}

TEST_F(Shop_WindowTest, ARandomTrailIsUnlockedAndEquipped) {
    save()._money = 25000;
    OpenShop();
    ShowTrails();
    Click(PageType::shop, "grid_bg_trail/anyone_btn");
    ASSERT_EQ(save().trailUnLockId.size(), 2u);
    const int id = save().trailUnLockId.back();
    // Trail 1 is already owned, so the draw must come from the locked ones.
    EXPECT_NE(id, 1);
    EXPECT_EQ(save()._trailId, id);
    EXPECT_EQ(save()._money, 15000);
    EXPECT_EQ(EventsSent("buy_trail"), 1);
    EXPECT_EQ(EventsSent("buy_weapon"), 0);
    EXPECT_EQ(Preview().sprite()->key, "icons/trail" + std::to_string(id));
}

TEST_F(Shop_WindowTest, WithEverySwordUnlockedTheBuyButtonDoesNothing) {
    // Twice the price, so the button's silence cannot come from a lack of money.
    save()._money = 20000;
    save().weaponUnLockId = {1, 2, 3, 4, 5, 6};
    OpenShop();
    Click(PageType::shop, "grid_bg_sword/anyone_btn");
    EXPECT_EQ(save()._money, 20000);
    EXPECT_EQ(save().weaponUnLockId.size(), 6u);
    EXPECT_FALSE(At(PageType::shop, "tip").activeSelf());
    EXPECT_EQ(EventsSent("buy_weapon"), 0);
}

TEST_F(Shop_WindowTest, AVideoGrants5000Coins) {
    save()._money = 120;
    OpenShop();
    ads().rewardedReady = true;
    Click(PageType::shop, "grid_bg_sword/add_money_btn");
    EXPECT_EQ(ads().rewardedScenes, std::vector<std::string>{"SampleScene"});
    // The event is sent with the click, while the balance stays at 120 until the video has ended.
    EXPECT_EQ(EventsSent("buy_gold"), 1);
    EXPECT_EQ(save()._money, 120);
    EndVideo();
    EXPECT_EQ(save()._money, 5120);
    EXPECT_EQ(TextAt(PageType::shop, "coin/Text"), "5120");
    EXPECT_EQ(MainCoins(), "5120");
}

TEST_F(Shop_WindowTest, AVideoEndingAfterTheShopClosedStillPays) {
    OpenShop();
    ads().rewardedReady = true;
    Click(PageType::shop, "grid_bg_sword/add_money_btn");
    // Closing destroys the window while the video is still running, so the payment must not depend
    // on the shop's objects.
    Click(PageType::shop, "close_btn");
    // Clears what was logged so far, so that the error count below covers the payment alone.
    platform::Debug::ClearCapture();
    EndVideo();
    EXPECT_EQ(save()._money, 5000);
    EXPECT_EQ(MainCoins(), "5000");
    EXPECT_EQ(platform::Debug::ErrorCount(), 0);
}

TEST_F(Shop_WindowTest, WithoutAReadyVideoNothingIsGrantedButTheEventIsSent) {
    OpenShop();
    ShowTrails();
    Click(PageType::shop, "grid_bg_trail/add_money_btn");
    EXPECT_TRUE(ads().rewardedScenes.empty());
    // The event records the request and not the grant, so it goes out even though no video was
    // shown.
    EXPECT_EQ(EventsSent("buy_gold"), 1);
    EXPECT_EQ(save()._money, 0);
}

TEST_F(Shop_WindowTest, CloseDestroysTheShopAndADragStartsTheRunAgain) {
    // The Ref notices when the page object is destroyed, which a plain reference could not tell.
    platform::Ref<GameObject> shop(&OpenShop());
    Click(PageType::shop, "close_btn");
    EXPECT_FALSE(shop.alive());
    EXPECT_EQ(Page(PageType::shop), nullptr);
    EXPECT_TRUE(refs().canStart);
    Drag({540, 900}, {0, 80});
    EXPECT_EQ(gm().gameState, GameState::running);
}

TEST_F(Shop_WindowTest, ALockedItemShowsItsIconsSilhouetteUnderAPadlockUntilItIsBought) {
    save().weaponUnLockId = {1, 3};
    save().trailUnLockId = {1, 6};
    // Exactly the price of one unlock, for the purchase at the end.
    save()._money = 10000;
    OpenShop();
    for (const char* grid : {"grid_bg_sword", "grid_bg_trail"}) {
        // Binds to the save's own list without copying it; the grid's name decides which of the
        // two applies.
        const std::vector<int32_t>& unlocked =
            std::string(grid) == "grid_bg_sword" ? save().weaponUnLockId : save().trailUnLockId;
        for (int id = 1; id <= 6; ++id) {
            const bool open = std::find(unlocked.begin(), unlocked.end(), id) != unlocked.end();
            const std::string item = std::string(grid) + "/grid/" + std::to_string(id);
            const platform::Image& icon = ItemIcon(grid, id);
            EXPECT_EQ(icon.color(), open ? platform::Color::White() : platform::Color::Black()) << item;
            EXPECT_EQ(At(PageType::shop, item + "/lock").activeSelf(), !open) << item;
            // The black tint leaves the item's shape, not a square: the icon stands on a clear
            // background and covers a fair part of its tile.
            ASSERT_NE(icon.sprite(), nullptr) << item;
            const Picture& picture = IconPicture(icon);
            const int covered = CoveredPixels(picture);
            // Index 3 is the alpha of the first pixel, which lies in a corner of the picture.
            EXPECT_EQ(picture.pixels[3], 0) << item << ": a clear corner";
            // In a picture of 120 by 120 the shape must cover more than 1200 and fewer than 7200
            // of the 14400 pixels. A filled square would fail the upper bound, an almost empty
            // tile the lower.
            EXPECT_GT(covered, picture.width * picture.height / 12) << item;
            EXPECT_LT(covered, picture.width * picture.height / 2) << item;
        }
    }
    Click(PageType::shop, "grid_bg_sword/anyone_btn");
    ASSERT_EQ(save().weaponUnLockId.size(), 3u);
    const std::string bought = "grid_bg_sword/grid/" + std::to_string(save().weaponUnLockId.back());
    EXPECT_FALSE(At(PageType::shop, bought + "/lock").activeSelf()) << "the padlock goes with the purchase";
}

TEST_F(Shop_WindowTest, EachTrailsIconShowsTheColoursItsRibbonHasInPlay) {
    save().trailUnLockId = {1, 2, 3, 4, 5, 6};
    OpenShop();
    ShowTrails();
    const TrailDataMgr& trails = TrailDataMgr::instance();
    // Relies on the trail ids running from 1 without gaps, as GetDataById is dereferenced for each
    // of them.
    for (int id = 1; id <= static_cast<int>(trails.idDataDic.size()); ++id) {
        Click(PageType::shop, "grid_bg_trail/grid/" + std::to_string(id));
        const std::string& variant = trails.GetDataById(id)->Name();
        // Looked up after the click, since choosing an item may replace the weapon and its trails
        // with it.
        const platform::Transform* tip = Weapon().transform().Find(variant + "/tip");
        ASSERT_NE(tip, nullptr) << variant;
        const auto* ribbon = tip->gameObject().GetComponent<platform::TrailRenderer>();
        ASSERT_NE(ribbon, nullptr) << variant;
        const Picture& icon = IconPicture(ItemIcon("grid_bg_trail", id));
        // Along the first half of the ribbon, where it is wide and strong, the icon shows the
        // colour the ribbon has there in play.
        for (float f : {0.05f, 0.25f, 0.45f}) {
            // The ribbon's colour at a point is the blend from start to end colour multiplied by
            // the gradient there. At 0.25 that is a quarter of the way along both.
            const platform::Color inPlay = platform::Color::Lerp(ribbon->startColor, ribbon->endColor, f) *
                                           ribbon->GradientAt(f);
            EXPECT_TRUE(ShowsColour(icon, inPlay)) << variant << " at " << f << " shows " << inPlay.ToHex();
        }
    }
    const auto* rainbow =
        Weapon().transform().Find("trail_rainbow/tip")->gameObject().GetComponent<platform::TrailRenderer>();
    // Without several gradient stops the comparison above could pass for a rainbow of a single
    // colour.
    EXPECT_GE(rainbow->colorGradient.size(), 5u) << "the rainbow runs through several colours in play";
}
