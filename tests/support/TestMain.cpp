// The main of every test program: GoogleTest with the program-wide state put
// back to its start values before each test, so tests pass in any order.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/ProgramState.h"

namespace {

class ResetStateBeforeEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ResetProgramState(); }
};

}  // namespace

int main(int argc, char** argv) {
    // Headless by default: no window, no sound device, the software renderer.
    // A value already in the environment wins.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetStateBeforeEachTest);
    return RUN_ALL_TESTS();
}
