/*
 * Saves small pictures as PNG files, loads them again and checks pixel order, row flipping and the
 * handling of bad input. Loading and decoding report failure by throwing std::runtime_error with
 * the file's name in the message, while SavePng returns false. The last test stands apart and
 * checks the version stamps that tell which rows of a picture have changed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/render/Picture.h"

using namespace platform;

namespace {

class PictureTest : public ::testing::Test {
protected:
    // Hands out a path and notes it for TearDown, whether or not the test ever creates the file.
    // Removing a path that does not exist is no error for std::filesystem::remove.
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
    // The uneven size and the marks in two opposite corners make swapped axes or a mirrored row
    // show up. The alpha of 128 checks that partial transparency survives too.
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
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is loaded.
    std::ofstream(garbage) << "this is not a PNG";
    for (const std::string& path : {missing, garbage}) {
        try {
            Picture::LoadPng(path);
            ADD_FAILURE() << "loaded " << path;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
    // A 4 by 4 picture needs 4 * 4 * 4 = 64 bytes, and only 10 are given.
    EXPECT_FALSE(Picture::SavePng(Temp("orchard_short.png"), 4, 4, std::vector<uint8_t>(10)))
        << "too few pixels for the size";
}

TEST_F(PictureTest, TruncatedOrOversizedPicturesAreRefusedByName) {
    const std::string path = Temp("orchard_whole.png");
    std::vector<uint8_t> rgba(16 * 16 * 4, 200);
    ASSERT_TRUE(Picture::SavePng(path, 16, 16, rgba));
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_NO_THROW(Picture::DecodePng(whole, "whole.png"));
    // The cuts land at different stages of a PNG: 8 bytes are the signature alone, 20 end between
    // the width and the height, 33 complete the header chunk, and the last one drops a single byte
    // from the end.
    for (size_t length : {size_t(1), size_t(8), size_t(20), size_t(33), whole.size() / 2, whole.size() - 1}) {
        try {
            Picture::DecodePng(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(length)), "cut.png");
            ADD_FAILURE() << "a picture cut to " << length << " bytes decoded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("cut.png"), std::string::npos) << e.what();
        }
    }
    // A header claiming 100000 x 100000 pixels is refused before any memory is taken.
    std::vector<uint8_t> huge = whole;
    // In a PNG the width starts at byte 16 and the height at byte 20, both big-endian, and
    // 0x000186A0 is 100000.
    for (size_t at : {size_t(16), size_t(20)}) {
        huge[at] = 0, huge[at + 1] = 0x01, huge[at + 2] = 0x86, huge[at + 3] = 0xA0;
    }
    EXPECT_THROW(Picture::DecodePng(huge, "huge.png"), std::runtime_error);
}

}  // namespace

TEST(PictureRows, ChangedRowsAreNewerThanEveryCopyAndUntrackedChangesStayVisible) {
    Picture p(4, 6);
    p.version = 5;  // changed whole before rows were tracked: a copy older than 5 must refresh every row
    // The range is half-open, so rows 2 and 3 get the new version 6. The other rows are filled
    // with 5, the version the picture had before the call.
    p.MarkRowsChanged(2, 4);
    EXPECT_EQ(p.version, 6u);
    EXPECT_EQ(p.rowVersions, (std::vector<uint64_t>{5, 5, 6, 6, 5, 5}));
    // Only row 0 is left of this range, so it gets 7. The call after it covers row 5 alone and
    // gives it 8, while rows 2 and 3 keep their 6.
    p.MarkRowsChanged(-3, 1);  // clamped to the picture
    p.MarkRowsChanged(5, 99);
    EXPECT_EQ(p.rowVersions, (std::vector<uint64_t>{7, 5, 6, 6, 5, 8}));
}
