// The speech bubble with fixed-metric glyphs ("宋体" 9: ASCII 4 wide, others
// 9, rows 9 high): a talk cut into text, emoticon and header runs; rows
// wrapped by character widths with bottoms aligned; the panel stretched with
// its pointer; emoticon frames and the countdown under a fake clock; and the
// emoticon description loaders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "ui/controls/ControlFixture.h"
#include "ui/core/AllocationCounter.h"
#include "ui/core/SkinBitmaps.h"
#include "ui/core/UI_DeviceRecorder.h"
#include "ui/richtext/UI_clsSpeak.h"

namespace {

constexpr int32_t kWhite = static_cast<int32_t>(0xFFFFFFFFu);
const std::string kStart = "\x1e", kEnd = "\x1f", kField = "\x1c";

FaceInfo Face(const std::string& key, int16_t w, int16_t h, int16_t frames, int16_t speed) {
    FaceInfo f;
    f.Key = key;
    f.SpriteWidth = w;
    f.SpriteHeight = h;
    f.TextWidth = static_cast<int16_t>(w * frames);
    f.TextHeight = h;
    f.Frames = frames;
    f.Speed = speed;
    return f;
}

// A run as "text|colour" or "[face n]".
std::vector<std::string> Describe(const UI_clsSpeak& bubble) {
    std::vector<std::string> out;
    for (const SpeakRun& r : bubble.Runs()) {
        if (r.Face > 0) {
            out.push_back("[face " + std::to_string(r.Face) + "]");
            continue;
        }
        char colour[16];
        std::snprintf(colour, sizeof colour, "%08X", static_cast<unsigned>(r.Color));
        out.push_back(r.Text + "|" + colour);
    }
    return out;
}

// Emoticons: 1 with an empty key, 2 "/ab" (6 x 12, 3 frames of 100 ms),
// 3 "/abc", 4 "/x" without frames. A bubble 52 wide (text area 40) at
// (10, 20) on a 30 x 30 panel with a 6 x 4 pointer, gone after 3 seconds.
class SpeakTest : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        SpeakFaceTable.assign(1, FaceInfo{});
        SpeakFaceTable.push_back(Face("", 5, 5, 1, 100));
        SpeakFaceTable.push_back(Face("/ab", 6, 12, 3, 100));
        SpeakFaceTable.push_back(Face("/abc", 7, 7, 1, 100));
        SpeakFaceTable.push_back(Face("/x", 5, 5, 0, 100));
        SpeakFaceTable[2].Texture = Solid(18, 12, 0xFF00FF00u);
        bubble.CreateEx(panel.Get(), tail.Get(), 3);
        bubble.OriginalWidth(52);
        bubble.Left(10);
        bubble.Top(20);
        bubble.color = kWhite;
    }
    void TearDown() override {
        bubble.Delete();
        SpeakFaceTable.assign(1, FaceInfo{});
        ControlFixture::TearDown();
    }

    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>(5000);
    platform::ScopedClock scopedClock{clock};
    engine::FiBitmap panel = skin_test::Solid(30, 30, 0xFF0000FFu);
    engine::FiBitmap tail = skin_test::Solid(6, 4, 0xFFFF0000u);
    UI_clsSpeak bubble;
};

}  // namespace

