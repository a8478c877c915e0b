// Sections: the layout: scan, spans, runs, cutting, finishing |
//           UI_clsLabel: state and input | how it looks | how it is built | debug lines
#include "ui/richtext/UI_clsLabel.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "platform/CodePage.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modFuns.h"
#include "ui/core/UI_modResTables.h"
#include "ui/richtext/MarkupText.h"

namespace {

constexpr std::string_view kModule = "UI_clsLabel";
// The character whose height is a line's height.
constexpr std::string_view kLineCell = "我";
constexpr int16_t kStyleCentred = 8;
constexpr int32_t kOpaqueWhite = D3DColorARGB(255, 255, 255, 255);
// Caption positions are 16-bit: the scan cannot count this far.
constexpr size_t kMaxCaptionChars = 32767;

using markup::Find;
using markup::Int16;
using markup::Int32;
using markup::InvalidCall;
using markup::Mid;
using markup::ParseSpanColour;
using markup::TagAt;

// Copies cells first through last into a new list that keeps an empty entry at index 0, so the
// result stays 1-based like the source. A range past the end is clamped, and first greater than
// last yields just that entry.
std::vector<TextCell> Slice(const std::vector<TextCell>& cells, size_t first, size_t last) {
    std::vector<TextCell> out(1);
    for (size_t k = first; k <= last && k < cells.size(); ++k) out.push_back(cells[k]);
    return out;
}

}  // namespace

// ---- the layout: scan, spans, runs, cutting, finishing ----------------------------------------

class UI_clsLabel::Layout {
public:
    // Works directly on the label's fields and its runs_. Relayout builds a fresh Layout for each
    // pass, so pen and attribute state never carry over between passes.
    explicit Layout(UI_clsLabel& label) : L(label), runs(label.runs_) {}

    // The order matters: runs_ and imageSpots_ go back to their single index-0 entry, the height
    // starts at one line cell, and attributes reset before anything is measured. An empty caption
    // stops here with only that entry left.
    void Run() {
        L.caption_ = text::Replace(text::Replace(text::Replace(L.caption_, "\r\n", ""), "\r", ""), "\n", "");
        L.ReleaseRuns();
        L.imageSpots_.assign(1, 0);
        L.height_ = static_cast<float>(GetTextHeight(kLineCell, L.fontName_, L.fontSize_));
        ResetAttributes();
        L.iLineNum_ = 0;
        if (L.caption_.empty()) return;

        cap = text::ToChars(L.caption_);
        // The throw reaches Relayout's catch, which leaves the label with no runs beyond index 0.
        if (cap.size() >= kMaxCaptionChars) throw RuntimeError(kErrOverflow);
        // Scan cuts the caption into runs, Rest adds the text after the last tag, and Finish sets
        // the final height and centring and collects the pictures.
        Scan();
        Rest();
        Finish();
    }

private:
    // Each opening prefix is three characters long. Span and ParseSpan rely on this when they read
    // the argument at i + 3 and j + 3.
    struct SpanTag {
        std::u32string_view open, close;
    };
    static constexpr SpanTag kColourSpan{U"<c:", U"</c>"};
    static constexpr SpanTag kFontSpan{U"<f:", U"</f>"};
    static constexpr SpanTag kSizeSpan{U"<s:", U"</s>"};

    // Called after every span, so a span's colour, font or size never leaks into the text that
    // follows it.
    void ResetAttributes() {
        curColor = L.color_;
        curFont = L.fontName_;
        curSize = L.fontSize_;
    }

    // A new run with the current attributes on the current line.
    LabelRun NewRun() const {
        LabelRun r;
        r.Color = curColor;
        r.FontName = curFont;
        r.FontSize = curSize;
        r.LineIndex = L.iLineNum_;
        return r;
    }

    void NextLine() { L.iLineNum_ = Int16(int64_t{L.iLineNum_} + 1); }

    // -- the top-level scan --

