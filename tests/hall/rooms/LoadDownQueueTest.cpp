// The download queue, the download question's buttons and the download
// box's cancel button, on a clock beyond 2^32 ms.
#include "hall/rooms/LaunchFixture.h"
#include "hall/rooms/Mod_RoomEntry.h"

namespace {

// Queue tests share two steps: Afresh resets a case and Ask puts up the download question for a
// game.
class LoadDownQueue : public LaunchFixture {
protected:
    // A case starts with an empty queue and launcher table, a launcher
    // process running, nothing posted, started or ended, an empty error log.
    void Afresh() {
        myinfo.LoadDownList.assign(1, LoadDownInfo{});
        myinfo.CurloadDown = 0;
        LaunchWndList.assign(1, LaunchWndInfo{});
        bus->Gone.clear();
        bus->Posted.clear();
        // launch.exe counts as running, which the question buttons consult when they answer a
        // launcher.
        procs->Running = {"launch.exe"};
        procs->Starts.clear();
        procs->Ended.clear();
        // Emptying log.corvanalog under strLogDir lets each case read only the lines it wrote.
        testing_support::WriteFileBytes(std::filesystem::path(strLogDir) / "log.corvanalog", "");
    }
    // Shows the question for a game, as its launcher's 0x506 does.
    void Ask(int32_t gid, int32_t window) {
        // The question is built for myinfo.GameId; window 0 skips the announcement, so the game
        // then has no launcher window.
        myinfo.GameId = gid;
        if (window != 0) Post(kLaunchWindow, gid, window);
        Post(kLaunchNeed, gid, 1);
    }
};

TEST_F(LoadDownQueue, DownloadTakesTheFirstFreeSlotOrGrowsTheQueue) {
    Ask(12, 0);
    // Download queues the asked game: game 12 takes slot 1, and game 13 is appended as slot 2.
    loadDownQuery_ButtonClick(1);
    Ask(13, 0);
    loadDownQuery_ButtonClick(1);
    ASSERT_EQ(myinfo.LoadDownList.size(), 3u);
    const LoadDownInfo& first = myinfo.LoadDownList[1];
    // A new entry has InUse -1 and LoadType 1, name, room id and folder from the question, and
    // QueueTime from the clock.
    EXPECT_EQ(first.InUse, -1);
    EXPECT_EQ(first.LoadType, 1);
    EXPECT_EQ(first.Gid, 12);
    EXPECT_EQ(first.GameName, "斗地主");
    EXPECT_EQ(first.Roomid, 88);
    EXPECT_EQ(first.GameDir, "ddz");
    EXPECT_EQ(first.QueueTime, kStart);
    // Freeing slot 1 leaves a hole that game 14 fills, so the size stays 3; game 15 finds no free
    // slot and grows the list to 4.
    FreeLoadDown(1);
    Ask(14, 0);
    loadDownQuery_ButtonClick(1);
    EXPECT_EQ(myinfo.LoadDownList.size(), 3u);
    EXPECT_EQ(myinfo.LoadDownList[1].Gid, 14);
    Ask(15, 0);
    loadDownQuery_ButtonClick(1);
    EXPECT_EQ(myinfo.LoadDownList.size(), 4u);
    EXPECT_EQ(myinfo.LoadDownList[3].Gid, 15);
    // A server room id past 2^31 - 1 is queued whole.
    myinfo.GameRoomid = 4294967295;
    Ask(16, 0);
    loadDownQuery_ButtonClick(1);
    EXPECT_EQ(myinfo.LoadDownList[4].Roomid, 4294967295);
}

TEST_F(LoadDownQueue, NextIsTheOldestQueuedGameAndBadGameIdsAreFreed) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int64_t>> slots;  // gid, queue time; gid 0 = in use without a game
        int16_t next;
    };
    // big is 2^33, so both queue times in that case lie past 2^32 and big + 1 in slot 2 must still
    // count as older.
    const int64_t big = int64_t{1} << 33;
    // The oldest time wins and a tie keeps the lower slot (2 over 3, both at 100); a gid of 0 or
    // below is freed and skipped; an empty queue gives 0.
    const std::vector<Case> cases = {
        {"300, 100, 100", {{1, 300}, {2, 100}, {3, 100}}, 2},
        {"only a bad id", {{0, 5}}, 0},
        {"bad id first", {{-4, 1}, {7, 9}}, 2},
        {"beyond 2^32", {{1, big + 2}, {2, big + 1}}, 2},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        myinfo.LoadDownList.assign(1, LoadDownInfo{});
        // Slots are numbered from 1, since slot 0 is the empty entry left by assign.
        for (size_t i = 0; i < c.slots.size(); ++i) Queue(i + 1, c.slots[i].first, "g", "g", c.slots[i].second);
        EXPECT_EQ(GetNextLoaddownIndex(), c.next);
        // After the call, only slots with a positive gid are still in use.
        for (size_t i = 0; i < c.slots.size(); ++i)
            EXPECT_EQ(myinfo.LoadDownList[i + 1].InUse != 0, c.slots[i].first > 0) << i + 1;
    }
}

