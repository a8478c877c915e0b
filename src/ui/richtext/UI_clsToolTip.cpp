// Sections: UI_clsToolTip: state and input | tip textures | how it looks |
//           how it is built | background | text keys and tip texture
#include "ui/richtext/UI_clsToolTip.h"

#include <FreeImage.h>

#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/ProgramState.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "ui/controls/UI_clsButton.h"
#include "ui/core/UI_clsFont.h"
#include "ui/core/UI_clsGetImg.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modCompose.h"
#include "ui/core/UI_modFreeType.h"
#include "ui/core/UI_modSkin.h"
#include "ui/richtext/MarkupText.h"
#include "ui/richtext/TipImageTable.h"
#include "ui/richtext/UI_clsLabel.h"

// The shared panel, built at static initialisation; the reset registered below rebuilds this same
// object in place rather than replacing it.
UI_clsToolTip objToolTip;

namespace {

constexpr std::string_view kModule = "UI_clsToolTip";
// The reference glyph: its size is the panel's glyph size.
constexpr std::string_view kRefGlyph = "鹰";
constexpr int32_t kOpaqueWhite = D3DColorARGB(255, 255, 255, 255);
// The hall's shared tooltip is 255 wide; a kept tip texture is shown 269 wide.
constexpr int32_t kSharedTipWidth = 255;
constexpr int32_t kSharedTipTextureWidth = 269;

// When the UiControls state layer resets, objToolTip is handed to RemakeInPlace. The bool exists
// only so that the registration runs during static initialisation.
const bool kStateReset = RegisterStateReset(StateLayer::UiControls, [] { RemakeInPlace(objToolTip); });

// Maps true to -1 and false to 0. The result is passed as the rim and point arguments of the
// DrawText calls below.
int16_t Flag(bool b) { return b ? -1 : 0; }

}  // namespace

// ---- UI_clsToolTip: state and input -------------------------------------------------------------

UI_clsToolTip::UI_clsToolTip() : runs_(1), textKeys_(1), pictureSpots_(1, 0) {}

// Delete releases the owned objects and textures, and Drop keeps the texture-memory count in step
// while logged on.
UI_clsToolTip::~UI_clsToolTip() { Delete(); }

UI_clsLabel& UI_clsToolTip::LinkLabel() {
    if (!linkLabel_) linkLabel_ = std::make_unique<UI_clsLabel>();
    return *linkLabel_;
}

UI_clsFont& UI_clsToolTip::TextFont() {
    if (!textFont_) textFont_ = std::make_unique<UI_clsFont>();
    return *textFont_;
}

void UI_clsToolTip::text(const std::string& value) {
    if (value != text_) {
        text_ = value;
        // Example: "A" is laid out at wrap 200, and then text("") restores the saved size of "A".
        // A later text("A") differs from text_ (now ""), equals LastText, and the wrap is still
        // 200, so the saved size and caption come back with no layout.
        if (value.empty() || (value == LastText && askedWrap_ == lastWrap_)) {
            // The text of the last layout at the same wrap width (or none):
            // its size and link caption come back without laying out.
            // LastText stays, so the same text shown again in the next frame
            // is not laid out anew.
            width_ = savedWidth_;
            height_ = savedHeight_;
            LinkLabel().caption(savedCaption_);
            BuildBackground(true);
        } else {
            tipTextureMode_ = false;
            LastText = value;
            // The current width becomes this layout's wrap width. It is recorded before
            // ParseTipText resizes width_.
            lastWrap_ = askedWrap_ = width_;
            // ParseTipText strips CR and LF from its argument in place. The copy keeps value, and
            // so text_, intact.
            std::string copy = value;
            ParseTipText(copy);
            // Recorded after the layout so that the restore branch above can bring this size and
            // caption back.
            savedWidth_ = width_;
            savedHeight_ = height_;
            savedCaption_ = LinkLabel().caption();
        }
    }
    // Any non-empty text, even an unchanged one, returns Render to text keys. An empty text keeps
    // a tip texture showing.
    if (!value.empty()) tipTextureMode_ = false;
}

