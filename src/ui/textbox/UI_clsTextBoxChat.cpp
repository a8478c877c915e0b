// Text box: the chat view. Messages are laid out into pieces (text runs,
// links, emoticon strips) on numbered rows; the scroll bar picks the first
// row shown. Also typing a text or a link into an edit box, and the history
// of sent lines of a single-line box.
//
// Sections: helpers | adding a message | text runs | emoticons | trimming |
//           row window | re-layout | filter | other members | typing a text |
//           sent lines
#include <algorithm>
#include <climits>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "platform/CodePage.h"
#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modFreeType.h"
#include "ui/textbox/TextBoxInternals.h"
#include "ui/textbox/UI_clsTextBox.h"

using textbox::Rnd;

namespace {

// Passed as the last argument to TextToTexture for every text-run piece in the chat view.
constexpr int32_t kChatRimColour = static_cast<int32_t>(0xFF373737u);
// FilterShow subtracts this from the rows of a hidden message, and TrimMessages adds it back when
// the first kept piece sits on a hidden row.
constexpr int16_t kHiddenRowOffset = 20000;
// A row below this counts as hidden. FilterShow shifts only rows at or above it, so a message
// hidden twice is not pushed down twice. AddMessage starts at row 0 when even the greatest row is
// below it.
constexpr int16_t kLowestShownRow = -9999;

std::string WithoutLineBreaks(const std::string& s) {
    // CRLF pairs go first, then lone CR and LF, so "a\r\nb\nc" becomes "abc".
    return text::Replace(text::Replace(text::Replace(s, "\r\n", ""), "\r", ""), "\n", "");
}

}  // namespace

// The place of the next piece: x, the first row of the current line and the
// rows the line takes.
struct UI_clsTextBox::Pen {
    int32_t X = 0;
    // The pieces of the current line are placed on row CurRow + RowSpan - 1, its last row.
    int32_t CurRow = 0;
    // Grows when an emoticon needs more rows than the line already has.
    int32_t RowSpan = 1;
};

// ---- helpers ------------------------------------------------------------------------------------

int32_t UI_clsTextBox::GreatestRow() const {
    // Slot 0 of chatCells_ is a placeholder and is never counted. With no real piece the result is
    // 0; otherwise it is the largest Row, which can be negative when every message is hidden.
    if (chatCells_.size() <= 1) return 0;
    int32_t most = INT32_MIN;
    for (size_t i = 1; i < chatCells_.size(); ++i) most = std::max<int32_t>(most, chatCells_[i].Row);
    return most;
}

void UI_clsTextBox::ReleaseChatTexture(ChatCell& piece) {
    // Only text pieces (FaceIndex 0) own a texture of their own, so only they are taken off the
    // memory tally. Emoticon strips share the sheet's texture.
    if (UIState.LogOn && piece.FaceIndex == 0) SubTextureMemory(piece.Texture);
    piece.Texture.reset();
}

void UI_clsTextBox::NewChatLine(Pen& pen) const {
    pen.X = Rnd(textLeft_);
    // Moves below every row the line used: CurRow 3 with RowSpan 2 gives CurRow 5 and RowSpan 1.
    pen.CurRow += pen.RowSpan;
    pen.RowSpan = 1;
}

// ---- adding a message ---------------------------------------------------------------------------

void UI_clsTextBox::SetTextChat(const std::string& value) {
    // AddMessage takes the text by reference and rewrites it, so a copy is passed.
    std::string copy = value;
    int32_t linkColor = 0;
    AddMessage(copy, static_cast<int32_t>(0x190000FFu), 100, false, linkColor, 0, true);
}

int32_t UI_clsTextBox::AddText(std::string& strText, int32_t lngColor, int16_t itype, bool bAgain,
                               int32_t& linkcolor, int16_t textIndex, bool AutoScollFlag) {
    return textbox::ErrorNumberOf(
        [&] { AddMessage(strText, lngColor, itype, bAgain, linkcolor, textIndex, AutoScollFlag); });
}