TEST_F(SpeakTest, TalkIsCutIntoTextEmoticonAndHeaderRuns) {
    const struct Case {
        std::string talk;
        std::vector<std::string> runs;
    } cases[] = {
        {"hi/ab", {"hi|FFFFFFFF", "[face 2]"}},
        {"a/zz/", {"a/zz/|FFFFFFFF"}},                 // no key matches; the empty key never does
        {"/abcd", {"[face 2]", "cd|FFFFFFFF"}},        // the earlier entry wins over the longer key
        {"x" + kStart + "1" + kField + "a" + kField + "b" + kField + "c" + kField + "8" + kField + "Ann" + kEnd + "y",
         {"x|FFFFFFFF", "Ann|FFFB7803", "y|FFFFFFFF"}},
        {kStart + "0" + kField + "x" + kField + "y" + kField + "Sys" + kEnd, {"Sys|FFFFFF00"}},
        {kStart + "q" + kField + "w" + kField + "Hi" + kEnd + "!", {"Hi|00000000", "!|FFFFFFFF"}},
        {"a" + kStart + "abcdef" + kEnd + "b", {"a|FFFFFFFF", "b|FFFFFFFF"}},  // no field: the header shows nothing
        {"a" + kStart + "ab" + kEnd, {"aab|FFFFFFFF"}},  // too short for a header: text, control characters dropped
        {"a\r\nb\rc\nd", {"abcd|FFFFFFFF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.talk);
        bubble.Talk(c.talk);
        EXPECT_EQ(Describe(bubble), c.runs);
        EXPECT_TRUE(bubble.Visible);
    }
}

TEST_F(SpeakTest, RowsWrapByCharacterWidthsAndShareTheirBottomEdge) {
    bubble.Talk("abcdefghijkl/abmn");
    struct Piece {
        std::string text;
        int row, x, y, width, height;
    };
    const std::vector<Piece> expected = {
        {"abcdefghij", 1, 16, 26, 40, 9},  // the eleventh letter would pass the 40-pixel text area
        {"kl", 2, 16, 40, 8, 9},           // row 2 is 12 high (the emoticon): text sits 3 lower
        {"", 2, 24, 37, 6, 12},
        {"mn", 2, 30, 40, 8, 9},
    };
    ASSERT_EQ(bubble.Runs().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const SpeakRun& r = bubble.Runs()[i];
        const Piece& e = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.Text, e.text);
        EXPECT_EQ(r.Row, e.row);
        EXPECT_EQ(r.X, e.x);
        EXPECT_EQ(r.Y, e.y);
        EXPECT_EQ(r.Width, e.width);
        EXPECT_EQ(r.Height, e.height);
        EXPECT_TRUE(r.Texture);
    }
    EXPECT_EQ(bubble.Width(), 49);              // pieces at least as wide as the bubble: 52 - 3
    EXPECT_EQ(bubble.Height(), 2 * 2 + 9 + 12 + 12 + 4);  // rows, gaps, margins and the pointer

    // Moving the bubble moves its runs.
    bubble.Left(0);
    bubble.Top(0);
    EXPECT_EQ(bubble.Runs()[1].X, 6);
    EXPECT_EQ(bubble.Runs()[1].Y, 20);
}

TEST_F(SpeakTest, NarrowTalkAndGlyphsWiderThanTheBubble) {
    bubble.Talk("ab");
    EXPECT_EQ(bubble.Width(), 8 + 12);
    EXPECT_EQ(bubble.Height(), 2 + 9 + 12 + 4);

    bubble.OriginalWidth(20);  // a text area of 8: every "我" (9) takes a row of its own
    bubble.Talk("我我");
    std::vector<std::pair<std::string, int>> rows;
    for (const SpeakRun& r : bubble.Runs()) rows.emplace_back(r.Text, r.Row);
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, int>>{{"我", 1}, {"我", 2}}));
    EXPECT_EQ(bubble.Runs()[1].Y, 26 + 9 + 2);
    EXPECT_EQ(bubble.Height(), 2 * 2 + 9 + 9 + 12 + 4);
}

TEST_F(SpeakTest, PanelIsStretchedAroundTheTextWithThePointerPastedAtTheBottomCentre) {
    bubble.Talk("ab");  // 20 x 27
    const TexturePtr& t = bubble.BubbleTexture();
    ASSERT_TRUE(t);
    ASSERT_EQ(t->Width(), 20);
    ASSERT_EQ(t->Height(), 27);
    auto at = [&](int x, int y) { return t->Pixels()[static_cast<size_t>(y * 20 + x)]; };
    EXPECT_EQ(at(7, 22), 0xFFFF0000u);   // the pointer from x (20 - 6) / 2, one row above the bottom
    EXPECT_EQ(at(12, 25), 0xFFFF0000u);
    EXPECT_EQ(at(6, 22), 0xFF0000FFu);
    EXPECT_EQ(at(13, 22), 0xFF0000FFu);
    EXPECT_EQ(at(7, 26), 0xFF0000FFu);
    EXPECT_EQ(at(7, 21), 0xFF0000FFu);
}

TEST_F(SpeakTest, RenderStepsEmoticonFramesAndHidesAfterItsSeconds) {
    bubble.id = 7;
    bubble.Talk("/ab");
    objUIInit.BeginRender();
    const struct Step {
        int advance;
        float frameLeft;  // source x of the emoticon drawn; -1: not looked at
        bool visible;
        int secondsLeft;
    } steps[] = {
        {0, 0, true, 3},   {50, 6, true, 3},   {50, 6, true, 3},  // the frame steps after it is drawn
        {100, 12, true, 3}, {100, 0, true, 3},                     // and wraps after the third
        {699, -1, true, 3}, {1, -1, true, 2},                      // a second is more than 999 ms
        {1000, -1, true, 1}, {999, -1, true, 1}, {1, -1, false, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.advance);
        clock->Advance(s.advance);
        ScopedDeviceCallLog log;
        bubble.Render(false);
        ASSERT_EQ(log.Log.SpriteDraws.size(), 2u);
        EXPECT_EQ(log.Log.SpriteDraws[0].Texture, bubble.BubbleTexture());
        EXPECT_EQ(log.Log.SpriteDraws[0].Translation.x, 10);
        if (s.frameLeft >= 0) {
            EXPECT_EQ(log.Log.SpriteDraws[1].Src.left, s.frameLeft);
        }
        EXPECT_EQ(bubble.Visible, s.visible);
        EXPECT_EQ(bubble.SecondsLeft(), s.secondsLeft);
    }
    EXPECT_EQ(bubble.id, 0);
    ScopedDeviceCallLog log;
    bubble.Render(false);
    EXPECT_TRUE(log.Log.SpriteDraws.empty());
    objUIInit.EndRender();
}

