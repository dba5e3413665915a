/*
 * Lists the component types that content can name and, through pairs of text name and member
 * pointer, the fields content can fill. The strings stand apart from the C++ names, so renaming a
 * member does not rename its property.
 */
#include "core/GameComponents.h"

#include "gameplay/Player.h"
#include "level/BezierMove.h"
#include "level/Rotate.h"
#include "level/rot.h"
#include "platform/content/ComponentRegistry.h"
#include "ui/TabToggle.h"

void RegisterGameComponents(platform::ComponentRegistry& registry) {
    registry.Register<Player>()
        .Property("visualPanelSize", &Player::visualPanelSize)
        .Property("visualPanelDis", &Player::visualPanelDis);
    registry.Register<Rotate>();
    registry.Register<rot>().Property("min", &rot::min).Property("max", &rot::max).Property("upSpeed", &rot::upSpeed);
    registry.Register<BezierMove>().Property("speed", &BezierMove::speed).Property("End", &BezierMove::End);
    registry.Register<TabToggle>().Property("target", &TabToggle::target);
}
