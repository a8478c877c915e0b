// Text box: the multi-line box. Cells flow into rows inside the text area;
// the scroll bar's Value is the first shown row. Every edit re-flows from the
// first changed cell and lays out the shown rows again.
//
// Sections: rows | layout | caret column and scrolling | typing | emoticon
//           keys | paste | deletion | text setting | caret keys and press
#include <algorithm>
#include <climits>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/UI_clsInit.h"
#include "ui/textbox/TextBoxInternals.h"
#include "ui/textbox/UI_clsTextBox.h"

using textbox::Rnd;

// ---- rows -------------------------------------------------------------------------------------

// Cell i stays on the row of cell i - 1 while its right edge is within the
// text area (a tie fits), else it starts the next row at the left edge.
void UI_clsTextBox::FlowFrom(int32_t from) {
    const int16_t last = LastIndex();
    const float limit = textLeft_ + textWidth_;
    // Each cell is placed from the cell before it, so cell from - 1 must already have its X and
    // Row. That is why cell 0 is reset to the left edge on row 0 before any FlowFrom(1).
    for (int32_t i = std::max(from, 1); i <= last; ++i) {
        const CharCell& p = cells_[i - 1];
        CharCell& c = cells_[i];
        // Example: textLeft_ 10 and textWidth_ 100 give a limit of 110. With p.X 90, p.Width 12
        // and c.Width 8, the sum is 110, so the cell fits at X 102. With c.Width 9 it is 111, and
        // the cell moves to X 10 on the next row.
        if (static_cast<double>(limit) >= static_cast<double>(p.X) + p.Width + c.Width) {
            c.X = p.X + p.Width;
            c.Row = p.Row;
        } else {
            c.X = Rnd(textLeft_);
            c.Row = num::CInt(p.Row + 1);
        }
    }
}

// Cells 1 .. upTo on the row.
int16_t UI_clsTextBox::CellsOnRow(int32_t row, int32_t upTo) const {
    // The count is the caret column used as cursorPos_. Example: row 2 starts at cell 8, so upTo
    // 10 gives 3, which puts the caret after the third cell of that row.
    int32_t n = 0;
    for (int32_t j = 1; j <= upTo; ++j)
        if (Cell(j).Row == row) ++n;
    return static_cast<int16_t>(n);
}

int32_t UI_clsTextBox::FirstCellOfRow(int32_t row) const {
    // The scan starts at 1, so 0 never names a cell. A result of 0 always means that no cell is on
    // the row.
    for (int32_t j = 1; j < static_cast<int32_t>(cells_.size()); ++j)
        if (cells_[j].Row == row) return j;
    return 0;
}

int32_t UI_clsTextBox::LastCellOfRow(int32_t row) const {
    for (int32_t j = static_cast<int32_t>(cells_.size()) - 1; j >= 1; --j)
        if (cells_[j].Row == row) return j;
    return 0;
}

// Rows counted upward from the last row at or above fromRow, each adding its
// last cell's RowHeight + gap to sum, until a row takes sum past the text
// height (that row is not counted, its height stays in sum: overflow).
int16_t UI_clsTextBox::RowsFromBottom(int32_t fromRow, int32_t gap, int32_t& sum, bool& overflow) const {
    int32_t count = 0;
    int32_t seen = INT32_MIN;
    sum = 0;
    overflow = false;
    // Row numbers never decrease with the index, so walking down from the last cell meets each
    // row's last cell first. That cell's RowHeight is then taken for the row. Example: rows 18
    // high, gap 2 and a text height of 70 give sums 20, 40 and 60 (count 3); the next row makes
    // 80, which sets overflow.
    for (int32_t i = LastIndex(); i >= 1; --i) {
        const CharCell& c = cells_[i];
        if (c.Row > fromRow || c.Row == seen) continue;
        seen = c.Row;
        sum += c.RowHeight + gap;
        if (sum > textHeight_) {
            overflow = true;
            break;
        }
        ++count;
    }
    return num::CInt(count);
}

