// The hall window's room lists, its buttons and the recharge and exchange
// notices, on a hall window with bare controls and a fake process service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/ProgramState.h"
#include "base/clsIniFile.h"
#include "hall/login/SessionFixture.h"
#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_RoomList.h"
#include "hall/windows/HallHooks.h"
#include "hall/windows/Mod_Function.h"
#include "platform/ProcessService.h"
#include "support/TempDir.h"

namespace {

// Fixture for the hall room list on a connected session. The hall gets 13 bare buttons, 16
// pictures and 21 labels, and the accessors below address them from 1.
class RoomList : public SessionFixture {
protected:
    // Program state is reset first so globals left by an earlier test cannot leak in. The fake
    // process service is installed before the session is set up and connected, and only then are
    // controls added to the hall.
    void SetUp() override {
        ResetProgramState();
        platform::ProcessService::Install(procs);
        SessionFixture::SetUp();
        Connect();
        FormInfo& hall = Hall();
        for (int i = 1; i <= 13; ++i) hall.Buttons.push_back(std::make_shared<UI_clsButton>());
        for (int i = 1; i <= 16; ++i) hall.Pictures.push_back(std::make_shared<UI_clsPicture>());
        for (int i = 1; i <= 21; ++i) hall.Labels.push_back(std::make_shared<UI_clsLabel>());
        // The trailing slash matters: the sound test joins strIniDir and "GameSetting.ini"
        // directly.
        strIniDir = ini.str() + "/";
    }
    void TearDown() override {
        SessionFixture::TearDown();
        // Globals are reset again after the session teardown so the next test starts from the same
        // state.
        ResetProgramState();
    }

    static FormInfo& Hall() { return FormTable[static_cast<size_t>(FormIndexHall)]; }
    static UI_clsButton& Button(int i) { return *Hall().Buttons[static_cast<size_t>(i)]; }
    // Icon k (1 to 12) is picture 4 + k, so the icons are pictures 5 to 16. Their captions are
    // labels 10 to 21, through IconLabel.
    static UI_clsPicture& Icon(int k) { return *Hall().Pictures[static_cast<size_t>(4 + k)]; }
    static UI_clsLabel& IconLabel(int k) { return *Hall().Labels[static_cast<size_t>(9 + k)]; }
    // Returns the 1-based indices of the visible buttons among 1 to 5, the category buttons.
    static std::vector<int> VisibleCategories() {
        std::vector<int> out;
        for (int i = 1; i <= 5; ++i)
            if (Button(i).Visible) out.push_back(i);
        return out;
    }
    // Top entries named T1.. with orders descending (so the list reverses
    // file order), each with `rooms` children.
    static void Catalogue(int tops, int rooms, int roomid = 0) {
        std::string xml;
        int n = 0;
        for (int t = 1; t <= tops; ++t) {
            ++n;
            xml += "<r id=\"" + std::to_string(t * 100) + "\" na=\"T" + std::to_string(t) + "\" o=\"" +
                   std::to_string(10 - t) + "\" ds=\"tip" + std::to_string(t) + "\" rid=\"" +
                   std::to_string(t == 1 ? roomid : 0) + "\"/>";
        }
        // n is advanced in the loop header so each room is counted together with the top entries.
        for (int r = 1; r <= rooms; ++r, ++n)
            xml += "<r id=\"" + std::to_string(r) + "\" pid=\"100\" na=\"R" + std::to_string(r) + "\" o=\"" +
                   std::to_string(r) + "\" ds=\"d" + std::to_string(r) + "\" mins=\"" + std::to_string(r) +
                   ".5\" pic=\"9999\"/>";
        LoadRoomCatalogue("<x><room n=\"" + std::to_string(n) + "\">" + xml + "</room></x>");
    }
    std::vector<std::string> SentKeys() const {
        std::vector<std::string> out;
        // Key and body are joined with a colon so one string comparison checks both the frame key
        // and its bytes.
        for (const auto& f : SentFrames()) out.push_back(f.key + ":" + std::string(f.body.begin(), f.body.end()));
        return out;
    }

