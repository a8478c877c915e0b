/*
 * Implements a skinned window that draws a background, takes mouse hits, fades its alpha and draws
 * caption lines. The background comes from one of several sources: nine piece textures laid out as
 * vertex quads, a single texture (from a file, a ready texture or the resource table), or a skin
 * style composed into pendingDib_. Pastes into pendingDib_ are recorded in panelList_, and Render
 * uploads pendingDib_ to backTex_ on the first visible frame. Moving the window through Left, Top
 * or a drag re-lays the nine pieces and rebuilds the caption text keys. CheckAutoRelease frees a
 * hidden skin background and later recomposes it from the skin and the recorded pastes.
 */
#include "ui/core/UI_clsForm.h"

#include <FreeImage.h>

#include <algorithm>
#include <filesystem>
#include <limits>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "base/mod_RAzozodOz.h"
#include "platform/Clock.h"
#include "ui/core/UI_clsFont.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modCompose.h"
#include "ui/core/UI_modFreeType.h"
#include "ui/core/UI_modResTables.h"
#include "ui/core/UI_modSkin.h"

// Sections: helpers | life | state and input: properties | hit tests | fade |
//           caption lines | idle release | how it looks | how it is built |
//           pasting panels

namespace {

// As a 32-bit ARGB value, -1 has every bit set, so alpha is 255 and every channel is 255.
constexpr int32_t kOpaqueWhite = -1;
// Two minutes, in the units of platform::Clock::Now, counted from the first hidden check.
constexpr int64_t kIdleReleaseMs = 120000;
// The fade advances at most once per this many clock units, and only on Render calls.
constexpr int64_t kFadeStepMs = 2;
constexpr int16_t kFadeStride = 5;

// True becomes -1 (all bits set), the truth value DrawSprite's last argument receives.
int16_t Flag(bool on) { return on ? -1 : 0; }

// A 16-bit sum as the runtime takes it: out of range raises overflow.
int16_t S16(int64_t v) {
    // For example, 40000 or -40000 throws instead of wrapping, so pixel sums on the skin path fail
    // loudly.
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
        throw RuntimeError(kErrOverflow);
    return static_cast<int16_t>(v);
}

int32_t Div(int32_t a, int32_t b) {
    // A zero piece width or height in a skin style reaches these helpers and raises a runtime
    // error rather than undefined behaviour.
    if (b == 0) throw RuntimeError(kErrDivisionByZero);
    return a / b;
}

int32_t Rem(int32_t a, int32_t b) {
    if (b == 0) throw RuntimeError(kErrDivisionByZero);
    return a % b;
}

// The opaque paste of the skin composers (FreeImage's paste with alpha 255).
void PasteOpaque(FIBITMAP* dst, FIBITMAP* src, int32_t x, int32_t y) {
    // A null bitmap on either side makes the paste a no-op.
    if (dst != nullptr && src != nullptr) FreeImage_Paste(dst, src, x, y, 255);
}

// The region [left, right) x [top, bottom) of D as a new bitmap (empty when it does not fit).
engine::FiBitmap CopyRegion(FIBITMAP* D, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // FreeImage_Copy takes right and bottom as exclusive bounds; a null source gives an empty
    // FiBitmap.
    if (D == nullptr) return {};
    return engine::FiBitmap(FreeImage_Copy(D, left, top, right, bottom));
}

}  // namespace

// ---- life ------------------------------------------------------------------------------------

UI_clsForm::UI_clsForm() : panelList_(1), textLines_(1), textKeys_(1) {}

UI_clsForm::~UI_clsForm() {
    try {
        // Delete calls Font(), so a form that never drew text still creates a font object here
        // just to delete it.
        Delete();
    } catch (...) {
        // Nothing may escape a destructor; the resources go with the members.
    }
}

UI_clsFont& UI_clsForm::Font() {
    // Created on first use, so every text path can rely on a live font object.
    if (!textFont_) textFont_ = std::make_unique<UI_clsFont>();
    return *textFont_;
}

void UI_clsForm::ClearPieces() {
    for (TextureInfo& piece : pieceTex_) piece = TextureInfo{};
}

void UI_clsForm::ReleaseBackTexture() {
    // Memory accounting runs before reset so the texture is still alive when it is subtracted.
    if (UIState.LogOn) SubTextureMemory(backTex_.Texture);
    backTex_.Texture.reset();
}

void UI_clsForm::Delete() {
    // Lines and keys go back to one empty element, as after construction, so index 0 always
    // exists.
    textKeys_.assign(1, std::string());
    textLines_.assign(1, TextLine{});
    ClearPieces();
    ReleaseBackTexture();
    // Font() may create a fresh font just to delete it; textFont_ is then dropped, and the next
    // text call creates a new one.
    Font().Delete();
    textFont_.reset();
}

// ---- state and input: properties ------------------------------------------------------------

void UI_clsForm::Alignment(int32_t value) {
    if (value != alignment_) alignment_ = value;
}

