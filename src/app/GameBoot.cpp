#include "app/GameBoot.h"

#include "app/GameComponents.h"
#include "core/Launcher.h"
#include "gameplay/CameraKick.h"
#include "gameplay/PhysicsLayers.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/ContentStore.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Guard.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "ui/AdPlaceholderView.h"
#include "ui/CoinFlight.h"
#include "ui/CoinTick.h"
#include "ui/GiftWindowBar.h"
#include "ui/PopupLayer.h"
#include "ui/SlowMotionCue.h"

using platform::GameObject;

void GameBoot::NameTheGame() { platform::Application::SetName("Orchard Blade", "orchard-blade"); }

void GameBoot::BuildStartScene() {
    RegisterGameComponents(platform::ComponentRegistry::Instance());
    PhysicsLayers::SetUp(platform::Engine::Current().GetSystem<platform::PhysicsWorld>());
    GameObject* camera = GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<platform::Camera>();
    camera->AddComponent<platform::AudioSource>();
    camera->AddComponent<CameraKick>();

    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<platform::RectTransform>();
    canvas->AddComponent<platform::Canvas>();

    // Slow motion's vignette: the Canvas's first child, so the HUD and every window draw above it.
    platform::RectTransform& cue = platform::RectTransform::Create(canvas->transform(), "SlowMotionCue", {0, 0}, {1, 1}, {}, {});
    auto* vignette = cue.gameObject().AddComponent<platform::Image>();
    vignette->SetColor(platform::Color::FromHex("#1B2F7A00"));
    vignette->SetRaycastTarget(false);
    platform::RunGuarded([vignette] { vignette->SetSprite(platform::ContentStore::Current().LoadSprite("ui/vignette")); });
    cue.gameObject().AddComponent<SlowMotionCue>();

    // The cut and gift feedback on screen: over the HUD, under the windows opened later (the
    // coins move themselves above the windows while they fly).
    platform::RectTransform& popups = platform::RectTransform::Create(canvas->transform(), "Popups", {0, 0}, {1, 1}, {}, {});
    popups.gameObject().AddComponent<PopupLayer>();
    popups.gameObject().AddComponent<GiftWindowBar>();
    platform::RectTransform& coins = platform::RectTransform::Create(canvas->transform(), "CoinFlight", {0, 0}, {1, 1}, {}, {});
    coins.gameObject().AddComponent<CoinFlight>();
    coins.gameObject().AddComponent<CoinTick>();

    GameObject::Create("Launcher")->AddComponent<Launcher>();

    // The local ad network's adverts are drawn on screen only where there is a screen.
    if (!platform::Application::isHeadless()) GameObject::Create("AdPlaceholder")->AddComponent<AdPlaceholderView>();
}
