// Skin tables: the pieces of every loaded skin, by kind and style name.
//
// A skin is one bitmap holding the pieces of window frames, buttons and other
// controls, plus a description (XML) naming styles and saying where each piece
// lies in the bitmap. ParseSkin cuts every piece out and keeps it in Skins;
// controls look styles up by skin name and style name.
//
// Description, below the root element (first match by path):
//   <Forms Num="n"> <Forms1 Name=".." FormBaseNum="m" FormBaseSplit1="slot"
//       FormBaseLeft1=".." FormBaseTop1=".." FormBaseWidth1=".." FormBaseHeight1=".."/> ...
// and the same for Buttons (ButtonBase..., slot attribute ButtonBaseStyle<j>,
// colours ButtonBaseColor1..4 as "r,g,b"), ScrollBars (ScrollBarBaseSplit),
// ToolTips, ProgressBars, ComBoxs (ComBoxBase...) and Others (OtherBase...).
// Buttons and ScrollBars number their slots from 0, the other kinds from 1.
//
// Sections: records | table | loading and releasing | lookup
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/D3D8.h"
#include "engine/FiBitmap.h"

class clsOperXML;

// ---- records ------------------------------------------------------------------------------

constexpr int kSkinSlots = 10;

// One style: up to ten pieces by slot.
struct SkinStyle {
    // The piece bitmaps; empty for a slot without a piece. Button and progress
    // bar styles keep textures instead, so their pieces are empty.
    std::array<engine::FiBitmap, kSkinSlots> Piece;
    std::array<TexturePtr, kSkinSlots> Texture;
    std::string Name;  // empty never matches a lookup
    std::array<int16_t, kSkinSlots> Width{};   // as described, also for pieces not cut
    std::array<int16_t, kSkinSlots> Height{};
};

// A button style adds the caption colours (ARGB, 0 = none given). Colour k of
// the description belongs to the face in slot k - 1: 0 normal, 1 disabled,
// 2 pressed, 3 hover.
struct SkinButtonStyle : SkinStyle {
    int32_t ColorNormal = 0;
    int32_t ColorHover = 0;
    int32_t ColorDown = 0;
    int32_t ColorDisabled = 0;
};

// One loaded skin. Entry 0 of every table stays empty; styles count from 1.
struct SkinInfo {
    engine::FiBitmap Bitmap;  // the whole skin image, handed over by the loader's caller
    std::string Name;         // emptied when the description was unusable
    std::array<SkinStyle, 16> Forms;
    std::array<SkinButtonStyle, 166> Buttons;
    std::array<SkinStyle, 6> ScrollBars;
    std::array<SkinStyle, 36> ProgressBars;
    std::array<SkinStyle, 6> ComBoxs;
    std::array<SkinStyle, 2> ToolTips;
    std::array<SkinStyle, 101> Others;
};

// The seven kinds, in the order the description is read.
enum class SkinKind { Forms, Buttons, ScrollBars, ToolTips, ProgressBars, ComBoxs, Others };

// ---- table ------------------------------------------------------------------------------------

// Every loaded skin, indexed from 0; element 0 is never a loaded skin. A deque,
// so that a style found once stays where it is while further skins load.
extern std::deque<SkinInfo> Skins;

// ---- loading and releasing --------------------------------------------------------------------

// Appends a skin named SkinName, cutting its pieces out of SkinDIB (which the
// skin keeps) as the parsed description doc says. A failing step (a number out
// of range, a piece count above 10, a slot outside 0..9 used as an index) is
// skipped. A kind whose Num
// exceeds its table ends the parse there; a slot above 9 empties the skin's
// name and ends it. A document without a root gives a named skin without
// styles. Button and progress-bar pieces become textures.
void ParseSkin(const clsOperXML& doc, std::string_view SkinName, engine::FiBitmap SkinDIB);

// "r,g,b" as opaque ARGB; components are clamped to 0..255. Empty text, fewer
// than three parts or a part outside the 16-bit range give 0.
int32_t ParseColor(std::string_view text);

// Releases every skin's textures (reported to the texture-memory counter while
// the toolkit log is on), pieces and bitmap; Skins keeps only element 0.
void UnLoadSkin();

// NameList := element 0 empty, then the names of the styles of one kind of
// every skin called SkinName. ControlName is "Form", "Button", "ScrollBar",
// "ProgressBar", "ComboBox", "Tooltip" or "Other"; anything else lists nothing.
void GetSkinInfo(std::string_view SkinName, std::string_view ControlName, std::vector<std::string>& NameList);

// ---- lookup ----------------------------------------------------------------------------------

// The first skin of that name (not empty) from index 0; null when none.
SkinInfo* FindSkin(std::string_view skinName);
// In the first skin of that name, the first style of that name from index 1;
// later skins of the same name are not searched. Null when none.
SkinStyle* FindSkinStyle(std::string_view skinName, SkinKind kind, std::string_view styleName);
SkinButtonStyle* FindSkinButtonStyle(std::string_view skinName, std::string_view styleName);
