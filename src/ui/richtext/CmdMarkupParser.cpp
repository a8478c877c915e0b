// Sections: text access | numbers and colours | block items | inline tags |
//           segmentation | block loop
//
// The parser is a small state machine over the cleaned text: the block loop
// finds blocks; for each block the inline pass collects closed tag ranges and
// the text spans of their tags; the segmentation pass cuts the content into
// segments at line breaks, tag spans and range starts and styles each one
// from the ranges that cover it. Every search for a character uses
// precomputed next-occurrence tables, so a text is parsed in linear time
// whatever its tags.
#include "ui/richtext/CmdMarkupParser.h"

#include <algorithm>
#include <array>
#include <set>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/Text.h"

namespace {

// ---- text access ---------------------------------------------------------------------------

constexpr char32_t kBlank = U' ';

// Only A to Z are folded, so any other letter compares case-sensitively.
char32_t Lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }

// Only U+0020 counts as a blank, so tabs and other spaces stay.
std::u32string TrimBlanks(std::u32string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && s[a] == kBlank) ++a;
    while (b > a && s[b - 1] == kBlank) --b;
    return std::u32string(s.substr(a, b - a));
}

// Only the text is lowered, so the prefix must already be in lower case.
bool StartsWithNoCase(std::u32string_view s, std::u32string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Lower(s[i]) != prefix[i]) return false;
    return true;
}

// Always returns at least one part, and empty parts are kept. For example, "1,,2" gives three
// parts, the middle one empty.
std::vector<std::u32string> SplitAt(std::u32string_view s, char32_t sep) {
    std::vector<std::u32string> out(1);
    for (char32_t c : s) {
        if (c == sep)
            out.emplace_back();
        else
            out.back().push_back(c);
    }
    return out;
}

std::string Utf8(std::u32string_view s) { return text::FromChars(s); }

// The cleaned text with 1-based positions and next-occurrence tables for the
// characters the grammar searches for.
class MarkupText {
public:
    explicit MarkupText(std::u32string chars) : t_(std::move(chars)), n_(static_cast<int>(t_.size())) {
        for (size_t k = 0; k < kSearched.size(); ++k) {
            // Built backwards, next_[k][i] is the first position at or after i that holds the k-th
            // searched character, or n + 1 when there is none. The extra slot keeps i + 1 in range
            // at i = n.
            next_[k].assign(static_cast<size_t>(n_) + 2, n_ + 1);
            for (int i = n_; i >= 1; --i) next_[k][i] = t_[i - 1] == kSearched[k] ? i : next_[k][i + 1];
        }
    }
    int Size() const { return n_; }
    char32_t At(int i) const { return t_[static_cast<size_t>(i - 1)]; }
    // Characters a..b (empty when b < a).
    std::u32string_view Mid(int a, int b) const {
        // Positions are 1-based and inclusive at both ends.
        return b < a ? std::u32string_view() : std::u32string_view(t_).substr(a - 1, b - a + 1);
    }
    // First position >= from holding c, or 0 when there is none up to limit.
    int Next(char32_t c, int from, int limit) const {
        // A start below 1 is clamped to 1. The character must be one of the five in kSearched. For
        // example, with n 10 and ">" at 4 and 9, Next(">", 5, 8) finds 9, which is beyond 8, so it
        // gives 0.
        if (from > limit || from > n_) return 0;
        const auto& table = next_[Index(c)];
        const int at = table[std::max(from, 1)];
        return at <= limit ? at : 0;
    }
    // The first character after `from` that is not a blank (n + 1 when none).
    int SkipBlanks(int from) const {
        while (from <= n_ && At(from) == kBlank) ++from;
        return from;
    }
    // An empty stretch, where a > b, counts as blanks.
    bool Blanks(int a, int b) const {
        for (int i = a; i <= b; ++i)
            if (At(i) != kBlank) return false;
        return true;
    }
    // `word` (lower-case) stands at pos and ends by limit; case-sensitive or not.
    bool Matches(int pos, std::u32string_view word, int limit, bool anyCase) const {
        // The whole word must fit at or before limit. With anyCase the text is lowered, so the
        // word must be given in lower case.
        if (pos < 1 || pos + static_cast<int>(word.size()) - 1 > limit) return false;
        for (size_t k = 0; k < word.size(); ++k) {
            const char32_t c = At(pos + static_cast<int>(k));
            if ((anyCase ? Lower(c) : c) != word[k]) return false;
        }
        return true;
    }

private:
    static constexpr std::array<char32_t, 5> kSearched = {U'>', U'=', U'(', U')', U'<'};
    static size_t Index(char32_t c) {
        return static_cast<size_t>(std::find(kSearched.begin(), kSearched.end(), c) - kSearched.begin());
    }
    std::u32string t_;
    int n_;
    std::array<std::vector<int>, 5> next_;
};

