// The picture store and texture filling.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/RAzozodOz.h"
#include "support/EngineSupport.h"
#include "support/TempDir.h"

namespace {

std::array<uint8_t, 16> Key(int kind, uint32_t id) {
    return {0x40, uint8_t(kind), uint8_t(id >> 24), uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id)};
}

class PictureStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = engine::PictureRoot();
        engine::SetPictureRoot(dir_.str());
    }
    void TearDown() override { engine::SetPictureRoot(previousRoot_); }

    void Write(const std::string& name, int w, int h, uint32_t colour) {
        std::filesystem::create_directories((dir_ / name).parent_path());
        ASSERT_TRUE(testing_support::WritePng(dir_ / name, w, h, std::vector<uint32_t>(size_t(w) * h, colour)));
    }

    testing_support::TempDir dir_;
    std::string previousRoot_;
};

TEST_F(PictureStoreTest, MultiFrameListKeepsOrderOffsetsAndEmptySlots) {
    Write("2/7/walk0.png", 5, 3, 0xFF112233u);
    Write("2/7/walk1.png", 2, 4, 0x80FFFFFFu);
    std::ofstream(dir_ / "2/7/frames.txt") << "# frame offsets\n"
                                           << "walk0.png 3 4\r\n"
                                           << "missing.png 1 1\n"
                                           << "\n"
                                           << "../7/walk0.png\n"
                                           << "walk1.png -2.5\n";
    const auto key = Key(2, 7);
    engine::PictureList* list = JE_GetPicture(key.data());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count, 4);
    ASSERT_EQ(list->Items.size(), 4u);
    const auto& first = list->Items[0];
    ASSERT_TRUE(first.Bitmap);
    EXPECT_EQ(first.Bitmap.Width(), 5);
    EXPECT_EQ(first.Bitmap.Height(), 3);
    EXPECT_EQ(first.TranX, 3.f);
    EXPECT_EQ(first.TranY, 4.f);
    EXPECT_EQ(first.Width, 5.f);
    EXPECT_EQ(first.Height, 3.f);
    EXPECT_FALSE(list->Items[1].Bitmap);  // missing file: empty slot
    EXPECT_FALSE(list->Items[2].Bitmap);  // names outside the picture's folder are refused
    EXPECT_TRUE(list->Items[3].Bitmap);
    EXPECT_EQ(list->Items[3].TranX, -2.5f);
    EXPECT_EQ(list->Items[3].TranY, 0.f);
    EXPECT_EQ(list->Items[3].Height, 4.f);
    JE_ReleasePicture(list);
}

TEST_F(PictureStoreTest, SingleFrameUnknownPictureAndBadKey) {
    Write("3/-1.png", 1, 2, 0xFF0000FFu);
    auto key = Key(3, 0xFFFFFFFFu);
    engine::PictureList* list = JE_GetPicture(key.data());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count, 1);
    EXPECT_EQ(list->Items[0].Height, 2.f);
    EXPECT_EQ(list->Items[0].TranX, 0.f);
    JE_ReleasePicture(list);

    key = Key(3, 5);
    EXPECT_EQ(JE_GetPicture(key.data()), nullptr);
    key = Key(3, 0xFFFFFFFFu);
    key[0] = 0x41;
    EXPECT_EQ(JE_GetPicture(key.data()), nullptr);
}

TEST(GenerateTexture, WritesTopRowFirstAtThePitchAndRefusesNarrowRows) {
    engine::FiBitmap bmp(FreeImage_Allocate(2, 2, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
    ASSERT_TRUE(bmp);
    auto* bottom = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(bmp.Get(), 0));
    auto* top = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(bmp.Get(), 1));
    top[0] = 0xFF000001u;
    top[1] = 0xFF000002u;
    bottom[0] = 0xFF000003u;
    bottom[1] = 0xFF000004u;

    std::vector<uint32_t> mem(8, 0xDEADBEEFu);  // pitch of 4 texels
    ASSERT_EQ(JE_GenerateTexture(bmp.Get(), 16, mem.data()), 1);
    EXPECT_EQ(mem, (std::vector<uint32_t>{0xFF000001u, 0xFF000002u, 0xDEADBEEFu, 0xDEADBEEFu, 0xFF000003u,
                                          0xFF000004u, 0xDEADBEEFu, 0xDEADBEEFu}));
    EXPECT_EQ(JE_GenerateTexture(bmp.Get(), 4, mem.data()), 0);
    EXPECT_EQ(JE_GenerateTexture(nullptr, 16, mem.data()), 0);

    // A 24-bit bitmap is written as opaque 32-bit texels.
    engine::FiBitmap rgb(FreeImage_Allocate(1, 1, 24));
    ASSERT_TRUE(rgb);
    BYTE* px = FreeImage_GetScanLine(rgb.Get(), 0);
    px[FI_RGBA_RED] = 0x10;
    px[FI_RGBA_GREEN] = 0x20;
    px[FI_RGBA_BLUE] = 0x30;
    uint32_t one = 0;
    ASSERT_EQ(JE_GenerateTexture(rgb.Get(), 4, &one), 1);
    EXPECT_EQ(one, 0xFF102030u);
}

}  // namespace
