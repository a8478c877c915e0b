// Reaches a text box's cells, chat pieces and press placement for drawing
// and caret tests whose cells the layouts of other member groups would make.
#pragma once

#include <vector>

#include "ui/textbox/UI_clsTextBox.h"

class TextBoxTestAccess {
public:
    static std::vector<CharCell>& Cells(UI_clsTextBox& box) { return box.cells_; }
    static std::vector<ChatCell>& ChatCells(UI_clsTextBox& box) { return box.chatCells_; }
    static void Caret(UI_clsTextBox& box, int16_t column, int16_t cell) {
        box.cursorPos_ = column;
        box.cursorPosMulti_ = cell;
    }
    static void ShownChatRows(UI_clsTextBox& box, int16_t top, int16_t bottom) {
        box.topRow_ = top;
        box.bottomRow_ = bottom;
    }
    static void Press(UI_clsTextBox& box, float x, float y) { box.PlaceCaretAtPoint(x, y); }
    static const UIVertex* CursorVertices(const UI_clsTextBox& box) { return box.cursorVertices_; }
};
