/*
 * Compares the device's current frame, or a rectangle of it, with a reference PNG under the tests
 * folder and reports the result as a GoogleTest assertion. FrameMatchesReference copies the region
 * out of the read-back pixels and clears files left by an earlier failure. When
 * HALL_UPDATE_REFERENCES is 1 it writes the region as the reference; otherwise it loads the
 * reference with ReadPng and compares pixel by pixel. On a mismatch it writes the actual frame and
 * a difference image into the failure folder, which ScopedFrameFailureFolder can redirect through
 * one shared static path.
 */
#include "support/FrameCompare.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <utility>

#include "support/EngineSupport.h"

namespace fs = std::filesystem;

namespace testing_support {
namespace {

// A function-local static, so every caller shares one path; it stays empty until a
// ScopedFrameFailureFolder sets it.
fs::path& FailureFolderOverride() {
    static fs::path folder;
    return folder;
}

// Where failures are written: beside the test program, unless a test says otherwise.
fs::path FailureFolder() {
    const fs::path& given = FailureFolderOverride();
    // The default comes from /proc/self/exe, which resolves to the running test program, so
    // failures land beside it.
    return given.empty() ? fs::read_symlink("/proc/self/exe").parent_path() / "frame-failures" : given;
}

// The largest difference of one channel between two pixels.
int ChannelDifference(uint32_t a, uint32_t b) {
    int most = 0;
    // Each step of 8 takes one byte, covering B, G, R and A; 0xFF102030 against 0xFF10203A differs
    // by 10, in the lowest byte.
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        most = std::max(most, d);
    }
    return most;
}

// A matching pixel as a dim grey of its brightness, a differing one red.
uint32_t DifferencePixel(uint32_t actual, bool differs) {
    if (differs) return 0xFFFF0000u;
    // The sum of three channels divided by 12 is their average dimmed to a quarter: white sums to
    // 765 and gives grey 63.
    const uint32_t grey = (((actual >> 16) & 0xFF) + ((actual >> 8) & 0xFF) + (actual & 0xFF)) / 12;
    return 0xFF000000u | grey << 16 | grey << 8 | grey;
}

std::string Hex(uint32_t v) {
    std::ostringstream s;
    s << "0x" << std::hex << v;
    return s.str();
}

}  // namespace

// The current override is kept so that nested scopes restore their outer folder as they end.
ScopedFrameFailureFolder::ScopedFrameFailureFolder(fs::path folder) : previous_(FailureFolderOverride()) {
    FailureFolderOverride() = std::move(folder);
}

ScopedFrameFailureFolder::~ScopedFrameFailureFolder() { FailureFolderOverride() = previous_; }

bool ReadPng(const fs::path& file, int32_t& width, int32_t& height, std::vector<uint32_t>& pixels) {
    FIBITMAP* loaded = FreeImage_Load(FIF_PNG, file.c_str(), 0);
    if (!loaded) return false;
    // Converting to 32 bits lets every PNG depth be copied as four bytes per pixel; the loaded
    // original is freed whether or not conversion succeeds.
    FIBITMAP* dib = FreeImage_ConvertTo32Bits(loaded);
    FreeImage_Unload(loaded);
    if (!dib) return false;
    width = static_cast<int32_t>(FreeImage_GetWidth(dib));
    height = static_cast<int32_t>(FreeImage_GetHeight(dib));
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    // FreeImage keeps rows bottom-up; a 32-bit texel reads as 0xAARRGGBB.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * width, FreeImage_GetScanLine(dib, height - 1 - y),
                    static_cast<size_t>(width) * 4);
    FreeImage_Unload(dib);
    return true;
}

