// The launcher's window messages as the main window's procedure receives
// them: what each one does to the launcher table, the download queue, the
// download question and box, and what the hall posts or starts in reply.
#include <algorithm>
#include <filesystem>

#include "hall/rooms/LaunchFixture.h"
#include "hall/rooms/Mod_RoomEntry.h"
#include "hall/windows/Mod_Function.h"

namespace {

namespace fs = std::filesystem;

// Tests here use LaunchFixture unchanged: its Post, Queue and Current helpers, its recorded posts
// and process starts, its clock and the hall's global tables, reset per case where a test loops.
class LauncherProtocol : public LaunchFixture {};

// Messages in the first list are handled by the hall and answer 0 without reaching lngPrevWndProc;
// 0x503, 0x508 and WM_SYSCOMMAND fall through, and the hall returns whatever the previous
// procedure returned.
TEST_F(LauncherProtocol, HandledMessagesAnswerZeroAndOthersReachThePreviousProcedure) {
    std::vector<uint32_t> reached;
    // Replacing lngPrevWndProc with a recorder that returns 77 makes a 77 result, and the recorded
    // message, the proof that a message was forwarded.
    lngPrevWndProc = [&](int32_t, uint32_t msg, int32_t, int32_t) {
        reached.push_back(msg);
        return 77;
    };
    for (uint32_t msg : {0x500u, 0x501u, 0x502u, 0x504u, 0x505u, 0x506u, 0x507u, 0x509u, 0x600u}) {
        SCOPED_TRACE(msg);
        EXPECT_EQ(Post(msg, 99, 0), 0);
    }
    // No handled message may reach the previous procedure, not even alongside its own handling.
    EXPECT_TRUE(reached.empty());
    for (uint32_t msg : {0x503u, 0x508u, platform::WM_SYSCOMMAND}) {
        SCOPED_TRACE(msg);
        // Each forwarded message hands back the 77 of the previous procedure, and reached.back()
        // shows that this very message was the one forwarded.
        EXPECT_EQ(Post(msg, 1, 2), 77);
        EXPECT_EQ(reached.back(), msg);
    }
}

// Rows are keyed by game id: a second announcement for game 12 overwrites the handle in its row
// instead of adding one.
TEST_F(LauncherProtocol, AnnouncementsAddReplaceAndReuseForgottenEntries) {
    Post(kLaunchWindow, 12, 500);
    Post(kLaunchWindow, 12, 501);  // same game: handle replaced
    Post(kLaunchWindow, 13, 600);
    // Three rows are slot 0 plus one row each for games 12 (index 1) and 13 (index 2).
    ASSERT_EQ(LaunchWndList.size(), 3u);
    EXPECT_EQ(LaunchWndList[1].hWnd, 501);
    EXPECT_EQ(LaunchWndHandle(13), 600);
    // The finished game's entry is taken by the next new game.
    Post(kLaunchFinished, 12, 2);
    // Game 14 is new, yet the table stays at three rows because it reuses index 1, freed by game
    // 12's finish.
    Post(kLaunchWindow, 14, 700);
    ASSERT_EQ(LaunchWndList.size(), 3u);
    EXPECT_EQ(LaunchWndList[1].Gid, 14);
    EXPECT_EQ(LaunchWndList[1].hWnd, 700);
}

// Only kLaunchWndLimit rows fit after slot 0; the remaining announcements of the 1000 are dropped.
TEST_F(LauncherProtocol, AThousandGameIdsFillTheTableToItsLimitWithOneLogLine) {
    for (int32_t gid = 1; gid <= 1000; ++gid) Post(kLaunchWindow, gid, 10000 + gid);
    // The expected size counts slot 0 as well as the full rows.
    EXPECT_EQ(LaunchWndList.size(), kLaunchWndLimit + 1);
    // The last id that fits, kLaunchWndLimit, keeps its handle 10000 + id, while the next id finds
    // no row.
    EXPECT_EQ(LaunchWndHandle(static_cast<int32_t>(kLaunchWndLimit)), 10000 + static_cast<int32_t>(kLaunchWndLimit));
    EXPECT_EQ(LaunchWndOf(static_cast<int32_t>(kLaunchWndLimit) + 1), 0);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("launcher table full"), std::string::npos) << log;
    // find and rfind landing on the same offset show that "launcher table full" was written once,
    // not once per refused game.
    EXPECT_EQ(log.find("launcher table full"), log.rfind("launcher table full"));
    // Known games still refresh their handle.
    Post(kLaunchWindow, 5, 42);
    EXPECT_EQ(LaunchWndHandle(5), 42);
}

