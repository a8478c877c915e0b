// The tooltip's layout: the tip markup scanned into runs, runs measured,
// wrapped at the panel's width and rendered, and the panel sized from them.
//
// Sections: helpers | the scan | spans and links | measuring, cutting, rendering |
//           after the scan | entry point
#include <FreeImage.h>

#include <algorithm>
#include <string_view>

#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "platform/CodePage.h"
#include "ui/core/UI_clsFont.h"
#include "ui/core/UI_modFreeType.h"
#include "ui/richtext/MarkupText.h"
#include "ui/richtext/TipImageTable.h"
#include "ui/richtext/UI_clsLabel.h"
#include "ui/richtext/UI_clsToolTip.h"

namespace {

// ---- helpers ---------------------------------------------------------------------------------

constexpr std::string_view kModule = "UI_clsToolTip";
// Measures the height of a line that has no text of its own.
constexpr std::string_view kLineCell = "我";
// Measures the estimated width of one character when a line is cut.
constexpr std::string_view kCutCell = "赢";
constexpr int16_t kCentredStyle = 8;
// Positions are 16-bit: the scan cannot count further.
constexpr size_t kMaxTextChars = 32767;

using markup::Find;
using markup::Int16;
using markup::Int32;
using markup::Mid;
using markup::TagAt;

struct SpanTag {
    std::u32string_view open, close;
};
constexpr SpanTag kColourSpan{U"<c:", U"</c>"};
constexpr SpanTag kFontSpan{U"<f:", U"</f>"};
constexpr SpanTag kSizeSpan{U"<s:", U"</s>"};

// The number at the start of s (0 when there is none).
double Leading(const std::string& s) { return num::Val(s); }

// One step of a span: a failure (a conversion of a non-number, a negative
// length) is logged and the span goes on without it.
template <typename Fn>
void Step(Fn&& fn) {
    try {
        fn();
    } catch (const RuntimeError& e) {
        LogError(e, "ParseTipSpan", kModule);
    }
}

}  // namespace

class UI_clsToolTip::Layout {
public:
    explicit Layout(UI_clsToolTip& panel) : P(panel), runs(panel.runs_) {}

    // ---- entry point ----

    void Run(std::string& value) {
        value = text::Replace(text::Replace(text::Replace(value, "\r\n", ""), "\r", ""), "\n", "");
        if (value.empty()) return;

        runs.clear();
        runs.emplace_back();
        bg = P.HasBackground();
        penX = bg ? 8 : 4;
        penY = bg ? 12 : 4;
        P.height_ = Int32(int64_t{P.glyphHeight_} + 6);
        ResetStyle();
        P.lineCount_ = 0;
        P.LinkLabel().Width(0);
        P.LinkLabel().caption("");
        P.textKeys_.assign(1, std::string());
        P.pictureSpots_.assign(1, 0);

        s = text::ToChars(value);
        if (s.size() > kMaxTextChars) throw RuntimeError(kErrOverflow);
        Scan();
        Rest();
        Size();
        P.ComposeTipImage(true);
        P.BuildBackground(true);
    }

private:
    // ---- the scan ----

    void ResetStyle() {
        curColor = P.fontcolor;
        curFont = P.fontName_;
        curSize = P.fontSize_;
    }

    TipRun NewRun() const {
        TipRun r;
        r.Color = curColor;
        r.FontName = curFont;
        r.FontSize = curSize;
        return r;
    }

    int LastEnd() const { return runs.back().EndPos; }
    int32_t LineStartX() const { return bg ? 8 : 4; }

    void Scan() {
        const int n = static_cast<int>(s.size());
        for (int i = 1; i <= n; ++i) {
            if (TagAt(s, i, U"<n>")) {
                LineBreak(i);
                i += 2;
            } else if (TagAt(s, i, U"<t:")) {
                i = Tab(s, i);
            } else if (TagAt(s, i, kColourSpan.open)) {
                i = Span(i, kColourSpan);
            } else if (TagAt(s, i, kFontSpan.open)) {
                i = Span(i, kFontSpan);
            } else if (TagAt(s, i, kSizeSpan.open)) {
                i = Span(i, kSizeSpan);
            } else if (TagAt(s, i, U"<img:")) {
                i = Picture(i);
            }
        }
    }

