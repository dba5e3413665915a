#pragma once

#include <string>

#include "platform/scene/GameObject.h"
#include "platform/scene/MissingReferenceError.h"
#include "platform/scene/Transform.h"

/// How the windows find the child objects their templates must carry: by exact slash paths
/// below the page's root. A miss throws MissingReferenceError naming the page, the path and, for
/// components, the type, so a template that breaks the contract says where.
class WindowLookup {
public:
    /// The transform at `path` below `root` ("" is `root` itself).
    static platform::Transform& Find(const platform::Transform& root, const std::string& path);

    /// The T on the object at `path` below `root`.
    template <typename T>
    static T& Get(const platform::Transform& root, const std::string& path) {
        platform::Transform& at = Find(root, path);
        T* component = at.gameObject().template GetComponent<T>();
        if (!component)
            throw platform::MissingReferenceError("'" + root.name() + "/" + path + "' has no " + T::StaticTypeName() +
                                                  ".");
        return *component;
    }

    /// Reads an item id from an object's name: a decimal integer and nothing else. Throws
    /// std::invalid_argument naming the object otherwise.
    static int ParseId(const std::string& name);
};
