// Sections: measuring | look-ahead | placing | cutting text | entry
//
// Lines are filled left to right. A line's height is foreseen when the line
// starts (first-line scan, or a look-ahead after a break, a wrapped text piece
// or a wrapped picture); a segment sits on the line's bottom, and a taller
// segment nobody foresaw reaches up over the line above.
#include "ui/richtext/CmdSegmentLayout.h"

#include <algorithm>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/Text.h"

// ---- measuring ------------------------------------------------------------------------------

void MeasureCmdSegments(CmdSegmentList& segments, bool rim) {
    for (size_t i = 1; i < segments.size(); ++i) {
        CmdSegment& s = segments[i];
        if (s.Kind == kCmdText || s.Kind == kCmdTitle || s.Kind == kCmdSpacer) {
            int32_t width = 0, height = 0;
            WrapText(s.Text, s.FontName, s.FontSize, s.Color, s.Chars, width, height, false, false,
                     !s.LinkData.empty(), rim);
            s.Height = height;
            if (s.Kind != kCmdSpacer) {
                s.Width = width;
            } else if (s.Width != 0) {
                s.Flags |= kCmdFlagGivenWidth;
            } else {
                s.Width = width;
                s.Flags &= static_cast<uint8_t>(~kCmdFlagGivenWidth);
            }
        } else {
            s.Width = std::max(s.Width, 0);
            s.Height = std::max(s.Height, 0);
        }
    }
}

namespace {

int32_t Fit16(int64_t v) {
    if (v < INT16_MIN || v > INT16_MAX) throw RuntimeError(kErrOverflow);
    return static_cast<int32_t>(v);
}

bool Boxed(const CmdSegment& s) { return s.Kind == kCmdPicture || s.Kind == kCmdSpacer; }
bool Sized(const CmdSegment& s) { return s.Kind == kCmdText || Boxed(s); }

enum class AheadFrom { Break, TextPiece, Picture };

class Layout {
public:
    Layout(CmdSegmentList& segments, int16_t left, int16_t top, int16_t textWidth, int16_t gapRow)
        : src_(segments), left_(left), right_(Fit16(int64_t{left} + textWidth)), textWidth_(textWidth),
          gap_(gapRow), penX_(left), lineTop_(top) {}

    int32_t Run();

private:
    // A link run other than the list's first raises a height only so far.
    bool LinkRule(size_t j) const { return !src_[j].LinkData.empty() && j != 1; }
    void FirstLineHeight();
    void LookAhead(AheadFrom from, size_t after, int64_t x);
    void NewLine(int32_t height) {
        penX_ = left_;
        lineTop_ = Fit16(int64_t{lineTop_} + h_ + gap_);
        h_ = height;
    }
    void Place(CmdSegment seg, int64_t l, int64_t t, int64_t r, int64_t b);
    void PlaceBoxOnNewLine(size_t j);
    void CutText(size_t j);