    void LineBreak(int i) {
        TipRun r = NewRun();
        r.StartPos = Int16(int64_t{LastEnd()} + 1);
        r.EndPos = Int16(int64_t{i} + 2);
        r.Y = penY;
        r.X = penX;
        r.Text = Mid(s, r.StartPos, i - r.StartPos);
        runs.push_back(std::move(r));
        Measure();
        penX = LineStartX();
        // Below a picture the line advances by the picture's height.
        const TipRun& before = runs[runs.size() - 2];
        int64_t advance = 0;
        if (before.ImageIndex > 0) {
            advance = int64_t{before.TextHeight} + P.RowSpace;
        } else {
            if (lineHeight() == 0) lineHeight() = P.TextFont().Compute_Y(kLineCell, curFont, curSize, 0, 0, 0, 0);
            advance = int64_t{lineHeight()} + P.RowSpace;
        }
        penY = Int32(penY + advance);
        P.height_ = Int32(P.height_ + advance);
        P.lineCount_ = Int16(int64_t{P.lineCount_} + 1);
        if (runs.back().Text.empty()) lineHeight() = 0;
    }

    // "<t:xx>" at i of text (the whole text, or a span): the pen moves to xx
    // and an empty run marks the place. Returns where the scan stands. In a
    // span the mark's positions count from the span, so neither the span's
    // run nor the mark shows text.
    int Tab(const std::u32string& text, int i) {
        const int g = Find(text, U">", i + 3);
        if (g - i <= 4) return i;  // "<t:5>" and "<t:" without ">" are text
        penX = num::CLng(Leading(Mid(text, i + 3, g - i - 3)));
        TipRun r = NewRun();
        r.StartPos = Int16(int64_t{LastEnd()} + 1);
        r.EndPos = Int16(g);
        r.Y = penY;
        r.X = penX;
        runs.push_back(std::move(r));
        return g;
    }

    // A span at i; without its ">" or closing tag the opening is plain text.
    int Span(int i, const SpanTag& tag) {
        const int g = Find(s, U">", i + 3);
        const int t = g ? Find(s, tag.close, g + 1) : 0;
        if (!g || !t) return i;
        FinishTipRun(i);
        ParseTipSpan(i, t + 3);
        ResetStyle();
        return std::max(i, LastEnd());
    }

    // "<img:id,type,x,y>" at i; items that are missing count as 0.
    int Picture(int i) {
        const int c = Find(s, U">", i + 5);
        if (c < 1) return i;
        FinishTipRun(i);
        const std::vector<std::string> items = text::Split(Mid(s, i + 5, c - i - 5), ",");
        const auto item = [&](size_t k) { return k < items.size() ? Leading(items[k]) : 0.0; };
        TipRun r = NewRun();
        r.StartPos = Int16(int64_t{LastEnd()} + 1);
        r.EndPos = Int16(int64_t{LastEnd()} + (c - i) + 1);
        const int32_t j = FindTipImage(item(0), item(1));
        if (j > 0) {
            const TipImageInfo& e = TipImageTable[static_cast<size_t>(j)];
            const double x = item(2), y = item(3);
            r.ImageIndex = j;
            r.X = x > 0 ? num::CLng(x) : Int32(int64_t{penX} + 4);
            r.Y = y > 0 ? num::CLng(y) : penY;
            r.TextHeight = e.Height;
            if (x == 0 && y == 0) penX = Int32(int64_t{penX} + e.SpriteWidth);
        }
        runs.push_back(std::move(r));
        return c;
    }

    // The plain text between the last run and a tag at pos becomes a run.
    void FinishTipRun(int pos) {
        const int last = LastEnd();
        if (pos - last < 2) return;
        TipRun r = NewRun();
        r.StartPos = Int16(int64_t{last} + 1);
        r.EndPos = Int16(int64_t{pos} - 1);
        r.Text = Mid(s, last + 1, pos - last - 1);
        runs.push_back(std::move(r));
        Measure();
    }

