// Sections: shared state | helpers | buttons | pictures | labels, surface, lists |
//           animations | last-game question | notices | skin window | server fields
#include "hall/windows/Mod_Events.h"

#include <algorithm>
#include <cctype>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/ProgramState.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "base/clsIniFile.h"
#include "hall/windows/HallBackground.h"
#include "hall/windows/HallHooks.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "ui/controls/UI_clsPicture.h"
#include "ui/richtext/UI_clsToolTip.h"

// ---- shared state -------------------------------------------------------------------------------

bool PicDragging = false;
// The window and picture of a drag in progress are set only when a drag starts; ending a drag here
// clears only PicDragging.
int16_t PicDragForm = 0, PicDragIndex = 0;

namespace {

// The drag state is cleared on the hall-windows state reset.
const bool kStateReset = RegisterStateReset(StateLayer::HallWindows, [] {
    PicDragging = false;
    PicDragForm = PicDragIndex = 0;
});

constexpr const char* kModule = "Mod_Events";

// ---- helpers ------------------------------------------------------------------------------------

// Control i of an array; an empty slot is an unset object (91).
template <typename T>
T& Control(ControlArray<T>& array, int16_t i) {
    const std::shared_ptr<T>& p = At(array, i);
    if (!p) throw RuntimeError(kErrObjectNotSet);
    return *p;
}

FormInfo& Window(int16_t window) { return At(FormTable, window); }

// Places the shared tip by an anchor: it stands at `left`, its bottom at the
// anchor's top; it is kept inside the scene's top and right edges, and one
// taller than the scene returns to the anchor's top.
void PlaceTip(const std::string& tip, float wrapWidth, float left, float anchorLeft, float anchorTop) {
    // Order matters here: the wrap width is set while the text is empty, then the text is set, and
    // only after that are Width and Height read for placing.
    objToolTip.text("");
    objToolTip.Width(wrapWidth);
    objToolTip.text(tip);
    const float w = objToolTip.Width(), h = objToolTip.Height();
    objToolTip.Left(left);
    // For example, anchor top 100 and height 40 put the top at 60; anchor top 30 and height 50
    // give -20, which is raised to 0.
    objToolTip.Top(anchorTop - h);
    if (objToolTip.Top() < 0) objToolTip.Top(0);
    // If raising to 0 pushes the bottom below the design height, the tip goes back to ending at
    // the anchor's top, even if that is above the scene.
    if (objToolTip.Top() + h > sngDesignHeight) objToolTip.Top(anchorTop - h);
    // Overflowing the right edge flips the tip to end at the anchor's left, e.g. left 500, width
    // 200 and design width 640 give 700 > 640, so it moves to anchorLeft - 200.
    if (objToolTip.Left() + w > sngDesignWidth) objToolTip.Left(anchorLeft - w);
    objToolTip.Visible = true;
}

void QuickSynthesis(UI_clsPicture& item) {
    // A hidden picture or one holding no goods does nothing.
    if (!item.Visible || item.Goods_ID <= 0) return;
    const std::vector<SynthesizeRecipe> recipes = HallHooks.SynthesizeRecipes();
    // A table never loaded has no bounds to walk.
    if (recipes.empty()) throw RuntimeError(kErrSubscript);
    // The walk starts at 1 because element 0 is unused. Only recipes with nu 1 count, and the
    // first one whose material 1 is this goods decides the result, which ends the walk.
    for (size_t i = 1; i < recipes.size(); ++i) {
        const SynthesizeRecipe& r = recipes[i];
        if (r.nu != 1) continue;
        const SynthesizeRecipe::Material& m = At(r.Materials, 1);
        if (m.GoodsId != item.Goods_ID) continue;
        // Holding fewer than material 1's count shows the shortage on the warehouse's louver 1;
        // otherwise one unit of that recipe is requested.
        if (HallHooks.getMyNum(m.GoodsId) < m.Count)
            Control(Window(FormIndexWarehouse).Louvers, 1).OpenLouver("材料不足！！", 0, 0);
        else
            HallHooks.SendSynthesize(r.id, 1);
        return;
    }
}

}  // namespace

// ---- buttons ------------------------------------------------------------------------------------