// Reads without creating the label, so it is empty while no label exists.
std::string UI_clsToolTip::ActiveText() const { return linkLabel_ ? linkLabel_->caption() : std::string(); }

void UI_clsToolTip::ActiveText(const std::string& value) { LinkLabel().caption(value); }

void UI_clsToolTip::Left(float value) {
    if (value == left_) return;
    left_ = value;
    // BuildBackground(false) moves the box quads and close button without remaking the background
    // texture. ComposeTipImage(false) re-keys the text at the new place without composing.
    BuildBackground(false);
    ComposeTipImage(false);
}

void UI_clsToolTip::Top(float value) {
    if (value == top_) return;
    top_ = value;
    BuildBackground(false);
    ComposeTipImage(false);
}

void UI_clsToolTip::Width(float value) {
    if (value == Width()) {
        // A layout with line breaks grows width_: at wrap 200 with no background it becomes 204.
        // Width(204) then leaves the size alone but records askedWrap_ 204 against lastWrap_ 200,
        // so setting that text again lays it out anew.
        askedWrap_ = width_;
        return;
    }
    // CLng rounds the float to the integer width, which also becomes the wrap width asked for.
    width_ = askedWrap_ = num::CLng(value);
    // Lays out only a text not yet laid out. text_ is passed itself, so it loses its CR and LF.
    if (text_ != LastText && !text_.empty()) {
        LastText = text_;
        lastWrap_ = width_;
        ParseTipText(text_);
    }
    // true lets the background picture be remade for the new size.
    BuildBackground(true);
    ComposeTipImage(false);
}

void UI_clsToolTip::Height(float value) {
    if (value == Height()) return;
    height_ = num::CLng(value);
    BuildBackground(true);
    ComposeTipImage(false);
}

void UI_clsToolTip::FontName(const std::string& value) {
    fontName_ = value;
    MeasureGlyph();
}

void UI_clsToolTip::fontSize(int16_t value) {
    fontSize_ = value;
    MeasureGlyph();
}

void UI_clsToolTip::FrameColor(int32_t value) {
    frameColor_ = value;
    BuildBackground(false);
}

void UI_clsToolTip::FillColor(int32_t value) {
    fillColor_ = MakeARGB(transparency_, value);
    BuildBackground(false);
}

void UI_clsToolTip::SetTransparency(int16_t Trans) {
    // C++ % keeps the dividend's sign: 300 gives 44, and -10 stays -10.
    transparency_ = static_cast<int16_t>(Trans % 256);
    fillColor_ = MakeARGB(transparency_, fillColor_);
}

int32_t UI_clsToolTip::MouseIn(int32_t x, int32_t y, bool IsClick, bool MouseDown, bool Dclick) {
    // A hidden panel, or a frame where the toolkit does not render, ignores the mouse completely,
    // the close button included.
    if (!Visible || UIRenderFlag == 0) return kTipOutside;
    const double px = x, py = y;
    // Sums are taken in double so that the integer width is not rounded through float. With left
    // 10 and width 40, x from 10 through 50 is inside.
    if (px < left_ || px > double{left_} + width_ || py < top_ || py > double{top_} + height_) return kTipOutside;
    // A click on the close button hides the panel, yet this call still reports the event below,
    // for example kTipClick.
    if (btnClose_ && btnClose_->MouseIn(static_cast<float>(x), static_cast<float>(y), IsClick, MouseDown, Dclick) ==
                         kButtonClick)
        Visible = false;
    // When several flags are set, click wins over held, and held wins over double click.
    if (IsClick) return kTipClick;
    if (MouseDown) return kTipHeld;
    if (Dclick) return kTipDoubleClick;
    return kTipOver;
}

