/*
 * Tests the forms layer over GTK on an X display: the message pump running GLib sources,
 * fontconfig resolving Chinese family names, text box typing and key events, focus order, list
 * boxes, drawing, mouse routing, handler failures, modal shows and window placement. Each test
 * starts the toolkit through the FormsTest fixture and builds its forms. It feeds synthetic key
 * and pointer events straight into GTK with Key, Type and ClickAt, then calls Settle to pump until
 * GTK is idle. Drawing checks use Snapshot, which draws the window off-screen so single pixels can
 * be compared within a tolerance.
 */
#include <fontconfig/fontconfig.h>
#include <glib-unix.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>

#include <string>
#include <vector>

#include "FormsFixture.h"
#include "platform/TerminationRequest.h"

using namespace forms_test;

namespace {

// Builds a w by h picture whose pixels all hold argb; the product is taken in size_t so large
// sizes do not overflow int (120 by 80 gives 9600 pixels).
platform::PicturePtr Solid(int32_t w, int32_t h, uint32_t argb) {
    auto p = std::make_shared<platform::Picture>();
    p->Width = w;
    p->Height = h;
    p->Argb.assign(static_cast<size_t>(w) * h, argb);
    return p;
}

// ---- one event loop ---------------------------------------------------------------

TEST_F(FormsTest, PumpRunsGlibTimersAndWakesOnGlibDescriptors) {
    auto& pump = platform::MessagePump::Current();
    int fired = 0;
    // A zero-delay timeout that removes itself after its first run, so up to 100 pump rounds must
    // still leave the count at exactly 1.
    g_timeout_add(0, +[](gpointer n) -> gboolean { ++*static_cast<int*>(n); return G_SOURCE_REMOVE; }, &fired);
    for (int i = 0; i < 100 && fired == 0; ++i) pump.DoEvents();
    EXPECT_EQ(fired, 1);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int readable = 0;
    const guint id = g_unix_fd_add(fds[0], G_IO_IN,
                                   +[](gint fd, GIOCondition, gpointer n) -> gboolean {
                                       char c;
                                       if (read(fd, &c, 1) == 1) ++*static_cast<int*>(n);
                                       // Keeps the watch alive so every later byte raises the
                                       // count again; the source is removed by hand at the end of
                                       // the test.
                                       return G_SOURCE_CONTINUE;
                                   },
                                   &readable);
    // Nothing has been written yet, so a zero wait must not run the descriptor callback.
    pump.WaitMsg(0);
    EXPECT_EQ(readable, 0);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    pump.WaitMsg(1000);  // returns as soon as the descriptor is ready
    EXPECT_EQ(readable, 1);
    // The source is removed before the pipe is closed, so GLib is never left polling a closed
    // descriptor.
    g_source_remove(id);
    close(fds[0]);
    close(fds[1]);
}

TEST_F(FormsTest, ChineseFamilyNamesReachTheInstalledFreeFaces) {
    // Each pair holds a family name and a piece of the font file path that the match is expected
    // to contain.
    for (auto [family, file] : {std::pair{"宋体", "uming"}, {"黑体", "wqy-zenhei"}}) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
        // Config substitution and then default substitution must both run before FcFontMatch, in
        // that order.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        ASSERT_NE(match, nullptr);
        FcChar8* path = nullptr;
        ASSERT_EQ(FcPatternGetString(match, FC_FILE, 0, &path), FcResultMatch);
        // On failure the message names the family and the file that was actually matched.
        EXPECT_NE(std::string(reinterpret_cast<char*>(path)).find(file), std::string::npos) << family << ": " << path;
        // Both patterns belong to the caller and are freed on every round.
        FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
}

// ---- text boxes -------------------------------------------------------------------

struct TextFixture : FormsTest {
    // The window is shown, settled and activated so it holds the X keyboard focus before the box
    // takes focus; typed keys reach the box only then.
    void SetUp() override {
        FormsTest::SetUp();
        form = std::make_unique<forms::Form>(Size(300, 200));
        box = &form->AddTextBox(10, 10, 200, 24);
        // Reads Text() when the event fires, so each entry records the text after that change.
        box->Events.Change = [this] { log.push_back("Change:" + box->Text()); };
        form->Show();
        Settle();
        Activate(*form);
        box->SetFocus();
    }
    std::unique_ptr<forms::Form> form;
    forms::TextBox* box = nullptr;
    std::vector<std::string> log;
};

TEST_F(TextFixture, TypingKeepsToMaxLengthAndChangeFollowsCodeToo) {
    // Text set from code raises Change just as typing does.
    box->SetText("ab");
    EXPECT_EQ(log, (std::vector<std::string>{"Change:ab"}));
    box->SetText("");
    box->SetMaxLength(3);
    log.clear();
    // With a limit of 3, only h, e and l go in; the refused l and o add no Change entries.
    Type(*form, "hello");
    EXPECT_EQ(box->Text(), "hel");
    EXPECT_EQ(log, (std::vector<std::string>{"Change:h", "Change:he", "Change:hel"}));
}

// Virtual key codes are upper case, so the KeyDown handler catches 'X' and sets it to 0, and the x
// key never reaches KeyPress. 'a' becomes 'A' and '1' is dropped, which leaves "Ab". Return
// arrives as 13 and Ctrl+V as control code 22, and neither inserts text.
TEST_F(TextFixture, KeyPressSeesEveryCharacterAndZeroDropsIt) {
    std::vector<int32_t> pressed;
    box->Events.KeyPress = [&](int32_t& k) {
        pressed.push_back(k);
        if (k == '1') k = 0;     // refused
        if (k == 'a') k = 'A';   // replaced
    };
    box->Events.KeyDown = [](int16_t& code, int16_t) {
        if (code == 'X') code = 0;  // swallowed before any character
    };
    Type(*form, "a1xb");
    Key(*form, GDK_KEY_Return);
    Key(*form, GDK_KEY_v, GDK_CONTROL_MASK);
    EXPECT_EQ(box->Text(), "Ab");
    EXPECT_EQ(pressed, (std::vector<int32_t>{'a', '1', 'b', 13, 22}));
}

TEST_F(TextFixture, InputMethodCommitArrivesAsText) {
    // GTK's own input method: Ctrl+Shift+U, the code point, space commits.
    std::vector<int32_t> pressed;
    box->Events.KeyPress = [&](int32_t& k) { pressed.push_back(k); };
    // Each Key call presses and releases. Modifier keys alone raise no KeyPress; the state masks
    // copy what the X server reports while those modifiers are held.
    Key(*form, GDK_KEY_Control_L);
    Key(*form, GDK_KEY_Shift_L, GDK_CONTROL_MASK);
    Key(*form, GDK_KEY_U, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
    Key(*form, GDK_KEY_Shift_L, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
    Key(*form, GDK_KEY_Control_L, GDK_CONTROL_MASK);
    Type(*form, "4e2d");
    Key(*form, GDK_KEY_space);
    EXPECT_EQ(box->Text(), "中");
    EXPECT_EQ(log.back(), "Change:中");
    // Ctrl+U is a key of its own; the input method's character follows.
    EXPECT_EQ(pressed, (std::vector<int32_t>{21, 0x4E2D}));
}

TEST_F(TextFixture, PasswordCharacterHidesWhatIsTyped) {
    // The second box is added after the form was shown; only the first box has focus, so "abc"
    // goes there and "xyz" is set from code.
    auto& other = form->AddTextBox(10, 50, 200, 24);
    box->SetPasswordChar("*");
    other.SetPasswordChar("*");
    Type(*form, "abc");
    other.SetText("xyz");
    Settle();
    const Shot shot = Snapshot(GTK_WIDGET(form->Window()));
    // Both show three masks: the same pixels whatever the text.
    // Inside the frames (the focused one is drawn in another colour).
    int differing = 0, inked = 0;
    // Compares matching pixels inside both 200 by 24 frames, 4 pixels in from each edge, at y 10
    // and y 50.
    for (int y = 4; y < 20; ++y)
        for (int x = 4; x < 196; ++x) {
            differing += shot.At(10 + x, 10 + y) != shot.At(10 + x, 50 + y);
            // Counts pixels of the unfocused box that are more than 40 away from white in some
            // channel, which shows the masks were really drawn.
            inked += !Near(shot.At(10 + x, 50 + y), 0xFFFFFFFF, 40);
        }
    EXPECT_EQ(box->Text(), "abc");
    EXPECT_GT(inked, 10);
    other.SetPasswordChar("");
    Settle();
    const Shot plain = Snapshot(GTK_WIDGET(form->Window()));
    int changed = 0;
    for (int y = 4; y < 20; ++y)
        for (int x = 4; x < 196; ++x) changed += plain.At(10 + x, 50 + y) != shot.At(10 + x, 50 + y);
    // Caret aside, the two masked boxes agree; the shown text differs.
    EXPECT_LT(differing, 40);
    EXPECT_GT(changed, 40);
}

TEST_F(FormsTest, TabFollowsTabIndexAndLostFocusPrecedesGotFocus) {
    forms::Form form(Size(300, 200));
    std::vector<std::string> log;
    forms::TextBox* boxes[3];
    const char* names[3] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        boxes[i] = &form.AddTextBox(10, 10 + 30 * i, 100, 24);
        boxes[i]->Events.GotFocus = [&log, n = names[i]] { log.push_back(std::string("Got:") + n); };
        boxes[i]->Events.LostFocus = [&log, n = names[i]] { log.push_back(std::string("Lost:") + n); };
    }
    // With b at 0, c at 1 and a at 2, Tab goes b, c, a and wraps to b, and Shift+Tab then goes
    // back to a; the label is skipped.
    boxes[0]->TabIndex = 2, boxes[1]->TabIndex = 0, boxes[2]->TabIndex = 1;
    form.AddLabel(200, 10, 50, 20);  // labels take no focus
    form.Show();
    Settle();
    Activate(form);
    boxes[1]->SetFocus();
    Key(form, GDK_KEY_Tab);
    Key(form, GDK_KEY_Tab);
    Key(form, GDK_KEY_Tab);
    Key(form, GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
    EXPECT_EQ(log, (std::vector<std::string>{"Got:b", "Lost:b", "Got:c", "Lost:c", "Got:a", "Lost:a", "Got:b",
                                             "Lost:b", "Got:a"}));
    EXPECT_EQ(form.ActiveControl(), boxes[0]);
}

// ---- list -------------------------------------------------------------------------

TEST_F(FormsTest, ListClickAndListIndexRaiseClick) {
    forms::Form form(Size(300, 200));
    forms::ListBox& list = form.AddListBox(10, 10, 150, 120);
    std::vector<int32_t> clicks;
    // Reports the item data of the selected row, 100 plus its index.
    list.Events.Click = [&] { clicks.push_back(list.ItemData(list.ListIndex())); };
    for (const char* s : {"电信一区", "网通一区", "电信二区"}) list.AddItem(s);
    for (int i = 0; i < 3; ++i) list.SetItemData(i, 100 + i);
    form.Show();
    Settle();
    GdkRectangle row;
    // The list box widget wraps a tree view; row areas are given in its bin window, which is the
    // window InputWindowOf picks for tree views.
    GtkWidget* view = gtk_bin_get_child(GTK_BIN(list.Widget()));
    GtkTreePath* path = gtk_tree_path_new_from_indices(2, -1);
    gtk_tree_view_get_background_area(GTK_TREE_VIEW(view), path, nullptr, &row);
    gtk_tree_path_free(path);
    // Clicks the middle of the third row, so Click reports 102.
    ClickAt(view, 20, row.y + row.height / 2.0);
    EXPECT_EQ(list.ListIndex(), 2);
    // Setting the index from code also raises Click, which adds 100; Clear resets the index to -1
    // without a Click.
    list.SetListIndex(0);
    EXPECT_EQ(list.List(0), "电信一区");
    list.Clear();
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(clicks, (std::vector<int32_t>{102, 100}));
    EXPECT_THROW(list.SetListIndex(0), std::out_of_range);
}

// ---- window -------------------------------------------------------------------------

TEST_F(FormsTest, BackgroundPictureImageAndTransparentLabelDraw) {
    forms::Form form(Size(120, 80));
    form.SetPicture(Solid(120, 80, 0xFF204060));
    // The image takes its picture's 20 by 10 size, so at (60, 40) it covers x 60 to 79 and y 40 to
    // 49. That puts (65, 45) on red and (85, 45) and (5, 70) on the background, all checked with
    // zero tolerance.
    forms::Image& img = form.AddImage(60, 40);
    img.SetPicture(Solid(20, 10, 0xFFFF0000));
    forms::Label& label = form.AddLabel(0, 0, 60, 20);
    label.SetTransparent(true);
    // The colour is given as 0x00BBGGRR, so the snapshot's 0xAARRGGBB expects 0xFFFFFF00.
    label.SetForeColor(0x00FFFF);  // yellow in blue-green-red
    label.SetFont({"宋体", 12, false});
    label.SetCaption("确定确定确定");  // wider than the box: broken and cut
    form.Show();
    Settle();
    const Shot s = Snapshot(GTK_WIDGET(form.Window()));
    EXPECT_EQ(img.Width(), 20);
    EXPECT_EQ(img.Height(), 10);
    EXPECT_TRUE(Near(s.At(5, 70), 0xFF204060, 0));
    EXPECT_TRUE(Near(s.At(65, 45), 0xFFFF0000, 0));
    EXPECT_TRUE(Near(s.At(85, 45), 0xFF204060, 0));
    int yellow = 0, outside = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x) {
            const bool ink = Near(s.At(x, y), 0xFFFFFF00, 60);
            if (x < 60 && y < 20) yellow += ink;
            else outside += ink;
        }
    EXPECT_GT(yellow, 20);
    // Any yellow pixel outside the 60 by 20 label would mean the text was not cut at its box.
    EXPECT_EQ(outside, 0);
}

TEST_F(FormsTest, KeyPreviewAndMouseEventsInTheOriginalForm) {
    forms::Form form(Size(200, 100));
    forms::Image& img = form.AddImage(100, 50);
    img.SetPicture(Solid(40, 20, 0xFF00FF00));
    forms::TextBox& box = form.AddTextBox(0, 0, 80, 24);
    std::vector<std::string> log;
    // With KeyPreview, the form's handlers see each key first. Shift+Return logs the shift state 1
    // and then reaches the box. Escape set to 0 by the form never reaches the box.
    form.KeyPreview = true;
    form.Events.KeyDown = [&](int16_t& k, int16_t s) { log.push_back("FormDown:" + std::to_string(k) + "/" + std::to_string(s)); };
    form.Events.KeyPress = [&](int32_t& k) {
        log.push_back("FormPress:" + std::to_string(k));
        if (k == 27) k = 0;
    };
    box.Events.KeyPress = [&](int32_t& k) { log.push_back("BoxPress:" + std::to_string(k)); };
    form.Events.MouseDown = [&](int16_t b, int16_t, float x, float y) {
        log.push_back("FormMouseDown:" + std::to_string(b) + "@" + std::to_string(int(x)) + "," + std::to_string(int(y)));
    };
    img.Events.MouseDown = [&](int16_t b, int16_t, float x, float y) {
        log.push_back("ImgMouseDown:" + std::to_string(b) + "@" + std::to_string(int(x)) + "," + std::to_string(int(y)));
    };
    img.Events.Click = [&] { log.push_back("ImgClick"); };
    form.Show();
    Settle();
    Activate(form);
    box.SetFocus();
    Key(form, GDK_KEY_Return, GDK_SHIFT_MASK);
    Key(form, GDK_KEY_Escape);
    ClickAt(img.Widget(), 5, 6);
    // GDK button 3, the right button, comes out as 2, and it raises MouseDown but no Click.
    Mouse(img.Widget(), GDK_BUTTON_PRESS, 3, 3, 3);
    Mouse(img.Widget(), GDK_BUTTON_RELEASE, 3, 3, 3);
    // The window's child is the client area, so this click reaches the form's own MouseDown; the
    // image's events above never reached the form.
    ClickAt(gtk_bin_get_child(GTK_BIN(form.Window())), 150, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"FormDown:13/1", "FormPress:13", "BoxPress:13", "FormDown:27/0",
                                             "FormPress:27", "ImgMouseDown:1@5,6", "ImgClick", "ImgMouseDown:2@3,3",
                                             "FormMouseDown:1@150,10"}));
}

