// Sections: construction | properties | drawing and pointer | CheckRect
#include "base/Numbers.h"
#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/UI_clsFont.h"
#include "ui/core/UI_clsInit.h"
#include "ui/lists/MemberStatus.h"
#include "ui/lists/UI_clsListBoxEx.h"

using listboxex::kShown;
using member_status::To16;

namespace {

// All four bytes of the 32-bit ARGB colour are 255, so sprites and text are drawn at full opacity
// with no tint.
constexpr int32_t kOpaqueWhite = -1;

// Compares only the first nine characters, so shorter data, the empty string included, is never an
// expander; Render flips such links instead of reporting them.
bool IsExpanderData(const std::string& data) { return data.compare(0, 9, "1;Expande") == 0; }

// The four vertices form two triangles as a strip; with no device nothing is drawn and no error is
// raised.
void DrawQuad(const UIVertex (&quad)[4]) {
    if (UIDevice) UIDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(UIVertex));
}

}  // namespace

// ---- construction ------------------------------------------------------------------------------

// ItemHeight from the height of "鹰" in the list's font, plus 3.
void UI_clsListBoxEx::RowHeight() {
    const int32_t h = Font().Compute_Y("鹰", fontName_, fontSize_, 0, 0, 0, 0);
    // The +3 below must still fit an int16 (32764 + 3 = 32767); the throw reaches the calling
    // member's status through member_status::Run.
    if (h >= 32765) throw RuntimeError(kErrOverflow);
    ItemHeight = static_cast<int16_t>(h + 3);
}

// What both creators do once the bar exists.
int32_t UI_clsListBoxEx::Construct() {
    // Defaults only fill fields that are still zero or empty, so CreateFromSkin keeps a size and
    // font set before it, while Create clears them first and always gets the defaults.
    Visible = true;
    left_ = top_ = 0;
    if (width_ == 0) width_ = 48;
    if (height_ == 0) height_ = 200;
    if (fontName_.empty()) fontName_ = "宋体";
    if (fontSize_ == 0) fontSize_ = 10;
    fontcolor = kOpaqueWhite;
    MoveColor = D3DColorARGB(64, 255, 255, 0);
    SelectColor = D3DColorARGB(128, 128, 255, 128);
    RimColor = 1;
    UI_clsScrollBar& bar = ScrollBar();
    // The bar stands one bar width right of the text area, leaving a gap as wide as the bar: left
    // 0, width 48, bar 16 puts it at 64.
    bar.Left(left_ + width_ + bar.Width());
    bar.Top(top_);
    bar.Height(height_);
    bar.Value(0);
    bar.Max(10);
    bar.WheelValue(8);
    // ChangePerClick is also the pixel step per bar value in BandTop, so value 3 scrolls the
    // content up 12 pixels.
    bar.ChangePerClick = 4;
    // Measured after the font defaults above, so the row pitch matches the font actually used.
    RowHeight();
    // Element 0 of blocks_ is unused, so the view starts at block 1.
    firstBlock_ = 1;
    return 0;
}

int32_t UI_clsListBoxEx::Create(FIBITMAP* up, FIBITMAP* down, FIBITMAP* thumb, FIBITMAP* track) {
    return member_status::Run([&] {
        ScrollBar().CreateEx(up, down, thumb, track, 0);
        // Clearing these makes Construct apply its defaults even on a second Create.
        width_ = height_ = 0;
        fontName_.clear();
        fontSize_ = 0;
        Construct();
    });
}

int32_t UI_clsListBoxEx::CreateFromSkin(const std::string& SkinName, const std::string& up, const std::string& down,
                                        const std::string& roll, const std::string& slot) {
    return member_status::Run([&] {
        ScrollBar().CreateFromSkin(SkinName, up, down, roll, slot, 0);
        Construct();
    });
}

// ---- properties ----------------------------------------------------------------------------------

int32_t UI_clsListBoxEx::Left(int32_t value) {
    return member_status::Run([&] {
        // An unchanged value returns early, so the bar is not moved again.
        if (value == left_) return;
        left_ = value;
        ScrollBar().Left(left_ + width_ + ScrollBar().Width());
    });
}

int32_t UI_clsListBoxEx::Top(int32_t value) {
    return member_status::Run([&] {
        if (value == top_) return;
        top_ = value;
        ScrollBar().Top(top_);
    });
}

int32_t UI_clsListBoxEx::Width() {
    UI_clsScrollBar& bar = ScrollBar();
    // With the bar shown or skinned, the gap and the bar are added: width_ 48 and bar 16 report
    // 80.
    return bar.Visible() || !bar.SkinName().empty() ? width_ + 2 * bar.Width() : width_;
}

