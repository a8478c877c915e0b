// The hall, shop, warehouse and reclaim windows with the controls the goods
// pages use, a catalogue in a temporary ini folder, the goods hooks filled,
// the error log in a temporary folder, and a fake socket to read the requests
// sent.
#pragma once

#include <string>
#include <vector>

#include "base/Mod_Game.h"
#include "hall/login/SessionFixture.h"
#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_Goods.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_Shop.h"
#include "hall/rooms/Mod_Warehouse.h"
#include "hall/windows/WindowScene.h"
#include "platform/CodePage.h"
#include "support/TempDir.h"

class GoodsFixture : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        bTrapError = true;
        strIniDir = dir.str() + "/";
        strLogDir = logDir.str();
        FormTable.resize(1);
        FormCount = 0;
        FormIndexHall = Window(0, 0, 8, 0, 0);
        FormIndexShop = Window(9, 10, 32, 9, 1);
        FormIndexWarehouse = Window(12, 1, 3, 0, 1);
        FormIndexReclaim = Window(6, 12, 23, 6, 1);
        At(FormTable, FormIndexShop).Form->Left(100);
        At(FormTable, FormIndexShop).Form->Top(50);
        At(FormTable, FormIndexReclaim).Form->Tag = "1";
        InstallGoodsHooks();
        Connect();
    }

    void TearDown() override {
        strLogDir.clear();
        SessionFixture::TearDown();
    }

    // How often the text occurs in the error log; a line repeated right after
    // itself reaches the log only when another line comes, so one comes first.
    int LogLinesWith(const std::string& text) const {
        LogError(RuntimeError(kErrSubscript, "end of a run of repeats"), "LogLinesWith", "GoodsFixture");
        const std::string log = testing_support::ReadFileBytes(logDir / "log.corvanalog");
        int n = 0;
        for (size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + text.size())) ++n;
        return n;
    }

    // A window with that many pictures, text boxes, buttons and labels, and banners.
    static int16_t Window(int pictures, int labels, int buttons, int boxes, int banners) {
        const int16_t w = window_scene::AddWindow(0, 0, 400, 300);
        FormInfo& f = FormTable[static_cast<size_t>(w)];
        for (int i = 0; i < pictures; ++i) window_scene::AddControl(f.Pictures, 0, 0, 10, 10);
        for (int i = 0; i < labels; ++i) window_scene::AddControl(f.Labels, 0, 0, 10, 10);
        for (int i = 0; i < buttons; ++i) window_scene::AddControl(f.Buttons, 0, 0, 10, 10);
        for (int i = 0; i < boxes; ++i) {
            f.TextBoxs.push_back(std::make_shared<UI_clsTextBox>());
            f.TextBoxs.back()->Create("", "", "", "", 0, 12, 1, 60, 16, false, "", "宋体");
        }
        for (int i = 0; i < banners; ++i) {
            f.Louvers.push_back(std::make_shared<UI_clsLouver>());
            f.Louvers.back()->Create(0, 0, 64, 10, false);
        }
        return w;
    }

    // items.ini from UTF-8 lines, stored in code page 936.
    void Catalogue(const std::string& utf8) {
        testing_support::WriteFileBytes(dir / "items.ini", platform::Utf8ToGbk(utf8));
    }

    // The last banner message of a window, "" when none was shown.
    static std::string LastBanner(int16_t w) {
        const UI_clsLouver& b = *At(FormTable, w).Louvers[1];
        const int16_t i = b.RingWrite();
        return i > 0 ? b.Ring()[static_cast<size_t>(i - 1)] : "";
    }

    // Fields of one body as the receive path hands them over.
    static std::vector<std::string> Fields(std::initializer_list<std::string> f) { return f; }

    // The list reply 19/10/7 with (id, count) pairs.
    static void Holdings(const std::vector<std::pair<int64_t, int64_t>>& goods) {
        std::vector<std::string> f{std::to_string(goods.size())};
        for (auto [id, n] : goods) {
            f.push_back(std::to_string(id));
            f.push_back(std::to_string(n));
        }
        RoomGoodsList(f);
    }

    static FormInfo& Win(int16_t w) { return At(FormTable, w); }

    testing_support::TempDir dir;
    testing_support::TempDir logDir;
};
