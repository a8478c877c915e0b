// The markup language of the markup view, cut into segments.
//
// Blocks "<title ITEMS>", "<body ITEMS>" and "<p ITEMS>" carry the shown
// content; inside them colour, size, link, font, spacer and picture tags
// style ranges of the text and "<en>" breaks the line. Tags that are never
// closed, closing tags without an opening one and tags with invalid values
// are shown as written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/richtext/CmdSegment.h"

struct CmdParseResult {
    CmdSegmentList Segments = CmdSegmentList(1);  // element 0 empty
    std::string MessTitle;
    std::string MessID;
    int32_t Spacers = 0;  // spacer segments made (one caption slot each)
};

// Parses a cleaned text (no CR or LF, trimmed). textWidth and viewHeight
// limit picture and spacer sizes; textWidth also centres titles. A text of
// more than 32767 characters, or a number that does not fit its field,
// raises overflow; segments made before an error stay in `out`.
void ParseCmdMarkup(std::string_view cleaned, int16_t textWidth, int16_t viewHeight, CmdParseResult& out);

// A markup number: optional blanks, sign, digits with an optional fraction
// and exponent, blanks.
bool IsCmdNumber(std::u32string_view s);
bool IsCmdNumber(std::string_view s);
