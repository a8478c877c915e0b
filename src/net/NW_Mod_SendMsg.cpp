/*
 * Turns zero-separated field texts into a message body of fixed length according to a send schema.
 * EncodeMsg takes the registered schema or the one given, reads the leading body length and
 * allocates a zero-filled body of that size. It then walks the type and width pairs, taking one
 * text per pair from FieldTexts and writing it through BodyWriter, which checks room and ranges
 * and throws a RuntimeError naming the field. EncodeMsg catches and logs the error with the key,
 * and assigns body and msgLength only on success. GetSendCmdString chooses a compiled-in row and,
 * for built rows, derives the length and field count from one of the texts.
 */
#include "net/NW_Mod_SendMsg.h"

#include <charconv>
#include <cstring>
#include <exception>
#include <string>

#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "net/NW_Mod_Data.h"
#include "net/SchemaReader.h"
#include "platform/CodePage.h"

namespace {

// Field texts joined by the character of code 0; "" is one empty text.
class FieldTexts {
public:
    explicit FieldTexts(std::string_view msg) : rest_(msg) {}
    // Each call gives the text up to the next zero; the last piece is given once, then the result
    // is false. "a\0b" gives "a" and "b", and "a\0" gives "a" and "".
    bool Next(std::string_view& text) {
        if (done_) return false;
        const size_t zero = rest_.find('\0');
        if (zero == std::string_view::npos) {
            text = rest_;
            done_ = true;
        } else {
            text = rest_.substr(0, zero);
            rest_.remove_prefix(zero + 1);
        }
        return true;
    }

private:
    std::string_view rest_;
    bool done_ = false;
};

// The n-th field text (0-based); false when there are fewer.
bool FieldText(std::string_view msg, int index, std::string_view& text) {
    FieldTexts texts(msg);
    // Next runs index + 1 times, so index 0 is the first text.
    for (int i = 0; i <= index; ++i)
        if (!texts.Next(text)) return false;
    return true;
}

// Writes fields into a body of fixed length; a failure raises RuntimeError.
class BodyWriter {
public:
    // The body is sized by the caller and never grows; writing starts at offset 0.
    BodyWriter(std::vector<uint8_t>& body, int field) : body_(body), field_(field) {}

