#pragma once

#include <cstdint>

#include "gameplay/FruitType.h"
#include "platform/async/Task.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/slicing/AsyncSliceable.h"

/// Cuts its fruit in two when the sword touches it. The cut pays 30 coins and broadcasts
/// `add_money_after_slice` in the frame of the contact; one frame later the fruit drops out of
/// its flight, the cut effect and the slice sound play and the mesh is cut in two by a plane
/// with the sword's orientation through the middle of the fruit. A fruit is cut (and paid) once;
/// the two pieces become `huff`, fly apart and vanish 2 s later; they can be cut again once
/// their own 0.3 s grace period is over.
class FruitSliceable final : public platform::Component {
    PLATFORM_COMPONENT(FruitSliceable)

public:
    /// Coins a cut pays.
    static constexpr int32_t coinsPerCut = 30;

    /// `full` for a whole fruit, `huff` for a piece of a cut.
    FruitType fruitType = FruitType::full;

    /// Finds the asynchronous sliceable on this object or its nearest ancestor that has one.
    void OnStart() override;
    /// A sword contact on a cuttable fruit starts a cut.
    void OnTriggerEnter(platform::Collider& other) override;

    /// The sliceable the cut goes to, or null (for tests).
    platform::AsyncSliceable* sliceable() const { return _sliceableAsync.get(); }

private:
    platform::Task Slice(platform::Ref<platform::Collider> other);
    static platform::AsyncSliceable::Callback CutCallback(platform::Ref<platform::Collider> sword, bool whole);
    static void ReportCut(int pieces, bool whole);
    static void LaunchPiece(platform::GameObject& piece, const platform::Ref<platform::Collider>& sword, float side);

    platform::Vector3 Middle() const;

    platform::Ref<platform::AsyncSliceable> _sliceableAsync;
};
