// Text box: construction, properties, focus, link keys and teardown.
//
// Sections: helpers | construction | geometry and frame edges | properties |
//           focus | text | link keys | teardown
#include "ui/textbox/UI_clsTextBox.h"

#include <cmath>
#include <cstdlib>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "base/clsOperXML.h"
#include "platform/Clock.h"
#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modFreeType.h"
#include "ui/textbox/TextBoxInternals.h"

// ---- helpers ------------------------------------------------------------------------------

using textbox::Rnd;
using textbox::SolidQuad;

namespace {

// This is the opaque colour of the three edges that BuildFrameEdges draws when a scroll bar sits
// on one side.
constexpr int32_t kFrameEdgeColor = static_cast<int32_t>(0xFF149CA5u);

}  // namespace

// Only shift state exactly 2 with key code 86 or 118 qualifies; a shift value with any other bit
// set gives false.
bool IsPasteKey(int16_t KeyCode, int16_t Shift) { return Shift == 2 && (KeyCode == 86 || KeyCode == 118); }

// Which fields are read depends on the bar source: Files uses Names, Textures uses Images, and
// Skin uses SkinName plus Names as button style names.
struct UI_clsTextBox::BarArgs {
    std::string Names[4];        // image files, or the skin's button style names
    std::string SkinName;
    FIBITMAP* Images[4] = {};
};

// Every list starts with one placeholder at index 0. Text and layout loops start at 1, and
// cells_[0] holds the position where the first character starts.
UI_clsTextBox::UI_clsTextBox()
    : chatCells_(1), chatMessages_(1), cells_(1), wrapLines_(1), pictureInfo_(1), clipLines_(1),
      speakHistory_(1) {}

UI_clsTextBox::~UI_clsTextBox() {
    try {
        // The destructor releases textures through Delete and swallows any exception, because a
        // destructor must not throw.
        Delete();
    } catch (...) {
        // Teardown never throws; textures are released with their references.
    }
}

UI_clsScrollBar& UI_clsTextBox::ScrollBar() {
    // The bar is created on first use; Delete drops it, so a later call builds a fresh, uncreated
    // bar.
    if (!scrollBar_) scrollBar_ = std::make_unique<UI_clsScrollBar>();
    return *scrollBar_;
}

int16_t UI_clsTextBox::LastIndex() const {
    // This is the index of the last real cell, 0 when only the placeholder exists. More than 32767
    // cells raises the overflow error instead of wrapping.
    if (cells_.size() - 1 > 32767) throw RuntimeError(kErrOverflow);
    return static_cast<int16_t>(cells_.size() - 1);
}

CharCell& UI_clsTextBox::Cell(int32_t index) { return At(cells_, index); }
const CharCell& UI_clsTextBox::Cell(int32_t index) const { return At(cells_, index); }

// The advance is the cell width times its scale, computed in float and then widened; width 12 at
// scale 0.5 advances 6.
double UI_clsTextBox::Advance(int32_t index) const {
    const CharCell& c = Cell(index);
    return static_cast<double>(static_cast<float>(c.Width) * c.Scale);
}

// This is the x where the next cell starts: a cell at X 100 with advance 6 gives 106.
double UI_clsTextBox::Right(int32_t index) const { return Cell(index).X + Advance(index); }

// Gap is half the spare height above a row, used to centre text vertically: text height 20 and row
// height 16 give 4, so the gap is 2.
int32_t UI_clsTextBox::Gap() const { return num::IntDiv(Rnd(textHeight_ - rowHeight_), 2); }

// -1 marks a missing end, and equal ends are an empty selection.
bool UI_clsTextBox::HasSelection() const { return selStart_ >= 0 && selEnd_ >= 0 && selStart_ != selEnd_; }

void UI_clsTextBox::ClearSelection() { selStart_ = selEnd_ = -1; }

// The blink clock is set 500 before now, so the cursor's blink cycle restarts from that offset.
void UI_clsTextBox::RestartBlink() { cursorTime_ = platform::Clock::Now() - 500; }

// ---- construction ----------------------------------------------------------------------------

