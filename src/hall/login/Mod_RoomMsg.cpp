#include "hall/login/Mod_RoomMsg.h"

#include "base/GameGlobals.h"
#include "base/Text.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/frmSplash.h"
#include "hall/windows/FrmShowTip.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "platform/Clock.h"

namespace {

UI_clsForm* FormAt(int16_t index) {
    if (index <= 0 || index >= static_cast<int32_t>(FormTable.size())) return nullptr;
    return FormTable[static_cast<size_t>(index)].Form.get();
}

bool FatalTag(const std::string& tag) { return tag == "被挤下线" || tag == "重连失败"; }

// Line breaks the box's text area holds (six lines between its top and its buttons).
constexpr int16_t kBoxLineBreaks = 5;

std::string BoxCaption(const std::string& text) { return "<c:255,255,255,0>" + text + "</c>"; }

// Shows the text in the label, cut to the longest beginning that the box
// holds (followed by "…") when the whole text would run past it.
void FitBoxText(UI_clsLabel& label, const std::string& text) {
    label.caption(BoxCaption(text));
    if (label.iLineNum() <= kBoxLineBreaks) return;
    int32_t fits = 0, tooLong = text::Len(text);
    while (tooLong - fits > 1) {
        const int32_t mid = fits + (tooLong - fits) / 2;
        label.caption(BoxCaption(text::Left(text, mid) + "…"));
        (label.iLineNum() <= kBoxLineBreaks ? fits : tooLong) = mid;
    }
    label.caption(BoxCaption(text::Left(text, fits) + "…"));
}

}  // namespace

void ShowRoomMsg(const std::string& text) {
    if (frmSplash.Visible()) {
        FrmShowTip.showTipMsg(frmSplash.Form(), 1, text);
        return;
    }
    if (FormIndexHall <= 0) return;
    UI_clsForm* box = FormAt(FormIndexMsg);
    if (box == nullptr) return;
    if (box->Visible() && FatalTag(box->Tag)) return;
    auto& labels = FormTable[static_cast<size_t>(FormIndexMsg)].Labels;
    if (labels.size() > 1) {
        FitBoxText(*labels[1], text);
        LabelsFormat(FormIndexMsg, 1);
    }
    box->Visible(true);
    box->Tag.clear();
    box->canmove = true;
    SelectName = "Form" + std::to_string(FormIndexMsg);
}

void SetRoomMsgTag(const std::string& tag) {
    if (UI_clsForm* box = FormAt(FormIndexMsg)) box->Tag = tag;
}

void RoomMsg_ButtonClick(int16_t index) {
    if (index != 2) return;
    UI_clsForm* box = FormAt(FormIndexMsg);
    if (box == nullptr) return;
    box->Visible(false);
    if (box->Tag == "抽奖") {
        if (UI_clsForm* prize = FormAt(FormIndexPrize)) prize->Visible(false);
    } else if (FatalTag(box->Tag)) {
        // The session is over: leave the hall as the exit question's quit does.
        LeaveHallWithoutAsking();
    }
}

void LabelsFormat(int16_t formIndex, int16_t labelIndex) {
    UI_clsForm* form = FormAt(formIndex);
    if (form == nullptr) return;
    auto& labels = FormTable[static_cast<size_t>(formIndex)].Labels;
    if (labelIndex < 1 || labelIndex >= static_cast<int32_t>(labels.size())) return;
    static constexpr int32_t kTopByLines[] = {55, 45, 35, 43, 34, 32};
    const int16_t lines = labels[static_cast<size_t>(labelIndex)]->iLineNum();
    const int32_t top = lines >= 0 && lines <= 5 ? kTopByLines[lines] : 28;
    labels[static_cast<size_t>(labelIndex)]->Left(static_cast<float>(form->Left() + 26));
    labels[static_cast<size_t>(labelIndex)]->Top(static_cast<float>(form->Top() + top));
}

void ExitRoom(const std::string& token) {
    if (bExitPending) return;
    bExitPending = true;
    lngExitTime = platform::Clock::Now();
    SendExitRoom(token);
}

void SendExitRoom(const std::string& token) { SendHallMessage(10, 2, token); }