void ButtonClick(int16_t window, int16_t button) {
    // The sound plays for every click and mouse button. It is trapped on its own, so a failing
    // sound still lets the action run.
    TrapStep("ButtonClick", kModule, [] { PlaySound("点击按钮", 0, 0, 2); });
    TrapStep("ButtonClick", kModule, [&] {
        // Only the left mouse button leads to an action.
        if (iMouseButton != 1) return;
        // The first matching window wins. A window not in this chain gets only the sound.
        if (window == FormIndexHall) HallHooks.Room_ButtonClick(button);
        else if (window == FormIndexExitQuery) ExitQuery_ButtonClick(window, button);
        else if (window == FormIndexShop) HallHooks.RoomShop_ButtonClick(button);
        else if (window == FormIndexReclaim) HallHooks.RoomReclaim_ButtonClick(button);
        else if (window == FormIndexPrize) HallHooks.RoomCheck_ButtonClick(button);
        else if (window == FormIndexWarehouse) HallHooks.RoomProp_ButtonClick(button);
        else if (window == FormIndexMsg) HallHooks.RoomMsg_ButtonClick(button);
        else if (window == FormIndexLoadDownQuery) HallHooks.loadDownQuery_ButtonClick(button);
        else if (window == FormIndexLoadDownShow) HallHooks.LoadDownShow_ButtonClick(button);
        else if (window == FormIndexBianKuangTop) BianKuangTop_ButtonClick(button);
        else if (window == FormIndexLastGameQuery) LastGameQuery_ButtonClick(button);
        else if (window == FormIndexChongzhi || window == FormIndexDuihuan) Ingot_ButtonClick(window, button);
        else if (window == FormIndexPiFu) PiFu_ButtonClick(window, button);
    });
}

void ButtonMouseMove(int16_t window, int16_t button) {
    TrapStep("ButtonMouseMove", kModule, [&] {
        UI_clsButton& b = Control(Window(window).Buttons, button);
        if (b.tooltiptext.empty()) return;
        // Button tips wrap at width 10 and start 10 to the right of the button's left edge; on
        // overflow they end at the button's left edge.
        PlaceTip(b.tooltiptext, 10, b.Left() + 10, b.Left(), b.Top());
    });
}

// ---- pictures -----------------------------------------------------------------------------------

void PictureMouseMove(int16_t window, int16_t picture, int16_t, int16_t, float, float) {
    TrapStep("PictureMouseMove", kModule, [&] {
        UI_clsPicture& p = Control(Window(window).Pictures, picture);
        if (p.tooltiptext.empty()) return;
        // Picture tips wrap at width 255 and start 10 past the picture's right edge.
        PlaceTip(p.tooltiptext, 255, p.Left() + p.Width() + 10, p.Left(), p.Top());
    });
    // This step is trapped apart from the tip, so the hall's hover hook still runs when tip
    // placement fails.
    TrapStep("PictureMouseMove", kModule, [&] {
        if (window == FormIndexHall) HallHooks.Room_PictureMouseMove(picture);
    });
}

void PictureMouseDown(int16_t window, int16_t picture, float, float) {
    TrapStep("PictureMouseDown", kModule, [&] {
        // Window 0 has no pictures of its own and is ignored.
        if (window == 0) return;
        // Pressing on a picture that cannot move cancels any drag in progress.
        if (!Control(Window(window).Pictures, picture).canmove) {
            PicDragging = false;
            return;
        }
        // Only a plain left press starts a drag. While one runs, a further press keeps the first
        // picture. A right press cancels the drag, and any other combination leaves it as it is.
        if (iMouseShift == 0 && iMouseButton == 1) {
            if (!PicDragging) {
                PicDragging = true;
                PicDragForm = window;
                PicDragIndex = picture;
            }
        } else if (iMouseButton == 2) {
            PicDragging = false;
        }
    });
}

void PictureClick(int16_t window, int16_t picture, float, float) {
    // The drag ends before anything else and outside the trap, so it ends even when the handler
    // below fails.
    PicDragging = false;
    TrapStep("PictureClick", kModule, [&] {
        if (window == FormIndexHall) HallHooks.Room_PictureMouseClick(picture);
        else if (window == FormIndexWarehouse && iMouseButton == 2)
            QuickSynthesis(Control(Window(window).Pictures, picture));
    });
}