void UI_clsForm::Visible(bool value) {
    visible_ = value;
    // Snapping to the target means showing the window again starts at the final alpha, not
    // mid-fade.
    if (!value && bFading_) {
        bFading_ = false;
        currentAlpha_ = targetAlpha_;
    }
}

int32_t UI_clsForm::Left() const { return num::CLng(left_); }
int32_t UI_clsForm::Top() const { return num::CLng(top_); }

void UI_clsForm::Left(int32_t value) {
    const float v = static_cast<float>(value);
    // The call returns early only when the value is unchanged and the offset rounds to zero; with
    // a non-zero offset the same value is applied again.
    if (v == left_ && num::CLng(UIOffsetX) == 0) return;
    left_ = v;
    // For example, with value 100 and offset 20, alignment 0 gives 120. A negative sum keeps 100.
    // Bit 4 overrides with half the offset, giving 110, even when bit 2 is set.
    if (v + UIOffsetX >= 0 && (alignment_ & 2) == 0) left_ = v + UIOffsetX;
    if ((alignment_ & 4) != 0) left_ = v + UIOffsetX / 2;
    LayoutPieces();
    RefreshText();
}

void UI_clsForm::Top(int32_t value) {
    const float v = static_cast<float>(value);
    if (v == top_ && num::CLng(UIOffsetY) == 0) return;
    top_ = v;
    // Unlike Left, there is no check for a negative result; bit 1 skips the offset and bit 8
    // overrides with half of it.
    if ((alignment_ & 1) == 0) top_ = v + UIOffsetY;
    if ((alignment_ & 8) != 0) top_ = v + UIOffsetY / 2;
    LayoutPieces();
    RefreshText();
}

void UI_clsForm::Width(int32_t value) {
    // The comparison uses the raw value, so 0 becomes 1 unless the width is already 0.
    if (value != width_) width_ = std::max(value, 1);
}

void UI_clsForm::Height(int32_t value) {
    if (value != height_) height_ = std::max(value, 1);
}

void UI_clsForm::bMouseDownInForm(bool value) {
    mouseDownInForm_ = value;
    mouseHit_ = value;
}

// ---- hit tests -------------------------------------------------------------------------------

bool UI_clsForm::Inside(int32_t x, int32_t y) const {
    // Both edges are inclusive: a 48-wide window at left 0 accepts x from 0 through 48.
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    return left_ <= fx && fx <= left_ + static_cast<float>(width_) && top_ <= fy &&
           fy <= top_ + static_cast<float>(height_);
}

// Only single-texture modes (picture_ set) with a positive target alpha sample texels; the
// nine-image mode and invisible targets use the plain rectangle.
bool UI_clsForm::AlphaTested() const { return !picture_.empty() && targetAlpha_ > 0; }

bool UI_clsForm::TransparentTexel(int32_t x, int32_t y) const {
    TexturePtr texture;
    // backTex_ is used only when no resource id is set; otherwise the resource table entry is
    // used; with neither texture there is nothing to sample.
    if (backTex_.Texture && resID_ == 0) {
        texture = backTex_.Texture;
    } else if (resID_ >= 1 && At(ResTextures, resID_).Texture) {
        texture = ResTextures[static_cast<size_t>(resID_)].Texture;
    } else {
        return false;  // nothing to sample: counts as opaque
    }
    // The texel row above the pointer's; the top row samples row 0.
    const int64_t row = num::CLng(static_cast<float>(y) - top_ - 1);
    const int64_t col = num::CLng(static_cast<float>(x) - left_);

    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, desc);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, locked, nullptr, 0);
    // Four bytes per texel are assumed, and byte 3 of the texel is read as its alpha.
    int64_t offset = row * locked.Pitch + col * 4;
    if (offset < 0) offset = col * 4;
    // Only the texture's own rows are read; a texel outside them, or beside
    // the texture's width, is transparent.
    const int64_t bytes = int64_t{locked.Pitch} * desc.Height;
    bool transparent = true;
    // A zero alpha byte counts as transparent; anything else counts as a hit.
    if (col >= 0 && col < desc.Width && offset >= 0 && offset + 3 < bytes)
        transparent = static_cast<const uint8_t*>(locked.pBits)[offset + 3] == 0;
    texture->UnlockRect(0);
    return transparent;
}