void UI_clsTextBox::Create(const std::string& ScrollTop, const std::string& ScrollBot, const std::string& ScrollMid,
                           const std::string& ScrollSlot, int16_t ScrPos, int16_t iFontSize, int16_t itype,
                           int16_t iWidth, int16_t iHeight, bool password, const std::string& /*strPath*/,
                           const std::string& fontName) {
    // Image file names select the Files source; strPath is not used.
    BarArgs bar;
    bar.Names[0] = ScrollTop, bar.Names[1] = ScrollBot, bar.Names[2] = ScrollMid, bar.Names[3] = ScrollSlot;
    Construct(BarSource::Files, bar, ScrPos, iFontSize, itype, iWidth, iHeight, password, fontName);
}

void UI_clsTextBox::CreateEx(FIBITMAP* ScrollTop, FIBITMAP* ScrollBot, FIBITMAP* ScrollMid, FIBITMAP* ScrollSlot,
                             int16_t ScrPos, int16_t iFontSize, int16_t itype, int16_t iWidth, int16_t iHeight,
                             bool password, const std::string& fontName) {
    BarArgs bar;
    bar.Images[0] = ScrollTop, bar.Images[1] = ScrollBot, bar.Images[2] = ScrollMid, bar.Images[3] = ScrollSlot;
    Construct(BarSource::Textures, bar, ScrPos, iFontSize, itype, iWidth, iHeight, password, fontName);
}

void UI_clsTextBox::CreateFromSkin(const std::string& SkinName, const std::string& SB_ButtonUpName,
                                   const std::string& SB_ButtonDownName, const std::string& SB_ButtonRollName,
                                   const std::string& SB_ButtonSlotName, int16_t ScrPos, int16_t iFontSize,
                                   int16_t itype, int16_t iWidth, int16_t iHeight, bool password,
                                   const std::string& fontName) {
    BarArgs bar;
    bar.SkinName = SkinName;
    bar.Names[0] = SB_ButtonUpName, bar.Names[1] = SB_ButtonDownName;
    bar.Names[2] = SB_ButtonRollName, bar.Names[3] = SB_ButtonSlotName;
    Construct(BarSource::Skin, bar, ScrPos, iFontSize, itype, iWidth, iHeight, password, fontName);
}

// For Files, Construct sets Max 1 and Value 1 after placing the bar; the other two sources get Max
// 1 and Value 0 here.
void UI_clsTextBox::MakeBar(BarSource source, const BarArgs& bar) {
    UI_clsScrollBar& b = ScrollBar();
    switch (source) {
        case BarSource::Files:
            b.Create(bar.Names[0], bar.Names[1], bar.Names[2], bar.Names[3], 0, false);
            break;
        case BarSource::Textures:
            b.CreateEx(bar.Images[0], bar.Images[1], bar.Images[2], bar.Images[3], 0);
            b.Max(1);
            b.Value(0);
            break;
        case BarSource::Skin:
            b.CreateFromSkin(bar.SkinName, bar.Names[0], bar.Names[1], bar.Names[2], bar.Names[3], 0);
            b.Max(1);
            b.Value(0);
            break;
    }
}