    // ---- spans and links ----

    // The span from spanStart through its closing tag ending at spanEnd. Only
    // the text of the innermost opening tag met last shows, with every style
    // met before it.
    void ParseTipSpan(int spanStart, int spanEnd) {
        const std::u32string span = s.substr(static_cast<size_t>(spanStart - 1),
                                             static_cast<size_t>(spanEnd - spanStart + 1));
        const int len = static_cast<int>(span.size());
        runs.push_back(NewRun());
        for (int k = 1; k <= len; ++k) {
            if (TagAt(span, k, kColourSpan.open)) {
                const int g = Find(span, U">", k + 2);
                MarkContent(spanStart, span, g, kColourSpan.close);
                if (g > 0) {
                    const std::string arg = Mid(span, k + 3, g - k - 3);
                    k = g;
                    Step([&] {
                        int32_t colour = 0;
                        if (markup::ParseSpanColour(arg, colour)) curColor = colour;
                    });
                }
            } else if (TagAt(span, k, kFontSpan.open)) {
                if (const int b = Find(span, U">", k)) {
                    curFont = Mid(span, k + 3, b - k - 3);
                    MarkContent(spanStart, span, b, kFontSpan.close);
                }
            } else if (TagAt(span, k, kSizeSpan.open)) {
                if (const int b = Find(span, U">", k)) {
                    Step([&] { curSize = num::CInt(std::string_view(Mid(span, k + 3, b - k - 3))); });
                    MarkContent(spanStart, span, b, kSizeSpan.close);
                }
            } else if (TagAt(span, k, U"<t:")) {
                Step([&] { k = Tab(span, k); });
            }
        }

        const size_t l = runs.size() - 1;
        runs[l].Color = curColor;
        runs[l].FontName = curFont;
        runs[l].FontSize = curSize;
        Step([&] {
            runs[l].Text = Mid(span, runs[l].StartPos - spanStart + 1, runs[l].EndPos - runs[l].StartPos - 3);
        });
        Link(l);
        Step([&] { runs.back().EndPos = Int16(spanEnd); });
        ResetStyle();
    }

    // The last run's text: after the tag's ">" at span position g up to its closing tag.
    void MarkContent(int spanStart, const std::u32string& span, int g, std::u32string_view close) {
        Step([&] { runs.back().StartPos = Int16(int64_t{spanStart} + g); });
        Step([&] { runs.back().EndPos = Int16(int64_t{spanStart} + Find(span, close, g) + 2); });
    }

    // "<l:width>caption</l>" in run l: the text before it, a link mark at the
    // pen with the caption in the link label, then the text after it.
    void Link(size_t l) {
        const std::u32string content = text::ToChars(runs[l].Text);
        const int p = Find(content, U"<l:", 1);
        const int g = p ? Find(content, U">", p + 3) : 0;
        const int e = g ? Find(content, U"</l>", g + 1) : 0;
        if (!e) {
            Step([&] { Measure(); });
            return;
        }
        runs[l].Text = Mid(content, 1, p - 1);
        Step([&] { Measure(); });
        TipRun mark;
        mark.IsLink = true;
        mark.X = penX;
        Step([&] { mark.X = Int32(int64_t{penX} + 4); });
        runs.push_back(std::move(mark));
        const size_t k = runs.size() - 1;

        UI_clsLabel& label = P.LinkLabel();
        label.FontName(curFont);
        label.fontSize(curSize);
        label.IsRimFont = P.IsRimFont;
        label.IsPointFont = P.IsPointFont;
        label.RimColor = P.RimColor;
        const double w = Leading(Mid(content, p + 3, static_cast<int>(content.size())));
        if (w == 0) {
            label.Width(256);
        } else {
            label.Width(static_cast<float>(w));
            if (label.Width() > 1)
                label.Style(kCentredStyle);
            else
                label.Width(static_cast<float>(P.width_));
        }
        label.caption(Mid(content, g + 1, e - g - 1));
        Step([&] { penX = Int32(int64_t{penX} + num::CLng(label.Width())); });
        Step([&] {
            runs[k].Y = num::CLng((P.IsRimFont ? 2.0 : 0.0) + (lineHeight() - static_cast<double>(label.Height())) / 2 +
                                  penY);
        });
        if (e + 3 < static_cast<int>(content.size())) {
            TipRun after = NewRun();
            after.Text = Mid(content, e + 4, static_cast<int>(content.size()) - e - 3);
            runs.push_back(std::move(after));
            Step([&] { Measure(); });
        }
    }

