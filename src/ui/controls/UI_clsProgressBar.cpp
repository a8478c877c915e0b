// Sections: caption text | properties | input | drawing | disc mesh | creation and pictures
#include "ui/controls/UI_clsProgressBar.h"

#include <charconv>
#include <cmath>

#include "base/Numbers.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modFreeType.h"
#include "ui/core/UI_modSkin.h"

namespace {

// As an int32_t, -1 has all 32 bits set, so as ARGB it is opaque white; it is used as the untinted
// colour for sprites and vertices.
constexpr int32_t kOpaqueWhite = -1;
constexpr int32_t kDefaultStart = D3DColorARGB(255, 227, 1, 1);
constexpr int32_t kDefaultEnd = D3DColorARGB(255, 239, 167, 167);
// Each of the 360 disc sectors spans 2 * kPi / 360 radians, about one degree of the rotation
// applied in BuildDiscMesh.
constexpr int32_t kDiscSegments = 360;
constexpr double kPi = 3.1415926;

}  // namespace

// Delete releases all three textures, so logged texture memory is subtracted when the bar goes
// away.
UI_clsProgressBar::~UI_clsProgressBar() { Delete(); }

// ---- caption text ------------------------------------------------------------------------------

// The percentage rounded to two decimals (halves to even), written as the
// shortest decimal of a 32-bit float. The leading zero of a value below 1 is
// decided from the rounded value, so 0.001 % reads "0" and 0.996 % reads "1".
std::string ProgressPercentText(float ratio) {
    const float p = ratio * 100.0f;
    // The value is scaled by 100, rounded, then scaled back, e.g. ratio 0.25 gives p 25, then
    // 2500, which stays 2500 and returns to 25.
    const auto rounded = static_cast<float>(num::RoundHalfEven(double{p} * 100) / 100);
    char buf[64];
    // A negative zero equals 0, so it is replaced by 0.0f and prints "0" instead of "-0". With
    // fixed format and no precision, to_chars writes the shortest digits that round-trip, so 12.5f
    // prints "12.5" and 25 prints "25".
    const auto res = std::to_chars(buf, buf + sizeof buf, rounded == 0 ? 0.0f : rounded, std::chars_format::fixed);
    return std::string(buf, res.ptr);
}

void UI_clsProgressBar::BuildBarText() {
    // Type 0 leaves the old caption text and texture untouched. Any non-zero type other than 1
    // takes the text property, but Render draws only types 1 and 2.
    if (textType_ != 0) {
        captionText_ = textType_ == 1 ? ProgressPercentText(ratio_) + "%" : text_;
        // w and h are handed to TextToTexture and stored back afterwards, so whatever size it
        // leaves in them is the size Render centres.
        int32_t w = caption_.Width, h = caption_.Height;
        // Releasing the old texture first subtracts its logged memory before the new caption
        // texture replaces it.
        ReleaseTexture(caption_);
        caption_.Texture = TextToTexture(captionText_, fontName_, textSize_, textColor_, w, h, false, false, false,
                                         true, true, 1);
        caption_.Width = w;
        caption_.Height = h;
    }
    // A picture without a size has no scale; the old scales stay.
    if (IsUsePicture && picWidth_ != 0 && picHeight_ != 0) {
        // The scale is the bar size over the picture size, e.g. width 124 over a 62-pixel picture
        // gives 2. DrawFill uses it to stretch the picture.
        picScaleX_ = width_ / picWidth_;
        picScaleY_ = height_ / picHeight_;
    }
}

// ---- properties ---------------------------------------------------------------------------------

void UI_clsProgressBar::Left(float value) {
    // An unchanged value returns early and does not mark the caption for a rebuild.
    if (value == left_) return;
    left_ = value;
    MarkCaption();
}

void UI_clsProgressBar::Top(float value) {
    if (value == top_) return;
    top_ = value;
    MarkCaption();
}

void UI_clsProgressBar::Width(float value) {
    if (value == width_) return;
    width_ = value < 1 ? 1 : value;
    MarkCaption();
}

void UI_clsProgressBar::Height(float value) {
    if (value == height_) return;
    height_ = value < 1 ? 1 : value;
    MarkCaption();
}

void UI_clsProgressBar::Value(double value) {
    if (value == value_) return;
    // Value is clamped before the ratio is taken: with Max 100, 150 becomes 100 (ratio 1) and -5
    // becomes 0.
    value_ = value < 0 ? 0 : (value > max_ ? max_ : value);
    // max_ is 0 until Create or Max sets it, and then the ratio is 0 instead of a division by
    // zero.
    ratio_ = max_ > 0 ? static_cast<float>(value_ / max_) : 0;
    MarkCaption();
}