void UI_clsTextBox::AddMessage(std::string& strText, int32_t lngColor, int16_t itype, bool bAgain,
                               int32_t& linkcolor, int16_t textIndex, bool AutoScollFlag) {
    // strText is an in/out parameter. The caller gets it back without line breaks, and an empty
    // result stores and shows nothing.
    strText = WithoutLineBreaks(strText);
    if (strText.empty()) return;
    UI_clsScrollBar& bar = ScrollBar();
    const int32_t maxRow = GreatestRow(), value = bar.Value();
    // Checked before the new pieces exist. It decides whether the window follows the end
    // afterwards.
    const bool endInView = value <= maxRow && maxRow <= value + showRows_ - 1;
    // linkcolor is also in/out: 0 is replaced by the message colour, and the caller sees that
    // value.
    if (linkcolor == 0) linkcolor = lngColor;
    // bAgain marks a re-layout of a message that is already stored (RelayoutChat mode 3), so it is
    // not stored a second time.
    if (!bAgain) {
        // Message and piece indexes are kept as int16_t, hence the 32767 limit.
        if (chatMessages_.size() > 32767) throw RuntimeError(kErrOverflow);
        ChatMessage m;
        m.Text = strText;
        m.Color = lngColor;
        m.LinkColor = linkcolor;
        m.Channel = itype;
        chatMessages_.push_back(std::move(m));
    }

    Pen pen;
    pen.X = Rnd(textLeft_);
    // The new message starts on the row after the greatest one. If there are no pieces yet, or
    // every row is hidden, it starts at row 0.
    pen.CurRow = chatCells_.size() > 1 && maxRow >= kLowestShownRow ? maxRow + 1 : 0;
    std::vector<ChatCell> work;
    const std::u32string chars = text::ToChars(strText);
    size_t pending = 0;
    // Places the plain text between pending and end as one run. Nothing is placed when that span
    // is empty.
    auto flush = [&](size_t end) {
        if (end > pending)
            PlaceTextRun(work, text::FromChars(std::u32string_view(chars).substr(pending, end - pending)), lngColor,
                         pen, {}, false);
    };
    for (size_t i = 0; i < chars.size();) {
        if (chars[i] == U'/') {
            // FindFaceKey returns the first table entry, in table order, whose key starts the rest
            // of the text.
            const int16_t k = FindFaceKey(text::FromChars(std::u32string_view(chars).substr(i)));
            if (k > 0) {
                flush(i);
                PlaceEmoticon(work, k, lngColor, pen);
                // Steps over the key's length in characters, not bytes, because i indexes the
                // decoded characters.
                i += text::ToChars(pictureInfo_[k].Key).size();
                pending = i;
                continue;
            }
        } else if (chars[i] == U'\x1E' && chars.size() - i - 1 >= 4) {
            const size_t e = chars.find(U'\x1F', i + 1);
            if (e != std::u32string::npos) {
                flush(i);
                const std::u32string_view content = std::u32string_view(chars).substr(i + 1, e - i - 1);
                // The last \x1C splits the content: "abc\x1Cxyz" gives the key "abc" and the shown
                // text "xyz". Each link piece keeps the whole content as its LinkKey.
                const size_t sep = content.rfind(U'\x1C');
                const std::string key = text::FromChars(sep == std::u32string_view::npos ? content : content.substr(0, sep));
                const std::string linkText =
                    sep == std::u32string_view::npos ? std::string() : text::FromChars(content.substr(sep + 1));
                const LinkHeader h = ParseLinkHeader(key, linkcolor);
                PlaceTextRun(work, linkText, h.Color, pen, text::FromChars(content), h.LinkStyle);
                i = e + 1;
                pending = i;
                continue;
            }
        }
        ++i;
    }
    flush(chars.size());

    // base counts the real pieces, so the new ones get indexes base+1 to base+n.
    const int32_t base = static_cast<int32_t>(chatCells_.size()) - 1, n = static_cast<int32_t>(work.size());
    if (base + n > 32767) throw RuntimeError(kErrOverflow);
    for (ChatCell& p : work) {
        p.Channel = itype;
        chatCells_.push_back(std::move(p));
    }
    // A message that gave no piece keeps 0 and 0.
    const int16_t first = n > 0 ? static_cast<int16_t>(base + 1) : 0, last = n > 0 ? static_cast<int16_t>(base + n) : 0;
    const int32_t messages = static_cast<int32_t>(chatMessages_.size()) - 1;
    // On a re-layout, textIndex names the stored message. An index out of range leaves no record
    // of the new pieces.
    if (!bAgain) {
        chatMessages_.back().FirstCell = first, chatMessages_.back().LastCell = last;
    } else if (textIndex >= 1 && textIndex <= messages) {
        chatMessages_[textIndex].FirstCell = first, chatMessages_[textIndex].LastCell = last;
    }

    bool trimmed = false;
    // The oldest messages are trimmed when TypeRoll is 2, when the end was in view, or when more
    // than 500 messages are stored.
    if (TypeRoll == 2 || endInView || messages > 500) trimmed = TrimMessages();
    if (TypeRoll == 2 || endInView) {
        SetRowWindow(1, AutoScollFlag);
    } else {
        // The scroll position is kept, but Max must cover the new rows. After trimming, the rows
        // were renumbered, so the window is computed again in mode 2.
        const int32_t m = MaxRowTextBox3() - showRows_ + 1;
        bar.Max(num::CInt(m < 1 ? 0 : m));
        if (trimmed) SetRowWindow(2, AutoScollFlag);
    }
}

