// Text box: drawing. The background quad, the shown cells (emoticons step
// their frames at their entry's speed, all cells of one entry together), the
// caret with its 500/1000 ms blink, the selection highlight and the scroll bar.
//
// Sections: helpers | Render | single line | multi-line | chat view
#include <algorithm>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "platform/Clock.h"
#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/UI_DeviceRecorder.h"
#include "ui/core/UI_clsInit.h"
#include "ui/textbox/TextBoxInternals.h"
#include "ui/textbox/UI_clsTextBox.h"

namespace {

// Draws the text box each frame: Render fills the background quad, picks one of three layouts by
// style_ (1 single line, 2 multi-line, 3 chat view), then draws or hides the scroll bar. Each
// layout brackets its cell drawing with StepsDue and StoreSteps: StepsDue decides once which
// emoticon entries advance, every cell of such an entry steps its Frame, and StoreSteps records
// the step time in that entry's ColorKey. The caret and selection are rebuilt as solid quads from
// cell positions on every call, and cursorTime_ carries the blink phase across calls. Device draws
// are skipped when UIRenderFlag is zero, but frame, caret-timer and input-method updates still
// run.
constexpr int32_t kSelectionColor = static_cast<int32_t>(0x960000FFu);
constexpr int32_t kSpriteWhite = static_cast<int32_t>(0xFFFFFFFFu);

}  // namespace

using textbox::Rnd;
using textbox::SolidQuad;

// ---- helpers ------------------------------------------------------------------------------------

void UI_clsTextBox::UnbindTexture() const { RecordingDevice(UIDevice).SetTexture(0, nullptr); }

void UI_clsTextBox::DrawQuad(const UIVertex v[4]) const {
    // Four vertices as a triangle strip give two triangles, one quad.
    RecordingDevice(UIDevice).DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(UIVertex));
}

// Which entries step their frame now: at least Speed ms since their last
// step (kept in ColorKey as the clock's low 32 bits).
void UI_clsTextBox::StepsDue(int64_t now) {
    // Entry 0 is never checked and stays 0, so cells with FaceIndex 0 never step.
    stepsDue_.assign(pictureInfo_.size(), 0);
    const uint32_t now32 = static_cast<uint32_t>(now);
    for (size_t k = 1; k < pictureInfo_.size(); ++k) {
        // The subtraction is done on unsigned 32-bit values and read back as signed, so it
        // survives the clock's low bits wrapping: with now32 = 5 and a stored ColorKey of -16
        // (0xFFFFFFF0), elapsed is 21.
        const int32_t elapsed = static_cast<int32_t>(now32 - static_cast<uint32_t>(pictureInfo_[k].ColorKey));
        stepsDue_[k] = elapsed >= pictureInfo_[k].Speed ? 1 : 0;
    }
}

// Must run after every cell has been drawn, because DrawFaceCell and RenderChat read stepsDue_
// while the old ColorKey would make later calls see the step as still due.
void UI_clsTextBox::StoreSteps(int64_t now) {
    for (size_t k = 1; k < pictureInfo_.size() && k < stepsDue_.size(); ++k)
        if (stepsDue_[k]) pictureInfo_[k].ColorKey = static_cast<int32_t>(static_cast<uint32_t>(now));
}

// Draws one emoticon cell from its frame of the sheet, then steps the frame
// when its entry steps. An entry of fewer than one frame counts as one.
void UI_clsTextBox::DrawFaceCell(CharCell& cell, float scale) {
    const FaceInfo& f = At(pictureInfo_, cell.FaceIndex);
    DrawSprite(cell.Texture, static_cast<float>(cell.Frame) * f.SpriteWidth, 0, static_cast<float>(cell.Width),
               static_cast<float>(cell.Height), static_cast<float>(cell.X), static_cast<float>(cell.Y), scale, scale,
               0, kSpriteWhite, 0);
    // Frames wrap: with Frame 3 and FaceFrames 4 the next frame is (3+1)%4 = 0. The source x is
    // Frame times the entry's SpriteWidth, so frames sit side by side on one row of the sheet.
    if (At(stepsDue_, cell.FaceIndex)) cell.Frame = static_cast<int16_t>((cell.Frame + 1) % FaceFrames(cell.FaceIndex));
}

// ---- Render -----------------------------------------------------------------------------------------

