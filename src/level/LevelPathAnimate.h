#pragma once

#include <cstdint>
#include <vector>

#include "level/ActionType.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

/// Carries the player along the course from path point to path point by a chain of move and
/// jump tweens on the player's own transform (so pausing, resuming or killing that transform's
/// tweens halts, resumes or ends the run), and turns the player a little toward the next point
/// every frame.
class LevelPathAnimate : public platform::Component {
    PLATFORM_COMPONENT(LevelPathAnimate)

public:
    /// Position in the points of the point the current hop travels to.
    int32_t index = 0;

    /// Stores the path points in travel order.
    void SetPoints(std::vector<platform::Ref<platform::Transform>> points);
    /// Starts the traversal from the first point; does nothing without points.
    void StartAnimate();
    /// Starts the hop to points[index] and returns at once.
    void Cross();

    void OnFrame() override;

    /// How the next hop travels (for tests).
    ActionType nextAction() const { return actionType; }
    /// Where the player turns to; zero when there is none.
    const platform::Vector3& lookAt() const { return lookTarget; }

private:
    void OnHopDone();

    std::vector<platform::Ref<platform::Transform>> points;
    bool hasPoints_ = false;
    ActionType actionType = ActionType::move;
    platform::Vector3 lookTarget;
};
