#pragma once

#include <string>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/TemplateContext.h"

namespace platform {

class GameObject;

/// Reads template files: JSON object trees of game objects with their components.
///
///     {"name": "player", "tag": "Player", "active": true, "layer": 0,
///      "transform": {"position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1]},
///      "components": [{"type": "Camera", "fieldOfView": 50}],
///      "children": [{"name": "swordPlace"}]}
///
/// Every key is optional (name "GameObject", tag "Untagged", active, the identity pose);
/// "rotation" is Euler angles in degrees. A component is {"type": <registered name>,
/// "enabled": bool, <property>: <value>...}. Unknown keys, types and properties are errors.
/// Parsing may run on any thread; building makes engine objects and runs on the main thread.
class TemplateLoader {
public:
    using Json = TemplateContext::Json;

    /// Parses template text; a syntax error throws ContentError "<file>:<line>:<column>: ...".
    static Json Parse(const std::string& text, const std::string& file);
    /// Builds the template as an asset tree (never runs hooks, only copied by Instantiate) and
    /// returns its root. Throws ContentError "<file>: <JSON pointer>: ..." at the first value that
    /// does not fit; nothing of the tree is left behind then.
    static GameObject* Build(const Json& document, const std::string& file,
                             const ComponentRegistry& registry = ComponentRegistry::Instance());
};

}  // namespace platform
