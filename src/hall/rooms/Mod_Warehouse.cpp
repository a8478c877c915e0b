/*
 * Fills the warehouse window's twelve picture slots from WarehouseStacks one page at a time, reads
 * the synthesis recipes from an XML document into SynthesizeTable, sends a synthesis request, and
 * shows the server's result as a banner. The current page number lives in the form's Tag and the
 * page count in button 2's Tag; ShowRoomGoodsList writes both, and RoomProp_ButtonClick reads them
 * back to decide whether paging is allowed. WarehouseStacks and SynthesizeTable are read from
 * index 1, so element 0 is never shown or filled. Each piece of work runs inside TrapStep under
 * this module's name.
 */
#include "hall/rooms/Mod_Warehouse.h"

#include <filesystem>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/clsOperXML.h"
#include "base/mod_RAzozodOz.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/rooms/Mod_Goods.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_Shop.h"
#include "hall/windows/Mod_Form.h"

namespace {

constexpr const char* kModule = "Mod_Warehouse";
constexpr int16_t kSlots = 12;

FormInfo& Warehouse() { return At(FormTable, FormIndexWarehouse); }

void Banner(const std::string& message) { At(Warehouse().Louvers, 1)->OpenLouver(message, 0, 0); }

}  // namespace

void ShowRoomGoodsList(int16_t page) {
    TrapStep("ShowRoomGoodsList", kModule, [&] {
        FormInfo& w = Warehouse();
        // Every slot is emptied first, so slots past the last stack stay hidden.
        for (int16_t i = 1; i <= kSlots; ++i) {
            UI_clsPicture& slot = *At(w.Pictures, i);
            slot.Goods_ID = -1;
            slot.tooltiptext.clear();
            slot.Visible = false;
        }
        // Stacks sit at indices 1..last, so last is also the number of stacks; it is -1 when the
        // list is empty.
        const int32_t last = static_cast<int32_t>(WarehouseStacks.size()) - 1;
        int32_t p = page;
        // Page p starts at stack 12p-11: page 1 at 1, page 2 at 13. If that is past the end, p
        // steps down. With 15 entries (last 14), a request for page 3 gives first 25, then page 2
        // gives first 13, so slots 1 and 2 show stacks 13 and 14.
        int32_t first = kSlots * p - (kSlots - 1);
        while (first > last && p > 1) {
            --p;
            first = kSlots * p - (kSlots - 1);
        }
        w.Form->Tag = std::to_string(p);
        if (first <= last) {
            const EnginePicture& icons = GoodsIcons();
            for (int32_t s = first, i = 1; s <= last && i <= kSlots; ++s, ++i) {
                const GoodsInfo& g = WarehouseStacks[static_cast<size_t>(s)];
                UI_clsPicture& slot = *At(w.Pictures, i);
                LoadGoodsIcon(slot, icons, g.IconIndex);
                slot.Goods_ID = g.GoodsID;
                slot.tooltiptext = g.TipText;
                slot.canmove = false;
                slot.Visible = true;
                slot.text(std::to_string(g.GoodsNum));
                slot.fontSize(8);
            }
        }
        // The page count rounds up: 14 stacks give 14/12 = 1 with a remainder, so 2 pages. With no
        // stacks the count is 0 and the label reads "1/0".
        const int32_t stacks = last < 0 ? 0 : last;
        UI_clsButton& back = *At(w.Buttons, 2);
        back.Tag = std::to_string(stacks / kSlots + (stacks % kSlots != 0 ? 1 : 0));
        At(w.Labels, 1)->caption(w.Form->Tag + "/" + back.Tag);
    });
    // The reclaim list is drawn in its own step, so a failure while drawing the warehouse does not
    // keep it from being drawn.
    TrapStep("ShowRoomGoodsList", kModule, [] { ShowReclaimGoodsList(); });
}

void RoomProp_ButtonClick(int16_t index) {
    TrapStep("RoomProp_ButtonClick", kModule, [&] {
        FormInfo& w = Warehouse();
        // The page shown is parsed back from the Tag that ShowRoomGoodsList wrote.
        const double page = num::Val(w.Form->Tag);
        switch (index) {
            case 1: w.Form->Visible(false); break;
            case 2:
                if (page > 1) ShowRoomGoodsList(num::CInt(page - 1));
                break;
            case 3:
                // Button 2's Tag holds the page count, so "next" only moves while a later page
                // exists.
                if (num::Val(At(w.Buttons, 2)->Tag) > page) ShowRoomGoodsList(num::CInt(page + 1));
                break;
            default: break;
        }
    });
}

