// Sections: helpers | inner objects | adding and inserting | markup | line
//           fitting and block rendering | links | layout and scrolling |
//           lookups and keys | icons and colours | ending | trace
#include "ui/lists/UI_clsListBoxEx.h"

#include <algorithm>
#include <climits>

#include "base/Numbers.h"
#include "base/Text.h"
#include "platform/CodePage.h"
#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/UI_clsFont.h"
#include "ui/core/UI_clsInit.h"
#include "ui/lists/MemberStatus.h"

using listboxex::kClosed;
using listboxex::kHiddenData;
using listboxex::kShown;
using member_status::To16;

// ---- helpers --------------------------------------------------------------------------------

namespace {

// Keeps a tree of items whose text carries colour tags <c:…>…</c> and link tags <l:…>…</l>, and
// turns each item into text blocks with a colour, link data, a state and a line number. AddCore
// stores the item in items_, BuildTagList finds the tags, SplitTextBlocks and TextStep cut the
// text between tags into blocks, and FitBlock wraps each block at width_ and has RenderBlock draw
// it. AddItem and InsertItem then move the new blocks and item beside their parent or target, and
// ScrollRefresh gives shown blocks their rows and sets the scroll bar. items_ and blocks_ are
// scanned from index 1; index 0 is a placeholder that Clear puts back.
constexpr int32_t kHoverRed = D3DColorARGB(255, 255, 0, 0);

// Characters start..start + length - 1 (1-based) of a text; a negative length
// (overlapping tags) gives nothing.
std::string Mid(const std::u32string& u, int64_t start, int64_t length) {
    if (start < 1) start = 1;
    // Mid(u, 2, 3) on "abcdef" gives "bcd"; a start below 1 counts as 1.
    if (length <= 0 || start > static_cast<int64_t>(u.size())) return {};
    const auto from = static_cast<size_t>(start - 1);
    return text::FromChars(u.substr(from, static_cast<size_t>(std::min<int64_t>(length, INT_MAX))));
}

// 1-based position of find at or after start; 0 when absent.
int32_t InStr(const std::u32string& u, int32_t start, std::u32string_view find) {
    // InStr on "a<b" from 1 for "<" gives 2.
    if (start < 1) start = 1;
    const size_t at = u.find(find, static_cast<size_t>(start - 1));
    return at == std::u32string::npos ? 0 : static_cast<int32_t>(at + 1);
}

// FirstField("97;Expande;k;1") is "97"; text without ';' is returned whole.
std::string FirstField(const std::string& data) { return data.substr(0, data.find(';')); }

// The state a link's first data field gives inside markup; other fields keep it.
void ApplyLinkState(ListTextBlock& b) {
    const std::string first = FirstField(b.LinkData);
    // Only these codes change the state; any other first field leaves it as it was.
    if (first == "98" || first == "99") b.State = kHiddenData;
    if (first == "97") b.State = kClosed;
}

// CR and LF are dropped; lines inside an item come only from wrapping in FitBlock.
std::string WithoutLineBreaks(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

bool StartsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Expander("97;Expande;", "k", true) gives "97;Expande;k;1".
std::string Expander(const std::string& prefix, const std::string& key, bool open) {
    return prefix + key + (open ? ";1" : ";0");
}

}  // namespace

// ---- inner objects ----------------------------------------------------------------------------

UI_clsListBoxEx::UI_clsListBoxEx() { ItemHeight = 14; }

// Releases the bar, highlight, icon and block textures through Delete.
UI_clsListBoxEx::~UI_clsListBoxEx() { Delete(); }

UI_clsScrollBar& UI_clsListBoxEx::ScrollBar() {
    // Created on first use; after Delete resets it, the next call makes a new bar.
    if (!scrollBar_) scrollBar_ = std::make_unique<UI_clsScrollBar>();
    return *scrollBar_;
}

UI_clsFont& UI_clsListBoxEx::Font() {
    if (!font_) font_ = std::make_unique<UI_clsFont>();
    return *font_;
}

// The width of the expander glyph "－ ", by which children are indented.
int32_t UI_clsListBoxEx::ExpanderWidth() { return Font().Compute_X("－ ", fontName_, fontSize_, 0, 0, 0, 0); }

// ---- adding and inserting ----------------------------------------------------------------------

// The steps AddItem and InsertItem share: refusals, the parent's expander or
// a root's own, the item record and its blocks. False when refused.
bool UI_clsListBoxEx::AddCore(const std::string& strText, const std::string& Pkey, const std::string& itemkey,
                              int16_t Alignment, int32_t imgid, int16_t& oldEnd) {
    // An empty text or key is refused.
    if (strText.empty() || itemkey.empty()) return false;
    curParentKey_ = Pkey;
    // Keys are unique: an existing key refuses the item.
    if (FindItem(itemkey) > 0) return false;
    std::string text = WithoutLineBreaks(strText);
    // Styles 1 and 3 draw an expander link before each item.
    const bool expanders = style_ == 1 || style_ == 3;
    int16_t parent = 0;
    if (!Pkey.empty()) {
        // A parent key that matches no item gives 0: the item is still added, but no child count
        // rises and its record gets no ParentKey.
        parent = FindItem(Pkey);
        if (expanders) {
            // An inactive expander becomes active and keeps its open state.
            for (bool open : {false, true}) {
                const int32_t status = SetLink(Pkey, Expander("97;Expande;", Pkey, open), "",
                                               Expander("1;Expande;", Pkey, open));
                if (status != 0) throw RuntimeError(status);
            }
        }
    } else if (expanders) {
        // A root's own expander is a code-97 link, which ApplyLinkState makes closed, so it takes
        // no row until a first child turns it to code 1.
        text = "<c:255,0,255,0><l:97;Expande;" + itemkey + ";1>－ </l></c>" + text;
    }
    // Blocks after oldEnd are the ones this item creates; callers use it to find and move them.
    oldEnd = LastIndex();
    ListBoxExItem item;
    item.Key = itemkey;
    item.Text = text;
    items_.push_back(std::move(item));
    // curAlignment_ and curParentKey_ are read for every block SplitTextBlocks makes for this
    // item.
    curAlignment_ = Alignment;
    if (parent > 0) {
        items_[static_cast<size_t>(parent)].ChildCount = To16(items_[static_cast<size_t>(parent)].ChildCount + 1);
        items_.back().ParentKey = Pkey;
    }
    const std::u32string u = text::ToChars(text);
    BuildTagList(u);
    SplitTextBlocks(u, imgid);
    // A trailing empty block, as AppendBlock leaves after the last text, is dropped with its
    // textures.
    if (LastIndex() > 0 && blocks_.back().Text.empty()) {
        ReleaseBlockTextures(blocks_.back());
        blocks_.pop_back();
    }
    return true;
}

int32_t UI_clsListBoxEx::AddItem(const std::string& strText, const std::string& Pkey, const std::string& itemkey,
                                 int16_t Alignment, int32_t imgid) {
    return member_status::Run([&] {
        int16_t oldEnd = 0;
        if (!AddCore(strText, Pkey, itemkey, Alignment, imgid, oldEnd)) return;
        if (!Pkey.empty()) {
            // The child's blocks go last in its parent's group; the item goes
            // first among its siblings.
            const int16_t t = LastBlockOf(Pkey, oldEnd);
            if (t > 0) {
                // Under a closed parent block the child's new blocks are closed too, so they take
                // no row.
                if (blocks_[static_cast<size_t>(t)].State == kClosed)
                    for (size_t i = static_cast<size_t>(oldEnd) + 1; i < blocks_.size(); ++i) blocks_[i].State = kClosed;
                // When the parent's group already ends at oldEnd the new blocks are in place.
                if (t != oldEnd) MoveNewBlocksAfter(t, oldEnd);
                MoveNewItemAfter(Pkey, false);
            }
        }
        // With Refresh::Adding the bar, when shown, jumps to its end.
        ScrollRefresh(Refresh::Adding);
        if (UIState.LogOn) {
            Trace("ListBoxEx AddItem:" + strText + ",Pkey=" + Pkey + ", ItemKey=" + itemkey +
                  ",CurLineNum=" + std::to_string(curLineNum_) + ",HideLineNum=" + std::to_string(hideLineNum_));
            Trace("模拟重现：AddItem \"" + strText + "\",\"" + Pkey + "\",\"" + itemkey + "\"");
        }
    });
}

int32_t UI_clsListBoxEx::InsertItem(const std::string& strText, const std::string& itemkey, const std::string& ToKey,
                                    int16_t Alignment, int32_t imgid, const std::string& Pkey, bool bToFront) {
    return member_status::Run([&] {
        int16_t oldEnd = 0;
        if (!AddCore(strText, Pkey, itemkey, Alignment, imgid, oldEnd)) return;
        // An empty ToKey, or one with no blocks up to oldEnd, gives t 0.
        const int16_t t = ToKey.empty() ? int16_t{0} : LastBlockOf(ToKey, oldEnd);
        // t 0 with bToFront puts the blocks right after block 0 and the item at index 1; t 0
        // without bToFront leaves both at the end.
        if (t != 0 || bToFront) {
            if (t != oldEnd) MoveNewBlocksAfter(t, oldEnd);
            MoveNewItemAfter(ToKey, true);
        }
        ScrollRefresh(Refresh::Adding);
        if (UIState.LogOn) {
            const char* front = bToFront ? "True" : "False";
            Trace("ListBoxEx InsertItem: ItemText=" + strText + ",ItemKey=" + itemkey + ",ToKey=" + ToKey +
                  ",Pkey=" + Pkey + ",bToFront=" + front + ",CurLineNum=" + std::to_string(curLineNum_) +
                  ",HideLineNum=" + std::to_string(hideLineNum_));
            Trace("模拟重现：InsertItem \"" + strText + "\",\"" + itemkey + "\",\"" + ToKey + "\",\"\",\"" +
                  std::to_string(Alignment) + "\",\"\",\"" + std::to_string(imgid) + "\",\"" + Pkey + "\"," + front);
        }
    });
}

// The highest block in 1..end with text that belongs to key's item or its children; 0 none.
int16_t UI_clsListBoxEx::LastBlockOf(const std::string& key, int16_t end) const {
    for (int16_t i = end; i >= 1; --i) {
        const ListTextBlock& b = blocks_[static_cast<size_t>(i)];
        if (!b.Text.empty() && (b.ItemKey == key || b.ParentKey == key)) return i;
    }
    return 0;
}

// The blocks after oldEnd move to follow block t; their lines continue t's,
// and the blocks they pass follow them, each keeping its relative increases.
void UI_clsListBoxEx::MoveNewBlocksAfter(int16_t t, int16_t oldEnd) {
    const auto first = static_cast<size_t>(oldEnd) + 1;
    if (first >= blocks_.size()) return;
    const int32_t shiftNew = blocks_[static_cast<size_t>(t)].Line + 1 - blocks_[first].Line;
    for (size_t i = first; i < blocks_.size(); ++i) blocks_[i].Line = To16(blocks_[i].Line + shiftNew);
    if (static_cast<size_t>(t) + 1 < first) {
        // blocks_.back() is read after the first shift, so the passed blocks continue from the new
        // blocks' last line.
        const int32_t shiftOld = blocks_.back().Line + 1 - blocks_[static_cast<size_t>(t) + 1].Line;
        for (size_t i = static_cast<size_t>(t) + 1; i < first; ++i) blocks_[i].Line = To16(blocks_[i].Line + shiftOld);
    }
    std::rotate(blocks_.begin() + t + 1, blocks_.begin() + static_cast<std::ptrdiff_t>(first), blocks_.end());
}

// The new (last) item moves to just after the first item that is key's or a
// child of key's; with none, to index 1 when asked.
void UI_clsListBoxEx::MoveNewItemAfter(const std::string& key, bool toFirstWhenNone) {
    size_t to = 0;
    // The new item, the last entry, is not searched.
    for (size_t j = 0; j + 1 < items_.size(); ++j)
        if (items_[j].Key == key || items_[j].ParentKey == key) {
            to = j + 1;
            break;
        }
    if (to == 0 && toFirstWhenNone) to = 1;
    if (to == 0 || to >= items_.size()) return;
    // [0, A, B, C, new] with to = 2 becomes [0, A, new, B, C].
    std::rotate(items_.begin() + static_cast<std::ptrdiff_t>(to), items_.end() - 1, items_.end());
}

// ---- markup ------------------------------------------------------------------------------------------

// The tags of an item from its first opening tag on; a closing tag before it is text.
void UI_clsListBoxEx::BuildTagList(const std::u32string& u) {
    tagList_.assign(1, Tag{});
    const int32_t pc = InStr(u, 1, U"<c:"), pl = InStr(u, 1, U"<l:");
    // The first opening tag of either kind is entry 0; with none, the single kind-0 entry makes
    // SplitTextBlocks treat the text as plain.
    if (pc > 0 && (pc < pl || pl == 0))
        tagList_[0] = {'c', pc};
    else if (pl > 0)
        tagList_[0] = {'l', pl};
    else
        return;
    // Every later '<' is classed; one that starts none of the four tags stays text and is not
    // listed.
    for (int32_t p = InStr(u, tagList_[0].pos + 1, U"<"); p > 0; p = InStr(u, p + 1, U"<")) {
        const std::u32string_view rest = std::u32string_view(u).substr(static_cast<size_t>(p - 1));
        // Lower-case kinds open, upper-case kinds close.
        char kind = 0;
        if (rest.starts_with(U"<c:"))
            kind = 'c';
        else if (rest.starts_with(U"<l:"))
            kind = 'l';
        else if (rest.starts_with(U"</c>"))
            kind = 'C';
        else if (rest.starts_with(U"</l>"))
            kind = 'L';
        if (kind != 0) tagList_.push_back({kind, p});
    }
}

// A block that continues the one before it: same item, link and line.
ListTextBlock& UI_clsListBoxEx::AppendBlock() {
    ListTextBlock b;
    const ListTextBlock& prev = blocks_.back();
    // Colour comes from the top of the colour stack; font and position are set later by FitBlock.
    b.Color = colorStack_.back();
    b.ParentKey = curParentKey_;
    b.ItemKey = prev.ItemKey;
    b.LinkData = prev.LinkData;
    b.LinkText = prev.LinkText;
    b.Line = prev.Line;
    blocks_.push_back(std::move(b));
    return blocks_.back();
}

void UI_clsListBoxEx::SplitTextBlocks(const std::u32string& u, int32_t imgid) {
    // The stack starts with the list's font colour, which a closing colour tag never pops.
    colorStack_.assign(1, fontcolor);
    penX_ = 4;
    // Children in expander styles start one expander width further right.
    if (!curParentKey_.empty() && (style_ == 1 || style_ == 3)) penX_ = 4 + ExpanderWidth();
    const std::string key = items_.back().Key;
    // Every item starts on a new line; an icon shares it with its text.
    const int16_t line = LastIndex() == 0 ? int16_t{0} : To16(blocks_.back().Line + 1);
    if (imgid > 0) {
        ListTextBlock icon;
        icon.Line = line;
        icon.ParentKey = curParentKey_;
        icon.Alignment = curAlignment_;
        icon.IconIndex = FindIcon(imgid);
        icon.ItemKey = key;
        const ListBoxExIcon& entry = iconTable_[static_cast<size_t>(icon.IconIndex)];
        icon.Width = entry.Width;
        icon.Height = entry.Height;
        icon.Y = icon.Line * ItemHeight;
        // The icon block has no text and shares the item's first line; the text starts 4 pixels
        // past the icon's width.
        penX_ = entry.Width + 4;
        blocks_.push_back(std::move(icon));
    }
    ListTextBlock& first = blocks_.emplace_back();
    first.Color = fontcolor;
    first.ParentKey = curParentKey_;
    first.Alignment = curAlignment_;
    first.Line = line;

    // Text before the first tag is fitted into its own block first.
    if (tagList_[0].kind != 0) SplitLeadingText(u, tagList_[0].pos);
    if (tagList_.size() == 1) {
        // No tag, or a single opening tag: the whole text, markup included, in one block.
        ListTextBlock& b = blocks_.back();
        b.FontName = fontName_;
        b.FontSize = fontSize_;
        b.Color = colorStack_.back();
        b.Text = text::FromChars(u);
        b.ItemKey = key;
        b.ParentKey = curParentKey_;
        FitBlock();
        return;
    }
    for (size_t i = 0; i < tagList_.size(); ++i) {
        const Tag tag = tagList_[i];
        const bool last = i + 1 == tagList_.size();
        // q is where the next tag starts, or 0 for the last tag.
        const int32_t q = last ? 0 : tagList_[i + 1].pos;
        if (tag.kind == 'c' || tag.kind == 'l') {
            // A tag without ">" ends at position 0: its text starts at the item's first character.
            const int32_t g = InStr(u, tag.pos, U">");
            if (g > 0) {
                // "<c:255,0,255,0>" at position 1 has '>' at 15, so Mid(u, 4, 11) gives
                // "255,0,255,0".
                const std::string arg = Mid(u, tag.pos + 3, g - tag.pos - 3);
                if (tag.kind == 'l') {
                    blocks_.back().LinkData = arg;
                    ApplyLinkState(blocks_.back());
                } else {
                    const std::vector<std::string> f = text::Split(arg, ",");
                    // Only four comma fields, passed in order to D3DColorARGB, push a colour;
                    // other counts push nothing.
                    if (f.size() == 4)
                        colorStack_.push_back(D3DColorARGB(num::CInt(num::Val(f[0])), num::CInt(num::Val(f[1])),
                                                           num::CInt(num::Val(f[2])), num::CInt(num::Val(f[3]))));
                }
            }
            // Text after an opening tag that is the item's last tag is not shown.
            if (!last) TextStep(u, i, g + 1, q - 1, false);
        } else {
            if (tag.kind == 'C' && colorStack_.size() > 1) colorStack_.pop_back();
            if (tag.kind == 'L') {
                // A closing link tag ends the link for the block that takes the following text.
                blocks_.back().LinkData.clear();
                blocks_.back().LinkText.clear();
            }
            // Text starts four characters on, past "</c>" or "</l>"; after the last tag it runs to
            // the item's end.
            TextStep(u, i, tag.pos + 4, last ? INT32_MAX : q - 1, last);
        }
    }
}

// The text between two tags into the current block, fitted; a new block
// follows unless the item ends here. After an opening tag (closing false at
// the end is used by the closing tags) the link's state is applied.
void UI_clsListBoxEx::TextStep(const std::u32string& u, size_t i, int32_t from, int32_t to, bool last) {
    const bool opening = tagList_[i].kind == 'c' || tagList_[i].kind == 'l';
    ListTextBlock& b = blocks_.back();
    b.Color = colorStack_.back();
    // from 16 and to 20 take five characters; INT32_MAX takes the rest.
    b.Text = Mid(u, from, to == INT32_MAX ? INT32_MAX : int64_t{to} - from + 1);
    b.ItemKey = items_.back().Key;
    if (!b.LinkData.empty()) {
        // Inside a link the block's text is also its link text.
        b.LinkText = b.Text;
        if (opening) ApplyLinkState(b);
    }
    if (!b.Text.empty()) FitBlock();
    // A new block follows only if this one got text, so an empty gap between tags reuses the same
    // block.
    if (!last && !blocks_.back().Text.empty()) AppendBlock();
}

void UI_clsListBoxEx::SplitLeadingText(const std::u32string& u, int32_t p) {
    // A tag at position 1 has nothing before it.
    if (p == 1) return;
    ListTextBlock& b = blocks_.back();
    b.FontName = fontName_;
    b.Color = colorStack_.back();
    b.FontSize = fontSize_;
    b.Text = Mid(u, 1, p - 1);
    b.Y = b.Line * ItemHeight;
    b.ItemKey = items_.back().Key;
    b.ParentKey = curParentKey_;
    if (!b.Text.empty()) FitBlock();
    if (!blocks_.back().Text.empty()) AppendBlock();
}

// ---- line fitting and block rendering -------------------------------------------------------------

// Wraps the last block at the text area's right edge: a character whose right
// edge reaches Width ends its line; continuation lines start at 4, or at the
// child indent.
void UI_clsListBoxEx::FitBlock() {
    if (blocks_.back().Text.empty()) return;
    {
        ListTextBlock& b = blocks_.back();
        b.Y = b.Line * ItemHeight;
        b.X = penX_;
        int32_t total = 0, height = 0;
        // The cells WrapText leaves in b.Cells are read from index 1, as cells[k + 1] below.
        WrapText(b.Text, fontName_, fontSize_, b.Color, b.Cells, total, height, false, false, false, IsRimFont);
    }
    const bool child = !curParentKey_.empty();
    const int32_t indent = child ? ExpanderWidth() : 0;
    // Continuation lines start at 4, plus the expander indent for children in styles 1 and 3.
    const int32_t lineStart = 4 + ((style_ == 1 || style_ == 3) ? indent : 0);
    const std::u32string chars = text::ToChars(blocks_.back().Text);
    // A copy, since push_back below can move blocks_ and the block's own Cells with it.
    const std::vector<TextCell> cells = blocks_.back().Cells;
    auto slice = [&](size_t from, size_t to) {  // cells of characters from..to (0-based), 1-based result
        std::vector<TextCell> out(1);
        for (size_t k = from; k <= to && k + 1 < cells.size(); ++k) out.push_back(cells[k + 1]);
        return out;
    };
    int32_t x = To16(penX_);
    size_t pieceStart = 0;
    for (size_t k = 0; k < chars.size(); ++k) {
        x = To16(int64_t{x} + (k + 1 < cells.size() ? cells[k + 1].CellWidth : 0));
        // From penX_ 4 with width_ 100 and 12-pixel characters, x reaches 100 on the eighth, so
        // characters 0 to 7 form the piece.
        if (x < width_) continue;
        // The closed block is rendered by index, since push_back can invalidate references into
        // blocks_.
        const int16_t closed = LastIndex();
        ListTextBlock& cur = blocks_.back();
        cur.Color = colorStack_.back();
        cur.FontName = fontName_;
        cur.FontSize = fontSize_;
        cur.Text = text::FromChars(chars.substr(pieceStart, k + 1 - pieceStart));
        cur.X = penX_;
        cur.Y = cur.Line * ItemHeight;
        cur.Cells = slice(pieceStart, k);
        penX_ = 4 + indent;
        x = lineStart;
        // The next block keeps the item, link, state and colour and starts on the following line.
        ListTextBlock next;
        next.ParentKey = cur.ParentKey;
        next.ItemKey = cur.ItemKey;
        next.LinkData = cur.LinkData;
        if (!next.LinkData.empty()) next.LinkText = cur.LinkText;
        next.State = cur.State;
        next.Color = cur.Color;
        next.Line = To16(cur.Line + 1);
        next.Y = next.Line * ItemHeight;
        blocks_.push_back(std::move(next));
        RenderBlock(closed, 0);
        pieceStart = k + 1;
    }
    // The rest stays in the last block, and penX_ stays where it ends so the next block continues
    // the line.
    if (pieceStart < chars.size()) {
        ListTextBlock& b = blocks_.back();
        b.Text = text::FromChars(chars.substr(pieceStart));
        b.Color = colorStack_.back();
        b.FontName = fontName_;
        b.FontSize = fontSize_;
        b.X = penX_;
        b.Y = b.Line * ItemHeight;
        b.Cells = slice(pieceStart, chars.size() - 1);
        const auto length = static_cast<int32_t>(chars.size() - pieceStart);
        // A rim font moves the pen back 2 * length - 1: 5 characters ending at x 60 leave penX_ at
        // 51.
        penX_ = To16(IsRimFont ? x - (2 * length - 1) : x);
    }
    // RenderBlock skips the last block when it is empty.
    RenderBlock(LastIndex(), 0);
}

void UI_clsListBoxEx::ReleaseBlockTextures(ListTextBlock& b) {
    // Texture memory is tallied only while logging, so it is subtracted only then.
    if (UIState.LogOn) {
        SubTextureMemory(b.Texture);
        SubTextureMemory(b.HoverTexture);
    }
    b.Texture.reset();
    b.HoverTexture.reset();
}

// Plain blocks ("0", "98" or no link) wait as bitmaps for their first draw;
// links get their texture and a red hover texture at once.
void UI_clsListBoxEx::RenderBlock(int16_t index, int32_t colour) {
    ListTextBlock& b = At(blocks_, index);
    if (b.Text.empty()) return;
    // A nonzero colour overrides the block's own for this rendering only.
    const int32_t c = colour != 0 ? colour : b.Color;
    b.Bitmap.Reset();
    const std::string first = FirstField(b.LinkData);
    if (b.LinkData.empty() || first == "0" || first == "98") {
        int32_t offset = 0;
        b.Bitmap = TextToDibEx(b.Text, b.FontName, b.FontSize, c, b.Width, b.Height, offset, false, IsRimFont,
                               IsPointFont, RimColor);
        return;
    }
    // Expander links, codes 1 and 97, are rendered with the link-style flag off.
    const bool linkStyle = !(first == "1" || first == "97");
    ReleaseBlockTextures(b);
    b.Texture = TextToTexture(b.Text, b.FontName, b.FontSize, c, b.Width, b.Height, false, false, linkStyle,
                              IsRimFont, IsPointFont, RimColor);
    int32_t w = 0, h = 0;
    // The hover texture's size is discarded; the block keeps the normal texture's size.
    b.HoverTexture = TextToTexture(b.Text, b.FontName, b.FontSize, kHoverRed, w, h, false, false, linkStyle,
                                   IsRimFont, IsPointFont, RimColor);
}

// ---- links ----------------------------------------------------------------------------------------------

int32_t UI_clsListBoxEx::SetLink(const std::string& itemkey, const std::string& LinkKey,
                                 const std::string& NewLinkText, const std::string& NewLinkKey) {
    return member_status::Run([&] {
        bool placed = false;  // a link wrapped over several blocks takes the new text once
        for (ListTextBlock& b : blocks_) {
            // An empty item key changes nothing, but the layout is still refreshed.
            if (itemkey.empty()) break;
            // A match needs the item key and the exact old link data; blocks without text are
            // skipped.
            if (b.LinkData.empty() || b.Text.empty() || b.ItemKey != itemkey || b.LinkData != LinkKey) continue;
            if (!NewLinkKey.empty()) {
                const std::string first = FirstField(NewLinkKey);
                // The new code sets the state: 98 or 99 hidden data, 97 closed, anything else
                // shown.
                b.State = (first == "98" || first == "99") ? kHiddenData : (first == "97" ? kClosed : kShown);
                b.LinkData = NewLinkKey;
            }
            // Without new text only the data and state change, on every matching block.
            if (NewLinkText.empty()) continue;
            if (placed) {
                b.Text.clear();
                ReleaseBlockTextures(b);
                continue;
            }
            b.Text = NewLinkText;
            b.LinkText = NewLinkText;
            ReleaseBlockTextures(b);
            // The new text uses the list font and the block's colour, and the bitmap is dropped.
            b.Texture = TextToTexture(b.Text, fontName_, fontSize_, b.Color, b.Width, b.Height, false, false, false,
                                      IsRimFont, IsPointFont, RimColor);
            b.Bitmap.Reset();
            // Only blocks whose old data starts with "1;Expande" get a hover texture; others have
            // none after the release above.
            if (StartsWith(LinkKey, "1;Expande")) {
                int32_t w = 0, h = 0;
                b.HoverTexture = TextToTexture(b.Text, fontName_, fontSize_, kHoverRed, w, h, false, false, false,
                                               IsRimFont, IsPointFont, RimColor);
            }
            placed = true;
        }
        // Changing keeps the bar's value while the view is recomputed.
        ScrollRefresh(Refresh::Changing);
    });
}

// ---- layout and scrolling --------------------------------------------------------------------------------

// Shown text blocks get their rows: a new row wherever the line rises, each
// block centred in its row. Hidden and closed blocks take no row.
void UI_clsListBoxEx::RefreshExpander() {
    // Clipping from the previous view is cleared for every block.
    for (size_t i = 1; i < blocks_.size(); ++i) blocks_[i].ClipRows = blocks_[i].ClipTop = 0;
    int32_t rowTop = 0, previous = 0;
    for (size_t i = 1; i < blocks_.size(); ++i) {
        ListTextBlock& b = blocks_[i];
        if (b.Text.empty() || b.State != kShown) continue;
        if (b.Line > previous) rowTop += ItemHeight;
        previous = b.Line;
        b.Y = rowTop + (ItemHeight - b.Height) / 2;
    }
}

int32_t UI_clsListBoxEx::GetCurLineNum() {
    int32_t count = 0, previous = 0;
    for (size_t i = 1; i < blocks_.size(); ++i) {
        const ListTextBlock& b = blocks_[i];
        if (b.Text.empty() || b.State != kShown) continue;
        if (b.Line > previous) ++count;
        previous = b.Line;
    }
    curLineNum_ = count;
    // The count goes to curLineNum_; the return value is always 0.
    return 0;
}

// The blocks inside the view at the bar's offset, with the rows cut at its edges.
void UI_clsListBoxEx::UpdateViewRange(int32_t lines) {
    // s is the view's pixel offset: bar value times ChangePerClick.
    const int32_t s = int32_t{ScrollBar().Value()} * ScrollBar().ChangePerClick;
    if (LastIndex() == 0) {
        firstBlock_ = lastBlock_ = 0;
        return;
    }
    if (lines == 0) lines = curLineNum_;
    // When the content fits, the range is left as it was.
    if (height_ >= int64_t{ItemHeight} * lines) return;
    firstBlock_ = lastBlock_ = 0;
    for (int16_t i = 1; i <= LastIndex(); ++i) {
        ListTextBlock& b = blocks_[static_cast<size_t>(i)];
        if (b.State != kShown) continue;
        const int32_t h = b.Height;
        // u is the block's bottom inside the view: 0 or less is above it and fully clipped;
        // between 0 and h cuts h - u rows off its top.
        const int32_t u = To16(int64_t{b.Y} + h - s);
        if (u > 0 && u < h) {
            if (firstBlock_ == 0) firstBlock_ = i;
            b.ClipTop = b.ClipRows = h - u;
        } else if (u <= 0) {
            b.ClipRows = h;
        } else {
            if (firstBlock_ == 0) firstBlock_ = i;
            b.ClipTop = b.ClipRows = 0;
            // w is how far the bottom passes the view's bottom: Y 100, h 14, s 90 and height_ 20
            // give 4, so four rows are cut and this becomes the last block.
            const int32_t w = b.Y + h - height_ - s;
            if (w >= 0 && w < h) {
                lastBlock_ = i;
                b.ClipRows = w;
            } else if (w >= h) {
                // A block starting below the view makes the one before it last, unless a last
                // block is already set.
                if (lastBlock_ == 0) lastBlock_ = static_cast<int16_t>(i - 1);
            } else {
                lastBlock_ = i;
            }
        }
    }
    // With no cut at the bottom, every block to the end is in range.
    if (lastBlock_ == 0) lastBlock_ = LastIndex();
}

// The bar's Max for content of that many lines; a step of 0 counts as 1 pixel.
int16_t UI_clsListBoxEx::BarMaxFor(int32_t lines) {
    const int32_t step = std::max<int32_t>(ScrollBar().ChangePerClick, 1);
    // Two lines of slack beyond the content: 10 lines, ItemHeight 14, height_ 100 and step 2 give
    // (168 - 100) / 2 = 34.
    return To16(((int64_t{lines} + 2) * ItemHeight - height_) / step);
}

void UI_clsListBoxEx::ScrollRefresh(Refresh form) {
    // Rows are laid out before lines are counted, and both before the bar and view range read
    // them.
    RefreshExpander();
    GetCurLineNum();
    UI_clsScrollBar& bar = ScrollBar();
    if (height_ < int64_t{ItemHeight} * curLineNum_) {
        bar.Max(BarMaxFor(curLineNum_));
        bar.Visible(true);
        // After adding, the wheel step becomes 8, the bar jumps to its end and the view range
        // takes the block count as its line count.
        if (form == Refresh::Adding) {
            bar.WheelValue(8);
            bar.Value(bar.Max());
            UpdateViewRange(LastIndex());
        } else {
            UpdateViewRange(0);
        }
    } else {
        // Content that fits hides the bar, resets it to 0 and puts every block in range.
        bar.Visible(false);
        bar.Value(0);
        firstBlock_ = 0;
        lastBlock_ = LastIndex();
    }
}

// ---- lookups and keys -----------------------------------------------------------------------------------

int16_t UI_clsListBoxEx::FindItem(const std::string& key) const {
    // First match from index 1; 0 means absent.
    for (size_t i = 1; i < items_.size(); ++i)
        if (items_[i].Key == key) return static_cast<int16_t>(i);
    return 0;
}

std::string UI_clsListBoxEx::SelectItemKey() const {
    // selectItem_ is a block index, so the key is read from blocks_.
    if (selectItem_ <= 0 || selectItem_ > LastIndex()) return {};
    return blocks_[static_cast<size_t>(selectItem_)].ItemKey;
}

int32_t UI_clsListBoxEx::SetItemSelect(const std::string& itemkey) {
    // Selects the item's first block; an unknown key leaves the selection unchanged.
    for (size_t i = 0; i < blocks_.size(); ++i)
        if (blocks_[i].ItemKey == itemkey) {
            selectItem_ = static_cast<int16_t>(i);
            break;
        }
    return 0;
}

std::string UI_clsListBoxEx::ListItemKey(int16_t index, int32_t* status) const {
    // Indexes items_ directly; an index past Count() gives an empty result, and
    // member_status::Value reports the status.
    return member_status::Value<std::string>(
        status, [&] { return index > Count() ? std::string() : At(items_, index).Key; });
}

std::string UI_clsListBoxEx::ListItemText(int16_t index, int32_t* status) const {
    return member_status::Value<std::string>(
        status, [&] { return index > Count() ? std::string() : At(items_, index).Text; });
}

int16_t UI_clsListBoxEx::GetSubItemNum(int16_t index, int32_t* status) const {
    return member_status::Value<int16_t>(
        status, [&] { return index > Count() ? int16_t{0} : At(items_, index).ChildCount; });
}

std::string UI_clsListBoxEx::ListItemTextEx(const std::string& itemkey) const {
    std::string out;
    // Joins the text of all the item's blocks in order; icon blocks add nothing.
    for (size_t i = 1; i < blocks_.size(); ++i)
        if (blocks_[i].ItemKey == itemkey) out += blocks_[i].Text;
    return out;
}

std::string UI_clsListBoxEx::SetListItemKey(const std::string& OldKey, const std::string& NewKey) {
    // The key and every parent reference to it are renamed in items and blocks; the result is
    // always empty.
    for (ListBoxExItem& item : items_) {
        if (item.Key == OldKey) item.Key = NewKey;
        if (item.ParentKey == OldKey) item.ParentKey = NewKey;
    }
    for (size_t i = 1; i < blocks_.size(); ++i) {
        if (blocks_[i].ItemKey == OldKey) blocks_[i].ItemKey = NewKey;
        if (blocks_[i].ParentKey == OldKey) blocks_[i].ParentKey = NewKey;
    }
    return {};
}

int16_t UI_clsListBoxEx::GetParentNum() const {
    int16_t n = 0;
    // Items with a key and no parent count as roots.
    for (size_t i = 1; i < items_.size(); ++i)
        if (items_[i].ParentKey.empty() && !items_[i].Key.empty()) ++n;
    return n;
}

// ---- icons and colours ----------------------------------------------------------------------------------

int32_t UI_clsListBoxEx::FindIcon(int32_t id) const {
    for (size_t i = 1; i < iconTable_.size(); ++i)
        if (iconTable_[i].IconID == id) return static_cast<int32_t>(i);
    return 0;
}

int32_t UI_clsListBoxEx::LoadIcon(int32_t IconID, TexturePtr texture, int32_t Width, int32_t Height) {
    // An id already loaded keeps its first entry; the new texture is not stored.
    if (FindIcon(IconID) == 0) iconTable_.push_back(ListBoxExIcon{IconID, std::move(texture), Width, Height});
    return 0;
}

namespace {

// A highlight record takes the texture and its size, reported while the log is on.
void TakeHighlight(TextureInfo& record, TexturePtr texture, int32_t width, int32_t height) {
    // The tally changes only while logging.
    if (UIState.LogOn) {
        SubTextureMemory(record.Texture);
        AddTextureMemory(texture);
    }
    record.Texture = std::move(texture);
    record.Width = width;
    record.Height = height;
}

}  // namespace

int32_t UI_clsListBoxEx::LoadItemMoveTexture(TexturePtr texture, int32_t width, int32_t height) {
    return member_status::Run([&] {
        // ItemHeight becomes the texture's height, which later row layout uses.
        ItemHeight = To16(height);
        TakeHighlight(moveTexture_, std::move(texture), width, height);
    });
}

int32_t UI_clsListBoxEx::LoadItemSelectTexture(TexturePtr texture, int32_t width, int32_t height) {
    return member_status::Run([&] {
        ItemHeight = To16(height);
        TakeHighlight(selectTexture_, std::move(texture), width, height);
    });
}

// Renders the item's blocks in another colour; their own Color stays.
int32_t UI_clsListBoxEx::SetItemColor(const std::string& itemkey, int32_t NewColor) {
    return member_status::Run([&] {
        for (size_t i = 1; i < blocks_.size(); ++i) {
            if (blocks_[i].ItemKey != itemkey) continue;
            // With Texture emptied a plain block holds only its new bitmap; link blocks get new
            // textures. Color is unchanged, so a later RenderBlock with 0 restores it.
            blocks_[i].Texture.reset();
            RenderBlock(static_cast<int16_t>(i), NewColor);
        }
    });
}

// ---- ending ----------------------------------------------------------------------------------------------

int32_t UI_clsListBoxEx::Clear() {
    return member_status::Run([&] {
        // Textures are released before the blocks go; items_, blocks_ and tagList_ return to their
        // placeholder.
        for (ListTextBlock& b : blocks_) ReleaseBlockTextures(b);
        items_.assign(1, ListBoxExItem{});
        blocks_.clear();
        blocks_.emplace_back();
        tagList_.assign(1, Tag{});
        // The colour stack holds 0 until the next item resets it to fontcolor.
        colorStack_.assign(1, 0);
    });
}

int32_t UI_clsListBoxEx::Delete() {
    return member_status::Run([&] {
        // ScrollBar() makes a new bar on its next call.
        if (scrollBar_) scrollBar_->Delete();
        scrollBar_.reset();
        if (UIState.LogOn) {
            SubTextureMemory(moveTexture_.Texture);
            SubTextureMemory(selectTexture_.Texture);
        }
        moveTexture_.Texture.reset();
        selectTexture_.Texture.reset();
        // Icon entries stay in iconTable_ with empty textures.
        for (ListBoxExIcon& icon : iconTable_) icon.Texture.reset();
        // A nonzero status from Clear fails Delete.
        const int32_t status = Clear();
        if (status != 0) throw RuntimeError(status);
    });
}

// ---- trace ---------------------------------------------------------------------------------------------------

void UI_clsListBoxEx::Trace(const std::string& line) {
    // Each line goes through platform::Utf8ToGbk, ends with CR LF and is flushed at once.
    if (!UIState.LogOn || !UIState.LogFile) return;
    *UIState.LogFile << platform::Utf8ToGbk(line) << "\r\n";
    UIState.LogFile->flush();
}