// Rows from first that fit the text area; below the text's last row the
// free space counts as rows of the standard height.
int16_t UI_clsTextBox::CountShowRows(int32_t first) const {
    const int16_t last = LastIndex();
    int32_t rows = 0, used = 0, next = first;
    for (int32_t k = 1; k <= last; ++k) {
        const CharCell& c = cells_[k];
        // The height test runs on every cell, not only on the first cell of a row being counted.
        if (used + c.RowHeight > textHeight_) break;
        if (c.Row == next) {
            used += c.RowHeight;
            ++rows;
            ++next;
        }
    }
    // Example: a text height of 100 with 60 used and rowHeight_ 20 adds 2 rows. For an empty box
    // (last == 0) the whole height counts, giving 5 rows.
    if (used < textHeight_ && (first + rows - 1 >= cells_[last].Row || last == 0))
        rows += num::IntDiv(Rnd(textHeight_ - used), rowHeight_);
    return num::CInt(rows);
}

// ---- layout -----------------------------------------------------------------------------------

// Places the cells from the first shown row on, finding the row breaks by
// width; each row stands its tallest cell + 2 below the one above.
void UI_clsTextBox::LayoutShownRows() {
    // showRows_ is refreshed before the cells are placed. Cells on rows above first keep the
    // positions and RowHeight from an earlier layout.
    const int32_t first = ScrollBar().Value();
    showRows_ = CountShowRows(first);
    const int16_t last = LastIndex();
    const int32_t x0 = Rnd(textLeft_);
    int32_t y = Rnd(textTop_);
    int32_t openFrom = 0, openWidth = 0, openHeight = 0;
    // Example: a row of widths 8, 10 and 8 with heights 14, 18 and 14, closed at y 50, puts the
    // cells at x0, x0 + 8 and x0 + 18. Each gets RowHeight 18, and the next row starts at y 70.
    // With nothing open, only y moves.
    auto close = [&](int32_t to) {
        int32_t x = x0;
        for (int32_t j = openFrom; openFrom > 0 && j <= to; ++j) {
            CharCell& c = cells_[j];
            c.X = x;
            c.Y = y + c.GlyphTop;
            c.RowHeight = num::CInt(openHeight);
            x += c.Width;
        }
        y += openHeight + 2;
    };
    for (int32_t i = 1; i <= last; ++i) {
        const CharCell& c = cells_[i];
        if (c.Row < first) continue;
        // Row breaks come from the widths here, not from the Row fields, so the Row fields must
        // already agree through FlowFrom. Cells below the window are placed too.
        if (textWidth_ >= static_cast<float>(openWidth + c.Width)) {
            if (openFrom == 0) openFrom = i;
            openHeight = std::max(openHeight, c.Height);
            openWidth += c.Width;
        } else {
            close(i - 1);
            openFrom = i, openWidth = c.Width, openHeight = c.Height;
        }
    }
    close(last);
}

// The scroll bar at its side and the text area beside it; extraLeft moves
// the text area's left edge further right when the bar is on the left.
void UI_clsTextBox::PlaceBarAndTextArea(float extraLeft) {
    UI_clsScrollBar& bar = ScrollBar();
    switch (ScrollBarStyle) {
        case 1:
            bar.Left(Rnd(left_));
            textLeft_ = left_ + scrollBarSpace_ + extraLeft;
            textWidth_ = width_ - scrollBarSpace_ - widthFrame_;
            break;
        case 2:
            bar.Left(Rnd(left_ + width_ - static_cast<float>(bar.Width())));
            textLeft_ = left_;
            textWidth_ = width_ - scrollBarSpace_ - widthFrame_;
            break;
        default:
            textLeft_ = left_;
            textWidth_ = width_;
            break;
    }
}

void UI_clsTextBox::RelayoutMulti() {
    // The text area is set first, because FlowFrom reads textLeft_ and textWidth_.
    PlaceBarAndTextArea(0);
    UI_clsScrollBar& bar = ScrollBar();
    textTop_ = top_;
    textHeight_ = height_;
    bar.Top(Rnd(top_));
    bar.Height(Rnd(height_));
    showRows_ = CountShowRows(bar.Value());
    // Cell 1 is placed at cell 0's X plus cell 0's width, so the anchor must stand at the left
    // edge on row 0.
    cells_[0].X = Rnd(textLeft_);
    cells_[0].Y = Rnd(textTop_);
    cells_[0].Row = 0;
    FlowFrom(1);
    LayoutShownRows();
}

