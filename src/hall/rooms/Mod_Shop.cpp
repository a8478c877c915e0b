// Sections: shared helpers · drawing the pages · shop buttons · reclaim
// buttons · trades · hooks
#include "hall/rooms/Mod_Shop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/mod_RAzozodOz.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_Goods.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_Warehouse.h"
#include "hall/windows/HallHooks.h"
#include "hall/windows/Mod_CreateForm.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "hall/windows/clsInterFace.h"
#include "platform/Clock.h"

namespace {

constexpr const char* kModule = "Mod_Shop";
// Each shop slot k uses buttons 3k+1 to 3k+3 (plus, minus, buy), text box k and label k. Each
// reclaim slot k uses buttons 2k+4 (plus), 2k+5 (minus) and k+17 (sell), text box k and labels
// 2k-1 and 2k.
constexpr int16_t kShopSlots = 9, kReclaimSlots = 6;
constexpr int64_t kTradeInterval = 1000;  // ms between two trades of one button

// ---- shared helpers -----------------------------------------------------------------------------

FormInfo& Shop() { return At(FormTable, FormIndexShop); }
// Callers that may run before the reclaim window exists first build it with Create_RoomReclaim
// when FormIndexReclaim is not positive.
FormInfo& Reclaim() { return At(FormTable, FormIndexReclaim); }

// Every notice of both pages goes through louver 1 of the given window.
void Banner(FormInfo& w, const std::string& message) { At(w.Louvers, 1)->OpenLouver(message, 0, 0); }

// The quantity the player typed or stepped into box k, as a number.
double BoxNumber(FormInfo& w, int16_t k) { return num::Val(At(w.TextBoxs, k)->text()); }

std::string Total(double count, double price) { return num::CStr(count * price); }

// The reclaim window's Tag holds its current page: Tag "3" gives page 3, and any value below 1
// gives page 1.
int16_t ReclaimPage() { return static_cast<int16_t>(std::max(1.0, num::Val(Reclaim().Form->Tag))); }

// Whether the button's last trade lies no more than a second back; the clock
// is kept whole (64-bit) so it never stops comparing.
bool TooSoon(const UI_clsButton& b) {
    // A button that has never traded has no time stamp, so it is never held back.
    if (b.Tag.empty()) return false;
    // Tag holds the millisecond clock value of the button's last sent trade. With the last trade
    // at 5000, a click at 5800 (800 ms later) is too soon, and one at 6001 goes through.
    return platform::Clock::Now() - std::strtoll(b.Tag.c_str(), nullptr, 10) <= kTradeInterval;
}

// Fills one slot of a page with a goods of a shop list.
void FillSlot(UI_clsPicture& slot, GoodsInfo& g, const EnginePicture& icons) {
    // GetGoodsInfo fills five texts: index 1 is the name, 2 the icon number and 4 the tooltip.
    std::vector<std::string> texts(5);
    GetGoodsInfo(g.GoodsID, texts);
    g.GoodsName = texts[1];
    LoadGoodsIcon(slot, icons, num::ValLong(texts[2]));
    slot.Goods_ID = g.GoodsID;
    slot.tooltiptext = texts[4];
    slot.canmove = false;
    slot.Visible = true;
}

// Goods_ID -1 marks the slot as empty.
void ClearSlot(UI_clsPicture& slot) {
    slot.Goods_ID = -1;
    slot.tooltiptext.clear();
    slot.Visible = false;
}

// Shows `to` where `from` stands, as the selected window, and hides `from`.
void SwitchTab(int16_t from, int16_t to, const char* tab) {
    // Moving `to` to `from`'s left and top keeps the page in the same place when the tab changes.
    // Hall button 8's Tag records the open tab ("1" shop, "2" reclaim in the callers here).
    FormInfo& f = At(FormTable, from);
    f.Form->Visible(false);
    At(At(FormTable, FormIndexHall).Buttons, 8)->Tag = tab;
    objInterFace.ControlMove(to, f.Form->Left(), f.Form->Top());
    At(FormTable, to).Form->Visible(true);
    SelectName = "Form" + std::to_string(to);
}

}  // namespace