// ---- labels, surface, lists ---------------------------------------------------------------------

void Labels_Click(int16_t window, int16_t label) {
    TrapStep("Labels_Click", kModule, [&] {
        // Only left clicks on the hall window's labels reach the hook.
        if (window == FormIndexHall && iMouseButton == 1) Room_LableClick(label);
    });
}

void Labels_MouseMove(int16_t window, int16_t label) {
    TrapStep("Labels_MouseMove", kModule, [&] {
        if (window == FormIndexHall) Room_LableMouseMove(label);
    });
}

void FormMouseMove(int16_t window, float, float) {
    TrapStep("FormMouseMove", kModule, [&] {
        if (window == FormIndexHall) Room_FormMouseMove();
    });
}

// The hall's hooks for label clicks, label hover and window hover act on nothing.
void Room_LableClick(int16_t) {}
void Room_LableMouseMove(int16_t) {}
void Room_FormMouseMove() {}

void FormClick(int16_t) {}
void ListBoxClick(int16_t, int16_t) {}

// ---- animations ---------------------------------------------------------------------------------

void Animations_Click(int16_t, int16_t) {
    // An animation click only points the settings file at GameSetting.ini in strIniDir.
    TrapStep("Animations_Click", kModule, [] { objIni.INIFileName(strIniDir + "GameSetting.ini"); });
}

void Sim_AnimationOver(int16_t, int16_t animation) {
    // The end of an animation is only traced.
    TrapStep("Sim_AnimationOver", kModule,
             [&] { TraceEnter("Sim_AnimationOver", "aIndex =" + std::to_string(animation)); });
}

// ---- last-game question -------------------------------------------------------------------------

void LastGameQuery_ButtonClick(int16_t button) {
    TrapStep("LastGameQuery_ButtonClick", kModule, [&] {
        TraceEnter("LastGameQuery_ButtonClick", " bindex =" + std::to_string(button));
        // When the question was never built, there is nothing to hide or read.
        if (FormIndexLastGameQuery == 0) return;
        FormInfo& query = Window(FormIndexLastGameQuery);
        // The window is hidden for any button, before any check.
        query.Form->Visible(false);
        if (button != 1 && button != 3) return;
        const std::string& tag = Control(query.Buttons, button).Tag;
        if (tag.empty()) return;
        // The button's Tag holds room id, address and port separated by ";". A Tag with fewer than
        // three fields does nothing; fields beyond three are dropped below.
        std::vector<std::string> parts = text::Split(tag, ";");
        if (parts.size() < 3) return;
        int16_t room = 0;
        if (button == 1) {
            // "是" (button 1) also needs a room of at least 1 from the window's Tag; "否" (button 3)
            // keeps room 0 and uses none.
            room = num::CInt(num::Val(query.Form->Tag));
            if (room < 1) return;
        }
        parts.resize(3);
        // Fields that fail the check are logged and no hook is called.
        if (!GameServerFieldsValid(parts)) {
            LogError(RuntimeError(kErrTypeMismatch, "game server fields refused: " + tag),
                     "LastGameQuery_ButtonClick", kModule);
            return;
        }
        if (button == 1) HallHooks.SelectCurrentGame(room);
        // Button 3 passes true, so GetGameIp looks the room up in roominfo. Button 1 passes false
        // after SelectCurrentGame has made the room current.
        HallHooks.GetGameIp(parts, button == 3);
    });
}

// ---- notices ------------------------------------------------------------------------------------

void Ingot_ButtonClick(int16_t window, int16_t button) {
    TrapStep("Ingot_ButtonClick", kModule, [&] {
        // Only button 2 closes the notice; other buttons do nothing.
        if (button == 2) Window(window).Form->Visible(false);
    });
}

// ---- skin window --------------------------------------------------------------------------------

