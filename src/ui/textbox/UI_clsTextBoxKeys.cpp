// Text box: typing, caret keys, deletion, links broken by edits inside them,
// and copy, cut and paste through the system clipboard.
//
// Sections: helpers | key entry points | typing | links | caret keys |
//           caret placement by a press | deletion | clipboard
#include <algorithm>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "platform/Clipboard.h"
#include "platform/CodePage.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modFreeType.h"
#include "ui/textbox/TextBoxInternals.h"
#include "ui/textbox/UI_clsTextBox.h"

using textbox::Rnd;

namespace {

// A clipboard text longer than this is not pasted.
constexpr size_t kMaxClipChars = 32767;

}  // namespace

// ---- helpers ------------------------------------------------------------------------------------

// Removes the cells lo + 1 to hi; links they belonged to become plain text.
void UI_clsTextBox::RemoveSelectedCells(int16_t lo, int16_t hi) {
    for (int32_t i = lo + 1; i <= hi; ++i) BreakLinkAt(i, 2);
    for (int32_t i = lo + 1; i <= hi; ++i) ReleaseCellTexture(Cell(i));
    cells_.erase(cells_.begin() + lo + 1, cells_.begin() + hi + 1);
}

// ---- key entry points ---------------------------------------------------------------------------

int32_t UI_clsTextBox::KeyPressChange(int16_t KeyAscii) {
    return textbox::ErrorNumberOf([&] {
        if (!enabled_ || KeyAscii == 127) return;
        if (style_ == 1) InputCharSingle(KeyAscii);
        else if (style_ == 2) InputCharMulti(KeyAscii);
    });
}

int32_t UI_clsTextBox::KeyDownChange(int16_t KeyCode, int16_t Shift) {
    return textbox::ErrorNumberOf([&] {
        if (LastIndex() == 0 && !(Shift == 2 && KeyCode == 86)) return;
        const bool caretKey = KeyCode == 39 || KeyCode == 37;
        if (caretKey && enabled_) ClearSelection();
        if (!focused_) return;
        if (caretKey && enabled_) {
            if (style_ == 1) KeyCode == 39 ? CaretRight() : CaretLeft();
            else if (style_ == 2) KeyCode == 39 ? CaretRightMulti() : CaretLeftMulti();
            RestartBlink();
        } else if (KeyCode == 46 && enabled_) {
            DeleteChar(false, 0, false, true);
            RestartBlink();
        } else if (KeyCode == 8 && enabled_) {
            DeleteChar(false, 0, true, false);
            RestartBlink();
        } else if (Shift == 2) {
            if (KeyCode == 67 || KeyCode == 99) CopySelection();
            else if (IsPasteKey(KeyCode, Shift) && enabled_) PasteText();
            else if ((KeyCode == 88 || KeyCode == 120) && enabled_) CutSelection();
        }
    });
}

// ---- typing ---------------------------------------------------------------------------------------

std::string UI_clsTextBox::KeyAsciiToChar(int16_t KeyAscii) {
    const uint16_t u = static_cast<uint16_t>(KeyAscii);
    char bytes[2];
    if (u >> 8) bytes[0] = static_cast<char>(u >> 8), bytes[1] = static_cast<char>(u & 0xFF);
    else bytes[0] = static_cast<char>(u & 0xFF), bytes[1] = 0;
    return text::Left(platform::GbkToUtf8(std::string_view(bytes, 2)), 1);
}

void UI_clsTextBox::InputCharSingle(int16_t KeyAscii, bool isLink, bool linkStart, int16_t linkLength,
                                    const std::string& linkKey, int32_t linkColor, bool keepLink) {
    if (!focused_ || (KeyAscii >= 1 && KeyAscii <= 27)) return;
    if (HasSelection()) {
        const int16_t lo = std::min(selStart_, selEnd_), hi = std::max(selStart_, selEnd_);
        RemoveSelectedCells(lo, hi);
        cursorPos_ = lo;
        ClearSelection();
    }
    if (!keepLink) BreakLinkAt(cursorPos_, 1);
    if (LastIndex() >= 32767) throw RuntimeError(kErrOverflow);

    const std::string ch = KeyAsciiToChar(KeyAscii);
    const bool password = style_ == 1 && bPassword;
    CharCell cell;
    MakeCharCell(cell, password ? "*" : ch, isLink ? linkColor : TextColor, isLink);
    cell.Text = ch;
    cell.X = Rnd(Right(cursorPos_));
    cell.Y = Rnd(textTop_ + Gap() + cell.GlyphTop);
    if (isLink) {
        cell.IsLink = true;
        cell.IsLinkStart = linkStart;
        cell.LinkLength = linkLength;
        cell.LinkKey = linkKey;
    }
    cells_.insert(cells_.begin() + cursorPos_ + 1, std::move(cell));
    const int16_t last = LastIndex();
    for (int32_t i = cursorPos_ + 2; i <= last; ++i) cells_[i].X = Rnd(Right(i - 1));

    ++lastShowCell_;
    ++cursorPos_;
    if (!password) ConvertFaceKeysSingle();
    const int16_t now = LastIndex();
    lastShowCell_ = std::min(lastShowCell_, now);
    cursorPos_ = std::min({cursorPos_, now, lastShowCell_});
    if (Right(lastShowCell_) - textLeft_ > textWidth_) {
        LastShownFrom(firstShowCell_, lastShowCell_);
        if (lastShowCell_ < cursorPos_) lastShowCell_ = cursorPos_;
        AlignToLastShown();
    } else if (firstShowCell_ == 0) {
        firstShowCell_ = 1;
    }
    RestartBlink();
}

