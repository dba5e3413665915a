/*
 * Turns exceptions that escape a coroutine into error log lines, so a failed routine does not
 * throw into the code that started or resumed it.
 */
#include "platform/async/Task.h"

#include "platform/log/Debug.h"
#include "platform/scene/Guard.h"

namespace platform {

void Task::promise_type::unhandled_exception() {
    try {
        // Rethrows the exception being handled, so the catch clauses below can sort it by type.
        throw;
    } catch (const std::exception& e) {
        Debug::LogError("unhandled error in async routine: " + DescribeException(e));
    } catch (...) {
        Debug::LogError("unhandled error in async routine: unknown exception");
    }
}

namespace detail {

void LogUnobservedFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        Debug::LogError("unhandled error in async routine: " + DescribeException(e));
    } catch (...) {
        Debug::LogError("unhandled error in async routine: unknown exception");
    }
}

}  // namespace detail

}  // namespace platform
