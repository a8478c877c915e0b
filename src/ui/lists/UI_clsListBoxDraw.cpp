// Sections: item images | drawing | pointer | keys and pinyin jump | idle release
#include <FreeImage.h>

#include "base/Numbers.h"
#include "base/Text.h"
#include "platform/Clock.h"
#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modFreeType.h"
#include "ui/core/UI_modResTables.h"
#include "ui/core/UI_modSkin.h"
#include "ui/lists/UI_clsListBox.h"
#include "ui/lists/MemberStatus.h"

namespace {

using member_status::To16;

// Draws a list box whose rows are pre-rendered item images, and turns pointer, key and idle events
// into hover, selection and check-box state. BuildItemImage pastes every column's text into one
// bitmap and stores its texture in itemImages_ at n - 1, while itemData_ is read at n. DrawItems
// builds missing images a few per frame and draws icons, check boxes and images over the bars
// Render draws. MouseIn and CheckKey change hoverRow_, selectedItem_ and the scroll bar, and
// MouseIn copies the bar's value into firstCurCount_, which each drawing step takes as the item
// just above the view.
constexpr int32_t kOpaqueWhite = -1;
// Indices into ResTextures for the unchecked and checked box, used when no skin check box is
// named.
constexpr int32_t kCheckBoxClear = 73, kCheckBoxSet = 74;
// How long, in milliseconds, the pointer must stay over one row before MouseIn reports kRested.
constexpr int64_t kRestMillis = 500;
// Milliseconds without a rendering frame before CheckAutoRelease frees the item textures.
constexpr int64_t kIdleReleaseMillis = 60000;
// Key codes CheckKey treats as the down and up arrow; any other code goes to the initial-letter
// jump.
constexpr int16_t kKeyDown = 40, kKeyUp = 38;

void DrawQuad(const UIVertex (&quad)[4]) {
    if (UIDevice) UIDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(UIVertex));
}

// A text rendered in the item font and pasted into the item image, its pixels
// replacing the image's.
void PasteText(FIBITMAP* image, const std::string& text, const std::string& font, int16_t size, int32_t colour,
               int32_t x, int32_t y) {
    engine::FiBitmap glyphs = TextToDib(text, font, size, colour);
    if (glyphs) FreeImage_Paste(image, glyphs.Get(), x, y, 1000);
}

}  // namespace

// ---- item images -------------------------------------------------------------------------------

// All of item n's columns in one transparent image: column 0 at x = 2, the
// others from the first column's width on, each left-aligned or centred.
void UI_clsListBox::BuildItemImage(int16_t n) {
    const ListItemInfo& item = At(itemData_, n);
    // A single column sizes the image from the text's character count, so 10 characters at
    // charWidth_ 7 give 120 pixels; several columns take the whole list width plus 50.
    const int32_t w = columnCount_ == 1 ? text::Len(At(item.ColumnTexts, 0)) * charWidth_ + 50 : width_ + 50;
    const int32_t h = itemHeight_ + 10;
    engine::FiBitmap image(FreeImage_Allocate(w, h, 32, 0, 0, 0));
    // FreeImage_Allocate returns null when it cannot allocate; that becomes error 7 before
    // anything is pasted.
    if (!image) throw RuntimeError(7, "Out of memory");
    // Vertical offset that centres a text line in the row: itemHeight_ 20 and charHeight_ 14 give
    // 3.
    const int32_t y0 = num::CLng((itemHeight_ - charHeight_) / 2.0);
    PasteText(image.Get(), At(item.ColumnTexts, 0), fontName_, fontSize_, At(item.ColumnColors, 0), 2, y0);
    // Later columns start at the first column's width plus the same 2-pixel margin column 0 gets.
    int32_t x = firstColumnWidth_ + 2;
    for (int16_t k = 1; k < columnCount_; ++k) {
        const int16_t cw = At(columnWidths_, k);
        // A column narrower than one pixel is hidden: its text is not pasted and x does not
        // advance.
        if (cw < 1) continue;
        const std::string& text = At(item.ColumnTexts, k);
        // Alignment 1 puts the text at the column's left edge; any other value centres it, so a
        // 30-pixel text in an 80-pixel column starting at 102 lands at 127.
        const int32_t px =
            Alignment == 1 ? x : num::CLng((cw - GetTextWidth(text, fontName_, fontSize_)) / 2.0 + x);
        PasteText(image.Get(), text, fontName_, fontSize_, At(item.ColumnColors, k), px, y0);
        x += cw;
    }
    TextureInfo& slot = At(itemImages_, n - 1);
    // The slot's old texture is released before the new one replaces it; DibToTexture also writes
    // the slot's width and height.
    ReleaseImage(slot);
    slot.Texture = DibToTexture(image.Get(), slot.Width, slot.Height);
}

