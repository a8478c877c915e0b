// Window helpers of the hall: the selection name and its hit test, the shared
// tooltips and the menus' hit test, sounds, leaving the hall's pop-ups, the
// exit question and Esc, the main window's frame (the border strips) and the
// executable's picture resources (button faces, ticks, marks, backgrounds,
// the logo) for the ordinary windows.
//
// Sections: selection | tooltips and menus | sounds | leaving the hall |
//           exit question | window frame | picture resources | window icon
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <string_view>

#include "platform/Picture.h"
#include "ui/richtext/UI_clsToolTip.h"

// ---- selection ----------------------------------------------------------------------------------

// The element the last press selected: "" (nothing), "Form7" (window 7),
// "7_Button2" (button 2 of window 7; the suffix names the control class) or
// "Menu1". The window that took a press on its own surface is SelectFormIndex
// (base/GameGlobals.h).
extern std::string SelectName;
// The window IsSelectMsgBox tests; nothing assigns it, so it stays 0.
extern int16_t SelectMsgBoxIndex;

// The selection name of the topmost visible element under the scene point,
// "" for none. Controls are tested kind by kind before their window; a
// window's transparent pixel lets the press fall through. Sets
// SelectFormIndex when a window itself is hit.
std::string TheSelect(float x, float y);
// Splits a selection name. Out-parameters the name does not determine keep
// their values; "Form7" gives the window alone, "12_ListBox10" window 12,
// kind "ListBox", control 10.
void GetFormIndex(const std::string& name, int16_t& FormIndex, int16_t& ControlIndex, std::string& ControlKind);
// Whether the index is the hall window's (the bottom of the z-order).
bool IsFormBottom(int16_t FormIndex);
// Whether the point lies in window SelectMsgBoxIndex (never, as it stays 0).
bool IsSelectMsgBox(int32_t& x, int32_t& y);

// ---- tooltips and menus -------------------------------------------------------------------------

// The two further tips (elements 1 and 2) that are set up and never shown.
extern std::array<UI_clsToolTip, 3> ArmsCompareTips;

// Sets up the shared tooltip objToolTip: a plain translucent black box with a
// golden frame, "黑体" 10, 255 wide, hidden.
void CreatelzTooltip();
// Sets up ArmsCompareTips 1 and 2 like it, with a light blue frame and the
// tooltip's own font.
void CreateArmsCompareTips();
// "Menu" and the index of the first visible menu of MenuTable holding the
// scene point (edges included), "" for none.
std::string SelectMenu(float x, float y);

// ---- sounds -------------------------------------------------------------------------------------

// The sound switch (0 off) and the engine handle of the background music (0 none).
extern uint8_t bSoundOn;
extern int32_t lngBgmSound;

// Plays a named sound of ini/ogg.ini from data/music: SoundType 1 as the
// background music (stopping the music that plays, volume 0.3), 2 as an
// interface sound, any other as a game sound taking Param. Nothing while the
// switch is off, or when the file name would leave the data folder.
void PlaySound(const std::string& SoundName, int16_t unused, int16_t Param, int16_t SoundType);
// The saved switch of ini/GameSetting.ini (section "音效", key "state"): 1 when
// the file is missing, 0 for a missing or non-numeric value. A value outside
// 0 to 255 raises overflow (6).
uint8_t ReadSoundSetting();
// Saves the switch there as its decimal value.
void WriteSoundSetting(uint8_t value);

// ---- leaving the hall ---------------------------------------------------------------------------

// Hides and empties the hall's pop-ups when the player leaves the hall:
// exit question, shop, warehouse (its twelve goods slots emptied), lottery,
// message box, reclaim page; declines an open download question and cancels
// an open download; empties the skin window's interval choice.
void HideForm();

// ---- exit question ------------------------------------------------------------------------------

