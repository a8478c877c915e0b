// The launcher protocol between real processes: the hall's pieces in this
// process on the real message bus and pump, the launcher double started by
// the hall as launch.exe for each game, and the scripted hall server on a
// thread, which sees the room entry.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/Mod_DownloadWatch.h"
#include "hall/rooms/LaunchFixture.h"
#include "hall/rooms/Mod_RoomEntry.h"
#include "hallserver/HallServer.h"
#include "platform/TcpSocket.h"
#include "platform/WindowThreadPump.h"

namespace {

namespace fs = std::filesystem;

fs::path BuildDir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

class LauncherLoopback : public LaunchFixture {
protected:
    void SetUp() override {
        setenv("HALL_WINDOW_NAMESPACE", ("hall-launch-" + std::to_string(getpid())).c_str(), 1);
        LaunchFixture::SetUp();
        lngPrevWndProc = main->SetWindowProc(SubWndProc);
        platform::MessagePump::Install(pump);
        fs::copy_file(BuildDir() / "tools/launch/launch.exe", dir / "launch.exe", fs::copy_options::overwrite_existing);
        fs::copy_file(BuildDir() / "tools/gameclient/gameclient", dir / "gameclient");
        fs::create_directories(dir / "games");
        std::string error;
        server = hallserver::HallServer::StartScript(hallserver::Script::DefaultText(), &error);
        ASSERT_NE(server, nullptr) << error;
        objNetWork.SetSocketControl(std::make_shared<platform::TcpSocket>(*pump));
        objNetWork.ConnectEx("127.0.0.1", server->Port(), 0);
        ASSERT_TRUE(Run([] { return objNetWork.GetConnectState() == 7; }));
    }
    void TearDown() override {
        // Launchers still waiting for a command are ended.
        for (pid_t pid : Launchers()) ::kill(pid, SIGKILL);
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        objNetWork.Disconnect();
        server.reset();
        LaunchFixture::TearDown();
        unsetenv("HALL_WINDOW_NAMESPACE");
    }
    void InstallServices() override {
        platform::ProcessService::Install(std::make_shared<platform::LinuxProcessService>());
        platform::WindowMessageBus::Install(std::make_shared<platform::UnixWindowMessageBus>());
    }

    template <typename Pred>
    bool Run(Pred done, int ms = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            pump->WaitMsg(5);
            pump->DoEvents();
        }
        return true;
    }
    // The room-entry requests the server got, as their room ids.
    std::vector<std::string> Entries() const {
        std::vector<std::string> out;
        for (const auto& r : server->Requests()) {
            if (r.gameType != 19 || r.big != 10 || r.small != 4) continue;
            const auto body = r.Body();  // the room id, 4 bytes little-endian
            if (body.size() < 4) continue;
            out.push_back(std::to_string(body[0] | body[1] << 8 | body[2] << 16 | body[3] << 24));
        }
        return out;
    }
    std::string LauncherLog(const std::string& folder) const {
        return testing_support::ReadFileBytes(dir / ("launch." + folder + ".log"));
    }
    // The launchers of this test's folder that are still running. One on its
    // way out has lost its exe link before its end can be collected: a child
    // of this process named launch.exe counts until it is a zombie, as the
    // hall, which asks by waitid, sees it.
    std::vector<pid_t> Launchers() const {
        std::vector<pid_t> out;
        for (const auto& e : fs::directory_iterator("/proc")) {
            const std::string name = e.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::error_code ec;
            if (fs::read_symlink(e.path() / "exe", ec) == dir.path() / "launch.exe") {
                out.push_back(std::stoi(name));
                continue;
            }
            // "pid (name) state ppid ..."
            // A process can end between the listing and the read.
            std::string stat;
            try {
                stat = testing_support::ReadFileBytes(e.path() / "stat");
            } catch (const std::exception&) {
                continue;
            }
            const size_t open = stat.find('('), close = stat.rfind(')');
            if (open == std::string::npos || close == std::string::npos || close < open ||
                stat.substr(open + 1, close - open - 1) != "launch.exe")
                continue;
            char state = 0;
            int parent = 0;
            if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && state != 'Z' &&
                parent == ::getpid())
                out.push_back(std::stoi(name));
        }
        return out;
    }
    void Choose(int32_t gid, const std::string& folder, const std::string& name, int32_t room) {
        myinfo.GameId = gid;
        myinfo.GameFolder = folder;
        myinfo.GameExe = folder + ".exe";
        myinfo.GameRoomName = name;
        myinfo.GameRoomid = room;
        ASSERT_TRUE(StartLauncher(folder, gid, "test"));
    }

    // Game 12 (ddz) downloads as its script says; game 13 (wzq), accepted
    // meanwhile, waits: its launcher is told so.
    void DownloadWhileAnotherWaits() {
        Choose(12, "ddz", "斗地主", 88);
        ASSERT_TRUE(Run([] { return Query().Visible(); })) << LauncherLog("ddz");
        loadDownQuery_ButtonClick(1);
        ASSERT_TRUE(Run([] { return myinfo.CurloadDown == 1; })) << LauncherLog("ddz");
        Choose(13, "wzq", "五子棋", 90);
        ASSERT_TRUE(Run([] { return Query().Visible(); })) << LauncherLog("wzq");
        loadDownQuery_ButtonClick(1);
        ASSERT_TRUE(Run([&] { return LauncherLog("wzq").find("got 0x507 13 2") != std::string::npos; }))
            << LauncherLog("wzq");
    }

    std::shared_ptr<platform::WindowThreadPump> pump = std::make_shared<platform::WindowThreadPump>();
    std::unique_ptr<hallserver::HallServer> server;
};

