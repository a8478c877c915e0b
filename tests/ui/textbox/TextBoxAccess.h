// Reaches a text box's caret and press placement for drawing and caret
// tests that put the caret where no key sequence would.
#pragma once

#include "ui/textbox/UI_clsTextBox.h"

class TextBoxTestAccess {
public:
    static void Caret(UI_clsTextBox& box, int16_t column, int16_t cell) {
        box.cursorPos_ = column;
        box.cursorPosMulti_ = cell;
    }
    static void Press(UI_clsTextBox& box, float x, float y) { box.PlaceCaretAtPoint(x, y); }
    static const UIVertex* CursorVertices(const UI_clsTextBox& box) { return box.cursorVertices_; }
};
