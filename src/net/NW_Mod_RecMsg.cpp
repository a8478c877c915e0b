/*
 * Turns a received message body into one UTF-8 text per field of a receive schema. DecodeMsg takes
 * the schema registered in RecvCmdTable for the key, else the one passed in, sizes Msg to the
 * schema's pair count and walks the pairs with ReadField. ReadField advances a shared byte
 * position and reports the first field that does not fit through a DecodeFailure. Text fields go
 * through ReadText, which gathers well-formed code-page-936 pairs and converts each run in one
 * call. GetRecvCmdString extends count-driven compiled-in rows before calling DecodeMsg, and a
 * decode failure appends one size-capped line to the decode-error log.
 */
#include "net/NW_Mod_RecMsg.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "net/NW_Mod_Data.h"
#include "net/SchemaReader.h"
#include "platform/CodePage.h"

namespace {

// Carries the error number out of ReadField, so DecodeMsg can tell a field that failed from one
// that was read.
struct DecodeFailure {
    int32_t number = 0;  // 0: no failure
};

// 24 characters hold the 20 digits of the largest uint64_t, so to_chars cannot run short here.
std::string Decimal(uint64_t v) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    return std::string(buf, end);
}

// Builds the value from the highest byte down: 34 12 with bytes = 2 gives 0x1234 = 4660. The
// caller must make sure the bytes exist.
uint64_t Little(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Length of the UTF-8 sequence that starts a text.
size_t FirstCharLength(std::string_view s) {
    if (s.empty()) return 0;
    const unsigned char c = static_cast<unsigned char>(s[0]);
    // Classes by lead byte: below 0x80 is one byte, 110xxxxx two, 1110xxxx three, 11110xxx four;
    // any other lead counts as one.
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // Clamped so that a cut-off sequence never reaches past the text.
    return n < s.size() ? n : s.size();
}

// Lead 0x81..0xFE and trail 0x40..0xFE except 0x7F: B0 A1 passes, 81 7F does not.
bool WellFormedPair(uint8_t lead, uint8_t trail) {
    return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

// Reads code-page-936 text from body[start] while below `end` (at most the
// body's size), stopping at a zero byte. A lead byte takes the byte after it
// even beyond `end`; a zero trail byte adds nothing. Returns the position
// after the last byte taken, or -1 when a trail byte lies beyond the body.
int64_t ReadText(std::span<const uint8_t> body, int64_t start, int64_t end, std::string& out) {
    const int64_t size = static_cast<int64_t>(body.size());
    if (end > size) end = size;
    std::string gbk;  // run of well-formed bytes, converted in one go
    auto flush = [&] {
        if (gbk.empty()) return;
        out += platform::GbkToUtf8(gbk);
        gbk.clear();
    };
    int64_t i = start;
    while (i < end) {
        int64_t j = i;  // run of single-byte characters
        while (j < end && body[size_t(j)] != 0 && body[size_t(j)] < 0x80) ++j;
        // With no pair pending, single-byte characters go straight to out; otherwise they join the
        // pending run, so the output keeps the body's order.
        if (j > i) {
            (gbk.empty() ? out : gbk).append(reinterpret_cast<const char*>(body.data()) + i, size_t(j - i));
            i = j;
        }
        if (i >= end) break;
        const uint8_t b = body[size_t(i)];
        // A zero byte ends the text; the returned position points at it, so the caller can step
        // over it.
        if (b == 0) break;
        // A lead byte in the body's last byte has no trail. A trail past `end` but inside the body
        // is still taken.
        if (i + 1 >= size) return -1;
        const uint8_t trail = body[size_t(i + 1)];
        i += 2;
        // Both bytes are consumed even though nothing is added.
        if (trail == 0) continue;
        if (WellFormedPair(b, trail)) {
            gbk.push_back(static_cast<char>(b));
            gbk.push_back(static_cast<char>(trail));
        } else {
            // The pending run is converted first to keep order; only the first UTF-8 character of
            // the lone pair's conversion is kept.
            flush();
            const char pair[2] = {static_cast<char>(b), static_cast<char>(trail)};
            const std::string utf8 = platform::GbkToUtf8(std::string_view(pair, 2));
            out.append(utf8, 0, FirstCharLength(utf8));
        }
    }
    flush();
    return i;
}

// Reads one field at pos into `slot`. Returns false for a field that reads
// nothing (no slot used); sets failure when the body does not fit.
bool ReadField(std::span<const uint8_t> body, int64_t& pos, std::string_view type, std::string_view width,
               std::string& slot, DecodeFailure& failure) {
    const int64_t size = static_cast<int64_t>(body.size());
    auto runsPast = [&] { failure.number = kErrSubscript; };
    // False when pos is negative or fewer than n bytes remain; it also records the failure.
    auto need = [&](int64_t n) {
        if (pos >= 0 && pos + n <= size) return true;
        runsPast();
        return false;
    };
    const double t = SchemaReader::Value(type);
    // Type 1 is an unsigned little-endian integer. Width "8" is printed through a double, and
    // width "16" reads 8 bytes but accepts only values below 0x80000000.
    if (t == 1) {
        int bytes = 0;
        if (width == "1") bytes = 1;
        else if (width == "2") bytes = 2;
        else if (width == "4") bytes = 4;
        else if (width == "8" || width == "16") bytes = 8;
        else return false;
        // Returns true with the failure set, so DecodeMsg stops instead of skipping the field.
        if (!need(bytes)) return true;
        const uint64_t v = Little(body.data() + pos, bytes);
        if (width == "8") {
            slot = num::CStr(static_cast<double>(v));
        } else if (width == "16" && v >= 0x80000000ULL) {
            failure.number = kErrOverflow;
            return true;
        } else {
            slot = Decimal(v);
        }
        pos += bytes;
        return true;
    }
    // Type 2 is fixed-width text: it stops at a zero byte but always advances by the full width.
    // For width 10 over "ab", a zero and 7 more bytes, it gives "ab" and moves pos by 10.
    if (t == 2) {
        const int64_t w = SchemaReader::Integer(width);
        if (pos < 0 || ReadText(body, pos, pos + w, slot) < 0) runsPast();
        else pos += w;
        return true;
    }
    if (t == 4) {
        // Type 4 is a pair joined by "\": 01 00 02 00 gives "1\2"; 05 03 gives "3\5"; one byte
        // 0x85 gives "1\5" (top bit, then the low seven bits).
        const int bytes = width == "4" ? 4 : width == "2" ? 2 : width == "1" ? 1 : 0;
        if (bytes == 0) return false;
        if (!need(bytes)) return true;
        const uint8_t* p = body.data() + pos;
        if (bytes == 4) {
            slot = Decimal(Little(p, 2)) + "\\" + Decimal(Little(p + 2, 2));
        } else if (bytes == 2) {
            slot = Decimal(p[1]) + "\\" + Decimal(p[0]);
        } else {
            slot = Decimal(p[0] >> 7) + "\\" + Decimal(p[0] & 0x7F);
        }
        pos += bytes;
        return true;
    }
    // Type 8 is zero-terminated text up to the body's end; the terminator is skipped when present.
    if (t == 8) {
        const int64_t end = pos < 0 ? -1 : ReadText(body, pos, size, slot);
        if (end < 0) runsPast();
        else pos = (end < size && body[size_t(end)] == 0) ? end + 1 : end;
        return true;
    }
    if (t == 16) {
        if (!need(4)) return true;
        const uint8_t* p = body.data() + pos;
        // Type 16 is the four bytes in reverse order: 0A 00 00 7F gives "127\0\0\10".
        slot = Decimal(p[3]) + "\\" + Decimal(p[2]) + "\\" + Decimal(p[1]) + "\\" + Decimal(p[0]);
        pos += 4;
        return true;
    }
    // Other types read nothing and take no slot.
    return false;
}

// The line carries line number 0, is converted to code page 936 with CR LF, and is appended under
// kDecodeErrorLogMaxBytes with a closing cut notice.
void AppendDecodeErrorLine(int32_t number, const MsgInfo& info, std::span<const uint8_t> body, bool secretBody) {
    try {
        const std::string line =
            FormatDecodeErrorLine(LocalTimeNow(), number, RuntimeError::StandardDescription(number), 0, info.cmdBType,
                                  info.cmdSType, info.sequence, body, secretBody);
        const std::string cut = "ErrMsg:" + FormatLogTime(LocalTimeNow()) + ",0,decode-error log cut at " +
                                std::to_string(kDecodeErrorLogMaxBytes) + " bytes; later lines are not written";
        AppendCappedLogLine(std::filesystem::path(strAppPath) / kDecodeErrorLogName,
                            platform::Utf8ToGbk(line) + "\r\n", kDecodeErrorLogMaxBytes, cut + "\r\n");
    } catch (...) {
        // The log must never turn a bad frame into a failure of the receive path.
    }
}

}  // namespace

std::string FormatDecodeErrorLine(const std::tm& local, int32_t number, std::string_view description,
                                  int32_t line, int32_t bigType, int32_t smallType, int32_t sequence,
                                  std::span<const uint8_t> body, bool secretBody) {
    std::string s = "ErrMsg:";
    s += FormatLogTime(local);
    s += ',';
    s += std::to_string(number);
    s += ',';
    s += description;
    s += ",DecodeMsg,Mod_RecMsg At Line ";
    s += std::to_string(line);
    s += ",指令大号：";
    s += std::to_string(bigType);
    s += "，指令小号：";
    s += std::to_string(smallType);
    s += ",指令序号：";
    s += std::to_string(sequence);
    s += ",指令内容：";
    // A secret body gives only its byte count, for example "(24 bytes)".
    if (secretBody) return s + "(" + std::to_string(body.size()) + " bytes)";
    // Each byte takes at most four characters, as in "-255".
    s.reserve(s.size() + body.size() * 4);
    // Body 01 FF gives "-1-255".
    for (uint8_t b : body) {
        s += '-';
        s += Decimal(b);
    }
    return s;
}

bool DecodeMsg(std::string_view CmdString, MsgInfo& info, std::span<const uint8_t> body,
               std::vector<std::string>& Msg, bool secretBody) {
    // The key uses the small command exactly as carried on the wire.
    info.cmdSType = info.value;
    const std::string& registered = RecvCmdTable.Get(info.cmdGameType, info.cmdBType, info.cmdSType);
    const std::string_view schema = registered.empty() ? CmdString : std::string_view(registered);
    if (schema.empty()) return false;

    SchemaReader reader(schema);
    // One slot per pair. Slots beyond the last field that was read stay empty, because pairs that
    // read nothing take no slot.
    Msg.resize(reader.CountPairs());
    for (std::string& slot : Msg) slot.clear();

    DecodeFailure failure;
    int64_t pos = 0;
    size_t next = 0;
    std::string_view type, width;
    while (reader.NextPair(type, width)) {
        // A pair that reads nothing moves neither the position nor the slot index.
        if (!ReadField(body, pos, type, width, Msg[next], failure)) continue;
        if (failure.number != 0) {
            // Only the failing slot is cleared; earlier slots keep their texts.
            Msg[next].clear();
            AppendDecodeErrorLine(failure.number, info, body, secretBody);
            return false;
        }
        ++next;
    }
    // Bytes after the last field are ignored.
    return true;
}

bool GetRecvCmdString(MsgInfo& info, std::span<const uint8_t> body, std::vector<std::string>& Msg) {
    info.cmdSType = info.value;
    const RecvSchemaRow* row = FindRecvRow(info.cmdBType, info.cmdSType);
    // With no compiled row, only a registered schema can decode the body.
    if (row == nullptr) return DecodeMsg({}, info, body, Msg);
    if (row->unit == nullptr) return DecodeMsg(row->schema, info, body, Msg);

    const size_t offset = static_cast<size_t>(row->countOffset);
    uint32_t count = 0;
    if (row->countSource == CountSource::UInt32) {
        // A 32-bit count is read little-endian and needs all four bytes inside the body.
        if (offset + 4 > body.size()) return false;
        count = static_cast<uint32_t>(Little(body.data() + offset, 4));
        if (count > kMaxRecvCount32) return false;
    } else {
        if (offset >= body.size()) return false;
        count = body[offset];
    }
    const std::string_view base(row->schema), unit(row->unit);
    std::string schema;
    // For example, base "1;4;", unit "2;10;" and count 3 give "1;4;2;10;2;10;2;10;".
    schema.reserve(base.size() + unit.size() * count);
    schema += base;
    for (uint32_t i = 0; i < count; ++i) schema += unit;
    return DecodeMsg(schema, info, body, Msg);
}
