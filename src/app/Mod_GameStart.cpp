// Sections: start procedure | engine start | shared tables | configuration files
#include "app/Mod_GameStart.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/Mod_EngineOperLoop.h"
#include "app/Mod_GameHall.h"
#include "app/frmMain.h"
#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/ProgramState.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "base/clsIniFile.h"
#include "base/clsOperXML.h"
#include "base/mod_RAzozodOz.h"
#include "crypto/Mod_MD5.h"
#include "engine/ImageFile.h"
#include "engine/RAzozodOz.h"
#include "hall/login/Mod_FunctionAccounts.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/SessionHooks.h"
#include "hall/rooms/Mod_RoomEntry.h"
#include "hall/rooms/Mod_RoomList.h"
#include "hall/login/UserInfo.h"
#include "hall/login/frmRegist.h"
#include "hall/login/frmSplash.h"
#include "hall/rooms/Mod_ProcessHelpers.h"
#include "hall/rooms/Mod_LoadDown.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_Shop.h"
#include "hall/rooms/Mod_Warehouse.h"
#include "hall/rooms/Mod_SingleGame.h"
#include "hall/windows/FrmShowTip.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "platform/forms/FormsRuntime.h"
#include "net/Mod_MsgFunc.h"
#include "net/NW_clsNetWork.h"
#include "platform/CaptionRegistry.h"
#include "platform/DocumentsFolder.h"
#include "platform/IniProfile.h"
#include "platform/MessageBox.h"
#include "platform/MessagePump.h"
#include "platform/ProcessService.h"
#include "platform/StartupTrace.h"
#include "platform/WindowSystem.h"
#include "ui/core/UI_clsInit.h"
#include "ui/richtext/TipImageTable.h"
#include "ui/richtext/UI_clsLabel.h"
#include "ui/textbox/UI_clsIME.h"

namespace fs = std::filesystem;

// The trimmed text must equal the ver key of ver.ini's ver section, ignoring case, or the start is
// refused.
std::string strCommand;
std::string strExeName;
// When set, Note appends each shutdown step's name before that step runs. Null records nothing.
std::vector<std::string>* pShutdownRecord = nullptr;

namespace {

// Set by Stop and MarkStartRefused, cleared at the start of each Main, and read through
// StartRefused.
bool startRefused = false;

// An app-layer reset clears the command, the executable name, the shutdown record pointer and the
// refusal flag.
const bool kStateReset = RegisterStateReset(StateLayer::App, [] {
    strCommand.clear();
    strExeName.clear();
    pShutdownRecord = nullptr;
    startRefused = false;
});

constexpr const char* kModule = "Mod_Game";

// Refuses to start, telling the player why.
void Stop(const std::string& text) {
    startRefused = true;
    platform::MsgBox(text, kAppTitle);
}

void Note(const char* step) {
    if (pShutdownRecord) pShutdownRecord->push_back(step);
}

// Joins with a slash, so a strAppPath of P gives P/launch.exe.
std::string InAppFolder(const char* name) { return strAppPath + "/" + name; }

}  // namespace

std::string DefaultServerAddress() {
    // A set but empty HALL_DEFAULT_SERVER counts as unset, and kDefaultServer is used.
    const char* v = std::getenv("HALL_DEFAULT_SERVER");
    return (v && *v) ? std::string(v) : std::string(kDefaultServer);
}

// ---- start procedure ----------------------------------------------------------------
bool StartRefused() { return startRefused; }

void MarkStartRefused() { startRefused = true; }

