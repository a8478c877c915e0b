// Sections: draw.ini values; window access; reply handlers and senders; the
// page; the buttons; the animation.
#include "hall/rooms/Mod_RoomCheck.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/ProgramState.h"
#include "base/clsIniFile.h"
#include "base/mod_RAzozodOz.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/Mod_RoomMsg.h"
#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/windows/HallHooks.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "platform/Clock.h"
#include "ui/controls/UI_clsButton.h"
#include "ui/controls/UI_clsPicture.h"

// Shared by ShowRoomCheck, RoomCheckStartTakePrize and UpdateCheckPrize; the registration below
// returns it to its defaults whenever the hall session layer resets.
DrawAnimation CheckPrizeState;

namespace {

constexpr const char* kModule = "Mod_RoomCheck";

const bool kStateReset = RegisterStateReset(StateLayer::HallSession, [] { CheckPrizeState = DrawAnimation{}; });

// ---- draw.ini values ----

std::optional<DrawGoods> ReadDrawGoods(const std::string& key) {
    // objIni is shared, so the file name is set on every read; key "1" reads entry goods1 of
    // section drawgoods.
    objIni.INIFileName(strIniDir + "draw.ini");
    return ParseDrawGoods(objIni.GetIniKey("drawgoods", "goods" + key));
}

// ---- window access ----

FormInfo* Page() {
    if (FormIndexPrize <= 0 || FormIndexPrize >= static_cast<int32_t>(FormTable.size())) return nullptr;
    return &FormTable[static_cast<size_t>(FormIndexPrize)];
}
UI_clsPicture* Pic(size_t i) {
    FormInfo* page = Page();
    return page != nullptr && i < page->Pictures.size() ? page->Pictures[i].get() : nullptr;
}
UI_clsButton* Button(size_t i) {
    FormInfo* page = Page();
    return page != nullptr && i < page->Buttons.size() ? page->Buttons[i].get() : nullptr;
}

// Frame `frame` of engine picture (2, id) onto the picture, when that frame
// exists. A negative frame is never selected.
bool TakeFrame(UI_clsPicture* pic, int32_t id, int32_t frame) {
    // The frame must be below FrameCount and inside all three arrays; any miss leaves the picture
    // as it was and returns false.
    if (pic == nullptr || frame < 0) return false;
    const EnginePicture engine = GetPicture(2, id);
    const auto f = static_cast<size_t>(frame);
    if (frame >= engine.FrameCount || f >= engine.Textures.size() || f >= engine.Width.size() ||
        f >= engine.Height.size())
        return false;
    pic->LoadFromTexture(engine.Textures[f], num::CLng(engine.Width[f]), num::CLng(engine.Height[f]));
    return true;
}

// A count on a number picture; a negative count shows 0.
void ShowNumber(size_t picture, int16_t value) {
    UI_clsPicture* pic = Pic(picture);
    // Frame n of picture 12 shows count n, so 5 loads frame 5; a count with no frame, such as
    // 32767, leaves the picture as it was and not made visible.
    if (TakeFrame(pic, 12, std::max<int32_t>(value, 0))) pic->Visible = true;
}

void SetStartButton() {
    if (UI_clsButton* start = Button(2)) start->Enabled(myinfo.DrawNum2 > 0);
}

// The highlight frame onto a slot.
void MarkSlot(int16_t slot) {
    UI_clsPicture* mark = Pic(12);
    UI_clsPicture* target = Pic(static_cast<size_t>(slot));
    if (mark == nullptr || target == nullptr) return;
    mark->Visible = true;
    mark->Left(target->Left() - 33);
    mark->Top(target->Top() - 31);
}

void MoveOn() {
    DrawAnimation& s = CheckPrizeState;
    // Moves the highlight one slot forward, wrapping 8 back to 1 (3 becomes 4, 8 becomes 1), with
    // one sound per step.
    s.iDrawCurSlot = static_cast<int16_t>(s.iDrawCurSlot % 8 + 1);
    MarkSlot(s.iDrawCurSlot);
    PlaySound("抽奖", 0, 0, 2);
}

// A prize picture (frame Goods_Index of (2, 23)) onto a picture.
void ShowPrize(UI_clsPicture* pic, int16_t goodsIndex) {
    if (pic == nullptr) return;
    TakeFrame(pic, 23, goodsIndex);
    pic->Goods_Index = goodsIndex;
    pic->canmove = false;
    pic->Visible = true;
}

}  // namespace