int32_t UI_clsTextBox::Render() {
    // Returns what textbox::ErrorNumberOf reports for the drawing run; a hidden box draws nothing.
    return textbox::ErrorNumberOf([&] {
        if (!Visible) return;
        const int64_t now = platform::Clock::Now();
        // Cleared first so the background quad is drawn untextured.
        UnbindTexture();
        if (UIRenderFlag != 0) DrawQuad(backVertices_);
        switch (style_) {
            case 1: RenderSingleLine(now); break;
            case 2: RenderMultiLine(now); break;
            case 3: RenderChat(now); break;
            default: break;
        }
        if (style_ == 2) {
            // The bar shows only when the rows do not fit.
            int32_t sum = 0;
            // Adds the RowHeight of each cell that starts a row different from the cell before it,
            // so the row of cells_[0] is not counted: rows 0,0,1,1,2 add the heights of cells 2
            // and 4.
            for (size_t i = 1; i < cells_.size(); ++i)
                if (cells_[i].Row != cells_[i - 1].Row) sum += cells_[i].RowHeight;
            ScrollBar().Visible(sum > textHeight_);
            if (sum > textHeight_) ScrollBar().Render();
        } else {
            // Styles 1 and 3 leave the bar's visibility to whatever was set before.
            ScrollBar().Render();
        }
    });
}

// ---- single line -------------------------------------------------------------------------------------

void UI_clsTextBox::RenderSingleLine(int64_t now) {
    StepsDue(now);
    const int16_t last = LastIndex();
    // Cells are drawn only when at least one cell exists and firstShowCell_ is set; the range is
    // capped at the last cell.
    if (last >= 1 && firstShowCell_ > 0) {
        for (int32_t i = firstShowCell_; i <= std::min<int32_t>(lastShowCell_, last); ++i) {
            CharCell& c = cells_[i];
            if (c.IsFace) {
                DrawFaceCell(c, c.Scale);
            } else {
                DrawSprite(c.Texture, 0, 0, static_cast<float>(c.Width), static_cast<float>(c.Height),
                           static_cast<float>(c.X), static_cast<float>(c.Y), 1, 1, 0, kSpriteWhite, 0);
            }
        }
    }
    StoreSteps(now);
    UnbindTexture();
    // A disabled box shows neither caret nor selection, but its emoticons still animate above.
    if (!enabled_) return;

    const int32_t L = Gap();
    if (focused_) {
        UnbindTexture();
        const CharCell& C = Cell(cursorPos_);
        // The caret sits right after the cursor cell, whose width is multiplied by its Scale.
        SolidQuad(cursorVertices_, static_cast<float>(C.X + C.Scale * static_cast<float>(C.Width)), textTop_ + L, 2,
                  rowHeight_, CursorColor);
        Ime().SetLeft(static_cast<float>(C.X + 10));
        Ime().SetTop(static_cast<float>(Rnd(textTop_ + rowHeight_ + L - 10)));
        const int64_t elapsed = now - cursorTime_;
        // Blink: the caret is drawn while elapsed is 500 to 999 ms and at 1000 ms, when the timer
        // resets. With cursorTime_ 0, it is hidden at 300, shown at 700 and 1000, then hidden
        // again at 1200.
        if (elapsed >= 500) {
            // firstShowCell_ - 1 is allowed because the caret after that cell stands at the left
            // edge of the shown text.
            if (cursorPos_ >= firstShowCell_ - 1 && cursorPos_ <= lastShowCell_ && UIRenderFlag != 0)
                DrawQuad(cursorVertices_);
            if (elapsed >= 1000) cursorTime_ = now;
        }
    }

    if (selStart_ == selEnd_ || selStart_ == -1 || selEnd_ == -1) return;
    int32_t lo = std::min(selStart_, selEnd_), hi = std::max(selStart_, selEnd_);
    // The highlight starts after cell lo, so clamping lo to firstShowCell_ - 1 starts it at the
    // first shown cell.
    if (lo < firstShowCell_) lo = firstShowCell_ - 1;
    if (hi > lastShowCell_) hi = lastShowCell_;
    int32_t top = Cell(lo + 1).Y;
    int16_t width = 0;
    int32_t height = 0;
    const double R = textTop_ + textHeight_ - L;
    for (int32_t i = lo + 1; i <= hi; ++i) {
        const CharCell& c = Cell(i);
        width = num::CInt(Rnd(width + c.Scale * static_cast<float>(c.Width)));
        top = std::min(top, c.Y);
        // The height is the largest distance from a selected cell's top down to the text area's
        // bottom less the gap.
        if (R - c.Y > height) height = Rnd(R - c.Y);
    }
    const CharCell& from = Cell(lo);
    if (width > textWidth_) width = num::CInt(Rnd(textWidth_));
    // The width is capped twice, at the text width and then so the quad ends at the box's right
    // edge (left_ + width_).
    if (from.X + from.Width + width > left_ + width_) width = num::CInt(Rnd(left_ + width_ - (from.X + from.Width)));
    SolidQuad(selVertices_, static_cast<float>(from.X + from.Scale * static_cast<float>(from.Width)),
              static_cast<float>(top), width, static_cast<float>(height), kSelectionColor);
    if (UIRenderFlag != 0) DrawQuad(selVertices_);
}