void UI_clsTextBox::Construct(BarSource source, const BarArgs& bar, int16_t ScrPos, int16_t iFontSize,
                              int16_t itype, int16_t iWidth, int16_t iHeight, bool password,
                              const std::string& fontName) {
    // The cell and chat lists are cut back to their placeholders, so a second Create starts with
    // empty text.
    pictureInfo_.assign(1, FaceInfo{});
    cells_.assign(1, CharCell{});
    chatCells_.assign(1, ChatCell{});
    chatMessages_.assign(1, ChatMessage{});

    Visible = true;
    bPassword = password;
    left_ = top_ = 0;
    width_ = iWidth;
    height_ = iHeight;
    fontName_ = fontName;
    fontSize_ = iFontSize;
    TextColor = CursorColor = static_cast<int32_t>(0xFF000000u);
    frameColor_ = static_cast<int32_t>(0xFFFFFFFFu);
    focused_ = false;
    style_ = itype;
    // A skin-built box keeps its current frame width; the other sources use 2.
    if (source != BarSource::Skin) widthFrame_ = 2;
    MaxLine = 100;
    NumberSpeak = 10;

    // A bar is made only when its first name or image is given; a skin box of style 1 never gets
    // one.
    bool hasBar = false;
    switch (source) {
        case BarSource::Files: hasBar = !bar.Names[0].empty(); break;
        case BarSource::Textures: hasBar = bar.Images[0] != nullptr; break;
        case BarSource::Skin: hasBar = !bar.Names[0].empty() && itype != 1; break;
    }
    if (!hasBar) {
        // Style 3 here means no bar: the text area is the whole box.
        ScrollBarStyle = 3;
        textLeft_ = left_, textTop_ = top_, textWidth_ = width_, textHeight_ = height_;
    } else {
        MakeBar(source, bar);
        UI_clsScrollBar& b = ScrollBar();
        // The bar takes its own width plus 2 pixels from the text area.
        scrollBarSpace_ = num::CInt(b.Width() + 2);
        b.Top(Rnd(top_));
        b.Height(Rnd(height_));
        // Position 1 puts the bar on the left edge and 2 on the right edge. Only these values set
        // ScrollBarStyle, shrink the text area and build the frame edges; any other value leaves
        // them as they were.
        if (ScrPos == 1 || ScrPos == 2) {
            b.Left(ScrPos == 1 ? Rnd(left_) : Rnd(left_ + width_ - b.Width()));
            ScrollBarStyle = ScrPos;
            TextAreaForBarSide(ScrPos);
            BuildFrameEdges();
        }
        if (source == BarSource::Files) {
            b.Max(1);
            b.Value(1);
        }
    }

    // First 1 and last 0 make an empty visible range until text is laid out.
    firstShowCell_ = 1;
    lastShowCell_ = 0;
    alpha_ = 255;
    MeasureRowHeight();
    BuildBackVertices();
    cells_[0].X = Rnd(textLeft_);
    // Only a single-line box built from files starts its text Gap pixels down; the others start at
    // the text top.
    cells_[0].Y = (source == BarSource::Files && style_ == 1) ? Rnd(textTop_ + Gap()) : Rnd(textTop_);
    // Style 3 is never focused or enabled at creation.
    if (style_ == 3) {
        focused_ = false;
        enabled_ = false;
    } else {
        enabled_ = true;
    }
    TypeShow = 2;
    TypeRoll = 1;
}

void UI_clsTextBox::MeasureRowHeight() {
    int16_t w = 0, h = 0;
    // The row height is the measured height of one sample character in the current font.
    MeasureText("鹰", fontName_, fontSize_, w, h);
    rowHeight_ = h;
    // showRows_ is the number of rows that fit when each row gets 2 extra pixels: text height 96
    // with row height 14 gives 96 / 16 = 6.
    showRows_ = num::CInt(num::IntDiv(Rnd(textHeight_), rowHeight_ + 2));
}

// ---- geometry and frame edges -------------------------------------------------------------------

void UI_clsTextBox::TextAreaForBarSide(int16_t side) {
    // With the bar on the left (side 1), text starts after the bar's space; otherwise it starts
    // after one frame width. Example: left 0, width 200, bar space 18, frame 2, side 1 gives text
    // left 18, width 180, and height reduced by 4.
    const float B = scrollBarSpace_, F = widthFrame_;
    textLeft_ = side == 1 ? left_ + B : left_ + F;
    textTop_ = top_ + F;
    textWidth_ = width_ - B - F;
    textHeight_ = height_ - 2 * F;
}

// Three edges are drawn: top, bottom, and the side away from the bar. The top and bottom skip the
// bar's column, so side 1 draws the side edge at the right and side 2 at the left.
void UI_clsTextBox::BuildFrameEdges() {
    if (ScrollBarStyle != 1 && ScrollBarStyle != 2) return;
    const float B = scrollBarSpace_, F = widthFrame_;
    const float x = ScrollBarStyle == 1 ? left_ + B : left_;
    SolidQuad(frameTopVertices_, x, top_, width_ - B, F, kFrameEdgeColor);
    SolidQuad(frameSideVertices_, ScrollBarStyle == 1 ? left_ + width_ - F : left_, top_, F, height_,
              kFrameEdgeColor);
    SolidQuad(frameBottomVertices_, x, top_ + height_ - F, width_ - B, F, kFrameEdgeColor);
}

// The back quad covers the whole box, bar included, in the frame colour.
void UI_clsTextBox::BuildBackVertices() { SolidQuad(backVertices_, left_, top_, width_, height_, frameColor_); }

