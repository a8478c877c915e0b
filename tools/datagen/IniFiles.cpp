// The ini/ files: ogg.ini, GameSetting.ini, room_info.xml, items.ini,
// synthesize.xml, draw.ini and fList.ini, written in code page 936 with CR LF
// line ends from the tables of DataSet.cpp and Sounds.cpp.
#include <iconv.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "DataSet.h"
#include "Families.h"
#include "Sounds.h"

namespace datagen {

namespace {
// UTF-8 to code page 936; false when a character has no code there.
bool ToGbk(const std::string& utf8, std::string& out) {
    // A new converter is opened per call and closed before returning. Each character needs at most
    // two bytes in code page 936 and at least one in UTF-8, so the buffer of twice the input plus
    // slack is large enough. Success needs iconv to report no error and to consume all input.
    iconv_t cd = iconv_open("CP936", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    out.assign(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size(), outLeft = out.size();
    char* dst = out.data();
    const bool ok = iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    // Trims the buffer to the bytes actually written; on failure, out still holds the part
    // converted so far.
    out.resize(out.size() - outLeft);
    return ok;
}

// Writes the lines (UTF-8) in code page 936, each ended by CR LF.
bool WriteLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    // Every line, the last included, ends in CR LF. The whole text is converted in one call, so a
    // bad character fails the file before anything is written.
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    std::string gbk;
    if (!ToGbk(text, gbk)) {
        std::fprintf(stderr, "datagen: %s holds a character outside code page 936\n", file.c_str());
        return false;
    }
    // Folders are created before the file is opened; this overload of create_directories throws on
    // failure rather than returning false.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(gbk.data(), static_cast<std::streamsize>(gbk.size()));
    if (!out) std::fprintf(stderr, "datagen: cannot write %s\n", file.c_str());
    return static_cast<bool>(out);
}

// Builds a name="value" attribute with a leading space so that calls can be chained. The
// characters &, <, > and " are escaped, so A&B becomes A&amp;B.
std::string Attr(const char* name, const std::string& value) {
    std::string escaped;
    for (char c : value) {
        if (c == '&') escaped += "&amp;";
        else if (c == '<') escaped += "&lt;";
        else if (c == '>') escaped += "&gt;";
        else if (c == '"') escaped += "&quot;";
        else escaped += c;
    }
    return std::string(" ") + name + "=\"" + escaped + "\"";
}

std::string Attr(const char* name, int value) { return Attr(name, std::to_string(value)); }

constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"gb2312\"?>";

// Each sound gets its own section holding 1 = its id. The [ogg] section then maps each id to its
// file with a leading backslash, so a sound with id 3 and file a.ogg yields 3=\a.ogg.
std::vector<std::string> OggIni() {
    std::vector<std::string> lines;
    for (const SoundFile& s : SoundFiles()) {
        lines.push_back(std::string("[") + s.name + "]");
        lines.push_back("1=" + std::to_string(s.id));
    }
    lines.push_back("[ogg]");
    for (const SoundFile& s : SoundFiles()) lines.push_back(std::to_string(s.id) + "=\\" + s.file);
    return lines;
}

std::vector<std::string> RoomInfoXml() {
    std::vector<std::string> lines = {kXmlDeclaration, "<roominfo>"};
    // n counts every entry, categories included.
    lines.push_back("  <room n=\"" + std::to_string(Rooms().size()) + "\">");
    for (const RoomEntry& r : Rooms()) {
        // Categories have an empty exe, so g is null and their pic and gid are written as 0. rt is
        // 0 for every entry.
        const Game* g = FindGame(r.exe);
        lines.push_back("    <r" + Attr("id", r.id) + Attr("rid", r.rid) + Attr("na", r.name) + Attr("pic", g ? g->pic : 0) +
                        Attr("pid", r.pid) + Attr("o", r.order) + Attr("ds", r.description) + Attr("rt", 0) +
                        Attr("mins", r.mins) + Attr("exe", r.exe) + Attr("gid", g ? g->gid : 0) + "/>");
    }
    lines.push_back("  </room>");
    lines.push_back("</roominfo>");
    return lines;
}

// Goods fields: id | name | icon number | quality key | stack limit | description.
std::vector<std::string> ItemsIni() {
    // num is the goods count, and k numbers the lines from 1; the stack limit is 999 for every
    // goods.
    std::vector<std::string> lines = {"[道具]", "num=" + std::to_string(Goods().size())};
    int k = 0;
    for (const GoodsEntry& g : Goods())
        lines.push_back(std::to_string(++k) + "=" + std::to_string(g.id) + "|" + g.name + "|" +
                        std::to_string(IconNumber(g.id)) + "|" + std::to_string(g.quality) + "|999|" + g.description);
    lines.push_back("[品质]");
    // Each quality becomes key=name|<c:255,r,g,b>; for quality 2 the colour part is
    // <c:255,80,220,100>.
    for (const Quality& q : Qualities())
        lines.push_back(std::to_string(q.key) + "=" + q.name + "|<c:255," + std::to_string(q.colour.r) + "," +
                        std::to_string(q.colour.g) + "," + std::to_string(q.colour.b) + ">");
    return lines;
}

std::vector<std::string> SynthesizeXml() {
    std::vector<std::string> lines = {kXmlDeclaration, "<synthesize>"};
    // nu is 1 because each recipe has a single material, given as r1 and n1.
    lines.push_back("  <tinfo n=\"" + std::to_string(Recipes().size()) + "\">");
    for (const Recipe& r : Recipes())
        lines.push_back("    <t" + Attr("id", r.id) + Attr("fid", r.product) + Attr("fnu", r.productCount) +
                        Attr("nu", 1) + Attr("r1", r.material) + Attr("n1", r.materialCount) + "/>");
    lines.push_back("  </tinfo>");
    lines.push_back("</synthesize>");
    return lines;
}

// Returns the name of a goods id, or an empty string when the id is not in the table.
std::string GoodsName(int id) {
    for (const GoodsEntry& g : Goods())
        if (g.id == id) return g.name;
    return "";
}

// "goods1" to "goods8" are the slots; the prize message looks the prize up by
// its goods id, so each prize is listed under "goods" + its id as well.
std::vector<std::string> DrawIni() {
    std::vector<std::string> lines = {"[drawgoods]"};
    const std::vector<int>& prizes = PrizeGoods();
    // Prize 101 in slot 1 yields goods1 with its name and icon 1 here, and goods101 with the same
    // value in the next loop. Goods ids start at 101, so the two key ranges never overlap.
    for (size_t i = 0; i < prizes.size(); ++i)
        lines.push_back("goods" + std::to_string(i + 1) + "=" + GoodsName(prizes[i]) + "|" +
                        std::to_string(IconNumber(prizes[i])));
    for (int id : prizes)
        lines.push_back("goods" + std::to_string(id) + "=" + GoodsName(id) + "|" + std::to_string(IconNumber(id)));
    return lines;
}

std::vector<std::string> FilterWords() {
    return {"管理员", "客服", "系统消息", "官方", "GM", "admin", "外挂", "骗子", "笨蛋", "傻瓜"};
}
}  // namespace

// Each WriteLines call runs before && ok is evaluated, so one failure still lets the later files
// be written. The result is false if any of them failed.
bool IniFiles(const std::filesystem::path& data) {
    const std::filesystem::path ini = data / "ini";
    bool ok = WriteLines(ini / "ogg.ini", OggIni());
    ok = WriteLines(ini / "GameSetting.ini", {"[音效]", "state=1"}) && ok;
    ok = WriteLines(ini / "room_info.xml", RoomInfoXml()) && ok;
    ok = WriteLines(ini / "items.ini", ItemsIni()) && ok;
    ok = WriteLines(ini / "synthesize.xml", SynthesizeXml()) && ok;
    ok = WriteLines(ini / "draw.ini", DrawIni()) && ok;
    return WriteLines(ini / "fList.ini", FilterWords()) && ok;
}

}  // namespace datagen