// ---- caret column and scrolling -----------------------------------------------------------------

// The caret goes to the end of its cell's row.
void UI_clsTextBox::UpdateCaretColumn() {
    // Example: cell 10 is the third cell of its row, so the column becomes 3.
    cursorPos_ = cursorPosMulti_ == 0 ? 0 : CellsOnRow(Cell(cursorPosMulti_).Row, cursorPosMulti_);
}

// Scrolls down by at most one row when the caret's row is below the window.
void UI_clsTextBox::KeepCaretRowVisible(bool flag) {
    if (!flag) return;
    int32_t sum = 0;
    bool overflow = false;
    // The gap of 2 matches the spacing LayoutShownRows puts between rows. The maximum comes from
    // the rows that fit when counted up from the last row.
    showRows_ = RowsFromBottom(INT32_MAX, 2, sum, overflow);
    const int16_t last = LastIndex();
    UI_clsScrollBar& bar = ScrollBar();
    SetScrollMaxMulti(cells_[last].Row + 1 - showRows_);
    const int32_t value = bar.Value(), caretRow = Cell(cursorPosMulti_).Row;
    auto startsRow = [&](int32_t i) { return i == 1 || cells_[i].Row != cells_[i - 1].Row; };
    int32_t needed = 0;
    for (int32_t i = 1; i <= last; ++i)
        if (startsRow(i) && cells_[i].Row >= value && cells_[i].Row <= caretRow) needed += cells_[i].RowHeight + 2;
    // Example: rows 18 high make 20 each with the gap. Take a text height of 60, value 0 and the
    // caret on row 3. Rows 0 to 3 need 80, so the bar moves to 1, and rows 1 to 3 then fill
    // exactly 60 (shown 3).
    if (needed <= textHeight_) return;

    bar.Value(num::CInt(value + 1));
    const int32_t top = bar.Value();
    int32_t shown = 0;
    sum = 0;
    for (int32_t i = 1; i <= last; ++i) {
        if (!startsRow(i) || cells_[i].Row < top) continue;
        sum += cells_[i].RowHeight + 2;
        if (sum > textHeight_) break;
        ++shown;
    }
    showRows_ = num::CInt(shown);
    // Only Y is set, stacking the shown rows from the text top. X stays as FlowFrom or
    // LayoutShownRows left it.
    int32_t rowTop = Rnd(textTop_), rowHeight = 0, row = INT32_MIN;
    for (int32_t i = 1; i <= last; ++i) {
        CharCell& c = cells_[i];
        if (c.Row < top || c.Row > top + shown - 1) continue;
        if (c.Row != row) {
            if (row != INT32_MIN) rowTop += rowHeight + 2;
            row = c.Row;
            rowHeight = c.RowHeight;
        }
        c.Y = rowTop + c.GlyphTop;
    }
}

void UI_clsTextBox::UpdateScrollMaxMulti() {
    int32_t sum = 0;
    bool overflow = false;
    // Example: the last row is 9 and 4 rows fit from the bottom, so the maximum is 6. The window 6
    // to 9 then ends with the last row.
    const int16_t count = RowsFromBottom(INT32_MAX, 0, sum, overflow);
    SetScrollMaxMulti(cells_[LastIndex()].Row + 1 - count);
}

// A smaller maximum can pull the first shown row up: the rows are then laid
// out again from it, so that no row keeps the place of the old window.
void UI_clsTextBox::SetScrollMaxMulti(int32_t max) {
    UI_clsScrollBar& bar = ScrollBar();
    // bar.Max may move Value, and only such a change is detected here, by comparing Value before
    // and after.
    const int16_t before = bar.Value();
    bar.Max(num::CInt(max));
    if (bar.Value() != before) LayoutShownRows();
}

// ---- typing -----------------------------------------------------------------------------------------

void UI_clsTextBox::EraseCells(int32_t from, int32_t to) {
    // The range is inclusive; to < from removes nothing. Textures are released before the cells
    // leave the vector. Links are not broken here, so callers that need that call BreakLinkAt
    // first.
    if (to < from) return;
    for (int32_t i = from; i <= to; ++i) ReleaseCellTexture(Cell(i));
    cells_.erase(cells_.begin() + from, cells_.begin() + to + 1);
}