// ---- numbers and colours -----------------------------------------------------------------

double NumberValue(std::u32string_view s) { return num::Val(Utf8(s)); }

// Rounds half to even before narrowing: "2.5" gives 2 and "3.5" gives 4.
int16_t Int16Of(std::u32string_view s) { return num::CInt(num::RoundHalfEven(NumberValue(s))); }

// A colour list "r,g,b" or "a,r,g,b"; false when it is none. A shifted value
// beyond 32 bits raises overflow.
bool ParseColourList(std::u32string_view list, int32_t& colour) {
    std::vector<std::u32string> parts = SplitAt(list, U',');
    // Anything other than three or four numeric parts is not a colour list, and the caller keeps
    // its previous colour.
    if (parts.size() != 3 && parts.size() != 4) return false;
    std::vector<int64_t> v;
    for (const std::u32string& p : parts) {
        if (!IsCmdNumber(p)) return false;
        v.push_back(num::CLng(num::RoundHalfEven(NumberValue(p))));
    }
    auto fit = [](int64_t x) {
        if (x < INT32_MIN || x > INT32_MAX) throw RuntimeError(kErrOverflow);
        return static_cast<int32_t>(x);
    };
    // For example, "255,0,255,0" puts 255 in the top byte and 255 * 256 in the third, so it gives
    // the same value as kLinkColour.
    if (v.size() == 4) {
        // An alpha of 128..255 lands in the top byte with bit 31 set.
        const int32_t a = v[0] >= 0 && v[0] <= 255 ? static_cast<int32_t>(static_cast<uint32_t>(v[0]) << 24)
                                                     : fit(v[0] * 16777216);
        colour = a | fit(v[1] * 65536) | fit(v[2] * 256) | static_cast<int32_t>(v[3]);
    } else {
        // Each partial sum must fit 32 bits. For example, "255,128,0" gives 16711680 + 32768 =
        // 16744448. A red of 40000 gives 40000 * 65536, which is past INT32_MAX and raises
        // overflow.
        colour = fit(fit(fit(v[0] * 65536) + v[1] * 256) + static_cast<int64_t>(v[2]));
    }
    return true;
}

// ---- working records --------------------------------------------------------------------

enum TagKind { kColour, kSize, kLink, kFont, kSpacer, kPicture, kTagKinds };
enum RangeKind : uint8_t { kRangeStyle = 0, kRangeLink = 1, kRangePicture = 2, kRangeSpacer = 3 };

// The order is the same as TagKind, and OpenTag tries the words in this order. Each word is
// matched as a prefix, so any opening word beginning with "a" is taken as a link.
constexpr std::array<std::u32string_view, kTagKinds> kTagWords = {U"color", U"size", U"a", U"font", U"empty", U"img"};
constexpr std::array<std::u32string_view, kTagKinds> kClosingTags = {U"</color>", U"</size>", U"</a>",
                                                                       U"</font>", U"</empty>", U"</img>"};
// Every link range takes this colour, so it covers the colour of the block and of any range
// outside the link.
constexpr int32_t kLinkColour = static_cast<int32_t>(0xFF00FF00u);

// Values of one opening tag or one closed range.
struct StyleRange {
    int16_t Size = 0;
    int32_t Color = 0;
    std::string Font, Link;
    int16_t SpacerType = 0;
    std::string ImageKey;
    int16_t Width = 0, Height = 0;
    std::string Align, Id;
    int Start = 0, End = 0;  // the opening tag's "<", the closing tag's ">"
    uint8_t Kind = kRangeStyle;
};