void UI_clsToolTip::SetLabelCaption(const std::string& caption, int32_t color) {
    UI_clsLabel& label = LinkLabel();
    label.color(color);
    PlaceLinkLabel();
    // Colour and placement are applied on every call; an unchanged caption stops here.
    if (label.caption() == caption) return;
    // The width goes back to 256 before the caption is set, so a width set by an earlier link does
    // not carry over.
    label.Width(256);
    label.caption("");
    label.caption(caption);
}

// ---- tip textures ------------------------------------------------------------------------------

TexturePtr UI_clsToolTip::Text2Texture(std::string& TipText, int32_t& Width, int32_t& Height,
                                       std::vector<int32_t>& ResData) {
    // Set before the layout so that ParseTipText composes into the tip texture. A TipText equal to
    // text_ only reports the size and texture already held.
    tipTextureMode_ = true;
    if (TipText != text_) {
        text_ = TipText;
        ParseTipText(TipText);
        ResData = pictureSpots_;
    }
    // Both outputs are the panel size after any layout, and they are also the size at which the
    // tip texture is drawn.
    Width = width_;
    Height = height_;
    tipTextureWidth_ = width_;
    tipTextureHeight_ = height_;
    // With LastText cleared, the next non-empty text() is laid out rather than restored from saved
    // sizes.
    LastText.clear();
    return tipTexture_;
}

void UI_clsToolTip::ShowTipTexture(TexturePtr tipTexture, int32_t Width, int32_t Height,
                                   const std::vector<int32_t>& ResData) {
    bool resized = false;
    // width_ is overwritten just below, so the only effect is forcing a rebuild. The shared
    // tooltip at width 255 is rebuilt even when the kept texture has the same size.
    if (width_ == kSharedTipWidth) {
        width_ = kSharedTipTextureWidth;
        resized = true;
    }
    if (resized || Width != width_ || Height != height_) {
        width_ = Width;
        height_ = Height;
        BuildBackground(false);
        // MakeBackTexture may move width_ and height_ to the tiled bitmap's size.
        if (HasBackground()) MakeBackTexture();
    }
    tipTexture_ = std::move(tipTexture);
    tipTextureWidth_ = Width;
    tipTextureHeight_ = Height;
    tipTextureMode_ = true;
    // The kept texture's picture spots replace the panel's, so Render draws that texture's
    // pictures.
    pictureSpots_ = ResData;
    LastText.clear();
    // The texture no longer belongs to the text of the last layout.
    text_.clear();
}

// ---- how it looks -------------------------------------------------------------------------------

void UI_clsToolTip::Render() {
    if (!Visible) return;
    // The background texture is drawn at the panel's size from its top-left corner.
    if (HasBackground()) {
        DrawSprite(backTexture_, 0, 0, static_cast<float>(width_), static_cast<float>(height_), left_, top_, 1, 1, 0,
                   -1, 0);
    } else if (UIDevice) {
        UIDevice->SetTexture(0, nullptr);
        // The fill is one of the five quads, so with UseFrame false neither the fill nor the frame
        // is drawn.
        if (UseFrame && UIRenderFlag != 0)
            for (const auto& quad : boxQuads_) UIDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(UIVertex));
    }
    if (hasCloseButton_ && btnClose_) btnClose_->Render();
    if (tipTextureMode_) {
        DrawSprite(tipTexture_, 0, 0, static_cast<float>(tipTextureWidth_), static_cast<float>(tipTextureHeight_),
                   left_, top_, 1, 1, 0, -1, 0);
    } else {
        TextFont().Render(255);
    }
    // Element 0 is a placeholder and triples start at element 1. With 7 elements, k is 1 and then
    // 4, and a trailing partial triple is skipped.
    for (size_t k = 1; k + 2 < pictureSpots_.size(); k += 3)
        DrawTipImage(pictureSpots_[k], left_ + static_cast<float>(pictureSpots_[k + 1]),
                     top_ + static_cast<float>(pictureSpots_[k + 2]));
    // Drawn last, so the link caption lies over the text and pictures.
    LinkLabel().Render();
}

// ---- how it is built ------------------------------------------------------------------------------