// After item n left the list: its image goes and the later ones move down.
void UI_clsListBox::RemoveItemImage(int16_t n) {
    if (n < 1) return;
    ReleaseImage(At(itemImages_, n - 1));
    itemImages_.erase(itemImages_.begin() + (n - 1));
    // Keeps one image slot per entry of itemTexts_, which is expected to be one shorter already;
    // an empty list still keeps one slot.
    itemImages_.resize(std::max<size_t>(itemTexts_.size(), 1));
}

// ---- drawing -----------------------------------------------------------------------------------

// One highlight bar in two halves that fade from the ends to the middle.
void UI_clsListBox::DrawBar(UIVertex (&left)[4], UIVertex (&right)[4], int32_t row, float rightWidth, int32_t ends,
                            int32_t middle) {
    const auto w = static_cast<float>(ScrollBar().Width());
    // Row 1 starts 4 pixels below the top, the same offset the items are drawn at.
    const auto y = static_cast<float>(top_ + (row - 1) * itemHeight_ + 4);
    const float half = (static_cast<float>(width_) - w) / 2;
    const auto x = static_cast<float>(left_ + 2);
    const auto h = static_cast<float>(itemHeight_);
    // The left quad goes from the ends colour to the middle colour and the right quad back, so
    // both halves meet in the middle colour.
    SetQuadVertices(x, y, half, h, ends, middle, ends, middle, left, 1, 1);
    SetQuadVertices(x + half, y, rightWidth, h, middle, ends, middle, ends, right, 1, 1);
    DrawQuad(left);
    DrawQuad(right);
}

int32_t UI_clsListBox::Render() {
    return member_status::Run([&] {
        if (!Visible) return;
        // With UIRenderFlag 0 only the background and bars are skipped; the items and scroll bar
        // are still drawn.
        if (UIRenderFlag != 0) {
            // Clearing texture stage 0 keeps the untextured background quad from being drawn with
            // the last bound texture.
            if (UIDevice) UIDevice->SetTexture(0, nullptr);
            if (!backGroundName_.empty())
                DrawSprite(backgroundImage_.Texture, 0, 0, static_cast<float>(backgroundImage_.Width),
                           static_cast<float>(backgroundImage_.Height), static_cast<float>(left_),
                           static_cast<float>(top_), 1, 1, 0, kOpaqueWhite, 0);
            else
                DrawQuad(backgroundImage_.Vertex);
            const auto rest = static_cast<float>(width_ - ScrollBar().Width());
            // d is the selection's row in the view: selectedItem_ 12 with firstCurCount_ 9 is row
            // 3; a selection outside the view draws no bar.
            const int32_t d = selectedItem_ - firstCurCount_;
            // The selection bar's right half is shorter by checkBoxWidth_: rest 200 and
            // checkBoxWidth_ 16 give 92 instead of 100.
            if (d >= 1 && d <= visibleRows_)
                DrawBar(selectLeft_, selectRight_, d, (rest - static_cast<float>(checkBoxWidth_)) / 2, SelectColor,
                        SelectColor1);
            // The hover bar is drawn after the selection bar, so it covers it on the same row.
            if (hoverRow_ > 0) DrawBar(hoverLeft_, hoverRight_, hoverRow_, rest / 2, MoveColor, MoveColor1);
        }
        DrawItems();
        if (IsShowScrollBar) ScrollBar().Render();
    });
}

void UI_clsListBox::DrawCheckBox(const ListItemInfo& item, int16_t n, int32_t rowTop) {
    TexturePtr picture;
    int32_t W = 0, H = 0;
    // An index past the resource table draws no box.
    if (checkBoxName_.empty()) {
        const int32_t index = item.Checked != 0 ? kCheckBoxSet : kCheckBoxClear;
        if (static_cast<size_t>(index) >= ResTextures.size()) return;
        const TextureInfo& res = ResTextures[static_cast<size_t>(index)];
        picture = res.Texture;
        W = res.Width;
        H = res.Height;
    } else {
        const SkinButtonStyle& style =
            At(At(Skins, skinIndex_).Buttons, item.Checked != 0 ? checkBoxSelectStyle_ : checkBoxStyle_);
        // Only the selected row uses checkBoxState_, which MouseIn sets to 2 while pressed and 3
        // while hovered; other rows draw state 0.
        const int16_t k = n == selectedItem_ ? checkBoxState_ : 0;
        picture = At(style.Texture, k);
        W = At(style.Width, k);
        H = At(style.Height, k);
    }
    // CheckBoxType 1 puts the box at the left edge, any other type against the scroll bar.
    const int32_t x = CheckBoxType == 1 ? left_ + 4 : left_ + width_ - ScrollBar().Width() - W + 2;
    const int32_t y = rowTop + 4 + (itemHeight_ - H) / 2;
    DrawSprite(picture, 0, 0, static_cast<float>(W), static_cast<float>(H), static_cast<float>(x),
               static_cast<float>(y), 1, 1, 0, item.IconColor, 0);
}