void PiFu_ButtonClick(int16_t window, int16_t button) {
    // Each step is trapped on its own, so the window still hides and the interval is still applied
    // when drawing fails.
    const auto step = [](FunctionRef<void()> f) { TrapStep("PiFu_ButtonClick", kModule, f); };
    // Animation slot 0's Tag holds the previewed id. A click on the id already previewed draws
    // nothing.
    const auto preview = [](int16_t n) {
        std::string& previewed = Control(Window(FormIndexHall).Animations, 0).Tag;
        if (num::Val(previewed) == n) return;
        ShowHallBackground(n);
        previewed = std::to_string(n);
    };
    switch (button) {
        case 1:
            // Button 1 closes the window and applies the interval, leaving the background as it
            // stands.
            step([&] { Window(window).Form->Visible(false); });
            step([] { ApplyBackgroundInterval(true); });
            break;
        // Buttons map to ids out of order: 3 previews 2, 4 previews 4 and 5 previews 3.
        case 3: step([&] { preview(2); }); break;
        case 4: step([&] { preview(4); }); break;
        case 5: step([&] { preview(3); }); break;
        case 6:
            // Button 6 commits the preview: it draws it if it differs from the committed id,
            // copies it into the hall Tag, then applies the interval.
            step([&] { Window(window).Form->Visible(false); });
            step([] {
                FormInfo& hall = Window(FormIndexHall);
                const std::string& previewed = Control(hall.Animations, 0).Tag;
                if (num::Val(previewed) == num::Val(hall.Form->Tag)) return;
                ShowHallBackground(num::CInt(num::Val(previewed)));
                hall.Form->Tag = previewed;
            });
            step([] { ApplyBackgroundInterval(true); });
            break;
        case 7:
            // Button 7 discards the preview: it redraws the committed background and copies its id
            // back into the preview slot.
            step([] {
                FormInfo& hall = Window(FormIndexHall);
                std::string& previewed = Control(hall.Animations, 0).Tag;
                if (num::Val(previewed) == num::Val(hall.Form->Tag)) return;
                ShowHallBackground(num::CInt(num::Val(hall.Form->Tag)));
                previewed = hall.Form->Tag;
            });
            step([] { ApplyBackgroundInterval(true); });
            break;
        default:
            break;
    }
}

void Combo_Click(int16_t window, int16_t comboBox) {
    TrapStep("Combo_Click", kModule, [&] {
        if (window != FormIndexPiFu || comboBox != 1) return;
        UI_clsComboBox& box = Control(Window(window).ComboBoxs, 1);
        // Only an index above 0 copies that list entry into the box text; any other index leaves
        // the text as it is.
        const int16_t i = box.listindex();
        if (i > 0) box.text(box.list(i));
    });
}

// ---- server fields ------------------------------------------------------------------------------

namespace {

// The string must have 1 to maxLength characters and all of them must be ASCII digits; each char
// goes to isdigit as unsigned char.
bool AllDigits(const std::string& s, size_t maxLength) {
    return !s.empty() && s.size() <= maxLength &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

bool IsIPv4(const std::string& s) {
    const std::vector<std::string> parts = text::Split(s, ".");
    if (parts.size() != 4) return false;
    return std::all_of(parts.begin(), parts.end(),
                       [](const std::string& p) { return AllDigits(p, 3) && std::stoi(p) <= 255; });
}

bool IsHostName(const std::string& s) {
    // 253 characters is the longest host name allowed.
    if (s.empty() || s.size() > 253) return false;
    bool letter = false;
    for (unsigned char c : s) {
        if (std::isalpha(c)) letter = true;
        else if (!std::isdigit(c) && c != '.') return false;
    }
    // Digits and dots alone must make an IPv4 address; no empty label.
    if (!letter) return false;
    const std::vector<std::string> labels = text::Split(s, ".");
    // Each dot-separated label must have 1 to 63 characters, so doubled dots fail.
    return std::none_of(labels.begin(), labels.end(), [](const std::string& l) { return l.empty() || l.size() > 63; });
}

}  // namespace

bool GameServerFieldsValid(const std::vector<std::string>& fields) {
    // Fewer than three fields are refused; any further fields are not looked at.
    if (fields.size() < 3) return false;
    const std::string& room = fields[0];
    const std::string& address = fields[1];
    const std::string& port = fields[2];
    // The room id is 1 to 10 digits, with no sign.
    if (!AllDigits(room, 10)) return false;
    if (!IsIPv4(address) && !IsHostName(address)) return false;
    // At most five digits keep stoi from overflowing. "0" and "65536" are refused, while "08080"
    // passes as 8080.
    return AllDigits(port, 5) && std::stoi(port) >= 1 && std::stoi(port) <= 65535;
}