// ---- drawing the pages --------------------------------------------------------------------------

void ShowRoomShopGoodsList() {
    // TrapStep runs the body and logs a failure under this name and module.
    TrapStep("ShowRoomShopGoodsList", kModule, [] {
        FormInfo& w = Shop();
        // Every slot is hidden first, so a short last page shows nothing left over from the page
        // drawn before.
        for (int16_t k = 1; k <= kShopSlots; ++k) {
            ClearSlot(*At(w.Pictures, k));
            // For slot 1 these are buttons 4 to 6; for slot 9, buttons 28 to 30.
            for (int16_t b = 3 * k + 1; b <= 3 * k + 3; ++b) At(w.Buttons, b)->Visible = false;
            At(w.TextBoxs, k)->Visible = false;
            At(w.Labels, k)->Visible = false;
        }
        if (ShopGoodsNum > 0) {
            const EnginePicture& icons = GoodsIcons();
            // First 1-based ShopGoods index on the page: page 2 gives 9*2-8 = 10.
            const int32_t first = kShopSlots * ShopPage - (kShopSlots - 1);
            // With 20 goods over 3 pages, page 3 runs from 19 to 20 and fills slots 1 and 2. The
            // cap at ShopGoodsNum also covers a page count that is too high.
            const int32_t last = std::min<int32_t>(ShopPage == ShopPageCount ? ShopGoodsNum : first + kShopSlots - 1,
                                                   ShopGoodsNum);
            for (int32_t i = first, k = 1; i <= last; ++i, ++k) {
                GoodsInfo& g = At(ShopGoods, i);
                FillSlot(*At(w.Pictures, k), g, icons);
                for (int32_t b = 3 * k + 1; b <= 3 * k + 3; ++b) At(w.Buttons, b)->Visible = true;
                UI_clsTextBox& box = *At(w.TextBoxs, k);
                box.Visible = true;
                // Each drawn slot starts at quantity 1, so its label shows the price of a single
                // unit.
                box.text("1");
                UI_clsLabel& label = *At(w.Labels, k);
                label.Visible = true;
                label.caption("价格:" + Total(1, g.Price) + "金币");
            }
        }
        // Label 10 shows "page/pages" even when the list is empty.
        At(w.Labels, 10)->caption(std::to_string(ShopPage) + "/" + std::to_string(ShopPageCount));
    });
}

void ShowReclaimGoodsList() {
    TrapStep("ShowReclaimGoodsList", kModule, [] {
        // The reclaim window is built on first use, before Reclaim() reads its table entry.
        if (FormIndexReclaim <= 0) Create_RoomReclaim();
        FormInfo& w = Reclaim();
        const int16_t page = ReclaimPage();
        for (int16_t k = 1; k <= kReclaimSlots; ++k) {
            ClearSlot(*At(w.Pictures, k));
            // Slot 1 uses buttons 6, 7 and 18; slot 6 uses 16, 17 and 23.
            for (int16_t b : {2 * k + 4, 2 * k + 5, k + 17}) At(w.Buttons, b)->Visible = false;
            At(w.TextBoxs, k)->Visible = false;
            At(w.Labels, 2 * k - 1)->Visible = false;
            At(w.Labels, 2 * k)->Visible = false;
        }
        // Unlike the shop page, an empty reclaim list leaves every slot hidden and sets no page
        // label.
        if (ReclaimGoodsNum < 1) return;
        const EnginePicture& icons = GoodsIcons();
        // Page 2 starts at 6*2-5 = 7.
        const int32_t first = kReclaimSlots * page - (kReclaimSlots - 1);
        const int32_t last = std::min<int32_t>(
            page == ReclaimPageCount ? ReclaimGoodsNum : first + kReclaimSlots - 1, ReclaimGoodsNum);
        for (int32_t i = first, k = 1; i <= last; ++i, ++k) {
            GoodsInfo& g = At(ReclaimGoods, i);
            UI_clsPicture& slot = *At(w.Pictures, k);
            FillSlot(slot, g, icons);
            // The picture's text shows how many of the goods the player holds.
            slot.text(std::to_string(getMyNum(g.GoodsID)));
            for (int32_t b : {2 * k + 4, 2 * k + 5, k + 17}) At(w.Buttons, b)->Visible = true;
            UI_clsTextBox& box = *At(w.TextBoxs, k);
            box.Visible = true;
            box.text("1");
            At(w.Labels, 2 * k - 1)->Visible = true;
            UI_clsLabel& total = *At(w.Labels, 2 * k);
            total.Visible = true;
            // Label 2k carries the total for the quantity in box k; label 2k-1 is only shown or
            // hidden.
            total.caption(Total(1, g.Price) + "金币");
        }
    });
}