struct BlockItems {
    int32_t Color = 0;
    int16_t Size = 0;     // 0 given becomes 12
    int16_t RawSize = 0;  // as written, for a paragraph's indent
    std::string Font, Link, Id;
};

enum BlockKind { kTitle, kBody, kParagraph };
constexpr std::array<std::u32string_view, 3> kBlockWords = {U"title", U"body", U"p"};
constexpr std::array<std::u32string_view, 3> kBlockClosings = {U"</title>", U"</body>", U"</p>"};

// ---- the parser ---------------------------------------------------------------------------

class Parser {
public:
    Parser(const MarkupText& t, int16_t textWidth, int16_t viewHeight, CmdParseResult& out)
        : t_(t), textWidth_(textWidth), viewHeight_(viewHeight), out_(out) {}

    void Run();

private:
    // block items
    BlockItems ReadItems(int from, int to, BlockKind kind) const;
    // inline tags
    void InlinePass();
    bool OpenTag(int lt, StyleRange& tag, TagKind& kind) const;
    bool OpenValueTag(int wordEnd, TagKind kind, StyleRange& tag) const;
    bool OpenItemTag(int lt, TagKind kind, StyleRange& tag) const;
    void CloseTag(int lt);
    // segmentation
    void SegmentationPass();
    void Flush(int q);
    void Emit(const CmdSegment& style);
    void AppendBreak();
    std::string CentreTitle(const std::string& text, const std::string& font, int16_t size) const;
    int ClosingTagAt(BlockKind kind, int from);

    const MarkupText& t_;
    int16_t textWidth_, viewHeight_;
    CmdParseResult& out_;

    // the current block
    BlockKind block_ = kBody;
    // The content runs from just after the block's opening ">" to just before its closing "<".
    int cs_ = 0, ce_ = 0;  // content
    StyleRange base_;
    std::array<std::vector<StyleRange>, kTagKinds> stacks_;
    // Inner tags close before outer ones, so a lower index here means a range nested deeper.
    std::vector<StyleRange> ranges_;          // in closing order
    // A difference array: +1 at each tag's first character and -1 just after its last. Its running
    // sum is above 0 on every character that belongs to a closed tag's markup.
    std::vector<int> spanDelta_;              // coverage of tag spans, content-relative
    // Set at the opening "<" of each closed range, where segmentation must cut the text.
    std::vector<char> rangeStarts_;
    std::u32string run_;
    // ranges covering the flush position, by closing order
    std::vector<int> byActivation_;
    size_t nextActivation_ = 0;
    std::set<int> active_;
    // cached searches for each block's closing tag
    std::array<int, 3> closingFrom_ = {0, 0, 0};
    std::array<int, 3> closingAt_ = {0, 0, 0};
};

// ---- block items ---------------------------------------------------------------------------

BlockItems Parser::ReadItems(int from, int to, BlockKind kind) const {
    // Items are split at ";" and trimmed. Keys are matched case-insensitively as prefixes, in the
    // order color, size, font, a, id, and a later item with the same key overwrites an earlier
    // one.
    BlockItems items;
    for (const std::u32string& raw : SplitAt(t_.Mid(from, to), U';')) {
        const std::u32string item = TrimBlanks(raw);
        // Everything after the first "=" at or after 1-based position `at`.
        auto after = [&](size_t at, std::u32string& value) {
            const size_t eq = item.find(U'=', at - 1);
            if (eq == std::u32string::npos) return false;
            value = item.substr(eq + 1);
            return true;
        };
        std::u32string value;
        if (StartsWithNoCase(item, U"color")) {
            // Looks for the "=" after the key, then "(" and then ")". Only the text inside the
            // brackets is parsed, and a failed list leaves the colour as it was.
            const size_t eq = item.find(U'=', 5);
            const size_t open = eq == std::u32string::npos ? eq : item.find(U'(', eq);
            const size_t close = open == std::u32string::npos ? open : item.find(U')', open);
            int32_t colour = 0;
            if (close != std::u32string::npos && ParseColourList(item.substr(open + 1, close - open - 1), colour))
                items.Color = colour;
        } else if (StartsWithNoCase(item, U"size")) {
            if (after(5, value) && IsCmdNumber(value)) {
                items.RawSize = Int16Of(value);
                // A size of 0 becomes 12, while RawSize keeps the 0 for the paragraph indent.
                items.Size = items.RawSize == 0 ? 12 : items.RawSize;
            }
        } else if (StartsWithNoCase(item, U"font")) {
            if (after(5, value)) items.Font = Utf8(TrimBlanks(value));
        } else if (StartsWithNoCase(item, U"a")) {
            // The "=" must stand at the seventh character or later. For example, "a href=x" has it
            // at 7 and gives the link x.
            if (after(7, value)) items.Link = Utf8(TrimBlanks(value));
        } else if (StartsWithNoCase(item, U"id")) {
            // Ids are taken only in title blocks.
            if (kind == kTitle && after(3, value)) items.Id = Utf8(TrimBlanks(value));
        }
    }
    return items;
}

