// The picture store and texture filling.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "engine/RAzozodOz.h"
#include "support/EngineSupport.h"
#include "support/TempDir.h"

namespace {

std::array<uint8_t, 16> Key(int kind, uint32_t id) {
    // The id goes into bytes 2 to 5 high byte first, so id 7 gives 00 00 00 07. The remaining ten
    // bytes are zero.
    return {0x40, uint8_t(kind), uint8_t(id >> 24), uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id)};
}

// Points the picture root at a fresh temporary folder and puts the previous root back afterwards,
// so other tests keep theirs.
class PictureStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = engine::PictureRoot();
        engine::SetPictureRoot(dir_.str());
    }
    void TearDown() override { engine::SetPictureRoot(previousRoot_); }

    // Creates the parent folders, then writes a w x h PNG filled with one colour.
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
    // Of these six lines, the comment and the blank line are dropped, giving four slots. CRLF
    // endings are accepted, a missing file and a name leaving the folder keep their slots, and a
    // single offset sets TranX only.
    std::ofstream(dir_ / "2/7/frames.txt") << "# frame offsets\n"
                                           << "walk0.png 3 4\r\n"
                                           << "missing.png 1 1\n"
                                           << "\n"
                                           << "../7/walk0.png\n"
                                           << "walk1.png -2.5\n";
    // Kind 2 and id 7 lead to the folder 2/7 that holds frames.txt.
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
    // Width and Height are the bitmap's size as floats.
    EXPECT_EQ(first.Width, 5.f);
    EXPECT_EQ(first.Height, 3.f);
    EXPECT_FALSE(list->Items[1].Bitmap);  // missing file: empty slot
    EXPECT_FALSE(list->Items[2].Bitmap);  // names outside the picture's folder are refused
    EXPECT_TRUE(list->Items[3].Bitmap);
    EXPECT_EQ(list->Items[3].TranX, -2.5f);
    EXPECT_EQ(list->Items[3].TranY, 0.f);
    // Walk1 was written 2 x 4, so its Height is 4.
    EXPECT_EQ(list->Items[3].Height, 4.f);
    JE_ReleasePicture(list);
}

TEST_F(PictureStoreTest, SingleFrameUnknownPictureAndBadKey) {
    // Id 0xFFFFFFFF is read as -1, giving 3/-1.png. With no frames.txt it loads as one frame with
    // zero offsets.
    Write("3/-1.png", 1, 2, 0xFF0000FFu);
    auto key = Key(3, 0xFFFFFFFFu);
    engine::PictureList* list = JE_GetPicture(key.data());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count, 1);
    EXPECT_EQ(list->Items[0].Height, 2.f);
    EXPECT_EQ(list->Items[0].TranX, 0.f);
    JE_ReleasePicture(list);

    key = Key(3, 5);
    // No file exists for id 5, so there is no list.
    EXPECT_EQ(JE_GetPicture(key.data()), nullptr);
    key = Key(3, 0xFFFFFFFFu);
    // With a different first byte the same picture is refused.
    key[0] = 0x41;
    EXPECT_EQ(JE_GetPicture(key.data()), nullptr);
}

// The peak resident memory (kB) since the last ResetPeak.
long PeakKb() {
    // The VmHWM value is in kB. std::stol skips the leading blanks and stops at " kB".
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    // -1 when the line is not found.
    return -1;
}

// On Linux, writing "5" to clear_refs resets the resident peak. The result says whether the write
// succeeded; without it, the memory check below is skipped.
bool ResetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

