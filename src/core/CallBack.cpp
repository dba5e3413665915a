/*
 * Supplies the non-template helpers behind CallBack: readable type names for its messages, and
 * process-wide ids that keep separately made lambda callbacks unequal.
 */
#include "core/CallBack.h"

#include <atomic>
#include <cstdlib>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define ORCHARD_HAS_CXXABI 1
#endif

namespace callback_detail {

std::string DemangledTypeName(const std::type_info& type) {
#ifdef ORCHARD_HAS_CXXABI
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    if (status == 0 && demangled != nullptr) {
        std::string name(demangled);
        std::free(demangled);
        return name;
    }
    // free accepts null, so a failed demangling needs no extra check.
    std::free(demangled);
#endif
    return type.name();
}

std::uint64_t NextCallBackId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace callback_detail