// ---- text runs ------------------------------------------------------------------------------------

// Splits the run between characters where it reaches the right limit; each
// part is one piece on the line's last row.
void UI_clsTextBox::PlaceTextRun(std::vector<ChatCell>& work, std::string run, int32_t colour, Pen& pen,
                                 const std::string& linkKey, bool linkStyle) {
    int32_t total = 0, lineHeight = 0;
    // As widthOf reads it, wrapLines_ entry j+1 holds the width of character j. The total and line
    // height are not used here.
    WrapText(run, fontName_, fontSize_, colour, wrapLines_, total, lineHeight);
    const std::u32string chars = text::ToChars(run);
    // Only characters that have a width entry are placed.
    const size_t n = std::min(chars.size(), wrapLines_.size() - 1);
    auto widthOf = [&](size_t j) { return static_cast<int64_t>(wrapLines_[j + 1].CellWidth); };
    int64_t rest = 0;
    // rest is the width still to place. It shrinks by each part's sum.
    for (size_t j = 0; j < n; ++j) rest += widthOf(j);
    // The right limit is the text area's right edge less the scroll bar's width.
    const double limit = static_cast<double>(textLeft_ + textWidth_) - ScrollBar().Width();

    auto piece = [&](size_t from, size_t count) {
        ChatCell p;
        p.Text = text::FromChars(std::u32string_view(chars).substr(from, count));
        p.Color = colour;
        p.LinkKey = linkKey;
        // Text sits on the line's last row, so its bottom lines up with the bottom strip of any
        // taller emoticon.
        p.Row = num::CInt(pen.CurRow + pen.RowSpan - 1);
        p.X = pen.X;
        int32_t w = 0, h = 0;
        p.Texture = TextToTexture(p.Text, fontName_, fontSize_, colour, w, h, false, false, linkStyle, style_ == 3,
                                  false, kChatRimColour);
        p.Width = w;
        p.Height = h;
        // The pen moves by the rendered texture's width, not by the summed character widths.
        pen.X = num::CLng(static_cast<double>(pen.X) + w);
        work.push_back(std::move(p));
    };

    size_t from = 0;
    while (true) {
        // For example, with a limit of 100, the left edge at 0 and four characters of width 20
        // starting at pen.X 70: rest is 80 and does not fit. One character (to 90) is placed, the
        // line breaks, and the remaining 60 fit as a second piece.
        if (pen.X + rest <= limit) {
            piece(from, n - from);
            return;
        }
        int64_t sum = 0;
        size_t j = from;
        while (j < n && pen.X + sum + widthOf(j) <= limit) sum += widthOf(j++);
        // If nothing fits but the pen is not at the left edge, no piece is placed; the line breaks
        // and the same characters are tried on a fresh row.
        if (j == from && pen.X == Rnd(textLeft_)) {
            // Nothing fits on a fresh row: one character stands alone, and an
            // empty run places nothing.
            if (from == n) return;
            sum = widthOf(j++);
        }
        if (j > from) piece(from, j - from);
        rest -= sum;
        from = j;
        NewChatLine(pen);
    }
}

