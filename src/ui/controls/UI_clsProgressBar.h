// Progress bar: shows Value out of Max as a two-colour gradient or as the
// revealed part of a picture (Style 0 left to right, 1 bottom to top, 2 right
// to left, 3 a textured disc filled clockwise from the top), over a shaded
// trough, a background picture or a one-pixel outline, with an optional
// centred caption (TextType 1 a percentage, 2 the text property).
//
// The caption texture is rebuilt at the next Render after a property that
// shapes it changed (and at once by the creators, the picture loaders and
// SetTransparency), never on an ordinary frame.
//
// Properties whose let side does more than store are accessor pairs
// (Value() / Value(v)); plain stored properties are public fields.
//
// Sections: UI_clsProgressBar: state and input | how it looks | how it is built
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/D3D8.h"
#include "ui/core/UI_modFuns.h"

class UI_clsProgressBar {
public:
    UI_clsProgressBar() = default;
    ~UI_clsProgressBar();
    UI_clsProgressBar(UI_clsProgressBar&&) = default;
    UI_clsProgressBar& operator=(UI_clsProgressBar&&) = default;

    // ---- state and input ----

    // Position and size in scene pixels; a size below 1 is stored as 1.
    float Left() const { return left_; }
    float Top() const { return top_; }
    float Width() const { return width_; }
    float Height() const { return height_; }
    void Left(float value);
    void Top(float value);
    void Width(float value);
    void Height(float value);

    // Value is kept in 0..Max; Max is at least 1. Both keep Ratio = Value / Max.
    double Value() const { return value_; }
    void Value(double value);
    double Max() const { return max_; }
    void Max(double value);

    // Colours are stored with the bar's alpha as their alpha byte.
    int32_t StartColor() const { return startColor_; }
    void StartColor(int32_t value);
    int32_t EndColor() const { return endColor_; }
    void EndColor(int32_t value);
    int32_t picColor() const { return picColor_; }  // tint of the fill picture
    void picColor(int32_t value);

    int16_t Style() const { return style_; }
    // 3 with a width builds the disc mesh (radius half the width, 360 segments).
    void Style(int16_t value);

    // Caption: 0 none, 1 percentage, 2 the text property.
    int32_t TextColor() const { return textColor_; }
    void TextColor(int32_t value);
    int16_t TextType() const { return textType_; }
    void TextType(int16_t value);
    const std::string& FontName() const { return fontName_; }
    void FontName(const std::string& value);
    int16_t TextSize() const { return textSize_; }
    void TextSize(int16_t value);
    const std::string& text() const { return text_; }
    void text(const std::string& value);

    const std::string& SkinName() const { return skinName_; }
    const std::string& ProgressBarName() const { return progressBarName_; }

    // Alpha := Trans modulo 256 (remainder with the sign of Trans), written into
    // TextColor, StartColor and EndColor; the caption is rebuilt at once.
    void SetTransparency(int16_t Trans);

    // 0 hidden, off or outside (edges inside); inside 3 click, 2 held, 4 double click, 1.
    int32_t MouseIn(float x, float y, bool IsClick, bool MouseDown, bool Dclick);

    // ---- how it looks ----

    void Render();

    // ---- how it is built ----

    void Create();
    // The first ProgressBars style of that name in the first skin of that name
    // gives the fill picture and the size; the bar is full either way.
    void CreateFromSkin(const std::string& SkinName, const std::string& ProgressBarName);
    // The fill picture from an image file, drawn at width x height.
    void LoadPicture(const std::string& TexPath, int32_t width, int32_t height, int32_t colorKey);
    // The background picture from an image file, at the texture's size.
    void LoadBackGroundPicture(const std::string& TexPath, int32_t width, int32_t height, int32_t colorKey);
    // Ready textures (shared with the giver), drawn from (tranX, tranY).
    void LoadPictureEx(TexturePtr texture, int32_t width, int32_t height, int32_t colorKey, int32_t tranX,
                       int32_t tranY);
    void LoadBackGroundPictureEx(TexturePtr texture, int32_t width, int32_t height, int32_t colorKey, int32_t tranX,
                                 int32_t tranY);

    // Releases every texture; a later caption rebuild makes a new one.
    void Delete();

    // ---- plain stored properties ----

    bool Visible = false;
    int16_t Border = 0;            // non-zero: trough or background picture behind the fill
    bool IsAlphaBlend = false;
    bool IsUsePicture = false;     // fill from the picture instead of the gradient
    bool IsUseBackGruond = false;  // with Border: the background picture instead of the trough
    int32_t AlphaColor = 0;
    std::string Tag, tooltiptext;
    int16_t Zorder = 0;

    // ---- read-only views (tests) ----

    float Ratio() const { return ratio_; }
    int16_t Alpha() const { return alpha_; }
    bool CaptionDirty() const { return captionDirty_; }
    // The caption text BuildBarText last rendered.
    const std::string& CaptionText() const { return captionText_; }
    const TextureInfo& CaptionTexture() const { return caption_; }
    float PicScaleX() const { return picScaleX_; }
    float PicScaleY() const { return picScaleY_; }

private:
    void MarkCaption() { captionDirty_ = true; }
    void SetFullDefaults();
    void BuildBarText();
    void BuildDiscMesh(int32_t radius, int32_t segments);
    void DrawQuad(const UIVertex (&quad)[4]);
    void DrawBackground();
    void DrawFill();
    void DrawDisc();
    void ReleaseTexture(TextureInfo& info);

    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    double value_ = 0, max_ = 0;
    int32_t startColor_ = 0, endColor_ = 0, picColor_ = 0, textColor_ = 0;
    int16_t style_ = 0, textType_ = 0, textSize_ = 0, alpha_ = 0;
    std::string fontName_, text_, skinName_, progressBarName_, captionText_;
    float ratio_ = 0;
    bool captionDirty_ = false;
    float picWidth_ = 0, picHeight_ = 0;
    float picScaleX_ = 0, picScaleY_ = 0;
    TextureInfo barPicture_, backPicture_, caption_;
    // 0 and 1 the gradient halves, 2..5 the trough or outline; refilled each frame.
    UIVertex quads_[6][4] = {};
    std::vector<UIVertex> disc_;       // the disc about (radius, radius), four vertices a segment
    std::vector<UIVertex> discDrawn_;  // the same moved to the bar, refilled in place each frame
};

// The percentage caption of a ratio: two decimals at most, "0%" for nothing.
std::string ProgressPercentText(float ratio);
