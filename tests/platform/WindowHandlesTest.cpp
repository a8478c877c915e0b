/*
 * Checks the window handle table. Registering gives a positive handle, gives the same handle for a
 * repeated window, and gives 0 for null. Lookups work both ways. Unregistering clears only that
 * entry and ignores unknown handles.
 */
#include "platform/WindowHandles.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowHandles, RegisterLookUpAndForget) {
    auto* a = reinterpret_cast<SDL_Window*>(0x1000);
    auto* b = reinterpret_cast<SDL_Window*>(0x2000);
    const int32_t ha = platform::RegisterWindow(a);
    const int32_t hb = platform::RegisterWindow(b);
    EXPECT_GT(ha, 0);
    EXPECT_GT(hb, 0);
    EXPECT_NE(ha, hb);
    EXPECT_EQ(platform::RegisterWindow(a), ha);  // registered twice: same handle
    EXPECT_EQ(platform::WindowFromHandle(ha), a);
    EXPECT_EQ(platform::HandleFromWindow(b), hb);
    EXPECT_EQ(platform::RegisterWindow(nullptr), 0);

    platform::UnregisterWindow(ha);
    EXPECT_EQ(platform::WindowFromHandle(ha), nullptr);
    EXPECT_EQ(platform::HandleFromWindow(a), 0);
    EXPECT_EQ(platform::WindowFromHandle(hb), b);
    const int32_t again = platform::RegisterWindow(a);
    // A window registered again after being forgotten gets a handle that differs from the one b
    // still holds.
    EXPECT_NE(again, hb);
    platform::UnregisterWindow(again);
    platform::UnregisterWindow(hb);
    platform::UnregisterWindow(12345);  // unknown: ignored
}

}  // namespace