TEST_F(SpeakTest, AFrameWithNothingDueAllocatesNothing) {
    bubble.Talk("hi/ab 我");
    objUIInit.BeginRender();
    bubble.Render(false);
    clock->Advance(10);
    const long before = AllocationCount();
    bubble.Render(false);
    bubble.Render(true);
    EXPECT_EQ(AllocationCount() - before, 0);
    objUIInit.EndRender();
}

TEST_F(SpeakTest, EmoticonWithoutFramesLogsOnceAndShowsNothing) {
    bubble.Talk("ok");
    bubble.Talk("hi/x");
    EXPECT_FALSE(bubble.Visible);
    EXPECT_TRUE(bubble.Runs().empty());
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("Talk"), std::string::npos);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    ScopedDeviceCallLog calls;
    bubble.Render(false);
    EXPECT_TRUE(calls.Log.SpriteDraws.empty());
}

// ---- loaders ------------------------------------------------------------------------------------

class SpeakLoaderTest : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        SpeakFaceTable.assign(1, FaceInfo{});
        // The game folder is sub/; a sheet with the same picture lies one level above it.
        std::filesystem::create_directory(dir_ / "sub");
        std::ofstream(dir_ / "faces.xml")
            << "<faces><facenum>3</facenum>"
               "<face1 facekey=\"smile\" spritewidth=\"4\" spriteheight=\"4\" textwidth=\"12\" textheight=\"8\""
               " facepath=\"sheet.png\" speed=\"120.5\"/>"
               "<face2 facekey=\"cry\" spritewidth=\"0\" spriteheight=\"4\" textwidth=\"8\" textheight=\"4\""
               " facepath=\"..\\sheet.png\" speed=\"80\"/>"
               "<face3 facekey=\"up\" spritewidth=\"4\" spriteheight=\"4\" textwidth=\"4\" textheight=\"4\""
               " facepath=\"7\" speed=\"80\"/></faces>";
        engine::FiBitmap sheet = skin_test::Solid(12, 8, 0xFF00FF00u);
        FreeImage_Save(FIF_PNG, sheet.Get(), (dir_ / "sub/sheet.png").c_str(), 0);
        FreeImage_Save(FIF_PNG, sheet.Get(), (dir_ / "sheet.png").c_str(), 0);
    }
    void TearDown() override {
        SpeakFaceTable.assign(1, FaceInfo{});
        ControlFixture::TearDown();
    }
    std::string Path() const { return (dir_ / "faces.xml").string(); }

    testing_support::TempDir dir_;
};

TEST_F(SpeakLoaderTest, ResourceLoaderReadsEntriesOnlyIntoAnEmptyTable) {
    UI_clsSpeak::LoadKeyWordRes(Path());
    ASSERT_EQ(SpeakFaceTable.size(), 4u);
    const FaceInfo& smile = SpeakFaceTable[1];
    EXPECT_EQ(smile.Key, "/smile");
    EXPECT_EQ(smile.Frames, 6);  // (8 \ 4) x (12 \ 4)
    EXPECT_EQ(smile.Speed, 120);
    EXPECT_EQ(smile.ResId, 0);   // a file name, not a number
    EXPECT_EQ(SpeakFaceTable[2].Frames, 0);  // zero frame width: no frames, no failure
    EXPECT_EQ(SpeakFaceTable[3].ResId, 7);
    EXPECT_FALSE(smile.Texture);

    UI_clsSpeak::LoadKeyWordRes(Path());
    EXPECT_EQ(SpeakFaceTable.size(), 4u);
}

TEST_F(SpeakLoaderTest, FileLoaderLoadsSheetsAndStopsAtAPathOutsideTheFolder) {
    EXPECT_ANY_THROW(UI_clsSpeak::LoadKeyWord(Path(), dir_.str() + "/sub/"));
    ASSERT_EQ(SpeakFaceTable.size(), 3u);
    ASSERT_TRUE(SpeakFaceTable[1].Texture);
    EXPECT_EQ(SpeakFaceTable[1].Texture->Width(), 12);
    EXPECT_FALSE(SpeakFaceTable[2].Texture);  // appended, left without a sheet
    EXPECT_EQ(SpeakFaceTable[2].Key, "/cry");

    SpeakFaceTable.assign(1, FaceInfo{});
    UI_clsSpeak::LoadSpriteTexture(Solid(4, 4, kWhite), 4, 4, 4, 4, 1, 50, 0);
    UI_clsSpeak bubble;
    bubble.CreateEx(nullptr, nullptr, 1);
    bubble.OriginalWidth(100);
    bubble.Talk("a/b");  // an entry without a key matches nothing
    EXPECT_EQ(bubble.Runs().size(), 1u);
}
