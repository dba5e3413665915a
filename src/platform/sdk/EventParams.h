#pragma once

#include <map>
#include <optional>
#include <string>

namespace platform {

/// Parameters of an analytics event: names to string values, a value possibly absent (null).
using EventParams = std::map<std::string, std::optional<std::string>>;

}  // namespace platform
