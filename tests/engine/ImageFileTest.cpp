// Every engine loader of picture files and bytes reads the size from the
// header first and refuses sides above the texture limit without decoding.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/D3D8.h"
#include "engine/ImageFile.h"
#include "engine/RAzozodOz.h"
#include "support/MemoryPeak.h"
#include "support/TempDir.h"

namespace {

// Points the picture root at a temporary folder, collects every refusal message in reports, and
// opens an 8 x 8 offscreen device for the texture loaders.
class ImageLimitTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = engine::PictureRoot();
        engine::SetPictureRoot(dir_.str());
        // The report lambda captures this, which is why TearDown removes it before the fixture
        // goes away.
        engine::SetImageRefusalReport([this](const std::string& what) { reports.push_back(what); });
        device = Direct3DDevice8::CreateOffscreen(8, 8);
        ASSERT_TRUE(device);
    }
    void TearDown() override {
        // Removed before the root is restored, so no later load reports into a destroyed vector.
        engine::SetImageRefusalReport(nullptr);
        engine::SetPictureRoot(previousRoot_);
    }

    testing_support::TempDir dir_;
    std::string previousRoot_;
    DevicePtr device;
    std::vector<std::string> reports;
};

TEST_F(ImageLimitTest, SidesAboveTheTextureLimitAreRefusedBeforeDecoding) {
    std::filesystem::create_directories(dir_ / "2");
    const std::string file = (dir_ / "2" / "9.png").string();
    std::string bytes;
    // Each loader: true when it gave a picture.
    struct Loader {
        const char* name;
        std::function<bool()> load;
    } loaders[] = {
        {"picture store",
         [&] {
             // Kind 2 and id 9 name 2/9.png, the file each picture is written to.
             const uint8_t key[16] = {0x40, 2, 0, 0, 0, 9};
             engine::PictureList* list = JE_GetPicture(key);
             // True only for a list of exactly one frame with a decoded bitmap; JE_ReleasePicture
             // is given the list even when it is null.
             const bool got = list && list->Count == 1 && list->Items[0].Bitmap;
             JE_ReleasePicture(list);
             return got;
         }},
        {"texture from file",
         [&] {
             // A D3DError thrown by the loader counts as no picture.
             try {
                 return D3DXCreateTextureFromFileEx(device, file, D3DX_DEFAULT, D3DX_DEFAULT, 0, 0, D3DFMT_UNKNOWN,
                                                    D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr,
                                                    nullptr) != nullptr;
             } catch (const D3DError&) {
                 return false;
             }
         }},
        {"texture from memory",
         [&] {
             try {
                 return D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), bytes.size(), D3DX_DEFAULT,
                                                            D3DX_DEFAULT, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                            D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr,
                                                            nullptr) != nullptr;
             } catch (const D3DError&) {
                 return false;
             }
         }},
    };
    // A GIF of screenW x screenH whose one frame is frameW x frameH (a 1 x 1 picture's data).
    const auto gif = [](uint16_t screenW, uint16_t screenH, uint16_t frameW, uint16_t frameH) {
        // Writes a 16-bit value low byte first: 60000 = 0xEA60 becomes 0x60 then 0xEA.
        const auto le = [](uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
        return "GIF89a" + le(screenW) + le(screenH) + std::string("\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF", 9) +
               std::string("\x21\xF9\x04\x00\x00\x00\x00\x00", 8) +  // an extension to step over
               "\x2C" + le(0) + le(0) + le(frameW) + le(frameH) + std::string("\x00\x02\x02\x44\x01\x00\x3B", 7);
    };
    const auto png = [](uint32_t w, uint32_t h) {
        // A PNG whose header states w x h.
        const std::vector<uint8_t> b = testing_support::PngClaimingSize(w, h);
        return std::string(b.begin(), b.end());
    };
    struct Picture {
        std::string name, bytes;
        bool loads;
        std::string claimed;  // the size the refusal names
    } pictures[] = {
        {"PNG 60000 x 60000", png(60000, 60000), false, "60000 x 60000"},
        {"PNG 16385 x 2", png(16385, 2), false, "16385 x 2"},
        {"PNG 2 x 16385", png(2, 16385), false, "2 x 16385"},
        {"PNG 16384 x 2", png(16384, 2), true, ""},
        {"GIF 1 x 1", gif(1, 1, 1, 1), true, ""},
        {"GIF screen 60000 x 60000", gif(60000, 60000, 1, 1), false, "60000 x 60000"},
        {"GIF frame 60000 x 1", gif(1, 1, 60000, 1), false, "60000 x 1"},
    };
    for (const Picture& picture : pictures) {
        // Every picture is both written to the file and kept in bytes, so the file and memory
        // loaders see the same data.
        bytes = picture.bytes;
        std::ofstream(file, std::ios::binary) << bytes;
        for (const Loader& loader : loaders) {
            SCOPED_TRACE(std::string(loader.name) + ", " + picture.name);
            reports.clear();
            bool loaded = false;
            // Measures how far the resident peak grows while this one load runs.
            const long growthKb = testing_support::PeakGrowthKb([&] { loaded = loader.load(); });
            EXPECT_EQ(loaded, picture.loads);
            // A picture that loads must leave no report.
            if (picture.loads) {
                EXPECT_TRUE(reports.empty());
                continue;
            }
            ASSERT_EQ(reports.size(), 1u);
            // A side of 16384 passes but 16385 on either side is refused, and a GIF is refused
            // when either the screen or the frame is too large.
            EXPECT_NE(reports[0].find(picture.claimed + " exceeds the texture limit of 16384"), std::string::npos)
                << reports[0];
            // A negative growth means the resident peak could not be reset.
            ASSERT_GE(growthKb, 0) << "the resident peak cannot be reset here";
            // Decoding 60000 x 60000 at 4 bytes per pixel would need 14.4 GB, so a growth under 4
            // MB shows that nothing was decoded.
            EXPECT_LT(growthKb, 4096);
        }
    }
}

}  // namespace
