#include "app/GameBoot.h"

#include "app/GameComponents.h"
#include "core/Launcher.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "ui/AdPlaceholderView.h"

using platform::GameObject;

void GameBoot::NameTheGame() { platform::Application::SetName("Orchard Blade", "orchard-blade"); }

void GameBoot::BuildStartScene() {
    RegisterGameComponents(platform::ComponentRegistry::Instance());
    GameObject* camera = GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<platform::Camera>();
    camera->AddComponent<platform::AudioSource>();

    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<platform::RectTransform>();
    canvas->AddComponent<platform::Canvas>();

    GameObject::Create("Launcher")->AddComponent<Launcher>();

    // The local ad network's adverts are drawn on screen only where there is a screen.
    if (!platform::Application::isHeadless()) GameObject::Create("AdPlaceholder")->AddComponent<AdPlaceholderView>();
}
