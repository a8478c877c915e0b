#include "hall/rooms/Mod_Goods.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/ProgramState.h"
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

bool SameAsciiLower(std::string_view a, std::string_view lower) {
    if (a.size() != lower.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

// A key written as a plain decimal number 1..32767 ("7", not "07"), else 0:
// the only keys "1", "2", ... can match.
int32_t NumberedKey(std::string_view key) {
    if (key.empty() || key.size() > 5 || key[0] == '0') return 0;
    int32_t k = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return 0;
        k = k * 10 + (c - '0');
    }
    return k <= 32767 ? k : 0;
}

// The two sections of items.ini the hall reads, from one read of the file, by
// the INI rules: names matched without regard to ASCII case, values trimmed
// and cut at 2047 bytes, the first section and key of a name counting. Values
// are views into the file's bytes (code page 936), so reading it allocates
// little: a lookup runs for every held goods of a 255-entry list.
struct Catalogue {
    bool exists = false;
    std::string bytes;
    std::string_view num;                                          // "道具" key "num"
    std::vector<std::string_view> numbered;                        // "道具" keys "1", "2", ...
    std::vector<bool> numberedSeen;
    std::vector<std::pair<std::string, std::string_view>> quality;  // lower-case key, value

    Catalogue() = default;
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // The value of goods key k, "" when missing.
    std::string_view Entry(int32_t k) const {
        return k > 0 && static_cast<size_t>(k) < numbered.size() ? numbered[static_cast<size_t>(k)] : std::string_view();
    }
    // The value of a quality key given in UTF-8, decoded; "" when missing.
    std::string Quality(std::string_view key) const {
        const std::string wanted = AsciiLower(platform::Utf8ToGbk(key));
        for (const auto& [k, v] : quality)
            if (k == wanted) return platform::GbkToUtf8(v);
        return {};
    }

    void Read() {
        std::string failure;
        const platform::FileRead read = platform::ReadWholeFile(ItemsFile(), bytes, &failure);
        if (read == platform::FileRead::kMissing) return;
        exists = true;
        if (read == platform::FileRead::kFailed) {
            LogError(RuntimeError(kErrPathAccess, "cannot read " + ItemsFile() + ": " + failure), "ReadCatalogue",
                     kModule);
            return;
        }
        static const std::string goodsName = AsciiLower(platform::Utf8ToGbk("道具"));
        static const std::string qualityName = AsciiLower(platform::Utf8ToGbk("品质"));
        enum { kOther, kGoods, kQuality } section = kOther;
        bool goodsSeen = false, qualitySeen = false, numSeen = false;
        std::string_view rest(bytes);
        while (!rest.empty()) {
            std::string_view line = text::TakeLine(rest);
            line = TrimBlanks(line);
            if (!line.empty() && line.front() == '[') {
                const size_t close = line.find(']');
                const std::string_view name =
                    TrimBlanks(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
                section = kOther;
                if (!goodsSeen && SameAsciiLower(name, goodsName)) section = kGoods, goodsSeen = true;
                else if (!qualitySeen && SameAsciiLower(name, qualityName)) section = kQuality, qualitySeen = true;
                continue;
            }
            const size_t eq = line.find('=');
            if (section == kOther || eq == std::string_view::npos) continue;
            std::string_view value = TrimBlanks(line.substr(eq + 1));
            if (value.size() > 2047) value = value.substr(0, 2047);
            const std::string_view key = TrimBlanks(line.substr(0, eq));
            if (section == kQuality) {
                std::string lower = AsciiLower(key);
                const bool known = std::any_of(quality.begin(), quality.end(), [&](const auto& q) { return q.first == lower; });
                if (!known) quality.emplace_back(std::move(lower), value);
            } else if (const int32_t k = NumberedKey(key); k > 0) {
                if (numbered.size() <= static_cast<size_t>(k)) {
                    numbered.resize(static_cast<size_t>(k) + 1);
                    numberedSeen.resize(static_cast<size_t>(k) + 1);
                }
                if (!numberedSeen[static_cast<size_t>(k)]) numbered[static_cast<size_t>(k)] = value;
                numberedSeen[static_cast<size_t>(k)] = true;
            } else if (!numSeen && SameAsciiLower(key, "num")) {
                num = value;
                numSeen = true;
            }
        }
    }
};

// The number an entry's value leads with, as Val reads it: plain digits up to
// the first "|" are read directly, anything else goes through Val.
double LeadingId(std::string_view raw) {
    int64_t v = 0;
    size_t i = 0;
    while (i < raw.size() && i < 15 && raw[i] >= '0' && raw[i] <= '9') v = v * 10 + (raw[i++] - '0');
    if (i > 0 && i < raw.size() && raw[i] == '|') return static_cast<double>(v);
    return num::Val(raw);
}

// The fields of the first catalogue entry for the id; empty when not found.
std::vector<std::string> FindGoods(const Catalogue& c, int64_t goodsId) {
    if (!c.exists) return {};
    // Keys stop at 32767: a larger count reaches them all.
    const int16_t n = num::CInt(std::clamp(num::Val(platform::GbkToUtf8(c.num)), -32768.0, 32767.0));
    for (int32_t k = 1; k <= n; ++k) {
        const std::string_view raw = c.Entry(k);
        if (raw.empty()) return {};
        // The id leads the value, so its number reads the same before decoding;
        // only the entry that matches is decoded and split.
        if (LeadingId(raw) != static_cast<double>(goodsId)) continue;
        std::vector<std::string> fields = text::Split(platform::GbkToUtf8(raw), "|");
        if (num::Val(fields[0]) != static_cast<double>(goodsId)) continue;
        if (fields.size() < 6) return {};
        return fields;
    }
    return {};
}

// The colour prefix of a quality key.
std::string QualityPrefix(const Catalogue& c, const std::string& key) {
    const std::string value = c.Quality(key);
    const std::vector<std::string> parts = text::Split(value, "|");
    if (value.empty() || parts.size() != 2) return kWhitePrefix;
    return parts[1];
}

// A 4-byte field (a goods id or a count), kept whole.
int64_t Field4(const std::vector<std::string>& f, size_t i) {
    return num::CField4(num::Val(At(f, static_cast<long long>(i))));
}

int16_t PageCount(int32_t n, int32_t perPage) { return static_cast<int16_t>(n / perPage + (n % perPage != 0 ? 1 : 0)); }

size_t StackCount(int64_t goodsNum) {
    return goodsNum <= 0 ? 0 : static_cast<size_t>((goodsNum + kStackSize - 1) / kStackSize);
}

// Whether a cut of the holdings was logged since a goods list last fitted.
bool cutLogged = false;

const bool kCutReset = RegisterStateReset(StateLayer::HallSession, [] { cutLogged = false; });

// The texts are fixed, so that even repeated episodes collapse in the log.
void LogCut(std::string_view procedure, const std::string& what) {
    if (cutLogged) return;
    cutLogged = true;
    LogError(RuntimeError(kErrSubscript, what + "; later cuts are not logged until a goods list fits"), procedure,
             kModule);
}

const std::string& StacksCutText() {
    static const std::string text = "goods held beyond " + std::to_string(kStackLimit) + " stacks are not shown";
    return text;
}

// Appends the stacks of a held goods, up to kStackLimit stacks in all; false
// when some did not fit.
bool AppendStacks(const GoodsInfo& goods) {
    int64_t left = goods.GoodsNum;
    while (left > 0 && WarehouseStacks.size() <= kStackLimit) {
        GoodsInfo stack = goods;
        stack.GoodsNum = left > kStackSize ? kStackSize : left;
        left -= stack.GoodsNum;
        WarehouseStacks.push_back(std::move(stack));
    }
    if (left <= 0) return true;
    LogCut("SplitGoodsStacks", StacksCutText());
    return false;
}

}  // namespace

std::string GetGoodsName(int64_t goodsId) {
    std::string name = kUnknown;
    TrapStep("GetGoodsName", kModule, [&] {
        Catalogue c;
        c.Read();
        const std::vector<std::string> f = FindGoods(c, goodsId);
        if (!f.empty()) name = f[1];
    });
    return name;
}

void GetGoodsInfo(int64_t goodsId, std::vector<std::string>& texts) {
    for (std::string& t : texts) t.clear();
    if (texts.size() < 5) return;
    TrapStep("GetGoodsInfo", kModule, [&] {
        Catalogue c;
        c.Read();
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

int64_t getMyNum(int64_t goodsId) {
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

void AddLastGoodsStacks() {
    const size_t n = HeldEntries();
    size_t others = 0;
    for (size_t i = 1; i < n; ++i) others += StackCount(WarehouseGoods[i].GoodsNum);
    if (n == 0 || WarehouseStacks.size() != std::min(others, kStackLimit) + 1) return SplitGoodsStacks();
    AppendStacks(WarehouseGoods[n]);
}

bool HoldNewGoods(int64_t goodsId, int64_t count) {
    const size_t held = HeldEntries();
    if (held >= kHeldGoodsLimit) {
        LogCut("HoldNewGoods", "goods bought beyond " + std::to_string(kHeldGoodsLimit) + " held goods are not kept");
        return false;
    }
    WarehouseGoods.resize(held + 1);
    GoodsInfo g;
    g.GoodsID = goodsId;
    g.GoodsNum = count;
    DescribeHeldGoods(g);
    WarehouseGoods.push_back(std::move(g));
    WarehouseGoodsNum = static_cast<int16_t>(held + 1);
    return true;
}

void SendGoodsListRequest(int64_t userId) {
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
        const int16_t kept = static_cast<int16_t>(std::min<size_t>(static_cast<size_t>(n), kHeldGoodsLimit));
        bool fits = kept == n;
        if (!fits) LogCut("RoomGoodsList", "goods listed beyond " + std::to_string(kHeldGoodsLimit) + " are not kept");
        WarehouseGoodsNum = kept;
        WarehouseGoods.assign(static_cast<size_t>(kept) + 1, GoodsInfo{});
        WarehouseStacks.assign(1, GoodsInfo{});
        for (int16_t i = 1; i <= kept; ++i) {
            GoodsInfo& g = WarehouseGoods[static_cast<size_t>(i)];
            // Each field is its own step: a bad id keeps the count, and the reverse.
            TrapStep("RoomGoodsList", kModule, [&] { g.GoodsID = Field4(fields, 2 * static_cast<size_t>(i) - 1); });
            TrapStep("RoomGoodsList", kModule, [&] { g.GoodsNum = Field4(fields, 2 * static_cast<size_t>(i)); });
            DescribeHeldGoods(g);
            fits = AppendStacks(g) && fits;
        }
        if (fits) cutLogged = false;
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
            TrapStep("RoomShopGoodsList", kModule, [&] { g.GoodsID = Field4(fields, 2 * static_cast<size_t>(i)); });
            TrapStep("RoomShopGoodsList", kModule,
                     [&] { g.Price = num::Val(At(fields, 2 * static_cast<long long>(i) + 1)); });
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

namespace {

// The goods icons as last loaded, and the device they were made for: every
// change of a goods list shows its icons, and loading them decodes every frame.
struct IconCache {
    EnginePicture icons;
    std::weak_ptr<DevicePtr::element_type> device;
    bool loaded = false;
} iconCache;

const bool kIconCacheReset = RegisterStateReset(StateLayer::HallSession, [] { iconCache = IconCache{}; });

}  // namespace

const EnginePicture& GoodsIcons() {
    // Textures belong to their device: another device (or none) loads them again.
    if (!iconCache.loaded || iconCache.device.lock() != objEngineDevice) {
        iconCache.icons = GetPicture(2, 23);
        iconCache.device = objEngineDevice;
        iconCache.loaded = true;
    }
    return iconCache.icons;
}

void LoadGoodsIcon(UI_clsPicture& slot, const EnginePicture& icons, int32_t iconIndex) {
    const int32_t frame = iconIndex - 1;
    if (frame < 0 || frame >= icons.FrameCount || static_cast<size_t>(frame) >= icons.Textures.size()) return;
    slot.LoadFromTexture(icons.Textures[static_cast<size_t>(frame)], static_cast<int32_t>(At(icons.Width, frame)),
                         static_cast<int32_t>(At(icons.Height, frame)));
}