// chatMode and delta reach only the chat relayout; styles 1 and 2 relayout from the stored
// geometry.
void UI_clsTextBox::GeometryChanged(int16_t chatMode, int16_t delta) {
    BuildBackVertices();
    switch (style_) {
        case 1: RelayoutSingle(); break;
        case 2: RelayoutMulti(); break;
        case 3:
            BuildFrameEdges();
            RelayoutChat(chatMode, delta);
            break;
        default: break;
    }
}

void UI_clsTextBox::Left(float value) {
    if (value == left_) return;
    const float old = left_;
    // The text left follows the new box left directly, without the offset that TextAreaForBarSide
    // adds.
    left_ = textLeft_ = value;
    // The move is passed as a rounded delta: moving from 10 to 25.4 passes 15.
    GeometryChanged(1, num::CInt(Rnd(value - old)));
}

void UI_clsTextBox::Top(float value) {
    if (value == top_) return;
    top_ = textTop_ = value;
    GeometryChanged(2);
}

void UI_clsTextBox::Width(float value) {
    if (value == width_) return;
    width_ = value;
    // Only a single-line box widens its text area along with the box.
    if (style_ == 1) textWidth_ = value;
    GeometryChanged(3);
}

void UI_clsTextBox::Height(float value) {
    if (value == height_) return;
    height_ = textHeight_ = value;
    GeometryChanged(4);
}

void UI_clsTextBox::WidthFrame(int16_t value) {
    widthFrame_ = value;
    // Without a side bar, only the stored width changes; the text area and edges stay as they
    // were.
    if (ScrollBarStyle != 1 && ScrollBarStyle != 2) return;
    TextAreaForBarSide(ScrollBarStyle);
    BuildFrameEdges();
}

// ---- properties -------------------------------------------------------------------------------

void UI_clsTextBox::RowHeight(int16_t value) {
    rowHeight_ = value;
    // Rows are recounted with the same rule as MeasureRowHeight: text height divided by row height
    // plus 2.
    showRows_ = num::CInt(num::IntDiv(Rnd(textHeight_), rowHeight_ + 2));
}

void UI_clsTextBox::Enabled(bool value) {
    enabled_ = value;
    // Disabling drops focus, and a chat box loses focus on any change.
    if (!value || style_ == 3) focused_ = false;
}

// These create an empty bar if the box has none yet.
bool UI_clsTextBox::VisibleScrollBar() { return ScrollBar().Visible(); }
void UI_clsTextBox::VisibleScrollBar(bool value) { ScrollBar().Visible(value); }

std::string UI_clsTextBox::ScrollBarName() { return ScrollBar().ScrollBarName(); }
std::string UI_clsTextBox::SkinName() { return ScrollBar().SkinName(); }

// A font or size change remeasures the row height; an unchanged value does nothing.
void UI_clsTextBox::FontName(const std::string& value) {
    if (value == fontName_) return;
    fontName_ = value;
    MeasureRowHeight();
}

void UI_clsTextBox::fontSize(int16_t value) {
    if (value == fontSize_) return;
    fontSize_ = value;
    MeasureRowHeight();
}

void UI_clsTextBox::FrameColor(int32_t value) {
    frameColor_ = value;
    BuildBackVertices();
}

void UI_clsTextBox::SetTransparency(int16_t Trans) {
    // The transparency wraps into 0..255 (300 becomes 44), and the frame colour is rebuilt from it
    // with MakeARGB before the back quad is redrawn.
    alpha_ = static_cast<int16_t>(num::Mod(Trans, 256));
    frameColor_ = MakeARGB(alpha_, frameColor_);
    BuildBackVertices();
}

// A selection end is -1 (none) or a cell that exists.
static int16_t ClampSelectionEnd(int32_t value, int16_t last) {
    // Negative values become -1; values past the last cell clamp to it. With last 10, -5 gives -1
    // and 50 gives 10.
    if (value < 0) return -1;
    return static_cast<int16_t>(value > last ? last : value);
}

void UI_clsTextBox::SelStart(int16_t value) { selStart_ = ClampSelectionEnd(value, LastIndex()); }

// The length is the distance between the ends regardless of order; with no selection, both ends
// are -1 and the length is 0.
int16_t UI_clsTextBox::SelLength() const { return static_cast<int16_t>(std::abs(selEnd_ - selStart_)); }