    void Scan() {
        // Positions are 1-based, as are Mid, Find and TagAt. Plain characters are only stepped
        // over; FlushText or Rest later collects them as a run between tags.
        const int n = static_cast<int>(cap.size());
        int i = 1;
        while (i <= n) {
            if (TagAt(cap, i, U"<n>")) {
                LineBreak(i);
                i += 3;
            } else if (int next = 0; (next = Span(i, kColourSpan)) || (next = Span(i, kFontSpan)) ||
                                     (next = Span(i, kSizeSpan)) || (next = Picture(i))) {
                // The max guarantees the scan always moves forward, even when a handler reports a
                // position at or before i.
                i = std::max(i + 1, next);
            } else {
                ++i;
            }
        }
    }

    // For "ab<n>cd", i is 3 and the last EndPos is 0, so the run is StartPos 1, EndPos 5 (the
    // ">"), Text "ab". The break run is pushed even when its text is empty.
    void LineBreak(int i) {
        LabelRun r = NewRun();
        r.StartPos = Int16(int64_t{runs.back().EndPos} + 1);
        r.EndPos = Int16(int64_t{i} + 2);
        r.Text = Mid(cap, r.StartPos, i - r.StartPos);
        runs.push_back(std::move(r));
        BuildLabelTexture();
        penX = 0;
        // No advance below a picture; otherwise the height of the run before.
        const LabelRun* before = runs.size() >= 2 ? &runs[runs.size() - 2] : nullptr;
        // The run looked at is the one before the newest one, after BuildLabelTexture may have cut
        // or popped runs. A run with no font size, such as the entry at 0, falls back to the
        // label's size.
        if (!(before && before->ImageIndex > 0)) {
            const int16_t size = before && before->FontSize > 0 ? before->FontSize : L.fontSize_;
            const int64_t advance = int64_t{GetTextHeight(kLineCell, curFont, size)} + L.RowSpace;
            L.height_ += static_cast<float>(advance);
            penY = Int32(penY + advance);
        }
        NextLine();
    }

    // A span opening at i; returns where the scan goes on, 0 when there is none.
    int Span(int i, const SpanTag& tag) {
        if (!TagAt(cap, i, tag.open)) return 0;
        const int g = Find(cap, U">", i + 3);
        const int c = g ? Find(cap, tag.close, g + 1) : 0;
        if (!g || !c) return 0;
        FlushText(i);
        ParseSpan(i, c + 3);
        ResetAttributes();
        // ParseSpan left the last run's EndPos at the close's ">", so the scan resumes just after
        // the span.
        return runs.back().EndPos + 1;
    }

    // "<img:N>" at i; returns where the scan goes on, 0 when there is none.
    int Picture(int i) {
        if (!TagAt(cap, i, U"<img:")) return 0;
        const int g = Find(cap, U">", i + 5);
        if (!g) return 0;
        FlushText(i);
        // The number between "<img:" and ">" is read with Val and CLng and then used as a
        // ResTextures index.
        const int32_t index = num::CLng(num::Val(Mid(cap, i + 5, g - i - 5)));
        LoadImageEntry(index);
        const TextureInfo& picture = At(ResTextures, index);
        const int32_t beforeHeight = runs.back().Height;
        LabelRun r = NewRun();
        r.StartPos = Int16(i);
        r.EndPos = Int16(g);
        r.ImageIndex = index;
        r.Width = picture.Width;
        r.Height = picture.Height;
        r.X = Int32(int64_t{penX} + 1);
        // Centred against the height of the run before it. For example, a before-height of 16 and
        // a picture of 24 give Y = penY - 4.
        r.Y = Int32(penY + int64_t{num::CLng((static_cast<double>(beforeHeight) - picture.Height) / 2)});
        // One pixel of space on each side of the picture: X starts at penX + 1 and the pen moves
        // on by width + 2.
        penX = Int32(int64_t{penX} + picture.Width + 2);
        runs.push_back(std::move(r));
        return g + 1;
    }

