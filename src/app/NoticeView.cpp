/*
 * Builds a coloured band with a text label in it, and shows or hides the notice by switching the
 * band on and off. The view's own object is not switched, and OnFrame polls the save state from
 * there.
 */
#include "app/NoticeView.h"

#include "core/GameData.h"
#include "platform/render/Color.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using platform::Color;
using platform::GameObject;
using platform::RectTransform;
using platform::Vector2;

NoticeView& NoticeView::Require() {
    if (NoticeView* view = GameObject::FindObjectOfType<NoticeView>()) return *view;
    GameObject* go = GameObject::Create("Notice");
    go->SetDontDestroyOnLoad();
    return *go->AddComponent<NoticeView>();
}

void NoticeView::OnCreate() {
    GameObject& root = gameObject();
    // The object may already carry a RectTransform, so one is added only when it is missing.
    if (!root.GetComponent<RectTransform>()) root.AddComponent<RectTransform>();
    root.AddComponent<platform::Canvas>()->SetSortingOrder(kSortingOrder);

    GameObject* band = GameObject::Create("band");
    band->transform().SetParent(&root.transform(), false);
    auto* rt = band->AddComponent<RectTransform>();
    rt->SetAnchors({0.0f, 0.75f}, {1.0f, 0.95f});
    rt->SetSizeDelta(Vector2{-40.0f, 0.0f});
    auto* image = band->AddComponent<platform::Image>();
    image->SetColor(Color::FromHex("#7A1020"));
    image->SetRaycastTarget(false);

    GameObject* label = GameObject::Create("text");
    label->transform().SetParent(&band->transform(), false);
    auto* labelRt = label->AddComponent<RectTransform>();
    labelRt->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    labelRt->SetSizeDelta(Vector2{-40.0f, -20.0f});
    platform::Text* text = label->AddComponent<platform::Text>();
    text->SetFontSize(40);
    text->SetColor(Color(1, 1, 1));
    text->SetWrap(true);
    text->SetAlignment(platform::TextAnchor::MiddleCenter);
    text->SetRaycastTarget(false);
    text_ = text;
    // The band starts hidden and stays so until Show is given a text that is not empty.
    band->SetActive(false);
}

void NoticeView::Show(const std::string& text) {
    shown_ = text;
    // Without a label the text is still remembered, and shown() reports it.
    if (!text_) return;
    text_->SetText(text);
    // The label's parent is the band, so an empty text hides the background together with the
    // words.
    text_->gameObject().transform().parent()->gameObject().SetActive(!text.empty());
}

void NoticeView::OnFrame() {
    // Nothing here clears the flag, so a failure that lasts is reported once and does not
    // overwrite later notices on every frame.
    if (saveReported_ || !GameData::Instance().saveFailed()) return;
    saveReported_ = true;
    Show("Your progress could not be saved: " + GameData::Instance().saveError());
}