void UI_clsToolTip::Defaults() {
    Visible = true;
    UseFrame = true;
    left_ = top_ = 1;
    height_ = 20;
    width_ = 40;
    fontName_ = "宋体";
    fontcolor = kOpaqueWhite;
    fontSize_ = 9;
    frameColor_ = D3DColorARGB(255, 155, 155, 0);
    fillColor_ = D3DColorARGB(180, 0, 0, 0);
    RowSpace = 2;
    IsRimFont = true;
    IsPointFont = true;
    RimColor = 1;
    transparency_ = 255;
    MeasureGlyph();
    // Needs MeasureGlyph to have run with the font name and size set just above.
    lineHeight_ = glyphHeight_;
    BuildBackground(false);
    UI_clsLabel& label = LinkLabel();
    label.Create();
    label.caption("");
    label.Width(200);
}

void UI_clsToolTip::MeasureGlyph() {
    glyphWidth_ = TextFont().Compute_X(kRefGlyph, fontName_, fontSize_, 0, 0, 0, 0);
    glyphHeight_ = TextFont().Compute_Y(kRefGlyph, fontName_, fontSize_, 0, 0, 0, 0);
}

void UI_clsToolTip::Create(TexturePtr CloseButton, int32_t BtnWidth, int32_t BtnHeight, FIBITMAP* gbdib) {
    // A different bitmap zeroes the recorded texture size, which forces the next
    // BuildBackground(true) to remake the background.
    if (gbdib != backBitmap_) {
        backBitmap_ = gbdib;
        // The skin composite is released unless it is the very bitmap now given.
        if (gbdib != skinBitmap_.Get()) skinBitmap_.Reset();
        backTextureWidth_ = backTextureHeight_ = 0;
    }
    Defaults();
    if (!CloseButton) return;
    hasCloseButton_ = true;
    btnClose_ = std::make_unique<UI_clsButton>();
    btnClose_->CreateEx(std::move(CloseButton), BtnWidth, BtnHeight, "宋体", 10, D3DColorARGB(255, 0, 0, 0), -1, 0, 0);
    btnClose_->caption("");
    // Runs again so the button, made after Defaults, is placed at the top right.
    BuildBackground(false);
}

void UI_clsToolTip::CreateFromSkin(const std::string& SkinName, const std::string& TooltipsName) {
    if (SkinInfo* skin = FindSkin(SkinName)) {
        // Slot 0 of the tooltip styles is never used.
        const SkinStyle& style = skin->ToolTips[1];
        // An empty TooltipsName never matches, which leaves the box look.
        if (!TooltipsName.empty() && style.Name == TooltipsName) {
            // skinBitmap_ owns the composite while backBitmap_ only points at it.
            skinBitmap_ = ComposeNineSlice(style, 48, 48);
            backBitmap_ = skinBitmap_.Get();
            backTextureWidth_ = backTextureHeight_ = 0;
        }
    }
    Defaults();
}

void UI_clsToolTip::LoadTipRes(TexturePtr texture, int32_t ResID, int32_t ResType, int32_t Width, int32_t Height,
                               int32_t SpriteWidth, int32_t SpriteHeight, int32_t FrameNum, int32_t speed) {
    AddTipImage(std::move(texture), ResID, ResType, Width, Height, SpriteWidth, SpriteHeight, FrameNum, speed);
}

void UI_clsToolTip::LoadActFile(const std::string& filePath) {
    // The reader is made once and then re-initialised on every call.
    if (!packReader_) packReader_ = std::make_unique<UI_clsGetImg>();
    packReader_->Init(filePath);
}

void UI_clsToolTip::Delete() {
    if (textFont_) textFont_->Delete();
    textFont_.reset();
    packReader_.reset();
    if (linkLabel_) linkLabel_->Delete();
    linkLabel_.reset();
    Drop(backTexture_);
    backTextureWidth_ = backTextureHeight_ = 0;
    Drop(tipTexture_);
    if (btnClose_) btnClose_->Delete();
    btnClose_.reset();
    // Keeps the placeholder element 0 that the picture triples count from.
    pictureSpots_.assign(1, 0);
    text_.clear();
    // A panel made again shows its first text even when it is the last one.
    LastText.clear();
}