    // The characters between the last run and a tag at pos become a run.
    void FlushText(int pos) {
        // With last = 5, pos 6 adds nothing, while pos 9 makes a run from 6 to 8 with Text
        // Mid(cap, 6, 3).
        const int last = runs.back().EndPos;
        if (pos < last + 2) return;
        LabelRun r = NewRun();
        r.StartPos = Int16(int64_t{last} + 1);
        r.EndPos = Int16(int64_t{pos} - 1);
        r.Text = Mid(cap, r.StartPos, pos - r.StartPos);
        runs.push_back(std::move(r));
        BuildLabelTexture();
    }

    // -- one span: the caption from pos through its closing tag at spanEnd --

    void ParseSpan(int pos, int spanEnd) {
        // The span is copied with 1-based positions of its own. Span position k is caption
        // position pos + k - 1.
        const std::u32string span = cap.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(spanEnd - pos + 1));
        const int endPos = spanEnd;
        runs.push_back(NewRun());
        const size_t r = runs.size() - 1;
        const int len = static_cast<int>(span.size());
        int j = 1;
        while (j <= len) {
            if (TagAt(span, j, kColourSpan.open)) {
                const int g = Find(span, U">", j + 2);
                // A colour tag without ">" inside the span goes to InvalidCall.
                if (!g) InvalidCall();
                MarkContent(r, pos, span, g, kColourSpan.close);
                int32_t colour = 0;
                // A colour that ParseSpanColour rejects leaves the current colour unchanged.
                if (ParseSpanColour(Mid(span, j + 3, g - j - 3), colour)) curColor = colour;
                j = g + 1;
                continue;
            }
            if (TagAt(span, j, kFontSpan.open)) {
                if (const int g = Find(span, U">", j)) {
                    // The font name is everything between "<f:" and ">".
                    curFont = Mid(span, j + 3, g - j - 3);
                    MarkContent(r, pos, span, g, kFontSpan.close);
                }
            } else if (TagAt(span, j, kSizeSpan.open)) {
                if (const int g = Find(span, U">", j)) {
                    curSize = num::CInt(Mid(span, j + 3, g - j - 3));
                    MarkContent(r, pos, span, g, kSizeSpan.close);
                }
            }
            ++j;
        }