void Main() {
    // Cleared first, so a refusal from an earlier call does not carry over.
    startRefused = false;
    // Wall-clock start time, handed to RemoveWriteLeftovers when it looks for temporary files.
    const std::time_t started = std::time(nullptr);
    // 1 - 5: started by the launcher with the current version text only.
    strLaunchExe = InAppFolder("launch.exe");
    strCmdLine = text::Trim(strCommand);
    if (strCmdLine.empty()) return Stop("请从launch.exe启动游戏！");
    if (!Is_File_Exist(strLaunchExe, "launch.exe")) return Stop("launch.exe丢失，启动游戏失败！");
    objVerIni = clsIniFile();
    if (!Is_File_Exist(InAppFolder("ver.ini"), "ver.ini")) return Stop("缺少配置文件，无法启动Lumvex！");
    objVerIni.INIFileName(InAppFolder("ver.ini"));
    // The compare ignores case, so a command of 1.2A matches a ver of 1.2a.
    if (!text::EqualsNoCase(objVerIni.GetIniKey("ver", "ver"), strCmdLine)) return Stop("请从launch.exe启动游戏！");
    platform::StartupMark("launcher and version checked");

    // 6 - 7: one instance only. The per-user lock decides at once between
    // copies started together; the caption finds a copy under another name.
    if (!platform::ProcessService::Current().HoldInstanceLock(strExeName))
        return Stop("大厅 " + strExeName + ".exe" + "已启动！");
    // Reached only while this copy holds the lock. A window with the login caption means another
    // copy is running under a different executable name; it is restored and brought forward, and
    // this start ends.
    if (const int32_t other = platform::CaptionRegistry::Current().FindWindow(" Lumvex")) {
        Stop(std::string(" Lumvex") + " 已启动！");
        RestoreWindow(other);
        platform::SetForegroundWindow(other);
        return;
    }
    platform::StartupMark("single instance checked");
    frmSplashForm::PrefetchPictures();

    // 8 - 12: folders and configuration.
    WriteGamePath();
    strGamesDir = InAppFolder("games/");
    strDataDir = InAppFolder("data/");
    strIniDir = InAppFolder("ini/");
    strUserDir = InAppFolder("user/");
    {
        std::error_code ec;
        // Errors go to ec and are not checked, so a user folder that cannot be created does not
        // stop the start here.
        if (!fs::is_directory(strUserDir, ec)) fs::create_directory(strUserDir, ec);
    }
    // Runs after strIniDir and strUserDir are set, because those are among the folders it
    // searches.
    RemoveWriteLeftovers(started);
    GetHallId();
    strFilterWords.clear();
    frmRegist.ReadFuckWords();
    bConnWatch = false;
    bReconnecting = false;
    bTraceOn = false;
    bTrapError = true;
    platform::StartupMark("folders and configuration");

    // 13 - 16: the login window and the run's log folder.
    LoginFormIcon = [] { return frmSplash.Form().Icon(); };
    BuildHallForms = CreateHallForms;
    forms::OnHandlerError = [](const std::exception& e) { LogError(e, "FormEvent", "Mod_Function"); };
    FormIconLoad();
    platform::StartupMark("main window icon");
    platform::WindowSystem::Get().StartVideo();
    platform::StartupMark("video started");
    forms::Form& splash = frmSplash.Form();
    platform::StartupMark("login window built");
    splash.SetCaption(" Lumvex");
    splash.Show();
    platform::StartupMark("login window show asked");
    frmSplash.showText();
    // Focus is set only when the window is visible and the box accepts input.
    if (splash.Visible() && frmSplash.txt_username->Enabled()) frmSplash.txt_username->SetFocus();
    // Cleared here; GameLoop later sets it to "1" when it brings the login window forward.
    frmSplash.Tag.clear();
    frmSplash.ShowFace(*frmSplash.btn_login, 301);
    platform::MessagePump::Current().DoEvents();
    // The engine's start holds this thread a while: the toolkit is let to put the
    // login window on the screen first (bounded). Only its events are handled
    // here; queued messages wait for the passes of the start and the frame loop.
    auto onScreen = std::make_shared<bool>(false);
    // A shared pointer keeps the flag alive however long the window holds the callback.
    splash.WhenFirstOnScreen([onScreen] { *onScreen = true; });
    // Waits at most 50 × 10 = 500 ms. It stops early once the window is on screen or no longer
    // visible.
    for (int i = 0; i < 50 && !*onScreen && splash.Visible(); ++i) platform::MessagePump::Current().WaitMsg(10);
    platform::StartupMark("login window shown");
    // The log folder must exist before the engine starts, because InitEngine is given strLogDir.
    InitLogFolder();
    // Pictures refused for their size leave a line in the run's log.
    engine::SetImageRefusalReport([](const std::string& what) {
        LogError(RuntimeError(kErrInvalidPicture, what), "LoadPicture", "Engine");
    });

    // 17 - 19: the engine, the toolkit, the frame loop.
    if (!StartEngine()) return;
    platform::StartupMark("engine started");
    InitD3D();
    if (InitHall()) {
        platform::StartupMark("hall toolkit ready");
        frmMain.Window().Refresh();
        GameLoop();
    }

    // 20: shutdown.
    bExitMain = true;
    Note("Unload frmMain");
    frmMain.Unload();
    Note("Unload frmRegist");
    frmRegist.Unload();
    Note("Unload FrmShowTip");
    FrmShowTip.Unload();
    Note("Unload frmSplash");
    frmSplash.Unload();
    Note("ShutdownEngine");
    ShutdownEngine();
    ReleaseHall();
}

