#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/render/Picture.h"

using namespace platform;

namespace {

class PictureTest : public ::testing::Test {
protected:
    std::string Temp(const char* name) {
        std::string p = (std::filesystem::temp_directory_path() / name).string();
        made_.push_back(p);
        return p;
    }
    void TearDown() override {
        for (const std::string& p : made_) std::filesystem::remove(p);
    }
    std::vector<std::string> made_;
};

TEST_F(PictureTest, PngRoundTripKeepsPixelsAndRowOrder) {
    Picture image(3, 2, Color(0, 0, 1));
    image.SetPixel(0, 0, Color::FromBytes(255, 0, 0, 128));  // top-left
    image.SetPixel(2, 1, Color::FromBytes(0, 255, 0));       // bottom-right
    const std::string path = Temp("orchard_image_roundtrip.png");
    ASSERT_TRUE(image.SavePng(path));
    auto back = Picture::LoadPng(path);
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->pixels, image.pixels);
}

TEST_F(PictureTest, BottomUpRowsAreFlippedWhenSaved) {
    // Two rows as glReadPixels gives them: the first row in memory is the bottom of the picture.
    const std::vector<uint8_t> bottomUp = {0, 0, 255, 255, /* bottom */ 255, 0, 0, 255 /* top */};
    const std::string path = Temp("orchard_image_flip.png");
    ASSERT_TRUE(Picture::SavePng(path, 1, 2, bottomUp, true));
    auto back = Picture::LoadPng(path);
    EXPECT_EQ(back->GetPixel(0, 0), Color(1, 0, 0)) << "top row first after loading";
    EXPECT_EQ(back->GetPixel(0, 1), Color(0, 0, 1));
}

TEST_F(PictureTest, ErrorsNameTheFile) {
    const std::string missing = Temp("orchard_no_such_picture.png");
    const std::string garbage = Temp("orchard_not_a_picture.png");
    std::ofstream(garbage) << "this is not a PNG";
    for (const std::string& path : {missing, garbage}) {
        try {
            Picture::LoadPng(path);
            ADD_FAILURE() << "loaded " << path;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
    EXPECT_FALSE(Picture::SavePng(Temp("orchard_short.png"), 4, 4, std::vector<uint8_t>(10)))
        << "too few pixels for the size";
}

}  // namespace