void UI_clsProgressBar::Max(double value) {
    // A Max of zero or less becomes 1. With Value 50 and Max(0), Value is cut to 1 and Ratio
    // becomes 1.
    max_ = value <= 0 ? 1 : value;
    if (value_ > max_) value_ = max_;
    ratio_ = static_cast<float>(value_ / max_);
    MarkCaption();
}

void UI_clsProgressBar::StartColor(int32_t value) { startColor_ = MakeARGB(alpha_, value); }
void UI_clsProgressBar::EndColor(int32_t value) { endColor_ = MakeARGB(alpha_, value); }
// SetTransparency rewrites the text, start and end colours but not picColor_, so the tint keeps
// the alpha it was given here.
void UI_clsProgressBar::picColor(int32_t value) { picColor_ = MakeARGB(alpha_, value); }

void UI_clsProgressBar::Style(int16_t value) {
    style_ = value;
    // The mesh is built only here, so its radius follows the width at the moment Style 3 is set.
    // For example, width 62 gives radius 31 and a disc in the 62 x 62 square at the bar's
    // top-left.
    if (value == 3 && width_ > 0) BuildDiscMesh(num::CLng(width_ / 2), kDiscSegments);
}

void UI_clsProgressBar::TextColor(int32_t value) {
    if (value == textColor_) return;
    textColor_ = value;
    MarkCaption();
}

void UI_clsProgressBar::TextType(int16_t value) {
    if (value == textType_) return;
    textType_ = value;
    MarkCaption();
}

void UI_clsProgressBar::FontName(const std::string& value) {
    if (value == fontName_) return;
    fontName_ = value;
    MarkCaption();
}

void UI_clsProgressBar::TextSize(int16_t value) {
    if (value == textSize_) return;
    textSize_ = value;
    MarkCaption();
}

void UI_clsProgressBar::text(const std::string& value) {
    if (value == text_) return;
    text_ = value;
    MarkCaption();
}

void UI_clsProgressBar::SetTransparency(int16_t Trans) {
    // C++ % truncates, so 300 gives 44 and -1 stays -1.
    alpha_ = static_cast<int16_t>(Trans % 256);
    textColor_ = MakeARGB(alpha_, textColor_);
    startColor_ = MakeARGB(alpha_, startColor_);
    endColor_ = MakeARGB(alpha_, endColor_);
    // The caption colour has changed, so the caption is rebuilt immediately instead of being
    // marked for the next Render.
    BuildBarText();
}

// ---- input ----------------------------------------------------------------------------------------

int32_t UI_clsProgressBar::MouseIn(float x, float y, bool IsClick, bool MouseDown, bool Dclick) {
    // A hidden bar, or one drawn while rendering is off, reports 0 even under the pointer.
    if (!Visible || UIRenderFlag == 0) return 0;
    if (x < left_ || x > left_ + width_ || y < top_ || y > top_ + height_) return 0;
    // When several flags are set, click takes precedence over held, and held over double click.
    if (IsClick) return 3;
    if (MouseDown) return 2;
    if (Dclick) return 4;
    return 1;
}

// ---- drawing -------------------------------------------------------------------------------------

void UI_clsProgressBar::DrawQuad(const UIVertex (&quad)[4]) {
    // Four vertices drawn as a strip make the two triangles of one quad.
    if (UIRenderFlag != 0 && UIDevice) UIDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(UIVertex));
}

void UI_clsProgressBar::Render() {
    if (!Visible) return;
    // The flag is cleared before the rebuild, so only another property change can request the next
    // one.
    if (captionDirty_) {
        captionDirty_ = false;
        BuildBarText();
    }
    // The quads below are drawn in their vertex colours alone.
    if (UIDevice) UIDevice->SetTexture(0, nullptr);
    DrawBackground();
    // Value is pulled back within Max before the fill is drawn. The fill itself uses ratio_, which
    // is not recomputed here.
    if (value_ > max_) value_ = max_;
    DrawFill();
    if ((textType_ == 1 || textType_ == 2) && caption_.Texture) {
        // CLng returns an integer, which is halved by integer division. For width 62 and a
        // 31-pixel caption, 31 / 2 gives an offset of 15.
        const float x = left_ + static_cast<float>(num::CLng(width_ - static_cast<float>(caption_.Width)) / 2);
        const float y = top_ + static_cast<float>(num::CLng(height_ - static_cast<float>(caption_.Height)) / 2);
        // The caption's alpha is already in its text colour, so the sprite is drawn untinted.
        DrawSprite(caption_.Texture, 0, 0, static_cast<float>(caption_.Width), static_cast<float>(caption_.Height), x,
                   y, 1, 1, 0, kOpaqueWhite, 0);
    }
}

