// Text box: the pointer. Once per frame MouseIn hands the pointer to the
// scroll bar, keeps the press state, gives and takes the focus, places the
// caret, makes a selection by dragging (scrolling when the drag leaves the
// text) and, in a chat view, answers a click on a link.
//
// Sections: MouseIn | rows under the pointer | drag selection | drag past
//           the edges
#include <algorithm>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/UI_clsInit.h"
#include "ui/textbox/TextBoxInternals.h"
#include "ui/textbox/UI_clsTextBox.h"

using textbox::Rnd;

// ---- MouseIn ----------------------------------------------------------------------------------

std::string UI_clsTextBox::MouseIn(int32_t x, int32_t y, bool IsClick, bool MouseDown) {
    std::string result;
    try {
        if (UIRenderFlag == 0) return result;
        if (!MouseDown) mouseState_ = 0;
        // A press that began elsewhere locks the box out until the release.
        else if (mouseState_ == 2) return result;
        UI_clsScrollBar& bar = ScrollBar();
        const int16_t before = bar.Value();
        bar.MouseIn(x, y, IsClick, MouseDown);
        const bool over = left_ <= x && x <= left_ + width_ && top_ <= y && y <= top_ + height_;
        if (MouseDown && mouseState_ == 0) mouseState_ = over ? 1 : 2;
        if (style_ == 1 || style_ == 2) {
            if (!over) {
                if (MouseDown && (style_ == 2 || mouseSelect_ == 0)) focused_ = false;
                if (MouseDown && style_ == 1 && mouseSelect_ == 0) ClearSelection();
            } else if (mouseState_ == 1 && (MouseDown || IsClick) && enabled_) {
                PlaceCaretAtPoint(static_cast<float>(x), static_cast<float>(y));
            }
            bar.MouseWheel = over;
            if (bar.Value() != before) RefreshMultiLayout();
        } else if (style_ == 3) {
            if (!over && MouseDown) focused_ = false;
            bar.MouseWheel = over;
            if (bar.Value() != before) SetRowWindow(2, true);
            if (IsClick) {
                const int32_t i = ChatLinkAt(x, y);
                if (i > 0) result = chatCells_[static_cast<size_t>(i)].LinkKey;
            }
        }
        if (enabled_) TrackMouseSelection(x, y, MouseDown);
    } catch (const RuntimeError&) {
        // A failing frame leaves the box as it stands.
    }
    return result;
}

// ---- rows under the pointer -----------------------------------------------------------------------

// 1-based shown row whose band holds y; bands are the row heights end to
// end from the text top, without the gaps. 0 above or below them.
int16_t UI_clsTextBox::RowAtPoint(float y) {
    const int32_t d = Rnd(y - textTop_);
    if (d < 0) return 0;
    int32_t next = ScrollBar().Value(), rows = 0, used = 0;
    for (int32_t i = 1; i <= LastIndex(); ++i) {
        const CharCell& c = cells_[i];
        if (c.Row != next) continue;
        ++next;
        ++rows;
        if (used + c.RowHeight >= d) return num::CInt(rows);
        used += c.RowHeight;
    }
    return 0;
}

// ---- drag selection ----------------------------------------------------------------------------------

void UI_clsTextBox::TrackMouseSelection(int32_t x, int32_t y, bool MouseDown) {
    if (style_ != 1 && style_ != 2) return;
    if (!MouseDown) {
        mouseSelect_ = 0;
        return;
    }
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const bool inRows = textTop_ <= fy && fy <= textTop_ + textHeight_;
    if (style_ == 1) {
        if (mouseSelect_ == 0 && left_ <= fx && fx <= left_ + width_ && inRows) {
            selStart_ = cursorPos_;
            selEnd_ = -1;
            mouseSelect_ = 1;
        }
        if (mouseSelect_ != 1) return;
        focused_ = true;
        if (textLeft_ <= fx && fx <= textLeft_ + textWidth_ && CaretToShownCell(fx)) selEnd_ = cursorPos_;
        DragSelection(x, y);
        return;
    }
    const bool inText = textLeft_ <= fx && fx <= textLeft_ + textWidth_ && inRows;
    if (mouseSelect_ == 0) {
        if (!inText) {
            // A press on the frame or the scroll bar.
            ClearSelection();
            return;
        }
        selStart_ = cursorPosMulti_;
        selEnd_ = -1;
        mouseSelect_ = 1;
    }
    focused_ = true;
    PlaceCaretMulti(fx, fy);
    DragSelection(x, y);
    selEnd_ = cursorPosMulti_;
}

