// Tooltip panel: a floating box showing a short rich text, wrapped to the
// panel's width, drawn on a filled rectangle with a two-pixel frame or on a
// background picture, with an optional close button in its top right corner.
//
// Tip markup (tags match with regard to case; a tag not in its form is text):
//   CR, LF              removed before the layout
//   <n>                 line break
//   <t:xx>              the pen moves to x = xx (at least two characters: 05)
//   <c:a,r,g,b>..</c>   colour span      <f:name>..</f>  font span
//   <s:size>..</s>      size span
//   <img:id,type,x,y>   picture of TipImageTable; x, y above 0 place it there,
//                       else it follows the pen; missing items count as 0
//   <l:width>..</l>     link caption (inside a span), shown by the link label
// Characters standing before a <t:> tag belong to no run and are not shown;
// a span shows the text of the innermost opening tag met last.
//
// Two display modes. Text keys: the runs of a layout are drawn by the panel's
// text object, rendered once per layout. Tip texture: the runs are composed
// into one texture that another control keeps (Text2Texture) and hands back
// each time it shows its tooltip (ShowTipTexture).
//
// Sections: records | UI_clsToolTip: state and input | how it looks | how it is built
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/D3D8.h"
#include "engine/FiBitmap.h"
#include "ui/core/UI_modFuns.h"

class UI_clsButton;
class UI_clsFont;
class UI_clsGetImg;
class UI_clsLabel;

// ---- records --------------------------------------------------------------------------------

// One laid-out piece of a tip text.
struct TipRun {
    int32_t X = 0, Y = 0;  // inside the panel; text is drawn 4 or 6 pixels further right
    int16_t StartPos = 0;  // 1-based source positions (scan bookkeeping)
    int16_t EndPos = 0;
    int32_t Color = 0;
    std::string Text;  // markup removed
    std::string FontName;
    int16_t FontSize = 0;
    int32_t ImageIndex = 0;  // TipImageTable entry; 0: no picture
    bool IsLink = false;     // where the link caption goes
    int32_t TextHeight = 0;  // of the rendered text, or the picture's height
    int32_t TextWidth = 0;
    engine::FiBitmap Bitmap;  // the rendered text until it is composed or keyed
    int32_t BaseOffset = 0;   // lowers the text onto the common base line
};

// What MouseIn reports.
enum TipMouse : int32_t {
    kTipOutside = 0,
    kTipOver = 1,
    kTipHeld = 2,
    kTipClick = 3,
    kTipDoubleClick = 4,
};

// ---- UI_clsToolTip --------------------------------------------------------------------------

class UI_clsToolTip {
public:
    UI_clsToolTip();
    ~UI_clsToolTip();
    UI_clsToolTip(const UI_clsToolTip&) = delete;
    UI_clsToolTip& operator=(const UI_clsToolTip&) = delete;

    // ---- state and input ----

    // A new text is laid out and shown as text keys. Setting the text of the
    // last layout again, or "", restores the size and link caption recorded
    // after that layout without laying out. A text longer than 32,767
    // characters raises overflow (the runs built so far stay).
    const std::string& text() const { return text_; }
    void text(const std::string& value);
    // The link label's caption.
    std::string ActiveText() const;
    void ActiveText(const std::string& value);

    // A changed position moves the box, the close button and the text.
    float Left() const { return left_; }
    void Left(float value);
    float Top() const { return top_; }
    void Top(float value);
    // Held as integers. A changed Width is the wrap width: a text not yet laid
    // out is laid out; the background picture is remade for a new size.
    float Width() const { return static_cast<float>(width_); }
    void Width(float value);
    float Height() const { return static_cast<float>(height_); }
    void Height(float value);
    // Font of the next layout; the reference glyph is measured again.
    const std::string& FontName() const { return fontName_; }
    void FontName(const std::string& value);
    int16_t fontSize() const { return fontSize_; }
    void fontSize(int16_t value);
    int32_t FrameColor() const { return frameColor_; }
    void FrameColor(int32_t value);
    // Stored with its alpha replaced by the panel's transparency.
    int32_t FillColor() const { return fillColor_; }
    void FillColor(int32_t value);
    // Alpha of the fill colour: Trans modulo 256, sign kept. Shows at the next rebuild.
    void SetTransparency(int16_t Trans);
    // The background bitmap (null: the panel is drawn as a box).
    FIBITMAP* GetBGdib() const { return backBitmap_; }

    // 0 when hidden or the toolkit does not render, or outside (the edges
    // are inside); a click on the close button hides the panel.
    int32_t MouseIn(int32_t x, int32_t y, bool IsClick, bool MouseDown, bool Dclick);

    // The link label's colour and caption, placed at the link's offset.
    void SetLabelCaption(const std::string& caption, int32_t color);

    // Tip texture of TipText (laid out only when it differs from the text of
    // the last layout; TipText loses its line breaks), with the panel's size
    // and picture spots; ResData is left alone when nothing was laid out.
    TexturePtr Text2Texture(std::string& TipText, int32_t& Width, int32_t& Height, std::vector<int32_t>& ResData);
    // Shows a kept tip texture with its size and picture spots. The panel
    // forgets its text, so the next Text2Texture lays out afresh.
    void ShowTipTexture(TexturePtr tipTexture, int32_t Width, int32_t Height, const std::vector<int32_t>& ResData);

