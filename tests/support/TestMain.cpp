// The main of every test program: GoogleTest with the program-wide state put
// back to its start values before each test, so tests pass in any order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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
    // Run by CTest with the test command's resource file, a test that shows
    // ordinary windows is given one of its virtual displays ("id:<n>,slots:1"),
    // so such tests run side by side without sharing focus and pointer.
    if (const char* d = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAYS")) {
        const std::string given = d;
        if (given.rfind("id:", 0) == 0) setenv("DISPLAY", (":" + given.substr(3, given.find(',') - 3)).c_str(), 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetStateBeforeEachTest);
    return RUN_ALL_TESTS();
}
