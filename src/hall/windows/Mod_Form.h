// The hall's window table and window manager.
//
// Every skinned hall window is one FormInfo in FormTable, reached by its index
// (from 1; element 0 is no window) and every control by window, class and
// 1-based index. Windows are only ever appended; FormTable is a deque so that
// a window appended while the dispatch walks the table moves no record, and
// controls are held by shared pointers so that growing an array moves no
// control.
//
// Sections: window table | window indexes | main window | layout files | layout builder | dispatch
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "platform/WindowSystem.h"
#include "ui/controls/UI_clsAnimation.h"
#include "ui/controls/UI_clsButton.h"
#include "ui/controls/UI_clsComboBox.h"
#include "ui/controls/UI_clsLouver.h"
#include "ui/controls/UI_clsMenu.h"
#include "ui/controls/UI_clsPicture.h"
#include "ui/controls/UI_clsProgressBar.h"
#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/UI_clsForm.h"
#include "ui/lists/UI_clsListBox.h"
#include "ui/lists/UI_clsListBoxEx.h"
#include "ui/lists/UI_clsTreeView.h"
#include "ui/richtext/UI_clsCmdFormat.h"
#include "ui/richtext/UI_clsLabel.h"
#include "ui/richtext/UI_clsToolTip.h"
#include "ui/textbox/UI_clsTextBox.h"

// Control classes still to come: their arrays stay empty until then.
class UI_clsListView;

// ---- window table -------------------------------------------------------------------------------

// A window's controls of one class, from element 1. Element 0 is never a
// control of the window: it holds a bare object (none for the classes still
// to come) on which the layout's property steps land when no control exists.
template <typename T>
using ControlArray = std::vector<std::shared_ptr<T>>;

// ShownLeft/ShownTop before the window's first drawn frame.
constexpr int32_t kNotShown = 99999;

struct FormInfo {
    int32_t ShownLeft = kNotShown, ShownTop = kNotShown;  // position at the end of its last drawn frame
    int32_t LayoutLeft = 0, LayoutTop = 0;                // position the layout gave it
    std::shared_ptr<UI_clsForm> Form = std::make_shared<UI_clsForm>();
    ControlArray<UI_clsButton> Buttons{std::make_shared<UI_clsButton>()};
    ControlArray<UI_clsLabel> Labels{std::make_shared<UI_clsLabel>()};
    ControlArray<UI_clsListBox> ListBoxs{std::make_shared<UI_clsListBox>()};
    ControlArray<UI_clsPicture> Pictures{std::make_shared<UI_clsPicture>()};
    ControlArray<UI_clsProgressBar> ProgressBars{std::make_shared<UI_clsProgressBar>()};
    ControlArray<UI_clsScrollBar> ScrollBars{std::make_shared<UI_clsScrollBar>()};
    ControlArray<UI_clsTextBox> TextBoxs{std::make_shared<UI_clsTextBox>()};
    ControlArray<UI_clsComboBox> ComboBoxs{std::make_shared<UI_clsComboBox>()};
    ControlArray<UI_clsCmdFormat> CmdFormats{std::make_shared<UI_clsCmdFormat>()};
    ControlArray<UI_clsTreeView> TreeViews{std::make_shared<UI_clsTreeView>()};
    ControlArray<UI_clsLouver> Louvers{std::make_shared<UI_clsLouver>()};
    ControlArray<UI_clsListView> ListViews{nullptr};
    ControlArray<UI_clsAnimation> Animations{std::make_shared<UI_clsAnimation>()};
    ControlArray<UI_clsToolTip> ToolTips{std::make_shared<UI_clsToolTip>()};
    ControlArray<UI_clsListBoxEx> ListBoxExs{std::make_shared<UI_clsListBoxEx>()};
    ControlArray<UI_clsScrollBar> Sliders{std::make_shared<UI_clsScrollBar>()};

    // Resets all sixteen arrays to element 0 alone (a fresh bare object).
    void ClearControls();
};

extern std::deque<FormInfo> FormTable;  // element 0 belongs to no window
extern std::vector<int16_t> FormZOrder;  // window indexes, bottom first
extern int16_t FormCount;                // windows created so far, the highest index
extern std::vector<std::shared_ptr<UI_clsMenu>> MenuTable;  // menus from 1

// The nine background picture names of a window (top-left, top, top-right,
// left, right, bottom-left, bottom, bottom-right, middle).
using FormPictures = std::array<std::string, 9>;

