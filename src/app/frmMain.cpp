/*
 * Holds the main window object, which makes a borderless, resizable 1024×728 window on first
 * access and then runs its installed load handler, together with the window's load, resize and
 * close events and the two network receivers. Network messages of game type 19 are routed by big
 * and small type to entries of HallHandlers; raw bodies are first decoded into string fields by a
 * schema. InstallMainFormEvents must run before the window is first used so that OnLoad can wire
 * the events, and ConnectMsgRecvEx fills the handlers and attaches the receivers to objNetWork. A
 * registered state reset unloads the window, clears OnLoad and refills the handlers.
 */
#include "app/frmMain.h"

#include <cmath>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/ProgramState.h"
#include "base/RuntimeError.h"
#include "engine/RAzozodOz.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/Mod_RoomRegist.h"
#include "hall/login/Mod_RoomSession.h"
#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_ProcessHelpers.h"
#include "hall/rooms/Mod_RoomCheck.h"
#include "hall/rooms/Mod_RoomEntry.h"
#include "hall/rooms/Mod_RoomList.h"
#include "hall/rooms/Mod_SingleGame.h"
#include "hall/rooms/SubWndProc.h"
#include "hall/rooms/Mod_Goods.h"
#include "hall/rooms/Mod_Shop.h"
#include "hall/rooms/Mod_Warehouse.h"
#include "hall/windows/HallHooks.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "net/Mod_MsgFunc.h"
#include "net/NW_clsNetWork.h"

// ---- main window object ----------------------------------------------------------

MainForm frmMain;

platform::Window& MainForm::Window() {
    if (!Loaded()) {
        platform::WindowOptions options;
        options.Width = 1024;
        options.Height = 728;
        options.Borderless = true;
        options.Resizable = true;
        // window_ is set before OnLoad runs because the load handler calls frmMain.Window() again;
        // with Loaded() still false that call would build another window and recurse. A destroyed
        // window counts as not loaded, so the next call builds a new one and raises OnLoad again.
        window_ = platform::WindowSystem::Get().CreateWindow(options);
        if (!window_) throw RuntimeError(kErrObjectNotSet, "Object variable or With block variable not set");
        if (OnLoad) OnLoad();
    }
    return *window_;
}

int32_t MainForm::hWnd() { return Window().hWnd(); }

// With nothing loaded there is nothing to close, so this reports success; otherwise the result
// comes from the window's own Unload, which Form_Unload can cancel.
bool MainForm::Unload() {
    if (!Loaded()) return true;
    return window_->Unload();
}

void MainForm::ResetForTests() {
    if (Loaded()) {
        // The unload event is detached first so Form_Unload cannot set Cancel and keep the window
        // alive.
        window_->Events.Unload = nullptr;
        window_->Unload();
    }
    window_ = nullptr;
}

namespace {

// Registered during static initialisation, so the App-layer reset includes this even though
// nothing here calls it.
const bool kStateReset = RegisterStateReset(StateLayer::App, [] {
    frmMain.ResetForTests();
    frmMain.OnLoad = nullptr;
    InstallHallHandlers();
});

// Runs one step of Form_Resize; a failure is neither logged nor stops the next.
template <typename F>
void Quietly(F&& step) {
    try {
        step();
    } catch (...) {
    }
}

}  // namespace

// ---- events ------------------------------------------------------------------------