TEST_F(FormsTest, FailureInAHandlerStopsAtTheToolkitsBoundary) {
    forms::Form form(Size(100, 60));
    forms::Image& img = form.AddImage(0, 0);
    img.SetPicture(Solid(20, 20, 0xFF000000));
    img.Events.Click = [] { throw std::runtime_error("Click failed"); };
    std::vector<std::string> failures;
    // An exception from a handler goes to OnHandlerError instead of unwinding through GTK. The
    // hook is reset afterwards so later tests keep the default.
    forms::OnHandlerError = [&](const std::exception& e) { failures.push_back(e.what()); };
    form.Show();
    Settle();
    ClickAt(img.Widget(), 5, 5);
    forms::OnHandlerError = nullptr;
    EXPECT_EQ(failures, std::vector<std::string>{"Click failed"});
}

// ---- modal show ---------------------------------------------------------------------

TEST_F(FormsTest, ModalShowPumpsUntilHiddenAndNestsOnOneDismissal) {
    forms::Form owner(Size(300, 200)), modal(Size(100, 60));
    forms::Image& ownerImg = owner.AddImage(0, 0);
    ownerImg.SetPicture(Solid(50, 50, 0xFF000000));
    int ownerClicks = 0;
    ownerImg.Events.Click = [&] { ++ownerClicks; };
    owner.Show();
    Settle();
    auto& pump = platform::MessagePump::Current();
    std::vector<std::string> log;
    // While shown: a click on the owner is refused, a posted message runs,
    // a handler shows the window again, then one dismissal ends both shows.
    pump.Post([&] {
        Settle();
        ClickAt(ownerImg.Widget(), 10, 10);
        log.push_back("posted");
        pump.Post([&] { modal.Hide(); });
        modal.Hide();
        modal.ShowModal(&owner);
        log.push_back("inner returned");
    });
    modal.ShowModal(&owner);
    log.push_back("outer returned");
    EXPECT_EQ(log, (std::vector<std::string>{"posted", "inner returned", "outer returned"}));
    EXPECT_EQ(ownerClicks, 0);
    EXPECT_FALSE(modal.Visible());
    ClickAt(ownerImg.Widget(), 10, 10);
    EXPECT_EQ(ownerClicks, 1);
}

