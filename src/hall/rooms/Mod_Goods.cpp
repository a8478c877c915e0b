#include "hall/rooms/Mod_Goods.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "base/mod_RAzozodOz.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_Shop.h"
#include "hall/rooms/Mod_Warehouse.h"
#include "platform/CodePage.h"
#include "platform/IniProfile.h"
#include "ui/controls/UI_clsPicture.h"

namespace {

constexpr const char* kModule = "Mod_Goods";
constexpr const char* kUnknown = "未知";
constexpr const char* kWhitePrefix = "</c:255,255,255,255>";

std::string ItemsFile() { return strIniDir + "items.ini"; }

std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The two sections of items.ini the hall reads, from one read of the file, by
// the INI rules: names matched without regard to ASCII case, values trimmed
// and cut at 2047 bytes, the first section and key of a name counting.
struct Catalogue {
    bool exists = false;
    // Key (lower case) -> value, both in code page 936 as in the file.
    std::unordered_map<std::string, std::string> goods, quality;

    // The raw value of an ASCII key, "" when missing.
    static std::string_view Raw(const std::unordered_map<std::string, std::string>& section, const std::string& key) {
        const auto it = section.find(AsciiLower(key));
        return it == section.end() ? std::string_view() : std::string_view(it->second);
    }
    static std::string Get(const std::unordered_map<std::string, std::string>& section, std::string_view key) {
        return platform::GbkToUtf8(Raw(section, AsciiLower(platform::Utf8ToGbk(key))));
    }
};

Catalogue ReadCatalogue() {
    Catalogue c;
    std::string bytes, failure;
    const platform::FileRead read = platform::ReadWholeFile(ItemsFile(), bytes, &failure);
    if (read == platform::FileRead::kMissing) return c;
    c.exists = true;
    if (read == platform::FileRead::kFailed) {
        LogError(RuntimeError(kErrPathAccess, "cannot read " + ItemsFile() + ": " + failure), "ReadCatalogue", kModule);
        return c;
    }
    const std::string goodsName = AsciiLower(platform::Utf8ToGbk("道具"));
    const std::string qualityName = AsciiLower(platform::Utf8ToGbk("品质"));
    std::unordered_map<std::string, std::string>* section = nullptr;
    bool goodsSeen = false, qualitySeen = false;
    std::string_view rest(bytes);
    while (!rest.empty()) {
        const size_t eol = rest.find('\n');
        std::string_view line = rest.substr(0, eol);
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = TrimBlanks(line);
        if (!line.empty() && line.front() == '[') {
            const size_t close = line.find(']');
            const std::string name = AsciiLower(TrimBlanks(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1)));
            section = nullptr;
            if (name == goodsName && !goodsSeen) section = &c.goods, goodsSeen = true;
            else if (name == qualityName && !qualitySeen) section = &c.quality, qualitySeen = true;
            continue;
        }
        const size_t eq = line.find('=');
        if (!section || eq == std::string_view::npos) continue;
        std::string_view value = TrimBlanks(line.substr(eq + 1));
        if (value.size() > 2047) value = value.substr(0, 2047);
        section->emplace(AsciiLower(TrimBlanks(line.substr(0, eq))), std::string(value));
    }
    return c;
}

// The fields of the first catalogue entry for the id; empty when not found.
std::vector<std::string> FindGoods(const Catalogue& c, int32_t goodsId) {
    if (!c.exists) return {};
    const int16_t n = num::CInt(num::Val(c.Get(c.goods, "num")));
    for (int32_t k = 1; k <= n; ++k) {
        const std::string_view raw = Catalogue::Raw(c.goods, std::to_string(k));
        if (raw.empty()) return {};
        // The id leads the value, so its number reads the same before decoding;
        // only the entry that matches is decoded and split.
        if (num::Val(raw) != goodsId) continue;
        std::vector<std::string> fields = text::Split(platform::GbkToUtf8(raw), "|");
        if (num::Val(fields[0]) != goodsId) continue;
        if (fields.size() < 6) return {};
        return fields;
    }
    return {};
}

// The colour prefix of a quality key.
std::string QualityPrefix(const Catalogue& c, const std::string& key) {
    const std::string value = c.Get(c.quality, key);
    const std::vector<std::string> parts = text::Split(value, "|");
    if (value.empty() || parts.size() != 2) return kWhitePrefix;
    return parts[1];
}

int32_t FieldLong(const std::vector<std::string>& f, size_t i) { return num::CLng(num::Val(At(f, static_cast<long long>(i)))); }

int16_t PageCount(int32_t n, int32_t perPage) { return static_cast<int16_t>(n / perPage + (n % perPage != 0 ? 1 : 0)); }

void AppendStacks(const GoodsInfo& goods) {
    int32_t left = goods.GoodsNum;
    while (left > 0) {
        GoodsInfo stack = goods;
        stack.GoodsNum = left > kStackSize ? kStackSize : left;
        left -= stack.GoodsNum;
        WarehouseStacks.push_back(std::move(stack));
    }
}

}  // namespace

std::string GetGoodsName(int32_t goodsId) {
    std::string name = kUnknown;
    TrapStep("GetGoodsName", kModule, [&] {
        const std::vector<std::string> f = FindGoods(ReadCatalogue(), goodsId);
        if (!f.empty()) name = f[1];
    });
    return name;
}