// Has two latches: mouseDownInForm_ marks a press that began inside, and mouseHit_ marks that the
// press landed on an opaque texel. Both decide whether a held button drags the window.
int32_t UI_clsForm::MouseIn(int32_t x, int32_t y, bool IsClick, bool MouseDown, bool Dclick, int16_t itype) {
    int32_t code = 0;
    // Hits count only while the toolkit render flag is on, or when ForceRender is set.
    if (Inside(x, y) && (UIRenderFlag != 0 || bForceRender_)) {
        code = 1;
        // A test-only call reports inside before any latch or drag state is touched.
        if (itype == 1) return 1;
        // Double click outranks click, and click outranks a held button.
        const auto pressCode = [&](int32_t current) {
            if (Dclick) return 4;
            if (IsClick) return 3;
            if (MouseDown) return 2;
            return current;
        };
        if (AlphaTested()) {
            // Plain hover, or a button still held after the press was latched, keeps the previous
            // mouseHit_ without sampling again; only a click, double click or fresh press
            // re-samples.
            if (!IsClick && !Dclick && (!MouseDown || mouseDownInForm_)) {
                if (MouseDown) code = 2;
            } else {
                mouseHit_ = true;
                mouseDownInForm_ = true;
                dragX_ = num::CLng(static_cast<float>(x) - left_);
                dragY_ = num::CLng(static_cast<float>(y) - top_);
                // A transparent texel clears the hit, so the press passes through that part of the
                // window and the code stays 1.
                if (TransparentTexel(x, y)) mouseHit_ = false;
                if (mouseHit_) code = pressCode(code);
            }
        } else {
            // The grab offset is recorded only on a fresh press, so holding the button keeps the
            // original grip point.
            if (MouseDown && !mouseDownInForm_) {
                mouseDownInForm_ = true;
                dragX_ = num::CLng(static_cast<float>(x) - left_);
                dragY_ = num::CLng(static_cast<float>(y) - top_);
            }
            mouseHit_ = true;
            code = pressCode(code);
        }
    } else if (MouseDown && !mouseHit_) {
        mouseDownInForm_ = false;
    }
    // Releasing the button always ends the latch.
    if (!MouseDown) mouseDownInForm_ = false;

    if (MouseDown && mouseHit_ && canmove && mouseDownInForm_) {
        // For example, a grab at (5, 3) with the pointer at (105, 53) gives left 100 and top 50.
        // The UIOffset rules of Left and Top do not apply here.
        left_ = static_cast<float>(int64_t{x} - dragX_);
        top_ = static_cast<float>(int64_t{y} - dragY_);
        LayoutPieces();
        RefreshText();
    }
    return code;
}

// Keeps its own latches (bCheckDown_, bCheckHit_), so it can run alongside MouseIn without
// disturbing its drag state.
int32_t UI_clsForm::CheckRect(int32_t x, int32_t y, bool IsClick, bool MouseDown) {
    int32_t code = 0;
    if (visible_) {
        if (Inside(x, y)) {
            code = 1;
            if (AlphaTested()) {
                // As in MouseIn, only a fresh press or a click re-samples the texel; holding or
                // hovering keeps the last result.
                if ((MouseDown && !bCheckDown_) || IsClick) {
                    bCheckHit_ = true;
                    bCheckDown_ = true;
                    if (TransparentTexel(x, y)) bCheckHit_ = false;
                    if (bCheckHit_) code = IsClick ? 3 : (MouseDown ? 2 : code);
                }
            } else {
                if (MouseDown && !bCheckDown_) bCheckDown_ = true;
                bCheckHit_ = true;
                code = IsClick ? 3 : (MouseDown ? 2 : code);
            }
        } else if (MouseDown && !bCheckHit_) {
            bCheckDown_ = false;
        }
    }
    if (!MouseDown) bCheckDown_ = false;
    // bCheckHit_ is cleared only by a transparent sample, so after one, even hover returns 0 until
    // an opaque press.
    if (!bCheckHit_) code = 0;
    return code;
}

// ---- fade ------------------------------------------------------------------------------------

void UI_clsForm::SetTransparency(int16_t Trans, bool bFadeEffect) {
    // For example, Trans 300 stores 44. A negative Trans keeps its sign, because % in C++
    // truncates toward zero.
    if (bFadeEffect)
        FadeEffect(Trans);
    else
        currentAlpha_ = static_cast<int16_t>(Trans % 256);
    targetAlpha_ = static_cast<int16_t>(Trans % 256);
}

void UI_clsForm::FadeEffect(int16_t Trans) {
    // Comparing with the old target means repeating a fade already under way does not restart it.
    if (Trans == targetAlpha_) return;
    // Render uses only the size of this step and picks the direction itself from the target.
    fadeStep_ = Trans > currentAlpha_ ? kFadeStride : -kFadeStride;
    bFading_ = true;
    // The first step comes one kFadeStepMs after this tick.
    fadeTick_ = platform::Clock::Now();
}

// ---- caption lines ---------------------------------------------------------------------------