// A skinned list takes the value as its full width, gap and bar included.
int32_t UI_clsListBoxEx::Width(int32_t value) {
    return member_status::Run([&] {
        if (value == width_) return;
        UI_clsScrollBar& bar = ScrollBar();
        // Skinned, 100 with a 16-wide bar stores 68, and Width() reports 100 again; unskinned, the
        // value is stored as is.
        width_ = bar.SkinName().empty() ? value : value - 2 * bar.Width();
        bar.Left(left_ + width_ + bar.Width());
        // The highlight widths are only seeded while still zero; Render sets both every frame in
        // Styles 0 and 3.
        if (selectTexture_.Width == 0) selectTexture_.Width = width_ + bar.Width();
        if (moveTexture_.Width == 0) moveTexture_.Width = width_ + bar.Width();
    });
}

int32_t UI_clsListBoxEx::Height(int32_t value) {
    return member_status::Run([&] {
        if (value == height_) return;
        height_ = value;
        ScrollBar().Height(height_);
        PropertyScrollUpdate();
    });
}

int32_t UI_clsListBoxEx::FontName(const std::string& value) {
    return member_status::Run([&] {
        if (value == fontName_) return;
        fontName_ = value;
        // The row pitch is remeasured only while the select texture has no height, so a loaded
        // height keeps ItemHeight as it is.
        if (selectTexture_.Height == 0) RowHeight();
        PropertyScrollUpdate();
    });
}

int32_t UI_clsListBoxEx::fontSize(int16_t value) {
    return member_status::Run([&] {
        if (value == fontSize_) return;
        fontSize_ = value;
        if (selectTexture_.Height == 0) RowHeight();
        PropertyScrollUpdate();
    });
}

int32_t UI_clsListBoxEx::Style(int16_t value) {
    // Nothing here can fail, so no status wrapper is needed; AlwaysSelect is set for Style 0 but
    // is not cleared for the other styles.
    style_ = value;
    if (value == 0) AlwaysSelect = true;
    return 0;
}

int32_t UI_clsListBoxEx::selectitem(int32_t value) {
    return member_status::Run([&] { selectItem_ = To16(value); });
}

std::string UI_clsListBoxEx::SkinName() { return ScrollBar().SkinName(); }
std::string UI_clsListBoxEx::ScrollBarName() { return ScrollBar().ScrollBarName(); }

// After a change of size or font: the bar's range for the current lines (also
// when the bar was hidden), then the view range.
void UI_clsListBoxEx::PropertyScrollUpdate() {
    UI_clsScrollBar& bar = ScrollBar();
    // Widened to 64 bits so the product cannot overflow: pitch 15 × 20 lines = 300 > 200 shows the
    // bar.
    if (height_ < int64_t{ItemHeight} * curLineNum_) {
        bar.Max(BarMaxFor(curLineNum_));
        bar.Visible(true);
    } else {
        bar.Visible(false);
        // With no bar, every block through the last is in the view range.
        lastBlock_ = LastIndex();
    }
    UpdateViewRange(0);
}

// ---- drawing and pointer ---------------------------------------------------------------------------

// View and pointer indexes left beyond the blocks (as after Clear) are repaired.
void UI_clsListBoxEx::RepairIndexes() {
    if (firstBlock_ > LastIndex() || lastBlock_ > LastIndex()) {
        UpdateViewRange(0);
        // When even a fresh view range lies beyond the blocks, both ends fall back to the unused
        // element 0.
        if (firstBlock_ > LastIndex() || lastBlock_ > LastIndex()) firstBlock_ = lastBlock_ = 0;
    }
    // Hover and selection are reset together whenever either points past the blocks.
    if (hoverBlock_ > LastIndex() || selectItem_ > LastIndex()) hoverBlock_ = selectItem_ = 0;
}

// Top of a block's drawn band on the screen, at the bar's offset.
float UI_clsListBoxEx::BandTop(const ListTextBlock& b) {
    // top_ 100, Y 45, value 3, step 4, ClipTop 0 gives 100 + 45 − 12 = 133.
    const int32_t offset = int32_t{ScrollBar().Value()} * ScrollBar().ChangePerClick;
    return static_cast<float>(top_ + b.Y - offset + b.ClipTop);
}

// A pending bitmap becomes the block's texture at its first draw.
void UI_clsListBoxEx::UploadBlockTextures(int16_t i) {
    ListTextBlock& b = blocks_[static_cast<size_t>(i)];
    if (!b.Bitmap) return;
    int32_t w = 0, h = 0;
    TexturePtr texture = DibToTexture(b.Bitmap.Get(), w, h);
    // A failed conversion leaves the block without a texture, yet the bitmap is still dropped, so
    // later frames do not retry it.
    if (texture) b.Texture = std::move(texture);
    b.Bitmap.Reset();
}

