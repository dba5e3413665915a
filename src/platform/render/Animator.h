#pragma once

#include <string>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

namespace platform {

/// Short procedural clips started by named triggers, for small motions such as an enemy's
/// "eat" (a bob or a squash) and "throw" (a forward swing).
///
/// A clip moves the object's local pose by an offset that starts at nothing, grows and falls
/// back to nothing at its end, so the object always returns to its rest pose. Clips started
/// together add up. The rest pose is whatever the pose is without the offset: if something
/// else (a tween, the game) sets the local position, rotation or scale while a clip runs, the
/// new value becomes the rest of that part. Clips run in scaled time in the late frame step.
class Animator final : public Component {
    PLATFORM_COMPONENT(Animator)

public:
    /// What a clip does; `amplitude` and `axis` (in the object's own space) mean:
    enum class Kind {
        /// Moves along `axis` (default up) by up to `amplitude` units and back.
        Bob,
        /// Turns about `axis` (default right, a forward tip) by up to `amplitude` degrees and back.
        Swing,
        /// Shrinks along `axis` (default up) by the fraction `amplitude` (at most 0.9) while
        /// widening across it by half that, and back.
        Squash,
        /// Turns about `axis` (default up) by `amplitude` whole turns (at least one), easing in
        /// and out.
        Spin,
        /// Shakes along `axis` (default forward) by up to `amplitude` units, dying away.
        Punch,
        /// Turns about `axis` (default right) by up to `amplitude` degrees, slowing into the turn
        /// over the first 70% of the clip and snapping back, faster and faster, in the rest: the
        /// wind-up of a throw, which ends at rest.
        Windup,
    };

    /// One clip as a template defines it.
    struct Clip {
        /// The trigger that starts it.
        std::string trigger;
        Kind kind = Kind::Bob;
        /// Seconds.
        float duration = 0.4f;
        float amplitude = 0.2f;
        /// Zero picks the kind's default axis.
        Vector3 axis;
    };

    /// The clips this animator can play.
    std::vector<Clip> clips;

    /// Starts (or restarts) every clip whose trigger is `name`; an unknown name does nothing.
    void SetTrigger(const std::string& name);
    /// Stops every clip and puts the object back at its rest pose.
    void StopAll();
    /// True while any clip runs.
    bool isPlaying() const { return !state_.running.empty(); }
    /// True while a clip of this trigger runs.
    bool IsPlaying(const std::string& trigger) const;

    /// The kind named "bob", "swing", "squash", "spin", "punch" or "windup"; false for any other
    /// name.
    static bool ParseKind(const std::string& name, Kind& out);
    /// The name of a kind.
    static const char* KindName(Kind kind);

    void OnDisable() override;
    void OnLateFrame() override;

private:
    struct Running {
        size_t clip = 0;
        float elapsed = 0.0f;
    };
    // What a copy does not take: no clip runs and no offset is applied.
    struct State {
        std::vector<Running> running;
        bool applied = false;
        Vector3 restPosition;
        Quaternion restRotation = Quaternion::Identity();
        Vector3 restScale{1.0f, 1.0f, 1.0f};
        Vector3 writtenPosition;
        Quaternion writtenRotation = Quaternion::Identity();
        Vector3 writtenScale{1.0f, 1.0f, 1.0f};

        State() = default;
        State(const State&) {}
        State& operator=(const State&) = delete;
    };

    void Step(float dt);

    State state_;
};

}  // namespace platform
