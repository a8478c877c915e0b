/*
 * Checks the error and trace log against a temporary app folder: the exact text of one error line,
 * lines held in memory until InitLogFolder makes a run folder under log/Hall, repeats folded into
 * counts, and pruning of old run folders. strAppPath and strLogDir are process-wide state read by
 * InitLogFolder and LogError. LogFolderTest points strAppPath at a fresh TempDir and clears
 * strLogDir before and after each test. The plain TEST cases set and clear those globals
 * themselves.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/Mod_Game.h"
#include "base/ProgramState.h"
#include "support/DateFields.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::TempDir;

namespace {

// The time defaults to noon, which is why the expected run folders end in _12_00_00.
std::tm Day(int y, int m, int d, int hh = 12, int mm = 0, int ss = 0) {
    return testing_support::DateFields(y, m, d, hh, mm, ss);
}

class LogFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        strAppPath = dir.str();
        strLogDir.clear();
    }
    void TearDown() override {
        strAppPath.clear();
        strLogDir.clear();
    }
    fs::path Base() const { return dir.path() / "log" / "Hall"; }
    // Gives the run folder a sub-folder, so pruning has nested content to remove.
    void MakeRun(const std::string& name) { fs::create_directories(Base() / name / "sub"); }
    bool Has(const std::string& name) const { return fs::exists(Base() / name); }

    TempDir dir;
};

TEST(ErrorLog, LineFormatIsExact) {
    std::string line = FormatErrorLine(Day(2026, 3, 4, 5, 6, 7), 13, "类型不匹配, x", 0, "GameLoop",
                                       "Mod_EngineOper");
    // The layout is "ErrMsg:" with the date and time, then number, description, "At Line" and line
    // number, procedure, and module. Nothing separates the description from "At Line".
    EXPECT_EQ(line, "ErrMsg:2026-03-04 05:06:07,13,类型不匹配, xAt Line0,GameLoop,Mod_EngineOper");
    EXPECT_EQ(FormatErrorLine(Day(2026, 12, 31, 23, 59, 59), -5, "", 17, "p", "m"),
              "ErrMsg:2026-12-31 23:59:59,-5,At Line17,p,m");
    // Line breaks in any text field cannot start a forged line.
    EXPECT_EQ(FormatErrorLine(Day(2026, 1, 2, 3, 4, 5), 1, "a\r\nErrMsg:forged\n", 0, "p\r", "m\nx"),
              "ErrMsg:2026-01-02 03:04:05,1,a  ErrMsg:forged At Line0,p ,m x");
}

TEST_F(LogFolderTest, LogErrorAppendsCodePageLinesAndHoldsEarlyOnes) {
    // Reported before the run folder exists: held, then written.
    LogError(RuntimeError(9), "Early", "Mod_Game");
    InitLogFolder(Day(2026, 5, 10), 4242);
    // The run folder name is yyyy_mm_dd_hh_mm_ss_pid, so noon on 2026-05-10 with pid 4242 gives
    // 2026_05_10_12_00_00_4242.
    EXPECT_EQ(fs::path(strLogDir), Base() / "2026_05_10_12_00_00_4242");
    LogError(RuntimeError(53, "找不到文件"), "Main", "Mod_Game");
    std::string bytes = ReadFileBytes(fs::path(strLogDir) / "log.corvanalog");
    // Two lines, the held one and the new one, each ending in CRLF.
    ASSERT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 2);
    // An error raised with only its number takes a standard description.
    EXPECT_NE(bytes.find(",9,Subscript out of rangeAt Line0,Early,Mod_Game\r\n"), std::string::npos);
    // The Chinese description is written in code page 936.
    EXPECT_NE(bytes.find(",53,\xD5\xD2\xB2\xBB\xB5\xBD\xCE\xC4\xBC\xFE" "At Line0,Main,Mod_Game\r\n"),
              std::string::npos);
}

TEST_F(LogFolderTest, AStateResetForgetsLinesHeldForAFolder) {
    // What one test logged without a folder must not reach the next test's log.
    LogError(RuntimeError(9), "Early", "Mod_Game");
    ResetProgramState();
    // Set again after the reset, so the new run folder lands in this test's TempDir.
    strAppPath = dir.str();
    InitLogFolder(Day(2026, 5, 10), 4242);
    // The held line from before the reset must not appear in the new log.
    EXPECT_EQ(ReadFileBytes(fs::path(strLogDir) / "log.corvanalog"), "");
}

TEST_F(LogFolderTest, ARunOfOneLineIsWrittenOnceWithItsCount) {
    // Held before the folder exists, counted all the same.
    LogError(RuntimeError(13), "Early", "Mod_Test");
    LogError(RuntimeError(13), "Early", "Mod_Test");
    InitLogFolder(Day(2026, 5, 10), 4242);
    const RuntimeError flood(9, "too few field texts (field 1), 25/2/3");
    // The arithmetic is 2500 = 1 + 1000 + 1000 + 499. The first copy is written in full, and each
    // further 1000 copies become one "(repeated 1000 times)" line. The 499 left over are written
    // when a different line breaks the run.
    for (int i = 0; i < 2500; ++i) LogError(flood, "EncodeMsg", "NW_Mod_SendMsg");
    LogError(RuntimeError(13), "Other", "Mod_Test");
    // After the run is broken, the same text starts a new run and is written in full again.
    LogError(flood, "EncodeMsg", "NW_Mod_SendMsg");
    const std::string bytes = ReadFileBytes(fs::path(strLogDir) / "log.corvanalog");
    std::vector<std::string> tails;  // each line without its time
    // Splits on CRLF and keeps each line from its first comma on, dropping the timestamp, which
    // varies.
    for (size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2) {
        const std::string line = bytes.substr(at, end - at);
        tails.push_back(line.substr(line.find(',')));
    }
    const std::string f = ",9,too few field texts (field 1), 25/2/3At Line0,EncodeMsg,NW_Mod_SendMsg";
    EXPECT_EQ(tails, (std::vector<std::string>{",13,Type mismatchAt Line0,Early,Mod_Test",
                                               ",13,Type mismatchAt Line0,Early,Mod_Test (repeated 1 times)",
                                               f,
                                               f + " (repeated 1000 times)",
                                               f + " (repeated 1000 times)",
                                               f + " (repeated 499 times)",
                                               ",13,Type mismatchAt Line0,Other,Mod_Test",
                                               f}));
    // A log removed since (by a test, by hand) takes the line again.
    fs::remove(fs::path(strLogDir) / "log.corvanalog");
    // With the log file gone, this copy is written in full instead of being counted into the run.
    LogError(flood, "EncodeMsg", "NW_Mod_SendMsg");
    const std::string again = ReadFileBytes(fs::path(strLogDir) / "log.corvanalog");
    EXPECT_EQ(again.substr(again.find(',')), f + "\r\n");
}

TEST_F(LogFolderTest, PrunesOldRunsAndKeepsFourNewest) {
    // A folder counts as a run only if it has seven "_"-separated numeric parts, a two-digit month
    // and a year up to 2100. Among those, runs from the same month and at most one day earlier are
    // kept. The month and year cases show that the last day of the previous month or year is
    // removed.
    struct Case {
        std::tm now;
        std::string folder;
        bool kept;
    } cases[] = {
        {Day(2026, 5, 10), "2026_05_10_08_00_00_1", true},   // same day
        {Day(2026, 5, 10), "2026_05_09_08_00_00_1", true},   // day before
        {Day(2026, 5, 10), "2026_05_08_08_00_00_1", false},  // two days before
        {Day(2026, 5, 10), "2026_05_08_08_00_00_12345678901234", false},  // a long process id is ours
        {Day(2026, 5, 2), "2026_05_01_08_00_00_1", true},    // difference 1
        {Day(2026, 5, 1), "2026_04_30_08_00_00_1", false},   // month test
        {Day(2026, 1, 1), "2025_12_31_08_00_00_1", false},   // year test
        {Day(2026, 5, 10), "2026_5_10_08_00_00_1", true},    // month with one digit: not ours
        {Day(2026, 5, 10), "2101_05_10_08_00_00_1", true},   // year above 2100: not ours
        {Day(2026, 5, 10), "2020_05_10_08_00_00", true},     // six parts: not ours
        {Day(2026, 5, 10), "2020_05_10_08_00_00_1_2", true}, // eight parts: not ours
        {Day(2026, 5, 10), "2020_05_1x_08_00_00_1", true},   // not a number
        {Day(2026, 5, 10), "x2020_05_10_08_00_00", true},    // first "_" elsewhere
    };
    for (const auto& c : cases) {
        // Each case starts from an empty log tree.
        fs::remove_all(dir.path() / "log");
        MakeRun(c.folder);
        InitLogFolder(c.now, 77);
        EXPECT_EQ(Has(c.folder), c.kept) << c.folder;
        // InitLogFolder also makes the new run folder, whatever the pruning did.
        EXPECT_TRUE(fs::is_directory(strLogDir));
    }
}

TEST_F(LogFolderTest, ARunFolderThatCannotBeMadeLeavesTheLogInMemory) {
    // A plain file where the log folder should be: no folder can be made below it.
    testing_support::WriteFileBytes(dir.path() / "log", "");
    // Stderr is captured to count the warnings.
    testing::internal::CaptureStderr();
    // "log" is a plain file here, so creating the run folder fails. InitLogFolder must report the
    // failure and carry on, not throw.
    EXPECT_NO_THROW(InitLogFolder(Day(2026, 5, 10), 88));
    LogError(RuntimeError(13), "Held", "Mod_Test");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(strLogDir, "");
    EXPECT_NE(said.find("cannot create the log folder " + (Base() / "2026_05_10_12_00_00_88").string()),
              std::string::npos)
        << said;
    // Only one stderr line appears: the LogError while no folder exists holds its line silently.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    // The held line is written once a folder can be made.
    fs::remove(dir.path() / "log");
    // A new pid gives a new folder name, and the held line is written into it.
    InitLogFolder(Day(2026, 5, 10), 89);
    const std::string bytes = ReadFileBytes(fs::path(strLogDir) / "log.corvanalog");
    EXPECT_NE(bytes.find(",13,Type mismatchAt Line0,Held,Mod_Test\r\n"), std::string::npos) << bytes;
}

TEST_F(LogFolderTest, SixRunsOfOneDayLeaveTheFourNewest) {
    // Six runs from 10:01 to 10:06 on the same day are all recent enough. Only the four with the
    // newest names survive, besides the new 11:00 run.
    for (int minute = 1; minute <= 6; ++minute) MakeRun("2026_05_10_10_0" + std::to_string(minute) + "_00_9");
    // A file whose name is not a run name is never pruned.
    testing_support::WriteFileBytes(Base() / "notes.txt", "x");
    // An old lzNet.corvanalog in the app folder itself is removed by InitLogFolder.
    testing_support::WriteFileBytes(dir.path() / "lzNet.corvanalog", "old");
    InitLogFolder(Day(2026, 5, 10, 11), 5);
    EXPECT_FALSE(Has("2026_05_10_10_01_00_9"));
    EXPECT_FALSE(Has("2026_05_10_10_02_00_9"));
    for (int minute = 3; minute <= 6; ++minute) EXPECT_TRUE(Has("2026_05_10_10_0" + std::to_string(minute) + "_00_9"));
    EXPECT_TRUE(Has("notes.txt"));
    EXPECT_TRUE(Has("2026_05_10_11_00_00_5"));
    EXPECT_FALSE(fs::exists(dir.path() / "lzNet.corvanalog"));
}

TEST_F(LogFolderTest, DeleteFolderTreeGoesOneLevelDeep) {
    fs::create_directories(Base() / "a" / "b" / "c");
    fs::create_directories(Base() / "d" / "e");
    testing_support::WriteFileBytes(Base() / "d" / "e" / "f.txt", "x");
    // DeleteFolderTree removes a folder's files and its direct sub-folders' files, then those
    // sub-folders and the folder. A folder nested deeper blocks removal, so "a" keeps its "b/c"
    // chain.
    DeleteFolderTree("a", Base().string());
    DeleteFolderTree("d", Base().string());
    EXPECT_TRUE(Has("a/b/c"));  // too deep: stays partly emptied
    EXPECT_FALSE(Has("d"));
    // A name that does not exist is ignored without throwing.
    DeleteFolderTree("missing", Base().string());
}

TEST_F(LogFolderTest, PruningNeverFollowsLinksOutOfTheLogFolder) {
    const fs::path outside = dir.path() / "outside";
    fs::create_directories(outside / "inner");
    testing_support::WriteFileBytes(outside / "keep.txt", "x");
    testing_support::WriteFileBytes(outside / "inner" / "keep.txt", "x");
    // An old run folder holding a link to a folder, and a link named like an old run folder.
    MakeRun("2026_05_01_08_00_00_1");
    // The link sits inside an old run. The run is deleted, but the folder the link points to keeps
    // its files.
    fs::create_directory_symlink(outside, Base() / "2026_05_01_08_00_00_1" / "link");
    fs::create_directories(Base());
    // A link named like an old run is skipped by pruning, because it is not a folder.
    fs::create_directory_symlink(outside, Base() / "2026_05_02_08_00_00_1");
    InitLogFolder(Day(2026, 5, 10), 3);
    EXPECT_FALSE(Has("2026_05_01_08_00_00_1"));
    EXPECT_TRUE(fs::is_symlink(Base() / "2026_05_02_08_00_00_1"));  // not a folder: left alone
    // Called directly, DeleteFolderTree removes the link itself and leaves its target untouched.
    DeleteFolderTree("2026_05_02_08_00_00_1", Base().string());
    EXPECT_FALSE(fs::exists(fs::symlink_status(Base() / "2026_05_02_08_00_00_1")));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_TRUE(fs::exists(outside / "inner" / "keep.txt"));
}

TEST(ErrorLog, TracingOffWritesNothing) {
    TempDir dir;
    strAppPath = dir.str();
    // With tracing off, neither TraceEnter nor WriteTrace creates Room.log.
    bTraceOn = false;
    InitLogFolder(Day(2026, 5, 10), 1);
    TraceEnter("Proc", "extra");
    WriteTrace("line");
    EXPECT_FALSE(fs::exists(fs::path(strLogDir) / "Room.log"));
    strAppPath.clear();
    strLogDir.clear();
}

TEST(ErrorLog, TrapStepLogsAndCarriesOnOnlyWhileTrapping) {
    TempDir dir;
    strAppPath = dir.str();
    InitLogFolder(Day(2026, 5, 10), 2);
    bTrapError = true;
    // While bTrapError is set, TrapStep catches the RuntimeError, logs it under the step and
    // module names, and returns false. It returns true when nothing is thrown.
    EXPECT_FALSE(TrapStep("Step", "Mod_Test", [] { throw RuntimeError(11); }));
    EXPECT_TRUE(TrapStep("Step", "Mod_Test", [] {}));
    bTrapError = false;
    // With trapping off, the error propagates to the caller.
    EXPECT_THROW(TrapStep("Step", "Mod_Test", [] { throw RuntimeError(11); }), RuntimeError);
    std::string bytes = ReadFileBytes(fs::path(strLogDir) / "log.corvanalog");
    EXPECT_NE(bytes.find(",11,Division by zeroAt Line0,Step,Mod_Test\r\n"), std::string::npos);
    EXPECT_EQ(GetTextByteLength(""), 0);
    EXPECT_EQ(GetTextByteLength("abc"), 3);
    // Byte length in code page 936: two Chinese characters give 4 bytes, where UTF-8 would give 6.
    EXPECT_EQ(GetTextByteLength("中文"), 4);
    strAppPath.clear();
    strLogDir.clear();
}

}  // namespace