// ---- engine start ------------------------------------------------------------------------
bool StartEngine() {
    // A quit already requested skips the engine start without a message.
    if (bQuitGame) return false;
    try {
        platform::Window& w = frmMain.Window();
        const platform::Rect client = w.GetClientRect();
        const platform::Rect outer = w.GetWindowRect();
        // The frame around the client area is measured so the client comes out exactly 1024 × 728.
        // Example: outer 1000 × 600 around client 984 × 561 gives a frame of 16 × 39 and a new
        // outer size of 1040 × 767. On a 1920 × 1080 screen that size is placed at (440, 156).
        const int32_t frameW = outer.Width() - client.Width();
        const int32_t frameH = outer.Height() - client.Height();
        iWindowed = 1;
        sngDesignWidth = 1024;
        sngDesignHeight = 728;
        auto& screen = platform::WindowSystem::Get();
        const int32_t width = frameW + 1024, height = frameH + 728;
        w.Move((screen.ScreenWidth() - width) / 2, (screen.ScreenHeight() - height) / 2, width, height);

        // If InitEngine fails, this setup is skipped, but the scale and the ready flag below are
        // still set.
        if (InitEngine(w.hWnd(), 1024, 728, iWindowed, strLogDir + "/")) {
            AddSourceFolder(strDataDir);
            AddSourcePath(strDataDir + "music/", 7, 0, 0, 0);
            AddSourcePath(strDataDir + "fonts/simsun.ttc", 12, 1, 0, 0);
            static constexpr int32_t kNpcTags[][2] = {{0, 17},  {1, 7},    {2, 7},    {3, 7},    {4, 7},
                                                      {5, 11},  {6, 11},   {7, 11},   {8, 12},   {509, 10},
                                                      {510, 19}, {511, 19}, {512, 19}, {513, 19}, {520, 4}};
            for (const auto& tag : kNpcTags) JE_SetNpcTag(tag[0], tag[1]);
            JE_SetCursorTag("攻击", 1, 0);
            JE_SetCursorTag("自动行走", 2, 0);
            JE_SetCursorTag("手型", 3, 0);
            JE_SetCursorTag("普通", 4, 0);
            JE_SetCursorTag("组队", 5, -1);
            JE_SetClickerTag("clicker1", 1, -1);
            JE_InitStarSource(3);
            CreateMyFont(1, "screen", 24, 24);
            JE_MinMapInit(867.0f, 54.0f, 124);
            EndInitEngine();
            JE_SetCursorType(1);
        }

        const platform::Rect now = w.GetClientRect();
        // A zero client size would divide by zero in the scale. It is thrown instead, so the catch
        // refuses the start with the driver message.
        if (now.Width() == 0 || now.Height() == 0) throw RuntimeError(kErrDivisionByZero);
        // The scale maps client pixels to device pixels: a device 1024 wide over a client 512 wide
        // gives 2.0.
        sngScaleX = static_cast<float>(JE_DeviceWidth()) / static_cast<float>(now.Width());
        sngScaleY = static_cast<float>(JE_DeviceHeight()) / static_cast<float>(now.Height());
        lngClientWidth = now.Width();
        lngClientHeight = now.Height();
        // The test uses <=, so a screen exactly 1024 wide or 728 high also gets window state 2.
        if ((screen.ScreenWidth() <= 1024 || screen.ScreenHeight() <= 728) && iWindowed == 1) w.SetWindowState(2);
        bEngineReady = true;
        JE_SetGameStart(1);
        return true;
    } catch (const std::exception&) {
        // The program ends here: no loop and no shutdown sequence.
        Stop("请更新您的显卡驱动！");
        return false;
    }
}

bool InitD3D() {
    // A failure is logged by TrapStep and leaves objD3DDevice unchanged. The result is true either
    // way.
    TrapStep("InitD3D", kModule, [] { objD3DDevice = GetEngineDevice(); });
    return true;
}

