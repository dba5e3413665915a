#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Text.h"

/// A short notice above a button ("No video right now", "Shared!"): the button's hidden child
/// "tip" with a Text on "tip/label", shown for a moment and then hidden again. A later notice
/// replaces the text and starts the moment anew.
class ButtonTip : public platform::Component {
    PLATFORM_COMPONENT(ButtonTip)

public:
    /// How long a notice stays up, in real seconds.
    static constexpr double kSeconds = 1.5;

    void OnCreate() override;
    void OnFrame() override;
    void OnDisable() override;

    /// Shows `text` above the button.
    void Show(const std::string& text);
    /// True while a notice shows.
    bool showing() const;
    /// The notice's text.
    std::string text() const;

private:
    platform::Ref<platform::Transform> tip_;
    platform::Ref<platform::Text> label_;
    double hideAt_ = 0.0;
};
