// Sections: Script parsing (keys, conditions, reply fields, goods declarations) | Server (connections, running a rule)
#include "hallserver/HallServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>

#include "hallserver/DemoScript.h"
#include "net/NW_Mod_SendMsg.h"
#include "net/NW_MsgInfo.h"
#include "platform/CodePage.h"

namespace hallserver {
namespace {

// ---- Script parsing ---------------------------------------------------------------

// Splits a line into blank-separated tokens; "..." keeps blanks (no escapes).
// A # outside quotes starts a comment.
bool Tokenize(std::string_view line, std::vector<std::string>& out) {
    // The vector is cleared first, so on failure it holds only the tokens found before the bad
    // quote.
    out.clear();
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // A '#' or '"' inside an unquoted token stays part of that token; only at a token's start
        // do they begin a comment or a quoted text.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            // The quoted text ends at the next quote, with no escapes, and "" yields an empty
            // token.
            size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) return false;
            out.emplace_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
            out.emplace_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

bool ParseNumber(std::string_view s, int lo, int hi, int& out) {
    // At most nine digits keeps v below 10^9, so it cannot overflow an int. Signs are rejected,
    // and leading zeros are allowed ("007" gives 7).
    if (s.empty() || s.size() > 9) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

// "19/10/1", each part 0..255 or "*" (wildcards only when allowed).
bool ParseKey(std::string_view s, int key[3], bool wildcards) {
    for (int part = 0; part < 3; ++part) {
        size_t slash = s.find('/');
        std::string_view piece = part < 2 ? s.substr(0, slash) : s;
        if (part < 2 && slash == std::string_view::npos) return false;
        if (part == 2 && piece.find('/') != std::string_view::npos) return false;
        if (piece == "*" && wildcards) {
            key[part] = -1;
        } else if (!ParseNumber(piece, 0, 255, key[part])) {
            return false;
        }
        if (part < 2) s.remove_prefix(slash + 1);
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Hex tokens ("FFFF1100", "00 FF 01"), concatenated.
bool ParseHex(const std::vector<std::string>& tokens, size_t from, std::vector<uint8_t>& out) {
    out.clear();
    for (size_t t = from; t < tokens.size(); ++t) {
        const std::string& tok = tokens[t];
        // Each byte comes from two digits of one token, so "00 FF01" gives 00 FF 01, but "0 0"
        // fails.
        if (tok.size() % 2 != 0) return false;
        for (size_t i = 0; i < tok.size(); i += 2) {
            int hi = HexDigit(tok[i]), lo = HexDigit(tok[i + 1]);
            if (hi < 0 || lo < 0) return false;
            out.push_back(static_cast<uint8_t>(hi * 16 + lo));
        }
    }
    return true;
}

// Always returns false, so a caller can write return Fail(...). The message is prefixed with the
// script line.
bool Fail(std::string* error, int line, const std::string& what) {
    if (error) *error = "line " + std::to_string(line) + ": " + what;
    return false;
}

}  // namespace

bool Rule::Matches(int gameType, int big, int small) const {
    // On-connect rules run only when a client connects and never answer a frame.
    if (onConnect) return false;
    const int values[3] = {gameType, big, small};
    for (int i = 0; i < 3; ++i)
        if (key[i] >= 0 && key[i] != values[i]) return false;
    return true;
}

bool Rule::Matches(const Request& req, int count) const {
    if (!Matches(req.gameType, req.big, req.small)) return false;
    // count is how many frames of this exact key have arrived, this one included. keyCounts_ is
    // not reset when a connection begins, so nth 2 matches only the second such frame the server
    // has seen.
    if (nth > 0 && count != nth) return false;
    if (textOffset >= 0) {
        // The offset is taken after the 16-byte header. The frame must hold the whole width, and
        // the text runs to its first zero byte; with width 4, "ab" matches a b 0 0 but not a b c
        // 0.
        const size_t from = 16 + static_cast<size_t>(textOffset);
        if (req.frame.size() < from + static_cast<size_t>(textWidth)) return false;
        size_t n = 0;
        while (n < static_cast<size_t>(textWidth) && req.frame[from + n] != 0) ++n;
        if (n != text.size() || !std::equal(text.begin(), text.end(), req.frame.begin() + static_cast<std::ptrdiff_t>(from)))
            return false;
    }
    const std::vector<uint8_t> body = req.Body();
    for (const FieldTest& t : where) {
        // A body too short for any tested field fails the rule rather than reading past it.
        if (t.offset + t.width > body.size()) return false;
        const uint8_t* field = body.data() + t.offset;
        if (t.text) {
            // The text runs to its first zero byte or fills the field.
            size_t n = 0;
            while (n < t.width && field[n] != 0) ++n;
            if (std::vector<uint8_t>(field, field + n) != t.bytes) return false;
        } else {
            uint64_t v = 0;
            // Reads the field little-endian, highest byte first into the low end.
            for (size_t i = t.width; i-- > 0;) v = (v << 8) | field[i];
            if (v != t.number) return false;
        }
    }
    return true;
}

namespace {

// The fields of a schema ("37;1;1;1;4;2;32;", the body length first) as type
// and width; a width "x" (the text to the end of the body) reads as -1.
bool SchemaFields(std::string_view schema, std::vector<std::pair<int, int>>& fields) {
    // "37;1;1;2;32;" splits into 37, 1, 1, 2, 32, giving fields (1,1) and (2,32). The leading
    // length is never checked, a trailing ';' adds no empty part, and an even count of parts means
    // an unpaired type or width.
    fields.clear();
    std::vector<std::string> parts;
    std::string piece;
    for (char c : schema) {
        if (c == ';') parts.push_back(piece), piece.clear();
        else piece.push_back(c);
    }
    if (!piece.empty()) parts.push_back(piece);
    if (parts.empty() || parts.size() % 2 == 0) return false;
    for (size_t i = 1; i + 1 < parts.size(); i += 2) {
        int type = 0, width = 0;
        if (!ParseNumber(parts[i], 0, 255, type)) return false;
        if (parts[i + 1] == "x") width = -1;
        else if (!ParseNumber(parts[i + 1], 0, 8192, width)) return false;
        fields.push_back({type, width});
    }
    return true;
}

// Field `index` of a schema as a slot (offset from the body's start): only a
// number or text field of a fixed width after fixed-width fields has one.
bool SlotOf(const std::vector<std::pair<int, int>>& fields, size_t index, FieldSlot& slot) {
    // The offset is the sum of the earlier widths. For fields (1,1), (1,4), (2,16), index 2 is the
    // text at offset 5, width 16. A "x" before the index, or a field of another type or of width 0
    // or -1, gives no slot.
    if (index >= fields.size()) return false;
    slot = FieldSlot{};
    for (size_t i = 0; i < index; ++i) {
        if (fields[i].second < 0) return false;
        slot.offset += static_cast<size_t>(fields[i].second);
    }
    const auto [type, width] = fields[index];
    if ((type != 1 && type != 2) || width <= 0) return false;
    slot.width = static_cast<size_t>(width);
    slot.text = type == 2;
    return true;
}

// where SCHEMA [INDEX=VALUE...]: the request body laid out by the send schema
// ("70;1;1;2;16;..."; type 1 numbers, type 2 texts) for $N in the replies, and
// field INDEX holding VALUE.
bool ParseWhere(const std::vector<std::string>& tok, size_t from, Rule& rule, std::string& what) {
    if (tok.size() < from + 1) return what = "where needs a schema", false;
    std::vector<std::pair<int, int>> fields;
    if (!SchemaFields(tok[from], fields)) return what = "bad schema '" + tok[from] + "'", false;
    // layout gets one slot for each schema field, so $N indexes it by field number. Width 0 marks
    // the fields $N cannot name.
    rule.layout.clear();
    for (size_t i = 0; i < fields.size(); ++i) {
        FieldSlot slot;
        if (!SlotOf(fields, i, slot)) slot.width = 0;  // a field that $N cannot name
        rule.layout.push_back(slot);
    }
    for (size_t k = from + 1; k < tok.size(); ++k) {
        const size_t eq = tok[k].find('=');
        int index = 0;
        FieldSlot slot;
        // The index is checked against the schema by SlotOf, so a test can only name a
        // fixed-position number or text.
        if (eq == std::string::npos || !ParseNumber(std::string_view(tok[k]).substr(0, eq), 0, 255, index) ||
            !SlotOf(fields, static_cast<size_t>(index), slot))
            return what = "bad field test '" + tok[k] + "'", false;
        FieldTest t;
        t.offset = slot.offset;
        t.width = slot.width;
        const std::string value = tok[k].substr(eq + 1);
        t.text = slot.text;
        if (t.text) {
            // Script text is UTF-8, but request text is compared byte for byte, so the value is
            // turned into GBK first.
            const std::string gbk = platform::Utf8ToGbk(value);
            t.bytes.assign(gbk.begin(), gbk.end());
        } else {
            int n = 0;
            if (!ParseNumber(value, 0, 2147483647, n)) return what = "bad number in '" + tok[k] + "'", false;
            t.number = static_cast<uint64_t>(n);
        }
        rule.where.push_back(std::move(t));
    }
    return true;
}

// The reply fields written $N or $gold become placeholders ("0" or an empty
// text) and patches filled when the rule runs.
bool ParseReplyFields(const std::vector<std::string>& tok, size_t from, std::string_view schema, const Rule& rule,
                      std::string& fields, std::vector<Patch>& patches, std::string& what) {
    // The fields are joined by zero bytes, which is how the encoder takes them. The schema is
    // split only so that $ fields can find their slots.
    std::vector<std::pair<int, int>> layout;
    const bool laidOut = SchemaFields(schema, layout);
    for (size_t i = from; i < tok.size(); ++i) {
        if (i > from) fields.push_back('\0');
        // A lone "$" or any token not starting with '$' is copied literally.
        if (tok[i].size() < 2 || tok[i][0] != '$') {
            fields += tok[i];
            continue;
        }
        Patch patch;
        if (!laidOut || !SlotOf(layout, i - from, patch.at))
            return what = "'" + tok[i] + "' needs a number or text field of the reply's schema", false;
        // A patch offset counts from the frame's start, so it can be applied to the encoded bytes
        // as they are. For "36;1;4;2;32;", $gold lands at offset 16 with width 4, and a second $
        // field at offset 20 with width 32.
        patch.at.offset += kFrameHeaderLength;
        if (tok[i] == "$gold") {
            patch.source = Patch::kGold;
        } else if (tok[i] == "$n") {
            patch.source = Patch::kRepetition;
        } else if (!ParseNumber(std::string_view(tok[i]).substr(1), 0, 255, patch.source) ||
                   static_cast<size_t>(patch.source) >= rule.layout.size() ||
                   rule.layout[static_cast<size_t>(patch.source)].width == 0) {
            return what = "'" + tok[i] + "' names no number or text field of the rule's where schema", false;
        }
        // A placeholder keeps the encoder's field count right; the real value is written over it
        // on every run.
        fields += patch.at.text ? "" : "0";
        patches.push_back(patch);
    }
    return true;
}

// A declaration of the goods the server keeps (before the first rule).
bool ParseDeclaration(const std::vector<std::string>& tok, GoodsBook& goods, std::string& what) {
    std::vector<int> n;
    for (size_t i = 1; i < tok.size(); ++i) {
        int v = 0;
        // Every declared number is 0..999999999, which keeps prices and counts within what
        // GoodsBook's arithmetic and fields expect.
        if (!ParseNumber(tok[i], 0, 999999999, v)) return what = "bad number '" + tok[i] + "'", false;
        n.push_back(v);
    }
    const std::string& verb = tok[0];
    if (verb == "gold" && n.size() == 1) {
        goods.gold = n[0];
    } else if ((verb == "shop" || verb == "reclaim") && n.size() == 2) {
        (verb == "shop" ? goods.shop : goods.reclaim).emplace_back(n[0], n[1]);
    } else if (verb == "goods" && n.size() == 2) {
        // Goods go through Add, so two goods lines for one id add up.
        goods.Add(n[0], n[1]);
    } else if (verb == "recipe" && (n.size() == 4 || n.size() == 5)) {
        // A recipe without MADE makes 1 product per synthesis.
        goods.recipes.push_back({n[0], n[1], n[2], n[3], n.size() == 5 ? n[4] : 1});
    } else {
        return what = "'" + verb + "' takes " +
                      (verb == "gold" ? "GOLD" : verb == "goods" ? "ID COUNT" : verb == "recipe" ? "ID MATERIAL COUNT PRODUCT [MADE]" : "ID PRICE"),
               false;
    }
    return true;
}

bool IsDeclaration(const std::string& verb) {
    return verb == "gold" || verb == "shop" || verb == "reclaim" || verb == "goods" || verb == "recipe";
}

}  // namespace

bool EncodeReply(int gameType, int big, int small, std::string_view schema, std::string_view fields,
                 std::vector<uint8_t>& frame, int sequence) {
    // The key 0/0/0 is never registered, so the given schema is the one applied.
    MsgInfo info;
    std::vector<uint8_t> body;
    // EncodeMsg lays out the body by the schema and fills info; the command fields are set
    // afterwards.
    if (!EncodeMsg(schema, info, fields, body)) return false;
    info.cmdGameType = static_cast<int16_t>(gameType);
    info.cmdBType = static_cast<int16_t>(big);
    info.cmdSType = static_cast<int16_t>(small);
    info.value = static_cast<uint8_t>(small);
    if (!BuildFrame(info, body, frame)) return false;
    // The sequence goes into header bytes 4 and 5 little-endian, where NextRequest reads it: 300
    // becomes 2C 01.
    frame[4] = static_cast<uint8_t>(sequence & 0xFF);
    frame[5] = static_cast<uint8_t>((sequence >> 8) & 0xFF);
    return true;
}

// The script is read one line at a time. An "on" line starts a rule; declarations come before the
// first rule; every other line adds an action to the last rule. Any error stops parsing with the
// line number in error, leaving out with the rules parsed so far.
bool Script::Parse(std::string_view text, Script& out, std::string* error) {
    out.rules.clear();
    std::vector<std::string> tok;
    int lineNo = 0;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // The last line may lack a newline; removing the whole rest then ends the loop.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++lineNo;
        if (!Tokenize(line, tok)) return Fail(error, lineNo, "unterminated quote");
        if (tok.empty()) continue;
        const std::string& verb = tok[0];
        if (verb == "on") {
            Rule rule;
            rule.line = lineNo;
            if (tok.size() < 2) return Fail(error, lineNo, "on takes a key or 'connect'");
            if (tok[1] == "connect") {
                rule.onConnect = true;
                if (tok.size() != 2) return Fail(error, lineNo, "on connect takes no conditions");
            } else if (!ParseKey(tok[1], rule.key, true)) {
                return Fail(error, lineNo, "bad key '" + tok[1] + "'");
            }
            // Conditions: nth N; text OFFSET WIDTH VALUE; where SCHEMA INDEX=VALUE... (last).
            for (size_t i = 2; i < tok.size();) {
                // where takes the rest of the line as field tests, so it must be the last
                // condition.
                if (tok[i] == "where") {
                    std::string what;
                    if (!ParseWhere(tok, i + 1, rule, what)) return Fail(error, lineNo, what);
                    break;
                } else if (tok[i] == "nth" && i + 1 < tok.size() && ParseNumber(tok[i + 1], 1, 1 << 20, rule.nth)) {
                    i += 2;
                } else if (tok[i] == "text" && i + 3 < tok.size() &&
                           ParseNumber(tok[i + 1], 0, kMaxBodyLength, rule.textOffset) &&
                           ParseNumber(tok[i + 2], 1, kMaxBodyLength, rule.textWidth)) {
                    const std::string gbk = platform::Utf8ToGbk(tok[i + 3]);
                    rule.text.assign(gbk.begin(), gbk.end());
                    i += 4;
                } else {
                    return Fail(error, lineNo, "bad condition '" + tok[i] + "'");
                }
            }
            out.rules.push_back(std::move(rule));
            continue;
        }
        if (IsDeclaration(verb)) {
            // Goods are set up once, before any rule, and later changes happen only through
            // actions.
            if (!out.rules.empty()) return Fail(error, lineNo, "'" + verb + "' only before the first 'on'");
            std::string what;
            if (!ParseDeclaration(tok, out.goods, what)) return Fail(error, lineNo, what);
            continue;
        }
        if (out.rules.empty()) return Fail(error, lineNo, "'" + verb + "' before the first 'on'");
        Rule& rule = out.rules.back();
        Action a;
        int key[3];
        // The reply is encoded once here, and its patches are filled in each time the rule runs. A
        // plain reply has sequence 0.
        if (verb == "reply" || verb == "replyseq") {
            // reply G/B/S SCHEMA FIELD...   replyseq SEQ G/B/S SCHEMA FIELD...
            size_t k = 1;
            int seq = 0;
            if (verb == "replyseq" && (tok.size() < 2 || !ParseNumber(tok[k++], 0, 65535, seq)))
                return Fail(error, lineNo, "replyseq needs a sequence 0..65535");
            if (tok.size() < k + 2) return Fail(error, lineNo, "reply needs a key and a schema");
            if (!ParseKey(tok[k], key, false)) return Fail(error, lineNo, "bad key '" + tok[k] + "'");
            std::string fields, what;
            if (!ParseReplyFields(tok, k + 2, tok[k + 1], rule, fields, a.patches, what))
                return Fail(error, lineNo, what);
            if (!EncodeReply(key[0], key[1], key[2], tok[k + 1], fields, a.bytes, seq))
                return Fail(error, lineNo, "the fields do not fit the schema '" + tok[k + 1] + "'");
        } else if (verb == "frame") {
            // frame G/B/S [HEX...]: a frame with a raw body
            if (tok.size() < 2 || !ParseKey(tok[1], key, false)) return Fail(error, lineNo, "frame needs a key");
            std::vector<uint8_t> body;
            if (!ParseHex(tok, 2, body)) return Fail(error, lineNo, "bad hex");
            MsgInfo info;
            info.cmdGameType = static_cast<int16_t>(key[0]);
            info.cmdBType = static_cast<int16_t>(key[1]);
            info.value = static_cast<uint8_t>(key[2]);
            info.msgLength = static_cast<int32_t>(body.size()) + kFrameHeaderLength;
            // The length counts the 16 header bytes plus the body, and BuildFrame refuses a frame
            // over the limit.
            if (!BuildFrame(info, body, a.bytes)) return Fail(error, lineNo, "frame longer than 8192 bytes");
        } else if (verb == "fill") {
            // fill G/B/S LENGTH BYTE: a frame of LENGTH bytes whose body is BYTE repeated
            int length = 0, value = 0;
            if (tok.size() != 4 || !ParseKey(tok[1], key, false) ||
                !ParseNumber(tok[2], kFrameHeaderLength, kMaxFrameLength, length) ||
                !ParseNumber(tok[3], 0, 255, value))
                return Fail(error, lineNo, "fill needs a key, a length 16..8192 and a byte");
            MsgInfo info;
            info.cmdGameType = static_cast<int16_t>(key[0]);
            info.cmdBType = static_cast<int16_t>(key[1]);
            info.value = static_cast<uint8_t>(key[2]);
            info.msgLength = length;
            // The range check on length keeps the body size between 0 and the largest body, so the
            // result of BuildFrame is not checked.
            std::vector<uint8_t> body(static_cast<size_t>(length - kFrameHeaderLength), static_cast<uint8_t>(value));
            BuildFrame(info, body, a.bytes);
        } else if (verb == "raw") {
            // Raw bytes are sent exactly as written, with no header added.
            if (!ParseHex(tok, 1, a.bytes) || a.bytes.empty()) return Fail(error, lineNo, "raw needs hex bytes");
        } else if (verb == "send") {
            a.kind = Action::Send;
            // A count limits the send to that many pending bytes. RunRule sends everything when
            // the number is negative.
            if (tok.size() > 2 || (tok.size() == 2 && !ParseNumber(tok[1], 0, 1 << 24, a.number)))
                return Fail(error, lineNo, "send takes an optional byte count");
        } else if (verb == "repeat") {
            // repeat N: the output line before it is written N times in all
            int times = 0;
            if (tok.size() != 2 || !ParseNumber(tok[1], 1, 1000000, times))
                return Fail(error, lineNo, "repeat needs a count 1..1000000");
            // repeat changes the output line just before it, and only once. After "reply ..." and
            // "repeat 3", three copies are written with $n set to 1, 2 and 3.
            if (rule.actions.empty() || rule.actions.back().kind != Action::Bytes || rule.actions.back().times != 1)
                return Fail(error, lineNo, "repeat follows a reply, frame, fill or raw line");
            rule.actions.back().times = times;
            // The previous action is changed in place, so no new action is pushed.
            continue;
        } else if (verb == "mark") {
            a.kind = Action::Mark;
            if (tok.size() != 2) return Fail(error, lineNo, "mark needs a name");
            a.name = tok[1];
        } else if (verb == "await") {
            a.kind = Action::Await;
            if (tok.size() != 1) return Fail(error, lineNo, "await takes nothing");
        } else if (verb == "pause") {
            a.kind = Action::Pause;
            if (tok.size() != 2 || !ParseNumber(tok[1], 0, 600000, a.number))
                return Fail(error, lineNo, "pause needs milliseconds");
        } else if (verb == "close") {
            a.kind = Action::Close;
            if (tok.size() != 1) return Fail(error, lineNo, "close takes nothing");
        } else if (verb == "drop") {
            a.kind = Action::Drop;
            if (tok.size() != 1) return Fail(error, lineNo, "drop takes nothing");
        } else if (verb == "refuse") {
            a.kind = Action::Refuse;
            if (tok.size() != 2 || !ParseNumber(tok[1], 0, 600000, a.number))
                return Fail(error, lineNo, "refuse needs milliseconds");
        } else if (verb == "warehouse" || verb == "shoplist" || verb == "reclaimlist" || verb == "trade" ||
                   verb == "synthesize") {
            a.kind = verb == "warehouse" ? Action::Warehouse
                     : verb == "shoplist" ? Action::ShopList
                     : verb == "reclaimlist" ? Action::ReclaimList
                     : verb == "trade" ? Action::Trade
                                       : Action::Synthesize;
            if (tok.size() != 1) return Fail(error, lineNo, verb + " takes nothing");
        } else if (verb == "give") {
            a.kind = Action::Give;
            int count = 0;
            if (tok.size() != 3 || !ParseNumber(tok[1], 0, 999999999, a.number) || !ParseNumber(tok[2], 0, 999999999, count))
                return Fail(error, lineNo, "give needs a goods id and a count");
            a.count = count;
        } else {
            return Fail(error, lineNo, "unknown word '" + verb + "'");
        }
        rule.actions.push_back(std::move(a));
    }
    return true;
}

bool Script::Load(const std::string& path, Script& out, std::string* error) {
    // The file is read whole in binary mode, so line ends and bytes reach Parse as they are.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), out, error);
}

const char* Script::DefaultText() { return kDemoScript; }

// ---- Server ----------------------------------------------------------------------------

HallServer::HallServer(Script script) : script_(std::move(script)), goods_(script_.goods) {}

// The server listens on a free loopback port chosen by the system. A parse error or a failed
// listen returns null, with error set.
std::unique_ptr<HallServer> HallServer::StartScript(std::string_view text, std::string* error) {
    Script script;
    if (!Script::Parse(text, script, error)) return nullptr;
    auto server = std::make_unique<HallServer>(std::move(script));
    if (server->Listen(0) <= 0) {
        if (error) *error = "cannot listen on 127.0.0.1";
        return nullptr;
    }
    server->Start();
    return server;
}

HallServer::~HallServer() {
    // The thread is joined before the listening socket closes, so Run never polls a closed
    // descriptor.
    Stop();
    if (listenFd_ >= 0) ::close(listenFd_);
}

// The server binds only to the loopback address. Port 0 lets the system choose, and getsockname
// reads the chosen port back. The result is the port, or -1 with listenFd_ at -1.
int HallServer::Listen(int port) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return -1;
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 8) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return -1;
    }
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    return port_;
}

