// Text box: the single-line layout. Cells are built from text, placed one
// after the other from the anchor, and a horizontal window of them is shown;
// typed runs that spell an emoticon key become one emoticon cell.
//
// Sections: cell making | text setting | window | emoticon keys | relayout
#include <algorithm>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modFreeType.h"
#include "ui/textbox/TextBoxInternals.h"
#include "ui/textbox/UI_clsTextBox.h"

using textbox::Rnd;

// ---- cell making ------------------------------------------------------------------------------

void UI_clsTextBox::MakeCharCell(CharCell& cell, const std::string& ch, int32_t colour, bool linkStyle, bool rim) {
    // CharToTexture reports the glyph's width, height and top offset through the three
    // out-parameters. The face fields are reset so that a cell that was an emoticon becomes plain
    // text again. Neither Text nor X and Y are set here, so callers fill them.
    int32_t w = 0, h = 0, glyphTop = 0;
    cell.Texture = CharToTexture(ch, fontName_, fontSize_, colour, w, h, glyphTop, false, linkStyle, rim);
    cell.Width = w;
    cell.Height = h;
    cell.GlyphTop = glyphTop;
    cell.Scale = 1;
    cell.IsFace = 0;
    cell.FaceIndex = 0;
    cell.Frame = 0;
}

// k indexes pictureInfo_ directly. A face with a non-zero ResId takes its texture from the shared
// ResTextures entry after LoadImageEntry; otherwise it uses its own Texture. X is left to the
// caller, while Y and Scale come from PlaceFaceVertically.
void UI_clsTextBox::MakeFaceCell(CharCell& cell, int16_t k) {
    const FaceInfo& f = At(pictureInfo_, k);
    cell.Text = f.Key;
    cell.IsFace = 1;
    cell.FaceIndex = k;
    cell.Frame = 0;
    cell.Width = f.SpriteWidth;
    cell.Height = f.SpriteHeight;
    cell.GlyphTop = 0;
    if (f.ResId != 0) {
        LoadImageEntry(f.ResId);
        cell.Texture = At(ResTextures, f.ResId).Texture;
    } else {
        cell.Texture = f.Texture;
    }
    PlaceFaceVertically(cell);
}

// An emoticon stands on the bottom of the row, or is shrunk to fit a text
// area lower than its frame.
void UI_clsTextBox::PlaceFaceVertically(CharCell& cell) const {
    const float h = static_cast<float>(cell.Height);
    const float gap = static_cast<float>(Gap());
    // The test reduces to textHeight_ >= gap + h. Example with textHeight_ 20 and gap 2: a 16-high
    // face fits, sitting at textTop_ + 2 with scale 1. A 24-high face is put at textTop_ with
    // scale (20 - 2) / 24 = 0.75.
    if (textTop_ + textHeight_ >= textTop_ + gap + h) {
        cell.Y = Rnd(textTop_ + textHeight_ - gap - h);
        cell.Scale = 1;
    } else {
        cell.Y = Rnd(textTop_);
        cell.Scale = (textHeight_ - gap) / h;
    }
}

// ---- text setting ------------------------------------------------------------------------------

void UI_clsTextBox::SetTextSingle(const std::string& value) {
    // Cell 0 holds no character. It is the anchor the first cell is placed after, so its X
    // survives the reset while every texture, its own included, is released. cells_ must not be
    // empty on entry.
    for (CharCell& c : cells_) ReleaseCellTexture(c);
    cursorPos_ = 0;
    const int32_t x0 = cells_[0].X;
    cells_.assign(1, CharCell{});
    cells_[0].X = x0;

    // In password mode the text becomes one '*' per character of value. No emoticon mark or link
    // start can then occur, and the key conversion below is skipped.
    const bool password = style_ == 1 && bPassword;
    const std::u32string chars =
        text::ToChars(password ? std::string(static_cast<size_t>(text::Len(value)), '*') : value);
    const int32_t gap = Gap();

    auto appendChar = [&](const std::string& ch, int32_t colour, bool linkStyle) -> CharCell& {
        CharCell& prev = cells_.back();
        // The right edge is read before emplace_back, because a reallocation would invalidate
        // prev.
        const double right = prev.X + static_cast<double>(static_cast<float>(prev.Width) * prev.Scale);
        cells_.emplace_back();
        LastIndex();
        CharCell& c = cells_.back();
        c.Text = ch;
        MakeCharCell(c, ch, colour, linkStyle);
        c.X = Rnd(right);
        c.Y = Rnd(textTop_ + gap + c.GlyphTop);
        return c;
    };

    const size_t n = chars.size();
    for (size_t i = 0; i < n; ++i) {
        const std::string ch = text::FromChar(chars[i]);
        // FindFaceKey is given the text from the mark onward; a positive k means an emoticon key
        // starts here. i skips the rest of the key and the loop's ++i skips its last character, so
        // a 3-character key adds 2. Without a match, the mark falls through and becomes a plain
        // cell.
        if (ch == faceMark_) {
            const std::string rest = text::FromChars(std::u32string_view(chars).substr(i));
            const int16_t k = FindFaceKey(rest);
            if (k > 0) {
                const double right = Right(LastIndex());
                cells_.emplace_back();
                LastIndex();
                CharCell& c = cells_.back();
                MakeFaceCell(c, k);
                c.X = Rnd(right);
                i += static_cast<size_t>(text::Len(pictureInfo_[k].Key)) - 1;
                continue;
            }
        } else if (ch == linkStart_) {
            EditLink link;
            // Each character of the link's text becomes its own link-styled cell carrying the
            // link's key and length, and only the first is flagged as its start. i moves to
            // link.End, and the loop's ++i resumes after it. If ReadEditLink fails, the start
            // character is appended as plain text.
            if (ReadEditLink(chars, i, link)) {
                for (size_t j = 0; j < link.Text.size(); ++j) {
                    CharCell& c = appendChar(text::FromChar(link.Text[j]), link.Color, true);
                    c.IsLink = true;
                    c.LinkKey = link.Key;
                    c.LinkLength = link.Length;
                    c.IsLinkStart = j == 0;
                }
                i = link.End;
                continue;
            }
        }
        appendChar(ch, TextColor, false);
    }

    if (!password) ConvertFaceKeysSingle();

    const int16_t last = LastIndex();
    cursorPos_ = lastShowCell_ = last;
    int32_t sum = 0;
    // Walks back from the last cell summing advances; the first cell that pushes the sum past
    // textWidth_ is left out. Example with width 100 and five cells of 30: the sums run 30, 60,
    // 90, then 120 at cell 2, so cells 3 to 5 are shown. When all fit, the window starts at cell 1
    // (0 for empty text) and the cells keep their anchor-based positions.
    for (int32_t i = last; i >= 1; --i) {
        sum = Rnd(sum + Advance(i));
        if (sum > textWidth_) {
            firstShowCell_ = static_cast<int16_t>(i + 1);
            AlignToLastShown();
            return;
        }
    }
    firstShowCell_ = last > 0 ? 1 : 0;
}

