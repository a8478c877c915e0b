// Sections: steps | windows | starting state | strips and banners | background, skin window, map | build
#include "app/Mod_GameHall.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "app/Mod_GameStart.h"
#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/RuntimeError.h"
#include "base/clsIniFile.h"
#include "base/clsOperXML.h"
#include "base/mod_RAzozodOz.h"
#include "hall/login/Mod_FunctionSettings.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_RoomList.h"
#include "hall/windows/HallBackground.h"
#include "hall/windows/Mod_CreateForm.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_FormLayout.h"
#include "hall/windows/Mod_Function.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "ui/controls/UI_clsPicture.h"

namespace {

constexpr const char* kProcedure = "CreateHallForms";
constexpr const char* kModule = "Mod_Game";
constexpr const char* kBuildFailed = "启动游戏UI初始化失败！";

// ---- steps --------------------------------------------------------------------------------------

// Runs one step of the build: a failure is logged with the step's name and the
// build goes on with the next step.
void Step(std::string_view name, const std::function<void()>& step) {
    // A RuntimeError keeps its number and line and gets the step name as a prefix. Other standard
    // exceptions are logged with number 0. Anything else is not caught here and leaves the build.
    try {
        step();
    } catch (const RuntimeError& e) {
        LogError(RuntimeError(e.Number(), std::string(name) + ": " + e.Description(), e.Line()), kProcedure, kModule);
    } catch (const std::exception& e) {
        LogError(RuntimeError(0, std::string(name) + ": " + e.what()), kProcedure, kModule);
    }
}

// Returns false so callers can write return Refuse(). MarkStartRefused makes StartRefused report
// the refusal.
bool Refuse() {
    platform::MsgBox(kBuildFailed, "");
    MarkStartRefused();
    return false;
}

// ---- windows ------------------------------------------------------------------------------------

FormInfo& Info(int16_t index) { return At(FormTable, index); }
UI_clsForm& Window(int16_t index) { return *Info(index).Form; }
UI_clsButton& Button(int16_t form, int16_t i) { return *At(Info(form).Buttons, i); }
UI_clsLabel& Label(int16_t form, int16_t i) { return *At(Info(form).Labels, i); }

void Build(const char* layoutName, int16_t& index) {
    // index receives the table entry of the window built from the named layout. If the build
    // throws, index keeps its old value, which CreateHallForms then tests for 0.
    Step(layoutName, [&] { index = CreateFormFromXML(layoutName, objLayoutRoot, 0); });
}

// ---- starting state -----------------------------------------------------------------------------

void HideButton(int16_t form, int16_t i) {
    // Hiding and disabling are separate steps, so a failure in one still leaves the other applied.
    Step("提示框 button", [&] { Button(form, i).Visible = false; });
    Step("提示框 button", [&] { Button(form, i).Enabled(false); });
}

void SetStartingState() {
    Step("大厅 Visible", [] { Window(FormIndexHall).Visible(false); });
    Step("大厅 canmove", [] { Window(FormIndexHall).canmove = false; });
    const struct {
        const char* name;
        int16_t index;
    } popups[] = {{"提示框", FormIndexExitQuery}, {"商城", FormIndexShop}, {"仓库", FormIndexWarehouse},
                  {"抽奖", FormIndexPrize}, {"提示框", FormIndexMsg}};
    // p is captured by reference, which is valid because Step runs the lambda before returning.
    for (const auto& p : popups) Step(std::string(p.name) + " Visible", [&] { Window(p.index).Visible(false); });

    // The message box keeps one usable button: 2, in the "确定" style of button 1's skin.
    Step("提示框 button 2", [] { Button(FormIndexMsg, 2).CreateFromSkin(Button(FormIndexMsg, 1).SkinName(), "确定"); });
    HideButton(FormIndexMsg, 1);
    HideButton(FormIndexMsg, 3);
    Step("提示框 label 1", [] { Label(FormIndexMsg, 1).caption(""); });

    Step("商城 button 2", [] { Button(FormIndexShop, 2).State(kButtonLatched); });

    // Each of labels 3, 5, 7 and 9 is emptied in its own step, so one missing label does not skip
    // the rest.
    for (int16_t label : {3, 5, 7, 9}) Step("大厅 label", [&] { Label(FormIndexHall, label).caption(""); });
    Step("大厅 picture 3", [] {
        const auto& picture = At(Info(FormIndexHall).Pictures, 3);
        // A missing picture 3 becomes a logged kErrObjectNotSet instead of a null dereference.
        if (!picture) throw RuntimeError(kErrObjectNotSet);
        picture->Visible = false;
    });
    Step("商城 banner", [] { layout::CreateBanner(layout::Banner::Shop, FormIndexShop); });
    Step("大厅 list 1", [] { At(Info(FormIndexHall).ListBoxs, 1)->Alignment = 1; });
    Step("仓库 banner", [] { layout::CreateBanner(layout::Banner::Warehouse, FormIndexWarehouse); });
}

// ---- strips and banners -------------------------------------------------------------------------

struct Strip {
    // A reference to the global index, so the assignment made by the build function shows through
    // s.index.
    int16_t& index;
    void (*build)();
    const char* name;
};

// Builds the strips not built yet and shows each one built now; false at the
// first strip the layout lacks.
bool ShowStrips() {
    const Strip strips[] = {
        {FormIndexBianKuangLeft, create_BianKuangLeft, "左框"},
        {FormIndexBianKuangTop, create_BianKuangTop, "上框"},
        {FormIndexBianKuangRight, create_BianKuangRight, "右框"},
        {FormIndexBianKuangBottom, create_BianKuangBottom, "下框"},
    };
    for (const Strip& s : strips) {
        // A strip already built is neither rebuilt nor shown again. A later call therefore only
        // builds the strips that are still missing.
        if (s.index != 0) continue;
        Step(s.name, s.build);
        // A strip still at 0 after its build means the layout lacks it. The strips after it are
        // not tried.
        if (s.index == 0) return false;
        Step(s.name, [&] { Window(s.index).Visible(true); });
        // The top strip is recognised by the address of its index, not its value. Only that
        // strip's label 1 is emptied.
        if (&s.index == &FormIndexBianKuangTop) Step(s.name, [&] { Label(s.index, 1).caption(""); });
    }
    return true;
}

void AddHallBanner() {
    Step("大厅 banner", [] {
        auto& banners = Info(FormIndexHall).Louvers;
        // With more than one entry, banner 1 already exists and nothing is added. Otherwise the
        // hall banner is created and entry 1 gets the font.
        if (banners.size() > 1) return;
        layout::CreateBanner(layout::Banner::Hall, FormIndexHall);
        At(banners, 1)->FontName = "黑体";
    });
}

// ---- background, skin window, map ---------------------------------------------------------------

// One of the backgrounds 2, 3 and 4 at random, recorded in the hall window's
// two Tags and shown.
void PickBackground() {
    // Example: Rnd 0.7 gives 3 × 0.7 = 2.1, truncated to 2, so n is 4.
    const int16_t n = static_cast<int16_t>(2 + static_cast<int>(3 * platform::Random::Rnd()));
    Step("大厅 Tag", [&] {
        At(Info(FormIndexHall).Animations, 0)->Tag = std::to_string(n);
        Window(FormIndexHall).Tag = std::to_string(n);
    });
    Step("大厅 background", [&] { ShowHallBackground(n); });
}

void PrepareSkinWindow() {
    Step("换肤 Visible", [] { Window(FormIndexPiFu).Visible(false); });
    Step("换肤 combo box 1", [] {
        UI_clsComboBox& periods = *At(Info(FormIndexPiFu).ComboBoxs, 1);
        periods.text("");
        // The four period choices are appended in this order after the text is emptied. Items
        // already in the list are not removed.
        for (const char* item : {"10分钟", "30分钟", "60分钟", "无"}) periods.AddItem(item);
    });
}

void LoadHallMap() {
    Step("dating.map", [] { ChangeMap(strDataDir + "UI/" + "dating.map", 128, 96); });
    Step("camera", [] { JE_SetCameraTrack(8323156, 3); });
}

}  // namespace

