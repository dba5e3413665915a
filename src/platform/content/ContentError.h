#pragma once

#include <stdexcept>
#include <string>

namespace platform {

/// Content that cannot be loaded: a missing or unreadable asset file, a template that does not
/// parse or does not fit the component registry, a picture that does not decode. The message
/// names the file and, for templates, the spot ("<file>:<line>:<column>: ..." for syntax errors,
/// "<file>: <JSON pointer>: ..." for everything else).
class ContentError : public std::runtime_error {
public:
    /// Makes the failure with its full message.
    explicit ContentError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace platform