    testing_support::TempDir ini;
    std::shared_ptr<platform::FakeProcessService> procs = std::make_shared<platform::FakeProcessService>();
    platform::ScopedService<platform::ProcessService> scopedProcs{procs};
};

// Button tags hold the entry's position in the file. With 5 tops the buttons read T5, T4, T3, T2,
// so button 4 gets tag "2" and no button is left for activities. With 3 tops, button 4 hides and
// button 5 takes activities. With 0 tops, only the activities button shows.
TEST_F(RoomList, CategoryButtonsFollowTheTopEntries) {
    struct Case {
        int tops;
        std::vector<int> visible;
        bool activities;
    };
    for (const Case& c : std::vector<Case>{{3, {1, 2, 3, 5}, true}, {5, {1, 2, 3, 4}, false}, {0, {5}, true}}) {
        SCOPED_TRACE(c.tops);
        // Fresh buttons for each case keep visibility from carrying over. The stale tag on button
        // 4 checks that it is cleared when fewer than 4 tops exist.
        for (size_t i = 1; i <= 5; ++i) Hall().Buttons[i] = std::make_shared<UI_clsButton>();
        Button(4).Tag = "stale";
        Catalogue(c.tops, 0);
        ShowRoomList();
        EXPECT_EQ(VisibleCategories(), c.visible);
        EXPECT_EQ(Button(4).Tag, c.tops >= 4 ? "2" : "");
        EXPECT_EQ(Button(5).Tag, c.activities ? "活动专区" : "");
        if (c.tops >= 3) {
            // Descending orders: the last top entry comes first.
            EXPECT_EQ(Button(1).Tag, std::to_string(c.tops));
            EXPECT_EQ(Button(1).tooltiptext, "tip" + std::to_string(c.tops));
        }
    }
}

// 15 rooms under one category, but only the first 12 get icons. Goods_ID is the threshold rounded
// half to even: 1.5 gives 2, 2.5 gives 2, 3.5 gives 4. Opening a category sends no frame.
TEST_F(RoomList, CategoryShowsAtMostTwelveRoomsInOrder) {
    Catalogue(1, 15);
    ShowRoomList();
    Room_ButtonClick(1);
    EXPECT_EQ(Button(1).State(), kButtonLatched);
    for (int k = 1; k <= 12; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(Icon(k).Visible);
        EXPECT_EQ(Icon(k).Goods_Index, k + 1);  // entry 1 is the category
        EXPECT_EQ(Icon(k).tooltiptext, "d" + std::to_string(k));
        EXPECT_EQ(Icon(k).Goods_ID, k % 2 == 0 ? k : k + 1);  // k.5 to even
        EXPECT_EQ(IconLabel(k).caption(), "R" + std::to_string(k));
        // No engine picture of that id: an empty picture (the control's least size).
        EXPECT_EQ(Icon(k).texture(), nullptr);
        EXPECT_EQ(Icon(k).Width(), 1);
    }
    EXPECT_EQ(SentKeys(), std::vector<std::string>{});
    // The activities entry empties the icon area and takes the mark.
    Room_ButtonClick(5);
    EXPECT_EQ(Button(1).State(), kButtonNormal);
    EXPECT_EQ(Button(5).State(), kButtonLatched);
    for (int k = 1; k <= 12; ++k) EXPECT_FALSE(Icon(k).Visible || IconLabel(k).Visible || Icon(k).Goods_Index != 0);
    // After the activities click, icon 1 is back to a 76 by 80 size, unlike the 1-pixel empty
    // pictures of the room list.
    EXPECT_EQ(Icon(1).Width(), 76);
    EXPECT_EQ(Icon(1).Height(), 80);
}

// A room's gold threshold is kept in 64 bits: a room of any threshold is
// listed, and so are the rooms after it, in order.
TEST_F(RoomList, RoomsOfEveryThresholdAreListedInOrder) {
    const struct {
        const char* mins;
        int64_t kept;
    } cases[] = {
        {"2147483648", 2147483648},
        {"3000000000", 3000000000},
        {"4294967295", 4294967295},
        {"4294967296", 4294967296},
        {"-2147483649", -2147483649},
        {"1e19", INT64_MAX},  // past 64 bits: the largest
        {"-1e19", INT64_MIN},
    };
    bTrapError = true;  // as the program runs: a failing list is logged, not thrown
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mins);
        LoadRoomCatalogue(std::string("<x><room n=\"5\"><r id=\"100\" na=\"热门游戏\" o=\"1\"/>") +
                          "<r id=\"1\" pid=\"100\" na=\"斗地主\" o=\"1\" mins=\"1000\"/>"
                          "<r id=\"2\" pid=\"100\" na=\"捕鱼达人\" o=\"2\" mins=\"" + c.mins + "\"/>"
                          "<r id=\"3\" pid=\"100\" na=\"中国象棋\" o=\"3\"/>"
                          "<r id=\"4\" pid=\"100\" na=\"五子棋\" o=\"4\" mins=\"" + c.mins + "\"/></room></x>");
        ShowRoomList();
        Room_ButtonClick(1);
        std::vector<std::string> shown;
        for (int k = 1; k <= 12; ++k)
            if (Icon(k).Visible && IconLabel(k).Visible) shown.push_back(IconLabel(k).caption());
        EXPECT_EQ(shown, (std::vector<std::string>{"斗地主", "捕鱼达人", "中国象棋", "五子棋"}));
        EXPECT_EQ(Icon(2).Goods_Index, 3);
        EXPECT_EQ(Icon(2).Goods_ID, c.kept);
        EXPECT_EQ(Icon(3).Goods_Index, 4);
        EXPECT_EQ(Icon(3).Goods_ID, 0);
        EXPECT_EQ(Icon(4).Goods_ID, c.kept);
    }
}