        LabelRun& R = runs[r];
        R.Color = curColor;
        R.FontName = curFont;
        R.FontSize = curSize;
        R.LineIndex = L.iLineNum_;
        // The content ends before the "<" of the closing tag whose ">" is EndPos;
        // a tag never closed inside the span gives a negative length.
        R.Text = Mid(cap, R.StartPos, R.EndPos - 3 - R.StartPos);
        // SplitLink may push more runs. That is why the span end is written to the newest run
        // afterwards, so Span resumes after the whole span.
        SplitLink(r);
        runs.back().EndPos = Int16(endPos);
        ResetAttributes();
    }

    // The run's content: after the tag's ">" at span position g up to its closing tag.
    void MarkContent(size_t r, int pos, const std::u32string& span, int g, std::u32string_view close) {
        // pos + g is the caption position just after ">", since span position g maps to caption
        // position pos + g - 1.
        runs[r].StartPos = Int16(int64_t{pos} + g);
        // This is the caption position of the close's ">". A close that is missing makes Find
        // return 0, which gives pos + 2.
        runs[r].EndPos = Int16(int64_t{pos} + Find(span, close, g) + 2);
    }

    // "<l:arg>text</l>" in the span's run: the text before it, an empty link
    // mark at the pen, and the text after it.
    void SplitLink(size_t r) {
        // Only the first "<l:...>...</l>" in the content is split out. Any later one stays inside
        // the text of the run after it.
        const std::u32string content = text::ToChars(runs[r].Text);
        const int l = Find(content, U"<l:", 1);
        const int g = l ? Find(content, U">", l + 3) : 0;
        const int e = g ? Find(content, U"</l>", g + 1) : 0;
        if (!e) {
            BuildLabelTexture();
            return;
        }
        // StartPos is copied first because BuildLabelTexture can push runs and move the vector.
        // Content position k maps to caption position start + k - 1.
        const int16_t start = runs[r].StartPos;
        runs[r].Text = Mid(content, 1, l - 1);
        BuildLabelTexture();
        // The mark has no text, texture or width. It only records the pen and the caption range
        // from "<l:" through the ">" of "</l>".
        LabelRun link = NewRun();
        link.IsLink = true;
        link.X = penX;
        link.Y = penY;
        link.StartPos = Int16(int64_t{start} + l - 1);
        link.EndPos = Int16(int64_t{start} + e + 2);
        runs.push_back(std::move(link));
        // e + 4 is the first character after "</l>". Nothing follows the link when that position
        // is past the content.
        if (e + 4 <= static_cast<int>(content.size())) {
            LabelRun after = NewRun();
            after.Text = Mid(content, e + 4, static_cast<int>(content.size()) - e - 3);
            after.StartPos = Int16(int64_t{start} + e + 3);
            runs.push_back(std::move(after));
            BuildLabelTexture();
        }
    }

    // -- after the scan --

    void Rest() {
        const int n = static_cast<int>(cap.size());
        const int last = runs.back().EndPos;
        // When trailing text exists but no run beyond index 0 does and no line was broken, the
        // caption has no markup. Finish's SingleRun then lays it out.
        if (last >= n) return;
        if (runs.size() > 1) {
            LabelRun r = NewRun();
            r.StartPos = Int16(int64_t{last} + 1);
            r.EndPos = Int16(n);
            r.Text = Mid(cap, r.StartPos, n - last);
            runs.push_back(std::move(r));
            BuildLabelTexture();
        } else if (L.iLineNum_ > 0) {
            // Only empty markup runs: the whole caption, markup and all, at the pen.
            SetWholeCaption(runs[0]);
            RenderRun(0);
        }
        // One line and no markup run: the finishing pass lays out the single run.
    }

    // Takes the caption as it stands, tags included, with the label's own attributes.
    void SetWholeCaption(LabelRun& r) const {
        r.Text = L.caption_;
        r.Color = L.color_;
        r.FontName = L.fontName_;
        r.FontSize = L.fontSize_;
    }

    // -- measuring, cutting and rendering the newest run --

    void RenderRun(size_t r) {
        LabelRun& R = runs[r];
        int32_t w = R.Width, h = R.Height;
        // w and h go in as the run's current size and come back as the texture's size.
        TexturePtr texture = TextToTexture(R.Text, R.FontName, R.FontSize, R.Color, w, h, false, false, false,
                                           L.IsRimFont, L.IsPointFont);
        R.Texture = std::move(texture);
        R.Width = w;
        R.Height = h;
        // Centres vertically against the line cell of the current font and size, not the run's
        // own.
        R.Y = Int32(penY + (int64_t{GetTextHeight(kLineCell, curFont, curSize)} - R.Height) / 2);
        R.X = penX;
    }

    void BuildLabelTexture() {
        size_t r = runs.size() - 1;
        const int16_t e = runs[r].EndPos;
        int32_t w = 0, h = 0;
        WrapText(runs[r].Text, curFont, curSize, curColor, runs[r].Chars, w, h, false, false, false, L.IsRimFont,
                 L.IsPointFont);
        // A width of 0 (after Create) or 1 (the setter's minimum) counts as unset. The first
        // measured run then becomes the label's width, so it always fits.
        if (L.width_ == 0 || L.width_ == 1) L.width_ = static_cast<float>(w);
        // The run fits only when it ends strictly before the width. Otherwise the loop below cuts
        // it character by character.
        if (static_cast<double>(L.width_) > static_cast<double>(penX) + w) {
            RenderRun(r);
            penX = Int32(int64_t{penX} + runs[r].Width);
            return;
        }

        // Cut into lines: a line is full once its pen passes Width by more than
        // its code-page bytes; the character that fills it stays on it.
        const std::u32string chars = text::ToChars(runs[r].Text);
        // e is saved because the loop reuses this run for the first line and pushes new runs for
        // the later ones. The last piece gets e back.
        const std::vector<TextCell> cells = std::move(runs[r].Chars);
        std::string line;
        int32_t lineBytes = 0;
        int16_t p = Int16(penX);
        size_t first = 1;
        for (size_t j = 1; j <= chars.size(); ++j) {
            const std::string c = text::FromChar(chars[j - 1]);
            line += c;
            lineBytes += platform::GbkByteLength(c);
            p = Int16(int64_t{p} + At(cells, static_cast<long long>(j)).CellWidth);
            // For example, with width 100, five one-byte characters reaching pen 106 give 106 >=
            // 105, so the fifth character ends the line.
            if (static_cast<double>(p) < static_cast<double>(L.width_) + lineBytes) continue;

            LabelRun& R = runs[r];
            R.Text = line;
            R.LineIndex = L.iLineNum_;
            R.Chars = Slice(cells, first, j);
            RenderRun(r);
            penX = 0;
            const int32_t lineHeight = GetTextHeight(line, curFont, curSize);
            // The pen moves down by the line's own measured height plus RowSpace, but height_
            // grows by the line height alone.
            penY = Int32(int64_t{penY} + lineHeight + L.RowSpace);
            L.height_ += static_cast<float>(lineHeight);
            // An empty run for the next line. r follows it, so later pieces go into the newest
            // run.
            runs.push_back(NewRun());
            r = runs.size() - 1;
            line.clear();
            lineBytes = 0;
            p = 0;
            NextLine();
            runs[r].LineIndex = L.iLineNum_;
            first = j + 1;
        }
        // When the text ended exactly at a cut, the empty run is dropped. The previous run then
        // takes e, so the next FlushText starts after it.
        if (p > 0) {
            LabelRun& R = runs[r];
            R.Text = line;
            R.EndPos = e;
            R.Chars = Slice(cells, first, chars.size());
            RenderRun(r);
            penX = Int32(int64_t{penX} + R.Width);
        } else {
            runs.pop_back();
            runs.back().EndPos = e;
        }
    }

    // -- the finishing pass --

    void Finish() {
        // A single line: height_ is the tallest run, with the entry at index 0 counting as 0 tall.
        if (L.iLineNum_ == 0) {
            L.height_ = 0;
            if (runs.size() > 1) {
                int32_t tallest = 0;
                for (const LabelRun& r : runs) tallest = std::max(tallest, r.Height);
                L.height_ = static_cast<float>(tallest);
                if (L.style_ == kStyleCentred) {
                    int64_t sum = 0;
                    for (const LabelRun& r : runs) sum += r.Width;
                    // Width 200 with runs of 50 and 70 start at x = 40. Link marks add 0, and
                    // pictures are moved too, because imageSpots_ is filled afterwards.
                    PlaceFrom(num::CLng((static_cast<double>(L.width_) - static_cast<double>(sum)) / 2), -1);
                }
            } else {
                SingleRun();
            }
        } else if (L.style_ == kStyleCentred) {
            // Each line from 0 to iLineNum_ is centred on its own widths. Without centring,
            // multi-line runs keep the pen positions from the scan.
            for (int16_t line = 0; line <= L.iLineNum_; ++line) {
                int64_t sum = 0;
                for (const LabelRun& r : runs)
                    if (r.LineIndex == line) sum += r.Width;
                const int16_t width = Int16(sum);
                PlaceFrom(num::CInt((static_cast<double>(L.width_) - width) / 2), line);
            }
        }
        // The lock applies after centring, so centring used the width from before the lock.
        if (L.lockWidth_ >= 1) L.width_ = static_cast<float>(L.lockWidth_);
        for (const LabelRun& r : runs) {
            if (r.ImageIndex < 1) continue;
            // Appends the triple index, X, Y after the entry at 0. Render reads the triples from
            // index 1 in steps of 3.
            L.imageSpots_.insert(L.imageSpots_.end(), {r.ImageIndex, r.X, r.Y});
        }
    }

    // Places the runs of one line (all runs for line -1) edge to edge from x.
    void PlaceFrom(int32_t x, int line) {
        for (LabelRun& r : runs) {
            if (line >= 0 && r.LineIndex != line) continue;
            r.X = x;
            x = Int32(int64_t{x} + r.Width);
        }
    }

    // A caption without markup: one run, never cut.
    void SingleRun() {
        SetWholeCaption(runs[0]);
        penX = penY = 0;
        ResetAttributes();
        RenderRun(0);
        LabelRun& R = runs[0];
        if (L.width_ == 0 || L.width_ == 1) L.width_ = static_cast<float>(R.Width);
        // CLng comes before the division. For example, width 101 and a run of 40 give 61 / 2 = 30.
        R.X = L.style_ == kStyleCentred ? num::CLng(static_cast<double>(L.width_) - R.Width) / 2 : 0;
        L.height_ = static_cast<float>(R.Height);
    }

    UI_clsLabel& L;
    std::vector<LabelRun>& runs;
    std::u32string cap;
    // The pen in label coordinates. penX returns to 0 at each line break or cut.
    int32_t penX = 0, penY = 0;
    // The attributes of the text being scanned. Spans change them and ResetAttributes restores the
    // label's values.
    int32_t curColor = 0;
    std::string curFont;
    int16_t curSize = 0;
};