// The trough, the background picture or the outline behind the fill.
void UI_clsProgressBar::DrawBackground() {
    const int32_t white = MakeARGB(alpha_, 0xFFFFFF), grey = MakeARGB(alpha_, 0xC8C8C8);
    const float L = left_, T = top_, W = width_, H = height_;
    // With a border and a background picture, only the picture is drawn. The method returns even
    // when no picture was drawn.
    if (Border != 0 && IsUseBackGruond) {
        // Scaled by the fill picture's size; without one there is no scale to draw with.
        if (backPicture_.Texture && picWidth_ != 0 && picHeight_ != 0)
            DrawSprite(backPicture_.Texture, static_cast<float>(backPicture_.TranX),
                       static_cast<float>(backPicture_.TranY), static_cast<float>(backPicture_.Width),
                       static_cast<float>(backPicture_.Height), L, T, W / picWidth_, H / picHeight_, 0, white, 0);
        return;
    }
    if (Border != 0) {
        // The trough is a one-pixel column just outside each side, plus the top half shaded white
        // to grey and the bottom half grey back to white.
        SetQuadVertices(L - 1, T + 1, 1, H - 1, white, white, grey, grey, quads_[2], 1, 1);
        SetQuadVertices(L, T, W, H / 2, white, white, grey, grey, quads_[3], 1, 1);
        SetQuadVertices(L + W, T + 1, 1, H - 1, white, white, grey, grey, quads_[4], 1, 1);
        SetQuadVertices(L, T + H / 2, W, H / 2 + 1, grey, grey, white, white, quads_[5], 1, 1);
    } else if (!IsUsePicture) {
        // With no border and the gradient fill, a one-pixel outline is drawn in the start colour.
        const int32_t c = startColor_;
        SetQuadVertices(L, T, 1, H, c, c, c, c, quads_[2], 1, 1);
        SetQuadVertices(L, T, W, 1, c, c, c, c, quads_[3], 1, 1);
        SetQuadVertices(L + W - 1, T, 1, H, c, c, c, c, quads_[4], 1, 1);
        // The bottom strip starts at T + H, one pixel below the bar's height.
        SetQuadVertices(L, T + H, W, 1, c, c, c, c, quads_[5], 1, 1);
    } else {
        // With no border and a picture fill, nothing is drawn behind the fill.
        return;
    }
    // Quads 2 to 5 are drawn only on the two branches that filled them.
    for (int q = 2; q <= 5; ++q) DrawQuad(quads_[q]);
}

void UI_clsProgressBar::DrawFill() {
    const float f = ratio_;
    const float L = left_, T = top_;
    if (!IsUsePicture) {
        // The fill width follows the ratio: width 62 at ratio 0.5 is 31 wide. The two mirrored
        // halves put the start colour at the top and bottom edges and the end colour along the
        // middle.
        const float w = width_ * f, h = height_ / 2;
        SetQuadVertices(L, T, w, h, startColor_, startColor_, endColor_, endColor_, quads_[0], 1, 1);
        SetQuadVertices(L, T + h, w, h, endColor_, endColor_, startColor_, startColor_, quads_[1], 1, 1);
        DrawQuad(quads_[0]);
        DrawQuad(quads_[1]);
        return;
    }
    const TexturePtr& tex = barPicture_.Texture;
    if (!tex) return;
    const auto tx = static_cast<float>(barPicture_.TranX), ty = static_cast<float>(barPicture_.TranY);
    const float W = picWidth_, H = picHeight_, sx = picScaleX_, sy = picScaleY_;
    switch (style_) {
        case 0:  // left to right: the left part revealed, or the whole picture squeezed
            // A scale of 1 means the picture is drawn at its own width, so only the left W * f
            // texels are shown. Otherwise the whole picture is squeezed to sx * f of the bar.
            if (sx == 1)
                DrawSprite(tex, tx, ty, W * f, H, L, T, 1, sy, 0, picColor_, 0);
            else
                DrawSprite(tex, tx, ty, W, H, L, T, sx * f, sy, 0, picColor_, 0);
            break;
        case 2: {  // right to left: the right part revealed at the bar's right end
            // For W 100 and f 0.25, k is 25. The source starts at tx + 75, and the piece is drawn
            // 75 * sx pixels into the bar.
            const auto k = static_cast<float>(num::RoundHalfEven(double{W} * f));
            DrawSprite(tex, tx + W - k, ty, k, H, L + (W - k) * sx, T, sx, sy, 0, picColor_, 0);
            break;
        }
        case 1:  // bottom to top; a scaled picture grows down from the top edge
            if (sy == 1) {
                // For H 40 and f 0.5, k is 20. The lower 20 texel rows are drawn starting 20
                // pixels down, so the fill rises from the bottom.
                const auto k = static_cast<float>(num::RoundHalfEven(double{H} * f));
                DrawSprite(tex, tx, ty + H - k, W, k, L, T + H - k, 1, 1, 0, picColor_, 0);
            } else {
                DrawSprite(tex, tx, ty, W, H, L, T, sx, sy * f, 0, picColor_, 0);
            }
            break;
        case 3:
            DrawDisc();
            break;
        default:
            break;
    }
}