// T1 is listed second, so button 2 enters room 88. The body is 88 as four little-endian bytes. The
// button is not latched and no frame beyond that one is sent.
TEST_F(RoomList, CategoryThatIsARoomIsEnteredAndAHiddenOneDoesNothing) {
    Catalogue(2, 1, 88);
    ShowRoomList();
    // Button 2 holds T1 (descending orders), which is server room 88.
    Room_ButtonClick(2);
    EXPECT_EQ(SentKeys(), std::vector<std::string>{"19/10/4:" + std::string("X\0\0\0", 4)});  // 88
    EXPECT_EQ(Button(2).State(), kButtonNormal);
    EXPECT_TRUE(Icon(1).Visible);
    // A hidden category button ignores the click: no latch and no new frame.
    Button(1).Visible = false;
    Room_ButtonClick(1);
    EXPECT_EQ(Button(1).State(), kButtonNormal);
    EXPECT_EQ(SentKeys().size(), 1u);
}

// Buttons 6, 9, 10 and 11 map in that order to the site root, the exchange, recharge and customer
// pages. Each URL is the single argument to xdg-open.
TEST_F(RoomList, WebButtonsOpenTheirPagesWithoutAShell) {
    strWebSite = "http://h.example";
    for (int16_t b : {6, 9, 10, 11}) Room_ButtonClick(b);
    ASSERT_EQ(procs->Starts.size(), 4u);
    const std::vector<std::string> urls = {"http://h.example/", "http://h.example/duihuan",
                                           "http://h.example/chongzhi/", "http://h.example/customer"};
    for (size_t i = 0; i < urls.size(); ++i) {
        EXPECT_EQ(procs->Starts[i].Program, "/usr/bin/xdg-open");
        EXPECT_EQ(procs->Starts[i].Args, std::vector<std::string>{urls[i]});
    }
}

TEST_F(RoomList, ShopButtonRemembersItsPageAndToggles) {
    // Six slots make indices 4 and 5 valid for the shop and reclaim windows. Tag "2" on button 8
    // picks reclaim, and a second click hides it again.
    FormTable.resize(6);
    FormIndexShop = 4;
    FormIndexReclaim = 5;
    Button(8).Tag = "2";
    Room_ButtonClick(8);
    EXPECT_TRUE(FormTable[5].Form->Visible());
    EXPECT_EQ(SelectName, "Form5");
    Room_ButtonClick(8);
    EXPECT_FALSE(FormTable[5].Form->Visible());
    // An unrecognised tag falls back to the shop and resets the tag to "1".
    Button(8).Tag = "x";
    Room_ButtonClick(8);
    EXPECT_EQ(Button(8).Tag, "1");
    EXPECT_TRUE(FormTable[4].Form->Visible());
    EXPECT_FALSE(FormTable[5].Form->Visible());
}

// Switching off also zeroes the background volume, writes state 0 under the 音效 section of
// GameSetting.ini and latches button 13. Switching back on writes 1.
TEST_F(RoomList, SoundSwitchSavesAndShowsEachChange) {
    bSoundOn = 1;
    lngBgmSound = 7;
    Room_ButtonClick(13);
    clsIniFile setting;
    setting.INIFileName(strIniDir + "GameSetting.ini");
    EXPECT_EQ(bSoundOn, 0);
    EXPECT_EQ(lngBgmSound, 0);
    EXPECT_EQ(setting.GetIniKey("音效", "state"), "0");
    EXPECT_EQ(Button(13).State(), kButtonLatched);
    EXPECT_TRUE(Button(13).Visible);
    Room_ButtonClick(13);
    EXPECT_EQ(bSoundOn, 1);
    EXPECT_EQ(setting.GetIniKey("音效", "state"), "1");
    EXPECT_EQ(Button(13).State(), kButtonNormal);
    // Any other value is left alone.
    bSoundOn = 2;
    Room_ButtonClick(13);
    EXPECT_EQ(bSoundOn, 2);
    EXPECT_EQ(setting.GetIniKey("音效", "state"), "1");
}

// Kind "1" picks window 4 (FormIndexChongzhi), while kinds "2" and "0" both pick window 5.
// Whitespace-only text shows neither window. The text lands in label 1 wrapped in a white colour
// tag.
TEST_F(RoomList, NoticeKindChoosesTheWindowAndBlankTextShowsNothing) {
    FormTable.resize(6);
    FormIndexChongzhi = 4;
    FormIndexDuihuan = 5;
    for (int w : {4, 5}) FormTable[static_cast<size_t>(w)].Labels.push_back(std::make_shared<UI_clsLabel>());
    struct Case {
        std::string kind, text;
        int window;  // 0: none shown
    };
    for (const Case& c : std::vector<Case>{{"1", "充值", 4}, {"2", "兑换", 5}, {"0", "x", 5}, {"1", "  ", 0}}) {
        SCOPED_TRACE(c.kind + c.text);
        for (int w : {4, 5}) FormTable[static_cast<size_t>(w)].Form->Visible(false);
        std::vector<std::string> fields = {c.kind, c.text};
        Ingot_tip(fields);
        for (int w : {4, 5}) EXPECT_EQ(FormTable[static_cast<size_t>(w)].Form->Visible(), w == c.window);
        if (c.window != 0) {
            EXPECT_EQ(FormTable[static_cast<size_t>(c.window)].Labels[1]->caption(),
                      "<c:255,255,255,0>" + c.text + "</c>");
        }
    }
}

}  // namespace