// Opens the exit question "是否退出大厅？" for the kind "ExitRoom", unless an
// exit is on its way or the question is open already; any other kind opens
// nothing.
void ShowExitQuery(std::string_view kind);
// A button of the exit question (or of the window FormIndex): buttons 1 and 2
// of an open "ExitRoom" question leave the hall (1 quits, 2 goes back to the
// login window, both 2000 ms later); every button hides the window and
// empties its Tag.
void ExitQuery_ButtonClick(int16_t FormIndex, int16_t ButtonIndex);
// Leaves the hall as the question's quit button does, without asking: the
// fatal message box's 确定 and a termination request.
void LeaveHallWithoutAsking();
// Esc: closes the exit question, lottery, warehouse and shop that are open
// (the message box is asked too and stays); with none open and no exit on its
// way, asks whether to leave the hall.
void EscEvent();

// ---- window frame -------------------------------------------------------------------------------

// Twips per pixel of the screen, both ways.
constexpr int32_t kTwipsPerPixel = 15;

// 0 not switched yet, 1 last switched to the normal size, 2 to the maximised one.
extern int32_t lngMaxSizeState;

// A held press on a border strip: sets the edge flags of the side and corner
// under the pointer; on the top strip away from its buttons and top edge,
// moves the main window with the pointer until the release.
void FormMouseDown(int16_t window, int32_t x, int32_t y);
// A double click on the top strip away from its buttons and top edge switches
// between the maximised and the normal size.
void FormMouseDCLICK(int16_t window, int32_t x, int32_t y);
// Whether the point lies on one of the top strip's buttons (edges included).
bool IsBianKuangTopButton(int32_t x, int32_t y);
// Whether the point lies in the top strip's top six rows.
bool IsInBianKuangTop(int32_t x, int32_t y);
// The top strip's buttons: 1 asks to leave the hall, 2 minimises the main
// window, 3 opens the skin window.
void BianKuangTop_ButtonClick(int16_t index);
// Switches the main window between the largest 1024:728 size the work area
// holds and the normal size, centred in the work area, and re-skins the top
// strip's button 2 ("还原" while maximised, "最大化" while normal). A window
// the system holds minimised or maximised does not move.
void SwitchMaxSize();
// The main window's size rule, in twips: at least 1024 x 728 pixels, else the
// proportion 1024:728 within the work area, led by the width (changetype 1) or
// the height. Rounds halves to even.
void ChangeFormSize(int32_t& width, int32_t& height, uint8_t changetype);

// ---- picture resources --------------------------------------------------------------------------
// Each picture resource is decoded once for the run; later uses share it.

// Starts decoding these picture resources ("GIF/288", "ICON/logo32") on a
// worker thread, so that the window that shows them need not wait for the
// decoding. A resource that fails there is read again where it is used, which
// reports the failure as before.
void PrefetchResPictures(std::vector<std::string> names);

// The picture resource of that id and type ("GIF"), decoded by content (GIF
// or JPEG). Raises RuntimeError 326 for an unknown resource and 481 for data
// that is no picture.
platform::PicturePtr LoadResPicture(int32_t id, std::string_view type);

// Puts the picture resource into target's picture. Each step is trapped on
// its own: a failure is logged under "SaveFileFromRes" and the target keeps
// the picture it had.
void SaveFileFromRes(int32_t id, std::string_view type, platform::PictureHolder& target);

// The background picture of an ordinary window drawn for it (resources/FORM/<name>.jpg);
// RuntimeError 326 when there is none.
platform::PicturePtr LoadFormPicture(std::string_view name);

// The program's logo at 48, 32 or 16 pixels; nullptr for another size.
platform::PicturePtr LogoPicture(int32_t size);

// ---- window icon --------------------------------------------------------------------------------

// The system version record FormIconLoad returns.
struct WinVersionInfo {
    uint32_t dwOSVersionInfoSize = 0;
    uint32_t dwMajorVersion = 0;
    uint32_t dwMinorVersion = 0;
    uint32_t dwBuildNumber = 0;
    uint32_t dwPlatformId = 0;
    std::string szCSDVersion;
    std::string VersionName;
};

// The login window's icon, read from below the login layer (filled at start-up).
extern std::function<platform::PicturePtr()> LoginFormIcon;

// Gives the main window the login window's icon. There is no system version
// to ask here, so the record is that of a failed query: size 148, zeros,
// "Failed".
WinVersionInfo FormIconLoad();