// ---- window -------------------------------------------------------------------------------------

void UI_clsTextBox::AlignToLastShown() {
    const int16_t last = LastIndex();
    int32_t sum = 0;
    bool found = false;
    // The same backward walk as in SetTextSingle, starting from lastShowCell_ clamped to the last
    // cell. Without a cell count this leaves firstShowCell_ as it was.
    for (int32_t i = std::min<int32_t>(lastShowCell_, last); i >= 1; --i) {
        sum = Rnd(sum + Advance(i));
        if (sum > textWidth_) {
            firstShowCell_ = static_cast<int16_t>(i + 1);
            found = true;
            break;
        }
    }
    if (!found && last > 0) firstShowCell_ = 1;
    if (firstShowCell_ == 0) return;
    // A cell wider than the whole text area leaves nothing to place.
    if (firstShowCell_ > last) return;
    // The cell before the window, which is the anchor when the window starts at 1, is placed so
    // that it ends exactly at textLeft_. The shown cells then follow from textLeft_, and cells
    // after lastShowCell_ keep their old X.
    Cell(firstShowCell_ - 1).X = Rnd(textLeft_ - Advance(firstShowCell_ - 1));
    Cell(firstShowCell_).X = Rnd(textLeft_);
    for (int32_t i = firstShowCell_ + 1; i <= std::min<int32_t>(lastShowCell_, last); ++i)
        cells_[i].X = Rnd(Right(i - 1));
}

// LastShowCell from a walk of advances starting at first: i - 1 at the first
// cell i where the running sum exceeds the text width, else upTo.
void UI_clsTextBox::LastShownFrom(int32_t first, int32_t upTo) {
    int32_t sum = 0;
    // Index 0 is the anchor and is never counted. Example with width 100 and advances of 40 from
    // first: the sums run 40, 80, 120, so lastShowCell_ becomes first + 1.
    for (int32_t i = std::max(first, 1); i <= upTo; ++i) {
        sum = Rnd(sum + Advance(i));
        if (sum > textWidth_) {
            lastShowCell_ = static_cast<int16_t>(i - 1);
            return;
        }
    }
    lastShowCell_ = static_cast<int16_t>(upTo);
}

// Returns the lowest index whose cells through lastShown fit in textWidth_, or 0 when all of
// 1..lastShown fit. No member is changed.
int32_t UI_clsTextBox::FirstShownBackFrom(int32_t lastShown) const {
    int32_t sum = 0;
    for (int32_t i = lastShown; i >= 1; --i) {
        sum = Rnd(sum + Advance(i));
        if (sum > textWidth_) return i + 1;
    }
    return 0;
}

// ---- emoticon keys ------------------------------------------------------------------------------

