// The registration window: an ordinary 343 x 374 window where a new player
// picks an account, nickname, gender and password. Its typing filters and
// leave-checks keep the fields clean; the availability questions and the
// registration request go out through the registration exchange
// (Mod_RoomRegist.h).
//
// The window's state lives in its controls' tags, where the exchange reads
// and writes it:
//   TextBoxs(i).Tag   field state of box i: "0" open, "1" accepted,
//                     "2" rejected, "" reset or awaiting the server
//   Labels(10/11).Tag gender: "1" on the chosen one
//   Labels(12).Tag    the field a submit stopped at
//   Buttons(1/2).Tag  account / nickname answer lists ("name;code/" ...)
//   Buttons(4/3).Tag  account / nickname being asked
//   ImgCancel.Tag     reset button face: "1" normal, "2" hover
//
// Sections: field rules | window
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/forms/Form.h"

// ---- field rules ------------------------------------------------------------------
// Account rule: 0 valid, 1 a character outside A-Z a-z 0-9 _, 2 first
// character not a letter or "_", 3 longer than 16 bytes.
uint8_t UserIDJudge(const std::string& enterstr);
// The answer code stored for id in an answer list ("name;code/" ...), letter
// case counting; 200 when it is not there.
uint8_t IsIdChecked(const std::string& id, const std::string& savestr);

// The registration word filter: every line of fList.ini, each after a "|".
extern std::string strFilterWords;

// The Caps Lock key's state from SDL's modifier and keyboard state.
int16_t SdlCapsLockState();

// ---- window -------------------------------------------------------------------------
class frmRegistForm {
public:
    // The window, loaded now (hidden, laid out) if it is not yet.
    // RuntimeError 91 when no window can be made (no display).
    forms::Form& Form();
    bool Loaded() const { return form_ != nullptr; }
    bool Visible() const { return form_ && form_->Visible(); }
    void Unload();

    void Form_MouseDown(int16_t button, int16_t shift, float x, float y);
    void InitRegistFrm();
    void InitData();
    // Typing filters of the account, nickname and password boxes.
    std::string UserIdCheck(const std::string& textstr);
    std::string NickCheck(const std::string& textstr);
    std::string PWDCheck(const std::string& textstr);
    // The text without the words of strFilterWords (ASCII case folded).
    std::string FiltChatWords(const std::string& s);
    // Reads fList.ini from the ini folder; false when the file is missing.
    bool ReadFuckWords();

    // Image buttons: 1 close, 2 male, 3 female, 4 submit.
    void Buttons_MouseDown(int16_t index, int16_t button, int16_t shift, float x, float y);
    void Buttons_MouseMove(int16_t index, int16_t button, int16_t shift, float x, float y);
    void Form_MouseMove(int16_t button, int16_t shift, float x, float y);
    void Form_KeyDown(int16_t& keyCode, int16_t shift);
    void Form_KeyPress(int32_t& keyAscii);
    void ImgCancel_Click();
    void ImgCancel_MouseMove(int16_t button, int16_t shift, float x, float y);
    void TextBoxs_GotFocus(int16_t index);
    void TextBoxs_KeyDown(int16_t index, int16_t& keyCode, int16_t shift);
    void TextBoxs_Change(int16_t index);
    void TextBoxs_LostFocus(int16_t index);
    void Timer1_Timer();

    // Shows picture resource id on a control of the window and notes it.
    void ShowPicture(forms::Image& target, int32_t id);
    // The resource id a control of the window shows (0 none).
    int32_t PictureOf(const forms::Image* target) const;
    bool Timer1Enabled() const { return timer_ != 0; }

    // The submit's judgement of the four required boxes as they stand: sends
    // the registration when all are accepted, waits while the stop field's
    // availability answer is outstanding, else tips and focuses the field.
    // A question that could not go out waits for nothing: the window says the
    // server is not there and the submit is usable again.
    void SubmitJudged();
    // Caret to the end of box index, the focus into it, the submit enabled.
    void FocusField(int16_t index);
    // The connection is being made again: answers asked on the lost one will
    // not come. A submit waiting for one says so; its questions are open again.
    void ConnectionLost();

    // Controls by their 1-based numbers; unused slots stay null.
    std::array<forms::TextBox*, 6> TextBoxs{};  // 1..5
    std::array<forms::Label*, 15> Labels{};     // 10..14
    std::array<forms::Image*, 7> Pictures{};    // 1..6
    std::array<forms::Image*, 5> Buttons{};     // 1..4
    forms::Image* ImgCancel = nullptr;
    forms::Label* Lab_tip = nullptr;

    int16_t iCloseHover = 0, iSubmitHover = 0;
    // The window's own tag: "1" once a hall-server connection was opened.
    std::string Tag;
    // The Caps Lock key's state as the system's key-state call gives it:
    // bit 0 toggled on, bit 15 held down.
    std::function<int16_t()> CapsLockKeyState = SdlCapsLockState;

private:
    void StartTimer();
    void StopTimer();
    void Submit();
    int16_t StopField();

    // Tells that the server is not there and makes the submit usable again.
    void NoServer();

    std::unique_ptr<forms::Form> form_;
    // An availability question since the last submit could not go out.
    bool questionUnsent_ = false;
    std::map<const forms::Image*, int32_t> pictures_;
    unsigned timer_ = 0;
};

extern frmRegistForm frmRegist;

// The login window's boxes take a new account and its password.
extern std::function<void(const std::string& account, const std::string& password)> HandAccountToLogin;
// The login window takes the focus when the registration window closes.
extern std::function<void()> FocusLoginWindow;