TEST_F(LauncherLoopback, AReadyGameGoesStraightToTheRoomEntry) {
    fs::create_directories(dir / "games" / "ddz");
    testing_support::WriteFileBytes(dir / "games" / "ddz" / "ddz.exe", "");
    Choose(12, "ddz", "斗地主", 88);
    ASSERT_TRUE(Run([&] { return !Entries().empty(); })) << LauncherLog("ddz");
    EXPECT_EQ(Entries(), std::vector<std::string>{"88"});
    EXPECT_FALSE(Query().Visible());
    EXPECT_EQ(LaunchWndOf(12), 0);
}

TEST_F(LauncherLoopback, AMissingGameIsAskedForDownloadedInstalledAndEntered) {
    Choose(12, "ddz", "斗地主", 88);
    ASSERT_TRUE(Run([] { return Query().Visible(); })) << LauncherLog("ddz");
    EXPECT_EQ(FormTable[kQuery].Labels[1]->caption(), "斗地主未安装，是否下载？");
    loadDownQuery_ButtonClick(1);  // "下载"
    ASSERT_TRUE(Run([&] { return !Entries().empty(); })) << LauncherLog("ddz");
    EXPECT_EQ(Entries(), std::vector<std::string>{"88"});
    EXPECT_TRUE(fs::exists(dir / "games" / "ddz" / "ddz.exe"));
    // The box followed the download to its second phase and closed.
    EXPECT_EQ(Bar().Max(), 100);
    EXPECT_EQ(Bar().Value(), 100);
    EXPECT_FALSE(Box().Visible());
    EXPECT_EQ(myinfo.CurloadDown, 0);
    EXPECT_NE(LauncherLog("ddz").find("got 0x507 12 1"), std::string::npos) << LauncherLog("ddz");
}

TEST_F(LauncherLoopback, ADeclinedDownloadEndsTheLauncher) {
    Choose(12, "ddz", "斗地主", 88);
    ASSERT_TRUE(Run([] { return Query().Visible(); })) << LauncherLog("ddz");
    loadDownQuery_ButtonClick(3);
    ASSERT_TRUE(Run([&] { return Launchers().empty(); })) << LauncherLog("ddz");
    EXPECT_NE(LauncherLog("ddz").find("got 0x507 12 2"), std::string::npos) << LauncherLog("ddz");
    EXPECT_FALSE(fs::exists(dir / "games" / "ddz"));
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(myinfo.LoadDownList.size(), 1u);
}