    // ---- measuring, cutting, rendering ----

    int32_t& lineHeight() { return P.lineHeight_; }

    // Measures the last run at the pen; a run that does not fit in the
    // panel's width is cut into lines by estimated widths, each line ending
    // with the character that first passed the room.
    void Measure() {
        size_t r = runs.size() - 1;
        const int16_t savedEnd = runs[r].EndPos;
        runs[r].Y = penY;
        runs[r].X = penX;
        if (runs[r].Text.empty()) return;

        int32_t w = 0, h = 0;
        GetTextSize(runs[r].Text, curFont, curSize, w, h);
        if (h > 0 && (lineHeight() == 0 || h > lineHeight())) lineHeight() = h;
        if (int64_t{penX} + w < P.width_) {
            penX = Int32(int64_t{penX} + w);
            RenderTipRun(r);
            return;
        }

        const std::u32string chars = text::ToChars(runs[r].Text);
        const int len = static_cast<int>(chars.size());
        std::vector<bool> wide(chars.size());
        for (size_t k = 0; k < chars.size(); ++k) wide[k] = platform::GbkByteLength(text::FromChar(chars[k])) == 2;
        const int16_t gw = P.TextFont().Compute_X(kCutCell, curFont, curSize, 0, 0, 0, 0);
        int16_t nextX = Int16(penX);
        int start = 1;
        bool wrapped = false;
        for (int pass = 1; pass <= len; ++pass) {
            int cut = 0;
            int16_t width = 0;
            CutTipText(start, wide, gw, static_cast<double>(P.width_) - penX + 4, cut, width);
            nextX = Int16(int64_t{penX} + width);
            if (cut <= 0) break;
            wrapped = true;
            nextX = 4;
            TipRun& R = runs[r];
            R.StartPos = Int16(int64_t{runs[r - 1].EndPos} + 1);
            R.EndPos = Int16(int64_t{R.StartPos} + cut - start);
            R.Color = curColor;
            R.FontName = curFont;
            R.FontSize = curSize;
            R.Text = text::FromChars(std::u32string_view(chars).substr(static_cast<size_t>(start - 1),
                                                                       static_cast<size_t>(cut - start + 1)));
            R.Y = penY;
            R.X = penX;
            penX = LineStartX();
            penY = Int32(int64_t{penY} + h + P.RowSpace);
            P.height_ = Int32(int64_t{P.height_} + h + P.RowSpace);
            runs.emplace_back();
            RenderTipRun(r);
            P.lineCount_ = Int16(int64_t{P.lineCount_} + 1);
            start = cut + 1;
            r = runs.size() - 1;
        }
        if (nextX > 4) {
            TipRun& R = runs[r];
            R.Text = start <= len ? text::FromChars(std::u32string_view(chars).substr(static_cast<size_t>(start - 1)))
                                  : std::string();
            R.Color = curColor;
            R.FontName = curFont;
            R.FontSize = curSize;
            R.StartPos = Int16(int64_t{runs[r - 1].EndPos} + 1);
            R.EndPos = savedEnd;
            R.Y = penY;
            R.X = penX;
            penX = nextX;
            RenderTipRun(r);
        } else if (wrapped) {
            runs.pop_back();
            runs.back().EndPos = savedEnd;
        } else {
            RenderTipRun(r);
        }
    }

