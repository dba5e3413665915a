#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string Read(const std::filesystem::path& path) {
    std::stringstream s;
    s << std::ifstream(path).rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) out.push_back(line);
    return out;
}

// Runs the game binary as a player's shell would, stdout and stderr kept apart.
class ConsoleOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("orchard-console-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "data");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs `orchard ARGS --data-dir DIR`; returns the exit code.
    int Run(const std::string& args) {
        const std::string cmd = std::string(ORCHARD_BINARY_DIR) + "/orchard " + args + " --content " +
                                ORCHARD_TEST_CONTENT_DIR + " --data-dir " + data().string() + " >" +
                                (dir_ / "out").string() + " 2>" + (dir_ / "err").string();
        return std::system(cmd.c_str());
    }
    std::filesystem::path data() const { return dir_ / "data"; }
    std::string Out() const { return Read(dir_ / "out"); }
    std::string Err() const { return Read(dir_ / "err"); }

private:
    std::filesystem::path dir_;
};

}  // namespace

TEST_F(ConsoleOutputTest, TheBotsLinesAloneGoToStdoutAndTheLogGoesToItsFile) {
    // At most about half an hour of game time, so a bot that cannot finish fails here quickly.
    ASSERT_EQ(Run("--headless --autoplay --levels 3 --frames 100000"), 0);
    const std::vector<std::string> out = Lines(Out());
    ASSERT_EQ(out.size(), 4u) << Out();
    for (int level = 1; level <= 3; ++level)
        EXPECT_EQ(out[level - 1].rfind("level " + std::to_string(level) + ": ", 0), 0u) << out[level - 1];
    EXPECT_EQ(out[3].rfind("played 3 levels: ", 0), 0u) << out[3];
    EXPECT_EQ(Err(), "") << "nothing went wrong, so stderr stays quiet";

    // The lines the game writes are in the log file, word for word.
    const std::string log = Read(data() / "orchard.log");
    for (const char* line : {"OMSDK INIT SUCCESS\n", "plume-script: I got BannerLoadFailedEvent: no fill\n",
                             "保存存档\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;

    // The next run starts its own file and keeps this one; --verbose puts the whole log on stderr.
    ASSERT_EQ(Run("--headless --frames 30 --verbose"), 0);
    EXPECT_EQ(Read(data() / "orchard.previous.log"), log);
    EXPECT_EQ(Out(), "");
    EXPECT_NE(Err().find("OMSDK INIT SUCCESS\n"), std::string::npos);
    EXPECT_NE(Read(data() / "orchard.log").find("OMSDK INIT SUCCESS\n"), std::string::npos);
}
