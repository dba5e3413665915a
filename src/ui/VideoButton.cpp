#include "ui/VideoButton.h"

#include "platform/render/Color.h"
#include "platform/ui/Graphic.h"
#include "services/OMSDK.h"
#include "ui/WindowLookup.h"

using platform::Color;

namespace {

// The dimmed look: the button and its icon and caption at under half strength.
const Color kDimmed{1.0f, 1.0f, 1.0f, 0.4f};

}  // namespace

void VideoButton::OnCreate() {
    button_ = &WindowLookup::Get<platform::Button>(transform(), "");
    tip_ = gameObject().GetComponent<ButtonTip>();
    if (!tip_) tip_ = gameObject().AddComponent<ButtonTip>();
    // The state the player saw: readiness is followed each frame, after the input phase, so a
    // press that has just started a video is not taken for one that found none.
    button_->onClick.AddListener([self = platform::Ref<VideoButton>(this)] {
        if (self && self->dimmed_ && self->tip_) self->tip_->Show(kNoVideoText);
    });
    Follow();
}

void VideoButton::OnEnable() { Follow(); }

void VideoButton::OnFrame() { Follow(); }

void VideoButton::Follow() {
    const bool dim = !OMSDK::Instance().isRewardedVideoReady();
    if (dim != dimmed_) Apply(dim);
}

void VideoButton::Apply(bool dim) {
    dimmed_ = dim;
    const Color tint = dim ? kDimmed : Color::White();
    button_->SetNormalColor(tint);
    for (platform::Transform* child : transform().children()) {
        if (child->name() == "tip") continue;
        for (platform::Graphic* g : child->gameObject().GetComponentsInChildren<platform::Graphic>(true)) g->SetTint(tint);
    }
}