// ---- links -----------------------------------------------------------------------------------------

// Mode 1: a cell is about to be inserted after index; mode 2: cell index is
// about to be removed. An edit inside a link turns the whole link into plain
// text; typing right after its last cell leaves it whole.
void UI_clsTextBox::BreakLinkAt(int32_t index, int16_t mode) {
    const int16_t last = LastIndex();
    if (index > last || index < 0 || !cells_[index].IsLink) return;
    int32_t s = 0;
    for (int32_t j = index; j >= 1; --j)
        if (cells_[j].IsLink && cells_[j].IsLinkStart) {
            s = j;
            break;
        }
    if (s == 0) return;
    const int32_t end = s + cells_[s].LinkLength - 1;
    if (index < s || (mode == 1 ? index >= end : index > end)) return;
    for (int32_t j = s; j <= std::min<int32_t>(end, last); ++j) {
        CharCell& c = cells_[j];
        c.IsLinkStart = c.IsLink = false;
        c.LinkLength = 0;
        c.LinkKey.clear();
        if (UIState.LogOn) SubTextureMemory(c.Texture);
        int32_t w = 0, h = 0, glyphTop = 0;
        c.Texture = CharToTexture(c.Text, fontName_, fontSize_, TextColor, w, h, glyphTop, false, false);
        c.GlyphTop = glyphTop;
    }
}

// ---- caret keys --------------------------------------------------------------------------------------

void UI_clsTextBox::CaretRight() {
    const int16_t last = LastIndex();
    if (cursorPos_ < lastShowCell_) {
        ++cursorPos_;
    } else if (lastShowCell_ < last) {
        ++firstShowCell_;
        ++lastShowCell_;
        cursorPos_ = lastShowCell_;
    }
    AlignToLastShown();
    if (Right(lastShowCell_) - textLeft_ > textWidth_) LastShownFrom(firstShowCell_, lastShowCell_);
}

void UI_clsTextBox::CaretLeft() {
    if (cursorPos_ == firstShowCell_ - 1 && cursorPos_ >= 1) {
        firstShowCell_ = static_cast<int16_t>(std::max(firstShowCell_ - 1, 1));
        --lastShowCell_;
        cursorPos_ = static_cast<int16_t>(firstShowCell_ - 1);
    } else if (cursorPos_ >= firstShowCell_ && cursorPos_ >= 1) {
        --cursorPos_;
    }
    if (Right(lastShowCell_) - textLeft_ > textWidth_) LastShownFrom(firstShowCell_, lastShowCell_);
    else LastShownFrom(firstShowCell_, LastIndex());
    AlignToLastShown();
}

// ---- caret placement by a press --------------------------------------------------------------------

// Focuses the box and puts the caret before or after the shown cell under
// the point by which half of it was pressed.
void UI_clsTextBox::PlaceCaretAtPoint(float x, float y) {
    focused_ = true;
    if (style_ == 2) PlaceCaretMulti(x, y);
    if (style_ == 1) {
        if (LastIndex() == 0 || x == textLeft_) cursorPos_ = 0;
        else CaretToShownCell(x);
    }
    RestartBlink();
}

// Single-line: the caret before or after the shown cell under x, by which
// half of it x lies in; behind the text when x is right of the shown last
// cell. False when no cell was found.
bool UI_clsTextBox::CaretToShownCell(float x) {
    const int16_t last = LastIndex();
    if (lastShowCell_ == last && !(Right(last) > x)) {
        cursorPos_ = last;
        return true;
    }
    for (int32_t i = std::max(firstShowCell_ - 1, 0); i <= std::min<int32_t>(lastShowCell_, last); ++i) {
        if (!(cells_[i].X < x && x <= Right(i))) continue;
        const bool leftHalf = Right(i) - x > num::IntDiv(Rnd(Advance(i)), 2);
        cursorPos_ = static_cast<int16_t>(leftHalf ? i - 1 : i);
        return true;
    }
    return false;
}

