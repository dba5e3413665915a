#pragma once

#include "platform/math/Vector4.h"
#include "platform/scene/Component.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace platform {

/// A tween set up in a template: it animates one property of its own object from `from` to `to`.
///
/// It plays when enabled (with `playOnEnable`), stops without completing when disabled, and
/// `Restart()` replays it from its beginning. Its tween's target is this component, so
/// `Tweens::Kill(animation)` reaches it and destroying it drops the tween. Colour and alpha need
/// a component on the same object that implements ColorTarget (the UI's Image and Text).
class TweenAnimation : public Component {
    PLATFORM_COMPONENT(TweenAnimation)

public:
    /// What the animation writes.
    enum class Kind : uint8_t {
        /// The local scale (x, y, z of from/to).
        LocalScale,
        /// The local position (x, y, z of from/to).
        LocalPosition,
        /// The colour of the object's ColorTarget (r, g, b, a = x, y, z, w of from/to).
        Color,
        /// Only the alpha of the object's ColorTarget (w of from/to).
        Alpha,
    };

    /// The animated property.
    Kind kind = Kind::LocalScale;
    /// Value at the beginning of each cycle.
    Vector4 from{0, 0, 0, 0};
    /// Value at the end of each cycle.
    Vector4 to{1, 1, 1, 1};
    /// Seconds one cycle lasts.
    float duration = 1.0f;
    /// Curve of each cycle.
    Ease ease = Ease::OutQuad;
    /// Cycles to play; -1 for ever.
    int loops = 1;
    /// How a new cycle begins.
    LoopType loopType = LoopType::Restart;
    /// Start playing from the beginning whenever the component becomes enabled.
    bool playOnEnable = true;
    /// Advance in real time instead of scaled time.
    bool useRealTime = false;

    /// Stops the running cycle, writes `from` and plays the animation again from its beginning.
    /// Throws MissingReferenceError for a colour kind on an object without a ColorTarget.
    void Restart();
    /// Stops the animation where it is.
    void Stop();
    /// True while its tween runs.
    bool isPlaying() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    // Writes the value at eased progress v of a cycle (0 = from, 1 = to).
    void ApplyAt(float v, Component* colorComponent);
    Component* FindColorTarget() const;
};

}  // namespace platform
