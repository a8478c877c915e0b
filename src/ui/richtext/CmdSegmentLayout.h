// Measuring and line layout of the markup view's segments.
#pragma once

#include <cstdint>

#include "ui/richtext/CmdSegment.h"

// Fills Chars, Width and Height of text, title and spacer segments (their
// control characters are removed first); a spacer keeps a width given in the
// markup and is flagged for it. Other kinds get no negative size.
void MeasureCmdSegments(CmdSegmentList& segments, bool rim);

// Places the segments in lines no wider than textWidth from (left, top),
// cutting text runs at the right edge; segments that find no room are
// dropped. Replaces the list with the placed segments and returns the largest
// Bottom placed (0 when none). A position beyond 16 bits raises overflow.
int32_t LayoutCmdSegments(CmdSegmentList& segments, int16_t left, int16_t top, int16_t textWidth, int16_t gapRow);
