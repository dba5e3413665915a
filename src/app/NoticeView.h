#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Text.h"

/// A line of text over everything else in the window, for what the player must know and the
/// game cannot mend: the game could not start (content that does not load), or progress could
/// not be saved. It watches the save and shows a failure as soon as one happens.
class NoticeView : public platform::Component {
    PLATFORM_COMPONENT(NoticeView)

public:
    /// Draw order of the notice's canvas, above the pages and the advert placeholder.
    static constexpr int kSortingOrder = 200;

    /// The notice of the scene, created on first use.
    static NoticeView& Require();
    /// Shows `text` (replacing what was shown).
    void Show(const std::string& text);
    /// The text shown; empty while there is nothing to say.
    const std::string& shown() const { return shown_; }

    void OnCreate() override;
    void OnFrame() override;

private:
    platform::Ref<platform::Text> text_;
    std::string shown_;
    bool saveReported_ = false;
};