void HallServer::Start() {
    // A second call while the thread runs does nothing.
    if (thread_.joinable()) return;
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
}

void HallServer::Stop() {
    stop_ = true;
    // Joining from the server thread itself would fail, so it then only sets the flag.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void HallServer::Run() {
    // Without a listening socket there is nothing to wait on: return rather than spin.
    if (listenFd_ < 0) return;
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 50 ms timeout lets stop_ be checked regularly. A negative listenFd_ left by
        // RefuseFor makes poll only time out.
        if (::poll(&p, 1, 50) <= 0) continue;
        clientFd_ = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (clientFd_ < 0) continue;
        int one = 1;
        ::setsockopt(clientFd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ++connections_;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // connected_ changes under the mutex, so WaitForDisconnect sees it together with the
            // notification.
            connected_ = true;
        }
        changed_.notify_all();
        // Only one client is served at a time; the next accept waits until this connection ends.
        ServeConnection();
        CloseClient();
    }
    CloseClient();
}

void HallServer::ServeConnection() {
    // Each connection starts with no buffered bytes and no held requests.
    inbox_.clear();
    held_.clear();
    for (const Rule& rule : script_.rules)
        if (rule.onConnect && clientFd_ >= 0) RunRule(rule, nullptr);
    while (!stop_ && clientFd_ >= 0) {
        Request req;
        Next next = Next::Frame;
        // Requests taken in during a pause or a blocked write are matched first, in arrival order.
        if (held_.empty()) {
            next = NextRequest(req, 50);
        } else {
            req = std::move(held_.front());
            held_.pop_front();
        }
        if (next == Next::Closed) return;
        if (next != Next::Frame) continue;
        // The key packs into one index; 19/10/5 becomes 0x130A05.
        const int count = ++keyCounts_[static_cast<size_t>((req.gameType << 16) | (req.big << 8) | req.small)];
        for (const Rule& rule : script_.rules) {
            // The first matching rule in script order answers, and a frame that no rule matches
            // gets no reply.
            if (rule.Matches(req, count)) {
                RunRule(rule, &req);
                break;
            }
        }
    }
}