void UI_clsForm::PrintText(const std::vector<std::string>& TextArr) {
    // There is always at least one line; empty elements keep a default line, with empty text and a
    // zero rectangle.
    const size_t n = std::max<size_t>(TextArr.size(), 1);
    textLines_.assign(n, TextLine{});
    textKeys_.assign(n, std::string());
    for (size_t i = 0; i < TextArr.size(); ++i) {
        if (TextArr[i].empty()) continue;
        // The field separator is the single NUL character, so the string_view is given an explicit
        // length of 1.
        const std::vector<std::string> f = text::Split(TextArr[i], std::string_view("\0", 1));
        TextLine& line = textLines_[i];
        line.Text = At(f, 0);
        line.FontName = At(f, 1);
        line.Size = num::CInt(std::string_view(At(f, 2)));
        // Colour goes through Val before CLng, unlike the other numeric fields, which are
        // converted straight from the text.
        line.Color = num::CLng(num::Val(At(f, 3)));
        line.Style = num::CInt(std::string_view(At(f, 4)));
        line.Left = num::CLng(std::string_view(At(f, 5)));
        line.Top = num::CLng(std::string_view(At(f, 6)));
        line.Right = num::CLng(std::string_view(At(f, 7)));
        line.Bottom = num::CLng(std::string_view(At(f, 8)));
    }
    RefreshText();
}

void UI_clsForm::RefreshText() {
    // Keys are rebuilt from scratch each time. Each rectangle is offset by the window position:
    // for example, left_ 100 with a line Left of 10 and Right of 200 gives x from 110 to 300.
    textKeys_.resize(textLines_.size());
    for (size_t i = 0; i < textKeys_.size(); ++i) {
        const TextLine& l = textLines_[i];
        textKeys_[i] = MakeTextKey(l.Text, l.FontName, l.Size, l.Color, l.Style,
                                   MakeRect(left_ + static_cast<float>(l.Left), top_ + static_cast<float>(l.Top),
                                            left_ + static_cast<float>(l.Right), top_ + static_cast<float>(l.Bottom)));
    }
    // The font receives the full key list on every change.
    Font().DrawText(textKeys_, -1, -1, -1);
}

void UI_clsForm::UpdateText(const std::string& text, int16_t Index, int32_t color) {
    // An index outside the lines is ignored without an error.
    if (Index < 0 || static_cast<size_t>(Index) >= textLines_.size()) return;
    TextLine& line = textLines_[static_cast<size_t>(Index)];
    line.Text = text;
    // A colour of 0 means keep the current one, so 0 itself cannot be set through this call.
    if (color != 0) line.Color = color;
    RefreshText();
}

void UI_clsForm::Clear() {
    // The text object keeps the lines it rendered last until the next change.
    textLines_.assign(1, TextLine{});
    textKeys_.assign(1, std::string());
}

void UI_clsForm::RenderText() {
    // Nothing in this file sets the flag back except Create and CreateFromSkin, so Render skips
    // its text pass from now on.
    bTextByCaller_ = true;
    Font().Render(255);
}

// ---- idle release ----------------------------------------------------------------------------

void UI_clsForm::CheckAutoRelease() {
    // While visible, any earlier release is undone by composing again, and the hidden timer is
    // reset.
    if (visible_) {
        if (bReleased_) {
            bReleased_ = false;
            RebuildBackground();
        }
        hiddenSince_ = 0;
        return;
    }
    // Only skin-composed backgrounds are released, because only they can be composed again.
    if (skinName_.empty() || formSkinName_.empty() || bReleased_) return;
    const int64_t now = platform::Clock::Now();
    // hiddenSince_ of 0 means the timer has not started, so the first hidden call only records the
    // time.
    if (hiddenSince_ == 0) {
        hiddenSince_ = now;
        return;
    }
    if (now - hiddenSince_ >= kIdleReleaseMs) {
        // Only the uploaded texture is freed; pendingDib_ is not touched here.
        ReleaseBackTexture();
        bReleased_ = true;
    }
}

void UI_clsForm::RebuildBackground() {
    // The result lands in pendingDib_, which the next visible Render uploads.
    ComposeSkin();
    // Replayed pastes find their own records and add none.
    for (size_t i = 1; i < panelList_.size(); ++i) {
        // The entry is copied, so the arguments stay valid even if a call appended to panelList_.
        const SubFormInfo entry = panelList_[i];
        if (!entry.SkinName.empty())
            RenderToForm(entry.SkinName, entry.SubFormName, entry.Left, entry.Top, entry.Width, entry.Height,
                         entry.IsBlend);
        else if (entry.ResID > 0)
            RenderToFormJE(entry.ResType, entry.ResID, entry.Left, entry.Top, entry.IsBlend);
    }
}

// ---- how it looks ----------------------------------------------------------------------------

