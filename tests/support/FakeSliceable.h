#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/slicing/AsyncSliceable.h"

/// An asynchronous sliceable under the test's control: it records every cut it is asked for and
/// answers only when the test calls Complete with pieces the test made.
class FakeSliceable : public platform::AsyncSliceable {
    PLATFORM_COMPONENT(FakeSliceable)

public:
    /// One recorded request.
    struct Call {
        platform::WorldSlicePlane plane;
        int32_t sliceId = 0;
        Callback callback;
    };

    /// Every request, oldest first.
    std::vector<Call> calls;

    FakeSliceable() = default;
    /// A copy (a piece made from a sliced object) starts with no requests of its own.
    FakeSliceable(const FakeSliceable& o) : platform::AsyncSliceable(o) {}

    void SliceAsync(const platform::WorldSlicePlane& plane, int32_t sliceId, Callback callback) override {
        calls.push_back({plane, sliceId, std::move(callback)});
    }

    /// Answers request `index` with the given pieces (either may be null).
    void Complete(size_t index, platform::GameObject* negative, platform::GameObject* positive) {
        platform::SlicedPieces pieces;
        pieces.negative = negative;
        pieces.positive = positive;
        Callback callback = calls.at(index).callback;  // the answer may record new requests
        callback(pieces);
    }
};

/// Puts a FakeSliceable in place of the object's real sliceable and returns it.
inline FakeSliceable* UseFakeSliceable(platform::GameObject& go) {
    if (auto* real = go.GetComponent<platform::AsyncSliceable>()) platform::Object::DestroyImmediate(real);
    return go.AddComponent<FakeSliceable>();
}
