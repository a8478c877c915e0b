// The download watch of the one-second duties and the download question's
// automatic answer of the 100-ms duties, on a clock beyond 2^32 ms.
#include "app/Mod_DownloadWatch.h"
#include "app/Mod_EngineOperLoop.h"
#include "hall/rooms/LaunchFixture.h"

namespace {

class DownloadWatch : public LaunchFixture {
protected:
    void SetUp() override {
        LaunchFixture::SetUp();
        Queue(1, 20, "lhq", "连环棋", 100);  // the current download
        Queue(2, 30, "wzq", "五子棋", 200);  // waiting
        Post(kLaunchWindow, 20, 900);
        Post(kLaunchSize, 20, 5000);
        bus->Posted.clear();
    }
    // Runs the watch after the clock has moved on by ms.
    void After(int64_t ms) {
        clock->Advance(ms);
        CheckLoadDown();
    }
    std::string ProbeText() const { return PostText(900, 0x509, 20, Hall()); }
};

TEST_F(DownloadWatch, ASilentLauncherIsProbedAfterMoreThan15Seconds) {
    After(15000);
    EXPECT_TRUE(bus->Posted.empty());
    After(1);
    EXPECT_EQ(Posted(), std::vector<std::string>{ProbeText()});
    EXPECT_EQ(myinfo.LoadDownProbeTime, kStart + 15001);
    EXPECT_EQ(myinfo.LoadDownActiveTime, kStart + 15001);
    // One probe at a time.
    After(1000);
    EXPECT_EQ(bus->Posted.size(), 1u);
}

TEST_F(DownloadWatch, ProgressPostponesTheProbeAndNoWindowMeansNoProbe) {
    After(10000);
    Post(kLaunchProgress, 20, 100);
    After(15000);
    EXPECT_TRUE(bus->Posted.empty());
    ForgetLaunchWnd(20);
    After(20000);
    EXPECT_TRUE(bus->Posted.empty());
    EXPECT_EQ(myinfo.LoadDownProbeTime, 0);
}

TEST_F(DownloadWatch, AnAnsweredProbeKeepsTheDownload) {
    After(15001);
    clock->Advance(3000);
    Post(kLaunchHeartbeat, 20, 900);  // the launcher's answer
    After(1);
    EXPECT_EQ(myinfo.CurloadDown, 1);
    EXPECT_NE(myinfo.LoadDownList[1].InUse, 0);
    EXPECT_TRUE(procs->Starts.empty());
}

TEST_F(DownloadWatch, AnUnansweredProbeDropsTheDownloadAndStartsTheNextGame) {
    FormTable[2].Labels[1]->caption("");
    After(15001);
    After(3000);
    EXPECT_EQ(myinfo.CurloadDown, 1);
    EXPECT_TRUE(procs->Starts.empty());
    After(1);
    EXPECT_EQ(myinfo.CurloadDown, 0);
    EXPECT_EQ(myinfo.LoadDownStartTime, 0);
    EXPECT_EQ(myinfo.LoadDownProbeTime, 0);
    EXPECT_EQ(myinfo.LoadDownList[1].InUse, 0);
    EXPECT_EQ(LauncherArgs(), std::vector<std::string>{LauncherArg("wzq", 30)});
    // Silently: no message, the box and the launcher window stay.
    EXPECT_EQ(Message(), "");
    EXPECT_TRUE(Box().Visible());
    EXPECT_EQ(LaunchWndHandle(20), 900);
    // The freed slot is taken by the next game queued.
    myinfo.GameId = 40;
    Post(kLaunchNeed, 40, 1);
    loadDownQuery_ButtonClick(1);
    EXPECT_EQ(myinfo.LoadDownList[1].Gid, 40);
    EXPECT_EQ(myinfo.LoadDownList.size(), 3u);
}

TEST_F(DownloadWatch, TheQuestionAnswersItselfAfterTenSeconds) {
    procs->Running = {"launch.exe"};
    myinfo.GameId = 50;
    Post(kLaunchWindow, 50, 950);
    Post(kLaunchNeed, 50, 1);
    bus->Posted.clear();
    lngLastTenthTick = 0;
    clock->Advance(9999);
    HundredMillisecondTimer();
    EXPECT_TRUE(Query().Visible());
    EXPECT_TRUE(bus->Posted.empty());
    clock->Advance(1);
    lngLastTenthTick = 0;
    HundredMillisecondTimer();
    EXPECT_FALSE(Query().Visible());
    EXPECT_EQ(Posted(), std::vector<std::string>{PostText(950, 0x507, 50, 2)});
    EXPECT_EQ(LaunchWndOf(50), 0);
    for (const auto& e : myinfo.LoadDownList) EXPECT_NE(e.Gid, 50);
}

}  // namespace
