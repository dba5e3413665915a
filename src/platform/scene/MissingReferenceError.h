#pragma once

#include <stdexcept>
#include <string>

namespace platform {

/// Thrown when code calls through a Ref whose object was destroyed or never set.
class MissingReferenceError : public std::runtime_error {
public:
    explicit MissingReferenceError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace platform
