// Measuring how far the process's resident memory peaks while code runs, and
// a picture file whose header claims a huge size.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Whether AddressSanitizer is built in (GCC and clang say so differently); it
// keeps freed memory in quarantine, so resident sizes say nothing there.
#if defined(__SANITIZE_ADDRESS__)
#define HALL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HALL_ADDRESS_SANITIZER 1
#endif
#endif

namespace testing_support {

// Kilobytes by which the resident peak rose above the size before fn ran (the
// peak mark is reset first); -1 when the system cannot reset it.
long PeakGrowthKb(const std::function<void()>& fn);

// A PNG of a few kilobytes whose header claims width x height RGBA pixels; its
// data holds only the first rows.
std::vector<uint8_t> PngClaimingSize(uint32_t width, uint32_t height);

}  // namespace testing_support