// ---- UI_clsLabel: state and input ---------------------------------------------------------------

UI_clsLabel::UI_clsLabel() : runs_(1), imageSpots_(1, 0) {}

UI_clsLabel::~UI_clsLabel() { Delete(); }

// This and each setter below only re-lay the caption when the value actually changes.
void UI_clsLabel::caption(const std::string& value) {
    if (value == caption_) return;
    caption_ = value;
    Relayout();
}

void UI_clsLabel::FontName(const std::string& value) {
    if (value == fontName_) return;
    fontName_ = value;
    Relayout();
}

void UI_clsLabel::fontSize(int16_t value) {
    if (value == fontSize_) return;
    fontSize_ = value;
    Relayout();
}

void UI_clsLabel::color(int32_t value) {
    if (value == color_) return;
    color_ = value;
    Relayout();
}

void UI_clsLabel::Style(int32_t value) {
    if (value == style_) return;
    style_ = num::CInt(static_cast<double>(value));
    Relayout();
}

void UI_clsLabel::Width(float value) {
    if (value == width_) return;
    // Clamped to at least 1. A width of 1 is then treated as unset by the layout and replaced by
    // the measured width.
    width_ = std::max(value, 1.0f);
    Relayout();
}

void UI_clsLabel::Height(float value) {
    // No relayout here, and the next layout overwrites height_ with the measured height.
    if (value != height_) height_ = std::max(value, 1.0f);
}