// ---- disc mesh ---------------------------------------------------------------------------------------

// Segment i holds four vertices; the mesh alternates the centre and the rim
// points (centre, P0, centre, P1, ...), so that the first 2n + 2 vertices drawn
// as a strip cover the first n sectors, clockwise from the top.
void UI_clsProgressBar::BuildDiscMesh(int32_t radius, int32_t segments) {
    // Both meshes are emptied first. A radius or segment count of zero or less leaves them empty,
    // and DrawDisc then draws nothing.
    disc_.clear();
    discDrawn_.clear();
    if (radius <= 0 || segments <= 0) return;
    const auto r = static_cast<float>(radius);
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, static_cast<float>(2 * kPi / segments));
    std::vector<D3DVECTOR2> rim(static_cast<size_t>(segments));
    rim[0] = {0, -r};
    for (size_t i = 1; i < rim.size(); ++i) D3DXVec2TransformCoord(&rim[i], &rim[i - 1], &turn);
    // Four vertices per segment, so 360 segments give 1440 vertices. Every even index is the
    // centre.
    disc_.resize(static_cast<size_t>(4 * segments));
    for (size_t k = 0; k < disc_.size(); ++k) {
        if (k % 2 == 0) {
            disc_[k] = SetVertex(r, r, 0, 1, kOpaqueWhite, 0, 0.5f, 0.5f);
        } else {
            // k / 2 runs up to 2n - 1, so the modulo wraps and the second half of the mesh repeats
            // the circle from the top.
            const D3DVECTOR2& p = rim[(k / 2) % rim.size()];
            const float x = p.x + r, y = p.y + r;
            // Texture coordinates map the 2r square onto 0..1. With r 31, the top point (0, -31)
            // becomes (31, 0) with uv (0.5, 0).
            disc_[k] = SetVertex(x, y, 0, 1, kOpaqueWhite, 0, x / (2 * r), y / (2 * r));
        }
    }
    // The copy gives DrawDisc a buffer it can shift to the bar's position each frame without
    // rebuilding the mesh.
    discDrawn_ = disc_;
}

// The disc in the bar's top-left square, as many sectors as the ratio fills.
void UI_clsProgressBar::DrawDisc() {
    if (UIRenderFlag == 0 || !UIDevice || disc_.empty()) return;
    const auto segments = static_cast<int32_t>(disc_.size() / 4);
    // For example, 360 segments at ratio 0.25 give 90 sectors. Each sector is two strip triangles,
    // one of them degenerate because the centre repeats.
    const int32_t sectors = num::CLng(static_cast<double>(segments) * ratio_);
    if (sectors <= 0) return;
    for (size_t k = 0; k < disc_.size(); ++k) {
        // Every vertex is moved by the bar's position, including those past the drawn sectors.
        discDrawn_[k].X = disc_[k].X + left_;
        discDrawn_[k].Y = disc_[k].Y + top_;
    }
    UIDevice->SetTexture(0, barPicture_.Texture);
    UIDevice->SetVertexShader(D3DFVF_TLVERTEX);
    UIDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2 * sectors, discDrawn_.data(), sizeof(UIVertex));
}

// ---- creation and pictures -------------------------------------------------------------------------------

void UI_clsProgressBar::ReleaseTexture(TextureInfo& info) {
    // Logged texture memory is subtracted only while logging is on; the texture is reset either
    // way.
    if (UIState.LogOn) SubTextureMemory(info.Texture);
    info.Texture.reset();
}

// What both creators set: a full bar, the default gradient, scale 1.
void UI_clsProgressBar::SetFullDefaults() {
    // A new bar is full: Value equals Max, the ratio is 1, and both picture scales are 1.
    max_ = 100;
    value_ = 100;
    Visible = true;
    startColor_ = kDefaultStart;
    endColor_ = kDefaultEnd;
    picScaleX_ = picScaleY_ = ratio_ = 1;
    alpha_ = 255;
}