// The visible rows; an item without an image gets it here, the first row at
// once and each further three rows one frame later.
void UI_clsListBox::DrawItems() {
    // A set limit of zero hides every item.
    if (limitSet_ && showLimit_ == 0) return;
    const int16_t count = Count();
    for (int16_t r = 1; r <= visibleRows_; ++r) {
        const int32_t i = firstCurCount_ + r - 1;
        // Rows past the last item or at or beyond showLimit_ stay empty.
        if (count == 0 || i >= showLimit_ || i >= count) continue;
        const auto n = static_cast<int16_t>(i + 1);
        ListItemInfo& item = At(itemData_, n);
        const int32_t rowTop = top_ + (r - 1) * itemHeight_;
        if (hasStripIcons_) {
            for (size_t k = 1; k < stripIcons_.size(); ++k) {
                const StripIconInfo& s = stripIcons_[k];
                DrawSprite(s.Texture, 0, 0, s.Width, s.Height, static_cast<float>(left_ + s.Left),
                           static_cast<float>(rowTop + 4 + (itemHeight_ - s.Height) / 2), 1, 1, 0, kOpaqueWhite, 0);
            }
        }
        TextureInfo& image = At(itemImages_, i);
        if (!image.Texture) {
            // Row 1 gets delay 0 and is built at once; row 2 gets 1 and is built next frame; row 5
            // gets 2 (5 / 3 rounded) and is built two frames later.
            item.BuildDelay = item.BuildDelay == 0 ? To16(num::CLng(r / 3.0)) : To16(item.BuildDelay - 1);
            // image refers to the slot, so an image built here is drawn this same frame; its check
            // box appears from the next frame.
            if (item.BuildDelay <= 0) {
                BuildItemImage(n);
                item.BuildDelay = 0;
            }
        } else if (CheckBoxType == 1 || CheckBoxType == 2) {
            DrawCheckBox(item, n, rowTop);
        }
        // The icon and the item image start at the same x, after the space reserved for a left
        // check box.
        const auto x = static_cast<float>(left_ + 4 + checkBoxLeftReserve_);
        // An icon index outside the resource table draws nothing.
        if (item.Icon > 0 && static_cast<size_t>(item.Icon) < ResTextures.size()) {
            const TextureInfo& icon = ResTextures[static_cast<size_t>(item.Icon)];
            DrawSprite(icon.Texture, 0, 0, static_cast<float>(icon.Width), static_cast<float>(icon.Height), x,
                       static_cast<float>(rowTop + 4 + (itemHeight_ - icon.Height) / 2), 1, 1, 0, item.IconColor, 0);
        }
        DrawSprite(image.Texture, 0, 0, static_cast<float>(width_), static_cast<float>(height_), x,
                   static_cast<float>(rowTop + 4), 1, 1, 0, kOpaqueWhite, 0);
    }
}

// ---- pointer ---------------------------------------------------------------------------------------