// ---- deletion ------------------------------------------------------------------------------------------

void UI_clsTextBox::DeleteChar(bool refuse, int16_t offset, bool back, bool del) {
    if (style_ == 1) DeleteSingle(refuse, offset, back, del);
    else if (style_ == 2) DeleteMulti(refuse, offset, back, del);
}

void UI_clsTextBox::DeleteSingle(bool refuse, int16_t offset, bool back, bool del) {
    if (mouseSelect_ == 1 || refuse) return;
    if ((back || del) && HasSelection()) {
        const int16_t lo = std::min(selStart_, selEnd_), hi = std::max(selStart_, selEnd_);
        RemoveSelectedCells(lo, hi);
        const int16_t last = LastIndex();
        firstShowCell_ = std::min(firstShowCell_, last);
        if (firstShowCell_ > 1) Cell(firstShowCell_ - 1).X = Rnd(textLeft_ - Advance(firstShowCell_ - 1));
        Cell(firstShowCell_).X = Rnd(textLeft_);
        int32_t sum = 0;
        lastShowCell_ = last;
        for (int32_t i = std::max<int32_t>(firstShowCell_, 1); i <= last; ++i) {
            if (i > firstShowCell_) cells_[i].X = Rnd(Right(i - 1));
            sum = Rnd(sum + Advance(i));
            if (sum > textWidth_) {
                lastShowCell_ = static_cast<int16_t>(i - 1);
                break;
            }
        }
        ClearSelection();
        cursorPos_ = lo;
        return;
    }
    if (back) {
        if (cursorPos_ < 1) return;
        BreakLinkAt(cursorPos_, 2);
        const int32_t w = Rnd(Advance(cursorPos_));
        const int32_t gone = cursorPos_ + offset;
        ReleaseCellTexture(Cell(gone));
        cells_.erase(cells_.begin() + gone);
        const int16_t last = LastIndex();
        for (int32_t i = gone; i <= last; ++i) cells_[i].X -= w;
        --firstShowCell_;
        // A caret moved past the window (SelLength) must not take the window below the anchor.
        lastShowCell_ = static_cast<int16_t>(std::clamp<int32_t>(lastShowCell_ - 1, 0, last));
        if (firstShowCell_ > last || firstShowCell_ < 0) firstShowCell_ = 0;
        --cursorPos_;
        AlignToLastShown();
        return;
    }
    if (cursorPos_ >= LastIndex()) return;
    BreakLinkAt(cursorPos_ + 1, 2);
    const int32_t gone = cursorPos_ + offset + 1;
    ReleaseCellTexture(Cell(gone));
    cells_.erase(cells_.begin() + gone);
    const int16_t last = LastIndex();
    for (int32_t i = gone; i <= last; ++i) cells_[i].X = Rnd(Right(i - 1));
    lastShowCell_ = std::min(lastShowCell_, last);
    if (firstShowCell_ == 0) firstShowCell_ = 1;
    if (firstShowCell_ > last || firstShowCell_ < 0) firstShowCell_ = 0;
    AlignToLastShown();
}

// ---- clipboard --------------------------------------------------------------------------------------------

void UI_clsTextBox::CopySelection() {
    if ((style_ == 1 && bPassword) || style_ == 3) return;
    clipLines_.assign(1, std::string());
    if (!HasSelection()) return;
    const int16_t lo = std::min(selStart_, selEnd_), hi = std::max(selStart_, selEnd_);
    std::string all;
    for (int32_t i = lo + 1; i <= hi; ++i) {
        clipLines_.push_back(Cell(i).Text);
        all += Cell(i).Text;
    }
    if (all.empty()) return;
    platform::Clipboard& clipboard = platform::Clipboard::Current();
    clipboard.Clear();
    clipboard.SetText(all);
}

void UI_clsTextBox::CutSelection() {
    if ((style_ == 1 && bPassword) || style_ == 3 || selStart_ == selEnd_) return;
    CopySelection();
    DeleteChar(false, 0, false, true);
    if (style_ == 1) ConvertFaceKeysSingle();
    else if (style_ == 2) ConvertFaceKeysMulti();
}

void UI_clsTextBox::PasteText() {
    if (style_ == 1 && !bPassword) PasteSingle();
    else if (style_ == 2) PasteMulti();
}