// Each case rebuilds the queue with game 30 in slot 1 and, if queued, game 20 in slot 2, then
// sends one need message and checks which answer follows: 0x507 with command 1 to window 900, a
// launcher start for folder lhq, the question, or nothing.
TEST_F(LauncherProtocol, NeedTakesTheFirstBranchThatFits) {
    struct Case {
        const char* name;
        int32_t gid;
        bool current, queued, window, otherCurrent;
        std::vector<std::string> posts;  // besides none
        std::vector<std::string> starts;
        bool asks;
    };
    const std::string hall = std::to_string(Hall());
    // Game 20 with a window always gets command 1, even while game 30 is current; without a window
    // its launcher is started instead; game 12 is asked about, while game 21, neither queued nor
    // the one asked about, gets nothing.
    const std::vector<Case> cases = {
        {"current with window", 20, true, true, true, false, {PostText(900, 0x507, 20, 1)}, {}, false},
        {"current without window", 20, true, true, false, false, {}, {"lhq"}, false},
        {"queued, none current, window", 20, false, true, true, false, {PostText(900, 0x507, 20, 1)}, {}, false},
        {"queued, none current, no window", 20, false, true, false, false, {}, {"lhq"}, false},
        {"queued while another is current", 20, false, true, true, true, {PostText(900, 0x507, 20, 1)}, {}, false},
        {"unknown game", 21, false, false, false, false, {}, {}, false},
        {"the chosen game", 12, false, false, false, false, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting queue, launcher table, current index, posts, starts and question keeps one
        // case's leftovers from deciding the next.
        myinfo.LoadDownList.assign(1, LoadDownInfo{});
        LaunchWndList.assign(1, LaunchWndInfo{});
        myinfo.CurloadDown = 0;
        bus->Posted.clear();
        procs->Starts.clear();
        Query().Visible(false);
        Query().Tag.clear();
        // Game 30 gets queue time 1 and game 20 time 2, so game 30 is the older entry.
        Queue(1, 30, "other", "其他", 1);
        if (c.queued) Queue(2, 20, "lhq", "连环棋", 2);
        if (c.current) Current(2);
        if (c.otherCurrent) Current(1);
        // Window 900 is always announced for game 20, whichever game the need names.
        if (c.window) Post(kLaunchWindow, 20, 900);
        Post(kLaunchNeed, c.gid, 7);
        EXPECT_EQ(Posted(), c.posts);
        std::vector<std::string> starts;
        // Every case that starts a launcher starts game 20's, so the expected arguments are built
        // with id 20.
        for (const auto& folder : c.starts) starts.push_back(LauncherArg(folder, 20));
        EXPECT_EQ(LauncherArgs(), starts);
        EXPECT_EQ(Query().Visible(), c.asks);
        // When game 20's need wins over current game 30, the current index and start time go to 0
        // and slot 1 is freed.
        if (c.otherCurrent) {
            // The other game's registration gives way; it is no longer queued.
            EXPECT_EQ(myinfo.CurloadDown, 0);
            EXPECT_EQ(myinfo.LoadDownStartTime, 0);
            EXPECT_EQ(myinfo.LoadDownList[1].InUse, 0);
        }
    }
}

// Game 30 is older and tried first, but its folder "a b" is refused; slot 1 is freed and the queue
// moves straight on to game 20, whose spawned pid lands in slot 2.
TEST_F(LauncherProtocol, ANeedWhoseLauncherCannotBeStartedFreesItsGameAndTheQueueGoesOn) {
    // Game 30's folder cannot go into a command line; game 20 waits behind it.
    Queue(1, 30, "a b", "坏", 1);
    Queue(2, 20, "lhq", "连环棋", 2);
    Post(kLaunchNeed, 30, 7);
    EXPECT_EQ(myinfo.LoadDownList[1].InUse, 0);
    EXPECT_EQ(LauncherArgs(), std::vector<std::string>{LauncherArg("lhq", 20)});
    EXPECT_EQ(myinfo.LoadDownList[2].LauncherPid, procs->SpawnResult);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("launcher not started for folder \"a b\""), std::string::npos) << log;
    // One newline in the log means one line, for the refused folder, and none for game 20's
    // successful start.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

TEST_F(LauncherProtocol, TheQuestionNamesTheGameAndReplacesAnEarlierOne) {
    // Layout position 300, 200 is set beforehand so the check on Left shows where the question
    // opens.
    FormTable[kQuery].LayoutLeft = 300;
    FormTable[kQuery].LayoutTop = 200;
    // A question for game 9 is already up; the new need overwrites its whole tag.
    Query().Tag = "1:9:旧:1:old";
    // An open download box is closed and its tag cleared when the question appears.
    Box().Visible(true);
    Box().Tag = "12";
    Post(kLaunchNeed, 12, 3);
    // The tag holds five colon-separated parts: 1, game id, name, room id and folder.
    EXPECT_EQ(Query().Tag, "1:12:斗地主:88:ddz");
    EXPECT_TRUE(Query().Visible());
    EXPECT_EQ(FormTable[kQuery].Labels[1]->caption(), "斗地主未安装，是否下载？");
    // Button 1's tag records the clock when the question was shown, kStart here.
    EXPECT_EQ(FormTable[kQuery].Buttons[1]->Tag, std::to_string(kStart));
    EXPECT_EQ(Query().Left(), 300);
    EXPECT_EQ(SelectName, "Form4");
    EXPECT_FALSE(Box().Visible());
    EXPECT_EQ(Box().Tag, "");

    // With games/ddz/ddz.exe present the question reads as an update rather than a missing
    // install, and after 4000 ms the button tag becomes kStart + 4000.
    fs::create_directories(dir / "games" / "ddz");
    testing_support::WriteFileBytes(dir / "games" / "ddz" / "ddz.exe", "");
    clock->Advance(4000);
    Post(kLaunchNeed, 12, 3);
    EXPECT_EQ(FormTable[kQuery].Labels[1]->caption(), "斗地主需要更新，是否下载？");
    EXPECT_EQ(FormTable[kQuery].Buttons[1]->Tag, std::to_string(kStart + 4000));
}

TEST_F(LauncherProtocol, SizeMakesTheGameCurrentAndShowsTheBoxOnlyWithAWindow) {
    // Run once without and once with a launcher window for game 20.
    for (bool window : {false, true}) {
        SCOPED_TRACE(window);
        Box().Visible(false);
        Cancel().Visible = false;
        Cancel().Tag.clear();
        LaunchWndList.assign(1, LaunchWndInfo{});
        Queue(1, 30, "other", "其他", 1);
        Queue(2, 20, "lhq", "连环棋", 2);
        // A nonzero probe time lets the check show that the size message resets it to 0.
        myinfo.LoadDownProbeTime = 5;
        if (window) Post(kLaunchWindow, 20, 900);
        clock->Advance(10);
        // A size makes slot 2 current even though game 30 in slot 1 is older, stamps start and
        // active times with the clock and sets the bar's maximum to 4096.
        Post(kLaunchSize, 20, 4096);
        EXPECT_EQ(myinfo.CurloadDown, 2);
        EXPECT_EQ(myinfo.LoadDownStartTime, clock->Millis());
        EXPECT_EQ(myinfo.LoadDownActiveTime, clock->Millis());
        EXPECT_EQ(myinfo.LoadDownProbeTime, 0);
        EXPECT_EQ(myinfo.LoadDownList[2].FileSize, 4096);
        EXPECT_EQ(Box().Tag, "20");
        EXPECT_EQ(FormTable[kBox].Labels[1]->caption(), "连环棋");
        EXPECT_EQ(Bar().Max(), 4096);
        EXPECT_EQ(Bar().Value(), 0);
        EXPECT_TRUE(Cancel().Visible);
        // The cancel button's tag is the window handle as text, empty without a window, and the
        // box opens only when a window is known.
        EXPECT_EQ(Cancel().Tag, window ? "900" : "");
        EXPECT_EQ(Box().Visible(), window);
    }
    // Progress and the second phase reach the box of their game only.
    Post(kLaunchProgress, 20, 1000);
    // Game 30's progress of 3000 does not touch game 20's bar, which keeps 1000.
    Post(kLaunchProgress, 30, 3000);
    EXPECT_EQ(Bar().Value(), 1000);
    clock->Advance(5);
    // Game 30's phase refreshes the active time but leaves game 20's box and cancel button as they
    // were.
    Post(kLaunchPhase, 30, 10);
    EXPECT_EQ(myinfo.LoadDownActiveTime, clock->Millis());
    EXPECT_TRUE(Cancel().Visible);
    // For the box's own game the phase moves the bar to a 0..100 scale at 40 and hides cancel.
    Post(kLaunchPhase, 20, 40);
    EXPECT_EQ(Bar().Max(), 100);
    EXPECT_EQ(Bar().Value(), 40);
    EXPECT_FALSE(Cancel().Visible);
    // A size for a game that is not queued changes nothing.
    Post(kLaunchSize, 31, 1);
    EXPECT_EQ(myinfo.CurloadDown, 2);
    EXPECT_EQ(Box().Tag, "20");
}

// A size and an amount are counts in lParam's 32 bits: past 2^31 - 1 they
// read unsigned, so the bar keeps its scale.
TEST_F(LauncherProtocol, SizesAndAmountsPast31BitsKeepTheBarsScale) {
    Queue(1, 20, "lhq", "连环棋", 1);
    Post(kLaunchWindow, 20, 900);
    // Each size becomes a negative int32_t lParam; the checks compare with the unsigned value.
    for (const uint32_t size : {2147483648u, 3000000000u, 4294967295u}) {
        SCOPED_TRACE(size);
        Post(kLaunchSize, 20, static_cast<int32_t>(size));
        EXPECT_EQ(myinfo.LoadDownList[1].FileSize, size);
        EXPECT_EQ(Bar().Max(), size);
        // For 4294967295 the progress value, 2147483648, passes 2^31 - 1 itself; for the two
        // smaller sizes only the size does.
        Post(kLaunchProgress, 20, static_cast<int32_t>(size / 2 + 1));
        EXPECT_EQ(Bar().Value(), size / 2 + 1);
        EXPECT_TRUE(Box().Visible());
    }
}

// Results 1 and 0x10 behave alike, as do 1 and 0x1F for another game, so the leading hex digit
// rather than the whole value decides; 2, 3 and -1 only close the box.
TEST_F(LauncherProtocol, FinishedReadsTheFirstHexDigit) {
    struct Case {
        const char* name;
        int32_t gid, result;
        bool exitPending, running;
        int enters;
        std::string message;
        size_t starts;  // launchers for the oldest queued game
    };
    // For game 12 a ready result enters the room unless ddz.exe runs or the hall is leaving; for
    // another game it shows a finished message, named only when the game is queued.
    const std::vector<Case> cases = {
        {"1", 12, 1, false, false, 1, "", 1},
        {"0x10", 12, 0x10, false, false, 1, "", 1},
        {"2", 12, 2, false, false, 0, "", 1},
        {"3", 12, 3, false, false, 0, "", 1},
        {"negative", 12, -1, false, false, 0, "", 1},
        {"game runs", 12, 1, false, true, 0, Shown("您已经在游戏中，请先退出正在进行的游戏，再开始新游戏！！"), 1},
        {"another game", 20, 0x1F, false, false, 0, Shown("连环棋下载完毕"), 1},
        {"another, not queued", 21, 1, false, false, 0, Shown("下载完毕"), 1},
        {"leaving", 12, 1, true, false, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = EnterRequests();
        procs->Starts.clear();
        // A running ddz.exe counts as a game in progress: no enter, and the warning is shown.
        procs->Running = c.running ? std::vector<std::string>{"ddz.exe"} : std::vector<std::string>{};
        FormTable[2].Labels[1]->caption("");
        bExitPending = c.exitPending;
        myinfo.LoadDownList.assign(1, LoadDownInfo{});
        Queue(1, 20, "lhq", "连环棋", 1);
        Queue(2, 30, "wzq", "五子棋", 2);
        // The box shows the finishing game's id, so every case can check that the finish closes it
        // and clears the tag.
        Box().Tag = std::to_string(c.gid);
        Box().Visible(true);
        Post(kLaunchWindow, c.gid, 900);
        Post(kLaunchFinished, c.gid, c.result);
        EXPECT_EQ(EnterRequests() - before, c.enters);
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(LaunchWndOf(c.gid), 0);
        EXPECT_FALSE(Box().Visible());
        EXPECT_EQ(Box().Tag, "");
        // After a finish the oldest queued game's launcher starts once, except while bExitPending
        // is set.
        EXPECT_EQ(procs->Starts.size(), c.starts);
        // Only game 20 is queued, so only its finish frees its slot.
        if (c.gid == 20) {
            EXPECT_EQ(myinfo.LoadDownList[1].InUse, 0);
        }
    }
    // Restores the global so later tests do not run in a leaving hall.
    bExitPending = false;
}

// Codes 0 to 5 each name their own cause; any other code, 6 or -1 here, falls back to "未知".
TEST_F(LauncherProtocol, ErrorsNameTheGameAndTheCause) {
    const std::vector<std::pair<int32_t, std::string>> codes = {
        {0, "参数错误"},         {1, "网络连接失败"},
        {2, "多次尝试失败"},     {3, "自身被防火墙类软件阻止访问网络"},
        {4, "硬盘空间不足"},     {5, "文件对象正在运行中"},
        {6, "未知"},             {-1, "未知"},
    };
    for (const auto& [code, text] : codes) {
        SCOPED_TRACE(code);
        myinfo.LoadDownList.assign(1, LoadDownInfo{});
        // With game 20 queued the message carries its name, and the error frees its slot.
        Queue(1, 20, "lhq", "连环棋", 1);
        Post(kLaunchError, 20, code);
        EXPECT_EQ(Message(), Shown("连环棋下载出错：" + text));
        EXPECT_EQ(myinfo.LoadDownList[1].InUse, 0);
    }
    // Game 21 is not queued, so the message drops the name and keeps only the cause.
    Post(kLaunchError, 21, 1);
    EXPECT_EQ(Message(), Shown("下载出错：网络连接失败"));
}

TEST_F(LauncherProtocol, AnErrorOfAnotherGameLeavesTheCurrentDownloadTracked) {
    // Queue times 100 and 200 make game 20 the older; its size makes it current before game 30
    // fails.
    Queue(1, 20, "lhq", "连环棋", 100);  // A, downloading
    Queue(2, 30, "wzq", "五子棋", 200);  // B, queued
    Post(kLaunchWindow, 20, 900);
    Post(kLaunchSize, 20, 1000);
    const int64_t started = myinfo.LoadDownStartTime;
    // The error frees game 30 alone: current index, start time and game 20's slot stay unchanged.
    Post(kLaunchError, 30, 1);
    EXPECT_EQ(myinfo.CurloadDown, 1);
    EXPECT_EQ(myinfo.LoadDownStartTime, started);
    EXPECT_NE(myinfo.LoadDownList[1].InUse, 0);
    // No second launcher for the game still downloading.
    EXPECT_TRUE(procs->Starts.empty());
    // A ready check of a third game does not start one either.
    Queue(2, 30, "wzq", "五子棋", 200);
    Post(kLaunchFinished, 40, 1);
    EXPECT_TRUE(procs->Starts.empty());
    // A's end hands the queue on to B.
    Post(kLaunchFinished, 20, 1);
    // Game 20's finish clears the current index and starts game 30's launcher from folder wzq.
    EXPECT_EQ(myinfo.CurloadDown, 0);
    EXPECT_EQ(LauncherArgs(), std::vector<std::string>{LauncherArg("wzq", 30)});
}

TEST_F(LauncherProtocol, HeartbeatsAreEchoedExceptTheHallsOwnAndAnswerTheProbe) {
    Queue(1, 20, "lhq", "连环棋", 1);
    Current(1);
    // With probe time kStart and the clock 2000 ms on, the current game's heartbeat is echoed as
    // 0x509 to the handle in lParam, sets active time to kStart + 2000 and clears the probe.
    myinfo.LoadDownProbeTime = kStart;
    clock->Advance(2000);
    Post(kLaunchHeartbeat, 20, 900);
    EXPECT_EQ(Posted(), std::vector<std::string>{PostText(900, 0x509, 20, 900)});
    EXPECT_EQ(myinfo.LoadDownActiveTime, kStart + 2000);
    EXPECT_EQ(myinfo.LoadDownProbeTime, 0);
    bus->Posted.clear();
    myinfo.LoadDownProbeTime = kStart;
    // A heartbeat naming the hall's own handle is not echoed and leaves the probe time as it was.
    Post(kLaunchHeartbeat, 30, Hall());  // another game, the hall's own handle
    EXPECT_TRUE(bus->Posted.empty());
    EXPECT_EQ(myinfo.LoadDownProbeTime, kStart);
}

TEST_F(LauncherProtocol, LauncherFoldersThatCouldBreakTheCommandLineAreRefused) {
    // Empty names, spaces, dashes, slashes and ".." are refused, while "ddz_2.x" with an
    // underscore and a single dot is allowed.
    for (const char* folder : {"", "a b", "a-b", "../x", "a/b", ".."}) {
        SCOPED_TRACE(folder);
        EXPECT_FALSE(LauncherFolderAllowed(folder));
        // Each refused folder is also queued and run through StartNextLoadDown, which must start
        // no launcher.
        Queue(1, 20, folder, "x", 1);
        StartNextLoadDown();
    }
    EXPECT_TRUE(procs->Starts.empty());
    EXPECT_NE(ErrorLog().find("launcher not started for folder \"a b\""), std::string::npos) << ErrorLog();
    EXPECT_TRUE(LauncherFolderAllowed("ddz_2.x"));
}

}  // namespace