// The value must hold exactly one "|": "Lamp|5" gives name Lamp and picture 5, while "Lamp" or
// "a|b|c" give nothing; a picture part outside 1 to 32767, such as "Lamp|0", keeps the name and
// leaves picture untouched.
std::optional<DrawGoods> ParseDrawGoods(std::string_view value) {
    const size_t bar = value.find('|');
    if (bar == std::string_view::npos || value.find('|', bar + 1) != std::string_view::npos) return std::nullopt;
    DrawGoods goods;
    goods.name = std::string(value.substr(0, bar));
    const std::string_view number = value.substr(bar + 1);
    if (num::IsNumeric(number)) {
        const double v = num::Val(number);
        if (v >= 1 && v <= 32767) goods.picture = num::CLng(v);
    }
    return goods;
}

// Forward distance from current to target plus a full lap of 8, with one more lap when the
// distance is under 3. Current 3, target 5: d = 2, raised to 10, result 18; current 5, target 3: d
// = 6, result 14; equal slots give 16. The result lies from 11 to 18 and, stepping one slot each,
// always ends on target.
int16_t DrawRunLength(int16_t current, int16_t target) {
    int16_t d = target > current ? static_cast<int16_t>(target - current) : static_cast<int16_t>(target + 8 - current);
    if (d < 3) d = static_cast<int16_t>(d + 8);
    return static_cast<int16_t>(d + 8);
}

// ---- reply handlers and senders ----

void GetRoomPrizePool(std::vector<std::string>& fields) { myinfo.PrizePool = FieldValue(fields, 0); }

// Fields 1 and 2 give the counts shown by pictures 10 and 11, field 4 the goods count, fields 5
// onward one goods id each; DrawList leaves index 0 unused so slot i reads DrawList[i].
void CheckMsg(std::vector<std::string>& fields) {
    // A value that does not fit is logged and leaves its target as it was.
    const auto step = [](FunctionRef<void()> f) { TrapStep("CheckMsg", kModule, f); };
    // A 4-byte field shown by a number picture: a value past 16 bits is past
    // every frame, so it is held to the largest, which shows no frame either.
    step([&] { myinfo.DrawNum1 = num::CInt(std::min(FieldValue(fields, 1), 32767.0)); });
    step([&] { myinfo.DrawNum2 = num::CInt(FieldValue(fields, 2)); });
    // A negative goods count becomes 0, so DrawList always keeps at least its unused entry.
    step([&] { myinfo.DrawCount = std::max<int16_t>(num::CInt(FieldValue(fields, 4)), 0); });
    myinfo.DrawList.assign(static_cast<size_t>(myinfo.DrawCount) + 1, 0);
    for (size_t i = 1; i <= static_cast<size_t>(myinfo.DrawCount); ++i)
        step([&] { myinfo.DrawList[i] = num::CField4(FieldValue(fields, 4 + i)); });
    if (myinfo.DrawNum2 > 0) ShowRoomCheck();
}

void StartCheckPrize(std::vector<std::string>& fields) {
    // No fields or a nonzero status in field 0 means no draw started: the button and the count
    // stay as they were.
    if (fields.empty() || FieldValue(fields, 0) != 0) return;
    if (UI_clsButton* start = Button(2)) start->Enabled(false);
    // A 4-byte goods id, compared whole with the slots' ids.
    const double prize = FieldValue(fields, 1);
    // Any value that fits 4 bytes, signed or unsigned, reaches the slot search; anything beyond
    // cannot match a slot and is claimed without animation.
    if (prize >= -2147483648.0 && prize <= 4294967295.0)
        RoomCheckStartTakePrize(num::CField4(prize));
    else
        SendTakePrize(myinfo.UserId);  // no slot holds such an id: take it at once
    if (myinfo.DrawNum2 > INT16_MIN) --myinfo.DrawNum2;
    ShowNumber(11, myinfo.DrawNum2);
}