int32_t UI_clsListBox::MouseIn(int32_t x, int32_t y, bool click, bool down, bool dblClick) {
    // Stays kNothing unless a branch below sets it; a failing status from Run also gives kNothing.
    int32_t result = listbox::kNothing;
    const int32_t status = member_status::Run([&] {
        UI_clsScrollBar& bar = ScrollBar();
        if (Visible && active_ && UIRenderFlag != 0) {
            const int32_t w = bar.Width();
            // inList covers the whole control including the scroll bar column; inItems leaves that
            // column out.
            const bool inList = left_ <= x && x <= left_ + width_ && top_ <= y && y <= top_ + height_;
            const bool inItems = inList && x <= left_ + width_ - w;
            if (inItems) {
                if (itemHeight_ == 0) throw RuntimeError(kErrDivisionByZero);
                // y 45 below the top with itemHeight_ 20 gives row 3.
                const int32_t row = (y - top_) / itemHeight_ + 1;
                const int16_t count = Count();
                hoverRow_ = To16(row);
                if (count == 0 || row > visibleRows_ || row > showLimit_) hoverRow_ = 0;

                // The row under the pointer is selected at the press and again at the release.
                if (down != pressLatch_) {
                    pressLatch_ = down;
                    selectedItem_ = To16(row + firstCurCount_);
                    if (count == 0 || selectedItem_ > showLimit_) selectedItem_ = 0;
                }

                const int64_t now = platform::Clock::Now();
                // Moving to another row restarts the rest timer; hoverMemo_ is the row being
                // timed.
                if (hoverMemo_ != hoverRow_) {
                    hoverMemo_ = hoverRow_;
                    hoverStart_ = 0;
                }
                if (hoverRow_ > 0 && hoverStart_ == 0) {
                    hoverStart_ = now;
                    hoverMemo_ = hoverRow_;
                }
                // A click, press or double click below replaces kRested.
                if (now - hoverStart_ >= kRestMillis && hoverMemo_ == hoverRow_ && hoverRow_ > 0)
                    result = listbox::kRested;

                if (CheckBoxType == 1 || CheckBoxType == 2) {
                    const double rowTop = top_ + (row - 1) * itemHeight_;
                    // The box's vertical band: itemHeight_ 20 and checkBoxWidth_ 12 give a margin
                    // of 4, so rowTop + 4 to rowTop + 16 count.
                    const double margin = (itemHeight_ - checkBoxWidth_) / 2.0;
                    // For CheckBoxType 2 the box zone starts one and a half box widths left of the
                    // scroll bar.
                    const double boxAt = left_ + width_ - w - 1.5 * checkBoxWidth_;
                    const bool onBox = CheckBoxType == 1 ? x <= left_ + checkBoxWidth_ : x >= boxAt;
                    if (rowTop + margin <= y && y <= rowTop + itemHeight_ - margin) {
                        // The same item index the selection uses, row plus firstCurCount_, checked
                        // against itemData_'s size.
                        const int32_t item = row - 1 + firstCurCount_ + 1;
                        // A click inside the band toggles that item's mark between 0 and 1.
                        if (click && item >= 0 && static_cast<size_t>(item) < itemData_.size()) {
                            int16_t& mark = itemData_[static_cast<size_t>(item)].Checked;
                            mark = mark == 0 ? 1 : 0;
                        }
                        // Over the box the state is 2 while clicked or pressed, else 3; leaving
                        // the band resets it to 0.
                        if (onBox) checkBoxState_ = (click || down) ? 2 : 3;
                    } else {
                        checkBoxState_ = 0;
                    }
                    if (onBox) hoverRow_ = 0;
                }
                // Click wins over press, and press over double click.
                if (click)
                    result = listbox::kClick;
                else if (down)
                    result = listbox::kHeld;
                else if (dblClick)
                    result = listbox::kDoubleClick;
            } else {
                // Outside the item area, including over the scroll bar, hover and rest timing
                // reset and the wheel is off until the pointer is back in the list.
                hoverStart_ = 0;
                hoverMemo_ = 0;
                // The latch is released only with the button up, so a held drag that leaves the
                // items and returns is not a new press.
                if (!down) pressLatch_ = false;
                bar.MouseWheel = false;
                hoverRow_ = 0;
                // A press outside the whole control clears the selection unless AlwaysSelect is
                // set.
                if (down && !AlwaysSelect && !inList) selectedItem_ = 0;
            }
            if (inList) {
                // Items set kClick themselves, so this covers a click on the scroll bar column.
                if (click && result == listbox::kNothing) result = listbox::kStripClick;
                bar.MouseWheel = true;
            }
        }
        if (IsShowScrollBar) bar.MouseIn(x, y, click, down);
        // Dragging the bar, the wheel, the keys and the limit move the list here.
        if (showLimit_ > visibleRows_ && firstCurCount_ != bar.Value()) firstCurCount_ = bar.Value();
    });
    return status == 0 ? result : listbox::kNothing;
}

// ---- keys and pinyin jump -----------------------------------------------------------------------------------