// ---- emoticons --------------------------------------------------------------------------------------

// An emoticon taller than a row is cut into strips over several rows; the
// line's other pieces move down so that everything ends on its last row.
void UI_clsTextBox::PlaceEmoticon(std::vector<ChatCell>& work, int16_t idx, int32_t colour, Pen& pen) {
    const FaceInfo& f = At(pictureInfo_, idx);
    // pitch equals the row spacing SetRowWindow uses (row height plus 2), so strips placed one
    // pitch apart join without a gap.
    const int32_t w = f.SpriteWidth, H = f.SpriteHeight, RH = rowHeight_, pitch = RH + 2;
    // This wrap test uses 4 pixels short of the right edge, not the scroll bar width used for
    // text.
    if (pen.X + w > textLeft_ + textWidth_ - 4) NewChatLine(pen);
    // With a row height of 16 (pitch 18) and a height of 40: 1 + (24 + 17) / 18 = 3 strips of 6,
    // 18 and 16 pixels, which add up to 40.
    const int32_t n = H <= RH ? 1 : 1 + (H - RH + pitch - 1) / pitch;

    // Kinds: 4 is a lone strip, 1 the top, 2 a middle and 3 the bottom. SetRowWindow chooses each
    // strip's Y from its kind.
    std::vector<int32_t> heights;
    std::vector<uint8_t> kinds;
    if (n == 1) {
        heights.push_back(H), kinds.push_back(4);
    } else {
        const int32_t top = (H - RH) % pitch;
        heights.push_back(top == 0 ? pitch : top), kinds.push_back(1);
        for (int32_t s = 2; s < n; ++s) heights.push_back(pitch), kinds.push_back(2);
        heights.push_back(RH), kinds.push_back(3);
    }
    // The pieces already on this line are moved down by the extra rows. A line of span 1 meeting a
    // 3-strip emoticon moves them down 2 rows, so they stay on the last row.
    if (n > pen.RowSpan) {
        for (ChatCell& p : work)
            if (p.Row >= pen.CurRow) p.Row = num::CInt(p.Row + n - pen.RowSpan);
        pen.RowSpan = n;
    }
    TexturePtr texture = f.Texture;
    // A nonzero ResId takes the texture from the toolkit's resource list, loading it first, in
    // place of the entry's own texture.
    if (f.ResId != 0) {
        LoadImageEntry(f.ResId);
        texture = At(ResTextures, f.ResId).Texture;
    }
    int32_t srcY = 0;
    for (int32_t s = 1; s <= n; ++s) {
        ChatCell p;
        p.FaceIndex = idx;
        p.StripKind = kinds[static_cast<size_t>(s - 1)];
        // Strips take consecutive slices of the frame from the top, so SrcY is the sum of the
        // earlier strip heights.
        p.SrcY = srcY;
        p.SrcHeight = p.Height = heights[static_cast<size_t>(s - 1)];
        srcY += p.SrcHeight;
        p.Color = colour;
        p.X = pen.X;
        p.Width = w;
        p.Texture = texture;
        // The strips fill the line's last n rows, top strip first.
        p.Row = num::CInt(pen.CurRow + pen.RowSpan - n + s - 1);
        // Each strip goes in before the first piece on a later row, which keeps work in row order.
        const auto at = std::find_if(work.begin(), work.end(), [&](const ChatCell& q) { return q.Row > p.Row; });
        work.insert(at, std::move(p));
    }
    pen.X = num::CLng(static_cast<double>(pen.X) + w);
}

// ---- trimming ------------------------------------------------------------------------------------------

