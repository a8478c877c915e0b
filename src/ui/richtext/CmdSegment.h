// One segment of the markup view: a text run, a picture, a spacer, a title
// text or a line break, with its style, its measured characters and its
// laid-out rectangle (screen pixels of the unscrolled content).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/core/UI_modFreeType.h"

enum CmdKind : uint8_t {
    kCmdText = 1,
    kCmdPicture = 2,
    kCmdSpacer = 3,
    kCmdTitle = 4,
    kCmdBreak = 5,
};

// Flags of a segment.
constexpr uint8_t kCmdFlagLink = 4;         // link text, drawn underlined
constexpr uint8_t kCmdFlagGivenWidth = 8;   // a spacer whose width came from the markup

// The text of a line-break segment; the layout knows a break by it alone.
inline constexpr const char* kCmdBreakText = "\r\n";

struct CmdSegment {
    int16_t FontSize = 0;      // 0: none given
    int32_t Color = 0;         // 0: none given
    std::string FontName;
    std::string LinkData;
    uint8_t Flags = 0;
    int16_t SpacerType = 0;
    int16_t SpriteIndex = 0;   // 1-based entry of the view's sprites, 0 none
    std::string ImageKey;
    int32_t Width = 0, Height = 0;
    std::string Align;         // "center" or "left"
    std::string PictureId;
    std::string Text;
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    std::vector<TextCell> Chars;  // one per character of Text, from index 1
    uint8_t Kind = 0;
    int32_t TextOffsetY = 0;

    bool IsBreak() const { return Text == kCmdBreakText; }
};

// Segment lists are 1-based: element 0 is an empty record.
using CmdSegmentList = std::vector<CmdSegment>;