namespace frmMainForm {

void Form_Load() {
    platform::Window& w = frmMain.Window();
    w.SetCaption(strCurServer);
    lngPrevWndProc = w.SetWindowProc(SubWndProc);
}

// The scale maps client pixels to device pixels. For example, a 1024-pixel-wide device in a
// 2048-pixel client gives sngScaleX 0.5, so a pointer at client x 2048 lands at scene x 1024.
// State 1 skips everything, and any state other than 0 skips the outline and the size-changed
// mark.
void Form_Resize() {
    platform::Window& w = frmMain.Window();
    if (w.WindowState() == 1) return;
    if (!bEngineReady) return;
    Quietly([&] {
        const platform::Rect rc = w.GetClientRect();
        lngClientWidth = rc.Width();
        lngClientHeight = rc.Height();
    });
    Quietly([&] {
        // A client width or height of 0 keeps the previous scale instead of dividing by zero.
        if (lngClientWidth > 0)
            sngScaleX = static_cast<float>(static_cast<double>(JE_DeviceWidth()) / static_cast<double>(lngClientWidth));
        if (lngClientHeight > 0)
            sngScaleY =
                static_cast<float>(static_cast<double>(JE_DeviceHeight()) / static_cast<double>(lngClientHeight));
    });
    if (w.WindowState() != 0) return;
    // Form_MouseUp reads this mark to snap the window's proportion once the drag ends.
    bFormSizeChanged = true;
    // SDL windows have no region: the rounded outline is recorded, not applied.
    Quietly([&] {
        const platform::Rect rc = w.GetWindowRect();
        w.SetRoundRegion(rc.Width(), rc.Height(), 15, 15);
    });
}

// The close goes ahead only once bExitMain is set; in every other case Cancel is 1. In hall state
// 2 the exit query is also shown, so the user can leave through it.
void Form_Unload(int16_t& Cancel) {
    if (bExitMain) return;
    if (bExitPending) {
        Cancel = 1;
        return;
    }
    if (HallState == 2) ShowExitQuery("ExitRoom");
    Cancel = 1;
}

namespace {

// Renders the routing key for the trace, for example "19/10/4".
std::string KeyText(int16_t g, int16_t b, int16_t s) {
    return std::to_string(g) + "/" + std::to_string(b) + "/" + std::to_string(s);
}

template <typename F, typename... Args>
void Call(const F& handler, Args&&... args) {
    if (handler) handler(std::forward<Args>(args)...);
}

// Byte i of a raw body (Msg is the body followed by one 0); -1 past the body.
int32_t BodyByte(const std::vector<uint8_t>& Msg, size_t i) {
    // A body of 22 bytes arrives as 23 entries, so index 21 is readable and index 22 gives -1.
    return i + 1 < Msg.size() ? Msg[i] : -1;
}

}  // namespace

void MsgRecvEx_ReceiveMessage(int16_t cmdGameType, int16_t cmdBType, int16_t cmdSType, int32_t,
                              std::vector<std::string>& Msg) {
    WriteTrace("ReceiveMessage " + KeyText(cmdGameType, cmdBType, cmdSType));
    // Big type 11 needs a running game's executable name, because both fish messages are passed on
    // to that game.
    if (cmdGameType != 19) return;
    const HallMessageHandlers& h = HallHandlers;
    const std::string& exe = myinfo.GameExe;
    if (cmdBType == 11) {
        if (exe.empty()) return;
        if (cmdSType == 1) Call(h.TellGameAboutFish_start, exe, Msg);
        else if (cmdSType == 2) Call(h.TellGameAboutFish_result, exe, Msg);
        return;
    }
    if (cmdBType != 10) return;
    switch (cmdSType) {
        case 5: return Call(h.BugRoomShopGoods, Msg);
        case 6: return Call(h.RoomShopGoodsList, Msg);
        case 7:
            Call(h.RoomGoodsList, Msg);
            if (!exe.empty()) Call(h.TellGameAboutPropChang, exe);
            return;
        case 8:
            // A running game shows the prize pool itself.
            if (!exe.empty() && Exitproc(exe)) return;
            return Call(h.GetRoomPrizePool, Msg);
        case 9: return Call(h.CheckMsg, Msg);
        case 10: return Call(h.GoldTopTen, Msg);
        case 11: return Call(h.StartCheckPrize, Msg);
        case 12: return Call(h.GetCheckPrize, Msg);
        case 14: return Call(h.RevRegister, Msg);
        case 15: return Call(h.SynthesizeGoods, Msg);
        default: return;
    }
}

void MsgRecvEx_ReceiveMessageEx(int16_t cmdGameType, int16_t cmdBType, int16_t cmdSType, int32_t,
                                std::vector<uint8_t>& Msg) {
    WriteTrace("ReceiveMessageEx " + KeyText(cmdGameType, cmdBType, cmdSType));
    const HallMessageHandlers& h = HallHandlers;
    // Any game type other than 19 is handed on unchanged, with no decoding and no trace beyond the
    // line above.
    if (cmdGameType != 19) return Call(h.SendMsgToGameClient, cmdGameType, cmdBType, cmdSType, Msg);
    if (cmdBType != 10) return;
    std::vector<std::string> f;
    auto decode = [&](std::string_view schema, bool secret = false) { Get_MsgStr(schema, Msg, f, secret); };
    const std::string& exe = myinfo.GameExe;
    switch (cmdSType) {
        case 1:
            // The accepted login carries the session token: a bad body is logged by its length only.
            if (BodyByte(Msg, 0) != 0) decode("1;1;8;x;");
            else decode("1;1;1;4;2;32;", true);
            return Call(h.RoomLogin, f);
        case 2: decode("1;1;8;x;"); return Call(h.RoomOut, f);
        case 3: decode("2;16;1;4;1;8;1;8;1;1;1;8;"); return Call(h.BaseInfo, f);
        case 4: {
            // A reply too short for byte 22 is logged, and then, since -1 is not 1, it is still
            // decoded with the short schema and handed to GetGameIp.
            const int32_t layout = BodyByte(Msg, 22);
            if (layout < 0)
                LogError(RuntimeError(kErrSubscript, "room-entry reply of " + std::to_string(Msg.size() - 1) +
                                                         " bytes has no byte 22"),
                         "MsgRecvEx_ReceiveMessageEx", "frmMain");
            if (layout == 1) {
                decode("1;4;2;16;1;2;1;1;1;4;2;16;1;2;");
                return Call(h.chooseEnterGame, f);
            }
            decode("1;4;2;16;1;2;1;1;");
            return Call(h.GetGameIp, f, true);
        }
        case 13: decode("1;1;1;8;"); return Call(h.UpdateRoomBase, f);
        // Small types 16 and 18 are decoded but reach no handler.
        case 16: decode("1;1;1;1;"); return;
        case 17: decode("1;4;"); return Call(h.ChangeRoseNum, f);
        case 18: decode("1;4;1;2;1;2;"); return;
        case 19: decode("1;4;2;16;1;2;"); return Call(h.LastGameTip, f);
        case 20: decode("1;1;1;1;1;1;1;1;1;1;8;x;"); return Call(h.TellGame_RoseComp, exe, f);
        case 22: {
            decode("1;1;1;1;1;1;1;1;8;x;");
            Call(h.TellGame_ServerMsg, exe, f);
            // The server's message also scrolls through the hall's first banner.
            auto& louvers = At(FormTable, FormIndexHall).Louvers;
            if (louvers.size() < 2) louvers.push_back(std::make_shared<UI_clsLouver>());
            // The banner shows decoded field 4 of the server message.
            louvers[1]->OpenLouver(At(f, 4), 0, 0);
            return;
        }
        case 23: decode("8;x;"); return Call(h.HallPopForm, f);
        // The keep-alive handler always receives 0, whatever the decoded body holds.
        case 30: decode("1;1;"); return Call(h.SendKeepAlive, uint8_t{0});
        case 31: decode("1;4;"); return Call(h.TellGame_ServerDown, f);
        case 32: decode("1;1;8;x;"); return Call(h.Ingot_tip, f);
        default: return;
    }
}

}  // namespace frmMainForm