// ---- inline tags ------------------------------------------------------------------------------

void Parser::InlinePass() {
    // At each "<" an opening tag is tried first, then a closing one. A closing tag pops the most
    // recent open tag of its own kind, so tags of one kind nest while different kinds may overlap.
    // Opening tags never closed give no range, and they are dropped at the next block.
    for (int p = cs_; p <= ce_; ++p) {
        if (t_.At(p) != U'<') continue;
        StyleRange tag;
        TagKind kind;
        if (OpenTag(p, tag, kind)) stacks_[kind].push_back(std::move(tag));
        CloseTag(p);
    }
}

// The first tag kind whose word follows the "<" (after blanks) decides.
bool Parser::OpenTag(int lt, StyleRange& tag, TagKind& kind) const {
    const int w = t_.SkipBlanks(lt + 1);
    for (int k = 0; k < kTagKinds; ++k) {
        // Opening words are case-sensitive and must lie inside the content.
        if (!t_.Matches(w, kTagWords[k], ce_, false)) continue;
        kind = static_cast<TagKind>(k);
        tag.Start = lt;
        if (kind == kSpacer || kind == kPicture) return OpenItemTag(lt, kind, tag);
        return OpenValueTag(w + static_cast<int>(kTagWords[k].size()), kind, tag);
    }
    return false;
}

// Colour, size, link and font: word, blanks, "=", value, ">".
bool Parser::OpenValueTag(int wordEnd, TagKind kind, StyleRange& tag) const {
    const int eq = t_.Next(U'=', wordEnd, ce_);
    // Only blanks may stand between the word and "=": "<size = 14>" opens, "<sizex=14>" does not.
    if (eq == 0 || !t_.Blanks(wordEnd, eq - 1)) return false;
    if (kind == kColour) {
        const int open = t_.Next(U'(', eq + 1, ce_);
        const int close = open ? t_.Next(U')', open + 1, ce_) : 0;
        const int gt = close ? t_.Next(U'>', close + 1, ce_) : 0;
        // The colour list lies between "(" and ")", and the tag ends at the first ">" after ")".
        if (gt == 0 || !ParseColourList(t_.Mid(open + 1, close - 1), tag.Color)) return false;
        tag.End = gt;
        return true;
    }
    const int gt = t_.Next(U'>', eq + 1, ce_);
    if (gt == 0) return false;
    const std::u32string value = TrimBlanks(t_.Mid(eq + 1, gt - 1));
    if (kind == kSize) {
        if (!IsCmdNumber(value)) return false;
        tag.Size = Int16Of(value);
        // As with block items, a size of 0 becomes 12. Link and font take the trimmed value as
        // text.
        if (tag.Size == 0) tag.Size = 12;
    } else if (kind == kLink) {
        tag.Link = Utf8(value);
    } else {
        tag.Font = Utf8(value);
    }
    tag.End = gt;
    return true;
}

