/*
 * Runs GameData against real files in a folder of the test's own: a test writes raw bytes, loads
 * them through the singleton, changes the record, saves, and compares the bytes on disk and the
 * captured log lines. The fixture points the application's data path at that folder and resets the
 * singleton, so a test starts with nothing loaded. Tests that load several files call
 * ResetForTests before each load, which stands in for a restart of the game. The cases range from
 * absent, blank and damaged files to saves that are refused, fail or were cut short.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "core/GameData.h"
#include "platform/app/Application.h"
#include "platform/log/Debug.h"

using platform::Application;
using platform::Debug;

namespace {

// The exact bytes of a saved default record, including key order, the lack of whitespace and
// energy written as 0 rather than 0.0. It is compared byte for byte, so a change in the writer's
// format or in a default value shows up here.
const std::string kNewPlayer =
    "{\"_level\":1,\"_swordId\":1,\"_particleId\":1,\"_trailId\":1,\"_money\":0,\"energy\":0,"
    "\"trailUnLockId\":[1],\"weaponUnLockId\":[1]}";

// A data folder of its own and a fresh GameData for every test.
class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept so that TearDown can put the path back for tests that run later in the same
        // process.
        oldData_ = Application::persistentDataPath();
        // The process id keeps parallel runs of the test program apart, and the test name keeps
        // the tests of one run apart.
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("orchard-save-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a folder left by a killed run could otherwise feed its
        // files to this test.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        Application::SetPersistentDataPath(dir_.string());
        GameData::ResetForTests();
        // Comes last so that lines logged during set-up do not count in tests that compare the
        // whole captured log.
        Debug::ClearCapture();
    }
    void TearDown() override {
        GameData::ResetForTests();
        Application::SetPersistentDataPath(oldData_);
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path File(const std::string& name = "data.byte") const { return dir_ / name; }
    // Replaces any earlier content. The stream is a temporary, so the file is flushed and closed
    // when the statement ends and can be loaded right after.
    void Write(const std::string& text, const std::string& name = "data.byte") const {
        std::ofstream(File(name), std::ios::binary) << text;
    }
    // A file that does not exist reads as an empty string, so absence has to be checked with
    // Exists or Files.
    std::string Read(const std::string& name = "data.byte") const {
        std::ifstream in(File(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order; sorting makes the list comparable.
        std::sort(names.begin(), names.end());
        return names;
    }
    static GameData& Data() { return GameData::Instance(); }

    std::string oldData_;
    std::filesystem::path dir_;
};

}  // namespace

TEST_F(GameDataTest, NoFileStartsANewPlayerAndWritesNothingUntilSaved) {
    Data().Init();
    EXPECT_TRUE(Data().isLoaded());
    EXPECT_EQ(Data()._gameData, GameDataStruct());
    EXPECT_TRUE(Files().empty());
    EXPECT_TRUE(Debug::CapturedTexts().empty()) << "no file, nothing read, nothing logged";

    Data().SaveGameData();
    EXPECT_EQ(Read(), kNewPlayer);
    EXPECT_EQ(Files(), std::vector<std::string>{"data.byte"}) << "the temporary file is renamed away";
}

TEST_F(GameDataTest, BlankFileIsANewPlayer) {
    // Whitespace alone counts as no record rather than as broken JSON, so none of these may end up
    // in the damaged copy.
    for (const std::string blank : {"", "   ", " \n\t\r\n  "}) {
        Write(blank);
        GameData::ResetForTests();
        Data().LoadGameData();
        EXPECT_EQ(Data()._gameData, GameDataStruct()) << "[" << blank << "]";
        EXPECT_EQ(Read(), blank) << "a blank file is left alone";
        EXPECT_FALSE(Exists("data.byte.damaged"));
    }
}

TEST_F(GameDataTest, MissingKeysKeepTheirConstructionValues) {
    Write("{\"_level\":7,\"_money\":42,\"trailUnLockId\":[1,2]}");
    Data().LoadGameData();
    // Starts from the constructed values, so the comparison also covers keys the file leaves out,
    // such as _swordId staying 1.
    GameDataStruct expected;
    expected._level = 7;
    expected._money = 42;
    expected.trailUnLockId = {1, 2};
    EXPECT_EQ(Data()._gameData, expected);
    EXPECT_EQ(Data()._gameData.weaponUnLockId, std::vector<int32_t>{1});
}

TEST_F(GameDataTest, SavedRecordReadsBackWithWholeAndFractionalEnergy) {
    // 300 must be written without a fraction and 12.5 with one. Both are exact in a float, so the
    // record read back can be compared for equality.
    for (float energy : {300.0f, 12.5f}) {
        GameData::ResetForTests();
        Data().LoadGameData();
        GameDataStruct& r = Data()._gameData;
        r._level = 9;
        r._swordId = 4;
        r._trailId = 3;
        r._money = 12345;
        r.energy = energy;
        r.trailUnLockId = {1, 3, 2};
        r.weaponUnLockId = {1, 4};
        // A copy, because r refers into the singleton, which is reset before the comparison.
        const GameDataStruct saved = r;
        Data().SaveGameData();
        EXPECT_EQ(Read(), energy == 300.0f ? "{\"_level\":9,\"_swordId\":4,\"_particleId\":1,\"_trailId\":3,\"_money\":12345,"
                                             "\"energy\":300,\"trailUnLockId\":[1,3,2],\"weaponUnLockId\":[1,4]}"
                                           : "{\"_level\":9,\"_swordId\":4,\"_particleId\":1,\"_trailId\":3,\"_money\":12345,"
                                             "\"energy\":12.5,\"trailUnLockId\":[1,3,2],\"weaponUnLockId\":[1,4]}");
        // Without this reset the comparison could pass on values still in memory instead of those
        // read from disk.
        GameData::ResetForTests();
        Data().LoadGameData();
        EXPECT_EQ(Data()._gameData, saved);
    }
}

TEST_F(GameDataTest, ShorterRecordReplacesTheWholeFile) {
    Data().LoadGameData();
    Data()._gameData._money = 1234567;
    Data()._gameData.trailUnLockId = {1, 2, 3, 4, 5, 6};
    Data().SaveGameData();
    // The second record is shorter than the first (5 against 1234567, one id against six), so
    // writing over the old bytes in place would leave a tail after the closing brace.
    Data()._gameData._money = 5;
    Data()._gameData.trailUnLockId = {1};
    Data().SaveGameData();
    EXPECT_EQ(Read(), "{\"_level\":1,\"_swordId\":1,\"_particleId\":1,\"_trailId\":1,\"_money\":5,\"energy\":0,"
                      "\"trailUnLockId\":[1],\"weaponUnLockId\":[1]}");
}

TEST_F(GameDataTest, EachLoadAndSaveWritesItsTwoLogLines) {
    const std::string text = "{\"_level\":3}\n";
    Write(text);
    Data().LoadGameData();
    // The second line is the file's text as read, with its trailing newline, not the record
    // written out again.
    EXPECT_EQ(Debug::CapturedTexts(), (std::vector<std::string>{"读取存档", text}));
    Debug::ClearCapture();
    Data().SaveGameData();
    const std::string json = Data()._gameData.ToJson();
    EXPECT_EQ(Debug::CapturedTexts(), (std::vector<std::string>{"保存存档", json}));
}

TEST_F(GameDataTest, DamagedFileIsKeptAsideAndTheGameStartsNew) {
    // In order: cut off, no JSON, an array instead of an object, text for a number, text inside an
    // id list, and a number beyond the 32-bit range, whose upper end is 2147483647.
    for (const std::string damaged : {"{\"_level\":", "not json at all", "[1,2,3]", "{\"_level\":\"one\"}",
                                      "{\"trailUnLockId\":[1,\"x\"]}", "{\"_money\":99999999999}"}) {
        // Each round starts without a kept copy, so the one found afterwards comes from this
        // round.
        std::filesystem::remove(File("data.byte.damaged"));
        Write(damaged);
        GameData::ResetForTests();
        Debug::ClearCapture();
        ASSERT_NO_THROW(Data().LoadGameData()) << damaged;
        EXPECT_EQ(Data()._gameData, GameDataStruct()) << damaged;
        EXPECT_FALSE(Exists("data.byte")) << damaged;
        EXPECT_EQ(Read("data.byte.damaged"), damaged);
        bool warned = false;
        for (const Debug::Line& line : Debug::Captured())
            warned |= line.level == Debug::Level::Warning && line.text.find("damaged") != std::string::npos &&
                      line.text.find("data.byte.damaged") != std::string::npos;
        EXPECT_TRUE(warned) << damaged;
    }
    // Moving the damaged file away leaves the path free, so saving works again in the same run.
    Data().SaveGameData();
    EXPECT_EQ(Read(), kNewPlayer);
    EXPECT_EQ(Read("data.byte.damaged"), "{\"_money\":99999999999}") << "the next save leaves the kept file alone";
}

TEST_F(GameDataTest, SaveKilledMidWriteLeavesTheOldSaveWhole) {
    const std::string old = "{\"_level\":4,\"_money\":300}";
    Write(old);
    Write("{\"_level\":5,\"_mo", "data.byte.tmp");  // what a save killed before its rename leaves behind
    Data().LoadGameData();
    EXPECT_EQ(Data()._gameData._level, 4);
    EXPECT_EQ(Data()._gameData._money, 300);
    EXPECT_EQ(Read(), old);

    Data()._gameData._level = 5;
    // The leftover data.byte.tmp must neither block this save nor mix its bytes into it.
    Data().SaveGameData();
    EXPECT_EQ(GameDataStruct::FromJson(Read())._level, 5);
    EXPECT_FALSE(Exists("data.byte.tmp"));
}

TEST_F(GameDataTest, FailedSaveReportsTheFailureAndKeepsThePreviousFile) {
    const std::string old = "{\"_level\":4}";
    Write(old);
    Data().LoadGameData();
    std::filesystem::create_directory(File("data.byte.tmp"));  // the temporary file cannot be created
    Data()._gameData._level = 5;
    // SaveGameData lets the error out to its caller, while SaveOrReport, used further down,
    // answers a save that was not made with false.
    EXPECT_THROW(Data().SaveGameData(), std::system_error);
    EXPECT_EQ(Read(), old);
}

TEST_F(GameDataTest, SaveBeforeAnyLoadDoesNotTouchTheFile) {
    const std::string old = "{\"_level\":40,\"_money\":90000}";
    Write(old);
    // With nothing loaded, memory holds no progress from the file, and writing it would replace
    // level 40 with a new game. The save is turned down with a warning, not an exception.
    Data().SaveGameData();
    EXPECT_EQ(Read(), old);
    ASSERT_FALSE(Debug::Captured().empty());
    EXPECT_EQ(Debug::Captured().back().level, Debug::Level::Warning);
}

namespace {

// Looks through the lines captured since the last ClearCapture. The same text at another level
// does not count.
bool Warned(const std::string& part) {
    for (const Debug::Line& line : Debug::Captured())
        if (line.level == Debug::Level::Warning && line.text.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

// What is at the save path is not a file the game should read: it starts new, leaves the thing
// where it is, and reports every save of the run as failed instead of writing over it.
TEST_F(GameDataTest, ASavePathThatIsNotASmallRegularFileIsNeverReadNorOverwritten) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    };
    // Opening a pipe that has no writer blocks, and /dev/zero never ends, so a loader that simply
    // opened and read the path would hang here instead of failing.
    const Case cases[] = {
        {"directory", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
        {"pipe", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"device", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); }},
        {"too large", [](const std::filesystem::path& p) {
             // A valid record of 12 bytes followed by kMaxSaveBytes spaces, so only its size rules
             // it out.
             std::ofstream(p, std::ios::binary) << "{\"_level\":5}" << std::string(GameData::kMaxSaveBytes, ' ');
         }},
    };
    for (const Case& c : cases) {
        // Clears what the previous case made, a filled directory or a link included; for a link,
        // only the link goes and not its target. Nothing clears the last case, which the size
        // check after the loop relies on.
        std::filesystem::remove_all(File());
        c.make(File());
        // symlink_status looks at the link itself, so a save that replaced the device link with a
        // regular file would be noticed.
        const auto before = std::filesystem::symlink_status(File()).type();
        GameData::ResetForTests();
        Debug::ClearCapture();
        ASSERT_NO_THROW(Data().LoadGameData()) << c.name;
        EXPECT_EQ(Data()._gameData, GameDataStruct()) << c.name;
        EXPECT_TRUE(Warned("nothing will be saved there")) << c.name;
        Data()._gameData._level = 8;
        EXPECT_FALSE(Data().SaveOrReport()) << c.name;
        EXPECT_TRUE(Data().saveFailed()) << c.name;
        EXPECT_EQ(std::filesystem::symlink_status(File()).type(), before) << c.name;
        EXPECT_FALSE(Exists("data.byte.tmp")) << c.name;
    }
    EXPECT_EQ(std::filesystem::file_size(File()), GameData::kMaxSaveBytes + 12) << "the large file is as it was";
}

TEST_F(GameDataTest, AByteOrderMarkAloneIsANewPlayerAndBeforeARecordIsSkipped) {
    // These three bytes are the UTF-8 byte order mark. What follows it is judged as if the mark
    // were not there, so whitespace after it is still blank.
    for (const std::string blank : {"\xEF\xBB\xBF", "\xEF\xBB\xBF \n"}) {
        Write(blank);
        GameData::ResetForTests();
        Data().LoadGameData();
        EXPECT_EQ(Data()._gameData, GameDataStruct());
        EXPECT_FALSE(Exists("data.byte.damaged"));
    }
    Write("\xEF\xBB\xBF{\"_level\":6}");
    GameData::ResetForTests();
    Data().LoadGameData();
    EXPECT_EQ(Data()._gameData._level, 6);
}

TEST_F(GameDataTest, DamagedFilesAreKeptSideBySideUpToFive) {
    // The newest damaged file takes the plain name and each older one moves up a number. After
    // seven rounds 7 has the plain name, 6 is .1, 3 is .4, and 1 and 2 have been dropped.
    for (int i = 1; i <= 7; ++i) {
        Write("damaged " + std::to_string(i));
        GameData::ResetForTests();
        Data().LoadGameData();
    }
    EXPECT_EQ(Read("data.byte.damaged"), "damaged 7");
    EXPECT_EQ(Read("data.byte.damaged.1"), "damaged 6");
    EXPECT_EQ(Read("data.byte.damaged.4"), "damaged 3");
    EXPECT_FALSE(Exists("data.byte.damaged.5"));
    EXPECT_FALSE(Exists("data.byte"));
}

TEST_F(GameDataTest, ADamagedFileThatCannotBeMovedAsideStaysAndIsNotOverwritten) {
    for (int i = 0; i < 4; ++i) Write("kept", i == 0 ? "data.byte.damaged" : "data.byte.damaged." + std::to_string(i));
    // All five places are now taken, and the last holds a directory with content, so the chain
    // cannot move up to make room.
    std::filesystem::create_directories(File("data.byte.damaged.4") / "full");  // cannot be dropped
    Write("{\"_level\":");
    Data().LoadGameData();
    EXPECT_TRUE(Warned("could not be moved aside"));
    // The damaged file still lies at the save path and is the sole copy of its bytes, so saving is
    // refused.
    EXPECT_FALSE(Data().SaveOrReport());
    EXPECT_EQ(Read(), "{\"_level\":");
    EXPECT_EQ(Read("data.byte.damaged"), "kept");
}

TEST_F(GameDataTest, TheLogHoldsOnlyTheHeadOfALongRecord) {
    const std::string text = "{\"_level\":3,\"pad\":\"" + std::string(100000, 'x') + "\"}";
    Write(text);
    Data().LoadGameData();
    EXPECT_EQ(Data()._gameData._level, 3);
    const std::vector<std::string> lines = Debug::CapturedTexts();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_LT(lines[1].size(), 4200u);
    // The record is 100021 bytes, 19 before the padding and 2 after it. The logged line stays
    // under 4200 bytes but still states the full size.
    EXPECT_NE(lines[1].find(std::to_string(text.size()) + " bytes in all"), std::string::npos);
}