TEST_F(LauncherLoopback, ASilentLauncherIsSavedByItsAnswerToTheProbe) {
    testing_support::WriteFileBytes(dir / "launch.ddz.txt", "need 1\nsize 1000\nsilent 3000\nfinish 1\n");
    Choose(12, "ddz", "斗地主", 88);
    ASSERT_TRUE(Run([] { return Query().Visible(); })) << LauncherLog("ddz");
    loadDownQuery_ButtonClick(1);
    ASSERT_TRUE(Run([] { return myinfo.CurloadDown == 1; })) << LauncherLog("ddz");
    clock->Advance(15001);
    CheckLoadDown();
    ASSERT_GT(myinfo.LoadDownProbeTime, 0);
    ASSERT_TRUE(Run([] { return myinfo.LoadDownProbeTime == 0; })) << LauncherLog("ddz");
    clock->Advance(3001);
    CheckLoadDown();
    EXPECT_EQ(myinfo.CurloadDown, 1);
    ASSERT_TRUE(Run([&] { return !Entries().empty(); })) << LauncherLog("ddz");
    EXPECT_NE(LauncherLog("ddz").find("got 0x509 12 " + std::to_string(Hall())), std::string::npos);
}

TEST_F(LauncherLoopback, AGameQueuedDuringADownloadStartsWhenItEnds) {
    testing_support::WriteFileBytes(dir / "launch.ddz.txt", "need 1\nsize 1000\nsilent 3000\nfinish 1\n");
    // The player chooses another game while the first downloads: it waits.
    ASSERT_NO_FATAL_FAILURE(DownloadWhileAnotherWaits());
    EXPECT_EQ(myinfo.CurloadDown, 1);

    // The first ends; the queued game gets a launcher of its own, downloads and is entered.
    ASSERT_TRUE(Run([&] { return !Entries().empty(); }, 20000)) << LauncherLog("wzq");
    EXPECT_EQ(Entries(), std::vector<std::string>{"90"});
    EXPECT_EQ(Message(), Shown("斗地主下载完毕"));
    EXPECT_TRUE(fs::exists(dir / "games" / "wzq" / "wzq.exe"));
    EXPECT_NE(LauncherLog("wzq").find("got 0x507 13 1"), std::string::npos) << LauncherLog("wzq");
}

TEST_F(LauncherLoopback, AQueuedGameWhoseLauncherCrashesBeforeItsWindowIsStartedAgainByAClick) {
    // Game 13's icon in the hall.
    for (int i = 1; i <= 16; ++i) FormTable[1].Pictures.push_back(std::make_shared<UI_clsPicture>());
    LoadRoomCatalogue("<x><room n=\"2\"><r id=\"1\" na=\"棋类\"/>"
                      "<r id=\"2\" pid=\"1\" rid=\"90\" na=\"五子棋\" exe=\"wzq\" gid=\"13\" o=\"1\"/></room></x>");
    FormTable[1].Pictures[6]->Goods_Index = 2;
    // Game 12 downloads until the test lets it finish; game 13 waits meanwhile.
    testing_support::WriteFileBytes(dir / "launch.ddz.txt", "need 1\nsize 1000\nawait ddz.go\nfinish 1\n");
    testing_support::WriteFileBytes(dir / "launch.wzq.txt", "need 1\n");
    ASSERT_NO_FATAL_FAILURE(DownloadWhileAnotherWaits());

    // Game 12 ends; the launcher the queue starts for game 13 crashes before
    // it announces its window.
    testing_support::WriteFileBytes(dir / "launch.wzq.txt", "crash\n");
    testing_support::WriteFileBytes(dir / "ddz.go", "");
    ASSERT_TRUE(Run([&] {
        return LauncherLog("wzq").find("do crash") != std::string::npos && Launchers().empty();
    })) << LauncherLog("wzq");
    EXPECT_EQ(myinfo.CurloadDown, 0);

    // A click on it starts a launcher again, which asks.
    testing_support::WriteFileBytes(dir / "launch.wzq.txt", "need 1\n");
    Query().Visible(false);
    Room_PictureMouseClick(6);
    ASSERT_TRUE(Run([] { return Query().Visible(); })) << LauncherLog("wzq") << ErrorLog();
    EXPECT_EQ(Query().Tag, "1:13:五子棋:90:wzq");
    EXPECT_NE(ErrorLog().find("launcher of game 13 ended before it announced its window"), std::string::npos)
        << ErrorLog();
}

}  // namespace
