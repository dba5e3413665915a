#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Button.h"
#include "ui/ButtonTip.h"

/// A button that offers a rewarded video (revive, x3 coins, +5000) shows whether one is ready:
/// while none is, the button and what it carries are dimmed, and a press says "No video right
/// now" in the button's tip. The press still reaches the window's own handler, which asks the
/// ad wrapper as before. Windows add it to their video buttons; the button needs a "tip" child
/// (ButtonTip).
class VideoButton : public platform::Component {
    PLATFORM_COMPONENT(VideoButton)

public:
    /// The notice of a press while no video is ready.
    static constexpr const char* kNoVideoText = "No video right now";

    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;

    /// True while the button shows that no video is ready.
    bool dimmed() const { return dimmed_; }

private:
    void Follow();
    void Apply(bool dim);

    platform::Ref<platform::Button> button_;
    platform::Ref<ButtonTip> tip_;
    bool dimmed_ = false;
};