// ---- shop buttons -------------------------------------------------------------------------------

namespace {

// Steps the quantity up to at most 999, then holds it to what the player's gold buys. With 250
// gold, price 100 and the box at 2, the box first becomes 3; 300 > 250 cuts it back to
// UnitsGoldBuys = 2.
void ShopPlus(FormInfo& w, int16_t k, GoodsInfo& g) {
    const double n = BoxNumber(w, k);
    if (n >= 999) return;
    UI_clsTextBox& box = *At(w.TextBoxs, k);
    box.text(num::CStr(n + 1));
    // With an empty list the box still steps, but the price label is left as it was.
    if (ShopGoodsNum < 1) return;
    if ((n + 1) * g.Price > myinfo.Gold) {
        // A price that rounds to 0 would divide by zero: the box stays as it is.
        if (const std::optional<double> most = UnitsGoldBuys(myinfo.Gold, g.Price)) {
            box.text(num::CStr(*most));
            if (*most == 0) Banner(w, "您的金币不足以购买1个该道具！");
        }
    }
    At(w.Labels, k)->caption("价格:" + Total(BoxNumber(w, k), g.Price) + "金币");
}

// The time stamp is set only after a request is sent, so refused clicks start no wait.
void ShopBuy(FormInfo& w, int16_t k, UI_clsButton& button, GoodsInfo& g) {
    if (TooSoon(button)) {
        Banner(w, "操作太频繁！！");
        return;
    }
    const double n = BoxNumber(w, k);
    if (n <= 0 || ShopGoodsNum < 1) return;
    if (n * g.Price > myinfo.Gold) {
        Banner(w, "金币不够！！");
        return;
    }
    SendTradeGoods(g.GoodsID, num::CField4(n), "1");
    button.Tag = std::to_string(platform::Clock::Now());
}

}  // namespace

// Rounds half to even and divides whole numbers. Gold 250.4 and price 99.6 become 250 and 100,
// giving 2. A price of 0.4 or 0.5 rounds to 0 and gives nothing.
std::optional<double> UnitsGoldBuys(double gold, double price) {
    const double unit = num::RoundHalfEven(price), whole = num::RoundHalfEven(gold);
    if (unit == 0) return std::nullopt;
    // 2^63: below it in magnitude, both values convert to int64 without overflow.
    constexpr double k2To63 = 9223372036854775808.0;
    if (std::fabs(unit) < k2To63 && std::fabs(whole) < k2To63)
        return static_cast<double>(static_cast<int64_t>(whole) / static_cast<int64_t>(unit));
    return std::trunc(whole / unit);
}