void UI_clsTextBox::InputCharMulti(int16_t KeyAscii, bool isLink, bool linkStart, int16_t linkLength,
                                   const std::string& linkKey, int32_t linkColor, bool keepLink) {
    // Codes 1 to 27 add no cell. With a selection, the typed character replaces it, and the caret
    // first moves to its start.
    if (!focused_ || (KeyAscii >= 1 && KeyAscii <= 27)) return;
    if (HasSelection()) {
        const int16_t lo = std::min(selStart_, selEnd_), hi = std::max(selStart_, selEnd_);
        EraseCells(lo + 1, hi);
        cursorPosMulti_ = lo;
        ClearSelection();
    }
    if (!keepLink) BreakLinkAt(cursorPosMulti_, 1);
    // Indices are 16-bit, so a text that already ends at 32767 takes no more cells.
    if (LastIndex() >= 32767) throw RuntimeError(kErrOverflow);

    const std::string ch = KeyAsciiToChar(KeyAscii);
    CharCell cell;
    MakeCharCell(cell, ch, isLink ? linkColor : TextColor, isLink);
    cell.Text = ch;
    if (isLink) {
        cell.IsLink = true;
        cell.IsLinkStart = linkStart;
        cell.LinkLength = linkLength;
        cell.LinkKey = linkKey;
    }
    const int32_t at = cursorPosMulti_ + 1;
    cells_.insert(cells_.begin() + at, std::move(cell));
    FlowFrom(at);
    // wrapped is true when the new cell started a new row. Only then can the caret row fall below
    // the window.
    const bool wrapped = cells_[at].Row != cells_[at - 1].Row;
    cursorPosMulti_ = static_cast<int16_t>(at);
    UpdateCaretColumn();
    LayoutShownRows();
    KeepCaretRowVisible(wrapped);

    ConvertFaceKeysMulti();
    // A column of 0 shows the caret at the start of the next row, so that row must be visible.
    // Emoticon conversion may also have moved the caret.
    const int32_t r = Cell(cursorPosMulti_).Row + (cursorPos_ == 0 ? 1 : 0);
    if (ScrollBar().Value() + showRows_ - 1 < r) KeepCaretRowVisible(true);
    RestartBlink();
    ClearSelection();
}

// ---- emoticon keys -------------------------------------------------------------------------------------

// Runs of one-character cells spelling a key become its emoticon; entries
// are tried in table order. Returns 1 when something changed.
int16_t UI_clsTextBox::ConvertFaceKeysMulti() {
    bool changed = false;
    // Entry 0 of pictureInfo_ is never used. Each entry is matched only against cells that are not
    // yet converted.
    for (size_t f = 1; f < pictureInfo_.size(); ++f) {
        const std::u32string key = text::ToChars(pictureInfo_[f].Key);
        const int32_t L = static_cast<int32_t>(key.size());
        if (L == 0) continue;
        for (int32_t j = 1; j <= LastIndex(); ++j) {
            // The first cell must hold faceMark_; key[0] itself is not compared, only the
            // characters after it. The bound is read again on each pass because matches erase
            // cells.
            if (cells_[j].Text != faceMark_ || j + L - 1 > LastIndex()) continue;
            bool match = true;
            for (int32_t m = 1; m < L && match; ++m) match = cells_[j + m].Text == text::FromChar(key[m]);
            if (!match) continue;
            CharCell& c = cells_[j];
            const int32_t glyphTop = c.GlyphTop;
            ReleaseCellTexture(c);
            MakeFaceCell(c, static_cast<int16_t>(f));
            c.Scale = 1;
            c.GlyphTop = glyphTop;
            c.IsLink = c.IsLinkStart = false;
            c.LinkLength = 0;
            c.LinkKey.clear();
            EraseCells(j + 1, j + L - 1);
            // Example: a 3-character key at j 5 moves a caret at 9 to 7. A caret at 6, inside the
            // run, goes to 5.
            if (cursorPosMulti_ >= j) {
                if (cursorPosMulti_ <= j + L - 1) cursorPosMulti_ = static_cast<int16_t>(j);
                else cursorPosMulti_ = static_cast<int16_t>(cursorPosMulti_ - (L - 1));
            }
            changed = true;
        }
    }
    if (!changed) return 0;
    // Merges shift every later cell, so the whole text is re-flowed from the anchor.
    cells_[0].X = Rnd(textLeft_);
    cells_[0].Y = Rnd(textTop_);
    cells_[0].Row = 0;
    FlowFrom(1);
    LayoutShownRows();
    SetScrollMaxMulti(cells_[LastIndex()].Row + 1 - showRows_);
    UpdateCaretColumn();
    return 1;
}