void UI_clsTextBox::SelLength(int16_t value) {
    // The end is start plus length, converted with overflow checking. Start 3, length 4 and last 5
    // give end 5, and the cursor moves to 5. With no start, length 0 gives end -1 and cursor 0.
    const int16_t end = num::CInt(static_cast<double>(selStart_) + value);
    selEnd_ = ClampSelectionEnd(end, LastIndex());
    cursorPos_ = selEnd_ < 0 ? 0 : selEnd_;
}

// ---- focus ------------------------------------------------------------------------------------

void UI_clsTextBox::setFocus(bool value) {
    focused_ = value;
    // A focus request is refused for a disabled or chat box, but the blink still restarts.
    if (!enabled_ || style_ == 3) focused_ = false;
    RestartBlink();
}

// ---- text ---------------------------------------------------------------------------------------

std::string UI_clsTextBox::text() const {
    // A chat box reports no text.
    if (style_ == 3) return {};
    std::string out;
    const int32_t last = static_cast<int32_t>(cells_.size()) - 1;
    for (int32_t i = 1; i <= last; ++i) {
        const CharCell& c = cells_[i];
        // A link is written back as linkStart_, its key, linkSeparator_, the text of its cells,
        // then linkEnd_; other cells contribute only their text.
        if (!(c.IsLink && c.IsLinkStart)) {
            out += c.Text;
            continue;
        }
        out += linkStart_;
        out += c.LinkKey;
        out += linkSeparator_;
        // The link spans at least one cell and is clipped at the last cell. A start at 3 with
        // length 4 and last 5 copies cells 3 to 5, and the loop resumes at 6.
        const int32_t end = std::min(last, i + std::max<int32_t>(c.LinkLength, 1) - 1);
        for (int32_t j = i; j <= end; ++j) out += cells_[j].Text;
        out += linkEnd_;
        i = end;
    }
    return out;
}

void UI_clsTextBox::text(const std::string& value) {
    // The selection is dropped before the text is replaced, whatever the style.
    ClearSelection();
    switch (style_) {
        case 1: SetTextSingle(value); break;
        case 2: SetTextMulti(value); break;
        case 3: SetTextChat(value); break;
        default: break;
    }
}

// ---- link keys --------------------------------------------------------------------------------

int32_t UI_clsTextBox::ChannelColor(int16_t code) {
    // Channel codes 32 and 64 share one colour; any unlisted code gets the fallback colour.
    switch (code) {
        case 2: return static_cast<int32_t>(0xFFFFD700u);
        case 4: return static_cast<int32_t>(0xFF00FF00u);
        case 8: return static_cast<int32_t>(0xFFFB7803u);
        case 16: return static_cast<int32_t>(0xFF8000FFu);
        case 32:
        case 64: return static_cast<int32_t>(0xFFFF0000u);
        default: return static_cast<int32_t>(0xFFFFFFFFu);
    }
}

LinkHeader UI_clsTextBox::ParseLinkHeader(const std::string& key, int32_t defaultColor) const {
    LinkHeader h;
    h.Color = TextColor;
    if (key.empty()) return h;
    // Field 0 is the link kind; the kind decides how many fields are needed and where the colour
    // comes from.
    const std::vector<std::string> f = text::Split(key, linkSeparator_);
    const size_t n = f.size();
    try {
        switch (num::CInt(f[0])) {
            case 1:
                // Kind 1 needs at least 8 fields; a numeric field 4 is a channel code that picks
                // the colour and turns on link style.
                if (n < 8) {
                    h.WellFormed = false;
                } else if (num::IsNumeric(f[4])) {
                    h.Color = ChannelColor(num::CInt(f[4]));
                    h.LinkStyle = true;
                }
                break;
            case 0:
                // Kind 0 needs 3 fields. Exactly 3 uses the caller's default colour; a fourth
                // field is read as the colour number.
                if (n < 3) h.WellFormed = false;
                else h.Color = n == 3 ? defaultColor : num::CLng(num::Val(f[3]));
                break;
            case 2:
                h.Color = defaultColor;
                h.LinkStyle = true;
                break;
            // Any other kind keeps the text colour and the header's other defaults.
            default:
                break;
        }
    } catch (const RuntimeError&) {
        // A kind, channel or colour field that is no number or does not fit:
        // the key is not a link key.
        h = LinkHeader{};
        h.Color = TextColor;
        h.WellFormed = false;
    }
    return h;
}

