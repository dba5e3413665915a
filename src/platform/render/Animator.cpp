/*
 * Plays short clips by laying a combined offset over the object's local pose. SetTrigger adds or
 * restarts running entries; Step ages them, combines their offsets and writes rest pose plus
 * offset to the transform. The state keeps both the rest pose and the pose last written, so that
 * the next Step can tell its own output from a value set by other code.
 */
#include "platform/render/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace platform {

namespace {

Vector3 DefaultAxis(Animator::Kind kind) {
    switch (kind) {
        case Animator::Kind::Swing:
        case Animator::Kind::Windup: return Vector3::Right();
        case Animator::Kind::Punch: return Vector3::Forward();
        default: return Vector3::Up();
    }
}

Vector3 AbsComponents(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

}  // namespace

void Animator::SetTrigger(const std::string& name) {
    for (size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].trigger != name) continue;
        // A clip has at most one running entry, so a repeated trigger rewinds it instead of
        // stacking a second offset.
        auto it = std::find_if(state_.running.begin(), state_.running.end(), [i](const Running& r) { return r.clip == i; });
        if (it != state_.running.end())
            it->elapsed = 0.0f;
        else
            state_.running.push_back({i, 0.0f});
    }
}

bool Animator::IsPlaying(const std::string& trigger) const {
    for (const Running& r : state_.running)
        if (r.clip < clips.size() && clips[r.clip].trigger == trigger) return true;
    return false;
}

bool Animator::ParseKind(const std::string& name, Kind& out) {
    static const std::pair<const char*, Kind> kinds[] = {
        {"bob", Kind::Bob}, {"swing", Kind::Swing}, {"squash", Kind::Squash}, {"spin", Kind::Spin}, {"punch", Kind::Punch}, {"windup", Kind::Windup}};
    for (const auto& k : kinds)
        if (name == k.first) {
            out = k.second;
            return true;
        }
    return false;
}

const char* Animator::KindName(Kind kind) {
    switch (kind) {
        case Kind::Bob: return "bob";
        case Kind::Swing: return "swing";
        case Kind::Squash: return "squash";
        case Kind::Spin: return "spin";
        case Kind::Punch: return "punch";
        case Kind::Windup: return "windup";
    }
    return "bob";
}

void Animator::StopAll() {
    state_.running.clear();
    // With nothing running, this step writes the bare rest pose back to the transform.
    Step(0.0f);
}

void Animator::OnDisable() { StopAll(); }

void Animator::OnLateFrame() {
    if (state_.running.empty() && !state_.applied) return;
    Step(Time::deltaTime());
}

void Animator::Step(float dt) {
    Transform& t = transform();
    State& s = state_;
    // The rest pose: what it was last frame, unless someone else has written that part of the
    // pose since (then what they wrote is the rest).
    Vector3 restPosition = t.localPosition();
    Quaternion restRotation = t.localRotation();
    Vector3 restScale = t.localScale();
    if (s.applied) {
        // Each part is compared by itself, so a tween that moves the object does not disturb the
        // stored rest rotation or scale. Without this swap last frame's offset would become part
        // of the rest and build up.
        if (restPosition == s.writtenPosition) restPosition = s.restPosition;
        if (restRotation == s.writtenRotation) restRotation = s.restRotation;
        if (restScale == s.writtenScale) restScale = s.restScale;
    }

    Vector3 position;
    Quaternion rotation = Quaternion::Identity();
    Vector3 scale{1.0f, 1.0f, 1.0f};
    for (size_t i = 0; i < s.running.size();) {
        Running& r = s.running[i];
        r.elapsed += dt;
        // The index test covers a clip list that shrank while a clip ran. A duration of zero or
        // less also ends here, before the division by it below.
        if (r.clip >= clips.size() || r.elapsed >= clips[r.clip].duration) {
            s.running.erase(s.running.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const Clip& c = clips[r.clip];
        float p = Mathf::Clamp01(r.elapsed / c.duration);
        float hump = std::sin(Mathf::PI * p);
        Vector3 axis = Vector3::Normalize(c.axis);
        if (axis == Vector3::Zero()) axis = DefaultAxis(c.kind);
        switch (c.kind) {
            case Kind::Bob: position += restRotation * axis * (c.amplitude * hump); break;
            case Kind::Punch:
                // Three half-waves under a falling envelope: with amplitude 1 the offset is about
                // 0.83 at p = 1/6, -0.5 at p = 1/2 and 0 at p = 1.
                position += restRotation * axis * (c.amplitude * std::sin(3.0f * Mathf::PI * p) * (1.0f - p));
                break;
            case Kind::Swing: rotation = rotation * Quaternion::AngleAxis(c.amplitude * hump, axis); break;
            case Kind::Windup: {
                constexpr float kTurn = 0.7f;  // share of the clip spent turning away
                // Runs from 0 at the turning point to 1 at the end. At p = 0.85 it is 0.5, so w is
                // 1 - 0.25 = 0.75; both formulas give 1 at p = 0.7, so the motion has no jump.
                float back = (p - kTurn) / (1.0f - kTurn);
                float w = p < kTurn ? std::sin(0.5f * Mathf::PI * p / kTurn) : 1.0f - back * back;
                rotation = rotation * Quaternion::AngleAxis(c.amplitude * w, axis);
                break;
            }
            case Kind::Spin: {
                // A whole number of turns makes the clip end at the rest rotation; an amplitude of
                // 0.4 rounds to 0 and is raised to 1.
                float turns = std::max(1.0f, std::round(c.amplitude));
                float eased = p * p * (3.0f - 2.0f * p);
                rotation = rotation * Quaternion::AngleAxis(360.0f * turns * eased, axis);
                break;
            }
            case Kind::Squash: {
                // The clamp keeps the squashed axis at a tenth of its size or more. Amplitude 0.4
                // on the up axis gives, at the peak, 0.6 in height and 1.2 in width.
                float a = Mathf::Clamp(c.amplitude, -0.9f, 0.9f) * hump;
                Vector3 along = AbsComponents(axis);
                Vector3 across = Vector3::One() - along;
                Vector3 m = Vector3::One() - along * a + across * (0.5f * a);
                scale = Vector3::Scale(scale, m);
                break;
            }
        }
        ++i;
    }

    s.restPosition = restPosition;
    s.restRotation = restRotation;
    s.restScale = restScale;
    s.writtenPosition = restPosition + position;
    s.writtenRotation = s.running.empty() ? restRotation : restRotation * rotation;
    s.writtenScale = Vector3::Scale(restScale, scale);
    t.SetLocalPosition(s.writtenPosition);
    t.SetLocalRotation(s.writtenRotation);
    t.SetLocalScale(s.writtenScale);
    // The step that drops the last clip has just written the rest pose, so OnLateFrame can skip
    // the object until a new trigger.
    s.applied = !s.running.empty();
}

}  // namespace platform