TEST_F(PictureStoreTest, AListOverTheLimitIsCountedWithoutDecodingAFrame) {
    // Each 256 x 256 frame at 4 bytes per pixel is 262144 bytes, so 1700 of them come to
    // 445,644,800 bytes.
    Write("2/8/big.png", 256, 256, 0xFF336699u);
    {
        std::ofstream list(dir_ / "2/8/frames.txt");
        for (int i = 0; i < 1700; ++i) list << "big.png " << i << " 0\n";
    }
    const bool peakReset = ResetPeak();
    const long before = PeakKb();
    const auto key = Key(2, 8);
    engine::PictureList* list = JE_GetPicture(key.data());
    const long grown = PeakKb() - before;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Count, 1700);  // the reader refuses it by this count
    EXPECT_TRUE(list->Items.empty());
    JE_ReleasePicture(list);
    // Decoding every frame would take some 450 MB.
    if (peakReset) {
        // Loading the list must raise the peak by less than 32 MB.
        EXPECT_LT(grown, 32 * 1024) << grown << " kB";
    }

    // At the limit every frame is decoded.
    {
        // Exactly kMaxPictureItems lines with no offsets.
        std::ofstream full(dir_ / "2/8/frames.txt");
        for (int i = 0; i < engine::kMaxPictureItems; ++i) full << "big.png\n";
    }
    // Shrinking big.png to 1 x 1 keeps decoding every frame cheap.
    Write("2/8/big.png", 1, 1, 0xFF336699u);
    list = JE_GetPicture(key.data());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Count, engine::kMaxPictureItems);
    EXPECT_EQ(list->Items.size(), static_cast<size_t>(engine::kMaxPictureItems));
    EXPECT_TRUE(list->Items.back().Bitmap);
    JE_ReleasePicture(list);
}

TEST_F(PictureStoreTest, AFrameThatIsNotARegularFileIsAnEmptySlot) {
    Write("2/5/a.png", 2, 2, 0xFF000000u);
    std::filesystem::create_directories(dir_ / "2/5/folder.png");
    // A FIFO named like a PNG; opening it for reading would block until a writer appears.
    ASSERT_EQ(mkfifo((dir_ / "2/5/fifo.png").c_str(), 0600), 0);
    std::ofstream(dir_ / "2/5/frames.txt") << "fifo.png 1 1\nfolder.png\na.png 2 3\n";

    // Run aside so that a read blocked on the FIFO fails the test instead of hanging it.
    const auto key = Key(2, 5);
    std::promise<engine::PictureList*> done;
    // The list comes back through the promise, so the main thread can wait on it with a timeout.
    std::thread reader([&] { done.set_value(JE_GetPicture(key.data())); });
    auto result = done.get_future();
    const bool finished = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Opening the write end releases a reader blocked on opening the FIFO, and closing it at once
    // gives that reader end of file.
    if (!finished) close(open((dir_ / "2/5/fifo.png").c_str(), O_WRONLY));  // let the reader go
    // The thread is joined before any assert can return, because it holds references to locals.
    reader.join();
    ASSERT_TRUE(finished) << "the FIFO was opened";
    engine::PictureList* list = result.get();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Items.size(), 3u);
    EXPECT_FALSE(list->Items[0].Bitmap);
    EXPECT_FALSE(list->Items[1].Bitmap);
    EXPECT_TRUE(list->Items[2].Bitmap);
    EXPECT_EQ(list->Items[2].TranY, 3.f);
    JE_ReleasePicture(list);
}

// Only the high bytes are kept: 0x8000 becomes grey 0x80, giving 0xFF808080, and 0xFFFF gives
// 0xFFFFFFFF.
TEST_F(PictureStoreTest, SixteenBitGreyFramesKeepTheirHighBytes) {
    // Two pixels: 0x8000 and 0xFFFF (bottom row first in FreeImage).
    engine::FiBitmap grey(FreeImage_AllocateT(FIT_UINT16, 2, 1));
    ASSERT_TRUE(grey);
    auto* px = reinterpret_cast<uint16_t*>(FreeImage_GetScanLine(grey.Get(), 0));
    px[0] = 0x8000;
    px[1] = 0xFFFF;
    std::filesystem::create_directories(dir_ / "4/1");
    // Saved twice, so the same data is read both as a frame list (4/1) and as a single-frame
    // picture (4/2).
    for (const char* name : {"4/1/g.png", "4/2.png"})
        ASSERT_TRUE(FreeImage_Save(FIF_PNG, grey.Get(), (dir_ / name).c_str(), 0));
    std::ofstream(dir_ / "4/1/frames.txt") << "g.png\n";

    for (uint32_t id : {1u, 2u}) {
        const auto key = Key(4, id);
        engine::PictureList* list = JE_GetPicture(key.data());
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->Items.size(), 1u);
        const engine::FiBitmap& bmp = list->Items[0].Bitmap;
        ASSERT_TRUE(bmp) << id;
        std::vector<uint32_t> rows(2);
        // A pitch of 8 bytes holds the two 4-byte texels.
        ASSERT_EQ(JE_GenerateTexture(bmp.Get(), 8, rows.data()), 1);
        EXPECT_EQ(rows, (std::vector<uint32_t>{0xFF808080u, 0xFFFFFFFFu})) << id;
        JE_ReleasePicture(list);
    }
}