// ---- build --------------------------------------------------------------------------------------

bool CreateHallForms() {
    // Any of these indices being set means an earlier call built the windows. Nothing is rebuilt
    // or reset, and the result is true.
    if (FormIndexHall > 0 || FormIndexExitQuery > 0 || FormIndexShop > 0 || FormIndexPrize > 0 || FormIndexMsg > 0)
        return true;

    // These three run before any window is built. A failure in them is logged and does not stop
    // the build.
    Step("CreatelzTooltip", CreatelzTooltip);
    Step("CreateArmsCompareTips", CreateArmsCompareTips);
    Step("GetRoomInfo", GetRoomInfo);

    // The 提示框 layout is built twice, once for the exit question and once for the message box, each
    // with its own table entry.
    Build("大厅", FormIndexHall);
    Build("提示框", FormIndexExitQuery);
    Build("商城", FormIndexShop);
    Build("仓库", FormIndexWarehouse);
    Build("抽奖", FormIndexPrize);
    Build("提示框", FormIndexMsg);
    Build("换肤", FormIndexPiFu);
    // The warehouse and the skin window are required too: without them their
    // settings would land on entry 0, whose controls are drawn beneath every window.
    for (int16_t index : {FormIndexHall, FormIndexExitQuery, FormIndexShop, FormIndexWarehouse, FormIndexPrize,
                          FormIndexMsg, FormIndexPiFu})
        if (index == 0) return Refuse();

    // The starting state reaches every window checked above. The strips can still refuse the start
    // after the pop-ups are built and hidden.
    SetStartingState();
    if (!ShowStrips()) return Refuse();
    AddHallBanner();
    PickBackground();
    PrepareSkinWindow();
    // objIni is replaced with a fresh object; the startup configuration readers also replace it
    // before each file they read.
    Step("objIni", [] { objIni = clsIniFile(); });
    LoadHallMap();

    Step("ShowRoomList", ShowRoomList);
    Step("ClearFormInfo", ClearFormInfo);
    Step("GetSetting", GetSetting);
    return true;
}
