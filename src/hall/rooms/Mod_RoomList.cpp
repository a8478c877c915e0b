// Room lists and hall buttons.
//
//   controls      - the hall window's buttons, icons and labels
//   lists         - ShowRoomList, ShowSubRoomList
//   buttons       - Room_ButtonClick and the web pages
//   notices       - Ingot_tip
#include "hall/rooms/Mod_RoomList.h"

#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/Text.h"
#include "base/clsIniFile.h"
#include "base/mod_RAzozodOz.h"
#include "engine/RAzozodOz.h"
#include "hall/login/Mod_FunctionSettings.h"
#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_RoomEntry.h"
#include "hall/windows/HallHooks.h"
#include "hall/windows/Mod_CreateForm.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "platform/ProcessService.h"

// The prefix that OpenWebPage puts before each page path.
std::string strWebSite = "http://127.0.0.1";

// Reads the url key of the web section in setting.ini. The value is trimmed, a blank value falls
// back to the local address, and trailing slashes are removed so that paths such as "/duihuan"
// join with a single slash.
std::string WebAddressSetting() {
    clsIniFile ini;
    ini.INIFileName(strAppPath + "/setting.ini");
    std::string url = text::Trim(ini.GetIniKey("web", "url"));
    if (url.empty()) url = "http://127.0.0.1";
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

namespace {

constexpr const char* kModule = "Mod_RoomList";
constexpr const char* kActivities = "活动专区";
// Icons 5 to 16 pair with labels 10 to 21: icon 5 + k goes with label 10 + k.
constexpr int16_t kFirstIcon = 5, kLastIcon = 16, kFirstIconLabel = 10;

// ---- controls -----------------------------------------------------------------------------------

FormInfo* Window(int16_t index) {
    if (index <= 0 || index >= static_cast<int32_t>(FormTable.size())) return nullptr;
    return &FormTable[static_cast<size_t>(index)];
}

template <typename T>
T* Control(ControlArray<T>& array, int16_t index) {
    // Index 0 and indexes past the array give null; element 0 of a control array is never used.
    return index > 0 && static_cast<size_t>(index) < array.size() ? array[static_cast<size_t>(index)].get() : nullptr;
}

void EmptyIcons(FormInfo& hall) {
    // The twelve icons are reset whether or not they were used.
    for (int16_t k = 0; k <= kLastIcon - kFirstIcon; ++k) {
        if (UI_clsPicture* pic = Control(hall.Pictures, static_cast<int16_t>(kFirstIcon + k))) {
            // With Goods_Index 0 a click on the icon finds no room and is ignored.
            pic->Goods_Index = 0;
            pic->texture(nullptr);
            pic->Width(76);
            pic->Height(80);
            pic->Visible = false;
        }
        if (UI_clsLabel* label = Control(hall.Labels, static_cast<int16_t>(kFirstIconLabel + k))) label->Visible = false;
    }
}

void ClearLatchedCategories(FormInfo& hall) {
    // Category buttons 1 to 5: any latched one goes back to normal, so that at most the newly
    // chosen one stays latched.
    for (int16_t i = 1; i <= 5; ++i)
        if (UI_clsButton* b = Control(hall.Buttons, i); b != nullptr && b->State() == kButtonLatched)
            b->State(kButtonNormal);
}

void ShowAndSelect(int16_t index) {
    // No check is made here; each caller passes an index that Window has already accepted.
    FormTable[static_cast<size_t>(index)].Form->Visible(true);
    SelectName = "Form" + std::to_string(index);
}

// Hidden when showing, else shown and selected.
void ToggleWindow(int16_t index) {
    FormInfo* form = Window(index);
    if (form == nullptr) return;
    // A window that has not been created is left alone.
    if (form->Form->Visible())
        form->Form->Visible(false);
    else
        ShowAndSelect(index);
}

// ---- buttons ------------------------------------------------------------------------------------

void OpenWebPage(const std::string& path) {
    const std::string url = strWebSite + path;
    // A negative result from Spawn means xdg-open could not start; the failure is only logged.
    if (platform::ProcessService::Current().Spawn("/usr/bin/xdg-open", {url}, "") < 0)
        LogError(RuntimeError(kErrFileNotFound, "cannot open " + url), "Room_ButtonClick", kModule);
}

void ChooseCategory(FormInfo& hall, int16_t index) {
    // Room_ButtonClick has already checked that button index exists.
    UI_clsButton& button = *hall.Buttons[static_cast<size_t>(index)];
    if (!button.Visible) return;
    ClearLatchedCategories(hall);
    // The Tag holds the roominfo index that ShowRoomList gave the button; empty or out-of-range
    // tags end the click.
    const int32_t idx = num::ValLong(button.Tag);
    if (idx <= 0 || static_cast<size_t>(idx) >= roominfo.size()) return;
    const RoomInfo& entry = roominfo[static_cast<size_t>(idx)];
    ShowSubRoomList(entry.id);
    // A top entry with its own server room is entered at once. A plain category stays latched,
    // showing its children.
    if (entry.Roomid > 0)
        SendEnterRoom(entry.Roomid);
    else
        button.State(kButtonLatched);
}

void ShopOrReclaim(FormInfo& hall) {
    UI_clsButton& button = *hall.Buttons[8];
    int16_t target = FormIndexShop;
    // Tag "2" opens the reclaim window, created on first use. Any other tag, the empty one too,
    // opens the shop. Each branch then writes the one-character tag back.
    if (num::ValLong(button.Tag) == 2) {
        if (Window(FormIndexReclaim) == nullptr) Create_RoomReclaim();
        target = FormIndexReclaim;
        button.Tag.assign(1, '2');
    } else {
        button.Tag.assign(1, '1');
    }
    ToggleWindow(target);
}

void SoundSwitch() {
    // Only the values 0 and 1 are switched; any other value changes nothing and the sound setting
    // is not shown again.
    if (bSoundOn == 1) {
        bSoundOn = 0;
        WriteSoundSetting(bSoundOn);
        // Turning sound off closes the background sound and clears its handle, so turning it on
        // later starts a new one.
        if (lngBgmSound > 0) {
            JE_CloseUserSound(lngBgmSound);
            lngBgmSound = 0;
        }
    } else if (bSoundOn == 0) {
        bSoundOn = 1;
        WriteSoundSetting(bSoundOn);
        // The background sound starts only when no handle is held.
        if (lngBgmSound <= 0) PlaySound("背景", 0, -1, 1);
    } else {
        return;
    }
    ShowSoundSetting();
}

}  // namespace

// ---- lists --------------------------------------------------------------------------------------

void ShowRoomList() {
    TrapStep("ShowRoomList", kModule, [] {
        FormInfo* hall = Window(FormIndexHall);
        if (hall == nullptr) return;
        // Buttons 1 to 4 are hidden and emptied first, so categories from an earlier catalogue do
        // not stay.
        for (int16_t i = 1; i <= 4; ++i)
            if (UI_clsButton* b = Control(hall->Buttons, i)) {
                b->Visible = false;
                b->Tag.clear();
                b->tooltiptext.clear();
            }
        // k is the next category button; the top entries fill buttons 1 to 4 in display order.
        int16_t k = 1;
        for (int i = 1; i <= RoomTopCount; ++i) {
            const int16_t idx = RoomTopList[static_cast<size_t>(i)];
            if (UI_clsButton* b = Control(hall->Buttons, k)) {
                b->Tag = std::to_string(idx);
                b->tooltiptext = roominfo[static_cast<size_t>(idx)].description;
                b->Visible = true;
            }
            if (++k > 4) return;
        }
        // Button 5 is the activities button; its Tag is text, not a roominfo index.
        if (UI_clsButton* b = Control(hall->Buttons, 5)) {
            b->Tag = kActivities;
            b->tooltiptext = kActivities;
            b->Visible = true;
        }
    });
}

void ShowSubRoomList(int32_t id) {
    TrapStep("ShowSubRoomList", kModule, [&] {
        FormInfo* hall = Window(FormIndexHall);
        if (hall == nullptr) return;
        // The icons are emptied before the lookup, so an unknown id leaves the icon area empty.
        EmptyIcons(*hall);
        const int16_t idx = GetRoomIndexById(id);
        if (idx == 0) return;
        const RoomInfo& parent = roominfo[static_cast<size_t>(idx)];
        // At most twelve children are shown, in childList order; child k goes to icon 4 + k and
        // label 9 + k.
        for (int16_t k = 1; k <= parent.childCount && k <= kLastIcon - kFirstIcon + 1; ++k) {
            const int16_t c = parent.childList[static_cast<size_t>(k)];
            const RoomInfo& room = roominfo[static_cast<size_t>(c)];
            if (UI_clsLabel* label = Control(hall->Labels, static_cast<int16_t>(kFirstIconLabel + k - 1))) {
                label->caption(room.roomName);
                label->Visible = true;
            }
            UI_clsPicture* pic = Control(hall->Pictures, static_cast<int16_t>(kFirstIcon + k - 1));
            if (pic == nullptr) continue;
            // Room icons are engine pictures of kind 2, chosen by the entry's pic.
            const EnginePicture face = GetPicture(2, room.pic);
            // The stand-by frame means the engine has no such picture: nothing is drawn.
            if (face.FrameCount > 0 && !face.Textures.empty() && face.Textures[0] != objDefaultTexture) {
                // The picture is drawn at the size of its first frame.
                pic->LoadFromTexture(face.Textures[0], num::CLng(face.Width.at(0)), num::CLng(face.Height.at(0)));
            } else {
                // With no picture the icon is given size 0, so nothing shows, but it still keeps
                // its room below.
                pic->texture(nullptr);
                pic->Width(0);
                pic->Height(0);
            }
            // The roominfo index that Room_PictureMouseClick reads back on a click.
            pic->Goods_Index = c;
            pic->tooltiptext = room.description;
            // The threshold in 64 bits: any catalogue value is listed.
            pic->Goods_ID = num::RoundClamp64(room.mins);
            pic->Goods_Name.clear();
            pic->canmove = false;
            pic->Visible = true;
        }
    });
}

// ---- buttons ------------------------------------------------------------------------------------

void Room_ButtonClick(int16_t index) {
    TrapStep("Room_ButtonClick", kModule, [&] {
        FormInfo* hall = Window(FormIndexHall);
        if (hall == nullptr || Control(hall->Buttons, index) == nullptr) return;
        switch (index) {
            case 1: case 2: case 3: case 4: ChooseCategory(*hall, index); break;
            case 5:
                // A hidden activities button ignores clicks. A shown one latches alone and empties
                // the game icons.
                if (!hall->Buttons[5]->Visible) return;
                ClearLatchedCategories(*hall);
                hall->Buttons[5]->State(kButtonLatched);
                EmptyIcons(*hall);
                break;
            case 6: OpenWebPage("/"); break;
            case 7:
                // The warehouse toggles. Before the window is shown, a goods list request goes
                // out; a window that has not been created does nothing.
                if (FormInfo* w = Window(FormIndexWarehouse); w != nullptr && w->Form->Visible()) {
                    w->Form->Visible(false);
                } else if (w != nullptr) {
                    HallHooks.SendGoodsListRequest(myinfo.UserId);
                    ShowAndSelect(FormIndexWarehouse);
                }
                break;
            case 8: ShopOrReclaim(*hall); break;
            case 9: OpenWebPage("/duihuan"); break;
            case 10: OpenWebPage("/chongzhi/"); break;
            case 11: OpenWebPage("/customer"); break;
            case 12:
                // While the lottery window is showing, this button acts as its button 1, which
                // closes it; otherwise the page is built and shown.
                if (FormInfo* w = Window(FormIndexPrize); w != nullptr && w->Form->Visible())
                    HallHooks.RoomCheck_ButtonClick(1);
                else
                    HallHooks.ShowRoomCheck();
                break;
            case 13: SoundSwitch(); break;
            default: break;
        }
    });
}

// ---- notices ------------------------------------------------------------------------------------

void Ingot_tip(std::vector<std::string>& fields) {
    TrapStep("Ingot_tip", kModule, [&] {
        // A missing kind reads as 0. Kind 1 picks the chongzhi notice, and any other kind picks
        // the duihuan notice.
        const double kind = fields.empty() ? 0 : num::Val(fields[0]);
        const std::string text = fields.size() > 1 ? fields[1] : std::string();
        // Blank text shows nothing.
        if (text::Trim(text).empty()) return;
        // A reference to the index global, so the index set by the create call is read on the next
        // line.
        int16_t& index = kind == 1 ? FormIndexChongzhi : FormIndexDuihuan;
        if (Window(index) == nullptr) kind == 1 ? create_chongzhi() : create_duihuan();
        FormInfo* notice = Window(index);
        if (notice == nullptr) return;
        // The text goes into label 1 inside the same colour markup as the other notices.
        if (UI_clsLabel* label = Control(notice->Labels, 1)) label->caption("<c:255,255,255,0>" + text + "</c>");
        ShowAndSelect(index);
    });
}

// Only the button hook is set here; the entry hooks are installed separately.
void InstallRoomHooks() { HallHooks.Room_ButtonClick = Room_ButtonClick; }