void UI_clsProgressBar::Create() {
    SetFullDefaults();
    left_ = top_ = 0;
    width_ = 62;
    height_ = 5;
    fontName_ = "宋体";
    textSize_ = 9;
    textColor_ = kOpaqueWhite;
    BuildBarText();
}

void UI_clsProgressBar::CreateFromSkin(const std::string& SkinName, const std::string& ProgressBarName) {
    // Without a matching style, the texture and the size stay as they were, which is 0 x 0 for a
    // fresh bar. The picture size below copies that.
    if (const SkinStyle* style = FindSkinStyle(SkinName, SkinKind::ProgressBars, ProgressBarName)) {
        barPicture_.Texture = style->Texture[0];
        width_ = style->Width[0];
        height_ = style->Height[0];
    }
    skinName_ = SkinName;
    progressBarName_ = ProgressBarName;
    IsUsePicture = true;
    // The picture size equals the bar size, so BuildBarText computes scales of 1.
    picWidth_ = width_;
    picHeight_ = height_;
    picColor_ = kOpaqueWhite;
    SetFullDefaults();
    // Caption settings given before creation are kept; only unset ones get the defaults.
    if (textSize_ == 0) textSize_ = 9;
    if (fontName_.empty()) fontName_ = "宋体";
    if (textColor_ == 0) textColor_ = kOpaqueWhite;
    BuildBarText();
}

void UI_clsProgressBar::LoadPicture(const std::string& TexPath, int32_t width, int32_t height, int32_t colorKey) {
    // The old fill texture is reset without the logged-memory subtraction that ReleaseTexture
    // does.
    barPicture_.Texture.reset();
    const TextureInfo loaded = LoadTextureFromFile(TexPath, UIDevice, colorKey);
    barPicture_.Texture = loaded.Texture;
    barPicture_.ColorKey = loaded.ColorKey;
    barPicture_.Format = loaded.Format;
    IsUsePicture = true;
    // The bar takes the picture's size, so the picture is drawn at scale 1 until Width or Height
    // changes.
    width_ = picWidth_ = static_cast<float>(width);
    height_ = picHeight_ = static_cast<float>(height);
    picColor_ = kOpaqueWhite;
    BuildBarText();
}

// The width and height arguments are ignored; the background picture's size comes from the loaded
// texture.
void UI_clsProgressBar::LoadBackGroundPicture(const std::string& TexPath, int32_t, int32_t, int32_t colorKey) {
    backPicture_.Texture.reset();
    const TextureInfo loaded = LoadTextureFromFile(TexPath, UIDevice, colorKey);
    backPicture_.Texture = loaded.Texture;
    backPicture_.Width = loaded.Width;
    backPicture_.Height = loaded.Height;
    backPicture_.ColorKey = loaded.ColorKey;
    backPicture_.Format = loaded.Format;
    IsUseBackGruond = true;
    BuildBarText();
}

void UI_clsProgressBar::LoadPictureEx(TexturePtr texture, int32_t width, int32_t height, int32_t, int32_t tranX,
                                      int32_t tranY) {
    // The old texture's logged memory is subtracted here, and the new one's is added two lines
    // below.
    ReleaseTexture(barPicture_);
    barPicture_.Texture = std::move(texture);
    if (UIState.LogOn) AddTextureMemory(barPicture_.Texture);
    IsUsePicture = true;
    width_ = picWidth_ = static_cast<float>(width);
    height_ = picHeight_ = static_cast<float>(height);
    picColor_ = kOpaqueWhite;
    BuildBarText();
    // The offsets are set after BuildBarText, which does not read them. DrawFill and
    // DrawBackground do read them.
    barPicture_.TranX = tranX;
    barPicture_.TranY = tranY;
}

void UI_clsProgressBar::LoadBackGroundPictureEx(TexturePtr texture, int32_t width, int32_t height, int32_t,
                                                int32_t tranX, int32_t tranY) {
    ReleaseTexture(backPicture_);
    backPicture_.Texture = std::move(texture);
    if (UIState.LogOn) AddTextureMemory(backPicture_.Texture);
    backPicture_.Width = width;
    backPicture_.Height = height;
    IsUseBackGruond = true;
    BuildBarText();
    backPicture_.TranX = tranX;
    backPicture_.TranY = tranY;
}

void UI_clsProgressBar::Delete() {
    ReleaseTexture(barPicture_);
    ReleaseTexture(backPicture_);
    ReleaseTexture(caption_);
}