// ---- drag past the edges ---------------------------------------------------------------------------------

// Single-line: cells FirstShowCell .. LastShowCell side by side from the text
// area's left edge, the cell before them just left of it.
void UI_clsTextBox::PlaceShownWindow() {
    Cell(firstShowCell_ - 1).X = Rnd(textLeft_ - Advance(firstShowCell_ - 1));
    for (int32_t i = firstShowCell_; i <= std::min<int32_t>(lastShowCell_, LastIndex()); ++i)
        cells_[i].X = Rnd(Right(i - 1));
}

void UI_clsTextBox::DragSelection(int32_t x, int32_t y) {
    if (mouseSelect_ != 1) return;
    const int16_t last = LastIndex();
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const bool leftOf = fx < left_, rightOf = fx > left_ + width_;
    if (style_ == 1) {
        if (leftOf) {
            selEnd_ = cursorPos_ = 0;
            firstShowCell_ = 1;
            LastShownFrom(1, last);
        } else if (rightOf) {
            selEnd_ = cursorPos_ = last;
            lastShowCell_ = last;
            const int32_t first = FirstShownBackFrom(last);
            firstShowCell_ = static_cast<int16_t>(first > 0 ? first : 1);
        } else {
            return;
        }
        PlaceShownWindow();
        return;
    }

    UI_clsScrollBar& bar = ScrollBar();
    const int32_t lastRow = cells_[last].Row;
    const bool above = fy < textTop_, below = fy > textTop_ + textHeight_;
    bool hit = false;
    if (above) {
        if (leftOf) cursorPosMulti_ = cursorPos_ = 0;
        else if (rightOf) cursorPosMulti_ = cursorPos_ = CellsOnRow(0, last);
        else CaretIntoRow(0, fx, hit);
        if (bar.Value() != 0) {
            bar.Value(0);
            RefreshMultiLayout();
        }
    } else if (below) {
        if (leftOf) {
            cursorPos_ = 0;
            cursorPosMulti_ = num::CInt(std::max<int32_t>(FirstCellOfRow(lastRow) - 1, 0));
        } else if (rightOf) {
            cursorPos_ = CellsOnRow(lastRow, last);
            cursorPosMulti_ = last;
        } else {
            CaretIntoRow(lastRow, fx, hit);
        }
        const int32_t value = bar.Value();
        if ((lastRow < value || lastRow > value + showRows_ - 1) && value != bar.Max()) {
            bar.Value(bar.Max());
            RefreshMultiLayout();
        }
    } else if (leftOf || rightOf) {
        // Beside the box the selection grows by whole rows.
        const int16_t k = RowAtPoint(fy);
        if (selStart_ >= 0 && selStart_ <= last && k >= 1) {
            const int32_t t = bar.Value() + k - 1;
            if (t <= Cell(selStart_).Row) {
                const int32_t first = FirstCellOfRow(t);
                if (t == 0) cursorPosMulti_ = 0;
                else if (first > 0) cursorPosMulti_ = num::CInt(first - 1);
            } else if (t <= lastRow) {
                const int32_t end = LastCellOfRow(t);
                if (end > 0) cursorPosMulti_ = num::CInt(end);
            }
        }
    } else {
        return;
    }
    // The column follows the caret cell unless that cell ends a row.
    if (cursorPosMulti_ == 0) {
        cursorPos_ = 0;
    } else if (cursorPosMulti_ == last || Cell(cursorPosMulti_ + 1).Row == Cell(cursorPosMulti_).Row) {
        cursorPos_ = num::CInt(cursorPosMulti_ - FirstCellOfRow(Cell(cursorPosMulti_).Row) + 1);
    }
}
