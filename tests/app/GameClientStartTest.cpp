// One real game start: the entry reply starts the game-client double from a
// prepared games folder through the process service, and the hall then sees
// it running.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "StartFixture.h"
#include "XWindows.h"
#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_ProcessHelpers.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_RoomEntry.h"
#include "hall/rooms/Mod_SingleGame.h"
#include "hall/windows/Mod_Form.h"
#include "platform/WindowSystem.h"

namespace {

namespace fs = std::filesystem;

// Our own children whose program is named exe.
std::vector<pid_t> ChildrenNamed(const std::string& exe) {
    std::vector<pid_t> out;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2 || ppid != ::getpid()) continue;
        std::error_code ec;
        if (fs::read_symlink(entry.path() / "exe", ec).filename() == exe) out.push_back(std::stoi(name));
    }
    return out;
}

class GameClientStart : public StartFixture {
protected:
    void TearDown() override {
        for (pid_t pid : ChildrenNamed(name + ".exe")) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        WinsockGoldS.Close();
        MainWindowHook = nullptr;
        if (main != nullptr) main->Unload();
    }
    // The hall's main window, the game-client double installed as the catalogue's
    // game `name` (room 88 under "Cards"), chosen as the current game. The name
    // is the test process's own: CTest runs tests side by side, and the hall
    // takes any running program of the game's name for the game (and Exitproc
    // ends them all).
    void PrepareGame(const std::string& gameName = "gameclient") {
        name = gameName + "_" + std::to_string(::getpid());
        game = folder / "games" / name;
        platform::ProcessService::Install(std::make_shared<platform::LinuxProcessService>());
        main = platform::WindowSystem::Get().CreateWindow({"main", 320, 200, true, false});
        ASSERT_NE(main, nullptr);
        MainWindowHook = [this]() -> platform::Window& { return *main; };
        fs::create_directories(game);
        fs::copy_file(fs::read_symlink("/proc/self/exe").parent_path() / "../tools/gameclient/gameclient",
                      game / (name + ".exe"));
        testing_support::WriteFileBytes(game / "gameclient.txt", "type 25\n");
        strGamesDir = (folder / "games").string() + "/";
        // The start records the game in the player's own user folder.
        strUserDir = (folder / "user").string() + "/";
        testing_support::WriteFileBytes(folder / "user" / "userinfo.ini", "[user]\r\nnum=1\r\nusername1=player\r\n");
        LoadRoomCatalogue("<x><room n=\"2\"><r id=\"1\" na=\"Cards\"/>"
                          "<r id=\"2\" pid=\"1\" rid=\"88\" na=\"Room\" exe=\"" + name + "\" gid=\"7\"/></room></x>");
        SelectCurrentGame(2);
        myinfo.Token = "0123456789abcdef0123456789abcdef";
        myinfo.UserId = 501;
        myinfo.UserName = "player";
        myinfo.Gold = 300;
        ASSERT_TRUE(WinsockGoldS.Bind(0));
    }
    std::string name = "gameclient";
    fs::path game = folder / "games" / name;
    platform::Window* main = nullptr;
};

TEST_F(GameClientStart, TheReplyStartsTheGameWithItsTwelveFields) {
    ASSERT_NO_FATAL_FAILURE(PrepareGame());
    std::vector<std::string> reply{"88", "127.0.0.1", "9000", "0"};
    GetGameIp(reply, true);

    const fs::path args = game / "gameclient.args";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (testing_support::ReadFileBytes(args).empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string hall = fs::read_symlink("/proc/self/exe").stem().string();
    EXPECT_EQ(testing_support::ReadFileBytes(args),
              "127.0.0.1-9000-88-0123456789abcdef0123456789abcdef-501-300-" + hall + "-" +
                  std::to_string(WinsockGoldS.LocalPort()) + "-Cards-Room-player-2\n");
    EXPECT_TRUE(Exitproc(name + ".exe"));
    EXPECT_EQ(testing_support::ReadFileBytes(folder / "user" / "userinfo.ini"),
              "[user]\r\nnum=1\r\nusername1=player\r\nlg1=2\r\n");
    EXPECT_EQ(main->WindowState(), 1);
}

// The player closes the game's window: the game tells the hall it quits, the
// hall takes its window back and forgets the game, and the next start runs a
// new game instead of finding the player still in one; the ended game is
// collected at once.
TEST_F(GameClientStart, ClosingTheGamesWindowQuitsTheGameAndTheNextStartIsAccepted) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (DISPLAY)";
    ASSERT_NO_FATAL_FAILURE(PrepareGame("closinggame"));
    ConnectGameLinkEvents();
    std::vector<std::string> reply{"88", "127.0.0.1", "9000", "0"};
    GetGameIp(reply, true);
    ASSERT_TRUE(Run([] { return GameClientList.size() == 2; })) << "the game did not greet the hall";
    const std::vector<pid_t> first = ChildrenNamed(name + ".exe");
    ASSERT_EQ(first.size(), 1u);
    std::optional<app_test::XWindow> window;
    ASSERT_TRUE(Run([&] { return (window = app_test::WindowOfProcess(first[0])).has_value(); }))
        << "the game shows no window";
    EXPECT_EQ(window->caption, "Room - 房间 88");
    EXPECT_EQ(main->WindowState(), 1);

    ASSERT_TRUE(app_test::AskWindowToClose(window->id));
    EXPECT_TRUE(Run([] { return GameClientList.size() == 1; })) << "no exit notice reached the hall";
    EXPECT_EQ(main->WindowState(), 0);
    // Ended and collected by the hall: no zombie is left behind.
    const fs::path entry = "/proc/" + std::to_string(first[0]);
    ASSERT_TRUE(Run([&] { return !fs::exists(entry); })) << "the game did not end or was not collected";

    fs::remove(game / "gameclient.args");
    GetGameIp(reply, true);
    EXPECT_TRUE(Run([&] { return fs::exists(game / "gameclient.args"); })) << "the second game did not start";
    EXPECT_TRUE(Run([] { return GameClientList.size() == 2; })) << "the second game did not greet the hall";
}

}  // namespace