    void Room(size_t n) {
        // Compares with the bytes left rather than computing pos_ + n, so the check cannot
        // overflow; pos_ never passes the body's size.
        if (n > body_.size() - pos_) Fail(kErrSubscript, "field runs past the body");
    }
    // Does no check of its own; callers call Room first.
    void Byte(uint8_t b) { body_[pos_++] = b; }
    // Least significant byte first: 0x1234 with 2 bytes gives 34 12.
    void Little(uint64_t v, int bytes) {
        Room(size_t(bytes));
        for (int i = 0; i < bytes; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Bytes(std::string_view s) {
        Room(s.size());
        std::memcpy(body_.data() + pos_, s.data(), s.size());
        pos_ += s.size();
    }

    // The text's number rounded halves to even, which must lie in [lo, hi].
    double Number(std::string_view text, double lo, double hi) {
        // Halves round to even: "2.5" gives 2 and "3.5" gives 4. The negated test below also
        // rejects NaN.
        const double v = num::RoundHalfEven(SchemaReader::Value(text));
        if (!(v >= lo && v <= hi)) Fail(kErrOverflow, "value out of range");
        return v;
    }
    int32_t Long(std::string_view text) { return static_cast<int32_t>(Number(text, -2147483648.0, 2147483647.0)); }
    // A 4-byte field takes what a 4-byte field is received as (0 to 2^32 - 1)
    // as well as a signed 32-bit number: both give the same 4 bytes.
    uint32_t Field4(std::string_view text) {
        // Goes through int64_t so that negatives wrap: "-1" and "4294967295" both give FF FF FF
        // FF.
        return static_cast<uint32_t>(static_cast<int64_t>(Number(text, -2147483648.0, 4294967295.0)));
    }

    // A 64-bit field: exact for plain integer texts, else through the leading number.
    int64_t Quad(std::string_view text) {
        int64_t v = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        // Only a whole plain integer text is taken exactly; "12abc" or "1e3" falls back to Number.
        if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) return v;
        // The upper bound is the largest double below 2^63, so the cast stays in range.
        return static_cast<int64_t>(Number(text, -9223372036854775808.0, 9223372036854774784.0));
    }

    [[noreturn]] void Fail(int32_t number, const char* what) const {
        throw RuntimeError(number, std::string(what) + " (field " + std::to_string(field_) + ")");
    }
    void SetField(int field) { field_ = field; }

private:
    std::vector<uint8_t>& body_;
    size_t pos_ = 0;
    int field_;
};

// Writes one field by its type and width; pairs that write nothing only use up the text.
void WriteField(BodyWriter& w, std::string_view type, std::string_view width, std::string_view text) {
    const double t = SchemaReader::Value(type);
    if (t == 1) {
        // Width 1 takes 0..255. Width 2 takes any 32-bit value and keeps its low 16 bits: "70000"
        // writes 70 11. Other widths write nothing.
        if (width == "1") w.Little(static_cast<uint64_t>(w.Number(text, 0, 255)), 1);
        else if (width == "2") w.Little(static_cast<uint32_t>(w.Long(text)), 2);
        else if (width == "4") w.Little(w.Field4(text), 4);
        else if (width == "8") w.Little(static_cast<uint64_t>(w.Quad(text)), 8);
    } else if (t == 2) {
        const int64_t n = SchemaReader::Integer(width);
        if (n < 0) w.Fail(kErrSubscript, "negative text width");
        const size_t size = static_cast<size_t>(n);
        // Room is checked before the conversion, so a field that cannot fit fails regardless of
        // its text.
        w.Room(size);
        std::string bytes = platform::Utf8ToGbk(text);
        // A shorter text gets a zero byte, then blanks: "ab" at width 5 gives 61 62 00 20 20. A
        // longer one is cut to the width.
        if (bytes.size() < size) {
            bytes.push_back('\0');
            bytes.resize(size, ' ');
        }
        w.Bytes(std::string_view(bytes).substr(0, size));
    } else if (t == 4) {
        // "3\5" writes 03 00 05 00; other widths write nothing.
        if (width == "4") {
            const size_t slash = text.find('\\');
            if (slash == std::string_view::npos) w.Fail(kErrTypeMismatch, "pair without \\");
            const int32_t a = w.Long(text.substr(0, slash));
            const int32_t b = w.Long(text.substr(slash + 1));
            // Checking all four bytes first means nothing of the pair is written when it does not
            // fit.
            w.Room(4);
            w.Little(static_cast<uint16_t>(a), 2);
            w.Little(static_cast<uint16_t>(b), 2);
        }
    } else if (t == 8) {
        // Writes no terminator itself; any byte after it stays zero unless a later field writes
        // there.
        w.Bytes(platform::Utf8ToGbk(text));
    }
}

// For example "1/2/3", appended to logged failures.
std::string KeyText(const MsgInfo& info) {
    return std::to_string(info.cmdGameType) + "/" + std::to_string(info.cmdBType) + "/" +
           std::to_string(info.cmdSType);
}

}  // namespace

bool EncodeMsg(std::string_view CmdString, MsgInfo& info, std::string_view Msg, std::vector<uint8_t>& body) {
    const std::string& registered = SendCmdTable.Get(info.cmdGameType, info.cmdBType, info.cmdSType);
    const std::string_view schema = registered.empty() ? CmdString : std::string_view(registered);
    if (schema.empty()) return false;

    try {
        SchemaReader reader(schema);
        std::string_view first;
        // The schema's first number is the body length.
        reader.Next(first);
        const int64_t length = SchemaReader::Integer(first);
        if (length < 1 || length > kMaxBodyLength)
            throw RuntimeError(kErrOverflow, "body length " + std::to_string(length) + " does not fit a frame");

        // Zero-filled, so bytes that no field writes stay 0.
        std::vector<uint8_t> out(static_cast<size_t>(length), 0);
        BodyWriter writer(out, 0);
        FieldTexts texts(Msg);
        std::string_view type, width, text;
        for (int field = 0; reader.NextPair(type, width); ++field) {
            writer.SetField(field);
            // Fewer texts than pairs fails; extra texts are ignored.
            if (!texts.Next(text)) writer.Fail(kErrSubscript, "too few field texts");
            WriteField(writer, type, width, text);
        }
        // The body is assigned only after every field is written.
        body = std::move(out);
        // The whole frame includes the header: a 20-byte body gives 36.
        info.msgLength = static_cast<int32_t>(length) + kFrameHeaderLength;
        return true;
    } catch (const RuntimeError& e) {
        LogError(RuntimeError(e.Number(), e.Description() + ", " + KeyText(info)), "EncodeMsg", "NW_Mod_SendMsg");
    } catch (const std::exception& e) {
        LogError(e, "EncodeMsg", "NW_Mod_SendMsg");
    }
    return false;
}

bool GetSendCmdString(MsgInfo& info, std::string_view Msg, std::vector<uint8_t>& body) {
    const SendSchemaRow* row = FindSendRow(info.cmdBType, info.cmdSType);
    // With no compiled row, only a registered schema can encode.
    if (row == nullptr) return EncodeMsg({}, info, Msg, body);
    if (row->countField < 0) return EncodeMsg(row->schema, info, Msg, body);

    // Built schema: N field pairs after the fixed part, N taken from a field text.
    std::string_view countText;
    if (!FieldText(Msg, row->countField, countText)) return false;
    // The count is rounded half to even and must fit 16 bits, or nothing is sent.
    const double n = num::RoundHalfEven(num::Val(countText));
    if (!(n >= -32768 && n <= 32767)) return false;
    const int count = static_cast<int>(n);
    // Each unit is two one-byte integer pairs, hence 2 bytes per count: count 3 with lengthBase 4
    // gives a length of 10.
    std::string schema = std::to_string(2 * count + row->lengthBase);
    schema += row->schema;
    for (int i = 0; i < count; ++i) schema += kSendUnit;
    return EncodeMsg(schema, info, Msg, body);
}
