// What the session replies and notices put on the hall window's controls:
// the header labels, the ranking list and the message box's label.
#include "SessionFixture.h"

#include <filesystem>
#include <fstream>

#include "base/Text.h"
#include "base/mod_RAzozodOz.h"
#include "support/EngineSupport.h"
#include "support/TempDir.h"
#include "ui/controls/UI_clsPicture.h"

#include "engine/RAzozodOz.h"
#include "hall/login/Mod_RoomMsg.h"
#include "hall/login/Mod_RoomSession.h"
#include "hall/login/UserInfo.h"
#include "ui/core/SkinBitmaps.h"

namespace {

class HallHeader : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        engine::InstallGlyphBackend(std::make_shared<engine::FakeGlyphBackend>());
        // These are the hall form's labels read by HallLabel, plus the one on the box form that
        // BoxLabel reads.
        for (int i = 1; i <= 9; ++i) AddLabel(FormTable[1]);
        AddLabel(FormTable[2]);
        // The ranking list: the item's number, then name and gold columns.
        auto ranking = std::make_shared<UI_clsListBox>();
        // One 14x14 white bitmap serves as every face of the list.
        auto bar = skin_test::Solid(14, 14, 0xFFFFFFFFu);
        ASSERT_EQ(ranking->CreateEx(bar.Get(), bar.Get(), bar.Get(), bar.Get(), nullptr, 0, 0), 0);
        // Column 0 holds the item's number, column 1 the name and column 2 the gold.
        for (int16_t column = 0; column <= 2; ++column) ranking->SetColumn(column, 60, 0);
        FormTable[1].ListBoxs.push_back(ranking);
    }
    void TearDown() override {
        engine::InstallGlyphBackend(nullptr);
        SessionFixture::TearDown();
    }
    static void AddLabel(FormInfo& form) {
        auto label = std::make_shared<UI_clsLabel>();
        label->Create();
        form.Labels.push_back(label);
    }
    std::string HallLabel(size_t i) const { return FormTable[1].Labels[i]->caption(); }
    UI_clsLabel& BoxLabel() { return *FormTable[2].Labels[1]; }
    // The lines of the box's caption, which holds one yellow span per line.
    std::vector<std::string> BoxLines() {
        const std::string open = "<c:255,255,255,0>", close = "</c>";
        std::vector<std::string> lines;
        for (const std::string& span : text::Split(BoxLabel().caption(), "<n>")) {
            EXPECT_EQ(span.rfind(open, 0), 0u) << span;
            EXPECT_GE(span.size(), open.size() + close.size()) << span;
            EXPECT_EQ(span.substr(span.size() - close.size()), close) << span;
            lines.push_back(span.substr(open.size(), span.size() - open.size() - close.size()));
        }
        return lines;
    }
    UI_clsListBox& Ranking() { return *FormTable[1].ListBoxs[1]; }
};

TEST_F(HallHeader, BaseInformationAndBalanceUpdatesShowPlainWholeNumbers) {
    // Field 3 lands on label 5 and field 5 on label 7; the 15-digit value comes back unchanged,
    // with no separators and no exponent.
    std::vector<std::string> base{"小明", "1", "2", "123456789012345", "1", "42"};
    BaseInfo(base);
    EXPECT_EQ(HallLabel(1), "小明");
    EXPECT_EQ(HallLabel(5), "123456789012345");
    EXPECT_EQ(HallLabel(7), "42");

    const struct {
        const char* kind;
        const char* label5;
        const char* label7;
    } cases[] = {{"2", "123456789012345", "1000"}, {"1", "1000", "1000"}, {"3", "1000", "1000"}};
    for (const auto& c : cases) {
        std::vector<std::string> update{c.kind, "1000"};
        UpdateRoomBase(update);
        EXPECT_EQ(HallLabel(5), c.label5) << c.kind;
        EXPECT_EQ(HallLabel(7), c.label7) << c.kind;
    }
}

TEST_F(HallHeader, HeadKindOneShowsTheFirstFrameOfTheHeadPicture) {
    testing_support::HiddenWindow window;
    testing_support::TempDir dir;
    const std::string previousRoot = engine::PictureRoot();
    engine::SetPictureRoot((dir / "pic").string());
    std::filesystem::create_directories(dir / "pic/2/15");
    // The folder pic/2/15 holds two frames, a 4-pixel-wide a.png and a 6-pixel-wide b.png, listed
    // in frames.txt in that order.
    ASSERT_TRUE(testing_support::WritePng(dir / "pic/2/15/a.png", 4, 3, std::vector<uint32_t>(12, 0xFF00FF00u)));
    ASSERT_TRUE(testing_support::WritePng(dir / "pic/2/15/b.png", 6, 5, std::vector<uint32_t>(30, 0xFF0000FFu)));
    std::ofstream(dir / "pic/2/15/frames.txt") << "a.png\nb.png\n";
    ASSERT_TRUE(InitEngine(window.Handle(), 1024, 728, 1, "log\\"));
    EndInitEngine();
    // The resize makes room for index 3, the picture that the head kind sets.
    FormTable[1].Pictures.resize(4);
    for (size_t i = 1; i < 4; ++i) FormTable[1].Pictures[i] = std::make_shared<UI_clsPicture>();

    const struct {
        const char* kind;
        int width;
    } cases[] = {{"1", 4}, {"0", 6}, {"2", 6}};
    for (const auto& c : cases) {
        std::vector<std::string> base{"小明", "1", "2", "100", c.kind, "0"};
        BaseInfo(base);
        const auto& texture = FormTable[1].Pictures[3]->texture();
        ASSERT_TRUE(texture) << c.kind;
        EXPECT_EQ(texture->Width(), c.width) << c.kind;
    }
    ShutdownEngine();
    engine::SetPictureRoot(previousRoot);
}