void GetCheckPrize(std::vector<std::string>& fields) {
    if (!fields.empty() && FieldValue(fields, 0) == 0) {
        // Field 1 names the draw.ini goods key; a success whose entry does not parse shows no
        // message.
        if (auto goods = ReadDrawGoods(fields.size() > 1 ? fields[1] : std::string()))
            ShowRoomMsg("恭喜您获得" + goods->name);
    } else {
        ShowRoomMsg("抽奖失败");
    }
    SetStartButton();
    SetRoomMsgTag("抽奖");
}

void SendStartPrize(int64_t userId) { SendHallMessage(10, 11, std::to_string(userId)); }
void SendTakePrize(int64_t userId) { SendHallMessage(10, 12, std::to_string(userId)); }

// ---- the page ----

void ShowRoomCheck() {
    DrawAnimation& s = CheckPrizeState;
    const auto step = [](FunctionRef<void()> f) { TrapStep("ShowRoomCheck", kModule, f); };
    // Clamped so a random value of 1 or more still gives a slot from 1 to 8.
    s.iDrawStartSlot = static_cast<int16_t>(std::clamp(static_cast<int>(8 * platform::Random::Rnd() + 1), 1, 8));
    s.iDrawCurSlot = s.iDrawStartSlot;
    s.bPrizePending = false;
    // -1 marks the slowing run as not yet measured; UpdateCheckPrize computes it on first need.
    s.iDrawSteps = -1;
    step([] {
        ShowNumber(10, myinfo.DrawNum1);
        ShowNumber(11, myinfo.DrawNum2);
    });
    if (UI_clsPicture* box = Pic(9)) box->LoadFromTexture(nullptr, 32, 32);
    if (UI_clsPicture* shown = Pic(13)) shown->Visible = false;
    // Every slot is hidden and its id cleared first, so an id left from an earlier draw can never
    // become the target.
    for (size_t i = 1; i <= 8; ++i)
        if (UI_clsPicture* slot = Pic(i)) {
            slot->Visible = false;
            slot->Goods_ID = 0;
        }
    if (UI_clsPicture* mark = Pic(12)) mark->Visible = false;
    // Slots are filled only when exactly 8 goods came; otherwise none is visible, and a prize then
    // finds no slot and is claimed at once.
    if (myinfo.DrawCount == 8) {
        MarkSlot(s.iDrawStartSlot);
        for (size_t i = 1; i <= 8; ++i) {
            step([i] {
                const auto goods = ReadDrawGoods(std::to_string(i));
                UI_clsPicture* slot = Pic(i);
                // A slot without a usable picture number stays hidden.
                if (!goods || goods->picture <= 0 || slot == nullptr) return;
                // Picture number n in draw.ini is frame n - 1: "Lamp|5" shows frame 4.
                ShowPrize(slot, static_cast<int16_t>(goods->picture - 1));
                slot->Goods_ID = i < myinfo.DrawList.size() ? myinfo.DrawList[i] : 0;
                slot->tooltiptext = goods->name;
            });
        }
    }
    if (FormInfo* page = Page()) {
        page->Form->Visible(true);
        SelectName = "Form" + std::to_string(FormIndexPrize);
    }
    SetStartButton();
}

void RoomCheckStartTakePrize(int64_t prizeId) {
    DrawAnimation& s = CheckPrizeState;
    s.iDrawTargetSlot = 0;
    // The first visible slot holding the prize id becomes the target; hidden slots never match.
    for (int16_t i = 1; i <= 8 && s.iDrawTargetSlot == 0; ++i) {
        const UI_clsPicture* slot = Pic(static_cast<size_t>(i));
        if (slot != nullptr && slot->Visible && slot->Goods_ID == prizeId) s.iDrawTargetSlot = i;
    }
    if (s.iDrawTargetSlot == 0) {
        // No slot shows this prize: take it at once rather than animate onto another one.
        s.bPrizePending = false;
        SendTakePrize(myinfo.UserId);
        return;
    }
    if (UI_clsButton* start = Button(2)) start->Enabled(false);
    s.lngDrawStartTime = s.lngDrawStepTime = platform::Clock::Now();
    s.iDrawSteps = -1;
    s.iDrawFlight = 10;
    s.bPrizePending = true;
}