void UI_clsForm::LayoutPieces() {
    // Runs only in nine-image mode; single-texture modes draw one sprite instead.
    if (!picture_.empty()) return;
    const float L = left_, T = top_;
    const auto W = static_cast<float>(width_), H = static_cast<float>(height_);
    float w[9], h[9];
    for (int k = 0; k < 9; ++k) {
        w[k] = static_cast<float>(pieceTex_[k].Width);
        h[k] = static_cast<float>(pieceTex_[k].Height);
    }
    const int32_t c = ColorFocus;
    const auto lay = [&](int k, float x, float y, float pw, float ph, float spanW, float spanH) {
        BuildRectVertices(x, y, pw, ph, pieceTex_[k], 0, c, c, c, c, spanW, spanH, 1, 1);
    };
    // Piece 8 covers the whole rectangle first. Pieces 0–2 form the top row, 3 and 4 the sides and
    // 5–7 the bottom. With W 200 and corner widths of 16, the top edge spans 168.
    lay(8, L, T, W, H, 0, 0);
    lay(0, L, T, w[0], h[0], 0, 0);
    lay(1, L + w[0], T, w[1], h[1], W - w[0] - w[2], 0);
    lay(2, L + W - w[2], T, w[2], h[2], 0, 0);
    lay(3, L, T + h[0], w[3], h[3], 0, H - h[0] - h[5]);
    lay(4, L + W - w[4], T + h[2], w[4], h[4], 0, H - h[2] - h[7]);
    lay(5, L, T + H - h[5], w[5], h[5], 0, 0);
    lay(6, L + w[5], T + H - h[6], w[6], h[6], W - w[5] - w[7], 0);
    lay(7, L + W - w[7], T + H - h[7], w[7], h[7], 0, 0);
}

void UI_clsForm::Render() {
    if (!visible_) return;

    // The composed background goes up on the first visible frame.
    if (pendingDib_) {
        ReleaseBackTexture();
        backTex_.Texture = DibToTexture(pendingDib_.Get(), width_, height_);
        pendingDib_.Reset();
    }

    if (bFading_) {
        const int64_t now = platform::Clock::Now();
        if (now - fadeTick_ >= kFadeStepMs) {
            fadeTick_ = now;
            // Steps of 5 towards the target, stopping on it and within 0..255.
            const auto target = static_cast<int16_t>(std::clamp<int>(targetAlpha_, 0, 255));
            // Example: current 250 rising to 255 reaches 255 on the first step and stops on the
            // next. Current 3 falling to 0 takes min(3-5, 0) = 0.
            if (currentAlpha_ == targetAlpha_ || currentAlpha_ == target) {
                bFading_ = false;
            } else if (currentAlpha_ < target) {
                currentAlpha_ = static_cast<int16_t>(std::min<int>(currentAlpha_ + std::abs(fadeStep_), target));
            } else {
                currentAlpha_ = static_cast<int16_t>(std::max<int>(currentAlpha_ - std::abs(fadeStep_), target));
            }
        }
    }

    // The fade alpha tints only the sprite path; the nine-image quads use the ColorFocus colours
    // set by LayoutPieces.
    const int32_t colour = D3DColorARGB(currentAlpha_, 255, 255, 255);
    // The sprite path runs for single-texture modes, or for any mode while the render flag is off.
    if (!picture_.empty() || UIRenderFlag == 0) {
        const auto W = static_cast<float>(width_), H = static_cast<float>(height_);
        if (resID_ != 0) {
            DrawSprite(At(ResTextures, resID_).Texture, 0, 0, W, H, left_, top_, 1, 1, 0, colour,
                       Flag(bForceRender_));
        } else {
            DrawSprite(backTex_.Texture, static_cast<float>(backTex_.TranX), static_cast<float>(backTex_.TranY), W, H,
                       left_, top_, 1, 1, 0, colour, Flag(bForceRender_));
        }
    } else {
        if (!UIDevice) throw RuntimeError(kErrObjectNotSet);
        // The loop draws from 8 down to 0, so the full-size middle piece goes first and the edges
        // and corners cover it.
        for (int k = 8; k >= 0; --k) {
            UIDevice->SetTexture(0, pieceTex_[k].Texture);
            UIDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, pieceTex_[k].Vertex, sizeof(UIVertex));
        }
    }

    // Caption lines are drawn after the background so they sit on top.
    if (!bTextByCaller_) Font().Render(255);
}

// ---- how it is built -------------------------------------------------------------------------

void UI_clsForm::Create(const std::string& TexTop1, const std::string& TexTop2, const std::string& TexTop3,
                        const std::string& TexLeft, const std::string& TexRight, const std::string& TexBot1,
                        const std::string& TexBot2, const std::string& TexBot3, const std::string& TexMid,
                        int32_t CKey) {
    // Every builder resets position, size and alpha; 48 by 48 is the default size.
    left_ = 0;
    top_ = 0;
    width_ = 48;
    height_ = 48;
    canmove = true;
    visible_ = true;
    picture_.clear();
    ColorFocus = kOpaqueWhite;
    caption = "Form1";
    Active = true;
    targetAlpha_ = 255;
    currentAlpha_ = 255;
    bTextByCaller_ = false;
    colorKey_ = CKey;
    // An empty TexTop1 skips all nine files, leaving the pieces as they were and keeping CKey as
    // the colour key.
    if (!TexTop1.empty()) {
        const std::string* files[9] = {&TexTop1, &TexTop2, &TexTop3, &TexLeft, &TexRight,
                                       &TexBot1, &TexBot2, &TexBot3, &TexMid};
        for (int k = 0; k < 9; ++k) pieceTex_[k] = LoadTextureFromFile(*files[k], UIDevice, CKey);
        // The key reported by the first loaded piece replaces CKey.
        colorKey_ = pieceTex_[0].ColorKey;
        LayoutPieces();
    }
    resID_ = 0;
    skinName_.clear();
    formSkinName_.clear();
    bForceRender_ = false;
}