TEST_F(HallHeader, ShowingTheHallShowsTheUserId) {
    myinfo.UserId = 10001;
    myinfo.CurRoomId = 7;
    FormTable[1].Form->Visible(false);
    // Showing the hall puts the id on label 9, sets HallState to 2 and resets CurRoomId to 0.
    ShowRoom();
    EXPECT_EQ(HallLabel(9), "10001");
    EXPECT_EQ(HallState, 2);
    EXPECT_EQ(myinfo.CurRoomId, 0);
    EXPECT_TRUE(FormTable[1].Form->Visible());
}

TEST_F(HallHeader, GoldRankingRefillsTheList) {
    // A count comes first, then name and gold pairs; row i takes fields 2i-1 and 2i, so row 2 gets
    // 高手 and 5000000.
    std::vector<std::string> three{"3", "富翁", "9000000", "高手", "5000000", "新人", "100000"};
    GoldTopTen(three);
    ASSERT_EQ(Ranking().Count(), 3);
    for (int16_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(Ranking().list(i), std::to_string(i));
        EXPECT_EQ(Ranking().GetColumnText(i, 1), three[static_cast<size_t>(2 * i - 1)]);
        EXPECT_EQ(Ranking().GetColumnText(i, 2), three[static_cast<size_t>(2 * i)]);
    }
    std::vector<std::string> none{"0"};
    // A count of "0" empties the list.
    GoldTopTen(none);
    EXPECT_EQ(Ranking().Count(), 0);
}

TEST_F(HallHeader, TheBoxShowsTheLatestNoticeInYellow) {
    // Only the latest notice stays: the second replaces the first.
    ShowRoomMsg("第一条");
    ShowRoomMsg("第二条");
    EXPECT_EQ(BoxLabel().caption(), "<c:255,255,255,0>第二条</c>");
    EXPECT_TRUE(Box().Visible());
    EXPECT_TRUE(Box().canmove);
}

TEST_F(HallHeader, AFatalBoxKeepsItsText) {
    std::vector<std::string> out{"1", ""};
    // The signed-out text and its Tag take the box, and the welcome pop that follows leaves them
    // as they are.
    RoomOut(out);
    std::vector<std::string> pop{"欢迎光临"};
    HallPopForm(pop);
    EXPECT_EQ(BoxLabel().caption(), "<c:255,255,255,0>您的账号在其它地方登陆了！</c>");
    EXPECT_EQ(Box().Tag, "被挤下线");
    // Once button 2 closes the box, a new notice shows again.
    RoomMsg_ButtonClick(2);
    ShowRoomMsg("欢迎光临");
    EXPECT_EQ(BoxLabel().caption(), "<c:255,255,255,0>欢迎光临</c>");
}

// Lines are broken within the label's width (24 characters of 10 pixels in
// 248): the label itself would let a line run 2 pixels a character past it.
TEST_F(HallHeader, ANoticeIsBrokenWithinTheBoxAndCutToTheLinesItHolds) {
    // At 10 pixels a character, 248 pixels hold 24 characters (240 pixels).
    BoxLabel().Width(248);
    std::string huge;
    for (int i = 0; i < 1500; ++i) huge += "长";  // 3,000 bytes on the wire
    // Each 长 is 3 bytes, so one full line is 72 bytes.
    const std::string line = huge.substr(0, 3 * 24);
    std::vector<std::string> pop{huge};
    HallPopForm(pop);
    // Six full lines, the last one making room for "…".
    EXPECT_EQ(BoxLines(), (std::vector<std::string>{line, line, line, line, line, line.substr(3) + "…"}));
    EXPECT_EQ(BoxLabel().iLineNum(), 5);
    // Placed as any six-line text: within the box.
    EXPECT_EQ(BoxLabel().Top(), Box().Top() + 32);
    // A text the box holds is shown whole; the label's line breaks are the box's.
    ShowRoomMsg(huge.substr(0, 3 * 24 * 5) + "长长\r\nab");
    EXPECT_EQ(BoxLines(), (std::vector<std::string>{line, line, line, line, line, "长长ab"}));
    EXPECT_EQ(BoxLabel().iLineNum(), 5);
    // Twenty-three characters fit on one line, so the caption gets no break.
    ShowRoomMsg(huge.substr(0, 3 * 23));
    EXPECT_EQ(BoxLabel().caption(), "<c:255,255,255,0>" + huge.substr(0, 3 * 23) + "</c>");
}

TEST_F(HallHeader, LabelsArePlacedByTheirLineCount) {
    Box().Left(100);
    Box().Top(200);
    const struct {
        const char* caption;
        int top;
    } cases[] = {{"a", 255}, {"a<n>b", 245}, {"a<n>b<n>c", 235}, {"a<n>b<n>c<n>d", 243},
                 {"a<n>b<n>c<n>d<n>e", 234}, {"a<n>b<n>c<n>d<n>e<n>f", 232}, {"a<n>b<n>c<n>d<n>e<n>f<n>g", 228}};
    for (const auto& c : cases) {
        BoxLabel().caption(c.caption);
        LabelsFormat(FormIndexMsg, 1);
        // The left edge is always box left 100 plus 26.
        EXPECT_EQ(BoxLabel().Left(), 126) << c.caption;
        EXPECT_EQ(BoxLabel().Top(), c.top) << c.caption;
    }
    // The other form and label indices leave the box label's top alone.
    BoxLabel().Top(5);
    LabelsFormat(FormIndexMsg, 2);
    LabelsFormat(0, 1);
    EXPECT_EQ(BoxLabel().Top(), 5);
}

}  // namespace