TEST_F(FormsTest, ModalShowEndsAtATerminationRequest) {
    forms::Form owner(Size(300, 200)), modal(Size(100, 60));
    owner.Show();
    Settle();
    // Turns SIGTERM into a termination request. The raise is posted so that it happens inside the
    // modal pump.
    platform::CatchTerminationSignals();
    platform::MessagePump::Current().Post([] { raise(SIGTERM); });
    // Should the request go unseen, the window is hidden after 20 s so that
    // the test ends all the same.
    const guint fallback = g_timeout_add(20000, +[](gpointer m) -> gboolean {
        static_cast<forms::Form*>(m)->Hide();
        return G_SOURCE_REMOVE;
    }, &modal);
    const auto start = std::chrono::steady_clock::now();
    modal.ShowModal(&owner);
    const auto took = std::chrono::steady_clock::now() - start;
    const bool shown = modal.Visible();
    // The window is still visible only if the request ended the show, and in that case the
    // fallback timer is still pending and must be removed. If the timer fired, it has already
    // removed itself.
    if (shown) g_source_remove(fallback);
    // Clears the request so that it does not end the pumps of later tests.
    platform::ClearTerminationRequest();
    EXPECT_TRUE(shown) << "the modal show ended only when the window was hidden";
    EXPECT_LT(took, std::chrono::seconds(5));
}

