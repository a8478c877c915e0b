// The modal tip window over the login and registration windows: one line or
// two of text on a decorated background with an OK picture button; the
// caller waits until the player dismisses it (OK click or Enter).
//
// Created with its set-up on first use, then only hidden and shown again, so
// it keeps its colours, faces and a position the player dragged it to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/forms/Form.h"

class FrmShowTipForm {
public:
    // The window, created hidden (set-up included) if it is not yet.
    // RuntimeError 91 when no window can be made (no display).
    forms::Form& Form();
    bool Loaded() const { return form_ != nullptr; }
    void Unload();

    // Shows tipMsg modally over parentFrm in the colour of type ty (1 or 2;
    // any other keeps the colour) and returns when the player dismisses it;
    // at once, changing nothing, for an empty text or a hidden owner.
    void showTipMsg(forms::Form& parentFrm, uint8_t ty, const std::string& tipMsg);

    void Form_Load();
    void Form_KeyPress(int32_t& keyAscii);
    void Form_MouseDown(int16_t button, int16_t shift, float x, float y);
    void Form_MouseMove(int16_t button, int16_t shift, float x, float y);
    void Img_ok_MouseMove(int16_t button, int16_t shift, float x, float y);
    void Img_ok_Click();

    uint32_t lngTipColor1 = 0, lngTipColor2 = 0;  // 0x00BBGGRR
    forms::Label* Lbl_tip = nullptr;
    forms::Image* Img_ok = nullptr;

private:
    std::unique_ptr<forms::Form> form_;
};

extern FrmShowTipForm FrmShowTip;