void UI_clsToolTip::Drop(TexturePtr& texture) {
    // Texture memory is subtracted only while UIState.LogOn is set; the reference is dropped
    // either way.
    if (texture && UIState.LogOn) SubTextureMemory(texture);
    texture.reset();
}

// ---- background ---------------------------------------------------------------------------------

void UI_clsToolTip::BuildBackground(bool rebuildTexture) {
    // Each frame bar is two pixels thick and straddles its edge: with top 10, the top bar covers
    // rows 9 and 10.
    if (!HasBackground()) {
        const float l = left_, t = top_, w = static_cast<float>(width_), h = static_cast<float>(height_);
        SetQuadVertices(l, t, w, h, fillColor_, fillColor_, fillColor_, fillColor_, boxQuads_[0], 1, 1);
        if (UseFrame) {
            const int32_t c = frameColor_;
            SetQuadVertices(l, t - 1, w, 2, c, c, c, c, boxQuads_[1], 1, 1);
            SetQuadVertices(l, t + h - 1, w, 2, c, c, c, c, boxQuads_[2], 1, 1);
            SetQuadVertices(l - 1, t, 2, h, c, c, c, c, boxQuads_[3], 1, 1);
            SetQuadVertices(l + w - 1, t, 2, h, c, c, c, c, boxQuads_[4], 1, 1);
        }
    } else if (rebuildTexture && !tipTextureMode_ &&
               (width_ != backTextureWidth_ || height_ != backTextureHeight_)) {
        // Runs only when asked for, outside tip-texture mode, and for a size other than the one
        // last made; zeroed sizes always qualify.
        MakeBackTexture();
    }
    // The close button last: a new background may have raised the size.
    if (hasCloseButton_ && btnClose_) {
        // The button keeps 3 pixels from the right and top edges and follows any size change made
        // above.
        btnClose_->Left(left_ + static_cast<float>(width_) - btnClose_->Width() - 3);
        btnClose_->Top(top_ + 3);
    }
}

void UI_clsToolTip::MakeBackTexture() {
    Drop(backTexture_);
    int32_t w = width_, h = height_;
    try {
        // w and h go in as the wanted size; the panel then takes the resulting texture's size.
        const engine::FiBitmap tiled = TileSkinImage(backBitmap_, w, h);
        int32_t tw = 0, th = 0;
        backTexture_ = DibToTexture(tiled.Get(), tw, th);
        if (backTexture_) {
            width_ = tw;
            height_ = th;
        }
    } catch (const RuntimeError& e) {
        // A background too small to cut in thirds: the panel goes without.
        LogError(e, "BuildBackground", kModule);
    }
    // Recorded even after a failure, so BuildBackground does not try again until the size changes.
    backTextureWidth_ = width_;
    backTextureHeight_ = height_;
}

// ---- text keys and tip texture ----------------------------------------------------------------------

void UI_clsToolTip::PlaceLinkLabel() {
    LinkLabel().Left(left_ + static_cast<float>(LabelLeft));
    LinkLabel().Top(top_ + static_cast<float>(LabelTop));
}

