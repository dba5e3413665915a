/*
 * Turns an exception into a readable log line: its dynamic type name is demangled and joined to
 * its message, then written as an error.
 */
#include "platform/scene/Guard.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/log/Debug.h"

namespace platform {

namespace {

std::string Demangle(const char* name) {
    int status = 0;
    // The demangled buffer comes from malloc, so it is released with free, not delete.
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

}  // namespace

std::string DescribeException(const std::exception& e) { return Demangle(typeid(e).name()) + ": " + e.what(); }

void LogEscapedException(const std::exception& e) { Debug::LogError(DescribeException(e)); }

void LogUnknownException() { Debug::LogError("unknown exception"); }

}  // namespace platform
