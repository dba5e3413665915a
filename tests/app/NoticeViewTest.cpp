#include <gtest/gtest.h>

#include <filesystem>

#include "app/NoticeView.h"
#include "core/GameData.h"
#include "support/EngineFixture.h"

namespace {

class NoticeViewTest : public EngineFixture {};

}  // namespace

// A save that fails while the game runs is shown to the player at once, not only logged.
TEST_F(NoticeViewTest, AFailedSaveIsShownInTheWindow) {
    std::filesystem::create_directory(dataDir() / "data.byte");  // a save path that cannot be written
    GameData::Instance().LoadGameData();
    NoticeView& notice = NoticeView::Require();
    engine().Frame();
    EXPECT_EQ(notice.shown(), "");
    EXPECT_FALSE(GameData::Instance().SaveOrReport());
    engine().Frame();
    EXPECT_EQ(notice.shown().rfind("Your progress could not be saved: ", 0), 0u) << notice.shown();
    EXPECT_NE(notice.shown().find("data.byte"), std::string::npos) << notice.shown();
    EXPECT_EQ(&NoticeView::Require(), &notice) << "one notice per scene";
}
