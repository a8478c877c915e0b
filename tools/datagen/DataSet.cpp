/*
 * Holds the shared tables of goods, qualities, games, rooms, recipes and lottery prizes. Each
 * table is a function-local static vector, built on its first call and returned by const
 * reference, so every caller reads the same storage for the whole run. Position carries meaning: a
 * goods entry's index plus one is its icon number, and PrizeGoods lists the lottery slots in
 * order. Rooms name their game by its exe string, which FindGame resolves against Games();
 * categories carry an empty exe and resolve to no game.
 */
#include "DataSet.h"

namespace datagen {

namespace {
// These colours are visible only in this file, and each leaves alpha at Rgba's default of 255.
constexpr Rgba kGold{236, 190, 64}, kSilver{200, 206, 216}, kCopper{196, 120, 70}, kRed{220, 50, 60},
    kBlue{60, 120, 230}, kGreen{50, 180, 90}, kPurple{160, 80, 210}, kYellow{240, 210, 60}, kPink{240, 120, 170},
    kWhite{245, 245, 240}, kTeal{40, 170, 180}, kOrange{240, 140, 40};
}  // namespace

const std::vector<GoodsEntry>& Goods() {
    // Ids run 101 to 130 in table order. IconNumber and GoodsIcons both go by position, so
    // inserting or reordering entries shifts the icon number of every later goods: 113 sits at
    // index 12 and so is icon 13. Quality values are keys of Qualities().
    static const std::vector<GoodsEntry> goods = {
        {101, "金币袋(小)", 1, GoodsShape::Coins, kGold, "", "<n>打开后获得1000金币。"},
        {102, "金币袋(中)", 2, GoodsShape::Coins, kGold, "", "<n>打开后获得5000金币。"},
        {103, "金币袋(大)", 3, GoodsShape::Coins, kGold, "", "<n>打开后获得20000金币。"},
        {104, "小喇叭", 1, GoodsShape::Horn, kCopper, "", "<n>在所在房间发送一条广播。"},
        {105, "大喇叭", 3, GoodsShape::Horn, kGold, "", "<n>向全大厅发送一条广播。"},
        {106, "改名卡", 2, GoodsShape::Card, kTeal, "名", "<n>修改一次昵称。"},
        {107, "双倍积分卡", 2, GoodsShape::Card, kOrange, "双", "<n>一小时内对局积分加倍。"},
        {108, "护身符", 3, GoodsShape::Card, kRed, "护", "<n>一小时内输局不扣积分。"},
        {109, "踢人卡", 2, GoodsShape::Card, kPurple, "踢", "<n>将一名玩家请出房间。"},
        {110, "防踢卡", 2, GoodsShape::Card, kBlue, "防", "<n>一天内不会被请出房间。"},
        {111, "鲜花", 1, GoodsShape::Flower, kPink, "", "<n>送给喜欢的玩家，增加魅力。"},
        {112, "鸡蛋", 1, GoodsShape::Egg, kWhite, "", "<n>扔向对手，减少魅力。"},
        {113, "红宝石碎片", 1, GoodsShape::Shard, kRed, "", "<n>集齐5个可合成红宝石。<n>在仓库中右击合成。"},
        {114, "蓝宝石碎片", 1, GoodsShape::Shard, kBlue, "", "<n>集齐5个可合成蓝宝石。<n>在仓库中右击合成。"},
        {115, "绿宝石碎片", 1, GoodsShape::Shard, kGreen, "", "<n>集齐5个可合成绿宝石。<n>在仓库中右击合成。"},
        {116, "紫水晶碎片", 1, GoodsShape::Shard, kPurple, "", "<n>集齐5个可合成紫水晶。<n>在仓库中右击合成。"},
        {117, "黄玉碎片", 1, GoodsShape::Shard, kYellow, "", "<n>集齐5个可合成黄玉。<n>在仓库中右击合成。"},
        {118, "红宝石", 3, GoodsShape::Gem, kRed, "", "<n>珍贵的宝石，可在商城回收。"},
        {119, "蓝宝石", 3, GoodsShape::Gem, kBlue, "", "<n>珍贵的宝石，可在商城回收。"},
        {120, "绿宝石", 3, GoodsShape::Gem, kGreen, "", "<n>珍贵的宝石，可在商城回收。"},
        {121, "紫水晶", 4, GoodsShape::Gem, kPurple, "", "<n>稀有的宝石，可在商城回收。"},
        {122, "黄玉", 4, GoodsShape::Gem, kYellow, "", "<n>稀有的宝石，可在商城回收。"},
        {123, "铜钥匙", 1, GoodsShape::Key, kCopper, "", "<n>打开铜宝箱。<n>3把可合成银钥匙。"},
        {124, "银钥匙", 2, GoodsShape::Key, kSilver, "", "<n>打开银宝箱。<n>3把可合成金钥匙。"},
        {125, "金钥匙", 3, GoodsShape::Key, kGold, "", "<n>打开金宝箱。"},
        {126, "铜宝箱", 1, GoodsShape::Chest, kCopper, "", "<n>用铜钥匙打开，内有随机道具。"},
        {127, "银宝箱", 2, GoodsShape::Chest, kSilver, "", "<n>用银钥匙打开，内有随机道具。"},
        {128, "金宝箱", 4, GoodsShape::Chest, kGold, "", "<n>用金钥匙打开，内有珍贵道具。"},
        {129, "经验药水", 2, GoodsShape::Potion, kGreen, "经", "<n>一小时内对局经验加倍。"},
        {130, "幸运药水", 5, GoodsShape::Potion, kPurple, "运", "<n>一小时内抽奖运气更佳。"},
    };
    return goods;
}

// A linear scan in which the first entry with a matching id wins. For example, 125 at index 24
// gives 25, and an id missing from the table gives 0.
int IconNumber(int goodsId) {
    const auto& goods = Goods();
    for (size_t i = 0; i < goods.size(); ++i)
        if (goods[i].id == goodsId) return static_cast<int>(i) + 1;
    return 0;
}

const std::vector<Quality>& Qualities() {
    // Keys run 1 to 5, and the colours feed both the icon frames and the colour tags of items.ini.
    static const std::vector<Quality> qualities = {
        {1, "普通", {255, 255, 255}}, {2, "优秀", {80, 220, 100}}, {3, "精良", {80, 150, 255}},
        {4, "稀有", {190, 100, 255}}, {5, "传说", {255, 160, 40}},
    };
    return qualities;
}

const std::vector<Game>& Games() {
    // Each exe must equal, character for character, the exe of the rooms that use it, because
    // FindGame compares whole strings.
    static const std::vector<Game> games = {
        {"demo", 25, 101, "演", {60, 130, 220}},      {"xiangqi", 31, 102, "象", {200, 60, 50}},
        {"weiqi", 32, 103, "围", {70, 70, 80}},       {"wuziqi", 33, 104, "五", {40, 150, 120}},
        {"junqi", 34, 105, "军", {90, 120, 50}},      {"doudizhu", 41, 106, "斗", {230, 120, 30}},
        {"shengji", 42, 107, "升", {170, 60, 150}},   {"majiang", 43, 108, "麻", {30, 140, 90}},
        {"paodekuai", 44, 109, "跑", {210, 170, 40}}, {"buyu", 51, 110, "鱼", {30, 150, 210}},
        {"lianliankan", 52, 111, "连", {230, 90, 140}},
    };
    return games;
}

// Returns a pointer into the static table, which stays valid for the rest of the program; an empty
// or unknown exe gives nullptr.
const Game* FindGame(const std::string& exe) {
    for (const Game& g : Games())
        if (exe == g.exe) return &g;
    return nullptr;
}

// Room 88 with game 25 is the room of the demo server's game-link script.
const std::vector<RoomEntry>& Rooms() {
    // Rooms point at their category through pid, which holds 1 to 4, the ids of the first four
    // entries, and they are ordered within it by order. The demo game appears twice, as rooms 11
    // and 25 with rids 88 and 89.
    static const std::vector<RoomEntry> rooms = {
        {1, 0, "热门游戏", 0, 1, "大家都在玩的游戏", 0, ""},
        {2, 0, "棋类游戏", 0, 2, "象棋、围棋、五子棋、军棋", 0, ""},
        {3, 0, "牌类游戏", 0, 3, "斗地主、升级、麻将、跑得快", 0, ""},
        {4, 0, "休闲游戏", 0, 4, "捕鱼、连连看", 0, ""},
        {11, 88, "演示游戏", 1, 1, "演示用的小游戏，随时可进", 0, "demo"},
        {12, 601, "斗地主新手场", 1, 2, "新手场，不限金币", 0, "doudizhu"},
        {13, 701, "捕鱼达人", 1, 3, "捕鱼，需要1000金币", 1000, "buyu"},
        {14, 201, "中国象棋", 1, 4, "中国象棋，不限金币", 0, "xiangqi"},
        {21, 202, "中国象棋", 2, 1, "中国象棋，不限金币", 0, "xiangqi"},
        {22, 301, "围棋", 2, 2, "十九路围棋", 0, "weiqi"},
        {23, 401, "五子棋", 2, 3, "五子连珠", 0, "wuziqi"},
        {24, 501, "四国军棋", 2, 4, "四人军棋", 0, "junqi"},
        {25, 89, "演示游戏", 2, 5, "演示用的小游戏，随时可进", 0, "demo"},
        {31, 602, "斗地主新手场", 3, 1, "新手场，不限金币", 0, "doudizhu"},
        {32, 603, "斗地主高手场", 3, 2, "高手场，需要10000金币", 10000, "doudizhu"},
        {33, 611, "升级", 3, 3, "四人升级", 0, "shengji"},
        {34, 621, "麻将", 3, 4, "四人麻将", 0, "majiang"},
        {35, 631, "跑得快", 3, 5, "三人跑得快", 500, "paodekuai"},
        {41, 702, "捕鱼达人", 4, 1, "捕鱼，需要1000金币", 1000, "buyu"},
        {42, 711, "连连看", 4, 2, "休闲连连看", 0, "lianliankan"},
    };
    return rooms;
}

const std::vector<Recipe>& Recipes() {
    // Each row reads id, product, product count, material, material count. Recipe 1 turns 5 of
    // goods 113 into 1 of 118, recipe 6 turns 3 of 123 into 1 of 124, and recipe 8 turns 2 of 104
    // into 1 of 105.
    static const std::vector<Recipe> recipes = {
        {1, 118, 1, 113, 5}, {2, 119, 1, 114, 5}, {3, 120, 1, 115, 5}, {4, 121, 1, 116, 5},
        {5, 122, 1, 117, 5}, {6, 124, 1, 123, 3}, {7, 125, 1, 124, 3}, {8, 105, 1, 104, 2},
    };
    return recipes;
}

const std::vector<int>& PrizeGoods() {
    // All eight ids are goods in the table, so IconNumber gives each a nonzero icon: 101 to 108
    // give 1 to 8.
    static const std::vector<int> prizes = {101, 102, 103, 104, 105, 106, 107, 108};
    return prizes;
}

}  // namespace datagen