    // ---- how it looks ----

    void Render();

    // ---- how it is built ----

    // A box panel; a CloseButton texture adds a close button of that size; a
    // gbdib bitmap (kept by the caller) is the background picture.
    void Create(TexturePtr CloseButton = nullptr, int32_t BtnWidth = 0, int32_t BtnHeight = 0,
                FIBITMAP* gbdib = nullptr);
    // The background composed 48 x 48 from tooltip style slot 1 of a loaded
    // skin when that style has the name; otherwise a box.
    void CreateFromSkin(const std::string& SkinName, const std::string& TooltipsName);
    // Registers a picture in TipImageTable (the first registration of a key wins).
    void LoadTipRes(TexturePtr texture, int32_t ResID, int32_t ResType, int32_t Width, int32_t Height,
                    int32_t SpriteWidth, int32_t SpriteHeight, int32_t FrameNum, int32_t speed);
    // Opens an image pack for the panel (kept open until Delete).
    void LoadActFile(const std::string& filePath);
    // Releases the text object, link label, close button, pack and textures;
    // forgets the text. Create may follow.
    void Delete();

    // ---- plain stored properties ----

    bool Visible = false;
    int32_t fontcolor = 0;  // used by the next layout
    int32_t RimColor = 0;
    bool IsRimFont = false;
    bool IsPointFont = false;
    bool UseFrame = false;  // draw the box (no rebuild)
    int32_t RowSpace = 0;
    int32_t LabelLeft = 0, LabelTop = 0;  // the link caption's offset inside the panel
    int16_t Zorder = 0;
    std::string LastText;  // text of the last layout made through text or Width

    // ---- read-only views ----

    const std::vector<TipRun>& Runs() const { return runs_; }
    const std::vector<std::string>& TextKeys() const { return textKeys_; }
    // Triples (table index, x, y) from element 1.
    const std::vector<int32_t>& PictureSpots() const { return pictureSpots_; }
    bool TipTextureMode() const { return tipTextureMode_; }
    const TexturePtr& TipTexture() const { return tipTexture_; }
    const TexturePtr& BackTexture() const { return backTexture_; }
    int16_t LineCount() const { return lineCount_; }
    int32_t LineHeight() const { return lineHeight_; }
    int16_t GlyphHeight() const { return glyphHeight_; }
    int16_t Transparency() const { return transparency_; }
    // Five quads of four vertices: the fill, then the frame bars top, bottom, left, right.
    const UIVertex (&BoxQuads() const)[5][4] { return boxQuads_; }
    // Made on first use.
    UI_clsLabel& LinkLabel();
    UI_clsFont& TextFont();
    // Null unless Create was given a close-button texture.
    UI_clsButton* CloseButton() { return btnClose_.get(); }

private:
    class Layout;

    void Defaults();
    void MeasureGlyph();
    // Places the close button, fills the box quads and, when asked, remakes
    // the background texture for a new size (not in tip-texture mode).
    void BuildBackground(bool rebuildTexture);
    // The background picture tiled to the panel's size, which takes the
    // tiled bitmap's size.
    void MakeBackTexture();
    // Text keys from the runs, or with compose in tip-texture mode the tip
    // texture; places the link label.
    void ComposeTipImage(bool compose);
    void PlaceLinkLabel();
    void ParseTipText(std::string& value);
    bool HasBackground() const { return backBitmap_ != nullptr; }
    static void Drop(TexturePtr& texture);

    std::string text_;
    float left_ = 0, top_ = 0;
    int32_t width_ = 0, height_ = 0;
    std::string fontName_;
    int16_t fontSize_ = 0;
    int32_t frameColor_ = 0, fillColor_ = 0;
    int16_t transparency_ = 0;
    int16_t glyphWidth_ = 0, glyphHeight_ = 0;
    int32_t lineHeight_ = 0;
    int16_t lineCount_ = 0;

    FIBITMAP* backBitmap_ = nullptr;
    engine::FiBitmap skinBitmap_;  // the background composed from a skin
    TexturePtr backTexture_;
    int32_t backTextureWidth_ = 0, backTextureHeight_ = 0;
    UIVertex boxQuads_[5][4] = {};

    std::unique_ptr<UI_clsFont> textFont_;
    std::unique_ptr<UI_clsLabel> linkLabel_;
    std::unique_ptr<UI_clsButton> btnClose_;
    bool hasCloseButton_ = false;
    std::unique_ptr<UI_clsGetImg> packReader_;

    std::vector<TipRun> runs_;
    std::vector<std::string> textKeys_;
    std::vector<int32_t> pictureSpots_;
    bool tipTextureMode_ = false;
    TexturePtr tipTexture_;
    int32_t tipTextureWidth_ = 0, tipTextureHeight_ = 0;
    int32_t savedWidth_ = 0, savedHeight_ = 0;
    // The wrap width of the last layout, and the one asked for since through
    // Width: the last layout is shown again only at its own wrap width.
    int32_t lastWrap_ = 0, askedWrap_ = 0;
    std::string savedCaption_;
};

// The hall's shared tooltip.
extern UI_clsToolTip objToolTip;
