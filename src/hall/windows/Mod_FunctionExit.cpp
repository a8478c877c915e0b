// The exit question and the Esc key.
#include <functional>
#include <string>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/RuntimeError.h"
#include "hall/windows/HallHooks.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"

namespace {

// Module name passed to TrapStep for every step in this file.
constexpr const char* kModule = "Mod_Function";

// Gives the window of table entry index. Callers that can see index 0 or below check it first, as
// EscEvent's open does.
UI_clsForm& FormOf(int16_t index) { return *At(FormTable, index).Form; }

}  // namespace

void ShowExitQuery(std::string_view kind) {
    TrapStep("ShowExitQuery", kModule, [&] {
        TraceEnter("ShowExitQuery", "  ExitFlag=  " + std::string(kind));
        // Only the ExitRoom kind shows the question. ExitGame, which EscEvent passes in hall state
        // 3, returns here, and so does any call while an exit is pending.
        if (kind != "ExitRoom" || bExitPending) return;
        // Before the hall's windows are built there is no question to show.
        if (FormIndexExitQuery <= 0) return;
        FormInfo& query = At(FormTable, FormIndexExitQuery);
        // An already visible question is left alone, so a second request does not reset its Tag or
        // caption.
        if (query.Form->Visible()) return;
        query.Form->Visible(true);
        // ExitQuery_ButtonClick checks this Tag before leaving. Without it, the buttons only hide
        // the window.
        query.Form->Tag = std::string(kind);
        SelectName = "Form" + std::to_string(FormIndexExitQuery);
        At(query.Labels, 1)->caption("是否退出大厅？");
        query.Form->canmove = false;
    });
}

void ExitQuery_ButtonClick(int16_t FormIndex, int16_t ButtonIndex) {
    const auto step = [](FunctionRef<void()> f) { TrapStep("ExitQuery_ButtonClick", kModule, f); };
    step([&] { TraceEnter("ExitQuery_ButtonClick  bindex=  " + std::to_string(ButtonIndex), "无"); });
    bool leave = false;
    step([&] {
        // Buttons 1 and 2 leave only from the exit question tagged ExitRoom. Button 3, which Esc
        // sends, and clicks on any other form skip to the final hide step.
        leave = FormIndex == FormIndexExitQuery && (ButtonIndex == 1 || ButtonIndex == 2) &&
                FormOf(FormIndexExitQuery).Tag == "ExitRoom";
    });
    if (leave) {
        // Leaving runs in this order: stop the connection watch, tell a running game to exit, save
        // the skin, record the button, hide the main form, then exit the room.
        step(EndConnectionWatch);
        step([] {
            const std::string exe = HallHooks.CurrentGameExe();
            if (!exe.empty()) HallHooks.TellGameExit(exe, 1, "");
        });
        step([] { HallHooks.SaveUserSkin(); });
        step([&] {
            iExitAction = ButtonIndex;
            if (ButtonIndex == 2) HallHooks.GetUserinfo();
        });
        step(HideForm);
        step([] {
            // The token is read before ResetUserInfo runs, because ExitRoom is given it
            // afterwards.
            const std::string token = HallHooks.SessionToken();
            HallHooks.ResetUserInfo();
            HallHooks.ExitRoom(token);
        });
    }
    // Runs whether or not the hall is left. Clearing the Tag means a later click cannot leave
    // unless the question is shown again.
    step([&] {
        UI_clsForm& form = FormOf(FormIndex);
        form.Visible(false);
        form.Tag.clear();
    });
}

void LeaveHallWithoutAsking() {
    TrapStep("LeaveHallWithoutAsking", kModule, [] {
        if (FormIndexExitQuery <= 0) return;
        // Sets the Tag the leave test looks for, so the button-1 click below leaves without the
        // question ever being shown.
        FormOf(FormIndexExitQuery).Tag = "ExitRoom";
    });
    ExitQuery_ButtonClick(FormIndexExitQuery, 1);
}

void EscEvent() {
    const auto step = [](FunctionRef<void()> f) { TrapStep("EscEvent", kModule, f); };
    step([] { TraceEnter("EscEvent", "无"); });
    bool handled = false;
    // An index of 0 or below means the window was never built, and it counts as closed.
    const auto open = [](int16_t index) { return index > 0 && FormOf(index).Visible(); };
    step([&] {
        // An open exit question is answered as button 3, which only hides it.
        if (!open(FormIndexExitQuery)) return;
        handled = true;
        ExitQuery_ButtonClick(FormIndexExitQuery, 3);
    });
    // Each open popup is closed through its own button-1 handler. Every open one is closed, not
    // just the first.
    const std::pair<int16_t*, Hook<void(int16_t)>*> popups[] = {
        {&FormIndexPrize, &HallHooks.RoomCheck_ButtonClick},
        {&FormIndexWarehouse, &HallHooks.RoomProp_ButtonClick},
        {&FormIndexShop, &HallHooks.RoomShop_ButtonClick},
        {&FormIndexMsg, &HallHooks.RoomMsg_ButtonClick},
    };
    for (const auto& popup : popups) {
        step([&] {
            if (!open(*popup.first)) return;
            handled = true;
            (*popup.second)(1);
        });
    }
    // Esc asks about exiting only when it closed nothing and no exit is pending. In hall state 3
    // the ExitGame kind is ignored by ShowExitQuery.
    if (handled || bExitPending) return;
    step([] {
        if (HallState == 3) ShowExitQuery("ExitGame");
        else if (HallState == 2) ShowExitQuery("ExitRoom");
    });
}
