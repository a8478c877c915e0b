#include "hall/rooms/Mod_Goods.h"

#include <algorithm>
#include <filesystem>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "base/clsIniFile.h"
#include "base/mod_RAzozodOz.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_Shop.h"
#include "hall/rooms/Mod_Warehouse.h"
#include "ui/controls/UI_clsPicture.h"

namespace {

constexpr const char* kModule = "Mod_Goods";
constexpr const char* kUnknown = "未知";
constexpr const char* kWhitePrefix = "</c:255,255,255,255>";

std::string ItemsFile() { return strIniDir + "items.ini"; }

bool ItemsFileExists() {
    std::error_code ec;
    return std::filesystem::exists(ItemsFile(), ec);
}

// The fields of the first catalogue entry for the id; empty when not found.
std::vector<std::string> FindGoods(int32_t goodsId) {
    if (!ItemsFileExists()) return {};
    objIni.INIFileName(ItemsFile());
    const int16_t n = num::CInt(num::Val(objIni.GetIniKey("道具", "num")));
    for (int32_t k = 1; k <= n; ++k) {
        const std::string value = objIni.GetIniKey("道具", std::to_string(k));
        if (value.empty()) return {};
        std::vector<std::string> fields = text::Split(value, "|");
        if (num::Val(fields[0]) != goodsId) continue;
        if (fields.size() < 6) return {};
        return fields;
    }
    return {};
}

// The colour prefix of a quality key.
std::string QualityPrefix(const std::string& key) {
    objIni.INIFileName(ItemsFile());
    const std::string value = objIni.GetIniKey("品质", key);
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
        const std::vector<std::string> f = FindGoods(goodsId);
        if (!f.empty()) name = f[1];
    });
    return name;
}

void GetGoodsInfo(int32_t goodsId, std::vector<std::string>& texts) {
    for (std::string& t : texts) t.clear();
    if (texts.size() < 5) return;
    TrapStep("GetGoodsInfo", kModule, [&] {
        const std::vector<std::string> f = FindGoods(goodsId);
        if (f.empty()) return;
        for (size_t i = 0; i < 4; ++i) texts[i] = f[i];
        const std::string description = text::Join(std::vector<std::string>(f.begin() + 5, f.end()), "|");
        texts[4] = QualityPrefix(f[3]) + "<s:10>" + f[1] + "</s></c>" + description;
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
