// The decoration pictures the layout names: 2/40 and 2/41 the hall's two
// panels, 2/42 the hint under the game icons, 2/43 the lottery's background,
// 2/44 the ring round a won prize, 2/45 the lottery's highlight frame, 2/46 an
// empty game-icon slot, and the backgrounds of the warehouse (2/47), the shop
// (2/48) and the reclaim page (2/49). Positions inside them follow the
// controls of data/UI/Lumvex.src.xml that lie over them.
#include <string>

#include "Canvas.h"
#include "Families.h"

namespace datagen {

namespace {

constexpr Rgba kPanel{10, 20, 42, 176}, kRim{120, 150, 200, 150}, kGold{236, 190, 80}, kText{255, 236, 180};

void Panel(Canvas& cv, Rgba fill = kPanel) {
    RoundRect(cv, 0, 0, cv.w, cv.h, 10, kRim);
    RoundRect(cv, 1, 1, cv.w - 1, cv.h - 1, 9, fill);
}

// Left of the hall: the player card (the head at 16, 16), then the wealth
// ranking whose list starts 204 pixels down.
Canvas HallLeft() {
    Canvas cv(248, 676);
    Panel(cv);
    Ring(cv, 48, 48, 33, 2, kGold);
    FillRect(cv, 12, 146, 236, 147, kRim);
    RoundRect(cv, 8, 160, 240, 196, 6, {40, 70, 120, 200});
    Text(cv, "财富排行", 16, 124, 178, kText);
    return cv;
}

// Right of the hall: the notice band (the banner runs at 66..416, 74..104)
// and the twelve icon tiles (icons at 28 + 120c, 128 + 180r).
Canvas HallMain() {
    Canvas cv(752, 556);
    Panel(cv);
    RoundRect(cv, 8, 70, 744, 108, 6, {4, 10, 24, 200});
    RoundRect(cv, 12, 74, 60, 104, 5, {230, 130, 40});
    Text(cv, "公告", 14, 36, 89, {255, 255, 255});
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c) {
            const double x = 18 + c * 120, y = 120 + r * 180;
            RoundRect(cv, x, y, x + 96, y + 114, 8, {255, 255, 255, 22});
        }
    return cv;
}

Canvas Hint() {
    Canvas cv(220, 40);
    RoundRect(cv, 0, 0, 220, 40, 10, {120, 90, 30});
    RoundRect(cv, 1, 1, 219, 39, 9, {255, 244, 206});
    Text(cv, "点击游戏图标进入房间", 14, 110, 20, {90, 60, 20});
    return cv;
}

// A pop-up page: gold rim, its colour, its title centred at the top.
Canvas Sheet(int w, int h, Rgba fill, const std::string& title) {
    Canvas cv(w, h);
    RoundRect(cv, 0, 0, w, h, 12, {10, 20, 40});
    RoundRect(cv, 1, 1, w - 1, h - 1, 11, kGold);
    RoundRect(cv, 3, 3, w - 3, h - 3, 9, fill);
    Text(cv, title, 20, w / 2.0, 22, kText);
    return cv;
}

constexpr Rgba kNavy{18, 34, 64, 245};

// A goods slot's frame round a 40 x 40 icon at x, y.
void Slot(Canvas& cv, double x, double y) {
    RoundRect(cv, x - 4, y - 4, x + 44, y + 44, 6, {160, 190, 230, 120});
    RoundRect(cv, x - 3, y - 3, x + 43, y + 43, 5, {6, 14, 30, 230});
}

// Goods pages: a cell per slot with the icon's frame at its top-left (icons
// at cell + 8, 8). The shop's cells are 196 x 104 on a 204 x 112 grid from
// 20, 76, the reclaim page's 196 x 160 on 204 x 170.
Canvas GoodsPage(const std::string& title, int rows, int pitchY, int cellH) {
    Canvas cv = Sheet(640, 464, kNavy, title);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 3; ++c) {
            const double x = 20 + c * 204, y = 76 + r * pitchY;
            RoundRect(cv, x, y, x + 196, y + cellH, 8, {255, 255, 255, 20});
            Slot(cv, x + 8, y + 8);
        }
    return cv;
}

// The warehouse: twelve slots (icons at 40 + 76c, 52 + 72r).
Canvas Warehouse() {
    Canvas cv = Sheet(360, 320, kNavy, "我的仓库");
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) Slot(cv, 40 + c * 76, 52 + r * 72);
    Text(cv, "右击碎片可合成", 12, 72, 288, {170, 190, 220});
    return cv;
}

// The lottery page: title, the eight slot frames (slots at 86 + 92x,
// 64 + 92y), the prize box at 178, 156 and the captions of the two counts.
Canvas Lottery() {
    Canvas cv = Sheet(420, 380, {70, 22, 40, 245}, "幸运抽奖");
    for (int gy = 0; gy < 3; ++gy)
        for (int gx = 0; gx < 3; ++gx) {
            const double x = 86 + gx * 92, y = 64 + gy * 92;
            if (gx == 1 && gy == 1) {
                RoundRect(cv, x - 8, y - 8, x + 48, y + 48, 8, kGold);
                RoundRect(cv, x - 6, y - 6, x + 46, y + 46, 6, {40, 10, 20});
            } else {
                RoundRect(cv, x - 4, y - 4, x + 44, y + 44, 6, {255, 210, 160, 120});
                RoundRect(cv, x - 3, y - 3, x + 43, y + 43, 5, {30, 8, 16, 220});
            }
        }
    Text(cv, "累计次数", 14, 58, 340, kText);
    Text(cv, "剩余次数", 14, 182, 340, kText);
    return cv;
}

Canvas WinRing() {
    Canvas cv(80, 80);
    Ring(cv, 40, 40, 34, 6, {255, 220, 90, 150});
    Ring(cv, 40, 40, 34, 2, {255, 250, 210});
    return cv;
}

// The highlight frame, drawn 33 pixels left of and 31 above a 40 x 40 slot.
Canvas Highlight() {
    Canvas cv(106, 102);
    Frame(cv, 26, 24, 80, 78, {255, 230, 120, 90}, 3);
    Frame(cv, 29, 27, 77, 75, {255, 226, 90}, 3);
    return cv;
}

Canvas IconSlot() {
    Canvas cv(76, 80);
    RoundRect(cv, 0, 0, 76, 80, 10, {255, 255, 255, 30});
    return cv;
}

}  // namespace

bool Decorations(const std::filesystem::path& data) {
    bool ok = WritePicture(data, 2, 40, HallLeft());
    ok = WritePicture(data, 2, 41, HallMain()) && ok;
    ok = WritePicture(data, 2, 42, Hint()) && ok;
    ok = WritePicture(data, 2, 43, Lottery()) && ok;
    ok = WritePicture(data, 2, 44, WinRing()) && ok;
    ok = WritePicture(data, 2, 45, Highlight()) && ok;
    ok = WritePicture(data, 2, 46, IconSlot()) && ok;
    ok = WritePicture(data, 2, 47, Warehouse()) && ok;
    ok = WritePicture(data, 2, 48, GoodsPage("道具商城", 3, 112, 104)) && ok;
    return WritePicture(data, 2, 49, GoodsPage("道具回收", 2, 170, 160)) && ok;
}

}  // namespace datagen