// Whole frames are taken from inbox_ when one is there; otherwise the method waits up to timeoutMs
// for more bytes. Each frame taken is logged in requests_ before it is returned. It returns Idle
// on a timeout and Closed when the peer is gone.
HallServer::Next HallServer::NextRequest(Request& req, int timeoutMs) {
    for (;;) {
        // Skip to the next marker, then take a whole frame when one is there.
        size_t start = 0;
        while (start < inbox_.size()) {
            // Bytes before a FF FF marker are dropped. A single FF at the end is kept, since its
            // partner may come with the next read.
            if (inbox_[start] == 0xFF && (start + 1 == inbox_.size() || inbox_[start + 1] == 0xFF)) break;
            ++start;
        }
        inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(start));
        if (inbox_.size() >= 16) {
            const int length = inbox_[2] + 256 * inbox_[3];
            // A header whose length is outside 16..8192, or whose byte 9 is not 0, is not a frame.
            // Dropping its two marker bytes makes the scan look for the next marker.
            if (length < 16 || length > kMaxFrameLength || inbox_[9] != 0) {
                inbox_.erase(inbox_.begin(), inbox_.begin() + 2);
                continue;
            }
            // With inbox_ 00 FF FF 24 00..., the 00 is dropped and the length is 0x24 = 36, so the
            // frame is taken once 36 bytes are buffered.
            if (inbox_.size() >= static_cast<size_t>(length)) {
                req.frame.assign(inbox_.begin(), inbox_.begin() + length);
                inbox_.erase(inbox_.begin(), inbox_.begin() + length);
                req.gameType = req.frame[10];
                req.big = req.frame[8];
                req.small = req.frame[13];
                req.sequence = req.frame[4] + 256 * req.frame[5];
                req.atMs = NowMs();
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    requests_.push_back(req);
                }
                changed_.notify_all();
                return Next::Frame;
            }
        }
        if (clientFd_ < 0) return Next::Closed;
        pollfd p{clientFd_, POLLIN, 0};
        int ready = ::poll(&p, 1, timeoutMs);
        if (ready <= 0) return Next::Idle;
        uint8_t buf[4096];
        ssize_t n = ::recv(clientFd_, buf, sizeof buf, 0);
        if (n <= 0) {
            // An interrupted recv is retried. End of stream or an error reports Closed but leaves
            // the socket for the caller to close.
            if (n < 0 && errno == EINTR) continue;
            return Next::Closed;
        }
        inbox_.insert(inbox_.end(), buf, buf + n);
    }
}