// Index 0 or less: appends a new window (index FormCount afterwards) on top of
// FormZOrder. A positive index refills that window. Either way the window
// object is reset (colour key opaque magenta), its shown position becomes
// not recorded, it is active, and its controls are dropped. Raises overflow
// (6) when 32,767 windows exist and out-of-range (9) for an index beyond
// FormCount, both before anything changes; later failures go to the caller.
void CreateFormInfo(const FormPictures& pictures, int16_t index);

// ---- window indexes -----------------------------------------------------------------------------

// 0 until the window is built, then its index for the rest of the run.
extern int16_t FormIndexHall, FormIndexExitQuery, FormIndexShop, FormIndexWarehouse, FormIndexPrize,
    FormIndexMsg, FormIndexPiFu, FormIndexReclaim, FormIndexLoadDownQuery, FormIndexLoadDownShow,
    FormIndexLastGameQuery, FormIndexBianKuangLeft, FormIndexBianKuangTop, FormIndexBianKuangRight,
    FormIndexBianKuangBottom, FormIndexChongzhi, FormIndexDuihuan;

// ---- main window --------------------------------------------------------------------------------

// The main window (frmMain), loaded on first use. Start-up fills the hook;
// the hall reaches the main window through MainWindow(), which raises error
// 91 while the hook is empty.
extern std::function<platform::Window&()> MainWindowHook;
platform::Window& MainWindow();

// ---- layout files -------------------------------------------------------------------------------

// The stored form of the layout and skin files: base64 with "=" filling the
// last group and optional CR LF pairs. Any other character (a lone CR or LF,
// a blank, a byte-order mark) empties the whole result.
std::string Base64Decode(std::string_view text);
// Base64Decode's bytes, code page 936, as UTF-8 text.
std::string Base64DecodeText(std::string_view text);
// Base64DecodeText of a file's content; "" when no file is there.
std::string ReadBase64Text(const std::string& path);

// ---- layout builder -----------------------------------------------------------------------------

// Builds the window element `name` below `root` with all its controls and
// returns its index; 0 when the element is absent, has no counts string, or
// the table cannot take it. `index` 0 builds a new window, a positive value
// rebuilds that one in place. Failing steps are skipped silently.
int16_t CreateFormFromXML(const std::string& name, pugi::xml_node root, int16_t index);
// The most controls one window gets; a layout announcing more (damaged) is cut
// there, with a line in the error log. The hall's largest window has about 50.
inline constexpr int kMaxWindowControls = 1024;

// Adds a banner line to a window (the layout has no element for banners).
void CreateLouver(int16_t form, int32_t X, int32_t Y, int32_t W, int32_t H, bool framed, int32_t fontColor,
                  const std::string& fontName, int16_t fontSize, bool visible, bool rim, int32_t rimColor);

// ---- dispatch -----------------------------------------------------------------------------------

// Once per hall frame, inside the render pass: clamps the pointer (x, y) to
// the design area, ends a picture drag, processes two pending window
// messages, raises the selected window and keeps the shown message box on
// top, then hit-tests and draws every shown window with its controls, bottom
// to top, raising their events; last the dragged picture and the menus. It
// traps nothing: a failure ends the frame's dispatch and goes to the caller.
void DispatchUIEvents(int32_t& x, int32_t& y);

// The events the dispatch raises, each with the window index first. They are
// the hall's own handlers (Mod_Events, the window frame); tests put recorders
// in their place.
struct DispatchEventHandlers {
    std::function<void(int16_t, int16_t)> Labels_MouseMove, Labels_Click, ListBoxClick, ButtonMouseMove,
        ButtonClick, Combo_Click, Animations_Click, Sim_AnimationOver;
    std::function<void(int16_t, float, float)> FormMouseMove;
    std::function<void(int16_t)> FormClick;
    std::function<void(int16_t, int32_t, int32_t)> FormMouseDown, FormMouseDCLICK;
    std::function<void(int16_t, int16_t, int16_t, int16_t, float, float)> PictureMouseMove;
    std::function<void(int16_t, int16_t, float, float)> PictureMouseDown, PictureClick;
};
extern DispatchEventHandlers UIEvents;
// The hall's own handlers (also the state after a reset).
DispatchEventHandlers HallEventHandlers();

// The window the raise pass treated while a button is held, alternating with 0.
extern int16_t TopFormIndex;
// A combo box of the window being visited took this frame's click.
extern bool ComboClicked;