// ---- multi-line ----------------------------------------------------------------------------------------

void UI_clsTextBox::RenderMultiLine(int64_t now) {
    StepsDue(now);
    const int16_t last = LastIndex();
    // V is the first shown row and W the last; cells outside V..W are skipped.
    const int32_t V = ScrollBar().Value(), W = V + showRows_ - 1;
    if (style_ == 2) {
        for (int32_t i = 1; i <= last; ++i) {
            CharCell& c = cells_[i];
            if (c.Row < V || c.Row > W) continue;
            if (c.IsFace) {
                DrawFaceCell(c, 1);
            } else {
                DrawSprite(c.Texture, 0, 0, static_cast<float>(c.Width), static_cast<float>(c.Height),
                           static_cast<float>(c.X), static_cast<float>(c.Y), 1, 1, 0, kSpriteWhite, 0);
            }
        }
        StoreSteps(now);
    }

    // Set only by place, so the caret is drawn only when one of the branches below put it on a
    // shown row.
    bool mayShow = false;
    if (style_ == 2 && focused_) {
        // The caret quad and the input-method window by where the caret stands.
        auto place = [&](float x, float y, float imeX, float imeY) {
            SolidQuad(cursorVertices_, x, y, 2, rowHeight_, CursorColor);
            Ime().SetLeft(imeX);
            Ime().SetTop(imeY);
            mayShow = true;
        };
        const CharCell& C = Cell(cursorPosMulti_);
        const float textLeft = static_cast<float>(Rnd(textLeft_));
        // A cursor past a cell stands after it; off-screen, only the input-method window follows
        // it.
        if (cursorPos_ != 0) {
            if (C.Row >= V && C.Row <= W) {
                place(static_cast<float>(C.X + C.Width), static_cast<float>(C.Y + C.Height - rowHeight_),
                      static_cast<float>(C.X + C.Width), static_cast<float>(C.Y + rowHeight_ - 10));
            } else {
                Ime().SetLeft(static_cast<float>(C.X + C.Width));
                Ime().SetTop(static_cast<float>(C.Y + rowHeight_ - 10));
            }
        } else if (C.Row + 1 >= V && C.Row + 1 <= W) {
            if (last == 0) {
                place(textLeft_, static_cast<float>(C.Y), textLeft, static_cast<float>(C.Y + rowHeight_ - 10));
            } else if (cursorPosMulti_ == last) {
                place(textLeft_, static_cast<float>(C.Y + C.Height), textLeft,
                      static_cast<float>(C.Y + rowHeight_ - 10));
            } else {
                const CharCell& N = Cell(cursorPosMulti_ + 1);
                place(textLeft_, static_cast<float>(N.Y + N.Height - rowHeight_), textLeft,
                      static_cast<float>(N.Y + rowHeight_ - 10));
            }
        } else if (cursorPosMulti_ == 0 && cells_[0].Row >= V && cells_[0].Row <= W) {
            const CharCell& A = cells_[0];
            // M is the largest gap between a row's height and a cell's height on the anchor's row,
            // which lowers the caret to that row's baseline.
            int32_t M = 0;
            for (int32_t i = 1; i <= last; ++i)
                if (cells_[i].Row == A.Row) M = std::max(M, cells_[i].RowHeight - cells_[i].Height);
            // An empty box puts the input-method window a row below the anchor.
            const int32_t imeDrop = last == 0 ? rowHeight_ : M;
            place(textLeft_, static_cast<float>(A.Y + M), textLeft, static_cast<float>(A.Y + imeDrop - 10));
        }
    }

    const int64_t elapsed = now - cursorTime_;
    if (elapsed >= 500 && style_ == 2 && mayShow) {
        UnbindTexture();
        if (UIRenderFlag != 0) DrawQuad(cursorVertices_);
    }
    // Reset happens even when no caret was drawn, keeping the blink phase running.
    if (elapsed >= 1000) cursorTime_ = now;
    DrawSelectionMulti();
}

