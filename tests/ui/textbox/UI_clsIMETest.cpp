// The input-method window: composition window at the caret, the composition
// image, the candidate page parser, layouts; and typed Chinese arriving from
// SDL's text input at a focused box.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "TextBoxFixture.h"
#include "platform/CaptionRegistry.h"
#include "platform/CodePage.h"
#include "platform/InputMethod.h"
#include "platform/WindowMessageBus.h"
#include "platform/WindowSystem.h"
#include "ui/textbox/UI_clsIME.h"

namespace {

// ImeTest runs each test against a fake input method. The code under test reads composition,
// result, candidate and layout data from the fake, and the fake records what the code sends back:
// placements, the active layout and hot keys.
class ImeTest : public TextBoxFixture {
protected:
    void SetUp() override {
        TextBoxFixture::SetUp();
        // The fake is installed before the factory is set, so any UI_clsIME made through the
        // factory already finds it.
        platform::InputMethod::Install(ime);
        UIImeFactory = [] { return std::make_shared<UI_clsIME>(); };
    }
    void TearDown() override {
        // TearDown clears both in reverse order, so no later test sees this fixture's fake or
        // factory.
        UIImeFactory = nullptr;
        platform::InputMethod::Install(nullptr);
        TextBoxFixture::TearDown();
    }
    std::shared_ptr<platform::FakeInputMethod> ime = std::make_shared<platform::FakeInputMethod>();
};

// A candidate list as the system lays it out: header, offsets, zero-ended texts.
std::vector<uint8_t> CandidateBuffer(const std::vector<std::string>& candidates, uint8_t pageStart = 0) {
    // The buffer is a 24-byte header followed by one 4-byte offset entry per candidate, and only
    // the low two bytes of each entry are set. Example with three candidates: the header and table
    // take 24 + 12 = 36 bytes, so the first text starts at offset 36.
    const size_t n = candidates.size();
    std::vector<uint8_t> b(24 + 4 * n, 0);
    b[16] = pageStart;
    // Byte 20 holds the number of entries on the page, counted from pageStart. Example: three
    // candidates from page start 1 give 2.
    b[20] = static_cast<uint8_t>(n - pageStart);
    for (size_t i = 0; i < n; ++i) {
        // The offset is the buffer's size before the text is appended, so it points at the first
        // byte of that text.
        const size_t offset = b.size();
        b[24 + 4 * i] = static_cast<uint8_t>(offset & 0xFF);
        b[25 + 4 * i] = static_cast<uint8_t>(offset >> 8);
        // Each text is stored GBK-encoded and ended by a zero byte.
        for (char c : platform::Utf8ToGbk(candidates[i])) b.push_back(static_cast<uint8_t>(c));
        b.push_back(0);
    }
    return b;
}

}  // namespace

// The box's position lets and the first two Render calls make the only two placements. Once focus
// is dropped, moving the box and rendering adds none.
TEST_F(ImeTest, FocusedBoxPutsTheCompositionWindowAtItsCaretOnlyWhenItMoves) {
    UI_clsTextBox box;
    MakeSingle(box, 100);
    box.Left(20);
    box.Top(4);
    box.text("ab");
    ASSERT_EQ(box.Render(), 0);
    ASSERT_EQ(box.Render(), 0);
    // The caret's cell "b" starts at 25; gap 7: top 4 + 10 + 7 - 10.
    ASSERT_EQ(ime->Placements.size(), 2u);  // Left, then Top; the second frame moves nothing
    EXPECT_EQ(ime->Placements.back().X, 35);
    EXPECT_EQ(ime->Placements.back().Y, 11);
    box.setFocus(false);
    box.Left(0);
    box.Render();
    EXPECT_EQ(ime->Placements.size(), 2u);
}

TEST_F(ImeTest, CompositionImageOnlyWhileComposing) {
    UI_clsIME bar;
    bar.Create(0, 0, 210, 220);
    bar.CompositionText = "|";
    bar.DrawIME();
    EXPECT_FALSE(bar.GetVisible());
    EXPECT_FALSE(bar.ImeTexture());

    // The composition carries a zero byte followed by trailing bytes. The expected string shows
    // the text is cut at that zero byte and CompositionText "|" is appended.
    ime->Composition = platform::Utf8ToGbk("中a") + std::string("\0junk", 5);
    EXPECT_TRUE(bar.OnWM_IME_COMPOSITION(1, 8));
    EXPECT_EQ(bar.GetIMECompStr(), "中a|");
    EXPECT_TRUE(bar.GetVisible());
    ASSERT_TRUE(bar.ImeTexture());
    // The maximum text width is the sum of the three glyphs "中", "a" and "|".
    EXPECT_EQ(bar.TextWidthMax(), 12 + 6 + 6);  // fake glyphs at 12
    EXPECT_EQ(bar.WindowVertices()[3].X - bar.WindowVertices()[0].X, 24 + 6);

    ime->Result = platform::Utf8ToGbk("好");
    bar.OnWM_IME_COMPOSITION(1, 2048);
    EXPECT_EQ(bar.GetIMEresultStr(), "好");
    // Delete releases the composition image and clears the composition string.
    bar.Delete();
    EXPECT_FALSE(bar.ImeTexture());
    EXPECT_EQ(bar.GetIMECompStr(), "");
}

