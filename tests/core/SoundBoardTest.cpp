#include <gtest/gtest.h>

#include <string>

#include "core/SoundBoard.h"
#include "platform/log/Debug.h"
#include "support/EngineFixture.h"
#include "support/TempContentDir.h"

using namespace platform;

namespace {

class SoundBoardTest : public EngineFixture {
protected:
    int Warnings(const std::string& about) const {
        int n = 0;
        for (const Debug::Line& line : Debug::Captured())
            n += line.level == Debug::Level::Warning && line.text.find(about) != std::string::npos;
        return n;
    }
};

}  // namespace

// A sound the table lists under several effects, and that the game asks for by name as well, is
// read once: an unreadable one is reported once and is the same silent clip everywhere.
TEST_F(SoundBoardTest, EachSoundResourceIsReadOnce) {
    TempContentDir content;
    content.Write("resources/Sounds.json", R"({"cut": ["sound", "sfx_coin"], "gift_hit": ["sound"]})");
    content.Write("resources/sound.wav", "not a wave file");
    content.CopyFromContent("resources/sfx_coin.wav");
    Debug::ClearCapture();
    SoundBoard board;
    board.Load();
    std::shared_ptr<const AudioClip> sound = board.Sound("sound");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(board.Sound("sound"), sound);
    EXPECT_EQ(Warnings("sound.wav cannot be read"), 1);
    EXPECT_TRUE(board.Has("cut"));
    EXPECT_TRUE(board.Has("gift_hit"));
}

// A sound the table does not list is read when asked for and kept; one that does not exist is
// null, and asking again does not find it either.
TEST_F(SoundBoardTest, SoundsOutsideTheTableAreReadOnDemand) {
    TempContentDir content;
    content.Write("resources/Sounds.json", R"({"coin": ["sfx_coin"]})");
    content.CopyFromContent("resources/sfx_win.wav");
    content.CopyFromContent("resources/sfx_coin.wav");
    SoundBoard board;
    board.Load();
    std::shared_ptr<const AudioClip> win = board.Sound("sfx_win");
    ASSERT_NE(win, nullptr);
    EXPECT_GT(win->frameCount(), 0u);
    EXPECT_EQ(board.Sound("sfx_win"), win);
    EXPECT_EQ(board.Sound("no_such_sound"), nullptr);
    EXPECT_EQ(board.Sound("no_such_sound"), nullptr);
    EXPECT_FALSE(board.Has("win"));
}
