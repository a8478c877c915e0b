/*
 * Builds the tip dialog lazily on the first call to Form(): a label and an OK image are added,
 * their events are bound to member handlers, and Form_Load sets the colours and pictures.
 * showTipMsg picks the label colour by kind, sets the text and shows the dialog modally over its
 * parent. The image's Tag records which resource picture it shows (412 normally, 413 under the
 * mouse), so a picture is reloaded only when it changes. A HallWindows reset unloads the form and
 * resets the global object.
 */
#include "hall/windows/FrmShowTip.h"

#include "base/ProgramState.h"
#include "base/RuntimeError.h"
#include "hall/windows/Mod_Function.h"
#include "platform/forms/FormsRuntime.h"

FrmShowTipForm FrmShowTip;

namespace {

constexpr uint32_t kTipColour = 16772574;  // red 222, green 237, blue 255
constexpr int32_t kWidth = 343, kHeight = 195;

// Unloading comes before the reassignment, so no form with handlers that captured this object's
// address outlives the reset.
const bool kStateReset = RegisterStateReset(StateLayer::HallWindows, [] {
    FrmShowTip.Unload();
    FrmShowTip = FrmShowTipForm{};
});

}  // namespace

forms::Form& FrmShowTipForm::Form() {
    if (form_) return *form_;
    // If initialisation fails, form_ stays empty, so the next call tries again.
    if (!forms::Init()) throw RuntimeError(kErrObjectNotSet, "Object variable or With block variable not set");
    form_ = std::make_unique<forms::Form>(forms::FormOptions{kWidth, kHeight, true, false, ""});
    Lbl_tip = &form_->AddLabel(8, 80, 336, 33);
    Lbl_tip->SetAlignment(2);
    Lbl_tip->SetTransparent(true);
    Lbl_tip->SetFont({"宋体", 12, false});
    Img_ok = &form_->AddImage(117, 145);
    form_->SetIcon(LogoPicture(16));
    // The handlers capture this, so the global object must stay where it is while its form exists.
    form_->Events.KeyPress = [this](int32_t& k) { Form_KeyPress(k); };
    form_->Events.MouseDown = [this](int16_t b, int16_t s, float x, float y) { Form_MouseDown(b, s, x, y); };
    form_->Events.MouseMove = [this](int16_t b, int16_t s, float x, float y) { Form_MouseMove(b, s, x, y); };
    Img_ok->Events.MouseMove = [this](int16_t b, int16_t s, float x, float y) { Img_ok_MouseMove(b, s, x, y); };
    Img_ok->Events.Click = [this] { Img_ok_Click(); };
    Form_Load();
    return *form_;
}

void FrmShowTipForm::Unload() {
    form_.reset();
    Lbl_tip = nullptr;
    Img_ok = nullptr;
}

void FrmShowTipForm::Form_Load() {
    lngTipColor1 = kTipColour;
    lngTipColor2 = kTipColour;
    Lbl_tip->Move(8, 80);
    Img_ok->Move(117, 145);
    SaveFileFromRes(411, "GIF", *form_);
    SaveFileFromRes(412, "GIF", *Img_ok);
    Img_ok->Tag = "412";
}

void FrmShowTipForm::showTipMsg(forms::Form& parentFrm, uint8_t ty, const std::string& tipMsg) {
    // An empty message or a hidden parent shows nothing and does not even build the form.
    if (tipMsg.empty()) return;
    if (!parentFrm.Visible()) return;
    forms::Form& form = Form();
    form.Hide();
    // The Tag caches the last kind, so the colour is set only when the kind changes; any kind
    // other than 1 or 2 keeps the previous colour.
    if (ty == 1) {
        if (form.Tag != "1") {
            form.Tag.assign(1, '1');
            Lbl_tip->SetForeColor(lngTipColor1);
        }
    } else if (ty == 2) {
        if (form.Tag != "2") {
            form.Tag.assign(1, '2');
            Lbl_tip->SetForeColor(lngTipColor2);
        }
    }
    Lbl_tip->SetCaption(tipMsg);
    form.ShowModal(&parentFrm);
}

void FrmShowTipForm::Form_KeyPress(int32_t& keyAscii) {
    // Enter (13) acts like clicking OK.
    if (keyAscii == 13) Img_ok_Click();
}

void FrmShowTipForm::Form_MouseDown(int16_t button, int16_t, float, float) {
    if (button == platform::vbLeftButton) form_->DragByCaption();
}

void FrmShowTipForm::Form_MouseMove(int16_t, int16_t, float, float) {
    // Moving over the form itself puts the normal picture back after the hover picture; the Tag
    // check avoids reloading on every move.
    if (Img_ok->Tag != "412") {
        SaveFileFromRes(412, "GIF", *Img_ok);
        Img_ok->Tag = "412";
    }
}

void FrmShowTipForm::Img_ok_MouseMove(int16_t, int16_t, float, float) {
    if (Img_ok->Tag != "413") {
        SaveFileFromRes(413, "GIF", *Img_ok);
        Img_ok->Tag = "413";
    }
}

// The form is hidden, not unloaded, so the next tip reuses it.
void FrmShowTipForm::Img_ok_Click() { form_->Hide(); }