// Drops the oldest messages down to MaxLine and renumbers the rows of the
// rest from 0. Messages that have no pieces are passed over.
bool UI_clsTextBox::TrimMessages() {
    // count leaves out slot 0.
    const int32_t count = static_cast<int32_t>(chatMessages_.size()) - 1;
    if (MaxLine >= count) return false;
    // d is the number of messages to drop. The min caps it at count when MaxLine is negative.
    const int32_t d = std::min(count, count - MaxLine);
    int32_t b = 0, c = 0;
    // b is the row of the first kept message that has pieces. It becomes row 0 after renumbering.
    for (int32_t m = d + 1; m <= count; ++m)
        if (chatMessages_[m].FirstCell > 0) {
            b = At(chatCells_, chatMessages_[m].FirstCell).Row;
            if (b < 0) b += kHiddenRowOffset;
            break;
        }
    // c is the last piece of the last dropped message that has pieces. Pieces are stored in
    // message order, so pieces 1 to c are exactly those of the dropped messages.
    for (int32_t m = d; m >= 1; --m)
        if (chatMessages_[m].LastCell > 0) {
            c = chatMessages_[m].LastCell;
            break;
        }
    c = std::min<int32_t>(c, static_cast<int32_t>(chatCells_.size()) - 1);
    // For example, dropping messages whose last piece is 5 while the first kept row is 3 moves
    // piece 6 and later up 3 rows, and the piece indexes of the kept messages drop by 5.
    for (size_t i = static_cast<size_t>(c) + 1; i < chatCells_.size(); ++i)
        chatCells_[i].Row = num::CInt(chatCells_[i].Row - b);
    // Textures are released before the erase, while the pieces still exist.
    for (int32_t i = 1; i <= c; ++i) ReleaseChatTexture(chatCells_[static_cast<size_t>(i)]);
    chatCells_.erase(chatCells_.begin() + 1, chatCells_.begin() + 1 + c);
    for (int32_t m = d + 1; m <= count; ++m) {
        ChatMessage& msg = chatMessages_[m];
        if (msg.FirstCell > 0) msg.FirstCell = static_cast<int16_t>(msg.FirstCell - c);
        if (msg.LastCell > 0) msg.LastCell = static_cast<int16_t>(msg.LastCell - c);
    }
    chatMessages_.erase(chatMessages_.begin() + 1, chatMessages_.begin() + 1 + d);
    return true;
}

// ---- row window -----------------------------------------------------------------------------------------

// Mode 1 follows the end, mode 2 keeps the scroll position; the pieces of
// the shown rows get their Y.
void UI_clsTextBox::SetRowWindow(int16_t mode, bool AutoScollFlag) {
    UI_clsScrollBar& bar = ScrollBar();
    const int32_t maxRow = GreatestRow(), RH = rowHeight_;
    int32_t top = 0, bottom = 0;
    if (mode == 1) {
        // m is the first row that puts the greatest row at the bottom: a greatest row of 12 with 5
        // rows shown gives rows 8 to 12.
        const int32_t m = maxRow - showRows_ + 1;
        bar.Max(num::CInt(m < 1 ? 0 : m));
        bar.Value(num::CInt(m > 0 ? m : 0));
        top = bar.Value(), bottom = maxRow;
        // Without auto-scroll, mode 1 shows the top rows instead and resets the bar to 0.
        if (!AutoScollFlag) {
            bar.Value(0);
            top = 0, bottom = showRows_ - 1;
        }
    } else if (mode == 2) {
        const int32_t v = bar.Value();
        // If rows remain below the window, the position is kept; otherwise the window is pinned so
        // the last row sits at the bottom, with no blank rows under it.
        if (v + showRows_ - 1 < maxRow) top = v, bottom = v + showRows_ - 1;
        else top = std::max(maxRow - showRows_ + 1, 0), bottom = maxRow;
    }
    topRow_ = num::CInt(top);
    bottomRow_ = num::CInt(bottom);
    // Only pieces on the shown rows get a new Y. Pieces on other rows keep their old Y.
    const int32_t y0 = Rnd(textTop_);
    for (size_t i = 1; i < chatCells_.size(); ++i) {
        ChatCell& p = chatCells_[i];
        if (p.Row < top || p.Row > bottom) continue;
        const int32_t rowTop = y0 + (p.Row - top) * (RH + 2);
        // Text is centred in its row. A top strip ends where the next row begins, a lone emoticon
        // ends at the row's bottom, and middle and bottom strips start at the row's top.
        if (p.FaceIndex == 0) p.Y = rowTop + (RH - p.Height) / 2;
        else if (p.StripKind == 1) p.Y = rowTop + RH + 2 - p.SrcHeight;
        else if (p.StripKind == 4) p.Y = rowTop + RH - p.SrcHeight;
        else p.Y = rowTop;
    }
}

