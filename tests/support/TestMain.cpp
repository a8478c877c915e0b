// The main of every test program: GoogleTest with the program-wide state put
// back to its start values before each test, so tests pass in any order.
#include <gtest/gtest.h>

#include "base/ProgramState.h"

namespace {

class ResetStateBeforeEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ResetProgramState(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetStateBeforeEachTest);
    return RUN_ALL_TESTS();
}