// Spacer and picture: items led by ";", scored; the tag counts from 50.
bool Parser::OpenItemTag(int lt, TagKind kind, StyleRange& tag) const {
    const int gt = t_.Next(U'>', lt + 1, ce_);
    if (gt == 0) return false;
    // The text between "<" and ">" is split, so the first item is the tag word itself: "empty" for
    // a spacer, or "img=key" for a picture.
    const std::vector<std::u32string> items = SplitAt(t_.Mid(lt + 1, gt - 1), U';');
    // More than four items for a spacer, or five for a picture, refuses the tag.
    if (items.size() > (kind == kSpacer ? 4u : 5u)) return false;
    const bool picture = kind == kPicture;
    int score = 0;
    for (const std::u32string& raw : items) {
        const std::u32string item = TrimBlanks(raw);
        // key, blanks, "=", value to the end of the item
        auto keyed = [&](std::u32string_view key, std::u32string& value) {
            if (item.compare(0, key.size(), key) != 0) return false;
            const size_t eq = item.find(U'=', key.size());
            if (eq == std::u32string::npos) return false;
            for (size_t k = key.size(); k < eq; ++k)
                if (item[k] != kBlank) return false;
            value = TrimBlanks(std::u32string_view(item).substr(eq + 1));
            return true;
        };
        std::u32string value;
        if (!picture && item == U"empty") {
            score += 50;
        } else if (picture && keyed(U"img", value)) {
            tag.ImageKey = Utf8(value);
            score += 50;
        } else if (keyed(U"width", value)) {
            if (IsCmdNumber(value)) tag.Width = Int16Of(value), score += 20;
        } else if (keyed(U"height", value)) {
            if (IsCmdNumber(value)) tag.Height = Int16Of(value), score += 10;
        } else if (!picture && keyed(U"type", value)) {
            if (IsCmdNumber(value)) tag.SpacerType = Int16Of(value), score += 5;
        } else if (picture && keyed(U"align", value)) {
            tag.Align = Utf8(value);
            score += 5;
        } else if (picture && keyed(U"id", value)) {
            tag.Id = Utf8(value);
        }
    }
    // Without its 50 for "empty" or "img" the tag is refused. Width adds 20, height 10, and type
    // or align 5. For example, "img=k; height=40" scores 60 and so gets a width of 30 and a height
    // of 40.
    if (score < 50) return false;
    // The 30-pixel defaults apply only at these exact scores. A repeated item adds its score
    // again, so "width" given twice on a picture scores 90 and gets no default.
    if (score == 50 || score == 55) tag.Width = tag.Height = 30;
    if (score == 60 || score == 65) tag.Width = 30;
    if (score == 70 || score == 75) tag.Height = 30;
    // "center" is kept only when the score carries the align's 5 and the value is exactly
    // "center". Anything else becomes "left".
    if (picture) tag.Align = score % 10 != 0 && tag.Align == "center" ? "center" : "left";
    tag.End = gt;
    return true;
}

void Parser::CloseTag(int lt) {
    for (int k = 0; k < kTagKinds; ++k) {
        // Closing tags match in any case, but only for kinds with an open tag. The first such kind
        // in TagKind order is closed.
        if (stacks_[k].empty() || !t_.Matches(lt, kClosingTags[k], ce_, true)) continue;
        StyleRange open = std::move(stacks_[k].back());
        stacks_[k].pop_back();
        const int closeEnd = lt + static_cast<int>(kClosingTags[k].size()) - 1;
        StyleRange r;
        r.Start = open.Start;
        // The range runs from the opening "<" to the closing ">". Both tags' characters are marked
        // as markup, so they never reach a segment's text.
        r.End = closeEnd;
        switch (k) {
            case kColour: r.Color = open.Color; break;
            case kSize: r.Size = open.Size; break;
            case kLink:
                r.Kind = kRangeLink;
                r.Link = open.Link;
                r.Color = kLinkColour;
                break;
            case kFont: r.Font = open.Font; break;
            case kSpacer:
                r.Kind = kRangeSpacer;
                r.Width = open.Width, r.Height = open.Height, r.SpacerType = open.SpacerType;
                break;
            case kPicture:
                r.Kind = kRangePicture;
                r.ImageKey = open.ImageKey, r.Width = open.Width, r.Height = open.Height;
                r.Align = open.Align, r.Id = open.Id;
                break;
        }
        ranges_.push_back(std::move(r));
        rangeStarts_[static_cast<size_t>(open.Start - cs_)] = 1;
        for (auto [a, b] : {std::pair{open.Start, open.End}, std::pair{lt, closeEnd}}) {
            ++spanDelta_[static_cast<size_t>(a - cs_)];
            --spanDelta_[static_cast<size_t>(b - cs_ + 1)];
        }
        return;
    }
}