// ---- re-layout ------------------------------------------------------------------------------------------

// Mode 1 moved sideways by delta, 2 moved up or down, 3 width changed (every
// message is laid out again), 4 height changed.
void UI_clsTextBox::RelayoutChat(int16_t mode, int16_t delta) {
    PlaceBarAndTextArea(widthFrame_);
    UI_clsScrollBar& bar = ScrollBar();
    textTop_ = top_ + widthFrame_;
    textHeight_ = height_ - 2.0f * widthFrame_;
    bar.Top(Rnd(top_));
    // Each row takes its height plus 2 pixels, so the number of rows shown is the text height
    // divided by that.
    showRows_ = num::CInt(num::IntDiv(Rnd(textHeight_), rowHeight_ + 2));
    switch (mode) {
        case 1:
            // A sideways move only shifts X. Y and the rows do not change.
            for (size_t i = 1; i < chatCells_.size(); ++i) chatCells_[i].X += delta;
            break;
        case 2: SetRowWindow(2, true); break;
        case 3: {
            // Mode 3 rebuilds every piece. The messages beyond MaxLine go first, then each kept
            // message is added again under its own index, so AddMessage fills in its FirstCell and
            // LastCell in place.
            for (ChatCell& p : chatCells_) ReleaseChatTexture(p);
            chatCells_.assign(1, ChatCell{});
            const int32_t count = static_cast<int32_t>(chatMessages_.size()) - 1;
            const int32_t keep = std::max<int32_t>(MaxLine, 0);
            if (count > keep) chatMessages_.erase(chatMessages_.begin() + 1, chatMessages_.begin() + 1 + (count - keep));
            for (size_t m = 1; m < chatMessages_.size(); ++m) {
                ChatMessage& msg = chatMessages_[m];
                msg.FirstCell = msg.LastCell = 0;
                std::string textCopy = msg.Text;
                int32_t linkColor = msg.LinkColor;
                AddMessage(textCopy, msg.Color, msg.Channel, true, linkColor, static_cast<int16_t>(m), true);
            }
            break;
        }
        case 4:
            bar.Height(Rnd(height_));
            SetRowWindow(2, true);
            break;
        default: break;
    }
    // Max is taken from the row of the last piece in the vector, not from GreatestRow.
    const int32_t m = chatCells_.back().Row - showRows_ + 1;
    bar.Max(num::CInt(m < 1 ? 0 : m));
}

// ---- filter ------------------------------------------------------------------------------------------------

int32_t UI_clsTextBox::FilterShow(const std::vector<int16_t>& iChatChannel, int16_t bShowAllChat) {
    return textbox::ErrorNumberOf([&] {
        // Only a box of style 3 filters.
        if (style_ != 3) return;
        auto listed = [&](int16_t channel) {
            for (size_t k = 1; k < iChatChannel.size(); ++k) {
                const int16_t c = iChatChannel[k];
                // An entry above 49 matches that channel and every higher one. An entry below 50
                // matches itself and that channel plus 50: entry 3 matches channels 3 and 53, and
                // entry 60 matches 60 and up.
                if (c > 49 ? channel >= c : (channel == c || (channel == c + 50 && channel >= 50))) return true;
            }
            return false;
        };
        int32_t next = 0;
        for (size_t m = 1; m < chatMessages_.size(); ++m) {
            const ChatMessage& msg = chatMessages_[m];
            // -1 shows every message, 0 shows the listed channels, and any other value hides every
            // message.
            const bool shown = bShowAllChat == -1 || (bShowAllChat == 0 && listed(msg.Channel));
            if (msg.FirstCell <= 0) continue;
            // The rows of a shown message are packed from next, with a new row wherever the old
            // row changes. Old rows 7, 7, 8 with next 2 become 2, 2, 3, so a message hidden before
            // comes back with its line breaks.
            int32_t row = next, before = 0;
            for (int32_t i = msg.FirstCell; i <= msg.LastCell; ++i) {
                ChatCell& p = At(chatCells_, i);
                if (!shown) {
                    if (p.Row >= kLowestShownRow) p.Row = num::CInt(p.Row - kHiddenRowOffset);
                    continue;
                }
                if (i > msg.FirstCell && p.Row != before) ++row;
                before = p.Row;
                p.Row = num::CInt(row);
            }
            if (shown) next = row + 1;
        }
        UI_clsScrollBar& bar = ScrollBar();
        // next is one past the last shown row, so this is the same bound as the greatest row less
        // showRows_ plus 1.
        const int32_t m = next - showRows_;
        bar.Max(num::CInt(m < 1 ? 0 : m));
        // TypeRoll 2 jumps to the end. TypeRoll 1 only pulls a value that is now past Max back to
        // Max.
        if (TypeRoll == 2) bar.Value(bar.Max());
        else if (TypeRoll == 1 && bar.Value() > bar.Max()) bar.Value(bar.Max());
        SetRowWindow(2, true);
    });
}