TEST_F(LoadDownQueue, ALauncherWhoseProcessIsGoneHoldsNoQueue) {
    // Game 20's launcher was told to start and then said nothing more; game 30
    // is the download that runs meanwhile and ends; game 40 waits behind both.
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "gone" : "at work");
        Afresh();
        Queue(1, 20, "lhq", "连环棋", 100);
        Queue(2, 30, "wzq", "五子棋", 200);
        Queue(3, 40, "xq", "象棋", 300);
        // Both games announce windows, but only game 30 reports a size, so it becomes current
        // while game 20 has a window and no download.
        Post(kLaunchWindow, 20, 900);
        Post(kLaunchWindow, 30, 901);
        Post(kLaunchSize, 30, 5000);
        // Marking handle 900 gone means game 20's window no longer exists when game 30 finishes.
        if (gone) bus->Gone.insert(900);
        Post(kLaunchFinished, 30, 0x10);
        // A launcher at work keeps the queue waiting; a gone one frees its
        // game, with a log line, and the next game's launcher starts.
        EXPECT_EQ(LauncherArgs(), gone ? std::vector<std::string>{LauncherArg("xq", 40)} : std::vector<std::string>{});
        // Game 20's row and slot survive only while window 900 lives; with them freed, game 40 in
        // slot 3 is next.
        EXPECT_EQ(LaunchWndHandle(20), gone ? 0 : 900);
        EXPECT_EQ(myinfo.LoadDownList[1].InUse != 0, !gone);
        EXPECT_EQ(ErrorLog().find("launcher of game 20 ended before its download began") != std::string::npos, gone)
            << ErrorLog();
    }
}