void UI_clsForm::ComposeSkin() {
    const SkinStyle* style = FindSkinStyle(skinName_, SkinKind::Forms, formSkinName_);
    // An unknown style keeps any previous pending bitmap.
    if (style == nullptr) return;
    pendingDib_.Reset();
    // A style with a fourth piece is composed as nine slices at full size; otherwise it is
    // composed as three slices across the width only.
    pendingDib_ = style->Piece[3] ? ComposeNineSlice(*style, width_, height_) : ComposeThreeSlice(*style, width_);
}

void UI_clsForm::CreateFromSkin(const std::string& SkinName, const std::string& FormName, int32_t Width,
                                int32_t Height) {
    // Identical arguments do nothing, so a pending bitmap with its pastes survives repeated calls.
    if (SkinName == skinName_ && FormName == formSkinName_ && Width == width_ && Height == height_) return;
    // The skin name is stored even when the style is not found; the form name is stored only on
    // success.
    skinName_ = SkinName;
    if (const SkinStyle* style = FindSkinStyle(SkinName, SkinKind::Forms, FormName)) {
        formSkinName_ = FormName;
        pendingDib_.Reset();
        pendingDib_ = style->Piece[3] ? ComposeNineSlice(*style, Width, Height) : ComposeThreeSlice(*style, Width);
    }
    width_ = Width;
    height_ = Height;
    visible_ = true;
    // A non-empty picture_ selects the sprite path in Render and the alpha-tested hit test.
    if (picture_.empty()) picture_ = "UseSkin";
    ColorFocus = kOpaqueWhite;
    if (caption.empty()) caption = "Form";
    Active = true;
    backTex_.Width = Width;
    backTex_.Height = Height;
    targetAlpha_ = 255;
    currentAlpha_ = 255;
    bTextByCaller_ = false;
    // Earlier paste records are dropped, so a later rebuild replays only the pastes made after
    // this call.
    panelList_.assign(1, SubFormInfo{});
}

void UI_clsForm::Picture(const std::string& value) {
    // picture_ is set before the checks, so even a missing file switches the window to the sprite
    // path with the old texture.
    picture_ = value;
    if (value.empty()) return;
    try {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(std::filesystem::path(value), ec)) return;
        TextureInfo loaded = LoadTextureFromFile(value, UIDevice, colorKey_);
        backTex_ = std::move(loaded);
        // The window takes the image's size.
        width_ = backTex_.Width;
        height_ = backTex_.Height;
        ClearPieces();
        skinName_.clear();
        formSkinName_.clear();
    } catch (const std::exception&) {
        // An unreadable picture keeps the old background.
    }
}

void UI_clsForm::LoadPicFormTexture(TexturePtr texture, int32_t Width, int32_t Height, int32_t tranX,
                                    int32_t tranY) {
    width_ = Width;
    height_ = Height;
    picture_ = "LoadPicFormTexture";
    ReleaseBackTexture();
    backTex_.Texture = std::move(texture);
    // The new texture is counted the same way ReleaseBackTexture discounts the old one.
    if (UIState.LogOn) AddTextureMemory(backTex_.Texture);
    backTex_.Width = Width;
    backTex_.Height = Height;
    // These become the source origin of the sprite in Render.
    backTex_.TranX = tranX;
    backTex_.TranY = tranY;
    ClearPieces();
    resID_ = 0;
    skinName_.clear();
    formSkinName_.clear();
}

void UI_clsForm::LoadTextureFormRes(int32_t ResID) {
    // An id past the last table entry turns resource mode off and clears picture_.
    if (ResID > static_cast<int64_t>(ResTextures.size()) - 1) {
        resID_ = 0;
        picture_.clear();
    } else {
        picture_ = "Res";
        // A table entry with no texture is loaded on demand before its size is read.
        if (!At(ResTextures, ResID).Texture) LoadImageEntry(ResID);
        resID_ = ResID;
        width_ = ResTextures[static_cast<size_t>(ResID)].Width;
        height_ = ResTextures[static_cast<size_t>(ResID)].Height;
    }
    skinName_.clear();
    formSkinName_.clear();
}

// ---- pasting panels --------------------------------------------------------------------------

void UI_clsForm::PasteBitmap(FIBITMAP* bitmap, int32_t Left, int32_t Top, bool IsBlend) {
    // Without a pending bitmap, that is after the first visible Render, the paste is dropped.
    if (!pendingDib_ || bitmap == nullptr) return;
    if (IsBlend)
        PasteDibAlpha(pendingDib_.Get(), bitmap, Left, Top);
    else
        PasteOpaque(pendingDib_.Get(), bitmap, Left, Top);
}

