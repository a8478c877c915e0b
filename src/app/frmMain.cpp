#include "app/frmMain.h"

#include <cmath>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/ProgramState.h"
#include "base/RuntimeError.h"
#include "engine/RAzozodOz.h"
#include "hall/rooms/SubWndProc.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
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
        window_ = platform::WindowSystem::Get().CreateWindow(options);
        if (!window_) throw RuntimeError(kErrObjectNotSet, "Object variable or With block variable not set");
        if (OnLoad) OnLoad();
    }
    return *window_;
}

int32_t MainForm::hWnd() { return Window().hWnd(); }

bool MainForm::Unload() {
    if (!Loaded()) return true;
    return window_->Unload();
}

void MainForm::ResetForTests() {
    if (Loaded()) {
        window_->Events.Unload = nullptr;
        window_->Unload();
    }
    window_ = nullptr;
}

namespace {

const bool kStateReset = RegisterStateReset(StateLayer::App, [] {
    frmMain.ResetForTests();
    frmMain.OnLoad = nullptr;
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
        if (lngClientWidth > 0)
            sngScaleX = static_cast<float>(static_cast<double>(JE_DeviceWidth()) / static_cast<double>(lngClientWidth));
        if (lngClientHeight > 0)
            sngScaleY =
                static_cast<float>(static_cast<double>(JE_DeviceHeight()) / static_cast<double>(lngClientHeight));
    });
    if (w.WindowState() != 0) return;
    bFormSizeChanged = true;
    // SDL windows have no region: the rounded outline is recorded, not applied.
    Quietly([&] {
        const platform::Rect rc = w.GetWindowRect();
        w.SetRoundRegion(rc.Width(), rc.Height(), 15, 15);
    });
}

void Form_Unload(int16_t& Cancel) {
    if (bExitMain) return;
    if (bExitPending) {
        Cancel = 1;
        return;
    }
    if (HallState == 2) ShowExitQuery("ExitRoom");
    Cancel = 1;
}

// Hall messages are dispatched by command once the hall's handlers exist;
// until then they only reach the trace.
void MsgRecvEx_ReceiveMessage(int16_t cmdGameType, int16_t cmdBType, int16_t cmdSType, int32_t,
                              std::vector<std::string>&) {
    WriteTrace("ReceiveMessage " + std::to_string(cmdGameType) + "/" + std::to_string(cmdBType) + "/" +
               std::to_string(cmdSType));
}

void MsgRecvEx_ReceiveMessageEx(int16_t cmdGameType, int16_t cmdBType, int16_t cmdSType, int32_t,
                                std::vector<uint8_t>&) {
    WriteTrace("ReceiveMessageEx " + std::to_string(cmdGameType) + "/" + std::to_string(cmdBType) + "/" +
               std::to_string(cmdSType));
}

}  // namespace frmMainForm

void InstallMainFormEvents() {
    MainWindowHook = []() -> platform::Window& { return frmMain.Window(); };
    frmMain.OnLoad = [] {
        platform::Window& w = frmMain.Window();
        w.Events.Resize = frmMainForm::Form_Resize;
        w.Events.Unload = frmMainForm::Form_Unload;
        frmMainForm::Form_Load();
    };
}

void ConnectMsgRecvEx() {
    objNetWork.ReceiveMessage = frmMainForm::MsgRecvEx_ReceiveMessage;
    objNetWork.ReceiveMessageEx = frmMainForm::MsgRecvEx_ReceiveMessageEx;
}
