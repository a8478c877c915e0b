#include "hall/login/Mod_RoomMsg.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/GameGlobals.h"
#include "base/Text.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/frmSplash.h"
#include "hall/windows/FrmShowTip.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "platform/Clock.h"
#include "ui/core/UI_modFreeType.h"

namespace {

UI_clsForm* FormAt(int16_t index) {
    if (index <= 0 || index >= static_cast<int32_t>(FormTable.size())) return nullptr;
    return FormTable[static_cast<size_t>(index)].Form.get();
}

bool FatalTag(const std::string& tag) { return tag == "被挤下线" || tag == "重连失败"; }

// Lines the box's text area holds (between its top and its buttons).
constexpr size_t kBoxLines = 6;
constexpr std::string_view kCut = "…";
// Characters measured at a time: a text far longer than the box is measured
// only as far as the box reaches.
constexpr size_t kMeasureStep = 128;

std::string BoxCaption(std::string_view text) { return "<c:255,255,255,0>" + std::string(text) + "</c>"; }

// Widths of the label's characters, measured a piece at a time on demand.
class CharWidths {
public:
    CharWidths(const UI_clsLabel& label, const std::u32string& chars) : label_(label), chars_(chars) {}

    int32_t operator[](size_t i) {
        while (widths_.size() <= i) {
            const std::u32string piece = chars_.substr(widths_.size(), kMeasureStep);
            std::string utf8 = text::FromChars(piece);
            WrapResult r = Measure(utf8);
            r.Widths.resize(piece.size());  // one width per character, whatever the measure gave
            widths_.insert(widths_.end(), r.Widths.begin(), r.Widths.end());
        }
        return widths_[i];
    }
    int32_t Of(std::string_view text) const {
        std::string copy(text);
        return Measure(copy).TotalWidth;
    }

private:
    WrapResult Measure(std::string& text) const {
        return MeasureCells(text, label_.FontName(), label_.fontSize(), false, label_.IsRimFont);
    }

    const UI_clsLabel& label_;
    const std::u32string& chars_;
    std::vector<int32_t> widths_;
};

// The text broken into the lines it takes within the label's width, as the
// label shows it (without CR, LF and the control characters it drops). A text
// that needs more lines than the box holds keeps the longest beginning that
// fits them followed by "…".
std::vector<std::string> BoxLines(const UI_clsLabel& label, const std::string& text) {
    std::string plain = text;
    for (const char* drop : {"\r", "\n"}) plain = text::Replace(plain, drop, "");
    const std::u32string chars = text::ToChars(RemoveControlChars(plain));
    const int32_t limit = label.Width() > 1 ? static_cast<int32_t>(label.Width()) : INT32_MAX;
    CharWidths widths(label, chars);
    std::vector<std::string> lines;
    size_t start = 0;  // the first character of the line being filled
    int32_t x = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        const int32_t w = widths[i];
        if (x == 0 || x + w <= limit) {
            x += w;
            continue;
        }
        if (lines.size() + 1 == kBoxLines) {
            const int32_t cut = widths.Of(kCut);
            while (i > start && x + cut > limit) x -= widths[--i];
            lines.push_back(text::FromChars(chars.substr(start, i - start)) + std::string(kCut));
            return lines;
        }
        lines.push_back(text::FromChars(chars.substr(start, i - start)));
        start = i;
        x = w;
    }
    lines.push_back(text::FromChars(chars.substr(start)));
    return lines;
}

// Shows the text in the label, one line per colour span: the label's own
// cutting lets a line run past its width (and past the box's borders).
void FitBoxText(UI_clsLabel& label, const std::string& text) {
    std::string caption;
    for (const std::string& line : BoxLines(label, text)) caption += (caption.empty() ? "" : "<n>") + BoxCaption(line);
    label.caption(caption);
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