void UI_clsForm::RenderToForm(const std::string& SkinName, const std::string& PanelName, int32_t Left, int32_t Top,
                              int32_t Width, int32_t Height, bool IsBlend) {
    // An unknown style pastes nothing but is still recorded below.
    if (const SkinStyle* style = FindSkinStyle(SkinName, SkinKind::Others, PanelName)) {
        engine::FiBitmap temporary;
        if (style->Piece[3]) {
            // Blended panels are drawn straight into pendingDib_; opaque ones are composed at
            // their own size and then pasted once.
            if (IsBlend)
                BlendNineSlice(*style, pendingDib_.Get(), S16(Left), S16(Top), S16(Width), S16(Height));
            else
                temporary = ComposeNineSlice(*style, Width, Height);
        } else {
            if (IsBlend)
                BlendThreeSlice(*style, pendingDib_.Get(), S16(Left), S16(Top), S16(Width));
            else
                temporary = ComposeThreeSlice(*style, Width);
        }
        if (temporary && pendingDib_) PasteOpaque(pendingDib_.Get(), temporary.Get(), Left, Top);
    }
    // Duplicates are judged by skin, panel and position only; the same spot with another size or
    // blend mode is not recorded again.
    for (size_t i = 1; i < panelList_.size(); ++i) {
        const SubFormInfo& e = panelList_[i];
        if (e.SkinName == SkinName && e.SubFormName == PanelName && e.Left == Left && e.Top == Top) return;
    }
    SubFormInfo entry;
    entry.SkinName = SkinName;
    entry.SubFormName = PanelName;
    // A position or size outside 16 bits throws here, after the paste has already been done.
    entry.Left = S16(Left);
    entry.Top = S16(Top);
    entry.Width = S16(Width);
    entry.Height = S16(Height);
    entry.IsBlend = IsBlend;
    panelList_.push_back(std::move(entry));
}

void UI_clsForm::RenderToFormJE(int16_t ResType, int16_t ResID, int32_t Left, int32_t Top, bool IsBlend) {
    EnginePicture picture = GetPictureRaw(ResType, ResID);
    // Only the picture's first bitmap is pasted, and it is released right after the paste.
    engine::FiBitmap& first = At(picture.Bitmaps, 0);
    if (first) {
        PasteBitmap(first.Get(), Left, Top, IsBlend);
        first.Reset();
    }
    // Duplicates are judged by kind, id and position.
    for (size_t i = 1; i < panelList_.size(); ++i) {
        const SubFormInfo& e = panelList_[i];
        if (e.ResType == ResType && e.ResID == ResID && e.Left == Left && e.Top == Top) return;
    }
    SubFormInfo entry;
    entry.ResID = ResID;
    entry.ResType = ResType;
    entry.Left = S16(Left);
    entry.Top = S16(Top);
    entry.IsBlend = IsBlend;
    panelList_.push_back(std::move(entry));
}

void UI_clsForm::RenderToFormEx(engine::FiBitmap& resDIB, int32_t Left, int32_t Top, bool IsBlend) {
    // Nothing is recorded for this paste, so a background released while hidden comes back without
    // it.
    if (!resDIB) return;
    PasteBitmap(resDIB.Get(), Left, Top, IsBlend);
    resDIB.Reset();
}

void UI_clsForm::BlendThreeSlice(const SkinStyle& style, FIBITMAP* D, int16_t x, int16_t y, int16_t w) {
    const auto& P = style.Piece;
    const auto& W = style.Width;
    const auto& H = style.Height;
    // A style with a first piece but no second is drawn as that one image, blended at (x, y).
    if (P[0] && !P[1]) {
        PasteDibAlpha(D, P[0].Get(), x, y);
        return;
    }
    // Each piece is blended once; its copies are opaque pastes of the blended region.
    PasteDibAlpha(D, P[0].Get(), x, y);
    const engine::FiBitmap C0 = CopyRegion(D, x, y, S16(x + W[0]), S16(y + H[0]));
    const int16_t x1 = S16(x + W[0]);
    PasteDibAlpha(D, P[1].Get(), x1, y);
    const engine::FiBitmap C1 = CopyRegion(D, x1, y, S16(x1 + W[1]), S16(y + H[1]));
    const int16_t x2 = S16(x + w - W[2]);
    PasteDibAlpha(D, P[2].Get(), x2, y);
    const engine::FiBitmap C2 = CopyRegion(D, x2, y, S16(x + w), S16(y + H[2]));

    // Example: w 100 and W[1] 30 give tiles at x, x+30 and x+60; the remainder 10 adds one more at
    // x+70, overlapping the previous tile.
    const int32_t n = Div(w, W[1]);
    for (int32_t i = 0; i < n; ++i) PasteOpaque(D, C1.Get(), S16(x + int64_t{i} * W[1]), y);
    if (Rem(w, W[1]) != 0) PasteOpaque(D, C1.Get(), S16(x + w - W[1]), y);
    // The end caps go on last, covering the middle tiles that started under them.
    PasteOpaque(D, C0.Get(), x, y);
    PasteOpaque(D, C2.Get(), x2, y);
}

