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

class ImageLimitTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = engine::PictureRoot();
        engine::SetPictureRoot(dir_.str());
        engine::SetImageRefusalReport([this](const std::string& what) { reports.push_back(what); });
        device = Direct3DDevice8::CreateOffscreen(8, 8);
        ASSERT_TRUE(device);
    }
    void TearDown() override {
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
             const uint8_t key[16] = {0x40, 2, 0, 0, 0, 9};
             engine::PictureList* list = JE_GetPicture(key);
             const bool got = list && list->Count == 1 && list->Items[0].Bitmap;
             JE_ReleasePicture(list);
             return got;
         }},
        {"texture from file",
         [&] {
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
    struct Size {
        uint32_t width, height;
        bool loads;
    } sizes[] = {{60000, 60000, false}, {16385, 2, false}, {2, 16385, false}, {16384, 2, true}};
    for (const Size& size : sizes) {
        const std::vector<uint8_t> png = testing_support::PngClaimingSize(size.width, size.height);
        bytes.assign(png.begin(), png.end());
        std::ofstream(file, std::ios::binary) << bytes;
        const std::string claimed = std::to_string(size.width) + " x " + std::to_string(size.height);
        for (const Loader& loader : loaders) {
            SCOPED_TRACE(std::string(loader.name) + ", " + claimed);
            reports.clear();
            bool loaded = false;
            const long growthKb = testing_support::PeakGrowthKb([&] { loaded = loader.load(); });
            EXPECT_EQ(loaded, size.loads);
            if (size.loads) {
                EXPECT_TRUE(reports.empty());
                continue;
            }
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_NE(reports[0].find(claimed + " exceeds the texture limit of 16384"), std::string::npos)
                << reports[0];
            ASSERT_GE(growthKb, 0) << "the resident peak cannot be reset here";
            EXPECT_LT(growthKb, 4096);
        }
    }
}

}  // namespace