HallMessageHandlers HallHandlers;

void InstallHallHandlers() {
    // Starting from an empty set drops any recorder a test left behind, so only the entries
    // assigned below are live; every other entry stays empty and its message is dropped.
    HallHandlers = HallMessageHandlers{};
    HallHandlers.RoomLogin = RoomLogin;
    HallHandlers.RoomOut = RoomOut;
    HallHandlers.BaseInfo = BaseInfo;
    HallHandlers.UpdateRoomBase = UpdateRoomBase;
    HallHandlers.GoldTopTen = GoldTopTen;
    HallHandlers.ChangeRoseNum = ChangeRoseNum;
    HallHandlers.HallPopForm = HallPopForm;
    HallHandlers.SendKeepAlive = SendKeepAlive;
    HallHandlers.RevRegister = RevRegister;
    HallHandlers.GetRoomPrizePool = GetRoomPrizePool;
    HallHandlers.CheckMsg = CheckMsg;
    HallHandlers.StartCheckPrize = StartCheckPrize;
    HallHandlers.GetCheckPrize = GetCheckPrize;
    InstallRoomCheckHooks();
    HallHandlers.GetGameIp = GetGameIp;
    HallHandlers.Ingot_tip = Ingot_tip;
    HallHandlers.chooseEnterGame = chooseEnterGame;
    HallHandlers.LastGameTip = LastGameTip;
    HallHandlers.TellGameAboutPropChang = TellGameAboutPropChang;
    HallHandlers.TellGameAboutFish_start = TellGameAboutFish_start;
    HallHandlers.TellGameAboutFish_result = TellGameAboutFish_result;
    HallHandlers.TellGame_RoseComp = TellGame_RoseComp;
    HallHandlers.TellGame_ServerMsg = TellGame_ServerMsg;
    HallHandlers.TellGame_ServerDown = TellGame_ServerDown;
    HallHandlers.SendMsgToGameClient = SendMsgToGameClient;
    HallHandlers.RoomGoodsList = RoomGoodsList;
    HallHandlers.RoomShopGoodsList = RoomShopGoodsList;
    HallHandlers.BugRoomShopGoods = BugRoomShopGoods;
    HallHandlers.SynthesizeGoods = SynthesizeGoods;
    HallHooks.TellGameExit = [](const std::string& exe, int16_t kind, const std::string& text) {
        // kind is narrowed to 8 bits, so values outside 0 to 255 wrap.
        TellGameExit(exe, static_cast<uint8_t>(kind), text);
    };
}

