// The local game link on loopback: the hall's pieces in this process, the
// scripted hall server on a thread, and the game-client double as a game;
// and a flood of relays while the hall server is down.
#include "StartFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_SingleGame.h"
#include "hallserver/HallServer.h"
#include "net/Mod_MsgFunc.h"
#include "net/NW_clsNetWork.h"
#include "platform/TcpSocket.h"
#include "platform/UdpSocket.h"
#include "support/MemoryPeak.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

class GameLinkLoopback : public StartFixture {
protected:
    void SetUp() override {
        StartFixture::SetUp();
        initMSG();
        ConnectMsgRecvEx();
        objNetWork.SetSocketControl(std::make_shared<platform::TcpSocket>(*pump));
        hallserver::Script script;
        std::string error;
        ASSERT_TRUE(hallserver::Script::Load(HALL_SOURCE_DIR "/tools/hallserver/scripts/gamelink.txt", script,
                                             &error))
            << error;
        server = std::make_unique<hallserver::HallServer>(std::move(script));
        ASSERT_GT(server->Listen(0), 0);
        server->Start();
        objNetWork.ConnectEx("127.0.0.1", server->Port(), 0);
        ASSERT_TRUE(Run([] { return objNetWork.GetConnectState() == 7; }));
        ASSERT_TRUE(WinsockGoldS.Bind(0));
        ConnectGameLinkEvents();
        processes->Running = {"gameclient"};
        myinfo.GameExe = "gameclient.exe";
        myinfo.GameFolder = "gameclient";
        testing_support::WriteFileBytes(folder / "gameclient.txt", "type 25\n");
        // The entry reply looks for the game's program before it answers a jump.
        strGamesDir = (folder / "games").string() + "/";
        fs::create_directories(folder / "games" / "gameclient");
        testing_support::WriteFileBytes(folder / "games" / "gameclient" / "gameclient.exe", "");
    }
    void TearDown() override {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        if (toChild >= 0) ::close(toChild);
        WinsockGoldS.Close();
        objNetWork.Disconnect();
    }

    void StartGame() {
        // A copy in the test's folder: the double writes its files beside itself.
        const fs::path program = folder / "gameclient";
        fs::copy_file(fs::read_symlink("/proc/self/exe").parent_path() / "../tools/gameclient/gameclient", program);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        const std::string line = "127.0.0.1-9000-88-token-10001-500-hall-" + std::to_string(WinsockGoldS.LocalPort());
        const std::string script = (folder / "gameclient.txt").string(), log = (folder / "gameclient.log").string();
        std::vector<std::string> args{program.string(), line, "--script", script, "--log", log};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[0]);
        toChild = fds[1];
    }
    void Command(const std::string& line) {
        const std::string text = line + "\n";
        ASSERT_EQ(::write(toChild, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Waits until the game has logged the datagram (hex).
    bool GameGot(const std::string& hex) {
        return Run([&] { return testing_support::ReadFileBytes(folder / "gameclient.log").find(hex) != std::string::npos; });
    }
    bool ServerGot(int g, int b, int s) {
        return Run([&] {
            for (const auto& r : server->Requests())
                if (r.gameType == g && r.big == b && r.small == s) return true;
            return false;
        });
    }

    std::unique_ptr<hallserver::HallServer> server;
    pid_t child = -1;
    int toChild = -1;
};

TEST_F(GameLinkLoopback, AGameTalksToTheHallAndThroughItToTheServer) {
    StartGame();
    ASSERT_TRUE(Run([] { return GameClientList.size() == 2; }));
    EXPECT_EQ(GameClientList[0].gameType, 25);
    EXPECT_TRUE(GameGot("00 09 00 09 0f ff 00 0a 00 00\n"));

    // A relayed message brings a balance update whose gold the game is told.
    Command("relay 25 9 9 1;1;1;$1");
    EXPECT_TRUE(ServerGot(25, 9, 9));
    EXPECT_TRUE(GameGot("00 01 00 01 0f ff 00 12 00 00 00 00 00 00 00 00 13 88\n"));
    EXPECT_EQ(myinfo.Gold, 5000);

    // A type-25 message to the server and its answer back to the game.
    Command("relay 25 2 3 4;1;4;$100");
    EXPECT_TRUE(ServerGot(25, 2, 3));
    EXPECT_TRUE(GameGot("00 02 00 04 0f ff 00 0e 00 19 07 08 09 00\n"));

    // A jump: the room entry goes out and its game server comes back to the game.
    roominfo.resize(2);
    roominfo[1].Roomid = 88;
    Command("jump 88 5");
    EXPECT_TRUE(ServerGot(19, 10, 4));
    EXPECT_TRUE(GameGot("00 04 00 01 0f ff 00 13 00 00 01 02 31 2e 32 2e 33 2e 34\n"));

    // Fishing: both requests answered through the hall server.
    Command("fish-start");
    EXPECT_TRUE(GameGot("00 0b 00 01 0f ff 00 12 00 00 00 00 00 01 02 01 07 08\n"));
    Command("fish-result 7 1 2 3 4");
    EXPECT_TRUE(ServerGot(19, 11, 2));
    EXPECT_TRUE(GameGot("00 0b 00 02 0f ff 00 24 00 00 00 00 00 00 00 00 0f 42 40 02 00 00 00 01 00 00 00 02 00 00 "
                        "00 03 00 00 00 04\n"));

    // The game leaves: the hall window comes back and the game is forgotten.
    platform::Window& main = frmMain.Window();
    main.SetWindowState(1);
    Command("exit");
    EXPECT_TRUE(Run([] { return GameClientList.size() == 1; }));
    EXPECT_EQ(main.WindowState(), 0);
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    child = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Resident memory of this process in kilobytes.
long ResidentKb() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

TEST_F(GameLinkLoopback, AFloodOfRelaysWhileTheServerIsDownIsHeldAndLeavesNoMemory) {
    // The hall server goes away: every relay's send waits for a connection that never comes.
    objNetWork.Disconnect();
    server.reset();
    objNetWork.ConnectEx("127.0.0.1", 1, 0);
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(WinsockGoldS.LocalPort()));
    const std::string body = "4;1;4;$100";
    std::string relay = std::string("\0\2\0\3\x0f\xff\0", 7) + char(10 + body.size()) + std::string("\0\x19", 2) + body;
    auto send = [&] {
        ::sendto(fd, relay.data(), relay.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    };
    send();
    // Refused: there was no connection to lose, so no send reports a loss.
    ASSERT_TRUE(Run([] { return objNetWork.GetConnectState() == platform::kSckError; }));
    const long before = ResidentKb();
    std::atomic<bool> sent{false};
    // Paced so that the hall takes most of them rather than the system dropping them.
    std::thread flood([&] {
        for (int i = 0; i < 100000; ++i) {
            send();
            if (i % 50 == 49) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        sent = true;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!sent && std::chrono::steady_clock::now() < end) {
        pump->WaitMsg(5);
        pump->DoEvents();
    }
    flood.join();
    ::close(fd);
    EXPECT_TRUE(objNetWork.ConnExpected());  // no loss reported: none happened
    // What the socket still holds is handled, and the link answers a game afterwards.
    for (int i = 0; i < 200000 && pump->WaitMsg(0); ++i) pump->DoEvents();
    // (AddressSanitizer keeps freed memory in quarantine: the resident size
    // says nothing there.)
#if !defined(HALL_ADDRESS_SANITIZER)
    EXPECT_LE(ResidentKb() - before, 10 * 1024);
#else
    (void)before;
#endif
    StartGame();
    EXPECT_TRUE(Run([] { return GameClientList.size() == 2; }));
}

}  // namespace