// Index 1 closes the window, 3 switches to reclaim, and 31 and 32 step the page. Indexes 4 to 30
// are the slot buttons.
void RoomShop_ButtonClick(int16_t index) {
    TrapStep("RoomShop_ButtonClick", kModule, [&] {
        FormInfo& w = Shop();
        if (index == 1) {
            w.Form->Visible(false);
        } else if (index == 3) {
            if (FormIndexReclaim <= 0) Create_RoomReclaim();
            SwitchTab(FormIndexShop, FormIndexReclaim, "2");
        } else if (index == 31) {
            if (ShopPage >= 2) {
                --ShopPage;
                ShowRoomShopGoodsList();
            }
        } else if (index == 32) {
            if (ShopPage < ShopPageCount) {
                ++ShopPage;
                ShowRoomShopGoodsList();
            }
        } else if (index >= 4 && index <= 30) {
            // Slot number: index 4 gives (4-1)/3 = 1, and index 30 gives 29/3 = 9.
            const int16_t k = static_cast<int16_t>((index - 1) / 3);
            // Page 2, slot 1 gives ShopGoods index 10, the same first index that
            // ShowRoomShopGoodsList draws.
            const int32_t i = kShopSlots * (ShopPage - 1) + k;
            // Remainder 0 is plus (4, 7, …), 1 is minus (5, 8, …) and 2 is buy (6, 9, …).
            switch ((index - 1) % 3) {
                case 0: ShopPlus(w, k, At(ShopGoods, i)); break;
                case 1: {
                    const double n = BoxNumber(w, k);
                    // Minus stops at 0; a box already at 0 or below is left alone.
                    if (n <= 0) break;
                    At(w.TextBoxs, k)->text(num::CStr(n - 1));
                    if (ShopGoodsNum > 0)
                        At(w.Labels, k)->caption("价格:" + Total(n - 1, At(ShopGoods, i).Price) + "金币");
                    break;
                }
                default: ShopBuy(w, k, *At(w.Buttons, index), At(ShopGoods, i)); break;
            }
        }
    });
}

// ---- reclaim buttons ----------------------------------------------------------------------------

void RoomReclaim_ButtonClick(int16_t index) {
    // Index 1 closes the window, 2 switches to the shop, and 4 and 5 step the page stored in the
    // window's Tag. Indexes 6 to 23 are the slot buttons.
    TrapStep("RoomReclaim_ButtonClick", kModule, [&] {
        FormInfo& w = Reclaim();
        const int16_t page = ReclaimPage();
        if (index == 1) {
            w.Form->Visible(false);
        } else if (index == 2) {
            SwitchTab(FormIndexReclaim, FormIndexShop, "1");
        } else if (index == 4) {
            if (page > 1) {
                w.Form->Tag = std::to_string(page - 1);
                ShowReclaimGoodsList();
            }
        } else if (index == 5) {
            if (page < ReclaimPageCount) {
                w.Form->Tag = std::to_string(page + 1);
                ShowReclaimGoodsList();
            }
        } else if (index >= 6 && index <= 23) {
            const bool sell = index >= 18;
            // Sell buttons 18 to 23 map to slots 1 to 6. Plus and minus map by (index-4)/2: 6 and
            // 7 give slot 1, and 16 and 17 give slot 6.
            const int16_t k = static_cast<int16_t>(sell ? index - 17 : (index - 4) / 2);
            // Page 2, slot 1 gives ReclaimGoods index 7, matching what ShowReclaimGoodsList drew
            // there.
            GoodsInfo& g = At(ReclaimGoods, kReclaimSlots * (page - 1) + k);
            const double n = BoxNumber(w, k);
            const int64_t held = getMyNum(g.GoodsID);
            UI_clsTextBox& box = *At(w.TextBoxs, k);
            if (sell) {
                UI_clsButton& button = *At(w.Buttons, index);
                if (TooSoon(button)) {
                    Banner(w, "操作太频繁!！");
                    return;
                }
                if (n <= 0 || ReclaimGoodsNum < 1) return;
                // The player cannot sell more than they hold, as getMyNum reports it.
                if (n > held) {
                    Banner(w, "您没有该物品！");
                    return;
                }
                // The quantity is a 4-byte field: a larger one is logged, not sent.
                SendTradeGoods(g.GoodsID, num::CField4(n), "2");
                button.Tag = std::to_string(platform::Clock::Now());
            } else if (index % 2 == 0) {
                // Plus stops at the held count, so the box never asks to sell more than is held.
                if (n >= held) return;
                box.text(num::CStr(n + 1));
                if (ReclaimGoodsNum > 0) At(w.Labels, 2 * k)->caption(Total(n + 1, g.Price) + "金币");
            } else {
                if (n <= 0) return;
                box.text(num::CStr(n - 1));
                // At 0 the label keeps the last total.
                if (ReclaimGoodsNum > 0 && num::RoundHalfEven(n - 1) != 0)
                    At(w.Labels, 2 * k)->caption(Total(n - 1, g.Price) + "金币");
            }
        }
    });
}

