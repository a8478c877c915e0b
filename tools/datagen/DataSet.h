// The contents of the data set that several families share: the goods (their
// icons are frames of picture 2/23, their entries items.ini), the games and
// rooms (icons and room_info.xml), the recipes and the lottery prizes.
#pragma once

#include <string>
#include <vector>

#include "Canvas.h"

namespace datagen {

enum class GoodsShape { Coins, Horn, Card, Flower, Egg, Shard, Gem, Key, Chest, Potion };

struct GoodsEntry {
    int id;
    const char* name;
    int quality;  // key of the quality section
    GoodsShape shape;
    Rgba colour;
    const char* glyph;  // drawn on cards and potions; "" for none
    const char* description;
};

// Icon number n (1-based) is frame n - 1 of picture 2/23 and belongs to
// Goods()[n - 1].
const std::vector<GoodsEntry>& Goods();
int IconNumber(int goodsId);  // 0 when the id is not a goods

struct Quality {
    int key;
    const char* name;
    Rgba colour;
};
const std::vector<Quality>& Qualities();

// A game: its folder and executable name under games/, its launcher id and
// the picture (kind 2) of its rooms' icons.
struct Game {
    const char* exe;
    int gid;
    int pic;
    const char* glyph;
    Rgba colour;
};
const std::vector<Game>& Games();

// A catalogue entry: a category (pid 0, no game) or a room of a game.
struct RoomEntry {
    int id;
    int rid;
    const char* name;
    int pid;
    int order;
    const char* description;
    int mins;
    const char* exe;  // "" for a category
};
const std::vector<RoomEntry>& Rooms();
const Game* FindGame(const std::string& exe);

// A synthesis recipe with one material.
struct Recipe {
    int id;
    int product, productCount;
    int material, materialCount;
};
const std::vector<Recipe>& Recipes();

// The goods ids of the lottery's eight slots, in slot order (the demo
// server's lottery state lists the same ids).
const std::vector<int>& PrizeGoods();

}  // namespace datagen
