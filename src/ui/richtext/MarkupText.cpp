/*
 * Gives the markup scans a few helpers over code-point strings. Find, TagAt and Mid turn the
 * 1-based positions the scans count into 0-based string offsets. Int16, Int32 and ParseSpanColour
 * pass sums through the runtime's checked conversions, so a value out of range raises overflow
 * instead of wrapping.
 */
#include "ui/richtext/MarkupText.h"

#include <vector>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/Text.h"

namespace markup {

namespace {
constexpr int32_t kErrInvalidCall = 5;
}  // namespace

void InvalidCall() { throw RuntimeError(kErrInvalidCall, "Invalid procedure call or argument"); }

int Find(const std::u32string& s, std::u32string_view needle, int start) {
    if (start < 1) InvalidCall();
    const size_t from = static_cast<size_t>(start - 1);
    // A start exactly one past the end still searches, so an empty needle is found there; only
    // starts further out give 0 without searching.
    if (from > s.size()) return 0;
    const size_t at = s.find(needle, from);
    return at == std::u32string::npos ? 0 : static_cast<int>(at) + 1;
}

bool TagAt(const std::u32string& s, int pos, std::u32string_view tag) {
    if (pos < 1) return false;
    const size_t from = static_cast<size_t>(pos - 1);
    // Checking the length first keeps substr from being asked for a range past the end; a tag that
    // would run past the end gives false.
    return from + tag.size() <= s.size() && std::u32string_view(s).substr(from, tag.size()) == tag;
}

std::string Mid(const std::u32string& s, int start, int length) {
    if (start < 1 || length < 0) InvalidCall();
    const size_t from = static_cast<size_t>(start - 1);
    // substr clips the length to what remains, so a length past the end gives the tail: Mid of
    // "abc" from 2 with length 10 is "bc".
    if (from >= s.size()) return {};
    return text::FromChars(std::u32string_view(s).substr(from, static_cast<size_t>(length)));
}

int16_t Int16(int64_t v) { return num::CInt(static_cast<double>(v)); }
int32_t Int32(int64_t v) { return num::CLng(static_cast<double>(v)); }

bool ParseSpanColour(const std::string& arg, int32_t& colour) {
    const std::vector<std::string> parts = text::Split(arg, ",");
    if (parts.size() != 4) return false;
    for (const std::string& p : parts)
        if (!num::IsNumeric(p)) return false;
    int64_t alpha = num::CLng(num::CDbl(parts[0]));
    bool topBit = false;
    // Example: an alpha of 200 becomes 72 with the top bit kept aside, so 72 << 24 fits Int32 and
    // 0x80000000 is ORed in afterwards.
    if (alpha > 127) {
        alpha -= 128;
        topBit = true;
    }
    const int64_t terms[4] = {alpha * (int64_t{1} << 24), int64_t{num::CLng(num::CDbl(parts[1]))} * (1 << 16),
                              int64_t{num::CLng(num::CDbl(parts[2]))} * (1 << 8), num::CLng(num::CDbl(parts[3]))};
    uint32_t bits = topBit ? 0x80000000u : 0u;
    // The terms are ORed, not added, so bits from a part above 255 overlap the neighbouring byte
    // rather than carry into it.
    for (int64_t t : terms) bits |= static_cast<uint32_t>(Int32(t));
    colour = static_cast<int32_t>(bits);
    return true;
}

}  // namespace markup