// Fields split on spaces or tabs and extra fields are ignored. "+1" reads as 1, while partial,
// out-of-range or non-finite numbers become 0, and a last line without a newline still counts.
TEST(FrameList, LinesAndOffsets) {
    struct Case {
        const char* text;
        std::vector<std::tuple<std::string, float, float>> frames;
    } cases[] = {
        {"a.png 3 4\r\nb.png\n", {{"a.png", 3, 4}, {"b.png", 0, 0}}},
        {"# note\n\n  \t\r\n\ta.png\t-2.5  +1 extra\n", {{"a.png", -2.5f, 1}}},
        // An offset that cannot be read is 0 and leaves the other one alone.
        {"a.png abc 5\n", {{"a.png", 0, 5}}},
        {"a.png 5px 7\n", {{"a.png", 0, 7}}},
        {"a.png 1e999 2\n", {{"a.png", 0, 2}}},
        {"a.png nan -inf\n", {{"a.png", 0, 0}}},
        {"a.png 6 --1\n", {{"a.png", 6, 0}}},
        {"last.png 1 2", {{"last.png", 1, 2}}},
    };
    for (const Case& c : cases) {
        std::vector<std::tuple<std::string, float, float>> got;
        // Each FrameLine gives a file name and its two offsets.
        for (const engine::FrameLine& f : engine::ParseFrameList(c.text)) got.emplace_back(f.file, f.tranX, f.tranY);
        EXPECT_EQ(got, c.frames) << c.text;
    }
}

TEST(GenerateTexture, WritesTopRowFirstAtThePitchAndRefusesNarrowRows) {
    // FreeImage keeps scanline 0 at the bottom, so scanline 1 is the top row, which must come out
    // first.
    engine::FiBitmap bmp(FreeImage_Allocate(2, 2, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
    ASSERT_TRUE(bmp);
    auto* bottom = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(bmp.Get(), 0));
    auto* top = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(bmp.Get(), 1));
    top[0] = 0xFF000001u;
    top[1] = 0xFF000002u;
    bottom[0] = 0xFF000003u;
    bottom[1] = 0xFF000004u;

    std::vector<uint32_t> mem(8, 0xDEADBEEFu);  // pitch of 4 texels
    // The 16-byte pitch is 4 texels; each 2-texel row fills the first two, and the other two keep
    // 0xDEADBEEF.
    ASSERT_EQ(JE_GenerateTexture(bmp.Get(), 16, mem.data()), 1);
    EXPECT_EQ(mem, (std::vector<uint32_t>{0xFF000001u, 0xFF000002u, 0xDEADBEEFu, 0xDEADBEEFu, 0xFF000003u,
                                          0xFF000004u, 0xDEADBEEFu, 0xDEADBEEFu}));
    // A pitch of 4 bytes is narrower than the 8 a row needs, so the call returns 0; a null bitmap
    // also returns 0.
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
    // Red, green and blue land as 0x10, 0x20 and 0x30 under an opaque 0xFF alpha.
    EXPECT_EQ(one, 0xFF102030u);
}

}  // namespace