TEST_F(LoadDownQueue, AGameWhoseLauncherEndedBeforeItsSizeWaitsForNothing) {
    // Game 12's icon in the hall.
    for (int i = 1; i <= 16; ++i) FormTable[1].Pictures.push_back(std::make_shared<UI_clsPicture>());
    LoadRoomCatalogue("<x><room n=\"2\"><r id=\"1\" na=\"牌类\"/>"
                      "<r id=\"2\" pid=\"1\" rid=\"88\" na=\"斗地主\" exe=\"ddz\" gid=\"12\" o=\"1\"/></room></x>");
    FormTable[1].Pictures[5]->Goods_Index = 2;
    const std::string waiting = Shown("该游戏等待下载中，请稍后。。。");
    struct Case {
        const char* name;
        bool behindAnother;  // game 30 downloads meanwhile: game 12's launcher is told to wait and ends
        bool launcherGone;
        std::string command, message;
        bool newLauncher;
    } cases[] = {
        {"its launcher at work", false, false, "1", waiting, false},
        {"its launcher gone", false, true, "1", "", true},
        {"queued behind another download", true, true, "2", waiting, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Afresh();
        if (c.behindAnother) {
            Queue(1, 30, "wzq", "五子棋", 100);
            Post(kLaunchWindow, 30, 901);
            Post(kLaunchSize, 30, 5000);
        }
        Ask(12, 900);
        loadDownQuery_ButtonClick(1);
        // The last post is the command answering the accepted download for game 12.
        EXPECT_EQ(Posted().back(), PostText(900, kLaunchCommand, 12, std::stoi(c.command)));
        // The launcher ends before it reports the size.
        if (c.launcherGone) bus->Gone.insert(900);
        // Starts and the message label are cleared so that what follows comes from the click
        // alone.
        procs->Starts.clear();
        FormTable[2].Labels[1]->caption("");
        Room_PictureMouseClick(5);
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(LauncherArgs(), c.newLauncher ? std::vector<std::string>{LauncherArg("ddz", 12)}
                                                : std::vector<std::string>{});
        EXPECT_EQ(ErrorLog().find("launcher of game 12 ended before its download began") != std::string::npos,
                  c.newLauncher);
        // The game is queued again only by its new launcher's question.
        bool queued = false;
        for (const LoadDownInfo& e : myinfo.LoadDownList) queued = queued || (e.InUse != 0 && e.Gid == 12);
        EXPECT_EQ(queued, !c.newLauncher);
        // The window row stays only while the launcher works and game 12 was told to start.
        EXPECT_EQ(LaunchWndHandle(12), c.newLauncher || c.behindAnother ? 0 : 900);
    }
}

TEST_F(LoadDownQueue, AQueuedGameWhoseLauncherDoesNotComeBackLeavesTheQueueAndTheQueueGoesOn) {
    // Icons 5 and 6: games 12 (B) and 13 (C). Both are accepted while game 30
    // (A) downloads, so both wait; A's end starts B's launcher, process 5001.
    for (int i = 1; i <= 16; ++i) FormTable[1].Pictures.push_back(std::make_shared<UI_clsPicture>());
    LoadRoomCatalogue("<x><room n=\"3\"><r id=\"1\" na=\"牌类\"/>"
                      "<r id=\"2\" pid=\"1\" rid=\"88\" na=\"斗地主\" exe=\"ddz\" gid=\"12\" o=\"1\"/>"
                      "<r id=\"3\" pid=\"1\" rid=\"89\" na=\"象棋\" exe=\"xq\" gid=\"13\" o=\"2\"/></room></x>");
    FormTable[1].Pictures[5]->Goods_Index = 2;
    FormTable[1].Pictures[6]->Goods_Index = 3;
    const std::string waiting = Shown("该游戏等待下载中，请稍后。。。");
    // b and c13 are the launcher arguments expected when B's or C's launcher starts.
    const std::string b = LauncherArg("ddz", 12), c13 = LauncherArg("xq", 13);
    // What became of B's launcher before the click.
    enum Fate { AtWork, Starting, CannotStart, EndsBeforeItsWindow, KilledBeforeItsSize, WindowGone, StrangersWindow,
                KilledMidDownload };
    struct Case {
        const char* name;
        Fate fate;
        int16_t icon;     // 5 clicks B, 6 clicks C
        std::string log;  // the line about B ("" = none)
        std::vector<std::string> starts;
        std::string message;
    };
    // A working or starting B makes any click wait without a log line; once B's launcher has
    // ended, one line is logged, B leaves the queue and C's launcher starts, with B's new one as
    // well when B was clicked; after CannotStart a click on B starts it afresh.
    const std::vector<Case> cases = {
        {"at work, B clicked", AtWork, 5, "", {}, waiting},
        {"at work, C clicked", AtWork, 6, "", {}, waiting},
        {"starting, B clicked", Starting, 5, "", {}, waiting},
        {"cannot start, B clicked", CannotStart, 5, "cannot start " + strLaunchExe + " for game 12", {b}, ""},
        {"ends before its window, B clicked", EndsBeforeItsWindow, 5, "ended before it announced its window", {c13, b},
         ""},
        {"ends before its window, C clicked", EndsBeforeItsWindow, 6, "ended before it announced its window", {c13},
         waiting},
        {"killed before its size, B clicked", KilledBeforeItsSize, 5, "ended before its download began", {c13, b}, ""},
        {"killed before its size, C clicked", KilledBeforeItsSize, 6, "ended before its download began", {c13},
         waiting},
        {"its window gone, C clicked", WindowGone, 6, "ended before its download began", {c13}, waiting},
        {"a stranger keeps its window, C clicked", StrangersWindow, 6, "ended before its download began", {c13},
         waiting},
        {"killed mid-download, B clicked", KilledMidDownload, 5, "ended during its download", {c13, b}, ""},
        {"killed mid-download, C clicked", KilledMidDownload, 6, "ended during its download", {c13}, waiting},
    };
    // The folder and name set here are carried by the question into the queue; with A current each
    // accept must be told kCommandWait.
    auto accept = [&](int32_t gid, const std::string& folder, const std::string& name, int32_t window) {
        myinfo.GameFolder = folder;
        myinfo.GameRoomName = name;
        Ask(gid, window);
        loadDownQuery_ButtonClick(1);
        EXPECT_EQ(Posted().back(), PostText(window, kLaunchCommand, gid, kCommandWait));
    };
    // The game's slot, 0 when it is not queued.
    auto queued = [](int32_t gid) {
        for (size_t i = 1; i < myinfo.LoadDownList.size(); ++i)
            if (myinfo.LoadDownList[i].InUse != 0 && myinfo.LoadDownList[i].Gid == gid) return i;
        return size_t{0};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Afresh();
        // A spawn result of -1 makes every start fail in CannotStart; otherwise B's launcher gets
        // pid 5001.
        procs->SpawnResult = c.fate == CannotStart ? -1 : 5001;
        Box().Visible(false);
        Queue(1, 30, "wzq", "五子棋", 100);
        Post(kLaunchWindow, 30, 901);
        Post(kLaunchSize, 30, 5000);
        accept(12, "ddz", "斗地主", 900);
        accept(13, "xq", "象棋", 902);
        // A's end starts B's launcher, the older waiting game; when that fails, C's is tried next.
        Post(kLaunchFinished, 30, 0x10);
        if (c.fate == CannotStart) {
            // Neither B's nor C's launcher could be started: both places are
            // freed, one line each.
            EXPECT_EQ(LauncherArgs(), (std::vector<std::string>{b, c13}));
            EXPECT_NE(ErrorLog().find("cannot start " + strLaunchExe + " for game 13"), std::string::npos);
        } else {
            EXPECT_EQ(LauncherArgs(), std::vector<std::string>{b});
        }
        // In these fates B's launcher announces window 910 and asks again; being next in the queue
        // it is told kCommandStart.
        if (c.fate == AtWork || c.fate == KilledBeforeItsSize || c.fate == WindowGone ||
            c.fate == KilledMidDownload) {
            Post(kLaunchWindow, 12, 910);
            Post(kLaunchNeed, 12, 1);
            EXPECT_EQ(Posted().back(), PostText(910, kLaunchCommand, 12, kCommandStart));
        }
        // Window 910 is announced for game 12 and stays alive while process 5001 ends, so a live
        // window alone does not keep B queued.
        if (c.fate == StrangersWindow) Post(kLaunchWindow, 12, 910);
        if (c.fate == KilledMidDownload) {
            // B reports its size, becomes the shown download, and only then loses its launcher.
            Post(kLaunchSize, 12, 5000);
            ASSERT_TRUE(Box().Visible());
        }
        // Gone windows and ended processes are marked separately; a fate may have one, the other
        // or both.
        if (c.fate == KilledBeforeItsSize || c.fate == WindowGone || c.fate == KilledMidDownload) bus->Gone.insert(910);
        if (c.fate == EndsBeforeItsWindow || c.fate == KilledBeforeItsSize || c.fate == StrangersWindow ||
            c.fate == KilledMidDownload)
            procs->Ended.insert(5001);

        procs->Starts.clear();
        // Any launcher the click starts gets pid 5002.
        procs->SpawnResult = 5002;
        FormTable[2].Labels[1]->caption("");
        Room_PictureMouseClick(c.icon);
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(LauncherArgs(), c.starts);
        const std::string log = ErrorLog();
        if (c.log.empty()) {
            EXPECT_EQ(log, "");
        } else {
            const size_t at = log.find(c.log);
            EXPECT_NE(at, std::string::npos) << log;
            // A second "game 12" after the first would mean more than one line about B.
            EXPECT_EQ(log.find("game 12", log.find("game 12") + 1), std::string::npos) << "one line about B: " << log;
        }
        // B stays queued only while its launcher lives; C's launcher, once
        // started, is kept with its place.
        EXPECT_EQ(queued(12) != 0, c.fate == AtWork || c.fate == Starting);
        EXPECT_EQ(queued(13) != 0, c.fate != CannotStart);
        // When the click started C's launcher, C's slot holds pid 5002, nothing is current and any
        // box B's download opened is closed.
        if (!c.starts.empty() && c.starts[0] == c13) {
            EXPECT_EQ(myinfo.LoadDownList[static_cast<size_t>(queued(13))].LauncherPid, 5002);
            EXPECT_EQ(myinfo.CurloadDown, 0);
            EXPECT_FALSE(Box().Visible());
        }
    }
}

TEST_F(LoadDownQueue, ADownloadAcceptedWhileAQueuedGamesLauncherIsAtWorkWaitsItsTurn) {
    // The queue started game 20's launcher (process 5001); meanwhile the
    // player accepts game 12's download.
    struct Case {
        const char* name;
        bool announced, ended;
        int32_t command;
    } cases[] = {
        {"starting", false, false, kCommandWait},
        {"at work", true, false, kCommandWait},
        {"ended", false, true, kCommandStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Afresh();
        procs->SpawnResult = 5001;
        Queue(1, 20, "lhq", "连环棋", 100);
        StartNextLoadDown();
        // StartNextLoadDown starts game 20's launcher and stores pid 5001 in slot 1.
        ASSERT_EQ(myinfo.LoadDownList[1].LauncherPid, 5001);
        if (c.announced) Post(kLaunchWindow, 20, 900);
        if (c.ended) procs->Ended.insert(5001);
        Ask(12, 950);
        loadDownQuery_ButtonClick(1);
        // While process 5001 lives, announced or not, game 12 is told to wait and loses its window
        // row; once it has ended, game 12 is told to start and keeps window 950.
        EXPECT_EQ(Posted().back(), PostText(950, kLaunchCommand, 12, c.command));
        EXPECT_EQ(LaunchWndHandle(12), c.command == kCommandStart ? 950 : 0);
    }
}

TEST_F(LoadDownQueue, QuestionButtonsQueueDeclineOrOnlyClose) {
    struct Case {
        const char* name;
        int16_t button;
        bool launcherRuns, otherCurrent;
        std::vector<std::string> posts;
        bool queued, windowKept;
    };
    // Download answers 2 and drops the row only when another game is current and launch.exe runs,
    // otherwise 1 with the row kept; decline unqueues and posts 2 only with a running launcher;
    // button 2 only closes.
    const std::vector<Case> cases = {
        {"download, nothing current", 1, true, false, {PostText(900, 0x507, 12, 1)}, true, true},
        {"download, launcher gone", 1, false, true, {PostText(900, 0x507, 12, 1)}, true, true},
        {"download while another runs", 1, true, true, {PostText(900, 0x507, 12, 2)}, true, false},
        {"decline", 3, true, false, {PostText(900, 0x507, 12, 2)}, false, false},
        {"decline, launcher gone", 3, false, false, {}, false, false},
        {"other button", 2, true, false, {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        myinfo.LoadDownList.assign(1, LoadDownInfo{});
        LaunchWndList.assign(1, LaunchWndInfo{});
        myinfo.CurloadDown = 0;
        if (c.otherCurrent) {
            Queue(1, 30, "wzq", "五子棋", 1);
            Current(1);
        }
        procs->Running = c.launcherRuns ? std::vector<std::string>{"launch.exe"} : std::vector<std::string>{};
        Ask(12, 900);
        // Clearing posts after Ask leaves only what the button itself posts.
        bus->Posted.clear();
        loadDownQuery_ButtonClick(c.button);
        EXPECT_EQ(Posted(), c.posts);
        bool queued = false;
        for (const auto& e : myinfo.LoadDownList) queued = queued || (e.InUse != 0 && e.Gid == 12);
        EXPECT_EQ(queued, c.queued);
        EXPECT_EQ(LaunchWndHandle(12), c.windowKept ? 900 : 0);
        // Every button closes the question and clears both its tag and button 1's tag.
        EXPECT_FALSE(Query().Visible());
        EXPECT_EQ(Query().Tag, "");
        EXPECT_EQ(FormTable[kQuery].Buttons[1]->Tag, "");
    }
    // No case starts a launcher: the buttons only post to the asking window.
    EXPECT_TRUE(procs->Starts.empty());
}

TEST_F(LoadDownQueue, ANameWithAColonShiftsTheQuestionsParts) {
    // The tag is split on colons, so "斗:地主" adds a part: the name becomes "斗", the room id is read
    // from "地主" as 0, and the folder takes "88".
    myinfo.GameRoomName = "斗:地主";
    Ask(12, 0);
    loadDownQuery_ButtonClick(1);
    const LoadDownInfo& e = myinfo.LoadDownList[1];
    EXPECT_EQ(e.GameName, "斗");
    EXPECT_EQ(e.Roomid, 0);
    EXPECT_EQ(e.GameDir, "88");
}

TEST_F(LoadDownQueue, CancelTellsTheLauncherFreesTheGameAndStartsTheNext) {
    Queue(1, 20, "lhq", "连环棋", 100);
    Queue(2, 30, "wzq", "五子棋", 200);
    Post(kLaunchWindow, 20, 900);
    Post(kLaunchSize, 20, 5000);
    ASSERT_TRUE(Box().Visible());
    // Button 2 is not cancel, so the box stays open.
    LoadDownShow_ButtonClick(2);  // not the cancel button
    EXPECT_TRUE(Box().Visible());
    // Cancel posts 2 to game 20's window, frees its slot and row, clears the current index, closes
    // the box and starts game 30's launcher.
    LoadDownShow_ButtonClick(1);
    EXPECT_EQ(Posted(), std::vector<std::string>{PostText(900, 0x507, 20, 2)});
    EXPECT_EQ(myinfo.LoadDownList[1].InUse, 0);
    EXPECT_EQ(myinfo.CurloadDown, 0);
    EXPECT_EQ(LaunchWndOf(20), 0);
    EXPECT_FALSE(Box().Visible());
    EXPECT_EQ(Box().Tag, "");
    EXPECT_EQ(LauncherArgs(), std::vector<std::string>{LauncherArg("wzq", 30)});

    // While leaving the hall the next game waits.
    procs->Starts.clear();
    Post(kLaunchWindow, 30, 901);
    Post(kLaunchSize, 30, 5000);
    // Game 40 takes freed slot 1 with time 300, so a waiting game exists when cancel runs during
    // leaving.
    Queue(1, 40, "xq", "象棋", 300);
    // bExitPending is set only around the click so later steps run in a hall that is not leaving.
    bExitPending = true;
    LoadDownShow_ButtonClick(1);
    bExitPending = false;
    EXPECT_TRUE(procs->Starts.empty());
    // A box without a game is only closed.
    Box().Visible(true);
    // The earlier cancel left the tag empty, so this click only hides the box.
    LoadDownShow_ButtonClick(1);
    EXPECT_FALSE(Box().Visible());
}

}  // namespace
