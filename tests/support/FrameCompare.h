// Whole-frame comparison for render tests: the device's current frame, or a
// region of it, against a reference PNG kept under tests/.
//
//   EXPECT_TRUE(FrameMatchesReference(*device, "ui/core/references/window.png", 3));
//
// The frame matches when no channel (A, R, G, B) of any pixel differs from the
// reference by more than the tolerance. On a mismatch the actual frame and a
// difference image (matching pixels dimmed, differing pixels red) are written
// beside the test program in frame-failures/, and the message names both files.
//
// To make or renew a reference, run the test with HALL_UPDATE_REFERENCES=1 in
// the environment: the frame is then written as the reference (under the
// source tree's tests/) and the comparison passes. Look at the new picture
// before committing it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/D3D8.h"

namespace testing_support {

// A rectangle of the frame; a width or height of 0 takes the whole frame.
struct FrameRegion {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

::testing::AssertionResult FrameMatchesReference(const Direct3DDevice8& device, const std::string& reference,
                                                 int tolerance, FrameRegion region = {});

// While it lives, failures are written to this folder instead (the
// comparison's own tests, whose failures are expected).
class ScopedFrameFailureFolder {
public:
    explicit ScopedFrameFailureFolder(std::filesystem::path folder);
    ~ScopedFrameFailureFolder();
    ScopedFrameFailureFolder(const ScopedFrameFailureFolder&) = delete;
    ScopedFrameFailureFolder& operator=(const ScopedFrameFailureFolder&) = delete;

private:
    std::filesystem::path previous_;
};

// A PNG file as 0xAARRGGBB pixels, rows top-down; false when it cannot be read.
bool ReadPng(const std::filesystem::path& file, int32_t& width, int32_t& height, std::vector<uint32_t>& pixels);

}  // namespace testing_support