// ---- trades -------------------------------------------------------------------------------------

void SendTradeGoods(int64_t goodsId, int64_t quantity, const std::string& kind) {
    // The body is kind, id and quantity separated by NUL bytes: buying 3 of goods 42 sends "1",
    // NUL, "42", NUL, "3".
    TrapStep("SendTradeGoods", kModule, [&] {
        const std::string nul(1, '\0');
        SendHallMessage(10, 5, kind + nul + std::to_string(goodsId) + nul + std::to_string(quantity));
    });
}

// Fields: kind, goods id, quantity and result. Result "0" is success. A failed buy shows a banner
// only for results "1" and "2"; any failed sell shows one banner.
void BugRoomShopGoods(std::vector<std::string>& fields) {
    TrapStep("BugRoomShopGoods", kModule, [&] {
        // Each field and each change is its own step: a failing one is logged
        // and the rest of the reply still takes effect, its banner too.
        const auto step = [](FunctionRef<void()> f) { TrapStep("BugRoomShopGoods", kModule, f); };
        std::string kind, result;
        int64_t id = 0, quantity = 0;
        step([&] { kind = At(fields, 0); });
        // 4-byte fields, kept whole; counts add up in 64 bits.
        step([&] { id = num::CField4(num::Val(At(fields, 1))); });
        step([&] { quantity = num::CField4(num::Val(At(fields, 2))); });
        step([&] { result = At(fields, 3); });
        const bool buy = kind == "1";
        // A kind other than "1" or "2" changes nothing and shows nothing.
        if (!buy && kind != "2") return;
        if (result != "0") {
            if (buy && result == "1") Banner(Shop(), "金币不足");
            else if (buy && result == "2") Banner(Shop(), "服务器繁忙");
            else if (!buy) Banner(Reclaim(), "卖出失败。。。");
            return;
        }
        // WarehouseGoods is searched from index 1 up to HeldEntries() for the first entry with the
        // traded id.
        const size_t held = HeldEntries();
        GoodsInfo* entry = nullptr;
        for (size_t i = 1; i <= held && !entry; ++i)
            if (WarehouseGoods[i].GoodsID == id) entry = &WarehouseGoods[i];
        bool added = false;
        // A buy adds to a held entry or asks HoldNewGoods to keep a new one. A sell subtracts but
        // never goes below 0. A sell of an unheld goods changes nothing.
        step([&] {
            if (buy && entry) entry->GoodsNum += quantity;
            else if (buy) added = HoldNewGoods(id, quantity);
            else if (entry) entry->GoodsNum = std::max<int64_t>(0, entry->GoodsNum - quantity);
        });
        // A new goods adds its stacks behind the others; a changed count cuts
        // them all again; a goods not held or not kept changes none.
        step([&] {
            if (added) AddLastGoodsStacks();
            else if (entry) SplitGoodsStacks();
        });
        // This call is outside any inner step, so a failure here is caught by the outer TrapStep
        // and the success banner is not shown.
        ShowRoomGoodsList(1);
        step([&] {
            const std::string name = GetGoodsName(id);
            if (buy) Banner(Shop(), "购买" + name + "成功");
            else Banner(Reclaim(), "卖出" + name + "成功");
        });
    });
}

// ---- hooks --------------------------------------------------------------------------------------

void InstallGoodsHooks() {
    HallHooks.getMyNum = getMyNum;
    HallHooks.SendGoodsListRequest = SendGoodsListRequest;
    HallHooks.SendSynthesize = SendSynthesize;
    // The lambda reads SynthesizeTable each time the hook is called, not once at install.
    HallHooks.SynthesizeRecipes = [] { return SynthesizeTable; };
    HallHooks.RoomProp_ButtonClick = RoomProp_ButtonClick;
    HallHooks.RoomShop_ButtonClick = RoomShop_ButtonClick;
    HallHooks.RoomReclaim_ButtonClick = RoomReclaim_ButtonClick;
}