int16_t UI_clsTextBox::ConvertFaceKeysSingle() {
    bool converted = false;
    // Only single-character cells that are neither emoticons nor links can take part in a key.
    auto plain = [](const CharCell& c) { return c.IsFace == 0 && !c.IsLink && text::Len(c.Text) == 1; };
    // LastIndex() is read on each pass because each conversion erases cells. A mark in the last
    // cell is never examined.
    for (int32_t i = 1; i < LastIndex(); ++i) {
        if (!plain(cells_[i]) || cells_[i].Text != faceMark_) continue;
        std::string run;
        for (int32_t j = i; j <= LastIndex() && plain(cells_[j]); ++j) run += cells_[j].Text;
        int16_t k = 0;
        int32_t d = 0;
        // Keys are tried in pictureInfo_ order from entry 1, and the first one found anywhere in
        // the run wins. InStr gives a 1-based position, so idx = i + d - 1 is the cell where the
        // key begins, which need not be the mark at i.
        for (size_t e = 1; e < pictureInfo_.size() && k == 0; ++e) {
            const std::string& key = pictureInfo_[e].Key;
            if (key.empty()) continue;
            const int32_t at = text::InStr(run, key);
            if (at > 0) k = static_cast<int16_t>(e), d = at;
        }
        if (k == 0) continue;
        const int32_t idx = i + d - 1;
        CharCell& c = Cell(idx);
        const double right = Right(idx - 1);
        c.IsLink = false;
        // The key's first cell becomes the emoticon, and its other n cells are erased, clamped to
        // those present; later cells are moved up behind it. The cursor shifts back by n when it
        // was past the key, or moves onto the emoticon when it was inside it. Example with idx 3
        // and a 3-character key (n 2): cursor 7 becomes 5, cursor 4 becomes 3, and cursor 2 stays.
        MakeFaceCell(c, k);
        c.X = Rnd(right);
        const int32_t n = text::Len(pictureInfo_[k].Key) - 1;
        const int32_t removable = std::min<int32_t>(n, LastIndex() - idx);
        cells_.erase(cells_.begin() + idx + 1, cells_.begin() + idx + 1 + removable);
        for (int32_t j = idx + 1; j <= LastIndex(); ++j) cells_[j].X = Rnd(Right(j - 1));
        if (cursorPos_ > idx + n) cursorPos_ = static_cast<int16_t>(cursorPos_ - n);
        else if (cursorPos_ >= idx) cursorPos_ = static_cast<int16_t>(idx);
        converted = true;
    }
    // Returns 0 with the window untouched when nothing changed, and 1 after refitting the window.
    if (!converted) return 0;

    const int16_t last = LastIndex();
    const float limit = textLeft_ + textWidth_;
    // lastShowCell_ is stretched, starting from firstShowCell_, to the last cell whose right edge
    // stays within the limit. If the cursor ended beyond that, the window is moved to end at the
    // cursor. firstShowCell_ then becomes the lowest index, possibly 0 here, whose advances up to
    // the cursor sum to no more than textWidth_.
    if (firstShowCell_ < last) {
        if (lastShowCell_ > last) lastShowCell_ = firstShowCell_;
        for (int32_t j = std::max<int32_t>(firstShowCell_, 0); j <= last; ++j) {
            if (static_cast<float>(Right(j)) > limit) break;
            lastShowCell_ = static_cast<int16_t>(j);
        }
        if (lastShowCell_ < cursorPos_) {
            lastShowCell_ = cursorPos_;
            int32_t sum = 0;
            for (int32_t i = lastShowCell_; i >= 0; --i) {
                sum = Rnd(sum + Advance(i));
                if (sum > textWidth_) break;
                firstShowCell_ = static_cast<int16_t>(i);
            }
        }
    } else {
        // When the window started at or beyond the last cell, it is rebuilt from cell 1 using the
        // cells' current X.
        firstShowCell_ = lastShowCell_ = 1;
        for (int32_t j = 1; j <= last; ++j) {
            if (static_cast<float>(Right(j)) > limit) break;
            lastShowCell_ = static_cast<int16_t>(j);
        }
    }
    return 1;
}

// ---- relayout ---------------------------------------------------------------------------------------

void UI_clsTextBox::RelayoutSingle() {
    const int32_t gap = Gap();
    // The anchor goes back to the left edge of the text area, and the cells are laid out after it.
    cells_[0].X = Rnd(textLeft_);
    cells_[0].Y = Rnd(textTop_ + gap + cells_[0].GlyphTop);
    firstShowCell_ = 1;
    const int16_t last = LastIndex();
    bool overflow = false;
    // lastShowCell_ becomes the cell before the first one whose end passes the right edge of the
    // text area. That overflowing cell is still placed, but the loop stops there, so later cells
    // keep their X.
    for (int32_t i = 1; i <= last && !overflow; ++i) {
        const float end = static_cast<float>(Right(i - 1) + Advance(i));
        if (textLeft_ + textWidth_ < end) {
            lastShowCell_ = static_cast<int16_t>(i - 1);
            overflow = true;
        }
        cells_[i].X = Rnd(Right(i - 1));
    }
    // Every cell gets its vertical place, and text cells also lose any scale.
    for (int32_t i = 1; i <= last; ++i) {
        CharCell& c = cells_[i];
        if (c.IsFace) {
            PlaceFaceVertically(c);
        } else {
            c.Y = Rnd(textTop_ + gap + c.GlyphTop);
            c.Scale = 1;
        }
    }
    if (!overflow) lastShowCell_ = last;
    // The cursor is put at the end of the shown window.
    cursorPos_ = lastShowCell_;
}
