// Sections: field rules | word filter | window and layout | reset |
//           buttons and submit | hover faces and keys | typing filters and
//           leave-checks | Caps Lock hint
#include "hall/login/frmRegist.h"

#include <SDL.h>
#include <glib.h>


#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/ProgramState.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/Mod_RoomRegist.h"
#include "hall/login/frmSplash.h"
#include "hall/windows/FrmShowTip.h"
#include "hall/windows/Mod_Function.h"
#include "platform/CodePage.h"
#include "platform/IniProfile.h"
#include "platform/forms/FormsRuntime.h"

frmRegistForm frmRegist;
// Words are joined with "|". ReadFuckWords puts a "|" before every line, so the text starts with
// an empty piece, which FiltChatWords skips as blank.
std::string strFilterWords;

namespace {

void FillLoginBoxes(const std::string& account, const std::string& password) {
    frmSplash.Form();  // loaded on first use, as a control reference loads its window
    frmSplash.txt_username->SetText(account);
    frmSplash.txt_userpwd->SetText(password);
    frmSplash.txt_username->SetSelStart(text::Len(account));
}

void FocusLogin() {
    if (frmSplash.Visible()) frmSplash.Form().SetForeground();
}

}  // namespace

// These are the defaults for handing a registered account to the login window and bringing it
// forward. The state reset puts them back.
std::function<void(const std::string&, const std::string&)> HandAccountToLogin = FillLoginBoxes;
std::function<void()> FocusLoginWindow = FocusLogin;