bool ReadSynthesizeRecipes(const clsOperXML& xml) {
    const XmlNode tinfo = xml.GetNode_byName("tinfo");
    if (!tinfo) return false;
    const int16_t n = num::CInt(num::Val(xml.GetNodeValue_byNode(tinfo, "n")));
    // Entry 0 is a placeholder, so n recipes need n+1 entries; a negative n leaves only the
    // placeholder. The table is rebuilt only after "tinfo" is found, so a document without it
    // leaves the old table untouched.
    SynthesizeTable.assign(static_cast<size_t>(std::max<int16_t>(n, 0)) + 1, SynthesizeRecipe{});
    pugi::xml_node child = tinfo.first_child();
    while (child && child.type() != pugi::node_element) child = child.next_sibling();
    // Recipes are read from element children only; if the elements run out before n, the remaining
    // entries keep their default values.
    for (int16_t i = 1; i <= n && child; ++i) {
        SynthesizeRecipe& r = SynthesizeTable[static_cast<size_t>(i)];
        const pugi::xml_node node = child;
        // The cursor moves past the current element before its attributes are read, so `node`
        // keeps the recipe while `child` already points at the next element, skipping text and
        // comment nodes.
        do child = child.next_sibling(); while (child && child.type() != pugi::node_element);
        const auto attr = [&](const char* name) { return xml.GetNodeValue_byNode(node, name); };
        // Each attribute is its own step: a bad one leaves its field as it was
        // and the rest of the recipe, its material too, is still read.
        const auto step = [](FunctionRef<void()> f) { TrapStep("GetSynthesizeInfo", kModule, f); };
        // Sent in a 4-byte field of the request: any value that field holds is kept.
        step([&] { r.id = num::CField4(num::Val(attr("id"))); });
        step([&] { r.fnu = num::CInt(num::Val(attr("fnu"))); });
        step([&] { r.fid = num::CLng(num::Val(attr("fid"))); });
        step([&] { r.nu = num::CInt(attr("nu")); });
        // Every material of a recipe reads the same two attributes, so the
        // first stands for all of them: a count of 32767 costs no more.
        SynthesizeRecipe::Material m;
        // A goods id and a count as the server's 4-byte fields give them.
        step([&] { m.GoodsId = num::CField4(num::Val(attr("r1"))); });
        step([&] { m.Count = num::CField4(num::Val(attr("n1"))); });
        // When nu is positive this gives two entries, the default at 0 and the material at 1;
        // otherwise only the default remains. Either way index 0 never holds data read from the
        // file.
        r.Materials.assign(r.nu > 0 ? 2 : 1, m);
        r.Materials[0] = SynthesizeRecipe::Material{};
    }
    return true;
}

void GetSynthesizeInfo() {
    TrapStep("GetSynthesizeInfo", kModule, [] {
        const std::string file = strIniDir + "synthesize.xml";
        std::error_code ec;
        // The error_code overload keeps a filesystem error from throwing and treats it like a
        // missing file. A missing or unreadable file leaves SynthesizeTable as it was.
        if (!std::filesystem::exists(file, ec)) return;
        clsOperXML xml;
        if (!xml.LoadFiles(file)) return;
        ReadSynthesizeRecipes(xml);
    });
}

void SendSynthesize(int64_t recipeId, int16_t count) {
    TrapStep("SendSynthesize", kModule, [&] {
        // The body is the id and the count as decimal text joined by one NUL character: id 7 and
        // count 3 give "7", NUL, "3".
        SendHallMessage(10, 15, std::to_string(recipeId) + std::string(1, '\0') + std::to_string(count));
    });
}

void SynthesizeGoods(std::vector<std::string>& fields) {
    TrapStep("SynthesizeGoods", kModule, [&] {
        const double result = num::Val(At(fields, 0));
        // Result 0 is success, 1 an unknown error and 2 "cannot synthesize"; any other value is
        // reported as too few materials.
        if (result == 0) Banner("合成成功！！");
        else if (result == 1) Banner("未知错误！！");
        else if (result == 2) Banner("无法合成！！");
        else Banner("材料不足！！");
    });
}