TEST_F(FormsTest, PositionIsKeptAcrossHideAndShow) {
    forms::Form form(Size(100, 60));
    // The position is set before the first show. The display has no window manager, so the origin
    // should equal the requested position exactly.
    form.Move(33, 44);
    form.Show();
    Settle();
    form.Hide();
    Settle();
    form.Show();
    Settle();
    gint x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(form.Window())), &x, &y);
    EXPECT_EQ(x, 33);
    EXPECT_EQ(y, 44);
}

TEST_F(FormsTest, FirstOnScreenWorkWaitsForTheWindowAndRunsOnce) {
    forms::Form form(Size(100, 60));
    std::vector<std::string> ran;
    // Work is queued until the window is mapped, then runs in the order it was added.
    form.WhenFirstOnScreen([&] { ran.push_back("a"); });
    form.WhenFirstOnScreen([&] { ran.push_back("b"); });
    Settle();
    EXPECT_TRUE(ran.empty());  // not shown yet
    form.Show();
    EXPECT_TRUE(ran.empty());  // asked to show, not yet on the screen
    Settle();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    // Hidden and shown again: nothing runs twice; work asked for now runs at once.
    form.Hide();
    Settle();
    form.Show();
    Settle();
    // Once the window has been on screen, new work runs at once, inside the call.
    form.WhenFirstOnScreen([&] { ran.push_back("c"); });
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
