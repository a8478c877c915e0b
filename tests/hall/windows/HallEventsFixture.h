// A hand-made hall for the event handlers: every hall window built and shown
// (no layout), the services replaced by hooks that record their calls, and
// skin "S" with the top strip's faces "最大化" and "还原".
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/GameGlobals.h"
#include "hall/windows/HallHooks.h"
#include "hall/windows/LayoutFixture.h"
#include "hall/windows/Mod_Form.h"
#include "ui/controls/UI_clsPicture.h"

// Fixture for the hall event tests. It builds on LayoutFixture, then adds one shown window per
// entry of kAllWindows, a filled interval combo box on the PiFu window, and hooks that append to
// `calls` instead of doing work.
class HallEventsFixture : public LayoutFixture {
protected:
    // The base SetUp runs first, so the table and the skin list exist before this one writes into
    // Skins.back() and FormTable; the hooks are installed last.
    void SetUp() override {
        LayoutFixture::SetUp();
        bTrapError = true;
        sngDesignWidth = 1024;
        sngDesignHeight = 728;
        // Takes the last skin in the list and renames its button styles in slots 6 and 7 to the
        // two names in styles[]. Each of those styles gets four 16 x 16 pieces.
        SkinInfo& skin = Skins.back();
        const char* styles[] = {"最大化", "还原"};
        for (int i = 0; i < 2; ++i) {
            SkinButtonStyle& s = skin.Buttons[6 + i];
            s.Name = styles[i];
            // Piece k of style i gets the colour 0xFF000000 | (0x20 * (i + 1) + k), so all eight
            // pieces differ. For example, "还原" (i = 1), piece 2 is 0xFF000042.
            for (int k = 0; k < 4; ++k)
                control_test::SetPiece(s, k, 16, 16, 0xFF000000u | static_cast<uint32_t>(0x20 * (i + 1) + k));
        }
        // The loop takes FormCount after each CreateFormInfo as the new window's index and stores
        // it through the pointer. The order of kAllWindows therefore decides every window's index.
        for (int16_t* index : kAllWindows) {
            CreateFormInfo({}, 0);
            *index = FormCount;
            Form(*index).Visible(true);
        }
        // FormTable.at throws if FormIndexPiFu is out of range, so this line needs the loop above
        // to have set that index.
        UI_clsComboBox& interval = Add(FormTable.at(static_cast<size_t>(FormIndexPiFu)).ComboBoxs);
        interval.CreateFromSkin("S", "C", "B", "Up", "Down", "Roll", "Slot", "", 100);
        for (const char* item : {"10分钟", "30分钟", "60分钟", "无"}) interval.AddItem(item);
        RecordHooks();
    }

    // Bounds-checked lookup that dereferences the record's Form pointer, so the window at this
    // index must have been created.
    static UI_clsForm& Form(int16_t index) { return *FormTable.at(static_cast<size_t>(index)).Form; }

    // Appends a default-made control and returns it. The array holds shared pointers, so the
    // returned reference stays valid when later push_backs move the pointers.
    template <typename C>
    static C& Add(ControlArray<C>& controls) {
        controls.push_back(std::make_shared<C>());
        return *controls.back();
    }

    // Every hook that takes a button index records "Name index"; the others
    // record their name and arguments.
    void RecordHooks() {
        // Factory for the index-taking hooks: each call returns a recorder bound to one name, so
        // Room_ButtonClick(3) records "Room_ButtonClick 3".
        const auto button = [this](const char* name) {
            return [this, name](int16_t i) { calls.push_back(std::string(name) + " " + std::to_string(i)); };
        };
        HallHooks.Room_ButtonClick = button("Room_ButtonClick");
        HallHooks.RoomShop_ButtonClick = button("RoomShop_ButtonClick");
        HallHooks.RoomReclaim_ButtonClick = button("RoomReclaim_ButtonClick");
        HallHooks.RoomCheck_ButtonClick = button("RoomCheck_ButtonClick");
        HallHooks.RoomProp_ButtonClick = button("RoomProp_ButtonClick");
        HallHooks.RoomMsg_ButtonClick = button("RoomMsg_ButtonClick");
        HallHooks.loadDownQuery_ButtonClick = button("loadDownQuery_ButtonClick");
        HallHooks.LoadDownShow_ButtonClick = button("LoadDownShow_ButtonClick");
        HallHooks.Room_PictureMouseClick = button("Room_PictureMouseClick");
        HallHooks.Room_PictureMouseMove = button("Room_PictureMouseMove");
        HallHooks.SelectCurrentGame = button("SelectCurrentGame");
        // Joins the first three fields with '|' and appends the flag. For example, {"a","b","c"}
        // with true gives "GetGameIp a|b|c true". f.at throws if fewer than three fields come in.
        HallHooks.GetGameIp = [this](const std::vector<std::string>& f, bool lookUp) {
            calls.push_back("GetGameIp " + f.at(0) + "|" + f.at(1) + "|" + f.at(2) + (lookUp ? " true" : " false"));
        };
        HallHooks.SendSynthesize = [this](int16_t id, int16_t n) {
            calls.push_back("SendSynthesize " + std::to_string(id) + " " + std::to_string(n));
        };
        HallHooks.TellGameExit = [this](const std::string& exe, int16_t kind, const std::string& text) {
            calls.push_back("TellGameExit " + exe + " " + std::to_string(kind) + " [" + text + "]");
        };
        HallHooks.SaveUserSkin = [this] { calls.push_back("SaveUserSkin"); };
        HallHooks.GetUserinfo = [this] { calls.push_back("GetUserinfo"); };
        HallHooks.ResetUserInfo = [this] { calls.push_back("ResetUserInfo"); };
        // Always answers "tok", so a handler that hands this token to ExitRoom leaves "ExitRoom
        // tok" in `calls`.
        HallHooks.SessionToken = [this] {
            calls.push_back("SessionToken");
            return std::string("tok");
        };
        HallHooks.ExitRoom = [this](const std::string& token) { calls.push_back("ExitRoom " + token); };
    }

    // Addresses of the window-index globals. SetUp writes each one in this order, so tests can
    // read the globals directly after SetUp.
    static constexpr int16_t* kAllWindows[] = {
        &FormIndexHall,          &FormIndexExitQuery,      &FormIndexShop,          &FormIndexReclaim,
        &FormIndexPrize,         &FormIndexWarehouse,      &FormIndexMsg,           &FormIndexLoadDownQuery,
        &FormIndexLoadDownShow,  &FormIndexBianKuangTop,   &FormIndexLastGameQuery, &FormIndexChongzhi,
        &FormIndexDuihuan,       &FormIndexPiFu,           &FormIndexBianKuangLeft, &FormIndexBianKuangRight,
        &FormIndexBianKuangBottom,
    };

    // Every recorded hook call in the order it happened. A new fixture starts it empty for each
    // test.
    std::vector<std::string> calls;
};
