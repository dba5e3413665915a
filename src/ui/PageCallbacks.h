#pragma once

#include <functional>

#include "platform/async/ValueTask.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

/// The opener of one page: loads and builds the page under `trans` and yields its new object.
/// The parent is a weak handle, because the load finishes in a later frame.
using OpenPageCallback = std::function<platform::ValueTask<platform::GameObject*>(platform::Ref<platform::Transform> trans)>;

/// Called with a page's object once the page is shown; optional wherever it is taken.
using PageOpenedCallback = std::function<void(platform::GameObject& go)>;
