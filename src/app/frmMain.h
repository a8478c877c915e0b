// The main window frmMain and its own life: load (caption and window
// procedure), resize (pointer scale, rounded outline, size-changed mark) and
// close requests (refused until shutdown), and its network-event receiver.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/WindowSystem.h"

// The main window: a borderless window loaded on first use. Loading creates
// it hidden and raises its load handler (installed by the start-up code) once.
class MainForm {
public:
    // The window, loaded now if it is not yet. Raises RuntimeError when no
    // window can be made.
    platform::Window& Window();
    bool Loaded() const { return window_ != nullptr && !window_->Destroyed(); }
    int32_t hWnd();
    // Closes the window through its unload event; true when it is gone.
    bool Unload();

    std::function<void()> OnLoad;  // Form_Load
    // Forgets the window (tests that start over).
    void ResetForTests();

private:
    platform::Window* window_ = nullptr;
};

extern MainForm frmMain;

namespace frmMainForm {

void Form_Load();
void Form_Resize();
void Form_Unload(int16_t& Cancel);

// Pointer: X and Y in client pixels, stored scaled to scene pixels; the
// button and shift masks as the window system gives them.
void Form_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
void Form_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
void Form_MouseUp(int16_t Button, int16_t Shift, float X, float Y);
void Form_Click();
void Form_DblClick();
// Whether a pointer message waits (true) for the next render pass. A press,
// release, double click or wheel notch away from where the last pass saw
// the pointer waits until a pass has run with the pointer moved there (the
// move is made first when none came). Behind a press, release, double click
// or notch no pass has taken yet, a press or release waits for that pass, and
// so does any message that would take the pointer elsewhere. Nothing waits
// longer than a pass or two, and nothing outside the hall's frames.
bool HoldPointerMessage(uint32_t msg, int32_t wParam, int32_t lParam);
// The pointer (scene pixels, before the clamp) that a render pass has taken.
void PassesSawPointer(int32_t x, int32_t y);
// Snaps the main window to the hall's proportion, led by the width
// (changetype 1) or the height (2); a minimised or maximised window stays.
void ResizeFormat(uint8_t changetype);

// Keys: to the focused text box, with the shop and reclaim quantity boxes
// kept to whole numbers within their limits; Alt+F4 and Esc.
void Form_KeyDown(int16_t& KeyCode, int16_t Shift);
void Form_KeyPress(int32_t& KeyAscii);
void Form_KeyUp(int16_t& KeyCode, int16_t Shift);

// The network object's events, by command.
void MsgRecvEx_ReceiveMessage(int16_t cmdGameType, int16_t cmdBType, int16_t cmdSType, int32_t orderNum,
                              std::vector<std::string>& Msg);
void MsgRecvEx_ReceiveMessageEx(int16_t cmdGameType, int16_t cmdBType, int16_t cmdSType, int32_t msgindex,
                                std::vector<uint8_t>& Msg);

}  // namespace frmMainForm

// The handlers the two network events hand hall messages to, by name. Start-up
// fills the ones the hall has (InstallHallHandlers); an empty entry drops its
// message. Tests put recorders in their place.
struct HallMessageHandlers {
    using Fields = std::vector<std::string>;
    using Handler = std::function<void(Fields&)>;
    using GameHandler = std::function<void(const std::string& gameExe, Fields&)>;

    // Decoded by the receive path (ReceiveMessage).
    Handler BugRoomShopGoods, RoomShopGoodsList, RoomGoodsList, GetRoomPrizePool, CheckMsg, GoldTopTen,
        StartCheckPrize, GetCheckPrize, RevRegister, SynthesizeGoods;
    std::function<void(const std::string& gameExe)> TellGameAboutPropChang;
    GameHandler TellGameAboutFish_start, TellGameAboutFish_result;
    // Raw, decoded here (ReceiveMessageEx).
    Handler RoomLogin, RoomOut, BaseInfo, chooseEnterGame, UpdateRoomBase, ChangeRoseNum, LastGameTip, HallPopForm,
        TellGame_ServerDown, Ingot_tip;
    std::function<void(Fields&, bool)> GetGameIp;
    GameHandler TellGame_RoseComp, TellGame_ServerMsg;
    std::function<void(uint8_t)> SendKeepAlive;
    // Messages of other game types, relayed whole to that game's client.
    std::function<void(int16_t, int16_t, int16_t, std::vector<uint8_t>&)> SendMsgToGameClient;
};
extern HallMessageHandlers HallHandlers;
// Fills HallHandlers with the hall's handlers.
void InstallHallHandlers();

// Makes frmMain raise the handlers above once it loads, and lets the hall
// reach it through MainWindowHook.
void InstallMainFormEvents();
// Points the network object's events at the main window (MsgRecvEx).
void ConnectMsgRecvEx();