void UI_clsLabel::LockWidth(float value) {
    // Only stored. It takes effect in Finish during the next layout.
    if (value != static_cast<float>(lockWidth_)) lockWidth_ = num::CLng(std::max(value, 1.0f));
}

// For example, 300 becomes 44. A negative alpha stays negative, since C++ % keeps the sign.
void UI_clsLabel::SetTransparency(int16_t alpha) { alpha_ = static_cast<int16_t>(alpha % 256); }

int32_t UI_clsLabel::MouseIn(float x, float y, bool IsClick, bool /*MouseDown*/, bool Dclick) const {
    if (!Visible || UIRenderFlag == 0) return kLabelOutside;
    // The bounds are inclusive on all four edges.
    if (x < left_ || x > left_ + width_ || y < top_ || y > top_ + height_) return kLabelOutside;
    // A click is checked before a double click, so a call with both set reports kLabelClick.
    if (IsClick) return kLabelClick;
    if (Dclick) return kLabelDoubleClick;
    return kLabelOver;
}

int16_t UI_clsLabel::WidestLine() const {
    std::map<int16_t, int64_t> lines;
    for (const LabelRun& r : runs_) lines[r.LineIndex] += r.Width;
    int64_t widest = 0;
    for (const auto& [line, sum] : lines) widest = std::max(widest, sum);
    return Int16(widest);
}

void UI_clsLabel::Relayout() {
    // Any std::exception from the layout is logged, and the runs built before it stay as they are.
    try {
        Layout(*this).Run();
    } catch (const std::exception& e) {
        LogError(e, "LayoutCaption", kModule);
    }
}

// ---- how it looks ---------------------------------------------------------------------------------