// ---- other members ----------------------------------------------------------------------------------------

bool UI_clsTextBox::IsShowLast() {
    try {
        const int32_t maxRow = GreatestRow(), value = ScrollBar().Value();
        // Same test AddMessage uses to decide whether to follow the end.
        return value <= maxRow && maxRow <= value + showRows_ - 1;
    } catch (const RuntimeError&) {
        return false;
    }
}

int16_t UI_clsTextBox::GetSrollBarValue() {
    try {
        return ScrollBar().Value();
    } catch (const RuntimeError&) {
        return 0;
    }
}

int32_t UI_clsTextBox::ShowLast() {
    return textbox::ErrorNumberOf([&] {
        ScrollBar().Value(ScrollBar().Max());
        SetRowWindow(2, true);
    });
}

int16_t UI_clsTextBox::MaxRowTextBox3() const {
    try {
        return num::CInt(GreatestRow());
    } catch (const RuntimeError&) {
        return 0;
    }
}

int32_t UI_clsTextBox::Clear() {
    return textbox::ErrorNumberOf([&] {
        if (style_ != 3) return;
        // Both vectors keep slot 0 as a placeholder after clearing.
        chatMessages_.assign(1, ChatMessage{});
        for (ChatCell& p : chatCells_) ReleaseChatTexture(p);
        chatCells_.assign(1, ChatCell{});
        ScrollBar().Value(0);
    });
}

// The first link piece under the point on the rows the scroll bar shows; 0 for none.
int32_t UI_clsTextBox::ChatLinkAt(int32_t x, int32_t y) {
    // The window is taken from the bar's value. Y values are only current for rows that
    // SetRowWindow last placed.
    const int32_t value = ScrollBar().Value(), end = value + showRows_ - 1;
    for (size_t i = 1; i < chatCells_.size(); ++i) {
        const ChatCell& p = chatCells_[i];
        if (p.Row < value || p.Row > end || p.LinkKey.empty()) continue;
        if (p.X <= x && x <= p.X + p.Width && p.Y <= y && y <= p.Y + p.Height) return static_cast<int32_t>(i);
    }
    return 0;
}

bool UI_clsTextBox::IsMouseDownLink(int32_t x, int32_t y, bool bMouseDown) {
    try {
        if (style_ != 3 || !bMouseDown) return false;
        if (ChatLinkAt(x, y) > 0) return true;
        UI_clsScrollBar& bar = ScrollBar();
        // A press on the scroll bar counts as well.
        return bar.Left() <= x && x <= bar.Left() + bar.Width() && bar.Top() <= y && y <= bar.Top() + bar.Height();
    } catch (const RuntimeError&) {
        return false;
    }
}

// ---- typing a text ----------------------------------------------------------------------------------------

