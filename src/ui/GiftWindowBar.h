#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

/// The gift's hitting window on screen: a bar under the heads-up display's top row, below a
/// "SLICE IT!" caption, that runs down from full to empty over the window's seconds and turns
/// from green to red as it goes (the gift fills the picture, so the bar keeps to the top).
/// Whoever opens the window opens the bar and closes it: when the window closes, and when the
/// opener is switched off or destroyed first. Real time. It builds its own parts under its
/// object (a full-screen object under the Canvas) and stays hidden while no window is open.
class GiftWindowBar : public platform::Component {
    PLATFORM_COMPONENT(GiftWindowBar)

public:
    /// The bar of the current scene, or null.
    static GiftWindowBar* Find();
    /// Shows the bar full, running down over `seconds` of real time.
    void Open(float seconds);
    /// Hides the bar.
    void Close();

    /// True while the bar shows.
    bool shown() const { return shown_; }
    /// The part of the window left, 1 (just opened) to 0.
    float left() const;

    void OnCreate() override;
    void OnFrame() override;

private:
    platform::Ref<platform::RectTransform> panel_;
    platform::Ref<platform::Image> fill_;
    float seconds_ = 1.0f;
    double openedAt_ = 0.0;
    bool shown_ = false;
};
