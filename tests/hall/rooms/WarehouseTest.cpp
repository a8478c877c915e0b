/*
 * Exercises the room's warehouse window through GoodsFixture: Holdings sets what the player holds,
 * ShowRoomGoodsList and RoomProp_ButtonClick turn pages, and the page label and the twelve picture
 * slots are read back from the warehouse form. Other cases write synthesize.xml into the fixture
 * directory and load it with GetSynthesizeInfo. The resulting SynthesizeTable has n + 1 entries,
 * with recipes starting at index 1. A right click on slot 1, with iMouseButton set to 2, sends a
 * frame whose bytes are read from the fixture socket. SynthesizeGoods is fed reply fields, and the
 * warehouse banner shows the message for each result code.
 */
#include <gtest/gtest.h>

#include "hall/rooms/GoodsFixture.h"
#include "hall/windows/Mod_Events.h"
#include "hall/windows/Mod_Function.h"
#include "base/mod_RAzozodOz.h"
#include "support/MemoryPeak.h"

namespace {

// Reads back the warehouse form after a case has set holdings and turned pages; neither helper
// changes any state.
class WarehousePage : public GoodsFixture {
protected:
    // Counts the picture slots 1 to 12 whose Visible is set; each bool adds 0 or 1, so a full page
    // gives 12.
    static int VisibleSlots() {
        int n = 0;
        for (int i = 1; i <= 12; ++i) n += Win(FormIndexWarehouse).Pictures[static_cast<size_t>(i)]->Visible;
        return n;
    }
    static std::string PageLabel() { return Win(FormIndexWarehouse).Labels[1]->caption(); }
};

TEST_F(WarehousePage, PagesAreLoweredToTheLastStack) {
    // Twelve slots per page: 25 stacks make 3 pages, so page 4 is lowered to 3, which holds only
    // stack 25 in one slot; 24 stacks make 2 full pages, so page 3 is lowered to 2 with 12 slots;
    // with no stacks the label reads 1/0 for any page asked and no slot shows.
    struct Case {
        int stacks;
        int16_t page;
        std::string label;
        int slots;
    } cases[] = {
        {25, 4, "3/3", 1}, {25, 2, "2/3", 12}, {24, 3, "2/2", 12}, {0, 1, "1/0", 0}, {0, 5, "1/0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stacks) + " stacks, page " + std::to_string(c.page));
        std::vector<std::pair<int64_t, int64_t>> goods;
        // Goods i in count i makes every pair its own stack, so the stack count equals c.stacks.
        for (int i = 1; i <= c.stacks; ++i) goods.emplace_back(i, i);
        Holdings(goods);
        ShowRoomGoodsList(c.page);
        EXPECT_EQ(PageLabel(), c.label);
        EXPECT_EQ(VisibleSlots(), c.slots);
    }
    // Page 3 of 25 shows the last stack in slot 1.
    Holdings(std::vector<std::pair<int64_t, int64_t>>(25, {3, 5}));
    ShowRoomGoodsList(3);
    const UI_clsPicture& slot = *Win(FormIndexWarehouse).Pictures[1];
    EXPECT_EQ(slot.Goods_ID, 3);
    EXPECT_EQ(slot.fontSize(), 8);
    // Page 3 holds only stack 25, so slot 2 has no goods and its Goods_ID reads -1.
    EXPECT_EQ(Win(FormIndexWarehouse).Pictures[2]->Goods_ID, -1);
}

TEST_F(WarehousePage, IconNumbersOutsideThePictureKeepTheSlotImage) {
    // Two 4x4 frames; icon numbers count from 1, so icon 1 picks Textures[0] and icon 2 picks
    // Textures[1].
    EnginePicture icons;
    icons.FrameCount = 2;
    for (int i = 0; i < 2; ++i) {
        icons.Textures.push_back(D3DXCreateTexture(UIDevice, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
        icons.Width.push_back(4);
        icons.Height.push_back(4);
    }
    // The slot starts every case with this 2x2 texture; icon 3 (past FrameCount 2), icon 0 and
    // icon -1 must all leave it in place.
    const TexturePtr old = D3DXCreateTexture(UIDevice, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    const struct {
        int32_t icon;
        TexturePtr want;
    } cases[] = {{1, icons.Textures[0]}, {2, icons.Textures[1]}, {3, old}, {0, old}, {-1, old}};
    for (const auto& c : cases) {
        UI_clsPicture slot;
        slot.LoadFromTexture(old, 2, 2);
        LoadGoodsIcon(slot, icons, c.icon);
        EXPECT_EQ(slot.texture(), c.want) << "icon " << c.icon;
    }
}

// 13 stacks at 12 per page give 2 pages; button 2 turns back and button 3 forward, each stopping
// at the first or last page, and button 9 leaves the page unchanged.
TEST_F(WarehousePage, ButtonsTurnPagesWithinTheCount) {
    std::vector<std::pair<int64_t, int64_t>> goods;
    for (int i = 1; i <= 13; ++i) goods.emplace_back(i, 1);
    Holdings(goods);
    const struct {
        int16_t button;
        std::string label;
    } steps[] = {{2, "1/2"}, {3, "2/2"}, {3, "2/2"}, {2, "1/2"}, {9, "1/2"}};
    for (const auto& s : steps) {
        RoomProp_ButtonClick(s.button);
        EXPECT_EQ(PageLabel(), s.label) << "button " << s.button;
    }
    RoomProp_ButtonClick(1);
    EXPECT_FALSE(Win(FormIndexWarehouse).Form->Visible());

    Holdings({});
    RoomProp_ButtonClick(3);
    EXPECT_EQ(PageLabel(), "1/0");
}

TEST_F(WarehousePage, RecipesLoadFromTheFirstMaterialAttributes) {
    // The n attribute announces three recipes while only two elements follow, under different tag
    // names; the recipes fill indexes 1 and 2, the unfilled third keeps id 0, and materials are
    // indexed from 1 by r1/n1.
    testing_support::WriteFileBytes(dir / "synthesize.xml",
                                    "<root><tinfo n=\"3\">"
                                    "<a id=\"4\" fid=\"70000\" fnu=\"2\" nu=\"1\" r1=\"31\" n1=\"5\"/>"
                                    "<b id=\"5\" fid=\"0\" fnu=\"0\" nu=\"2\" r1=\"32\" n1=\"1\"/>"
                                    "</tinfo></root>");
    GetSynthesizeInfo();
    ASSERT_EQ(SynthesizeTable.size(), 4u);
    EXPECT_EQ(SynthesizeTable[1].id, 4);
    EXPECT_EQ(SynthesizeTable[1].fid, 70000);
    EXPECT_EQ(SynthesizeTable[1].fnu, 2);
    EXPECT_EQ(SynthesizeTable[2].nu, 2);
    EXPECT_EQ(SynthesizeTable[2].Materials.at(1).GoodsId, 32);
    EXPECT_EQ(SynthesizeTable[3].id, 0);  // no third element

    // The table is cleared first, so the empty result below comes from a load with no file
    // present.
    SynthesizeTable.clear();
    std::filesystem::remove(dir / "synthesize.xml");
    GetSynthesizeInfo();
    EXPECT_TRUE(SynthesizeTable.empty());
}

// The recipe id and the material's id and count are 4-byte fields of the
// synthesis request and the goods lists: each is kept whole, and a right click
// on the material sends the id as its 4 bytes. A value that does not fit its
// field reads 0 and keeps the rest of the recipe.
TEST_F(WarehousePage, RecipeFieldsKeepTheirRangeAndABadOneKeepsTheRest) {
    const struct {
        const char* attrs;
        int64_t id;
        int16_t fnu;
        int32_t fid;
        int64_t material, count;
    } cases[] = {
        {"id=\"40000\" fnu=\"2\" fid=\"7\" r1=\"31\" n1=\"5\"", 40000, 2, 7, 31, 5},
        {"id=\"4294967295\" fnu=\"2\" fid=\"7\" r1=\"31\" n1=\"5\"", 4294967295, 2, 7, 31, 5},
        {"id=\"9\" fnu=\"2\" fid=\"7\" r1=\"3000000000\" n1=\"2147483648\"", 9, 2, 7, 3000000000, 2147483648},
        {"id=\"4294967296\" fnu=\"2\" fid=\"7\" r1=\"31\" n1=\"5\"", 0, 2, 7, 31, 5},
        {"id=\"9\" fnu=\"40000\" fid=\"7\" r1=\"31\" n1=\"5\"", 9, 0, 7, 31, 5},
        {"id=\"9\" fnu=\"2\" fid=\"3000000000\" r1=\"31\" n1=\"5\"", 9, 2, 0, 31, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attrs);
        // One recipe per case with nu 1, so the table holds 2 entries and the recipe sits at index
        // 1.
        testing_support::WriteFileBytes(dir / "synthesize.xml", std::string("<root><tinfo n=\"1\"><r ") + c.attrs +
                                                                    " nu=\"1\"/></tinfo></root>");
        GetSynthesizeInfo();
        ASSERT_EQ(SynthesizeTable.size(), 2u);
        const SynthesizeRecipe& r = SynthesizeTable[1];
        EXPECT_EQ(r.id, c.id);
        EXPECT_EQ(r.fnu, c.fnu);
        EXPECT_EQ(r.fid, c.fid);
        ASSERT_EQ(r.Materials.size(), 2u);
        EXPECT_EQ(r.Materials[1].GoodsId, c.material);
        EXPECT_EQ(r.Materials[1].Count, c.count);
        // A right click on the material, held in the count asked, finds the recipe.
        socket->sent.clear();
        // Holding exactly the count the recipe asks for is enough for the click to send.
        Holdings({{c.material, c.count}});
        iMouseButton = 2;
        PictureClick(FormIndexWarehouse, 1, 0, 0);
        const auto sent = SentFrames();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].key, "19/10/15");
        // The body starts with the id's low byte: 40000 is 0x00009C40 and goes out as 0x40 0x9C
        // 0x00 0x00, while the case whose id reads 0 sends four zero bytes.
        const auto id = static_cast<uint32_t>(c.id);
        EXPECT_EQ(std::vector<uint8_t>(sent[0].body.begin(), sent[0].body.begin() + 4),
                  (std::vector<uint8_t>{uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)}));
    }
}

// 2,000 recipes each announcing 32767 materials (a file of 127 KB) once took
// half a gigabyte: every material was a copy of the first.
TEST_F(WarehousePage, RecipeMaterialCountsCostNoMemory) {
    std::string xml = "<root><tinfo n=\"2000\">";
    for (int i = 1; i <= 2000; ++i)
        xml += "<r id=\"" + std::to_string(i) + "\" fid=\"7\" fnu=\"1\" nu=\"32767\" r1=\"31\" n1=\"5\"/>";
    testing_support::WriteFileBytes(dir / "synthesize.xml", xml + "</tinfo></root>");
    // PeakGrowthKb reports, in kilobytes, how far the resident peak rose during the load.
    const long growthKb = testing_support::PeakGrowthKb([] { GetSynthesizeInfo(); });
    ASSERT_EQ(SynthesizeTable.size(), 2001u);
    EXPECT_EQ(SynthesizeTable[2000].nu, 32767);
    EXPECT_EQ(SynthesizeTable[2000].Materials.at(1).GoodsId, 31);
    EXPECT_EQ(SynthesizeTable[2000].Materials.at(1).Count, 5);
    ASSERT_GE(growthKb, 0) << "the resident peak cannot be reset here";
    // 2,000 recipes times 32,767 give 65,534,000 announced materials, and 64 MiB leaves less than
    // one byte for each, so the announced count cannot be stored as that many entries.
    EXPECT_LT(growthKb, 64 * 1024);
    SynthesizeTable.clear();
}

TEST_F(WarehousePage, RightClickSendsTheRecipeWhenEnoughIsHeld) {
    // All three recipes use goods 31: recipe 8 announces two materials, recipe 9 asks for 5, and
    // recipe 10 asks for 1.
    testing_support::WriteFileBytes(dir / "synthesize.xml",
                                    "<root><tinfo n=\"3\">"
                                    "<r id=\"8\" nu=\"2\" r1=\"31\" n1=\"1\"/>"
                                    "<r id=\"9\" nu=\"1\" r1=\"31\" n1=\"5\"/>"
                                    "<r id=\"10\" nu=\"1\" r1=\"31\" n1=\"1\"/>"
                                    "</tinfo></root>");
    GetSynthesizeInfo();
    for (int32_t held : {5, 4}) {
        SCOPED_TRACE(held);
        socket->sent.clear();
        Holdings({{31, held}});
        iMouseButton = 2;
        PictureClick(FormIndexWarehouse, 1, 0, 0);
        const auto sent = SentFrames();
        // Holding 5 sends recipe 9, its id followed by 1. Holding 4 sends nothing, even though
        // recipe 10 needs only 1, so recipe 9 alone decides the click.
        if (held == 5) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].key, "19/10/15");
            EXPECT_EQ(sent[0].body, (std::vector<uint8_t>{9, 0, 0, 0, 1, 0, 0, 0}));
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(LastBanner(FormIndexWarehouse), "材料不足！！");
        }
    }
}

TEST_F(WarehousePage, SynthesisResultsShowInTheBanner) {
    const struct {
        std::string result, message;
    } cases[] = {{"0", "合成成功！！"}, {"1", "未知错误！！"}, {"2", "无法合成！！"}, {"7", "材料不足！！"}};
    // One stack of goods 1 in count 3; each reply below carries 0 in its other two fields.
    Holdings({{1, 3}});
    for (const auto& c : cases) {
        auto f = Fields({c.result, "0", "0"});
        SynthesizeGoods(f);
        EXPECT_EQ(LastBanner(FormIndexWarehouse), c.message);
    }
    // None of the four replies changed the count held of goods 1.
    EXPECT_EQ(getMyNum(1), 3);
}

}  // namespace