void UI_clsTextBox::InsertPicture(const std::string& strKey) {
    if (style_ != 2) return;
    const int16_t idx = FindFaceKey(strKey);
    if (idx == 0) return;
    if (LastIndex() >= 32767) throw RuntimeError(kErrOverflow);
    CharCell cell;
    MakeFaceCell(cell, idx);
    cell.Scale = 1;
    const CharCell p = Cell(cursorPosMulti_);
    bool follow = true;
    // This is the same fit test as FlowFrom. The column rises by one on the caret's row, or
    // becomes 1 when the picture starts the next row.
    if (static_cast<double>(textLeft_ + textWidth_) >= static_cast<double>(p.X) + p.Width + cell.Width) {
        cell.X = p.X + p.Width;
        cell.Row = p.Row;
        cursorPos_ = num::CInt(cursorPos_ + 1);
        // On the same row, the view follows only when the picture is taller than that row.
        follow = cell.Height > p.RowHeight;
    } else {
        cell.X = Rnd(textLeft_);
        cell.Row = num::CInt(p.Row + 1);
        cursorPos_ = 1;
    }
    const int32_t at = cursorPosMulti_ + 1;
    cells_.insert(cells_.begin() + at, std::move(cell));
    cursorPosMulti_ = static_cast<int16_t>(at);
    // The cells behind move with the new one.
    FlowFrom(at + 1);
    LayoutShownRows();
    KeepCaretRowVisible(follow);
}

// ---- paste ---------------------------------------------------------------------------------------------

void UI_clsTextBox::MakePastedCell(CharCell& cell, const std::string& unit) {
    cell = CharCell{};
    const int16_t k = unit.starts_with(faceMark_) ? FindFaceKey(unit) : 0;
    if (k > 0) {
        MakeFaceCell(cell, k);
        cell.Scale = 1;
    } else {
        MakeCharCell(cell, unit, TextColor, false);
    }
    // Text is set after both branches, so an emoticon cell keeps its key text. Copying it then
    // yields the key again.
    cell.Text = unit;
}

void UI_clsTextBox::PasteMulti() {
    std::string joined;
    // When the clipboard is empty or still equals these units joined, TakeClipboardText leaves
    // clipLines_ as it is, and those units are pasted.
    for (size_t u = 1; u < clipLines_.size(); ++u) joined += clipLines_[u];
    if (!TakeClipboardText(joined)) return;
    const int32_t n = static_cast<int32_t>(clipLines_.size()) - 1;
    if (n < 1) return;

    const bool selection = HasSelection();
    const int16_t lo = selection ? std::min(selStart_, selEnd_) : cursorPosMulti_;
    const int16_t hi = selection ? std::max(selStart_, selEnd_) : cursorPosMulti_;
    // Example: with last 32760 and a selection of 5, pasting 12 units reaches 32767 and is
    // allowed, while 13 units throw.
    if (LastIndex() - (hi - lo) + n > 32767) throw RuntimeError(kErrOverflow);
    // Without a selection lo equals hi, so nothing is erased.
    EraseCells(lo + 1, hi);
    cells_.insert(cells_.begin() + lo + 1, static_cast<size_t>(n), CharCell{});
    for (int32_t j = 1; j <= n; ++j) MakePastedCell(cells_[lo + j], clipLines_[j]);
    FlowFrom(lo + 1);
    cursorPosMulti_ = static_cast<int16_t>(lo + n);
    UpdateCaretColumn();

    LayoutShownRows();
    UpdateScrollMaxMulti();
    UI_clsScrollBar& bar = ScrollBar();
    showRows_ = CountShowRows(bar.Value());
    const int32_t r = Cell(cursorPosMulti_).Row, value = bar.Value();
    // When the caret row is outside the window, the window is moved so that the caret row is its
    // bottom row. Example: row 12 with 4 rows fitting gives value 9.
    if (r < value || r > value + showRows_ - 1) {
        int32_t sum = 0;
        bool overflow = false;
        showRows_ = RowsFromBottom(r, 0, sum, overflow);
        bar.Value(num::CInt(r - showRows_ + 1));
        LayoutShownRows();
    }
    ClearSelection();
}