bool UI_clsTextBox::ReadEditLink(std::u32string_view chars, size_t i, EditLink& link) const {
    // chars[i] is taken as the opening mark; the link runs to the next U+001F.
    const size_t p = chars.find(U'\x1F', i);
    if (p == std::u32string_view::npos) return false;
    const std::u32string_view content = chars.substr(i + 1, p - i - 1);
    // The last U+001C in the content splits the key from the shown text, so the key itself may
    // contain U+001C.
    const size_t sep = content.rfind(U'\x1C');
    if (sep == std::u32string_view::npos) return false;
    link.Key = text::FromChars(content.substr(0, sep));
    // The key is parsed with default colour 0, and a malformed key means no link is read here.
    const LinkHeader h = ParseLinkHeader(link.Key, 0);
    if (!h.WellFormed) return false;
    // Example: i 2 with the closing mark at 9 gives 6 content characters; a last U+001C at content
    // index 4 leaves a one-character text, so Length is 1 and End is 9.
    link.Text = std::u32string(content.substr(sep + 1));
    link.Length = num::CInt(static_cast<double>(link.Text.size()));
    link.Color = h.Color;
    link.End = p;
    return true;
}

void UI_clsTextBox::RemoveZeroLinks() {
    // This applies only to single-line boxes.
    if (style_ != 1) return;
    for (int32_t i = 1; i <= LastIndex();) {
        const CharCell& c = cells_[i];
        if (c.IsLinkStart) {
            const std::vector<std::string> f = text::Split(c.LinkKey, linkSeparator_);
            // A link whose key splits into exactly 3 fields with a numeric first field of 0 is
            // removed. Its cells are erased, and i stays put to test the cell that moved into its
            // place.
            if (f.size() == 3 && num::IsNumeric(f[0]) && num::CDbl(f[0]) == 0) {
                // At least one cell is erased, and never more than remain.
                const int32_t n = std::min<int32_t>(std::max<int16_t>(c.LinkLength, 1), LastIndex() - i + 1);
                cells_.erase(cells_.begin() + i, cells_.begin() + i + n);
                continue;
            }
        }
        ++i;
    }
    const int16_t last = LastIndex();
    // After removal, all cells are laid out again from the start, with the cursor kept at the last
    // visible cell.
    firstShowCell_ = last > 0 ? 1 : 0;
    lastShowCell_ = cursorPos_ = 0;
    for (int32_t i = 1; i <= last; ++i) {
        CharCell& c = cells_[i];
        // Each cell starts where the previous one ends, beginning from cells_[0]. With text left
        // 10, width 50 and 20-pixel cells, cells land at 10, 30, 50 and 70; 70 is past 60, so
        // cells 1 to 3 are shown.
        c.X = Rnd(Right(i - 1));
        c.Y = Rnd(textTop_ + Gap());
        if (c.X > textLeft_ + textWidth_) {
            lastShowCell_ = cursorPos_ = static_cast<int16_t>(i - 1);
            break;
        }
        lastShowCell_ = cursorPos_ = static_cast<int16_t>(i);
    }
}

// ---- teardown -----------------------------------------------------------------------------------

void UI_clsTextBox::ReleaseCellTexture(CharCell& cell) {
    // Face cells do not count off texture memory here; face textures are counted off through
    // pictureInfo_ in Delete.
    if (UIState.LogOn && !cell.IsFace) SubTextureMemory(cell.Texture);
    cell.Texture.reset();
}

void UI_clsTextBox::Delete() {
    // The placeholder entries are released too, and each list is left with a new placeholder.
    for (CharCell& c : cells_) ReleaseCellTexture(c);
    cells_.assign(1, CharCell{});
    for (ChatCell& c : chatCells_) {
        // Chat cells with face index 0 are the ones whose texture memory is counted off; the other
        // chat cells only drop their reference.
        if (UIState.LogOn && c.FaceIndex == 0) SubTextureMemory(c.Texture);
        c.Texture.reset();
    }
    chatCells_.assign(1, ChatCell{});
    for (FaceInfo& f : pictureInfo_) {
        if (UIState.LogOn) SubTextureMemory(f.Texture);
        f.Texture.reset();
    }
    pictureInfo_.assign(1, FaceInfo{});
    // The bar is deleted and then dropped, so a later ScrollBar() call builds a new one.
    if (scrollBar_) scrollBar_->Delete();
    scrollBar_.reset();
    wrapLines_.assign(1, TextCell{});
}