void UI_clsForm::BlendNineSlice(const SkinStyle& style, FIBITMAP* D, int16_t x, int16_t y, int16_t w, int16_t h) {
    const auto& P = style.Piece;
    const auto& W = style.Width;
    const auto& H = style.Height;
    if (P[0] && !P[1]) {
        PasteDibAlpha(D, P[0].Get(), x, y);
        return;
    }
    engine::FiBitmap C[9];
    // Each piece is blended once at its final spot, and the blended region becomes the opaque copy
    // that is tiled.
    const auto blendAndCopy = [&](int k, int16_t px, int16_t py) {
        PasteDibAlpha(D, P[k].Get(), px, py);
        C[k] = CopyRegion(D, px, py, S16(px + W[k]), S16(py + H[k]));
    };
    blendAndCopy(0, x, y);
    blendAndCopy(1, S16(x + W[0]), y);
    blendAndCopy(2, S16(x + w - W[2]), y);
    // Side pieces are blended only when there is room between the corners: for example, h 40 with
    // corners 16 high leaves 8.
    if (h - H[0] - H[6] > 0) blendAndCopy(3, x, S16(y + H[0]));
    // The centre is blended just inside the top-left corner, where it first shows.
    blendAndCopy(4, S16(x + W[0]), S16(y + H[0]));
    if (h - H[2] - H[8] > 0) blendAndCopy(5, S16(x + w - W[5]), S16(y + H[2]));
    blendAndCopy(6, x, S16(y + h - H[6]));
    blendAndCopy(7, S16(x + W[6]), S16(y + h - H[7]));
    blendAndCopy(8, S16(x + w - W[8]), S16(y + h - H[8]));

    // Centre, under the edges.
    if (h - H[1] - H[7] >= 1) {
        const int32_t cols = Div(w, W[4]), rows = Div(h, H[4]);
        const bool restW = Rem(w, W[4]) != 0, restH = Rem(h, H[4]) != 0;
        for (int32_t i = 0; i < cols; ++i) {
            const int16_t cx = S16(x + int64_t{i} * W[4]);
            for (int32_t j = 0; j < rows; ++j) {
                const int16_t cy = S16(y + int64_t{j} * H[4]);
                PasteOpaque(D, C[4].Get(), cx, cy);
                // The right-hand remainder column is added only on the first pass of the outer
                // loop, once for each row.
                if (i == 0 && restW) PasteOpaque(D, C[4].Get(), S16(x + w - W[4]), cy);
            }
            if (restH) PasteOpaque(D, C[4].Get(), cx, S16(y + h - H[4]));
        }
    }
    // Top edge.
    {
        const int32_t n = Div(w, W[1]);
        for (int32_t i = 0; i < n; ++i) PasteOpaque(D, C[1].Get(), S16(x + int64_t{i} * W[1]), y);
        if (Rem(w, W[1]) != 0) PasteOpaque(D, C[1].Get(), S16(x + w - W[1]), y);
    }
    // Left edge.
    {
        const int32_t span = h - H[0] - H[6];
        const int32_t n = Div(span, H[3]);
        if (n >= 1) {
            for (int32_t j = 0; j < n; ++j) PasteOpaque(D, C[3].Get(), x, S16(y + H[0] + int64_t{j} * H[3]));
            // Example: h 100 with 16-high corners gives span 68; H[3] 20 gives tiles at y+16, y+36
            // and y+56, and the remainder 8 adds one at y+64, ending flush at the bottom corner.
            if (Rem(span, H[3]) != 0) PasteOpaque(D, C[3].Get(), x, S16(y + h - H[3] - H[6]));
        }
    }
    // Right edge.
    {
        const int32_t span = h - H[2] - H[8];
        const int32_t n = Div(span, H[5]);
        const int16_t rx = S16(x + w - W[5]);
        // With a span shorter than one piece, no right edge tile is pasted.
        if (n >= 1) {
            for (int32_t j = 0; j < n; ++j) PasteOpaque(D, C[5].Get(), rx, S16(y + H[2] + int64_t{j} * H[5]));
            if (Rem(span, H[5]) != 0) PasteOpaque(D, C[5].Get(), rx, S16(y + h - H[5] - H[8]));
        }
    }
    // Bottom edge.
    {
        const int32_t n = Div(w, W[7]);
        const int16_t by = S16(y + h - H[7]);
        for (int32_t i = 0; i < n; ++i) PasteOpaque(D, C[7].Get(), S16(x + int64_t{i} * W[7]), by);
        if (Rem(w, W[7]) != 0) PasteOpaque(D, C[7].Get(), S16(x + w - W[7]), by);
    }
    // Corners.
    PasteOpaque(D, C[0].Get(), x, y);
    PasteOpaque(D, C[2].Get(), S16(x + w - W[2]), y);
    PasteOpaque(D, C[6].Get(), x, S16(y + h - H[6]));
    PasteOpaque(D, C[8].Get(), S16(x + w - W[8]), S16(y + h - H[8]));
}