::testing::AssertionResult FrameMatchesReference(const Direct3DDevice8& device, const std::string& reference,
                                                 int tolerance, FrameRegion region) {
    int32_t frameW = 0, frameH = 0;
    device.OutputSize(frameW, frameH);
    const std::vector<uint32_t> frame = device.ReadPixels();
    // A zero or negative width or height means the whole frame, and then x and y are replaced as
    // well.
    if (region.width <= 0 || region.height <= 0) region = FrameRegion{0, 0, frameW, frameH};
    // Checked before copying, since the copy below reads region.width pixels from region.x in each
    // chosen frame row.
    if (region.x < 0 || region.y < 0 || region.x + region.width > frameW || region.y + region.height > frameH)
        return ::testing::AssertionFailure() << "region outside the " << frameW << " x " << frameH << " frame";
    std::vector<uint32_t> actual(static_cast<size_t>(region.width) * static_cast<size_t>(region.height));
    for (int32_t y = 0; y < region.height; ++y)
        std::memcpy(actual.data() + static_cast<size_t>(y) * region.width,
                    frame.data() + static_cast<size_t>(region.y + y) * frameW + region.x,
                    static_cast<size_t>(region.width) * 4);

    const fs::path referenceFile = fs::path(HALL_TESTS_DIR) / reference;
    // What a failure leaves behind: the actual frame, and the difference when
    // sizes agree; a later pass removes both.
    std::string stem = reference;
    // Slashes become underscores and the extension is dropped, so "ui/core/references/window.png"
    // gives ui_core_references_window.actual.png and .diff.png in one flat folder.
    for (char& c : stem)
        if (c == '/') c = '_';
    stem = stem.substr(0, stem.rfind('.'));
    const fs::path folder = FailureFolder();
    const fs::path actualFile = folder / (stem + ".actual.png"), diffFile = folder / (stem + ".diff.png");
    std::error_code ignored;
    // Removed up front so files from an earlier failing run do not outlive a pass; errors such as
    // a missing file are ignored.
    fs::remove(actualFile, ignored);
    fs::remove(diffFile, ignored);

    const char* update = std::getenv("HALL_UPDATE_REFERENCES");
    // Only the exact value "1" updates the reference, and the frame is then stored without any
    // comparison.
    if (update && std::strcmp(update, "1") == 0) {
        fs::create_directories(referenceFile.parent_path());
        if (!WritePng(referenceFile, region.width, region.height, actual))
            return ::testing::AssertionFailure() << "cannot write the reference " << referenceFile;
        std::cerr << "wrote the reference " << referenceFile.string() << "\n";
        return ::testing::AssertionSuccess();
    }

    // Written only on the failure paths; returns the note that is appended to the failure message.
    auto writeActual = [&] {
        fs::create_directories(folder);
        WritePng(actualFile, region.width, region.height, actual);
        return "; actual frame: " + actualFile.string();
    };

    int32_t refW = 0, refH = 0;
    std::vector<uint32_t> expected;
    if (!ReadPng(referenceFile, refW, refH, expected))
        return ::testing::AssertionFailure() << "no reference " << referenceFile.string()
                                             << " (HALL_UPDATE_REFERENCES=1 writes it)" << writeActual();
    // Sizes must agree, because the loop below indexes expected by the positions in actual.
    if (refW != region.width || refH != region.height)
        return ::testing::AssertionFailure() << "frame is " << region.width << " x " << region.height
                                             << ", reference " << refW << " x " << refH << writeActual();

    std::vector<uint32_t> diff(actual.size());
    size_t differing = 0, worstAt = 0;
    int worst = -1;
    for (size_t i = 0; i < actual.size(); ++i) {
        const int d = ChannelDifference(actual[i], expected[i]);
        diff[i] = DifferencePixel(actual[i], d > tolerance);
        if (d > tolerance) ++differing;
        // Tracks the worst pixel even when it is within tolerance; the strict comparison keeps the
        // first index among equal worst differences.
        if (d > worst) worst = d, worstAt = i;
    }
    // On a pass nothing is written, so the removals above leave no failure files for this
    // reference.
    if (differing == 0) return ::testing::AssertionSuccess();
    const std::string actualNote = writeActual();
    WritePng(diffFile, region.width, region.height, diff);
    // The flat index maps back to frame coordinates: with width 100 and the region at (10, 20),
    // index 250 is (60, 22).
    const int32_t wx = region.x + static_cast<int32_t>(worstAt % region.width);
    const int32_t wy = region.y + static_cast<int32_t>(worstAt / region.width);
    return ::testing::AssertionFailure() << differing << " of " << actual.size() << " pixels differ from "
                                         << reference << " by more than " << tolerance << "; the most (" << worst
                                         << ") at (" << wx << ", " << wy << "): " << Hex(actual[worstAt])
                                         << ", reference " << Hex(expected[worstAt]) << actualNote
                                         << "; difference: " << diffFile.string();
}

}  // namespace testing_support