void GetGoodsInfo(int32_t goodsId, std::vector<std::string>& texts) {
    for (std::string& t : texts) t.clear();
    if (texts.size() < 5) return;
    TrapStep("GetGoodsInfo", kModule, [&] {
        const Catalogue c = ReadCatalogue();
        const std::vector<std::string> f = FindGoods(c, goodsId);
        if (f.empty()) return;
        for (size_t i = 0; i < 4; ++i) texts[i] = f[i];
        const std::string description = text::Join(std::vector<std::string>(f.begin() + 5, f.end()), "|");
        texts[4] = QualityPrefix(c, f[3]) + "<s:10>" + f[1] + "</s></c>" + description;
    });
}

size_t HeldEntries() {
    return std::min<size_t>(static_cast<size_t>(std::max<int16_t>(WarehouseGoodsNum, 0)),
                            WarehouseGoods.empty() ? 0 : WarehouseGoods.size() - 1);
}

void DescribeHeldGoods(GoodsInfo& goods) {
    std::vector<std::string> texts(5);
    GetGoodsInfo(goods.GoodsID, texts);
    goods.GoodsName = texts[1];
    goods.IconIndex = num::ValLong(texts[2]);
    goods.TipText = texts[4];
}

int32_t getMyNum(int32_t goodsId) {
    const size_t n = HeldEntries();
    for (size_t i = 1; i <= n; ++i)
        if (WarehouseGoods[i].GoodsID == goodsId) return WarehouseGoods[i].GoodsNum;
    return 0;
}

void SplitGoodsStacks() {
    WarehouseStacks.assign(1, GoodsInfo{});
    const size_t n = HeldEntries();
    for (size_t i = 1; i <= n; ++i) AppendStacks(WarehouseGoods[i]);
}

void SendGoodsListRequest(int32_t userId) {
    TrapStep("SendGoodsListRequest", kModule, [&] {
        WriteTrace("SendGoodsListRequest", false);
        SendHallMessage(10, 7, std::to_string(userId));
    });
}

void RoomGoodsList(std::vector<std::string>& fields) {
    TrapStep("RoomGoodsList", kModule, [&] {
        // The count comes from one byte; entries the body does not hold stay empty.
        const int16_t n = num::CInt(num::Val(At(fields, 0)));
        if (n < 0) return;
        WarehouseGoodsNum = n;
        WarehouseGoods.assign(static_cast<size_t>(n) + 1, GoodsInfo{});
        WarehouseStacks.assign(1, GoodsInfo{});
        for (int16_t i = 1; i <= n; ++i) {
            GoodsInfo& g = WarehouseGoods[static_cast<size_t>(i)];
            TrapStep("RoomGoodsList", kModule, [&] {
                g.GoodsID = FieldLong(fields, 2 * static_cast<size_t>(i) - 1);
                g.GoodsNum = FieldLong(fields, 2 * static_cast<size_t>(i));
            });
            DescribeHeldGoods(g);
            AppendStacks(g);
        }
    });
    TrapStep("RoomGoodsList", kModule, [] { ShowRoomGoodsList(1); });
}

void RoomShopGoodsList(std::vector<std::string>& fields) {
    TrapStep("RoomShopGoodsList", kModule, [&] {
        const std::string kind = At(fields, 0);
        if (kind != "1" && kind != "2") return;
        const int16_t n = num::CInt(num::Val(At(fields, 1)));
        if (n < 0) return;
        std::vector<GoodsInfo> list(static_cast<size_t>(n) + 1);
        for (int16_t i = 1; i <= n; ++i) {
            GoodsInfo& g = list[static_cast<size_t>(i)];
            TrapStep("RoomShopGoodsList", kModule, [&] {
                g.GoodsID = FieldLong(fields, 2 * static_cast<size_t>(i));
                g.Price = num::Val(At(fields, 2 * static_cast<long long>(i) + 1));
            });
        }
        if (kind == "1") {
            ShopGoods = std::move(list);
            ShopGoodsNum = n;
            ShopPage = 1;
            ShopPageCount = PageCount(n, 9);
            TrapStep("RoomShopGoodsList", kModule, [] { ShowRoomShopGoodsList(); });
        } else {
            ReclaimGoods = std::move(list);
            ReclaimGoodsNum = n;
            ReclaimPageCount = std::max<int16_t>(PageCount(n, 6), 1);
            TrapStep("RoomShopGoodsList", kModule, [] { ShowReclaimGoodsList(); });
        }
    });
}

EnginePicture GoodsIcons() { return GetPicture(2, 23); }

void LoadGoodsIcon(UI_clsPicture& slot, const EnginePicture& icons, int32_t iconIndex) {
    const int32_t frame = iconIndex - 1;
    if (frame < 0 || frame >= icons.FrameCount || static_cast<size_t>(frame) >= icons.Textures.size()) return;
    slot.LoadFromTexture(icons.Textures[static_cast<size_t>(frame)], static_cast<int32_t>(At(icons.Width, frame)),
                         static_cast<int32_t>(At(icons.Height, frame)));
}