// ---- segmentation ----------------------------------------------------------------------------

void Parser::SegmentationPass() {
    byActivation_.resize(ranges_.size());
    for (size_t k = 0; k < ranges_.size(); ++k) byActivation_[k] = static_cast<int>(k);
    // A stable sort keeps the closing order among ranges that start at the same "<".
    std::stable_sort(byActivation_.begin(), byActivation_.end(),
                     [&](int a, int b) { return ranges_[a].Start < ranges_[b].Start; });
    nextActivation_ = 0;
    active_.clear();
    run_.clear();

    std::vector<int> inSpan(spanDelta_.size(), 0);
    for (size_t k = 0, depth = 0; k < spanDelta_.size(); ++k) {
        depth += spanDelta_[k];
        inSpan[k] = depth > 0;
    }
    auto spanned = [&](int p) { return inSpan[static_cast<size_t>(p - cs_)] != 0; };

    for (int p = cs_; p <= ce_; ++p) {
        const char32_t c = t_.At(p);
        if (c != U'<') {
            if (!spanned(p)) run_.push_back(c);
        } else {
            const int gt = t_.Next(U'>', p, ce_);
            // "<en>", with blanks allowed inside but in lower case only, is a line break. The text
            // before it is emitted, a break segment follows, and the scan resumes after its ">".
            // This check comes before the markup check.
            if (gt != 0 && TrimBlanks(t_.Mid(p + 1, gt - 1)) == U"en") {
                Flush(p - 1);
                AppendBreak();
                p = gt;
                continue;
            }
            // A "<" that starts a range or belongs to markup ends the current run. Any other "<"
            // is kept as text.
            if (rangeStarts_[static_cast<size_t>(p - cs_)] || spanned(p))
                Flush(p - 1);
            else
                run_.push_back(c);
        }
    }
    // The last run of the content is styled at the character before its last.
    Flush(ce_ - 1);
}

// Styles a segment from the ranges covering q, base first and then the
// closed ranges from the one closed last, so the innermost tag wins.
void Parser::Flush(int q) {
    // A range starts covering q once q reaches its start + 2. Within a block q only grows from
    // call to call, so each range joins active_ once, in start order.
    while (nextActivation_ < byActivation_.size() && ranges_[byActivation_[nextActivation_]].Start + 2 <= q)
        active_.insert(byActivation_[nextActivation_++]);

    CmdSegment seg;
    auto apply = [&](const StyleRange& r) {
        // Coverage runs from start + 2 to end - 2. For example, in "<size=9>ab</size>" at
        // positions 1 to 17, the run "ab" is flushed with q 10, and 3 <= 10 <= 15.
        if (r.Start + 2 > q || q > r.End - 2) return;
        auto half = [](int32_t v) { return static_cast<int32_t>(num::RoundHalfEven(v / 2.0)); };
        switch (r.Kind) {
            case kRangeStyle:
            case kRangeLink:
                if (r.Size != 0) seg.FontSize = r.Size;
                // Only non-zero or non-empty values take effect, so a colour or size of 0 from a
                // tag leaves the outer value in place.
                if (r.Color != 0) seg.Color = r.Color;
                if (!r.Font.empty()) seg.FontName = r.Font;
                if (!r.Link.empty()) seg.LinkData = r.Link;
                if (r.Kind != kRangeStyle) seg.Kind = r.Kind;
                return;
            case kRangePicture:
            case kRangeSpacer:
                seg.ImageKey = r.ImageKey;
                seg.Align = r.Align;
                seg.PictureId = r.Id;
                if (r.Kind == kRangeSpacer) seg.SpacerType = r.SpacerType;
                // A size larger than the text width or view height is replaced by half of that.
                // For example, a width of 500 in a text width of 300 gives 150.
                seg.Width = r.Width > textWidth_ ? half(textWidth_) : r.Width;
                seg.Height = r.Height > viewHeight_ ? half(viewHeight_) : r.Height;
                seg.Kind = r.Kind == kRangePicture ? kCmdPicture : kCmdSpacer;
                return;
        }
    };
    apply(base_);
    for (auto it = active_.rbegin(); it != active_.rend();) {
        const StyleRange& r = ranges_[static_cast<size_t>(*it)];
        // A range ending before q can never cover a later flush, so it is dropped for good.
        if (r.End - 2 < q) {
            // Erasing through the base iterator and wrapping the result again leaves it on the
            // element before the erased one, so the reverse walk goes on without a skip.
            it = std::make_reverse_iterator(active_.erase(std::next(it).base()));
            continue;
        }
        apply(r);
        ++it;
    }
    Emit(seg);
    run_.clear();
}

