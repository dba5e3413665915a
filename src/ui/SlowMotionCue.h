#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Image.h"

/// Shows slow motion: the Image on the same object (a full-screen vignette) fades in while the
/// game's time scale is below 1 and fades out when time runs normally again. It only changes that
/// Image's alpha, in real time, so it reads the slow zone's time scale and never sets it.
class SlowMotionCue : public platform::Component {
    PLATFORM_COMPONENT(SlowMotionCue)

public:
    /// Alpha of the vignette at full strength.
    float strength = 0.55f;
    /// Real seconds to fade in and out.
    float fadeIn = 0.12f;
    float fadeOut = 0.35f;

    void OnCreate() override;
    void OnFrame() override;

    /// How far the cue has faded in, 0 (hidden) to 1.
    float level() const { return level_; }

private:
    platform::Ref<platform::Image> image_;
    float level_ = 0.0f;
};