namespace {

// A base64 file of the data folder, decoded; a missing file or one that
// decodes to nothing is written to the error log.
std::string ReadLayoutFile(const std::string& name) {
    const std::string path = strDataDir + name;
    // Anything that is not a regular file counts as missing. Both failure cases give an empty
    // string, which the callers pass on.
    if (!fs::is_regular_file(path)) {
        LogError(RuntimeError(kErrFileNotFound, "data/" + name + " is missing"), "InitHall", kModule);
        return {};
    }
    std::string text = ReadBase64Text(path);
    if (text.empty()) LogError(RuntimeError(0, "data/" + name + " decodes to nothing"), "InitHall", kModule);
    return text;
}

}  // namespace

std::string ReadSkinText() { return ReadLayoutFile("UI/Skin.xml"); }

XmlNode LoadLayoutDocument() {
    const std::string layout = ReadLayoutFile("UI/Lumvex.xml");
    XmlNode root = objXML.LoadXMLString(layout);
    // An empty layout already has its own log line, so a parse failure is logged only when there
    // was text to parse.
    if (!layout.empty() && !root)
        LogError(RuntimeError(0, "data/UI/Lumvex.xml does not parse"), "InitHall", kModule);
    return root;
}

bool InitHall() {
    InstallLabelDebugLines();
    InstallTipImageTable();
    // The toolkit's input-method bar is the text boxes' one.
    UIImeFactory = [] { return std::make_shared<UI_clsIME>(); };
    objUIInit.InitDX(objD3DDevice, frmMain.hWnd(), strDataDir + "fonts/simsun.ttc", "", "");
    objUIInit.CreateFont(strDataDir + "fonts/simsun.ttc", "宋体");
    objUIInit.CreateFont(strDataDir + "fonts/simhei.ttf", "黑体");
    platform::StartupMark("toolkit fonts");
    objNetWork.SetLogPath(strLogDir);

    const std::string skin = ReadSkinText();
    EnginePicture skinPicture = GetPictureRaw(2, 1);
    // The first bitmap is moved out of skinPicture into the toolkit. skinPicture is not used
    // again.
    objUIInit.LoadSkinEx("Lumvex", skin, std::move(At(skinPicture.Bitmaps, 0)));
    platform::StartupMark("skin");
    objLayoutRoot = LoadLayoutDocument();
    platform::StartupMark("layout");

    // The tables are reset before the message handlers and hooks are installed. FormTable entry 0
    // is the entry whose controls belong to no window.
    InitFormTable();
    InitGlobals();
    ConnectMsgRecvEx();
    initMSG();
    InstallSessionHooks();
    InstallGoodsHooks();
    InstallRoomHooks();
    InstallRoomEntryHooks();
    InstallLoadDownHooks();
    platform::StartupMark("tables and hooks");

    // The game link socket is aimed at the local host only, then the link's events are connected.
    WinsockGoldS.RemoteHost = "127.0.0.1";
    WinsockGoldS.Protocol = 1;
    WinsockGoldS.Bind(0);
    ConnectGameLinkEvents();

    std::string macList;
    myinfo.MachineId = GetMachineId(macList);
    myinfo.strMacList = macList;
    myinfo.RemarkSeq = GetRemarkSeq();
    GetUserinfo();
    ShowUserinfo();
    LoadServerList();
    return true;
}

// ---- shared tables --------------------------------------------------------------------------
void InitFormTable() {
    FormZOrder.clear();
    // Each table keeps a default slot 0, and built windows take indices from 1. FormCount 0 counts
    // none.
    FormTable.assign(1, FormInfo{});
    FormCount = 0;
    MenuTable.assign(1, std::make_shared<UI_clsMenu>());
}

void InitGlobals() {
    roominfo.assign(1, RoomInfo{});
    HallState = 0;
    strRegistInfo = {};
    SynthesizeTable.clear();
    GetSynthesizeInfo();
    // The download and launcher lists start with one default element at index 0, which
    // CheckLoadDown's size test allows it to read.
    myinfo.LoadDownList.assign(1, LoadDownInfo{});
    LaunchWndList.assign(1, LaunchWndInfo{});
    JumpRoomid = 0;
    bHallMode = false;
    KeepAliveCurrTime = 0;
    ShopGoods.clear();
    ReclaimGoods.clear();
    bRegistConnected = false;
    GameClientList.assign(1, GameClientInfo{});
}