void Parser::Emit(const CmdSegment& style) {
    const bool empty = run_.empty();
    // Runs without text give no segment, spacers included. Only a picture is emitted with empty
    // text.
    if (style.Kind != kCmdPicture && empty) return;
    CmdSegment seg = style;
    seg.Text = Utf8(run_);
    if (seg.Kind == kCmdSpacer) {
        ++out_.Spacers;
    } else if (seg.Kind != kCmdPicture) {
        seg.Kind = kCmdText;
        if (block_ == kTitle) {
            // The title text is stored before it is padded, and a later title segment overwrites
            // it.
            out_.MessTitle = seg.Text;
            seg.Text = CentreTitle(seg.Text, seg.FontName, seg.FontSize);
            seg.Kind = kCmdTitle;
        }
    }
    out_.Segments.push_back(std::move(seg));
}

void Parser::AppendBreak() {
    CmdSegment seg;
    seg.Kind = kCmdBreak;
    seg.Text = kCmdBreakText;
    out_.Segments.push_back(std::move(seg));
}

// Pads the title with blanks to stand centred in the text width. A blank
// that measures 0 pixels cannot move the text: it is left as it is.
std::string Parser::CentreTitle(const std::string& textIn, const std::string& font, int16_t size) const {
    auto width = [&](const std::string& s) {
        int32_t w = 0;
        MeasureTextChars(s, font, size, w, textWidth_);
        return w;
    };
    const int32_t w = width(textIn);
    if (w > textWidth_) return textIn;
    const int32_t b = width(" ");
    if (b == 0) return textIn;
    // Half the free room is filled with blanks on each side. For example, a width of 200 with text
    // of 100 and a blank of 5 gives 10 blanks on each side. Whatever whole blanks still fit are
    // then added on the right.
    const int32_t n = (textWidth_ - w) / 2 / b;
    std::string padded = std::string(static_cast<size_t>(std::max(n, 0)), ' ');
    padded += textIn;
    padded.append(static_cast<size_t>(std::max(n, 0)), ' ');
    const int32_t m = (textWidth_ - width(padded)) / b;
    if (m >= 1) padded.append(static_cast<size_t>(m), ' ');
    return padded;
}

// ---- block loop ---------------------------------------------------------------------------

// The first closing tag of the block kind at a "<" from `from` on, 0 when
// there is none. Positions only grow, so each search continues the last.
int Parser::ClosingTagAt(BlockKind kind, int from) {
    // The cache is reused while the stored result lies at or after from. A stored "none" answers
    // every later from.
    if (closingAt_[kind] != 0 && closingFrom_[kind] <= from && closingAt_[kind] >= from) return closingAt_[kind];
    if (closingAt_[kind] == -1 && closingFrom_[kind] <= from) return 0;
    int found = -1;
    for (int lt = t_.Next(U'<', from, t_.Size()); lt != 0; lt = t_.Next(U'<', lt + 1, t_.Size())) {
        // Closing block tags match in any case.
        if (t_.Matches(lt, kBlockClosings[kind], t_.Size(), true)) {
            found = lt;
            break;
        }
    }
    closingFrom_[kind] = from;
    closingAt_[kind] = found;
    return found > 0 ? found : 0;
}