// ---- deletion -------------------------------------------------------------------------------------------

void UI_clsTextBox::DeleteMulti(bool refuse, int16_t /*offset*/, bool back, bool del) {
    // No deletion while a drag selection is running.
    if (mouseSelect_ == 1) return;
    UI_clsScrollBar& bar = ScrollBar();
    if (refuse) {
        // only the column check below
    } else if ((back || del) && HasSelection()) {
        const int16_t lo = std::min(selStart_, selEnd_), hi = std::max(selStart_, selEnd_);
        for (int32_t i = lo + 1; i <= hi; ++i) BreakLinkAt(i, 2);
        EraseCells(lo + 1, hi);
        FlowFrom(lo + 1);
        const int16_t last = LastIndex();
        const int32_t lastRow = cells_[last].Row;
        // Removing rows can leave the window below the text, so the window is first pulled up to
        // the last row.
        if (lastRow < bar.Value()) bar.Value(static_cast<int16_t>(lastRow));
        LayoutShownRows();
        UpdateScrollMaxMulti();
        const int32_t value = bar.Value();
        showRows_ = CountShowRows(value);
        int32_t filled = 0;
        for (int32_t i = 1; i <= last; ++i)
            if (cells_[i].Row >= value && (i == 1 || cells_[i].Row != cells_[i - 1].Row)) filled += cells_[i].RowHeight;
        // When the rows from value leave space unfilled, the window ends at the last row. Example:
        // last row 7 with 5 rows fitting gives top 3.
        if (filled < textHeight_ && value > 0) {
            int32_t sum = 0;
            bool overflow = false;
            const int32_t top = lastRow - RowsFromBottom(INT32_MAX, 0, sum, overflow) + 1;
            if (top != value) {
                bar.Value(num::CInt(top));
                LayoutShownRows();
            }
        }
        cursorPosMulti_ = lo;
        cursorPos_ = lo == 0 ? 0 : num::CInt(lo - FirstCellOfRow(Cell(lo).Row) + 1);
        ClearSelection();
    } else if (back) {
        if (cursorPosMulti_ < 1) return;
        BreakLinkAt(cursorPosMulti_, 2);
        // Rows of the text, one more while the caret stands on an empty last row.
        auto rows = [&] {
            const int16_t last = LastIndex();
            return cells_[last].Row + (cursorPosMulti_ == last && cursorPos_ == 0 ? 1 : 0);
        };
        const int32_t before = rows();
        // The cell before the caret goes, and the rows re-flow from where it stood.
        EraseCells(cursorPosMulti_, cursorPosMulti_);
        FlowFrom(cursorPosMulti_);
        LayoutShownRows();
        if (cursorPos_ != 0) {
            --cursorPos_;
        } else {
            // A column of 0 stood at the start of a row. The caret now goes behind the new caret
            // cell on its own row; with prev 0 that is column 0.
            const int32_t prev = cursorPosMulti_ - 1;
            cursorPos_ = CellsOnRow(Cell(prev).Row, prev);
        }
        --cursorPosMulti_;
        if (rows() != before) {
            const int32_t value = bar.Value();
            if (value + showRows_ - 1 < cells_[LastIndex()].Row) {
                RefreshMultiLayout();
            } else if (value > 0) {
                // The window moves up one row only when the caret's row would still be shown after
                // the move.
                const int32_t k = CountShowRows(value - 1), row = Cell(cursorPosMulti_).Row;
                if (row >= value - 1 && row <= value - 1 + k - 1) {
                    bar.Value(num::CInt(value - 1));
                    RefreshMultiLayout();
                }
            }
        }
    } else if (del && cursorPosMulti_ < LastIndex()) {
        // Delete removes the cell after the caret, and only when there is one.
        const int32_t gone = cursorPosMulti_ + 1;
        BreakLinkAt(gone, 2);
        EraseCells(gone, gone);
        FlowFrom(gone);
        LayoutShownRows();
    }
    // A caret at a row's end can show either there or at the start of the next row (column 0). The
    // column is recomputed only when the next cell shares the row.
    if (cursorPosMulti_ < LastIndex() && Cell(cursorPosMulti_ + 1).Row == Cell(cursorPosMulti_).Row)
        UpdateCaretColumn();
}

