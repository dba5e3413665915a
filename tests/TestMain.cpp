#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/log/Debug.h"

int main(int argc, char** argv) {
    // The log echo is noise in test output; tests read the in-memory capture instead.
    platform::Debug::SetEcho(std::getenv("ORCHARD_TEST_ECHO") != nullptr);
    platform::Debug::SetVerbose(std::getenv("ORCHARD_TEST_ECHO") != nullptr);
    setenv("ALSOFT_DRIVERS", "null", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
