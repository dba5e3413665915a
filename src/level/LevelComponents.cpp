/*
 * Binds component types and the fields content may set to the registry; the property strings are
 * the names content uses, so renaming one breaks its templates.
 */
#include "level/LevelComponents.h"

#include "level/BezierMove.h"
#include "level/Rotate.h"
#include "level/rot.h"
#include "platform/content/ComponentRegistry.h"

void RegisterLevelComponents(platform::ComponentRegistry& registry) {
    registry.Register<Rotate>();
    registry.Register<rot>().Property("min", &rot::min).Property("max", &rot::max).Property("upSpeed", &rot::upSpeed);
    registry.Register<BezierMove>().Property("speed", &BezierMove::speed).Property("End", &BezierMove::End);
}
