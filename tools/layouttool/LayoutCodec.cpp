/*
 * Turns readable UTF-8 XML into the stored form and back. Encode parses the text with pugixml,
 * then checks each character on its own against the code page 936 conversion, and only then
 * converts the whole text and wraps it with Base64Lines. Decode passes the stored text to
 * Base64DecodeText. Errors name a 1-based line, which LineAt counts from a byte offset.
 */
#include "layouttool/LayoutCodec.h"

#include <pugixml.hpp>

#include <algorithm>

#include "base/Text.h"
#include "hall/windows/Mod_Form.h"
#include "platform/CodePage.h"

namespace layouttool {
namespace {

int LineAt(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

}  // namespace

std::string Base64Lines(std::string_view bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string flat;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t v = 0;
        for (size_t k = 0; k < 3; ++k)
            v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // With n real bytes in a group, only the first n+1 six-bit digits carry data. One trailing
        // byte gives two digits and "==", and two bytes give three digits and "=".
        for (size_t k = 0; k < 4; ++k) flat += k <= n ? kAlphabet[(v >> (18 - 6 * k)) & 63] : '=';
    }
    std::string out;
    // Every piece, including a shorter last one, ends in CR LF. Empty input gives an empty result
    // with no CR LF.
    for (size_t i = 0; i < flat.size(); i += 76) {
        out.append(flat, i, 76);
        out += "\r\n";
    }
    return out;
}

Encoded Encode(std::string_view utf8Xml) {
    Encoded result;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(utf8Xml.data(), utf8Xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        result.error = "line " + std::to_string(LineAt(utf8Xml, static_cast<size_t>(parsed.offset))) +
                       ": the XML does not parse (" + parsed.description() + ")";
        return result;
    }
    // Character by character: code page 936 turns a character it lacks into "?".
    size_t offset = 0;
    for (char32_t c : text::ToChars(utf8Xml)) {
        const std::string one = text::FromChar(c);
        // A literal "?" converts to itself, so it is exempt. The offset advances by UTF-8 bytes so
        // that LineAt can find the failing character's line.
        if (c != U'?' && platform::Utf8ToGbk(one) == "?") {
            result.error = "line " + std::to_string(LineAt(utf8Xml, offset)) + ": the character " + one +
                           " has no code page 936 form";
            return result;
        }
        offset += one.size();
    }
    result.stored = Base64Lines(platform::Utf8ToGbk(utf8Xml));
    result.ok = true;
    return result;
}

std::string Decode(std::string_view stored) { return Base64DecodeText(stored); }

}  // namespace layouttool