    // Where the characters from start stop fitting in room: a double-byte
    // character counts gw + 1, any other gw / 2 + 0.5. cut is the first
    // character past the room, or 0 with width the estimate of the whole rest.
    static void CutTipText(int start, const std::vector<bool>& wide, int16_t gw, double room, int& cut,
                           int16_t& width) {
        double total = 0;
        for (int k = start; k <= static_cast<int>(wide.size()); ++k) {
            total += wide[static_cast<size_t>(k - 1)] ? gw + 1.0 : gw / 2.0 + 0.5;
            if (room < total) {
                cut = k;
                width = 0;
                return;
            }
        }
        cut = 0;
        width = num::CInt(total);
    }

    void RenderTipRun(size_t r) {
        TipRun& R = runs[r];
        R.Bitmap = TextToDibEx(R.Text, R.FontName, R.FontSize, R.Color, R.TextWidth, R.TextHeight, R.BaseOffset,
                               false, P.IsRimFont, P.IsPointFont, P.RimColor);
    }

    // ---- after the scan ----

    // Text after the last tag becomes the last run; a text without any tag
    // is one run of the panel's stored text.
    void Rest() {
        const int n = static_cast<int>(s.size());
        const int last = LastEnd();
        if (n + 1 - last > 1) {
            if (runs.size() == 1) {
                TipRun& r0 = runs[0];
                r0.Color = curColor;
                r0.FontName = curFont;
                r0.FontSize = curSize;
                r0.Text = P.text_;
                r0.Y = penY;
                r0.X = penX;
            } else {
                TipRun r = NewRun();
                r.StartPos = Int16(int64_t{last} + 1);
                r.EndPos = Int16(int64_t{n} + 4);
                r.Text = Mid(s, last + 1, n - last);
                runs.push_back(std::move(r));
                Measure();
            }
        } else if (runs.back().ImageIndex > 0) {
            P.height_ = Int32(int64_t{P.height_} + runs.back().TextHeight);
        }
    }

    // The panel's size. With line breaks Width stays the wrap width; a
    // single line is as wide as its runs.
    void Size() {
        UI_clsFont& font = P.TextFont();
        if (P.lineCount_ != 0) {
            if (!P.tipTextureMode_) P.height_ = Int32(int64_t{P.height_} + lineHeight() + 2);
            P.height_ = Int32(int64_t{P.height_} + 2);
            P.width_ = Int32(int64_t{P.width_} + 4 + (bg ? 10 : 0));
        } else if (runs.size() == 1) {
            TipRun& r0 = runs[0];
            r0 = TipRun{};
            r0.Text = P.text_;
            r0.FontSize = P.fontSize_;
            r0.FontName = P.fontName_;
            r0.Color = P.fontcolor;
            P.width_ = Int32(int64_t{font.Compute_X(P.text_, P.fontName_, P.fontSize_, 0, 0, 0, 0)} + 8 + (bg ? 20 : 0));
            P.height_ = Int32(int64_t{font.Compute_Y(P.text_, P.fontName_, P.fontSize_, 0, 0, 0, 0)} + 8);
            if (P.tipTextureMode_) {
                // Composed into the tip texture, centred in the final panel
                // (which grows by 16 rows when composed).
                RenderTipRun(0);
                if (bg) P.width_ = std::max(P.width_, static_cast<int32_t>(FreeImage_GetWidth(P.backBitmap_)));
                r0.X = (P.width_ - r0.TextWidth) / 2 - 4;
                r0.Y = (P.height_ - r0.TextHeight) / 2 + 8;
            }
        } else {
            int64_t w = 4, h = 4;
            for (const TipRun& r : runs) {
                w += font.Compute_X(r.Text, r.FontName, r.FontSize, 0, 0, 0, 0);
                const int16_t th = font.Compute_Y(r.Text, r.FontName, r.FontSize, 0, 0, 0, 0);
                if (h < th) h += th;
            }
            P.height_ = Int32(h + 4);
            P.width_ = Int32(w + 8 + (bg ? 8 : 0));
        }
    }

    UI_clsToolTip& P;
    std::vector<TipRun>& runs;
    std::u32string s;
    bool bg = false;
    int32_t penX = 0, penY = 0;
    int32_t curColor = 0;
    std::string curFont;
    int16_t curSize = 0;
};

void UI_clsToolTip::ParseTipText(std::string& value) { Layout(*this).Run(value); }