namespace {

// The reply's bytes with its $N, $gold and $n fields filled in.
void AppendPatched(const Action& a, const Rule& rule, const Request* req, int64_t gold, int repetition,
                   std::vector<uint8_t>& out) {
    // at marks where this copy starts in out, so the frame-relative patch offsets land inside it,
    // and each repeated copy is patched separately.
    const size_t at = out.size();
    out.insert(out.end(), a.bytes.begin(), a.bytes.end());
    const std::vector<uint8_t> body = req ? req->Body() : std::vector<uint8_t>();
    for (const Patch& p : a.patches) {
        // The value as a number and as a text, whichever the reply field takes.
        uint64_t number = 0;
        std::string text;
        if (p.source == Patch::kGold || p.source == Patch::kRepetition) {
            number = static_cast<uint64_t>(p.source == Patch::kGold ? gold : repetition);
            text = std::to_string(number);
        } else {
            const FieldSlot& from = rule.layout[static_cast<size_t>(p.source)];
            if (from.text) {
                // A text field runs to its first zero or its width. Its leading digits give the
                // number, so "42ab" yields 42 and the text "42ab".
                for (size_t i = 0; i < from.width && from.offset + i < body.size() && body[from.offset + i] != 0; ++i)
                    text.push_back(static_cast<char>(body[from.offset + i]));
                for (char c : text) {
                    if (c < '0' || c > '9') break;
                    number = number * 10 + static_cast<uint64_t>(c - '0');
                }
            } else {
                // A number source reads as 0 past the body's end, and its text is the decimal
                // form.
                number = ReadNumber(body, from.offset, from.width);
                text = std::to_string(number);
            }
        }
        const size_t offset = at + p.at.offset;
        // A patch that would fall outside the output is skipped.
        if (offset + p.at.width > out.size()) continue;
        if (p.at.text) {
            // The text is cut to the field's width or padded with zeros: $gold of 1500 in an
            // 8-byte text is "1500" and four zero bytes, and in a 4-byte number it is DC 05 00 00.
            for (size_t i = 0; i < p.at.width; ++i) out[offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
        } else {
            WriteNumber(out, offset, p.at.width, number);
        }
    }
}

}  // namespace

// Output collects in pending and is written only by send, mark, close, refuse or the end of the
// rule, so several lines can leave in one write. Each action first checks that the client is still
// there and the server is not stopping.
void HallServer::RunRule(const Rule& rule, const Request* req) {
    std::vector<uint8_t> pending;
    // With no request, as on connect, the body is empty, and Trade and Synthesize read every field
    // as 0.
    const std::vector<uint8_t> body = req ? req->Body() : std::vector<uint8_t>();
    auto append = [&](const std::vector<uint8_t>& frame) { pending.insert(pending.end(), frame.begin(), frame.end()); };
    for (const Action& a : rule.actions) {
        if (clientFd_ < 0 || stop_) return;
        switch (a.kind) {
        case Action::Bytes:
            // Gold is read when the rule reaches this line, so a trade earlier in the same rule
            // shows in $gold.
            for (int n = 1; n <= a.times; ++n) AppendPatched(a, rule, req, goods_.gold, n, pending);
            break;
        case Action::Warehouse: append(goods_.WarehouseFrame()); break;
        case Action::ShopList: append(goods_.PriceListFrame(1)); break;
        case Action::ReclaimList: append(goods_.PriceListFrame(2)); break;
        case Action::Trade: append(goods_.Trade(body)); break;
        case Action::Synthesize: append(goods_.Synthesize(body)); break;
        case Action::Give: goods_.Add(a.number, a.count); break;
        case Action::Send: {
            // Bytes beyond the count stay pending for a later send or for the end of the rule.
            size_t n = a.number < 0 ? pending.size() : std::min(pending.size(), static_cast<size_t>(a.number));
            if (n > 0 && !WriteAll(pending.data(), n)) return;
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(n));
            break;
        }
        case Action::Await: {
            // await takes one request without matching it. A held request is used up first;
            // otherwise it blocks until a frame arrives, and it stops the rule if the client
            // closes or the server stops.
            if (!held_.empty()) {
                held_.pop_front();
                break;
            }
            Request req;
            Next next = Next::Idle;
            while (!stop_ && (next = NextRequest(req, 50)) == Next::Idle) {
            }
            if (next != Next::Frame) return;
            break;
        }
        case Action::Pause: {
            // Requests arriving meanwhile are taken in (and logged) as they come.
            const int64_t until = NowMs() + a.number;
            bool reading = true;
            // It waits in steps of at most 10 ms, so stop_ cuts the pause short. Frames read
            // meanwhile are held for ServeConnection.
            for (int64_t left = a.number; left > 0 && !stop_; left = until - NowMs()) {
                const int step = static_cast<int>(std::min<int64_t>(left, 10));
                Request r;
                const Next next = reading ? NextRequest(r, step) : Next::Idle;
                if (next == Next::Frame) held_.push_back(std::move(r));
                // Once the peer has closed, the rest of the pause is slept rather than polling a
                // finished stream.
                if (next == Next::Closed) reading = false;
                if (!reading) std::this_thread::sleep_for(std::chrono::milliseconds(step));
            }
            break;
        }
        case Action::Close:
            // close writes what is pending before closing, while drop closes without writing it.
            if (!pending.empty()) WriteAll(pending.data(), pending.size());
            CloseClient();
            return;
        case Action::Drop:
            CloseClient();
            return;
        case Action::Refuse:
            if (!pending.empty()) WriteAll(pending.data(), pending.size());
            // RefuseFor closes the client and the listener, so the rule ends here.
            RefuseFor(a.number);
            return;
        case Action::Mark:
            // Pending output is written before the mark is recorded, so the mark's time follows
            // those bytes.
            if (!pending.empty() && !WriteAll(pending.data(), pending.size())) return;
            pending.clear();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                marks_.emplace_back(a.name, NowMs());
            }
            break;
        }
    }
    if (!pending.empty()) WriteAll(pending.data(), pending.size());
}