void UI_clsLabel::Render() const {
    if (caption_.empty() || !Visible) return;
    const int32_t tint = D3DColorARGB(alpha_, 255, 255, 255);
    for (const LabelRun& r : runs_) {
        // The entry at index 0, link marks and picture runs have no texture here. Pictures are
        // drawn below.
        if (!r.Texture) continue;
        DrawSprite(r.Texture, 0, 0, static_cast<float>(r.Width), static_cast<float>(r.Height),
                   left_ + static_cast<float>(r.X), top_ + static_cast<float>(r.Y), 1, 1, 0, tint, 0);
    }
    // Pictures stay opaque. An entry the table no longer has is skipped.
    for (size_t k = 1; k + 2 < imageSpots_.size(); k += 3) {
        const int32_t index = imageSpots_[k];
        if (index < 0 || static_cast<size_t>(index) >= ResTextures.size()) continue;
        const TextureInfo& picture = ResTextures[static_cast<size_t>(index)];
        DrawSprite(picture.Texture, 0, 0, static_cast<float>(picture.Width), static_cast<float>(picture.Height),
                   left_ + static_cast<float>(imageSpots_[k + 1]), top_ + static_cast<float>(imageSpots_[k + 2]), 1,
                   1, 0, -1, 0);
    }
}

// ---- how it is built ------------------------------------------------------------------------------

void UI_clsLabel::Create() {
    caption_.clear();
    fontName_ = "宋体";
    fontSize_ = 10;
    // A width of 0 lets the first layout take the measured width.
    width_ = 0;
    height_ = 10;
    color_ = kOpaqueWhite;
    Visible = true;
    RowSpace = 3;
    alpha_ = 255;
    EnsureD3DX();
    // Earlier run textures are dropped without being reported.
    runs_.assign(1, LabelRun{});
    runs_[0].Color = color_;
}

void UI_clsLabel::Delete() { ReleaseRuns(); }

void UI_clsLabel::ReleaseRuns() {
    for (LabelRun& r : runs_) {
        if (!r.Texture) continue;
        // Texture memory is subtracted only when logging is on, before the reference is dropped.
        if (UIState.LogOn) SubTextureMemory(r.Texture);
        r.Texture.reset();
    }
    // Leaves the single entry at index 0 that the layout's EndPos arithmetic starts from.
    runs_.assign(1, LabelRun{});
}

// ---- debug lines ------------------------------------------------------------------------------------

namespace {

// A debug line of the toolkit root drawn by a label.
class LabelDebugLine : public UIDebugLabel {
public:
    void Create() override { label_.Create(); }
    void SetCaption(const std::string& caption) override {
        UIDebugLabel::SetCaption(caption);
        label_.caption(caption);
    }
    const std::string& GetCaption() const override { return label_.caption(); }
    void SetWidth(float width) override {
        UIDebugLabel::SetWidth(width);
        label_.Width(width);
    }
    void SetLeft(float left) override {
        UIDebugLabel::SetLeft(left);
        label_.Left(left);
    }
    void SetTop(float top) override {
        UIDebugLabel::SetTop(top);
        label_.Top(top);
    }
    float GetTop() const override { return label_.Top(); }
    void SetColor(int32_t color) override {
        UIDebugLabel::SetColor(color);
        label_.color(color);
    }
    void SetFontName(const std::string& name) override {
        UIDebugLabel::SetFontName(name);
        label_.FontName(name);
    }
    void SetFontSize(int16_t size) override {
        UIDebugLabel::SetFontSize(size);
        label_.fontSize(size);
    }
    void SetIsRimFont(bool rim) override {
        UIDebugLabel::SetIsRimFont(rim);
        label_.IsRimFont = rim;
    }
    void SetVisible(bool visible) override {
        UIDebugLabel::SetVisible(visible);
        label_.Visible = visible;
    }
    void Render() override { label_.Render(); }
    void Delete() override { label_.Delete(); }

private:
    UI_clsLabel label_;
};

}  // namespace

void InstallLabelDebugLines() {
    // Each call of the factory creates a new debug line with its own label.
    UIDebugLabelFactory = [] { return std::make_shared<LabelDebugLine>(); };
}