void UI_clsTextBox::DrawSelectionMulti() {
    if (selStart_ == selEnd_ || selStart_ == -1 || selEnd_ == -1) return;
    const int16_t last = LastIndex();
    const int32_t lo = std::min(selStart_, selEnd_), hi = std::max(selStart_, selEnd_);
    float startX = 0, endX = 0;
    int32_t startRow = 0, endRow = 0;
    if (lo + 1 <= last) {
        const CharCell &a = Cell(lo), &b = Cell(lo + 1);
        // When cell lo ends a row, the highlight starts at the beginning of the next cell's row
        // instead of past the row's end.
        if (a.Row == b.Row) startX = static_cast<float>(a.X + a.Width), startRow = a.Row;
        else startX = static_cast<float>(b.X), startRow = b.Row;
    }
    const CharCell& e = Cell(hi);
    endX = static_cast<float>(e.X + e.Width);
    endRow = e.Row;

    const int32_t V = ScrollBar().Value(), W = V + showRows_ - 1;
    // A selection that begins above the shown rows is cut to start at the left of row V; one that
    // ends below is cut to end at the right of row W.
    if (startRow < V && endRow >= V) startRow = V, startX = static_cast<float>(Rnd(textLeft_));
    if (endRow > W && startRow <= W) endRow = W, endX = static_cast<float>(Rnd(textLeft_ + textWidth_));
    const bool visible = (startRow >= V && startRow <= W) || (endRow >= V && endRow <= W);
    if (!visible) return;

    // Height (first cell's row height + 2) and top (smallest Y) of a row.
    auto rowHeight = [&](int32_t r) {
        for (int32_t i = 1; i <= last; ++i)
            if (cells_[i].Row == r) return cells_[i].RowHeight + 2;
        return 0;
    };
    auto rowTop = [&](int32_t r) {
        int32_t top = 0;
        bool any = false;
        for (int32_t i = 1; i <= last; ++i)
            if (cells_[i].Row == r) top = any ? std::min(top, cells_[i].Y) : cells_[i].Y, any = true;
        return static_cast<float>(top);
    };
    auto draw = [&](float x, float y, float w, float h) {
        SolidQuad(selVertices_, x, y, w, h, kSelectionColor);
        if (UIRenderFlag != 0) DrawQuad(selVertices_);
    };
    if (startRow == endRow) {
        draw(startX, rowTop(startRow), endX - startX, static_cast<float>(rowHeight(startRow)));
        return;
    }
    // Multi-row selections draw up to three quads: the first row to the right edge, one block for
    // all rows between, and the last row from the left edge. With startRow 2 and endRow 5 the
    // middle block spans rows 3 and 4, their heights summed.
    draw(startX, rowTop(startRow), textLeft_ + textWidth_ - startX, static_cast<float>(rowHeight(startRow)));
    if (endRow - startRow > 1) {
        int32_t between = 0;
        for (int32_t r = startRow + 1; r < endRow; ++r) between += rowHeight(r);
        draw(textLeft_, rowTop(startRow + 1), textWidth_, static_cast<float>(between));
    }
    draw(textLeft_, rowTop(endRow), endX - textLeft_, static_cast<float>(rowHeight(endRow)));
}

// ---- chat view -------------------------------------------------------------------------------------------

void UI_clsTextBox::RenderChat(int64_t now) {
    StepsDue(now);
    for (size_t i = 1; i < chatCells_.size(); ++i) {
        ChatCell& p = chatCells_[i];
        const bool shown = p.Row >= topRow_ && p.Row <= bottomRow_;
        // Emoticon frames advance even on rows not shown, so an entry's cells stay on the same
        // frame when scrolled back in.
        if (p.FaceIndex != 0) {
            const FaceInfo& f = At(pictureInfo_, p.FaceIndex);
            if (shown)
                DrawSprite(p.Texture, static_cast<float>(p.Frame) * f.SpriteWidth, static_cast<float>(p.SrcY),
                           static_cast<float>(p.Width), static_cast<float>(p.Height), static_cast<float>(p.X),
                           static_cast<float>(p.Y), 1, 1, 0, kSpriteWhite, 0);
            if (stepsDue_[p.FaceIndex]) p.Frame = static_cast<int16_t>((p.Frame + 1) % FaceFrames(p.FaceIndex));
        } else if (shown) {
            DrawSprite(p.Texture, 0, 0, static_cast<float>(p.Width), static_cast<float>(p.Height),
                       static_cast<float>(p.X), static_cast<float>(p.Y), 1, 1, 0, kSpriteWhite, 0);
        }
    }
    UnbindTexture();
    StoreSteps(now);
    // The three frame quads go on after the cells, so they are drawn over them.
    if (UIRenderFlag == 0) return;
    DrawQuad(frameTopVertices_);
    DrawQuad(frameSideVertices_);
    DrawQuad(frameBottomVertices_);
}