void Parser::Run() {
    const int n = t_.Size();
    // A block opens at each "<" whose next word starts with title, body or p in any case, tried in
    // that order. Text outside blocks gives no segments.
    for (int i = 1; i <= n; ++i) {
        if (t_.At(i) != U'<') continue;
        const int w = t_.SkipBlanks(i + 1);
        int kind = 0;
        while (kind < 3 && !t_.Matches(w, kBlockWords[kind], n, false)) ++kind;
        if (kind == 3) continue;
        block_ = static_cast<BlockKind>(kind);
        const int itemsStart = w + static_cast<int>(kBlockWords[kind].size());
        const int gt = t_.Next(U'>', itemsStart, n);
        if (gt == 0) continue;
        const int close = ClosingTagAt(block_, gt + 1);
        // Without a ">" or a closing tag this "<" is passed over and the scan goes on from the
        // next character.
        if (close == 0) continue;
        const int closeEnd = close + static_cast<int>(kBlockClosings[kind].size()) - 1;
        const BlockItems items = ReadItems(itemsStart, gt - 1, block_);
        // Every title block sets the id, an empty one when it has no id item, so the last title
        // wins.
        if (block_ == kTitle) out_.MessID = items.Id;

        cs_ = gt + 1;
        ce_ = close - 1;
        base_ = StyleRange{};
        base_.Size = items.Size;
        base_.Color = items.Color;
        base_.Font = items.Font;
        base_.Link = items.Link;
        base_.Kind = kRangeLink;
        base_.Start = i;
        // The base spans from the block's "<" to the ">" of its closing tag, so it covers every
        // position in the content.
        base_.End = closeEnd;
        for (auto& s : stacks_) s.clear();
        ranges_.clear();
        const size_t contentLen = static_cast<size_t>(std::max(ce_ - cs_ + 1, 0));
        // One slot more than the content, so the -1 after a tag that ends on the last content
        // character has a place.
        spanDelta_.assign(contentLen + 1, 0);
        rangeStarts_.assign(contentLen + 1, 0);

        // A paragraph is wrapped in breaks, and its text is led by four blanks at the size as
        // written, which is 0 when none was given.
        if (block_ == kParagraph) {
            AppendBreak();
            CmdSegment indent;
            indent.Kind = kCmdText;
            indent.Text = "    ";
            indent.FontSize = items.RawSize;
            out_.Segments.push_back(std::move(indent));
        }
        if (contentLen > 0) {
            InlinePass();
            SegmentationPass();
        }
        if (block_ == kParagraph) AppendBreak();
        // The scan resumes after the closing tag, so blocks never nest: a block word inside the
        // content is treated only as content.
        i = closeEnd;
    }
}

}  // namespace

// ---- public entry ----------------------------------------------------------------------------

bool IsCmdNumber(std::u32string_view s) {
    // Accepts outer blanks, an optional sign, and digits with an optional fraction, with at least
    // one digit in all, so ".5" and "5." pass. An optional exponent needs its own digit. "", "e5"
    // and "1e" fail.
    size_t i = 0, n = s.size();
    while (i < n && s[i] == kBlank) ++i;
    while (n > i && s[n - 1] == kBlank) --n;
    if (i < n && (s[i] == U'+' || s[i] == U'-')) ++i;
    size_t digits = 0;
    while (i < n && s[i] >= U'0' && s[i] <= U'9') ++i, ++digits;
    if (i < n && s[i] == U'.') {
        ++i;
        while (i < n && s[i] >= U'0' && s[i] <= U'9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == U'e' || s[i] == U'E')) {
        ++i;
        if (i < n && (s[i] == U'+' || s[i] == U'-')) ++i;
        size_t exp = 0;
        while (i < n && s[i] >= U'0' && s[i] <= U'9') ++i, ++exp;
        if (exp == 0) return false;
    }
    return i == n;
}

bool IsCmdNumber(std::string_view s) { return IsCmdNumber(text::ToChars(s)); }

void ParseCmdMarkup(std::string_view cleaned, int16_t textWidth, int16_t viewHeight, CmdParseResult& out) {
    std::u32string chars = text::ToChars(cleaned);
    // More than 32767 characters raises overflow before any parsing.
    if (chars.size() > static_cast<size_t>(INT16_MAX)) throw RuntimeError(kErrOverflow);
    const MarkupText t(std::move(chars));
    Parser(t, textWidth, viewHeight, out).Run();
}
