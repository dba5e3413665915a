/*
 * Tells the template registry which gameplay component types content can name and which of their
 * fields it can set. Each property pairs a text with a pointer to a public member, so content
 * depends on the text, while the member can be renamed in code alone. A field that is not listed
 * keeps the default its class gives it.
 */
#include "gameplay/GameplayComponents.h"

#include "gameplay/BladeFlash.h"
#include "gameplay/CreatorTest.h"
#include "gameplay/CutFeedback.h"
#include "gameplay/Fruit.h"
#include "gameplay/FruitBorner.h"
#include "gameplay/FruitBreaker.h"
#include "gameplay/FruitSliceable.h"
#include "gameplay/GiftCollider.h"
#include "gameplay/GiftBurstFeedback.h"
#include "gameplay/GiftFruit.h"
#include "gameplay/GiftHitFeedback.h"
#include "gameplay/Player.h"
#include "gameplay/SlowTime.h"
#include "gameplay/Sword.h"
#include "gameplay/SwordController.h"
#include "gameplay/Test.h"
#include "gameplay/TimeCollider.h"
#include "platform/content/ComponentRegistry.h"

void RegisterGameplayComponents(platform::ComponentRegistry& registry) {
    registry.Register<Player>()
        .Property("visualPanelSize", &Player::visualPanelSize)
        .Property("visualPanelDis", &Player::visualPanelDis);
    // A canSlice set by content lasts only until OnStart, which lowers it and starts the 0.3 s
    // grace period.
    registry.Register<Fruit>()
        .Property("targetTransform", &Fruit::targetTransform)
        .Property("canSlice", &Fruit::canSlice);
    // A new FruitType value needs its own pair here before content can name it.
    registry.Register<FruitSliceable>().Enum("fruitType", &FruitSliceable::fruitType,
                                             {{"full", FruitType::full}, {"huff", FruitType::huff}});
    // bornTransform has to be set, since the fruit is hung under it at the start; throwingArm may
    // stay empty, because it is tested before each use.
    registry.Register<FruitBorner>()
        .Property("bornTransform", &FruitBorner::bornTransform)
        .Property("throwingArm", &FruitBorner::throwingArm);
    registry.Register<FruitBreaker>();
    registry.Register<GiftFruit>();
    registry.Register<GiftCollider>();
    registry.Register<SlowTime>().Property("timeScale", &SlowTime::timeScale);
    registry.Register<Sword>();
    registry.Register<SwordController>();
    registry.Register<TimeCollider>();
    registry.Register<Test>();
    // The caption's number is no property: it is built from FruitSliceable::coinsPerCut, so it
    // follows what a cut pays.
    registry.Register<CutFeedback>()
        .Property("kick", &CutFeedback::kick)
        .Property("coins", &CutFeedback::coins)
        .Property("captionColor", &CutFeedback::captionColor);
    registry.Register<BladeFlash>().Property("duration", &BladeFlash::duration).Property("color", &BladeFlash::color);
    registry.Register<GiftHitFeedback>()
        .Property("squash", &GiftHitFeedback::squash)
        .Property("coins", &GiftHitFeedback::coins)
        .Property("captionColor", &GiftHitFeedback::captionColor);
    registry.Register<GiftBurstFeedback>()
        .Property("pieces", &GiftBurstFeedback::pieces)
        .Property("coins", &GiftBurstFeedback::coins)
        .Property("skinColor", &GiftBurstFeedback::skinColor)
        .Property("fleshColor", &GiftBurstFeedback::fleshColor);
    registry.Register<CreatorTest>().Property("root", &CreatorTest::root).Property("group", &CreatorTest::group);
}
