// Text box: drawing. The background quad, the shown cells (emoticons step
// their frames at their entry's speed, all cells of one entry together), the
// caret with its 500/1000 ms blink, the selection highlight and the scroll bar.
//
// Sections: helpers | Render | single line
#include <algorithm>
#include <exception>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "platform/Clock.h"
#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/UI_DeviceRecorder.h"
#include "ui/core/UI_clsInit.h"
#include "ui/textbox/UI_clsTextBox.h"

namespace {

constexpr int32_t kSelectionColor = static_cast<int32_t>(0x960000FFu);
constexpr int32_t kSpriteWhite = static_cast<int32_t>(0xFFFFFFFFu);
// Error number of a failure that is no run-time error of ours (a device call).
constexpr int32_t kErrInvalidCall = 5;

int32_t Rnd(double v) { return num::CLng(v); }

void SolidQuad(UIVertex v[4], float x, float y, float w, float h, int32_t colour) {
    SetQuadVertices(x, y, w, h, colour, colour, colour, colour, v, 1, 1);
}

}  // namespace

// ---- helpers ------------------------------------------------------------------------------------

void UI_clsTextBox::UnbindTexture() const { RecordingDevice(UIDevice).SetTexture(0, nullptr); }

void UI_clsTextBox::DrawQuad(const UIVertex v[4]) const {
    RecordingDevice(UIDevice).DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(UIVertex));
}

// Which entries step their frame now: at least Speed ms since their last
// step (kept in ColorKey as the clock's low 32 bits).
void UI_clsTextBox::StepsDue(int64_t now) {
    stepsDue_.assign(pictureInfo_.size(), 0);
    const uint32_t now32 = static_cast<uint32_t>(now);
    for (size_t k = 1; k < pictureInfo_.size(); ++k) {
        const int32_t elapsed = static_cast<int32_t>(now32 - static_cast<uint32_t>(pictureInfo_[k].ColorKey));
        stepsDue_[k] = elapsed >= pictureInfo_[k].Speed ? 1 : 0;
    }
}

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
    if (At(stepsDue_, cell.FaceIndex)) cell.Frame = static_cast<int16_t>((cell.Frame + 1) % FaceFrames(cell.FaceIndex));
}

// ---- Render -----------------------------------------------------------------------------------------

int32_t UI_clsTextBox::Render() {
    try {
        if (!Visible) return 0;
        const int64_t now = platform::Clock::Now();
        UnbindTexture();
        if (UIRenderFlag != 0) DrawQuad(backVertices_);
        switch (style_) {
            case 1: RenderSingleLine(now); break;
            default: break;
        }
        if (style_ == 2) {
            // The bar shows only when the rows do not fit.
            int32_t sum = 0;
            for (size_t i = 1; i < cells_.size(); ++i)
                if (cells_[i].Row != cells_[i - 1].Row) sum += cells_[i].RowHeight;
            ScrollBar().Visible(sum > textHeight_);
            if (sum > textHeight_) ScrollBar().Render();
        } else {
            ScrollBar().Render();
        }
        return 0;
    } catch (const RuntimeError& e) {
        return e.Number();
    } catch (const std::exception&) {
        return kErrInvalidCall;
    }
}

// ---- single line -------------------------------------------------------------------------------------

void UI_clsTextBox::RenderSingleLine(int64_t now) {
    StepsDue(now);
    const int16_t last = LastIndex();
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
    if (!enabled_) return;

    const int32_t L = Gap();
    if (focused_) {
        UnbindTexture();
        const CharCell& C = Cell(cursorPos_);
        SolidQuad(cursorVertices_, static_cast<float>(C.X + C.Scale * static_cast<float>(C.Width)), textTop_ + L, 2,
                  rowHeight_, CursorColor);
        Ime().SetLeft(static_cast<float>(C.X + 10));
        Ime().SetTop(static_cast<float>(Rnd(textTop_ + rowHeight_ + L - 10)));
        const int64_t elapsed = now - cursorTime_;
        if (elapsed >= 500) {
            if (cursorPos_ >= firstShowCell_ - 1 && cursorPos_ <= lastShowCell_ && UIRenderFlag != 0)
                DrawQuad(cursorVertices_);
            if (elapsed >= 1000) cursorTime_ = now;
        }
    }

    if (selStart_ == selEnd_ || selStart_ == -1 || selEnd_ == -1) return;
    int32_t lo = std::min(selStart_, selEnd_), hi = std::max(selStart_, selEnd_);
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
        if (R - c.Y > height) height = Rnd(R - c.Y);
    }
    const CharCell& from = Cell(lo);
    if (width > textWidth_) width = num::CInt(Rnd(textWidth_));
    if (from.X + from.Width + width > left_ + width_) width = num::CInt(Rnd(left_ + width_ - (from.X + from.Width)));
    SolidQuad(selVertices_, static_cast<float>(from.X + from.Scale * static_cast<float>(from.Width)),
              static_cast<float>(top), width, static_cast<float>(height), kSelectionColor);
    if (UIRenderFlag != 0) DrawQuad(selVertices_);
}