void InstallMainFormEvents() {
    // The hook goes through Window(), so the first hall access also loads the window and runs
    // OnLoad.
    MainWindowHook = []() -> platform::Window& { return frmMain.Window(); };
    frmMain.OnLoad = [] {
        platform::Window& w = frmMain.Window();
        w.Events.Resize = [] {
            // The frame is invalidated before the scale and outline are recomputed; a failure
            // inside Form_Resize's steps is swallowed there.
            engine::InvalidateFrame();
            frmMainForm::Form_Resize();
        };
        w.Events.Paint = engine::InvalidateFrame;
        w.Events.Unload = frmMainForm::Form_Unload;
        w.Events.MouseDown = frmMainForm::Form_MouseDown;
        w.Events.MouseMove = frmMainForm::Form_MouseMove;
        w.Events.MouseUp = frmMainForm::Form_MouseUp;
        w.Events.Click = frmMainForm::Form_Click;
        w.Events.DblClick = frmMainForm::Form_DblClick;
        w.HoldMessage = frmMainForm::HoldPointerMessage;
        w.Events.KeyDown = frmMainForm::Form_KeyDown;
        w.Events.KeyPress = frmMainForm::Form_KeyPress;
        w.Events.KeyUp = frmMainForm::Form_KeyUp;
        frmMainForm::Form_Load();
    };
}

void ConnectMsgRecvEx() {
    // The handlers are filled before the receivers are attached, so no message arrives while the
    // table is still empty.
    InstallHallHandlers();
    objNetWork.ReceiveMessage = frmMainForm::MsgRecvEx_ReceiveMessage;
    objNetWork.ReceiveMessageEx = frmMainForm::MsgRecvEx_ReceiveMessageEx;
}