std::string UI_clsListBoxEx::Render(int32_t x, int32_t y, bool IsClick, bool MouseDown, bool Dclick,
                                    int32_t* status) {
    std::string result;
    // The result is built inside the wrapper and discarded on any error (see the return below).
    const int32_t code = member_status::Run([&] {
        if (!Visible) return;
        UI_clsScrollBar& bar = ScrollBar();
        const int32_t barW = bar.Width();
        // Styles 0 and 3 track row hover and selection; Styles 1 and 3 report links.
        const bool rows = style_ == 0 || style_ == 3, links = style_ == 1 || style_ == 3;
        std::string hoverData, hoverText;
        // Runs before any indexing so the loops below stay inside blocks_.
        RepairIndexes();

        // Highlights of the previous frame's hover and selection.
        if (rows) {
            // A hidden bar leaves its space, gap included, to the highlight.
            const int32_t W = bar.Visible() ? width_ + barW : width_ + 2 * barW;
            selectTexture_.Width = moveTexture_.Width = W;
            auto quad = [&](int16_t index, int32_t colour, TextureInfo& record) {
                const ListTextBlock& b = blocks_[static_cast<size_t>(index)];
                // Centres the band on the row: pitch 18 and block height 12 give d 3, a band from
                // 3 pixels above the block, 18 − ClipRows − 3 tall.
                const int32_t d = (ItemHeight - b.Height) / 2;
                SetQuadVertices(static_cast<float>(left_), BandTop(b) - static_cast<float>(d),
                                static_cast<float>(W), static_cast<float>(ItemHeight - b.ClipRows - d), colour, colour,
                                colour, colour, record.Vertex, 1, 1);
            };
            // Either index may be 0 here, which builds a quad from the unused element 0.
            if (hoverBlock_ > 0 || selectItem_ > 0) {
                quad(selectItem_, SelectColor, selectTexture_);
                quad(hoverBlock_, MoveColor, moveTexture_);
            }
            if (UIRenderFlag != 0) {
                if (UIDevice) UIDevice->SetTexture(0, nullptr);
                // The selection is drawn only inside the view range and only for a shown block.
                if (selectItem_ != 0 && firstBlock_ <= selectItem_ && selectItem_ <= lastBlock_ &&
                    blocks_[static_cast<size_t>(selectItem_)].State == kShown)
                    DrawQuad(selectTexture_.Vertex);
                const UIVertex* v = moveTexture_.Vertex;
                // The hover quad is drawn only while its first and fourth vertices lie inside the
                // list's vertical extent.
                if (hoverBlock_ != 0 && v[0].Y >= static_cast<float>(top_) &&
                    v[3].Y <= static_cast<float>(top_ + height_))
                    DrawQuad(moveTexture_.Vertex);
            }
        }

        // Hit pass: the last row hit wins; the first link hit ends the pass.
        if (left_ <= x && x <= left_ + width_ + barW && top_ <= y && y <= top_ + height_ && UIRenderFlag != 0) {
            // The highlights above used last frame's indexes; this pass sets the ones the next
            // frame draws.
            for (int16_t i = firstBlock_; i <= lastBlock_ && i <= LastIndex(); ++i) {
                ListTextBlock& b = blocks_[static_cast<size_t>(i)];
                if (b.State != kShown) continue;
                const float top = BandTop(b), bottom = top + static_cast<float>(b.Height - b.ClipRows);
                const bool inBand = top <= static_cast<float>(y) && static_cast<float>(y) <= bottom;
                // Later rows overwrite hoverBlock_, so the last row hit wins.
                if (rows && inBand) {
                    hoverBlock_ = i;
                    // A press selects only unaligned blocks, and in Style 3 never a root.
                    if (MouseDown && b.Alignment == 0 && !(style_ == 3 && b.ParentKey.empty())) selectItem_ = i;
                    if (IsClick) result.assign(1, '2');
                    // A double click overrides a click in the same frame.
                    if (Dclick) result.assign(1, '3');
                }
                if (!links || b.LinkData.empty() || !inBand || x < left_ + b.X || x > left_ + b.X + b.Width) continue;
                hoverData = b.LinkData;
                hoverText = b.LinkText;
                // A click reports a link only after a press over a link latched in an earlier
                // frame; expander data ending in '0' opens its group, any other ending closes it.
                if (IsClick && pressLatch_) {
                    if (!IsExpanderData(b.LinkData)) {
                        result.assign("2;").append(b.LinkData);
                        selectItem_ = i;
                    } else {
                        Flip(i, b.LinkData.back() == '0');
                    }
                } else {
                    // Without such a click, the latch records whether the button is down now, and
                    // hovering is reported as "1;".
                    pressLatch_ = MouseDown;
                    result.assign("1;").append(b.LinkData);
                }
                break;
            }
        }

        // Draw pass: plain blocks get their texture at their first draw.
        for (int16_t i = firstBlock_; i <= lastBlock_ && i <= LastIndex(); ++i) {
            // Hidden blocks in range are converted too, before the state check below.
            if (!blocks_[static_cast<size_t>(i)].Texture && !blocks_[static_cast<size_t>(i)].Text.empty())
                UploadBlockTextures(i);
            const ListTextBlock& b = blocks_[static_cast<size_t>(i)];
            int32_t bx = To16(int64_t{left_} + b.X);
            // Width_ 200, bar 16 and block 60 shift the block right by (216 − 60) / 2 = 78.
            if (b.Alignment == 8) bx = To16(int64_t{left_} + b.X + (width_ + barW - b.Width) / 2);
            const float top = BandTop(b);
            // Blocks starting at or below the list's bottom are skipped.
            if (top >= static_cast<float>(top_ + height_) || b.State != kShown) continue;
            const TexturePtr* texture = &b.Texture;
            // Matching both data and text lights every block of a wrapped link together.
            if (b.HoverTexture && b.LinkData == hoverData && b.LinkText == hoverText)
                texture = &b.HoverTexture;
            else if (b.IconIndex != 0)
                texture = &At(iconTable_, b.IconIndex).Texture;
            // Source rows start at ClipTop and leave out ClipRows, matching the band used for
            // hits.
            DrawSprite(*texture, 0, static_cast<float>(b.ClipTop), static_cast<float>(b.Width),
                       static_cast<float>(b.Height - b.ClipRows), static_cast<float>(bx), top, 1, 1, 0, kOpaqueWhite,
                       0);
        }

        // Pointer bookkeeping, then the bar.
        if (x < left_ || x > left_ + width_ + 2 * barW || y < top_ || y > top_ + height_ + ItemHeight) {
            bar.MouseWheel = false;
            hoverBlock_ = 0;
            if (IsClick && !AlwaysSelect) selectItem_ = 0;
        } else {
            bar.MouseWheel = true;
            // The pointer over the bar's column clears the row hover.
            if (x >= left_ + width_ + barW) hoverBlock_ = 0;
            // With no hover this is element 0.
            const ListTextBlock& h = blocks_[static_cast<size_t>(hoverBlock_)];
            // Measured at the bar's offset, as every other band of the list.
            if (static_cast<float>(y) >= BandTop(h) - static_cast<float>(h.ClipTop) + static_cast<float>(h.Height) +
                                              static_cast<float>(ItemHeight)) {
                // More than one row below the hovered block's bottom clears the hover, and a click
                // there clears the selection unless AlwaysSelect.
                hoverBlock_ = 0;
                if (IsClick && !AlwaysSelect) selectItem_ = 0;
            }
        }
        if (bar.Visible()) {
            const int16_t before = bar.Value();
            bar.MouseIn(x, y, IsClick, MouseDown);
            // The view range is recomputed only when the bar's value changed this frame.
            if (bar.Value() != before) UpdateViewRange(0);
            bar.Render();
        }
    });
    if (status) *status = code;
    return code == 0 ? result : std::string();
}

// ---- CheckRect ----------------------------------------------------------------------------------------

bool UI_clsListBoxEx::CheckRect(int16_t x, int16_t y) {
    if (!Visible) return false;
    UI_clsScrollBar& bar = ScrollBar();
    // Only blocks in the view range are tested, whatever their state.
    for (int16_t i = firstBlock_; i <= lastBlock_ && i <= LastIndex(); ++i) {
        const ListTextBlock& b = blocks_[static_cast<size_t>(i)];
        if (!b.LinkData.empty()) {
            const float top = BandTop(b), bottom = top + static_cast<float>(b.Height - b.ClipRows);
            // Data whose first character is '0' does not count as a link here.
            if (left_ + b.X <= x && x <= left_ + b.X + b.Width && top <= y && y <= bottom && b.LinkData[0] != '0')
                return true;
        } else if (bar.Visible() && bar.Left() <= x && x <= bar.Left() + bar.Width() && bar.Top() <= y &&
                   y <= bar.Top() + bar.Height()) {
            // The bar's rectangle is checked only at non-link blocks, so a view holding only link
            // blocks never reports the bar.
            return true;
        }
    }
    return false;
}