void ReleaseHall() {
    // Tracing is off for the whole run, so there is no trace file to close.
    Note("UI_clsInit.Unload");
    objUIInit.Unload();
    // The game link's socket leaves the pump before the pump goes.
    WinsockGoldS.Close();
    Note("Release FormZOrder");
    FormZOrder.clear();
    Note("Release objD3DDevice");
    objD3DDevice.reset();
}

// ---- configuration files ----------------------------------------------------------------------
void GetHallId() {
    objIni = clsIniFile();
    // Stays 0 when Hall.ini is missing.
    lngHallID = 0;
    if (!Is_File_Exist(InAppFolder("Hall.ini"), "Hall.ini")) return;
    objIni.INIFileName(InAppFolder("Hall.ini"));
    // Sent as a 4-byte field: any value that field holds is kept.
    lngHallID = num::ValField4(objIni.GetIniKey("Hall", "ID"));
}

int64_t GetRemarkSeq() {
    objIni = clsIniFile();
    // Gives 0 without remark.ini. Otherwise the seq key of the mark section is read as a 4-byte
    // field.
    if (!Is_File_Exist(InAppFolder("remark.ini"), "remark.ini")) return 0;
    objIni.INIFileName(InAppFolder("remark.ini"));
    return num::ValField4(objIni.GetIniKey("mark", "seq"));
}

void LoadServerList() {
    strWebSite = WebAddressSetting();
    // Starts with one empty slot so the fallback branch can write index 0.
    strServerList.assign(1, "");
    int32_t n = 0;
    if (Is_File_Exist(InAppFolder("setting.ini"), "setting.ini")) {
        objIni = clsIniFile();
        objIni.INIFileName(InAppFolder("setting.ini"));
        n = num::ValLong(objIni.GetIniKey("server", "num"));
        // Example: a num of 40000 is treated as 0 and the default server is used. A negative count
        // also falls to the default, since keys are read only when n > 0.
        if (n > 32767) n = 0;  // not a 16-bit count
    }
    if (n > 0) {
        strServerList.assign(static_cast<size_t>(n), "");
        // Keys ip1 to ipN fill slots 0 to N-1. For example, num 3 reads ip1, ip2 and ip3, and
        // strCurServer becomes ip1's value.
        for (int32_t i = 1; i <= n; ++i)
            strServerList[static_cast<size_t>(i - 1)] = objIni.GetIniKey("server", "ip" + std::to_string(i));
        strCurServer = strServerList[0];
    } else {
        strCurServer = DefaultServerAddress();
        strServerList[0] = strCurServer;
    }
}

// Any exception from the lookup becomes an empty path, which both callers treat as having no
// documents folder.
std::string GetMyDocumentsPath() {
    try {
        return platform::DocumentsFolder::Current().Path();
    } catch (...) {
        return "";
    }
}

void RemoveWriteLeftovers(std::time_t started) {
    std::string removed;
    const std::string docs = GetMyDocumentsPath();
    // The documents subfolder is skipped when the documents path is empty. The other folders
    // searched are the app folder and the ini and user folders set in Main.
    for (const std::string& folder : {strAppPath + "/", strIniDir, strUserDir, docs.empty() ? "" : docs + "/Pellora/"}) {
        if (folder.empty()) continue;
        for (const std::string& name : platform::RemoveLeftoverTemporaries(folder, started))
            removed += (removed.empty() ? "" : ", ") + folder + name;
    }
    if (!removed.empty())
        LogError(RuntimeError(0, "removed temporary files of unfinished INI writes: " + removed), "Main", kModule);
}

void WriteGamePath() {
    try {
        const std::string docs = GetMyDocumentsPath();
        if (docs.empty()) return;
        const std::string folder = docs + "/Pellora";
        std::error_code ec;
        // Missing parent folders are created too. Errors go to ec and are not checked before the
        // write.
        if (!fs::is_directory(folder, ec)) fs::create_directories(folder, ec);
        clsIniFile ini;
        ini.INIFileName(folder + "/Path.ini");
        ini.WriteIniKey("Path", "GamePath", strAppPath);
    } catch (...) {
        // The launcher and the games fall back on their own; the start goes on.
    }
}