int32_t UI_clsTextBox::AppendText(const std::string& strText, bool& bSuperLink, const std::string& strSuperLink) {
    return textbox::ErrorNumberOf([&] {
        const std::u32string chars = text::ToChars(WithoutLineBreaks(strText));
        // The character count is passed with every character, and i == 0 marks the first one.
        const int16_t n = num::CInt(static_cast<double>(chars.size()));
        int32_t colour = 0;
        // bSuperLink is in/out: on return it says whether the link header was well formed, and the
        // header gives the colour.
        if (bSuperLink) {
            const LinkHeader h = ParseLinkHeader(strSuperLink, 0);
            colour = h.Color;
            bSuperLink = h.WellFormed;
        }
        // Focus is set even when the style then stops the typing.
        focused_ = true;
        if (style_ != 1 && style_ != 2) return;
        // The single-line and multi-line styles keep separate cursors.
        BreakLinkAt(style_ == 1 ? cursorPos_ : cursorPosMulti_, 1);
        for (size_t i = 0; i < chars.size(); ++i) {
            // The character's code as a key press delivers it: code page 936,
            // a double-byte character with its lead byte high.
            const std::string gbk = platform::Utf8ToGbk(text::FromChar(chars[i]));
            uint16_t code = 0;
            // At most two bytes are used, lead byte first: lead L and trail T give L*256+T, which
            // can be negative once stored as int16_t. A single-byte character gives its own byte.
            for (size_t b = 0; b < gbk.size() && b < 2; ++b) code = static_cast<uint16_t>((code << 8) | static_cast<uint8_t>(gbk[b]));
            const int16_t key = static_cast<int16_t>(code);
            if (style_ == 1) InputCharSingle(key, bSuperLink, i == 0, n, strSuperLink, colour, true);
            else InputCharMulti(key, bSuperLink, i == 0, n, strSuperLink, colour, true);
        }
    });
}

// ---- sent lines ----------------------------------------------------------------------------------------------

int32_t UI_clsTextBox::AddSelfSpeak(const std::string& strText) {
    return textbox::ErrorNumberOf([&] {
        if (style_ != 1) return;
        // n is the number of stored lines; slot 0 is not counted.
        const int32_t n = static_cast<int32_t>(speakHistory_.size()) - 1;
        if (n < NumberSpeak) {
            speakHistory_.push_back(strText);
            // After a push the new line is at n+1. Up and down both start on it, and speakIndex_
            // sits one line before.
            speakIndex_ = num::CInt(n);
            speakUpIndex_ = speakDownIndex_ = num::CInt(n + 1);
        } else {
            if (n >= 1) {
                // When full, the oldest line at slot 1 is dropped and the new one appended. For
                // example, with 3 of 3 stored, the new line lands at 3, speakIndex_ becomes 2, and
                // up and down become 3.
                speakHistory_.erase(speakHistory_.begin() + 1);
                speakHistory_.push_back(strText);
            } else {
                speakHistory_[0] = strText;
            }
            speakIndex_ = num::CInt(n - 1);
            speakUpIndex_ = speakDownIndex_ = num::CInt(n);
        }
    });
}

std::string UI_clsTextBox::CrossUpText() {
    try {
        const int16_t top = static_cast<int16_t>(speakHistory_.size() - 1);
        if (speakUpIndex_ < 1) return {};
        if (std::abs(speakIndex_ - speakUpIndex_) == 1) speakIndex_ = speakUpIndex_;
        else if (--speakIndex_ < 1) speakIndex_ = top;
        std::string out = At(speakHistory_, speakIndex_);
        // The next up press aims one line older, wrapping from 1 to the newest.
        speakUpIndex_ = static_cast<int16_t>(speakIndex_ - 1 < 1 ? top : speakIndex_ - 1);
        return out;
    } catch (const RuntimeError&) {
        return {};
    }
}

std::string UI_clsTextBox::CrossDownText() {
    try {
        const int16_t top = static_cast<int16_t>(speakHistory_.size() - 1);
        // The down index must name a stored line; otherwise nothing is returned.
        if (speakDownIndex_ > top || speakDownIndex_ < 1) return {};
        if (std::abs(speakIndex_ - speakDownIndex_) == 1) speakIndex_ = speakDownIndex_;
        else if (++speakIndex_ > top) speakIndex_ = 1;
        std::string out = At(speakHistory_, speakIndex_);
        speakDownIndex_ = static_cast<int16_t>(speakIndex_ + 1 > top ? 1 : speakIndex_ + 1);
        return out;
    } catch (const RuntimeError&) {
        return {};
    }
}
