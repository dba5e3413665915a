/*
 * Turns linear progress into eased progress with closed formulas, and converts eases to and from
 * names through one table. It keeps no state.
 */
#include "platform/tween/Ease.h"

#include <cmath>

#include "platform/math/Mathf.h"

namespace platform {

namespace {

struct EaseEntry {
    Ease ease;
    const char* name;
};

// Both name lookups scan this table, so a new ease needs a row here as well as a case in
// EvaluateEase.
constexpr EaseEntry kEases[] = {
    {Ease::Linear, "Linear"},     {Ease::InQuad, "InQuad"},   {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"}, {Ease::InCubic, "InCubic"}, {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"}, {Ease::InSine, "InSine"}, {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"}, {Ease::OutBack, "OutBack"},
};

constexpr float kBackOvershoot = 1.70158f;

}  // namespace

float EvaluateEase(Ease ease, float t) {
    // The ends return exact constants, which sin and cos of a rounded pi could miss slightly; t
    // outside the range is clamped here too.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.0f - t);
        // Two parabolas meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            float u = 1.0f - t;
            return 1.0f - 4.0f * u * u * u;
        }
        case Ease::InSine: return 1.0f - std::cos(t * Mathf::PI * 0.5f);
        case Ease::OutSine: return std::sin(t * Mathf::PI * 0.5f);
        case Ease::InOutSine: return 0.5f * (1.0f - std::cos(t * Mathf::PI));
        case Ease::OutBack: {
            float u = t - 1.0f;
            // u runs from -1 to 0; halfway, u = -0.5 already gives about 1.088.
            return 1.0f + (kBackOvershoot + 1.0f) * u * u * u + kBackOvershoot * u * u;
        }
    }
    return t;
}

const char* EaseName(Ease ease) {
    for (const EaseEntry& e : kEases)
        if (e.ease == ease) return e.name;
    return "Linear";
}

bool ParseEase(const std::string& name, Ease& out) {
    for (const EaseEntry& e : kEases) {
        if (name == e.name) {
            out = e.ease;
            return true;
        }
    }
    return false;
}

}  // namespace platform