    CmdSegmentList& src_;
    CmdSegmentList out_ = CmdSegmentList(1);
    int32_t left_, right_, textWidth_, gap_;
    int32_t penX_, lineTop_, h_ = 0;
    int32_t breaks_ = 2;
    int32_t maxBottom_ = 0;
};

// ---- look-ahead ------------------------------------------------------------------------------

// Height of the first line: segments up to the first break or the right edge.
void Layout::FirstLineHeight() {
    int64_t x = left_;
    for (size_t s = 1; s < src_.size(); ++s) {
        const CmdSegment& seg = src_[s];
        if (seg.Kind == kCmdTitle) continue;
        if (x > right_ || (seg.IsBreak() && s != 1)) break;
        const int32_t cand = Sized(seg) || seg.Kind == kCmdBreak ? seg.Height : 0;
        if (cand > h_ && (seg.LinkData.empty() || s == 1 || h_ == 0)) h_ = cand;
        x += seg.Width;
        if (x > right_ + 2) break;
    }
}

// Raises the current line's height by the segments that will share the line.
void Layout::LookAhead(AheadFrom from, size_t after, int64_t x) {
    for (size_t s = after + 1; s < src_.size(); ++s) {
        const CmdSegment& seg = src_[s];
        if (seg.IsBreak()) return;
        if (seg.Kind == kCmdText) {
            const int32_t first = seg.Chars.size() > 1 ? seg.Chars[1].CellWidth : 0;
            if (x + first > right_ || x > right_) return;
            const bool link = LinkRule(s);
            int32_t cand = 0;
            int64_t sum = 0;
            for (size_t c = 1; c < seg.Chars.size(); ++c) {
                const bool counts = from == AheadFrom::Picture || !link || (from == AheadFrom::Break && cand == 0);
                if (counts) cand = std::max(cand, seg.Chars[c].CellHeight);
                sum += seg.Chars[c].CellWidth;
            }
            h_ = std::max(h_, cand);
            x += sum;
            if (from == AheadFrom::Break && x >= right_) return;
        } else if (Boxed(seg)) {
            if (x + seg.Width > right_) return;
            if (from != AheadFrom::Picture && x >= right_) return;
            h_ = std::max(h_, seg.Height);
            x += seg.Width;
            if (from != AheadFrom::Picture && x >= right_) return;
        }
    }
}

// ---- placing ----------------------------------------------------------------------------------

void Layout::Place(CmdSegment seg, int64_t l, int64_t t, int64_t r, int64_t b) {
    seg.Left = Fit16(l);
    seg.Top = Fit16(t);
    seg.Right = Fit16(r);
    seg.Bottom = Fit16(b);
    maxBottom_ = std::max(maxBottom_, seg.Bottom);
    out_.push_back(std::move(seg));
}

// A picture or spacer that does not fit starts a line of its own.
void Layout::PlaceBoxOnNewLine(size_t j) {
    const CmdSegment& seg = src_[j];
    NewLine(seg.Height >= 1 ? seg.Height : 0);
    LookAhead(AheadFrom::Picture, j, int64_t{left_} + seg.Width);
    const int64_t top = int64_t{lineTop_} + h_ - seg.Height;
    Place(seg, left_, top, int64_t{left_} + seg.Width, top + seg.Height);
    penX_ = Fit16(int64_t{left_} + seg.Width);
}

// ---- cutting text -------------------------------------------------------------------------

// Cuts a text run that does not fit into one piece per line. A character
// wider than the whole line is placed alone at the start of a line, so the
// cutting always moves on.
void Layout::CutText(size_t j) {
    // The pieces copy the run without its cells, which they take in parts.
    const std::vector<TextCell> cells = std::move(src_[j].Chars);
    const CmdSegment shell = src_[j];
    const std::u32string chars = text::ToChars(shell.Text);
    const int last = static_cast<int>(cells.size()) - 1;
    std::vector<int64_t> prefix(static_cast<size_t>(std::max(last, 0)) + 1, 0);  // widths of 1..k
    for (int k = 1; k <= last; ++k) prefix[k] = prefix[k - 1] + cells[k].CellWidth;
    auto sum = [&](int a, int b) { return b < a ? int64_t{0} : prefix[b] - prefix[a - 1]; };
    const bool link = LinkRule(j);
    auto height = [&](int a, int b) {
        int32_t p = 0;
        for (int k = a; k <= b; ++k)
            if (!link || p == 0) p = std::max(p, cells[k].CellHeight);
        return p;
    };
    const int32_t f = height(1, last);

    int64_t x = penX_;
    bool wrapped = true;
    for (int H = 1; H <= last;) {
        int E = last;
        if (x + sum(H, last) > right_) {
            // Line ends take no room.
            int64_t used = 0;
            E = H - 1;
            while (E < last) {
                const char32_t c = E < static_cast<int>(chars.size()) ? chars[E] : 0;
                const int64_t w = c == U'\r' || c == U'\n' ? 0 : cells[E + 1].CellWidth;
                if (used + w > right_ - x) break;
                used += w;
                ++E;
            }
            if (E < H && x == left_) E = H;
            wrapped = true;
        }
        const int64_t pieceWidth = sum(H, E);
        if (E >= H) {
            CmdSegment piece = shell;
            const size_t from = std::min(static_cast<size_t>(H - 1), chars.size());
            piece.Text = text::FromChars(std::u32string_view(chars).substr(from, static_cast<size_t>(E - H + 1)));
            piece.Chars.reserve(static_cast<size_t>(E - H + 2));
            piece.Chars.emplace_back();
            piece.Chars.insert(piece.Chars.end(), cells.begin() + H, cells.begin() + E + 1);
            const int32_t p = height(H, E);
            const int64_t top = int64_t{lineTop_} + h_ - p;
            Place(std::move(piece), x, top, wrapped ? right_ : x + pieceWidth, top + p);
        }
        x += pieceWidth;
        const int64_t rest = sum(H, last);
        if (wrapped && !(H == 1 && E == last)) {
            NewLine(f);
            x = left_;
            wrapped = false;
        }
        if (rest < textWidth_) LookAhead(AheadFrom::TextPiece, j, x + rest);
        H = E + 1;
    }
    penX_ = Fit16(x);
}

// ---- entry ------------------------------------------------------------------------------------

int32_t Layout::Run() {
    FirstLineHeight();
    for (size_t j = 1; j < src_.size(); ++j) {
        const CmdSegment& seg = src_[j];
        if (seg.IsBreak()) {
            if (++breaks_ >= 2) h_ = 16;
            Place(seg, left_, lineTop_, right_, int64_t{lineTop_} + h_);
            NewLine(0);
            LookAhead(AheadFrom::Break, j, penX_);
            continue;
        }
        const int32_t w = Sized(seg) ? seg.Width : 0;
        const int32_t g = Sized(seg) ? seg.Height : 0;
        if (int64_t{penX_} + w <= right_) {
            const int64_t top = int64_t{lineTop_} + h_ - g;
            Place(seg, penX_, top, int64_t{penX_} + w, top + g);
            penX_ = Fit16(int64_t{penX_} + w);
        } else if (penX_ > right_) {
            // no room left on this line: dropped
        } else if (seg.Kind == kCmdText) {
            CutText(j);
        } else if (Boxed(seg)) {
            PlaceBoxOnNewLine(j);
        }
        breaks_ = 0;
    }
    src_ = std::move(out_);
    return maxBottom_;
}

}  // namespace

int32_t LayoutCmdSegments(CmdSegmentList& segments, int16_t left, int16_t top, int16_t textWidth, int16_t gapRow) {
    return Layout(segments, left, top, textWidth, gapRow).Run();
}
