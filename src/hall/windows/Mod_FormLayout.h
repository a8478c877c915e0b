// The layout builder's value conversions and the control creators.
//
// A layout attribute is read as one of these; a conversion that fails (no
// value) fails the builder's step. The creators append one control to a
// window's array of its class, build it and place it at the window's
// position plus the given offsets; they trap nothing, so a failing call ends
// the creator with the control already appended.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/D3D8.h"

namespace layout {

// Leading-number read ("&H" and "&O" forms, blanks ignored, no number = 0),
// rounded halves-to-even; no value when it does not fit.
std::optional<int32_t> Number(std::string_view text);
std::optional<int16_t> Number16(std::string_view text);
// The leading number, not rounded.
double Unrounded(std::string_view text);
// The whole text as a number; no value for any other text, "" included.
std::optional<double> StrictNumber(std::string_view text);
std::optional<int16_t> StrictNumber16(std::string_view text);
// A 32-bit ARGB colour: a Number.
std::optional<int32_t> Colour(std::string_view text);
// True or False in any case, or a whole number text (0 false); nothing else.
std::optional<bool> Flag(std::string_view text);

// The hall's banners, each its window's first banner.
enum class Banner { Shop, Warehouse, Hall, Reclaim };
// Adds the banner to the window with its place, font and mode; the hall's own
// banner only while the window has none.
void CreateBanner(Banner which, int16_t form);

}  // namespace layout

// ---- creators (window index first) ----------------------------------------------------------------

void CreateLabel(int16_t form, const std::string& caption, int32_t X, int32_t Y, int32_t color,
                 const std::string& fontName, int16_t fontSize, int32_t W, int32_t H, bool visible, int32_t style,
                 bool rim, bool pointFont);
// Pictures: from an image file (a missing file loads nothing, the picture is
// still made with its place, size and flags) or from a shared texture.
void CreatePicture(int16_t form, const std::string& path, int32_t X, int32_t Y, int32_t W, int32_t H, bool visible,
                   bool movable, const std::string& tooltip, const std::string& text, int32_t goodsId);
void CreatePictureFromTexture(int16_t form, TexturePtr texture, int32_t X, int32_t Y, int32_t W, int32_t H,
                              bool visible, bool movable, const std::string& tooltip, const std::string& text,
                              int32_t goodsId);
void CreateProgressBar(int16_t form, int32_t X, int32_t Y, const std::string& skin, const std::string& style);
void CreateTextBox(int16_t form, int32_t X, int32_t Y, int32_t W, int32_t H, const std::string& up,
                   const std::string& down, const std::string& thumb, const std::string& track, int16_t scrPos,
                   int32_t textColor, int16_t style, bool password);
void CreateTextBoxFromSkin(int16_t form, int32_t X, int32_t Y, int32_t W, int32_t H, const std::string& skin,
                           const std::string& up, const std::string& down, const std::string& thumb,
                           const std::string& track, int16_t scrPos, int32_t textColor, int16_t style, bool password);
void CreateListBox(int16_t form, int32_t X, int32_t Y, int32_t W, int32_t H, const std::string& skin,
                   const std::string& up, const std::string& down, const std::string& thumb, const std::string& track,
                   const std::string& background, const std::string& checkBox, const std::string& checkedBox,
                   int16_t checkBoxType);
void CreateButton(int16_t form, const std::string& skin, const std::string& style, const std::string& caption,
                  int32_t X, int32_t Y, bool visible, const std::string& fontName, int16_t fontSize,
                  int32_t fontColor, const std::string& tooltip, bool rim);
void CreateCmdFormat(int16_t form, int32_t X, int32_t Y, int32_t W, int32_t H, const std::string& skin,
                     const std::string& up, const std::string& down, const std::string& thumb,
                     const std::string& track);
// Rows of 20 pixels, 10 pixels of indentation per level; the width counts
// the scroll bar.
void CreateTreeView(int16_t form, int32_t X, int32_t Y, int32_t W, int32_t H, const std::string& skin,
                    const std::string& up, const std::string& down, const std::string& thumb,
                    const std::string& track);
// Animations: a sheet in an image file, a sheet in one texture, or one
// texture per frame (an engine picture of several frames; nothing is appended
// when it has fewer frames than asked for).
void CreateAnimation(int16_t form, const std::string& path, int32_t X, int32_t Y, int32_t W, int32_t H,
                     int32_t sheetWidth, double sheetHeight, double frames, int16_t speed, int32_t colorKey);
void CreateAnimationEx(int16_t form, TexturePtr texture, int32_t X, int32_t Y, int32_t W, int32_t H,
                       int32_t sheetWidth, int32_t sheetHeight, int16_t frames, int16_t speed);
void CreateAnimationJE(int16_t form, const std::vector<TexturePtr>& textures, int32_t X, int32_t Y,
                       const std::vector<float>& widths, const std::vector<float>& heights, int16_t frames,
                       int16_t speed, const std::vector<float>& tranX, const std::vector<float>& tranY);
void CreateComboBox(int16_t form, int32_t X, int32_t Y, int32_t W, const std::string& skin, const std::string& box,
                    const std::string& button, const std::string& up, const std::string& down,
                    const std::string& thumb, const std::string& track, const std::string& listBackground,
                    bool visible);
void CreateListBoxEx(int16_t form, int32_t X, int32_t Y, int32_t W, int32_t H, const std::string& skin,
                     const std::string& up, const std::string& down, const std::string& thumb,
                     const std::string& track);
void CreateSlider(int16_t form, int32_t X, int32_t Y, int32_t W, const std::string& skin, const std::string& up,
                  const std::string& down, const std::string& thumb, const std::string& track);