bool HallServer::WriteAll(const uint8_t* data, size_t size) {
    // While the client holds back what is written, its requests are taken in
    // (and logged) as they come, and matched once the rule has ended.
    bool reading = true;
    // Sends do not block. Each 50 ms poll also watches for input, so a client that stops reading
    // while it keeps sending cannot stall both sides. A partial send moves data forward for the
    // next round.
    while (size > 0 && clientFd_ >= 0 && !stop_) {
        pollfd p{clientFd_, static_cast<short>(POLLOUT | (reading ? POLLIN : 0)), 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        if (p.revents & POLLIN) {
            Request r;
            Next next;
            while ((next = NextRequest(r, 0)) == Next::Frame) held_.push_back(std::move(r));
            // After the peer's end of stream, input is no longer polled, since it would report
            // readable forever.
            if (next == Next::Closed) reading = false;
        }
        // An error or hang-up still goes on to send, whose failure then closes the client.
        if (!(p.revents & (POLLOUT | POLLERR | POLLHUP))) continue;
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a signal.
        ssize_t n = ::send(clientFd_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) {
            CloseClient();
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    // The result is true only when every byte went out and the client is still connected.
    return clientFd_ >= 0 && size == 0;
}

void HallServer::RefuseFor(int ms) {
    // The listening socket goes first, so a client that sees the close is refused.
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    CloseClient();
    // The wait runs in steps of at most 10 ms so that stop_ can end it early; 0 ms skips it.
    for (int waited = 0; waited < ms && !stop_; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10, ms - waited)));
    const int port = port_;
    // Listening resumes on the same port, which SO_REUSEADDR lets it bind again. If that fails,
    // listenFd_ stays -1 and Run accepts no more clients.
    if (Listen(port) != port && listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
    }
}

void HallServer::CloseClient() {
    // A second call does nothing, so every path out of a connection can call it.
    if (clientFd_ < 0) return;
    ::close(clientFd_);
    clientFd_ = -1;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        connected_ = false;
    }
    changed_.notify_all();
}

std::vector<Request> HallServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Requests and Marks return copies taken under the mutex, so a caller on another thread gets a
    // snapshot while the server thread keeps appending.
    return requests_;
}

std::vector<std::pair<std::string, int64_t>> HallServer::Marks() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return marks_;
}

int64_t HallServer::NowMs() {
    // The clock is steady, so only differences between these values mean anything.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool HallServer::WaitForRequests(size_t n, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // The count covers every request logged since the server began, across connections. If n are
    // already there it returns at once; otherwise it returns false when the timeout ends first.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= n; });
}

bool HallServer::WaitForDisconnect(int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait is for connected_ to be false, which CloseClient sets and signals; it returns false
    // if the timeout ends first.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !connected_; });
}

}  // namespace hallserver