namespace {

constexpr uint32_t kBlack = 0, kWhite = 0xFFFFFF;
constexpr uint32_t kMessage = 0x0017FF;  // red 255, green 23
constexpr uint32_t kCapsColour = 0x0000F4;
constexpr uint32_t kFieldColour = 16448;  // the drawn fields' colour
constexpr int32_t kBoxTops[6] = {0, 44, 86, 165, 209, 253};
constexpr int32_t kMarkTops[7] = {0, 40, 82, 125, 160, 206, 252};
constexpr int32_t kTick = 408, kCross = 409;
constexpr const char* kAccountHint = "（字母开头，6-16个字符）";
constexpr const char* kPasswordHint = "（字母或数字等，6位以上）";

// Unload runs before the object is replaced, so the pending timer source is removed and the
// controls are freed while the old fields still point at them.
const bool kStateReset = RegisterStateReset(StateLayer::HallSession, [] {
    frmRegist.Unload();
    frmRegist = frmRegistForm{};
    strFilterWords.clear();
    HandAccountToLogin = FillLoginBoxes;
    FocusLoginWindow = FocusLogin;
});

// Texts go to the trace by their length only where they are secrets.
void TraceText(std::string_view procedure, const std::string& textstr) { TraceEnter(procedure, textstr); }
// Only the length of a secret reaches the trace, never its characters.
void TraceSecret(std::string_view procedure, const std::string& textstr) {
    TraceEnter(procedure, "长度 " + std::to_string(text::Len(textstr)));
}

bool IsNameChar(char32_t c) {
    return (c >= '0' && c <= '9') || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsLetterOr_(char32_t c) { return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The text up to the character that brings its code-page bytes above 16.
std::u32string CutAt16Bytes(const std::u32string& chars) {
    // Counts code-page bytes character by character and cuts before the first one that passes 16.
    // For example, with two-byte characters, eight fit in 16 bytes and a ninth would make 18, so
    // eight are kept.
    int bytes = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        bytes += text::GetTextByteLength(text::FromChar(chars[i]));
        if (bytes > 16) return chars.substr(0, i);
    }
    return chars;
}

}  // namespace

// ---- field rules --------------------------------------------------------------------

uint8_t UserIDJudge(const std::string& enterstr) {
    // The result is 0 when the name passes, 1 for a character outside letters, digits and "_", 2
    // when the first character is a digit, and 3 when the name is over 16 bytes. The checks run in
    // that order, so the first failure wins, and an empty text gives 0.
    uint8_t result = 0;
    TrapStep("UserIDJudge", "Mod_Function", [&] {
        TraceText("UserIDJudge", enterstr);
        const std::u32string chars = text::ToChars(enterstr);
        for (char32_t c : chars)
            if (!IsNameChar(c)) {
                result = 1;
                return;
            }
        if (!chars.empty() && !IsLetterOr_(chars[0])) result = 2;
        else if (text::GetTextByteLength(enterstr) > 16) result = 3;
    });
    return result;
}

uint8_t IsIdChecked(const std::string& id, const std::string& savestr) {
    // The result 200 means no cached answer. Otherwise it is the code stored for the first
    // "name;code" entry whose name matches the id exactly.
    uint8_t result = 200;
    TrapStep("IsIdChecked", "Mod_Function", [&] {
        TraceText("IsIdChecked", id);
        const std::vector<std::string> pieces = text::Split(savestr, "/");
        if (pieces.size() < 2) return;
        for (const std::string& piece : pieces) {
            const std::vector<std::string> parts = text::Split(piece, ";");
            if (parts.size() >= 2 && parts[0] == id) {
                result = static_cast<uint8_t>(num::CByte(num::Val(parts[1])));
                return;
            }
        }
    });
    return result;
}

std::string frmRegistForm::UserIdCheck(const std::string& textstr) {
    std::string out = textstr;
    TrapStep("UserIdCheck", "frmregist", [&] {
        TraceText("UserIdCheck", textstr);
        std::u32string kept;
        // Drops disallowed characters, and drops digits until the first letter or "_" has been
        // kept. For example, "9a#b_1" becomes "ab_1". The result is then cut to 16 characters.
        for (char32_t c : text::ToChars(textstr))
            if (IsNameChar(c) && (!kept.empty() || IsLetterOr_(c))) kept += c;
        if (kept.size() > 16) kept.resize(16);
        out = text::FromChars(kept);
    });
    return out;
}

std::string frmRegistForm::NickCheck(const std::string& textstr) {
    std::string out = textstr;
    TrapStep("NickCheck", "frmregist", [&] {
        TraceText("NickCheck", textstr);
        // Apostrophes and spaces go first, then the filtered words, then anything past 16
        // code-page bytes. The filter sees the text without spaces, so a word split by a space is
        // caught.
        out = FiltChatWords(text::Replace(text::Replace(textstr, "'", ""), " ", ""));
        out = text::FromChars(CutAt16Bytes(text::ToChars(out)));
    });
    return out;
}

std::string frmRegistForm::PWDCheck(const std::string& textstr) {
    std::string out = textstr;
    TrapStep("PWDCheck", "frmregist", [&] {
        TraceSecret("PWDCheck", textstr);
        std::u32string kept;
        for (char32_t c : text::ToChars(textstr))
            if (c >= 33 && c <= 126) kept += c;
        out = text::FromChars(CutAt16Bytes(kept));
    });
    return out;
}

// ---- word filter ----------------------------------------------------------------------

std::string frmRegistForm::FiltChatWords(const std::string& s) {
    std::string out = s;
    // Each word removes all of its non-overlapping matches from left to right, ignoring case.
    // Later words act on what earlier words left. For example, with "bad", "BadBADx" becomes "x".
    for (const std::string& word : text::Split(strFilterWords, "|")) {
        if (text::Trim(word).empty()) continue;
        // ASCII folding keeps byte positions, so the folded copies index the text.
        const std::string needle = text::LCase(word);
        std::string folded = text::LCase(out), kept;
        size_t from = 0;
        for (size_t at = folded.find(needle); at != std::string::npos; at = folded.find(needle, from)) {
            kept.append(out, from, at - from);
            from = at + needle.size();
        }
        kept.append(out, from, std::string::npos);
        out = std::move(kept);
    }
    return out;
}

// A missing file leaves the current list and returns false. A failed read is logged and also keeps
// the list. Only a successful read rebuilds the list, one GBK line per word.
bool frmRegistForm::ReadFuckWords() {
    const std::string path = strIniDir + "fList.ini";
    std::string bytes, failure;
    switch (platform::ReadWholeFile(path, bytes, &failure)) {
        case platform::FileRead::kOk: break;
        case platform::FileRead::kMissing: return false;
        case platform::FileRead::kFailed:
            LogError(RuntimeError(kErrPathAccess, "cannot read " + path + ": " + failure), "ReadFuckWords", "frmRegist");
            return false;
    }
    strFilterWords.clear();
    std::string_view rest(bytes);
    while (!rest.empty()) {
        const std::string_view line = text::TakeLine(rest);
        strFilterWords.append(1, '|').append(platform::GbkToUtf8(line));
    }
    return true;
}

// ---- window and layout ------------------------------------------------------------------

forms::Form& frmRegistForm::Form() {
    // The window is built once, on first use. Later calls return the same form until Unload, and a
    // failed forms::Init throws instead of building.
    if (form_) return *form_;
    if (!forms::Init()) throw RuntimeError(kErrObjectNotSet, "Object variable or With block variable not set");
    form_ = std::make_unique<forms::Form>(forms::FormOptions{343, 374, true, false, ""});
    forms::Form& f = *form_;
    f.KeyPreview = true;
    // Every control array is indexed from 1. Text boxes are 1 to 5. Labels 10 to 14 sit under
    // boxes 1 to 5. Pictures 1 to 6 are the mark column, and buttons 1 to 4 hold the close, the
    // two gender choices and the submit.
    for (int16_t i = 1; i <= 5; ++i) {
        forms::TextBox& box = f.AddTextBox(110, kBoxTops[i], 165, 24);
        box.TabIndex = i;
        box.Events.GotFocus = [this, i] { TextBoxs_GotFocus(i); };
        box.Events.LostFocus = [this, i] { TextBoxs_LostFocus(i); };
        box.Events.Change = [this, i] { TextBoxs_Change(i); };
        TextBoxs[i] = &box;
    }
    for (int16_t i = 10; i <= 14; ++i) Labels[i] = &f.AddLabel(110, 0, 165, 15);
    for (int16_t i = 1; i <= 6; ++i) Pictures[i] = &f.AddImage(285, kMarkTops[i]);
    for (int16_t i = 1; i <= 4; ++i) {
        forms::Image& b = f.AddImage(0, 0);
        b.TabStop = false;
        b.Events.MouseDown = [this, i](int16_t bt, int16_t s, float x, float y) { Buttons_MouseDown(i, bt, s, x, y); };
        b.Events.MouseMove = [this, i](int16_t bt, int16_t s, float x, float y) { Buttons_MouseMove(i, bt, s, x, y); };
        Buttons[i] = &b;
    }
    ImgCancel = &f.AddImage(194, 300);
    ImgCancel->TabStop = false;
    ImgCancel->Events.Click = [this] { ImgCancel_Click(); };
    ImgCancel->Events.MouseMove = [this](int16_t b, int16_t s, float x, float y) { ImgCancel_MouseMove(b, s, x, y); };
    Lab_tip = &f.AddLabel(56, 336, 225, 17);
    f.SetIcon(LogoPicture(16));
    f.SetPicture(LoadFormPicture("frmRegist"));
    f.Events.MouseDown = [this](int16_t b, int16_t s, float x, float y) { Form_MouseDown(b, s, x, y); };
    f.Events.MouseMove = [this](int16_t b, int16_t s, float x, float y) { Form_MouseMove(b, s, x, y); };
    f.Events.KeyDown = [this](int16_t& k, int16_t s) { Form_KeyDown(k, s); };
    f.Events.KeyPress = [this](int32_t& k) { Form_KeyPress(k); };
    InitRegistFrm();
    StartTimer();  // stops itself at its first tick while the window is hidden
    return f;
}

void frmRegistForm::Unload() {
    StopTimer();
    form_.reset();
    pictures_.clear();
    TextBoxs = {};
    Labels = {};
    Pictures = {};
    Buttons = {};
    ImgCancel = nullptr;
    Lab_tip = nullptr;
}

void frmRegistForm::ShowPicture(forms::Image& target, int32_t id) {
    // The id is remembered per control address, so PictureOf can report the face shown. Unload
    // clears the map because those addresses die with the form.
    SaveFileFromRes(id, "GIF", target);
    pictures_[&target] = id;
}

int32_t frmRegistForm::PictureOf(const forms::Image* target) const {
    const auto it = pictures_.find(target);
    // A control that never received a picture reports 0.
    return it == pictures_.end() ? 0 : it->second;
}

void frmRegistForm::InitRegistFrm() {
    iCloseHover = iSubmitHover = 0;
    for (int16_t i = 1; i <= 5; ++i) {
        forms::TextBox& box = *TextBoxs[i];
        box.SetText("");
        box.SetEnabled(true);
        box.SetVisible(true);
        box.Move(110, kBoxTops[i], 165, 24);
        box.SetBackColor(kFieldColour);
        box.SetForeColor(kWhite);
        box.SetBorderStyle(0);
        box.SetFont({"黑体", 12, false});
    }
    TextBoxs[1]->SetMaxLength(16);
    TextBoxs[2]->SetMaxLength(16);
    for (int16_t i : {4, 5}) {
        TextBoxs[i]->SetMaxLength(32);
        TextBoxs[i]->SetPasswordChar("*");
    }
    for (int16_t i = 1; i <= 4; ++i) {
        Buttons[i]->SetEnabled(true);
        Buttons[i]->SetVisible(true);
    }
    Buttons[1]->Move(306, 2);
    ShowPicture(*Buttons[1], 416);
    Buttons[2]->Move(138, 128);
    ShowPicture(*Buttons[2], 405);
    Buttons[3]->Move(200, 128);
    ShowPicture(*Buttons[3], 404);
    Buttons[4]->Move(44, 300);
    ShowPicture(*Buttons[4], 401);
    ImgCancel->Move(194, 300);
    // ImgCancel's tag records its face: "1" for the resting face and "2" for the hover face. The
    // mouse handlers compare against it so they only reload on a change.
    ImgCancel->Tag.assign(1, '1');
    ShowPicture(*ImgCancel, 414);
    for (int16_t i = 1; i <= 6; ++i) {
        Pictures[i]->SetVisible(false);
        Pictures[i]->Move(285, kMarkTops[i]);
    }
    for (int16_t i = 10; i <= 14; ++i) {
        forms::Label& l = *Labels[i];
        l.SetCaption("");
        l.SetVisible(true);
        l.SetTransparent(true);
        const forms::TextBox& box = *TextBoxs[i - 9];
        // Each label from 10 to 14 sits 4 pixels below text box i minus 9, with the box's width.
        l.Move(box.Left(), box.Top() + box.Height() + 4, box.Width(), 15);
    }
    Lab_tip->Move(56, 336);
    Lab_tip->SetForeColor(kCapsColour);
    Lab_tip->SetTransparent(true);
    Lab_tip->SetCaption("CapsLock大写键已开启");
    Lab_tip->SetVisible(false);
    // Labels[12] sits under the optional box 3. Its tag is also used by StopField to hold the row
    // a submit waits on.
    Labels[12]->SetCaption("（可选填）");
}

// ---- reset ---------------------------------------------------------------------------------

void frmRegistForm::InitData() {
    iCloseHover = iSubmitHover = 0;
    for (int16_t i = 1; i <= 5; ++i) {
        TextBoxs[i]->SetText("");
        TextBoxs[i]->Tag.clear();
    }
    ShowPicture(*Buttons[2], 405);
    ShowPicture(*Buttons[3], 404);
    ShowPicture(*Buttons[4], 401);
    Buttons[4]->SetEnabled(true);
    for (int16_t i = 1; i <= 6; ++i) {
        Pictures[i]->SetVisible(false);
        Pictures[i]->Tag.clear();
    }
    for (int16_t i = 10; i <= 14; ++i) {
        forms::Label& l = *Labels[i];
        l.SetCaption("");
        l.SetForeColor(kBlack);
        l.SetVisible(true);
        l.Tag.clear();
        l.SetFont({"宋体", 9, false});
    }
    Labels[12]->SetCaption("（可选填）");
    // The gender choice lives in label tags: Labels[10] is "1" for 1 (male) and Labels[11] is "1"
    // for 2. A reset selects 1.
    Labels[10]->Tag.assign(1, '1');
    Labels[11]->Tag.clear();
    Lab_tip->SetVisible(false);
    // The timer stops itself once it finds the window hidden, so a reset restarts it for the next
    // showing.
    StartTimer();
}

// ---- buttons and submit ---------------------------------------------------------------------

void frmRegistForm::Form_MouseDown(int16_t button, int16_t, float, float) {
    if (button == platform::vbLeftButton) form_->DragByCaption();
}

void frmRegistForm::Buttons_MouseDown(int16_t index, int16_t button, int16_t, float, float) {
    if (button != platform::vbLeftButton) return;
    switch (index) {
        case 1:
            InitData();
            form_->Hide();
            if (FocusLoginWindow) FocusLoginWindow();
            break;
        case 2:
        case 3: {
            const bool male = index == 2;
            // Clicking the gender already chosen does nothing. assign(n, '1') makes the chosen tag
            // "1" and the other "".
            if (Labels[male ? 10 : 11]->Tag == "1") return;
            Labels[10]->Tag.assign(male ? 1 : 0, '1');
            Labels[11]->Tag.assign(male ? 0 : 1, '1');
            ShowPicture(*Buttons[2], male ? 405 : 404);
            ShowPicture(*Buttons[3], male ? 404 : 405);
            break;
        }
        case 4: Submit(); break;
        default: break;
    }
}

void frmRegistForm::Submit() {
    // The leave-checks below may send availability questions and set questionUnsent_ again, so the
    // flag is cleared first and re-read by SubmitJudged.
    ShowPicture(*Buttons[4], 403);
    Buttons[4]->SetEnabled(false);
    questionUnsent_ = false;
    for (int16_t i = 1; i <= 5; ++i) TextBoxs_LostFocus(i);
    SubmitJudged();
}

void frmRegistForm::ConnectionLost() {
    // Acts only while a submit is waiting with the button greyed. Rows whose answer was still
    // pending are reopened with "0", so the next submit stops there.
    if (!form_ || Buttons[4]->Enabled()) return;
    for (int16_t row : {1, 2})
        if (TextBoxs[row]->Tag.empty()) TextBoxs[row]->Tag.assign(1, '0');
    NoServer();
}

void frmRegistForm::NoServer() {
    questionUnsent_ = false;
    FrmShowTip.showTipMsg(*form_, 2, kRegistNoServer);
    ShowPicture(*Buttons[4], 401);
    Buttons[4]->SetEnabled(true);
    iSubmitHover = 0;
}

// Returns the first blank required box (1, 2, 4 or 5; box 3 is optional). Failing that, it returns
// the first box whose state is not "1" and records it in Labels[12]'s tag. For example, with the
// account ticked and the nickname's answer pending, it returns 2. A return of 0 means every
// required box passed.
int16_t frmRegistForm::StopField() {
    for (int16_t i : {1, 2, 4, 5})
        if (text::Trim(TextBoxs[i]->Text()).empty()) return i;
    for (int16_t i : {1, 2, 4, 5})
        if (TextBoxs[i]->Tag != "1") {
            Labels[12]->Tag = std::to_string(i);
            return i;
        }
    return 0;
}

void frmRegistForm::SubmitJudged() {
    const int16_t stop = StopField();
    if (stop != 0) {
        if (questionUnsent_) return NoServer();
        const std::string& waiting = Labels[12]->Tag;
        // An empty row state means a question is out: LostFocus clears the state before sending.
        // The submit stays greyed, and AvailabilityAnswered completes or refuses it when the
        // answer comes.
        if ((waiting == "1" && TextBoxs[1]->Tag.empty()) || (waiting == "2" && TextBoxs[2]->Tag.empty())) {
            // The availability answer completes the submit when it comes.
            ShowPicture(*Buttons[4], 403);
            Buttons[4]->SetEnabled(false);
            return;
        }
        FrmShowTip.showTipMsg(*form_, 2, "请检查您的输入");
        FocusField(stop);
        iSubmitHover = 0;
        return;
    }
    // The nickname is filtered once more, in case the word list changed after it was typed.
    TextBoxs[2]->SetText(FiltChatWords(TextBoxs[2]->Text()));
    const std::string account = TextBoxs[1]->Text(), nickname = TextBoxs[2]->Text(), password = TextBoxs[4]->Text();
    const uint8_t gender = Labels[10]->Tag == "1" ? 1 : Labels[11]->Tag == "1" ? 2 : 0;
    // When the send fails, NoServer returns before the credentials are stored, so a later success
    // answer only sees credentials that actually went out.
    if (gender != 0 && !SendRegister(1, account, nickname, password, gender)) return NoServer();
    strRegistInfo[0] = text::Trim(account);
    strRegistInfo[1] = text::Trim(password);
}

void frmRegistForm::FocusField(int16_t index) {
    forms::TextBox& box = *TextBoxs[index];
    box.SetSelStart(text::Len(box.Text()));
    box.SetFocus();
    // Focusing a field to correct it also makes the submit usable again.
    ShowPicture(*Buttons[4], 401);
    Buttons[4]->SetEnabled(true);
}

void frmRegistForm::ImgCancel_Click() {
    for (int16_t i = 1; i <= 5; ++i) TextBoxs[i]->SetText("");
    InitData();
    TextBoxs[1]->SetFocus();
    Labels[10]->SetCaption(kAccountHint);
    Labels[10]->SetForeColor(kBlack);
    Pictures[1]->SetVisible(false);
    // The cancel leaves the account row open with "0" and shows its hint, as if the box had just
    // taken focus.
    TextBoxs[1]->Tag.assign(1, '0');
}

// ---- hover faces and keys ------------------------------------------------------------------------

void frmRegistForm::Buttons_MouseMove(int16_t index, int16_t, int16_t, float, float) {
    // Each face changes only on entering a control, tracked by the hover flags, so repeated mouse
    // moves do not reload the picture.
    if (index == 1 && iCloseHover != 1) {
        iCloseHover = 1;
        ShowPicture(*Buttons[1], 417);
    } else if (index == 4 && iSubmitHover != 1 && Buttons[4]->Enabled()) {
        iSubmitHover = 1;
        ShowPicture(*Buttons[4], 402);
    }
}

void frmRegistForm::ImgCancel_MouseMove(int16_t, int16_t, float, float) {
    if (ImgCancel->Tag == "2") return;
    ImgCancel->Tag.assign(1, '2');
    ShowPicture(*ImgCancel, 415);
}

void frmRegistForm::Form_MouseMove(int16_t, int16_t, float, float) {
    if (iCloseHover != 0) {
        iCloseHover = 0;
        ShowPicture(*Buttons[1], 416);
    }
    // While the submit is greyed its face stays as set. Only a usable submit returns to its
    // resting face.
    if (iSubmitHover != 0 && Buttons[4]->Enabled()) {
        iSubmitHover = 0;
        ShowPicture(*Buttons[4], 401);
    }
    if (ImgCancel->Tag != "1") {
        ImgCancel->Tag.assign(1, '1');
        ShowPicture(*ImgCancel, 414);
    }
}

void frmRegistForm::Form_KeyDown(int16_t& keyCode, int16_t shift) {
    // Key code 20 flips the hint's visibility at once. The timer's next tick sets it again from
    // the actual key state.
    if (keyCode == 20) {
        Lab_tip->SetVisible(!Lab_tip->Visible());
        return;
    }
    for (int16_t i = 1; i <= 5; ++i)
        if (form_->ActiveControl() == TextBoxs[i]) {
            TextBoxs_KeyDown(i, keyCode, shift);
            return;
        }
}

void frmRegistForm::Form_KeyPress(int32_t& keyAscii) {
    // Key code 13 is treated as a button-1 press on the submit, going through the same path as a
    // click.
    if (keyAscii == 13) Buttons_MouseDown(4, 1, 0, 0, 0);
}

void frmRegistForm::TextBoxs_KeyDown(int16_t index, int16_t& keyCode, int16_t) {
    if (keyCode != 9) return;
    keyCode = 0;  // the box decides where the focus goes
    TextBoxs_LostFocus(index);
    // Focus moves to the next box and wraps: for example, box 2 goes to 3 and box 5 to 1. The
    // leave-check runs first because the box does not lose focus in the usual way.
    TextBoxs[index % 5 + 1]->SetFocus();
}

// ---- typing filters and leave-checks ----------------------------------------------------------------

void frmRegistForm::TextBoxs_GotFocus(int16_t index) {
    static const char* const hints[6] = {nullptr, kAccountHint, "（字母+数字等，6-16个字符）", nullptr,
                                         kPasswordHint, kPasswordHint};
    // Maps a box to its mark picture: boxes 1 and 2 use marks 1 and 2, and boxes 4 and 5 use marks
    // 5 and 6.
    static const int16_t marks[6] = {0, 1, 2, 0, 5, 6};
    // Box 3 has no hint, so focusing it leaves its label and state alone.
    if (hints[index] == nullptr) return;
    forms::Label& tip = *Labels[index + 9];
    tip.SetCaption(hints[index]);
    tip.SetForeColor(kBlack);
    Pictures[marks[index]]->SetVisible(false);
    TextBoxs[index]->Tag.assign(1, '0');
}

void frmRegistForm::TextBoxs_Change(int16_t index) {
    forms::TextBox& box = *TextBoxs[index];
    // The caret is read before the text is replaced, so the typing position is put back after
    // filtering.
    const int32_t caret = box.SelStart();
    const std::string now = box.Text();
    std::string filtered;
    switch (index) {
        case 1: filtered = UserIdCheck(now); break;
        case 2: filtered = NickCheck(now); break;
        case 4:
        case 5: filtered = PWDCheck(now); break;
        default: return;
    }
    if (filtered != now) box.SetText(filtered);
    box.SetSelStart(caret);
}

namespace {

// A row's mark, tip and state are held by reference, so Judge and Cleared write straight into the
// window's controls and tags.
struct Row {
    forms::Image& mark;
    forms::Label& tip;
    std::string& state;
};

void Mark(frmRegistForm& w, forms::Image& mark, int32_t id) {
    w.ShowPicture(mark, id);
    mark.SetVisible(true);
}

// A judged field: its mark, its tip text (nullptr keeps it) and its state.
void Judge(frmRegistForm& w, Row r, int32_t mark, const char* tip, const char* state) {
    Mark(w, r.mark, mark);
    if (tip) r.tip.SetCaption(tip);
    r.state = state;
}

// Empty field: no mark, no tip, open again.
void Cleared(Row r) {
    r.tip.SetCaption("");
    r.tip.SetForeColor(kBlack);
    r.mark.SetVisible(false);
    r.state.assign(1, '0');
}

}  // namespace

void frmRegistForm::TextBoxs_LostFocus(int16_t index) {
    // Box 3 is optional and never judged; indexes outside 1 to 5 are ignored.
    if (index == 3 || index < 1 || index > 5) return;
    static const int16_t marks[6] = {0, 1, 2, 0, 5, 6};
    Row row{*Pictures[marks[index]], *Labels[index + 9], TextBoxs[index]->Tag};
    Row confirm{*Pictures[6], *Labels[14], TextBoxs[5]->Tag};
    const std::string value = TextBoxs[index]->Text();
    const std::string trimmed = text::Trim(value);
    const bool confirmFilled = !text::Trim(TextBoxs[5]->Text()).empty();
    if (trimmed.empty()) {
        Cleared(row);
        // Emptying the password while the confirmation is filled marks the confirmation wrong.
        if (index == 4 && confirmFilled) Judge(*this, confirm, kCross, "请输入密码", "2");
        return;
    }
    row.tip.SetForeColor(kMessage);
    // The length is measured on the untrimmed text, so surrounding spaces count toward the limits.
    const int bytes = GetTextByteLength(value);
    switch (index) {
        case 1: {
            if (const uint8_t rule = UserIDJudge(value); rule != 0) {
                static const char* const texts[4] = {"", "账号填写规则：英文+数字+ _ 英文开头", "账号首字母为英文或者_符号",
                                                     "账号最大不能超过16个字符"};
                Judge(*this, row, kCross, texts[rule], "2");
            } else if (bytes < 6) {
                Judge(*this, row, kCross, "账号最少6个字符", "2");
            } else if (const uint8_t answer = IsIdChecked(trimmed, Buttons[1]->Tag); answer == 200) {
                row.state.clear();
                Buttons[4]->Tag = trimmed;
                if (!SendRegister(2, trimmed, "", "", 1)) {
                    // Open again: asked at the next leave or submit.
                    row.state.assign(1, '0');
                    questionUnsent_ = true;
                }
            } else if (answer == 0) {
                Judge(*this, row, kTick, "", "1");
            } else {
                Judge(*this, row, kCross, "该账号已注册", "2");
            }
            return;
        }
        case 2: {
            // The nickname must be 6 to 16 bytes. For example, three two-byte characters make 6
            // and pass, while 17 bytes fail with the maximum tip.
            if (bytes < 6 || bytes > 16) {
                Judge(*this, row, kCross, bytes < 6 ? "昵称最少6个字符" : "昵称最大16个字符(8个汉字)", "2");
            } else if (text::InStr(value, "'") > 0 || text::InStr(value, " ") > 0) {
                Judge(*this, row, kCross, "昵称不能含有'符号或则空格", "2");
            } else if (const uint8_t answer = IsIdChecked(trimmed, Buttons[2]->Tag); answer == 200) {
                row.state.clear();
                Buttons[3]->Tag = trimmed;
                if (!SendRegister(3, "", trimmed, "", 1)) {
                    // Open again: asked at the next leave or submit.
                    row.state.assign(1, '0');
                    questionUnsent_ = true;
                }
            } else if (answer == 0) {
                Judge(*this, row, kTick, "", "1");
            } else {
                Judge(*this, row, kCross, answer == 2 ? "该昵称中包含敏感词" : "该昵称已注册", "2");
            }
            return;
        }
        case 4: {
            const char* refusal = nullptr;
            // The length refusal is chosen first. Only when length passes does the first character
            // outside 33 to 126 give the special-symbol refusal.
            if (bytes < 6 || bytes > 16) refusal = bytes < 6 ? "密码过于简单" : "密码最大16个字符";
            for (char32_t c : text::ToChars(value))
                if (!refusal && (c < 33 || c > 126)) refusal = "密码中含有特殊符号";
            if (refusal) {
                Judge(*this, row, kCross, refusal, "2");
                if (confirmFilled) Judge(*this, confirm, kCross, "", "2");
                return;
            }
            Judge(*this, row, kTick, "", "1");
            // A password change judges the confirmation again: a match ticks it, and a filled
            // mismatch crosses it.
            if (trimmed == text::Trim(TextBoxs[5]->Text())) Judge(*this, confirm, kTick, "", "1");
            else if (confirmFilled) Judge(*this, confirm, kCross, "密码与确认密码不一致", "2");
            return;
        }
        default: {
            // Box 5 passes only when it matches the password and the password itself is ticked. A
            // matching confirmation of a refused password gets a cross with no tip.
            if (text::Trim(TextBoxs[4]->Text()) != trimmed) Judge(*this, row, kCross, "密码与确认密码不一致", "2");
            else if (TextBoxs[4]->Tag != "1") Judge(*this, row, kCross, "", "2");
            else Judge(*this, row, kTick, "", "1");
            return;
        }
    }
}

// ---- Caps Lock hint --------------------------------------------------------------------------------

void frmRegistForm::Timer1_Timer() {
    // Hidden: the timer stops without rearming, and Form or InitData starts it again.
    if (!Visible()) {
        StopTimer();
        return;
    }
    StopTimer();
    const int16_t state = CapsLockKeyState ? CapsLockKeyState() : 0;
    // A held key adds 0x8000 to the state, so the hint shows only when the value is exactly 1.
    Lab_tip->SetVisible(state == 1);
    StartTimer();
}

void frmRegistForm::StartTimer() {
    if (timer_ != 0) return;
    timer_ = g_timeout_add(
        50,
        [](gpointer self) -> gboolean {
            auto* w = static_cast<frmRegistForm*>(self);
            // Each source fires once. timer_ is zeroed before the tick so StartTimer inside the
            // tick can add the next source instead of returning early.
            w->timer_ = 0;  // this source ends here; the tick starts a new one
            forms::RaiseGuarded([w] { w->Timer1_Timer(); });
            return G_SOURCE_REMOVE;
        },
        this);
}

void frmRegistForm::StopTimer() {
    if (timer_ == 0) return;
    g_source_remove(timer_);
    timer_ = 0;
}

// The system's key-state answer for Caps Lock from SDL's keyboard state.
int16_t SdlCapsLockState() {
    // Bit 1 reflects SDL's Caps Lock modifier. Bit 0x8000 is added while the key's scancode reads
    // as pressed.
    int16_t state = (SDL_GetModState() & KMOD_CAPS) ? 1 : 0;
    if (SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_CAPSLOCK]) state = static_cast<int16_t>(state | 0x8000);
    return state;
}
