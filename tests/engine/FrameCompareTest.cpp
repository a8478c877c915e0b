// The whole-frame comparison the render tests use: tolerance per channel,
// regions, and what a failure leaves behind.
#include "support/FrameCompare.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/EngineSupport.h"
#include "support/TempDir.h"

namespace {

constexpr uint32_t kFill = 0xFF204060u;

TEST(FrameCompare, ToleranceRegionsAndFailures) {
    // An 8 x 6 frame in one colour but for pixel (5, 4), brighter in green by
    // a step per case; the reference is all one colour.
    struct Case {
        const char* what;
        int greenStep;
        int tolerance;
        testing_support::FrameRegion region;
        int refW, refH;
        bool matches;
    } cases[] = {
        {"same frame", 0, 0, {}, 8, 6, true},
        {"off by the tolerance", 3, 3, {}, 8, 6, true},
        {"off by one more", 4, 3, {}, 8, 6, false},
        {"region leaving the pixel out", 40, 0, {0, 0, 4, 4}, 4, 4, true},
        {"region holding the pixel", 40, 0, {4, 2, 4, 4}, 4, 4, false},
        {"other size", 0, 0, {}, 7, 6, false},
    };
    auto device = Direct3DDevice8::CreateOffscreen(8, 6);
    ASSERT_TRUE(device);
    // The failures this test makes are written in a folder of its own.
    testing_support::TempDir failures;
    testing_support::ScopedFrameFailureFolder into(failures.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kFill, 0, 0);
        const RECT odd{5, 4, 6, 5};
        device->Clear(1, &odd, D3DCLEAR_TARGET, kFill + (static_cast<uint32_t>(c.greenStep) << 8), 0, 0);
        testing_support::TempDir dir;
        const std::string file = (dir / "ref.png").string();  // absolute: taken as it is
        ASSERT_TRUE(testing_support::WritePng(file, c.refW, c.refH,
                                              std::vector<uint32_t>(static_cast<size_t>(c.refW * c.refH), kFill)));
        const auto result = testing_support::FrameMatchesReference(*device, file, c.tolerance, c.region);
        EXPECT_EQ(static_cast<bool>(result), c.matches) << result.message();
        if (c.matches) continue;
        // The failure names the actual frame it wrote: the region's pixels.
        const std::string message = result.message();
        const size_t at = message.find("actual frame: ");
        ASSERT_NE(at, std::string::npos) << message;
        const std::string actual = message.substr(at + 14, message.find(';', at) - at - 14);
        EXPECT_EQ(std::filesystem::path(actual).parent_path(), failures.path());
        int32_t w = 0, h = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(testing_support::ReadPng(actual, w, h, pixels)) << actual;
        int32_t rw = 0, rh = 0;
        device->OutputSize(rw, rh);
        if (c.region.width) rw = c.region.width, rh = c.region.height;
        ASSERT_EQ(w, rw);
        ASSERT_EQ(h, rh);
        EXPECT_EQ(pixels[static_cast<size_t>((4 - c.region.y) * w + 5 - c.region.x)],
                  kFill + (static_cast<uint32_t>(c.greenStep) << 8));
    }

    // A missing reference fails and says how to write one.
    const auto missing = testing_support::FrameMatchesReference(*device, "engine/references/none.png", 0);
    EXPECT_FALSE(missing);
    EXPECT_NE(std::string(missing.message()).find("HALL_UPDATE_REFERENCES=1"), std::string::npos);
}

}  // namespace
