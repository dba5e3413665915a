/*
 * Checks where log lines go: to stderr, depending on the echo and verbose settings, and to a log
 * file that is replaced at the start of a run. These settings belong to Debug as a whole, not to a
 * test, so the fixture puts them back after each one.
 */
#include "platform/log/Debug.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/EngineFixture.h"

using platform::Debug;

namespace {

// Gives an empty string for a file that cannot be opened, so a missing log fails a comparison with
// text.
std::string Read(const std::filesystem::path& path) {
    std::stringstream s;
    s << std::ifstream(path).rdbuf();
    return s.str();
}

// Restores the echo settings the test binary runs with.
class DebugTest : public EngineFixture {
protected:
    void TearDown() override {
        Debug::SetLogFile("");
        Debug::SetVerbose(false);
        Debug::SetEcho(false);
        EngineFixture::TearDown();
    }
};

}  // namespace

TEST_F(DebugTest, StderrCarriesWarningsAndErrorsAndEverythingOnlyWhenVerbose) {
    Debug::SetEcho(true);
    for (bool verbose : {false, true}) {
        Debug::SetVerbose(verbose);
        ::testing::internal::CaptureStderr();
        Debug::Log("saved the record");
        Debug::LogWarning("slow frame");
        Debug::LogError("broken template");
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, std::string(verbose ? "saved the record\n" : "") + "warning: slow frame\nerror: broken template\n")
            << "verbose " << verbose;
    }
}

TEST_F(DebugTest, EachRunStartsAFreshFileAndKeepsOnlyTheLastRunsFile) {
    const std::filesystem::path log = dataDir() / "orchard.log";
    const std::filesystem::path previous = dataDir() / "orchard.previous.log";
    // The first run's file becomes the previous one and is then displaced by the second's, so
    // after three runs just the last two are left.
    for (const char* run : {"first run", "second run", "third run"}) {
        ASSERT_TRUE(Debug::StartLogFile(log.string(), previous.string()));
        Debug::Log(run);
        Debug::LogWarning("careful");
    }
    Debug::SetLogFile("");
    EXPECT_EQ(Read(log), "third run\nwarning: careful\n");
    EXPECT_EQ(Read(previous), "second run\nwarning: careful\n");

    // The folder "missing" does not exist, so starting fails, and the line logged next must not
    // reach the old file.
    EXPECT_FALSE(Debug::StartLogFile((dataDir() / "missing" / "orchard.log").string(), previous.string()));
    Debug::Log("only in memory");
    EXPECT_EQ(Read(log), "third run\nwarning: careful\n");
}