namespace {

struct InitialRange {
    char initial;
    int16_t first, last;  // signed code-page codes, both ends included
};

// Ranges ascend, each starting one past the previous end, so every code from -20319 to -2050 has
// exactly one letter.
constexpr InitialRange kInitials[] = {
    {'A', -20319, -20284}, {'B', -20283, -19776}, {'C', -19775, -19219}, {'D', -19218, -18711},
    {'E', -18710, -18527}, {'F', -18526, -18240}, {'G', -18239, -17923}, {'H', -17922, -17418},
    {'J', -17417, -16475}, {'K', -16474, -16213}, {'L', -16212, -15641}, {'M', -15640, -15166},
    {'N', -15165, -14923}, {'O', -14922, -14915}, {'P', -14914, -14631}, {'Q', -14630, -14150},
    {'R', -14149, -14091}, {'S', -14090, -13319}, {'T', -13318, -12839}, {'W', -12838, -12557},
    {'X', -12556, -11848}, {'Y', -11847, -11056}, {'Z', -11055, -2050},
};

}  // namespace

char PinyinInitial(const std::string& text) {
    const int32_t code = ListSortKey(text);
    // A key of -20300 falls in the first range and gives 'A'; a key outside all ranges gives 0.
    for (const InitialRange& r : kInitials)
        if (code >= r.first && code <= r.last) return r.initial;
    return 0;
}

void UI_clsListBox::ResetJump() {
    // Slot 0 is a placeholder so matches count from 1; cursor 0 means nothing to select.
    jumpMatches_.assign(1, 0);
    jumpCursor_ = 0;
    jumpLastKey_ = 0;
}

// The first press of a letter takes the first item with that initial, further
// presses cycle through the matches. The scan stops at the first item without
// an initial.
void UI_clsListBox::FindByInitial(int16_t KeyCode) {
    if (KeyCode == jumpLastKey_) {
        const auto matches = static_cast<int16_t>(jumpMatches_.size() - 1);
        // With 3 matches the cursor goes 1, 2, 3 and back to 1; a single match stays at 1 and is
        // selected again.
        if (matches >= 2 && ++jumpCursor_ > matches) jumpCursor_ = 1;
        return;
    }
    jumpMatches_.assign(1, 0);
    jumpCursor_ = 0;
    for (int16_t i = 1; i <= Count(); ++i) {
        const char p = PinyinInitial(itemTexts_[static_cast<size_t>(i - 1)]);
        // This return skips setting jumpLastKey_, so pressing the same key again rescans instead
        // of cycling; matches found so far are kept.
        if (p == 0) return;
        // The key matches the upper-case initial or that code plus 32, its lower-case form.
        if (KeyCode == p || KeyCode == p + ('a' - 'A')) {
            jumpMatches_.push_back(i);
            jumpCursor_ = 1;
        }
    }
    jumpLastKey_ = KeyCode;
}

int32_t UI_clsListBox::CheckKey(int16_t KeyCode) {
    return member_status::Run([&] {
        if (selectedItem_ == 0) return;
        UI_clsScrollBar& bar = ScrollBar();
        if (KeyCode == kKeyDown) {
            ResetJump();
            if (selectedItem_ < Count()) ++selectedItem_;
            // firstCurCount_ 10 and visibleRows_ 8 scroll the bar when the selection reaches 19;
            // MouseIn later copies the bar value into firstCurCount_.
            if (selectedItem_ - firstCurCount_ == visibleRows_ + 1) bar.Value(To16(bar.Value() + 1));
        } else if (KeyCode == kKeyUp) {
            ResetJump();
            if (selectedItem_ > 1) {
                --selectedItem_;
                // A selection equal to firstCurCount_ is one above the first visible row, so the
                // bar scrolls up one.
                if (selectedItem_ == firstCurCount_) bar.Value(To16(bar.Value() - 1));
            }
        } else {
            FindByInitial(KeyCode);
            // A nonzero status from Selected fails this call.
            if (jumpCursor_ > 0) {
                const int32_t status = Selected(At(jumpMatches_, jumpCursor_));
                if (status != 0) throw RuntimeError(status);
            }
        }
    });
}

// ---- idle release ------------------------------------------------------------------------------------

int32_t UI_clsListBox::CheckAutoRelease(bool bRender) {
    return member_status::Run([&] {
        if (bRender) {
            // Any rendered frame restarts the idle timer and allows another release.
            released_ = false;
            idleSince_ = 0;
            return;
        }
        if (released_) return;
        const int64_t now = platform::Clock::Now();
        // The first idle call after a render starts the timer.
        if (idleSince_ == 0) idleSince_ = now;
        if (now - idleSince_ >= kIdleReleaseMillis) {
            // DrawItems builds an image again for any slot whose texture is empty when its row is
            // next drawn.
            for (TextureInfo& image : itemImages_) ReleaseImage(image);
            released_ = true;
        }
    });
}