// ---- text setting -----------------------------------------------------------------------------------------

void UI_clsTextBox::SetTextMulti(const std::string& value) {
    // All textures are released and only the anchor cell remains. Each appended cell is then
    // placed at once by FlowFrom(LastIndex()).
    for (CharCell& c : cells_) ReleaseCellTexture(c);
    cells_.assign(1, CharCell{});
    cells_[0].X = Rnd(textLeft_);
    cells_[0].Y = Rnd(textTop_);

    auto append = [&]() -> CharCell& {
        cells_.emplace_back();
        LastIndex();
        return cells_.back();
    };
    const std::u32string chars = text::ToChars(value);
    for (size_t i = 0; i < chars.size(); ++i) {
        const std::string ch = text::FromChar(chars[i]);
        if (ch == faceMark_) {
            // When FindFaceKey gives an entry for the text from here on, one emoticon cell stands
            // for the whole key. i skips the rest of it.
            const int16_t k = FindFaceKey(text::FromChars(std::u32string_view(chars).substr(i)));
            if (k > 0) {
                CharCell& c = append();
                MakeFaceCell(c, k);
                c.Scale = 1;
                FlowFrom(LastIndex());
                i += static_cast<size_t>(text::Len(pictureInfo_[k].Key)) - 1;
                continue;
            }
        } else if (ch == linkStart_) {
            EditLink link;
            // Each character of the link text becomes a link cell. Only the first is marked as the
            // start, and all share Length and Key. Scanning resumes at link.End + 1; when
            // ReadEditLink fails, the mark is added as a plain character.
            if (ReadEditLink(chars, i, link)) {
                for (size_t j = 0; j < link.Text.size(); ++j) {
                    CharCell& c = append();
                    c.Text = text::FromChar(link.Text[j]);
                    MakeCharCell(c, c.Text, link.Color, true, true);
                    c.IsLink = true;
                    c.IsLinkStart = j == 0;
                    c.LinkLength = link.Length;
                    c.LinkKey = link.Key;
                    FlowFrom(LastIndex());
                }
                i = link.End;
                continue;
            }
        }
        CharCell& c = append();
        c.Text = ch;
        MakeCharCell(c, ch, TextColor, false);
        FlowFrom(LastIndex());
    }

    UI_clsScrollBar& bar = ScrollBar();
    bar.Value(0);
    LayoutShownRows();
    int32_t sum = 0;
    bool overflow = false;
    showRows_ = RowsFromBottom(INT32_MAX, 0, sum, overflow);
    const int16_t last = LastIndex();
    bar.Max(num::CInt(cells_[last].Row + 1 - showRows_));
    // When nothing overflows, sum is the height of all rows. Example: a text height of 100, sum 44
    // and rowHeight_ 20 add 2 free rows.
    auto freeRows = [&] { showRows_ = num::CInt(showRows_ + num::IntDiv(Rnd(textHeight_ - sum), rowHeight_)); };
    if (TypeShow == 1) {
        bar.Value(0);
        freeRows();
    } else if (TypeShow == 2) {
        bar.Value(0);
        if (overflow) LayoutShownRows();
        else freeRows();
    }
    // The caret ends behind the last cell, at that row's column.
    cursorPosMulti_ = last;
    cursorPos_ = last == 0 ? 0 : CellsOnRow(cells_[last].Row, last);
}

// ---- caret keys and press ------------------------------------------------------------------------------------