void UI_clsTextBox::RefreshMultiLayout() {
    if (style_ == 2) LayoutShownRows();
}

// Splits the clipboard text into ClipLines unless it is empty or equals
// unless; CR and LF are dropped, and characters code page 936 lacks become
// "?". False when the text is too long to paste.
bool UI_clsTextBox::TakeClipboardText(const std::string& unless) {
    std::string clip = platform::Clipboard::Current().GetText();
    if (clip.empty() || clip == unless) return true;
    clip = text::Replace(text::Replace(clip, "\n", ""), "\r", "");
    clip = platform::GbkToUtf8(platform::Utf8ToGbk(clip));
    if (static_cast<size_t>(text::Len(clip)) > kMaxClipChars) return false;
    SplitClipText(clip);
    return true;
}

// Units of a pasted text: an emoticon key where one starts (the first entry
// in table order that occurs there), else single characters.
void UI_clsTextBox::SplitClipText(const std::string& value) {
    if (value.empty()) return;
    clipLines_.assign(1, std::string());
    const std::u32string chars = text::ToChars(value);
    std::vector<int16_t> keyAt(chars.size() + 1, 0);
    for (size_t k = 1; k < pictureInfo_.size(); ++k) {
        const std::u32string key = text::ToChars(pictureInfo_[k].Key);
        if (key.empty()) continue;
        for (size_t p = chars.find(key); p != std::u32string::npos; p = chars.find(key, p + 1))
            if (keyAt[p] == 0) keyAt[p] = static_cast<int16_t>(k);
    }
    for (size_t i = 0; i < chars.size();) {
        if (keyAt[i]) {
            clipLines_.push_back(pictureInfo_[keyAt[i]].Key);
            i += text::ToChars(pictureInfo_[keyAt[i]].Key).size();
        } else {
            clipLines_.push_back(text::FromChar(chars[i]));
            ++i;
        }
    }
}

// Fills cells from .. from + n - 1 (already made room for) from the units, then
// re-places every cell after them.
void UI_clsTextBox::FillPastedCells(int32_t from, int32_t n) {
    const int32_t gap = Gap();
    for (int32_t j = 1; j <= n; ++j) {
        CharCell& c = Cell(from + j - 1);
        const std::string& unit = clipLines_[j];
        const double right = Right(from + j - 2);
        const int16_t k = unit.starts_with(faceMark_) ? FindFaceKey(unit) : 0;
        c = CharCell{};
        if (k > 0) {
            MakeFaceCell(c, k);
        } else {
            c.Text = unit;
            MakeCharCell(c, unit, TextColor, false);
            c.Y = Rnd(textTop_ + gap + c.GlyphTop);
        }
        c.X = Rnd(right);
    }
    for (int32_t i = from + n; i <= LastIndex(); ++i) cells_[i].X = Rnd(Right(i - 1));
}

void UI_clsTextBox::PasteSingle() {
    if (!TakeClipboardText({})) return;
    const int32_t n = static_cast<int32_t>(clipLines_.size()) - 1;
    if (n == 0) return;

    const bool selection = HasSelection();
    const int16_t lo = selection ? std::min(selStart_, selEnd_) : cursorPos_;
    const int16_t hi = selection ? std::max(selStart_, selEnd_) : cursorPos_;
    if (LastIndex() - (hi - lo) + n > 32767) throw RuntimeError(kErrOverflow);
    if (selection) RemoveSelectedCells(lo, hi);
    else BreakLinkAt(lo, 1);
    cells_.insert(cells_.begin() + lo + 1, static_cast<size_t>(n), CharCell{});
    FillPastedCells(lo + 1, n);
    LastShownFrom(firstShowCell_, LastIndex());
    ClearSelection();
    if (selection) {
        cursorPos_ = static_cast<int16_t>(lo + n);
        return;
    }
    if (firstShowCell_ == 0) firstShowCell_ = 1;
    if (lastShowCell_ < lo + n) {
        lastShowCell_ = static_cast<int16_t>(lo + n);
        if (const int32_t first = FirstShownBackFrom(lastShowCell_)) firstShowCell_ = static_cast<int16_t>(first);
        // The cell before the window ends at the left edge, so a caret placed
        // before the first shown cell is drawn where the next character goes.
        Cell(firstShowCell_ - 1).X = Rnd(textLeft_ - Advance(firstShowCell_ - 1));
        Cell(firstShowCell_).X = Rnd(textLeft_);
        for (int32_t i = firstShowCell_ + 1; i <= lastShowCell_; ++i) cells_[i].X = Rnd(Right(i - 1));
    }
    cursorPos_ = static_cast<int16_t>(lo + n);
}
