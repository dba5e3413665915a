/*
 * Resolves template paths to transforms and object names to integer ids, throwing on a mismatch so
 * that callers need no null checks.
 */
#include "ui/WindowLookup.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>

platform::Transform& WindowLookup::Find(const platform::Transform& root, const std::string& path) {
    if (path.empty()) return const_cast<platform::Transform&>(root);
    platform::Transform* at = root.Find(path);
    if (!at) throw platform::MissingReferenceError("'" + root.name() + "' has no child object \"" + path + "\".");
    return *at;
}

int WindowLookup::ParseId(const std::string& name) {
    const char* begin = name.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    // strtol skips leading blanks and takes a plus sign, so the first character is checked here:
    // "-7" gives -7, while " 7" and "+7" throw.
    const bool digitsOnly = !name.empty() && (name[0] == '-' || (name[0] >= '0' && name[0] <= '9'));
    // The range test matters where long is wider than int.
    if (!digitsOnly || end == begin || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        throw std::invalid_argument("The item object '" + name + "' is not named with a decimal id.");
    return static_cast<int>(value);
}