// ---- the buttons ----

void RoomCheck_ButtonClick(int16_t index) {
    // Button 2 only asks for a draw, and StartCheckPrize starts the animation on the reply. Button
    // 1 closes the page; a prize still animating is claimed at once and its animation stops.
    if (index == 2) {
        if (myinfo.DrawNum2 > 0) SendStartPrize(myinfo.UserId);
    } else if (index == 1) {
        if (CheckPrizeState.bPrizePending) SendTakePrize(myinfo.UserId);
        CheckPrizeState.bPrizePending = false;
        if (FormInfo* page = Page()) page->Form->Visible(false);
    }
}

void InstallRoomCheckHooks() {
    HallHooks.RoomCheck_ButtonClick = RoomCheck_ButtonClick;
    HallHooks.ShowRoomCheck = ShowRoomCheck;
}

// ---- the animation ----

void UpdateCheckPrize() {
    DrawAnimation& s = CheckPrizeState;
    if (!s.bPrizePending) return;
    const int64_t now = platform::Clock::Now();
    // Phase one: for 2500 ms after the start the highlight moves every 20 ms, however far that
    // takes it.
    if (now - s.lngDrawStartTime < 2500) {
        if (now - s.lngDrawStepTime >= 20) {
            MoveOn();
            s.lngDrawStepTime = now;
        }
        return;
    }
    // Phase two is measured once from where phase one stopped, so the run always ends on the
    // target slot.
    if (s.iDrawSteps == -1) {
        s.iDrawSteps = DrawRunLength(s.iDrawCurSlot, s.iDrawTargetSlot);
        s.lngDrawInterval = 20;
    }
    if (s.iDrawSteps != 0) {
        if (now - s.lngDrawStepTime >= s.lngDrawInterval) {
            // Each step waits 10 ms longer than the one before: 20, 30, 40 ms, so a run of 14
            // steps takes 20 + 30 + ... + 150 = 1190 ms.
            s.lngDrawInterval += 10;
            MoveOn();
            --s.iDrawSteps;
            s.lngDrawStepTime = now;
        }
        return;
    }
    UI_clsPicture* slot = Pic(static_cast<size_t>(s.iDrawCurSlot));
    UI_clsPicture* box = Pic(9);
    UI_clsPicture* flight = Pic(14);
    const int16_t goodsIndex = slot != nullptr ? slot->Goods_Index : int16_t{0};
    if (s.iDrawFlight > 0) {
        if (s.iDrawFlight == 10) {
            s.lngDrawInterval = 20;
            if (flight != nullptr && slot != nullptr) {
                flight->Left(slot->Left());
                flight->Top(slot->Top());
                ShowPrize(flight, goodsIndex);
            }
        }
        if (now - s.lngDrawStepTime >= s.lngDrawInterval) {
            // The flying picture moves from slot toward box in tenths: at k = 10 it sits on the
            // slot, at k = 5 halfway, at k = 1 one tenth short; the finish below then hides it.
            const float k = s.iDrawFlight;
            if (flight != nullptr && slot != nullptr && box != nullptr) {
                flight->Left((slot->Left() - box->Left()) * k / 10 + box->Left());
                flight->Top((slot->Top() - box->Top()) * k / 10 + box->Top());
            }
            --s.iDrawFlight;
            s.lngDrawStepTime = now;
        }
        return;
    }
    // The finish shows the goods in the box, claims the prize and lets the start button follow the
    // remaining draws.
    s.bPrizePending = false;
    s.iDrawSteps = -1;
    if (flight != nullptr) flight->Visible = false;
    if (UI_clsPicture* mark = Pic(12)) mark->Visible = false;
    if (UI_clsPicture* shown = Pic(13)) shown->Visible = true;
    ShowPrize(box, goodsIndex);
    PlaySound("中奖", 0, 0, 2);
    SendTakePrize(myinfo.UserId);
    SetStartButton();
}