TEST_F(ImeTest, CandidatePageIsReadWithinTheBuffer) {
    struct Case {
        const char* name;
        std::vector<uint8_t> buffer;
        std::vector<std::string> list;
        bool visibleAfter;
    } cases[] = {
        {"three", CandidateBuffer({"中", "文", "好"}), {"1.中", "2.文", "3.好"}, true},
        {"page from the second", CandidateBuffer({"中", "文", "好"}, 1), {"1.文", "2.好"}, true},
        {"single byte ends it", CandidateBuffer({"中", "a", "好"}), {"1.中", "", ""}, true},
        {"empty", {}, {""}, false},
        {"header only", std::vector<uint8_t>(22, 0), {""}, false},
    };
    // An offset past the buffer and an offset table past the buffer end the page too.
    std::vector<uint8_t> wild = CandidateBuffer({"中", "文"});
    // Setting the second entry's offset far beyond the buffer leaves that candidate empty, while
    // the first is still read.
    wild[28] = 0xFF;
    wild[29] = 0x7F;
    std::vector<uint8_t> shortTable = CandidateBuffer({"中", "文"});
    // The page now claims 40 entries against a table of two. The list still gets 40 slots; only
    // the first two hold text.
    shortTable[20] = 40;
    for (Case c : {cases[0], cases[1], cases[2], cases[3], cases[4],
                   Case{"wild offset", wild, {"1.中", ""}, true},
                   Case{"page larger than the table", shortTable, {}, true}}) {
        SCOPED_TRACE(c.name);
        UI_clsIME bar;
        bar.Create(0, 0, 210, 220);
        ime->Candidates = c.buffer;
        // GetCandidateString returns 0 in every case, including the empty and truncated buffers.
        EXPECT_EQ(bar.GetCandidateString(1), 0);
        // An empty expected list marks the oversized-page case, which is checked slot by slot
        // instead.
        if (c.list.empty()) {
            ASSERT_EQ(bar.CandidateList().size(), 40u);
            EXPECT_EQ(bar.CandidateList()[0], "1.中");
            EXPECT_EQ(bar.CandidateList()[1], "2.文");
            EXPECT_EQ(bar.CandidateList()[2], "");
        } else {
            EXPECT_EQ(bar.CandidateList(), c.list);
        }
        EXPECT_EQ(bar.GetVisible(), c.visibleAfter);
    }
}

TEST_F(ImeTest, HiddenWindowSwitchesAwayFromInputMethodLayouts) {
    UI_clsIME bar;
    bar.Create(0, 0, 210, 220);
    bar.SetVisible(false);
    // Only the third layout is not an input method, so EnableIME on the hidden window switches to
    // index 2 and reports the IME state as off.
    ime->Layouts = {true, true, false};
    bar.EnableIME();
    EXPECT_FALSE(bar.GetVisible());
    EXPECT_EQ(ime->ActiveLayout, 2u);
    EXPECT_FALSE(bar.GetIMEState());

    ime->Layouts = {true, true};  // every layout an input method: one round, then stop
    ime->ActiveLayout = 0;
    // GetVisible also runs the layout switch. With no plain layout to find, it ends back at index
    // 0.
    bar.GetVisible();
    EXPECT_EQ(ime->ActiveLayout, 0u);

    // With this conversion value, the notify call makes both the sharp and the symbol state read
    // true.
    ime->Conversion = 0x0408;
    EXPECT_TRUE(bar.OnWM_IME_NOTIFY(1, 6));
    EXPECT_TRUE(bar.IfIMESharp());
    EXPECT_TRUE(bar.IfIMESymbol());
    bar.SharpIME(1);
    bar.SymbolIME(1);
    // SharpIME and SymbolIME each send one hot key, recorded in call order.
    EXPECT_EQ(ime->HotKeys, (std::vector<int32_t>{17, 18}));
}

TEST_F(ImeTest, ChineseFromSdlTextInputReachesAFocusedBox) {
    auto bus = std::make_shared<platform::FakeWindowMessageBus>();
    auto captions = std::make_shared<platform::FakeCaptionRegistry>();
    platform::ScopedService<platform::WindowMessageBus> busGuard(bus);
    platform::ScopedService<platform::CaptionRegistry> captionGuard(captions);
    platform::Window* window = platform::WindowSystem::Get().CreateWindow({"main", 320, 200, true, false});
    ASSERT_NE(window, nullptr);
    UI_clsTextBox box;
    MakeSingle(box, 100);
    window->Events.KeyPress = [&](int32_t& c) { box.KeyPressChange(static_cast<int16_t>(c)); };

    // Pending text input is pumped and flushed first, so only the event pushed below is polled.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_TEXTINPUT);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The window ID routes the event to this window's KeyPress handler.
    e.text.windowID = SDL_GetWindowID(window->Sdl());
    SDL_strlcpy(e.text.text, "中文a", sizeof e.text.text);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    std::vector<platform::WindowMessage> messages;
    // PollEvents collects the messages and DispatchMessage delivers each one. The expected cells
    // show that each character of "中文a" arrives as a separate key press.
    platform::WindowSystem::Get().PollEvents(messages);
    for (const platform::WindowMessage& m : messages) platform::WindowSystem::Get().DispatchMessage(m);

    EXPECT_EQ(Texts(box), (std::vector<std::string>{"中", "文", "a"}));
    // The handler captures the local box by reference, so it is cleared before the window is
    // unloaded.
    window->Events = {};
    window->Unload();
}