void UI_clsToolTip::ComposeTipImage(bool compose) {
    // A blank text keys nothing. Only in tip-texture mode is the link label moved to its offset.
    if (text::Trim(text_).empty()) {
        if (tipTextureMode_) PlaceLinkLabel();
        return;
    }
    const bool bg = HasBackground();

    // A text without tags: one key of the whole text.
    if (runs_.size() == 1 && !tipTextureMode_) {
        // A single run means the text has no tags. Example: a text 60 wide with no background
        // gives width 68, drawn from left_ + 4; with a background it gives 82, drawn from left_ +
        // 12.
        width_ = markup::Int32(int64_t{GetTextWidth(text_, "宋体", fontSize_)} + 8);
        float left = 0;
        if (bg) {
            width_ = markup::Int32(int64_t{width_} + 14);
            BuildBackground(true);
            left = left_ + 12;
        } else {
            BuildBackground(false);
            left = left_ + 4;
        }
        // The top is centred by integer division of the spare height.
        const RECT box = MakeRect(left, top_ + static_cast<float>((height_ - glyphHeight_) / 2),
                                  left_ + static_cast<float>(width_), static_cast<float>(height_));
        textKeys_.assign(1, MakeTextKey(text_, fontName_, fontSize_, fontcolor, 0, box));
        // Text keys are drawn by the text object, so the run's rendered bitmap is not needed.
        runs_[0].Bitmap.Reset();
        TextFont().DrawText(textKeys_, -1, Flag(IsRimFont), Flag(IsPointFont));
        return;
    }

    // One key per run, by index. Runs that are not keyed below keep an empty key.
    textKeys_.assign(runs_.size(), std::string());
    engine::FiBitmap canvas;
    // The canvas is 10 pixels larger than the panel each way and is made only when both sides fall
    // in 1 to 32767; otherwise no run is pasted.
    if (compose && tipTextureMode_) {
        const int64_t w = int64_t{width_} + 10, h = int64_t{height_} + 10;
        if (w > 0 && h > 0 && w <= INT16_MAX && h <= INT16_MAX)
            canvas.Reset(FreeImage_Allocate(static_cast<int>(w), static_cast<int>(h), 32));
    }
    // Appended after the placeholder that Run resets, in the order of the runs.
    if (compose)
        for (const TipRun& r : runs_)
            if (r.ImageIndex >= 1) pictureSpots_.insert(pictureSpots_.end(), {r.ImageIndex, r.X, r.Y});

    const float textLeft = left_ + (bg ? 6.0f : 4.0f);
    for (size_t k = 0; k < runs_.size(); ++k) {
        TipRun& r = runs_[k];
        // The link mark's offset is kept in LabelLeft and LabelTop for later calls to
        // PlaceLinkLabel.
        if (compose && r.IsLink) {
            LinkLabel().Left(left_ + static_cast<float>(r.X));
            LinkLabel().Top(top_ + static_cast<float>(r.Y));
            LabelLeft = r.X;
            LabelTop = r.Y;
        }
        // BaseOffset lowers each run onto the common base line.
        if (!tipTextureMode_) {
            const RECT box = MakeRect(textLeft + static_cast<float>(r.X),
                                      top_ + static_cast<float>(int64_t{r.Y} + r.BaseOffset),
                                      left_ + static_cast<float>(width_), static_cast<float>(height_));
            textKeys_[k] = MakeTextKey(r.Text, r.FontName, r.FontSize, r.Color, 0, box);
            r.Bitmap.Reset();
        } else if (compose && r.Bitmap) {
            // Alpha above 255: the run's pixels replace the canvas's.
            if (canvas) FreeImage_Paste(canvas.Get(), r.Bitmap.Get(), r.X + 4, r.Y + r.BaseOffset, 1000);
            // Each run's bitmap is released once it has been keyed or pasted; runs are pasted 4
            // pixels right of their X.
            r.Bitmap.Reset();
        }
    }

    if (compose && tipTextureMode_) {
        Drop(tipTexture_);
        int32_t w = 0, h = 0;
        tipTexture_ = DibToTexture(canvas.Get(), w, h);
        canvas.Reset();
        // The height follows the composed texture plus 6. The background is then remade to match
        // and may resize the panel again.
        height_ = markup::Int32(int64_t{h} + 6);
        if (bg) MakeBackTexture();
    } else if (tipTextureMode_) {
        // A tip texture shown without composing only needs its link label placed.
        PlaceLinkLabel();
    } else {
        // All keys are rendered in one call, and the label then follows the link's recorded
        // offset.
        TextFont().DrawText(textKeys_, -1, Flag(IsRimFont), Flag(IsPointFont));
        PlaceLinkLabel();
    }
}