void UI_clsTextBox::CaretRightMulti() {
    const int16_t last = LastIndex();
    const int32_t cell = cursorPosMulti_;
    // A column of 0 behind a cell means the caret shows at the start of the next row, so r is that
    // row.
    const int32_t r = cursorPos_ != 0 ? Cell(cell).Row : (cell == 0 ? 0 : Cell(cell).Row + 1);
    // The caret never passes the last cell, even with a column out of step
    // with its cell (SelLength sets the column alone).
    if (cursorPos_ < CellsOnRow(r, last) && cell < last) {
        ++cursorPos_;
        ++cursorPosMulti_;
    } else if (r < showRows_ - 1) {
        if (cell < last) cursorPos_ = 0;
    } else if (r < cells_[last].Row) {
        cursorPos_ = 0;
        ScrollBar().Value(num::CInt(ScrollBar().Value() + 1));
        RefreshMultiLayout();
    }
}

void UI_clsTextBox::CaretLeftMulti() {
    if (cursorPos_ >= 1) {
        --cursorPos_;
        if (cursorPosMulti_ > 0) --cursorPosMulti_;
        return;
    }
    UI_clsScrollBar& bar = ScrollBar();
    const int32_t value = bar.Value();
    // At column 0 the caret shows on row Row + 1. A shown row below 1 lies above the window, so
    // the bar moves up one row.
    const int32_t shownRow = cursorPosMulti_ == 0 ? 0 : Cell(cursorPosMulti_).Row + 1 - value;
    if (shownRow < 1 && value > 0) {
        bar.Value(num::CInt(value - 1));
        RefreshMultiLayout();
    }
    // The same cell boundary is then shown at the end of its own row. Example: a cell ending a row
    // of 4 cells gives column 4.
    if (cursorPosMulti_ != 0) cursorPos_ = CellsOnRow(Cell(cursorPosMulti_).Row, LastIndex());
}

// Puts the caret before or after the cell of the row under x, by which half
// of it x lies in. Returns how many cells of the row were walked (all of
// them when none lies under x); hit tells whether one did.
int16_t UI_clsTextBox::CaretIntoRow(int32_t row, float x, bool& hit) {
    hit = false;
    int32_t c = 0;
    for (int32_t i = 1; i <= LastIndex(); ++i) {
        const CharCell& cell = cells_[i];
        if (cell.Row != row) continue;
        ++c;
        if (!(cell.X < x && x <= static_cast<float>(cell.X + cell.Width))) continue;
        hit = true;
        // Example: a cell at X 40 with Width 10 and x 43 leaves 7 to the right edge, which is more
        // than 5, so the caret goes before the cell. At x 47 it goes after it.
        if (static_cast<float>(cell.Width / 2) < static_cast<float>(cell.X + cell.Width) - x) {
            cursorPos_ = num::CInt(c - 1);
            cursorPosMulti_ = num::CInt(i - 1);
        } else {
            cursorPos_ = num::CInt(c);
            cursorPosMulti_ = num::CInt(i);
        }
        break;
    }
    return num::CInt(c);
}

void UI_clsTextBox::PlaceCaretMulti(float x, float y) {
    const int16_t k = RowAtPoint(y);
    const int16_t last = LastIndex();
    if (last == 0) {
        cursorPos_ = cursorPosMulti_ = 0;
        return;
    }
    // A press outside the text area leaves the caret unchanged.
    if (x < textLeft_ || x > textLeft_ + textWidth_ || y < textTop_ || y > textTop_ + textHeight_) return;
    const CharCell& end = cells_[last];
    // RowAtPoint gives 0 below the shown rows, so the caret goes to the end of the text.
    if (k == 0) {
        cursorPosMulti_ = last;
        cursorPos_ = CellsOnRow(end.Row, last);
        return;
    }
    bool hit = false;
    const int16_t c = CaretIntoRow(ScrollBar().Value() + k - 1, x, hit);
    // A miss right of the last cell, on the last row, puts the caret at the end. Any other miss
    // leaves the caret where it was.
    if (!hit && c > 0 && x >= static_cast<float>(end.X + end.Width) && y >= static_cast<float>(end.Y)) {
        cursorPos_ = c;
        cursorPosMulti_ = last;
    }
}
