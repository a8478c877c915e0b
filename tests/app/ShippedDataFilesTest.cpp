// The shipped data set read by the hall's own readers in a temporary program
// folder: the room catalogue, goods, recipes, lottery prizes, word filter,
// sounds and sound switch, and the pictures they name. Nothing may log.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/clsIniFile.h"
#include "base/mod_RAzozodOz.h"
#include "engine/RAzozodOz.h"
#include "hall/login/Mod_FunctionSettings.h"
#include "hall/login/frmRegist.h"
#include "hall/rooms/Mod_Goods.h"
#include "hall/rooms/Mod_RoomCheck.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_Warehouse.h"
#include "hall/windows/Mod_Function.h"
#include "support/ShippedData.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Installs the shipped data into a temporary program folder and points the global ini, data and
// log paths at it. It also swaps the engine's picture root, and TearDown puts the previous root
// back for other tests.
class ShippedDataFiles : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::InstallShippedData(folder.path());
        // The ini and data paths end in "/" because readers append file names directly, as in
        // strIniDir + "items.ini".
        strIniDir = (folder / "ini").string() + "/";
        strDataDir = (folder / "data").string() + "/";
        strLogDir = (folder / "log").string();
        // The log folder must exist for log.corvanalog to be written there; ErrorLog reads that
        // file to prove nothing was logged.
        fs::create_directories(strLogDir);
        bTrapError = true;
        previousRoot_ = engine::PictureRoot();
        engine::SetPictureRoot((folder / "data" / "pic").string());
    }
    void TearDown() override {
        engine::SetPictureRoot(previousRoot_);
        // Clearing the path leaves no global pointing into the temporary folder after the test.
        strLogDir.clear();
    }
    std::string ErrorLog() const { return testing_support::ReadFileBytes(fs::path(strLogDir) / "log.corvanalog"); }

    // Frame count of a kind-2 picture and the size of the given frame.
    struct Frame {
        int frames = 0;
        float width = 0, height = 0;
    };
    // Reads a kind-2 picture. The frame count always comes back, but sizes are filled only when
    // the frame index lies inside both the Width and Height arrays. A negative or out-of-range
    // frame leaves 0 by 0.
    static Frame PictureFrame(int32_t id, int frame) {
        const EnginePicture p = GetPictureRaw(2, id);
        Frame f{p.FrameCount};
        // A picture the store lacks comes back without sizes.
        const size_t i = static_cast<size_t>(frame);
        if (frame >= 0 && i < p.Width.size() && i < p.Height.size()) f.width = p.Width[i], f.height = p.Height[i];
        return f;
    }

    // The temporary program folder that every path above points into.
    testing_support::TempDir folder;

private:
    std::string previousRoot_;
};

// The goods of the catalogue in key order, read with the hall's INI reader.
std::vector<int32_t> CatalogueIds() {
    // Section "道具" gives a count under key "num"; keys "1" to that count each hold one goods id.
    clsIniFile ini;
    ini.INIFileName(strIniDir + "items.ini");
    std::vector<int32_t> ids;
    const int n = static_cast<int>(num::Val(ini.GetIniKey("道具", "num")));
    for (int k = 1; k <= n; ++k) ids.push_back(num::CLng(num::Val(ini.GetIniKey("道具", std::to_string(k)))));
    return ids;
}

TEST_F(ShippedDataFiles, PicturesOfTheHallHaveTheirFramesAndSizes) {
    // Each id with its frame count and the size every one of its frames must have; all frames from
    // 0 to frames-1 are checked.
    const struct {
        int32_t id;
        int frames;
        float width, height;
    } cases[] = {
        {2, 1, 1024, 728}, {3, 1, 1024, 728}, {4, 1, 1024, 728},  // backgrounds
        {12, 10, 24, 32},                                         // digits 0 to 9
        {14, 2, 320, 120},                                        // download box
        {15, 2, 64, 64},                                          // heads
    };
    for (const auto& c : cases) {
        for (int frame = 0; frame < c.frames; ++frame) {
            const Frame f = PictureFrame(c.id, frame);
            EXPECT_EQ(f.frames, c.frames) << "picture 2/" << c.id;
            EXPECT_EQ(f.width, c.width) << "picture 2/" << c.id << " frame " << frame;
            EXPECT_EQ(f.height, c.height) << "picture 2/" << c.id << " frame " << frame;
        }
    }
}

TEST_F(ShippedDataFiles, RoomCatalogueHasCategoriesOfRoomsWithIcons) {
    // GetRoomInfo fills roominfo, RoomTopList and RoomTopCount. All three are used from index 1,
    // and .at makes a bad index throw instead of reading past the end.
    GetRoomInfo();
    EXPECT_EQ(ErrorLog(), "");
    std::vector<std::string> categories;
    for (int16_t t = 1; t <= RoomTopCount; ++t) categories.push_back(roominfo.at(static_cast<size_t>(RoomTopList.at(static_cast<size_t>(t)))).roomName);
    // Four category buttons are all the hall window has.
    EXPECT_EQ(categories, (std::vector<std::string>{"热门游戏", "棋类游戏", "牌类游戏", "休闲游戏"}));

    for (int16_t t = 1; t <= RoomTopCount; ++t) {
        const RoomInfo& category = roominfo.at(static_cast<size_t>(RoomTopList.at(static_cast<size_t>(t))));
        SCOPED_TRACE(category.roomName);
        // A category has no game of its own; only its child rooms name one.
        EXPECT_EQ(category.gameExeName, "");
        // Between one and the twelve icons a category can show, of more than one game.
        EXPECT_GE(category.childCount, 1);
        EXPECT_LE(category.childCount, 12);
        std::set<std::string> games;
        for (int16_t c = 1; c <= category.childCount; ++c) {
            const RoomInfo& room = roominfo.at(static_cast<size_t>(category.childList.at(static_cast<size_t>(c))));
            SCOPED_TRACE(room.roomName);
            games.insert(room.gameExeName);
            EXPECT_NE(room.gameExeName, "");
            EXPECT_GT(room.Roomid, 0);
            EXPECT_GT(room.gid, 0);
            EXPECT_NE(room.description, "");
            EXPECT_EQ(room.parentName, category.roomName);
            // A room's pic is a kind-2 picture id; its icon must be one 76 by 80 frame.
            const Frame icon = PictureFrame(room.pic, 0);
            EXPECT_EQ(icon.frames, 1);
            EXPECT_EQ(icon.width, 76);
            EXPECT_EQ(icon.height, 80);
        }
        // At least two distinct game names per category, so a category of one repeated game fails.
        EXPECT_GT(games.size(), 1u);
    }
    // Every entry is a category or in one.
    for (size_t i = 1; i < roominfo.size(); ++i)
        EXPECT_TRUE(roominfo[i].pid <= 0 || roominfo[i].parentName != "") << roominfo[i].roomName;

    // The demo server's game-link room is the demo game.
    const int16_t demo = GetRoomIndexByRoomid(88);
    ASSERT_GT(demo, 0);
    EXPECT_EQ(roominfo[static_cast<size_t>(demo)].gameExeName, "demo");
    EXPECT_EQ(roominfo[static_cast<size_t>(demo)].gid, 25);
}

TEST_F(ShippedDataFiles, EveryGoodsHasItsEntryIconAndTip) {
    const std::vector<int32_t> ids = CatalogueIds();
    // A duplicate shrinks the set: [101, 102, 101] gives 2 against 3.
    EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()).size(), ids.size()) << "a goods id twice";
    const std::set<int32_t> listed(ids.begin(), ids.end());
    // Ids 101 to 130 must all be listed; extra ids are allowed.
    for (int32_t id = 101; id <= 130; ++id) EXPECT_TRUE(listed.count(id)) << id;

    // Picture 23 holds the goods icons, one per frame, so its frame count bounds every icon
    // number.
    const int frames = PictureFrame(23, 0).frames;
    for (int32_t id : ids) {
        SCOPED_TRACE(id);
        // GetGoodsInfo fills slot 0 with the id, 1 with the name, 2 with the icon number and 4
        // with the tip markup.
        std::vector<std::string> texts(5);
        GetGoodsInfo(id, texts);
        EXPECT_EQ(texts[0], std::to_string(id));
        EXPECT_NE(texts[1], "");
        EXPECT_EQ(GetGoodsName(id), texts[1]);
        const int icon = static_cast<int>(num::Val(texts[2]));
        ASSERT_GE(icon, 1);
        ASSERT_LE(icon, frames);
        // Icon numbers start at 1 and frames at 0: icon 1 is frame 0.
        const Frame f = PictureFrame(23, icon - 1);
        EXPECT_EQ(f.width, 40);
        EXPECT_EQ(f.height, 40);
        // A known quality gives its own colour, not the white stand-in.
        EXPECT_EQ(texts[4].rfind("<c:255,", 0), 0u) << texts[4];
        EXPECT_NE(texts[4].find("<s:10>" + texts[1] + "</s></c><n>"), std::string::npos) << texts[4];
    }
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(ShippedDataFiles, RecipesCombineOneHeldGoodsIntoAnother) {
    // The table is used from index 1, so a size above 1 means at least one recipe.
    GetSynthesizeInfo();
    ASSERT_GT(SynthesizeTable.size(), 1u);
    std::set<int16_t> recipeIds;
    for (size_t i = 1; i < SynthesizeTable.size(); ++i) {
        const SynthesizeRecipe& r = SynthesizeTable[i];
        SCOPED_TRACE(r.id);
        // insert's second is false when the id was already seen.
        EXPECT_TRUE(recipeIds.insert(r.id).second) << "a recipe id twice";
        // The warehouse's right click takes only recipes of one material.
        ASSERT_EQ(r.nu, 1);
        // The test treats "未知" as the name returned for an id missing from the goods list.
        EXPECT_NE(GetGoodsName(r.Materials.at(1).GoodsId), "未知");
        EXPECT_GT(r.Materials.at(1).Count, 0);
        EXPECT_NE(GetGoodsName(r.fid), "未知");
        // A recipe must turn its material into a different goods.
        EXPECT_NE(r.fid, r.Materials.at(1).GoodsId);
    }
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(ShippedDataFiles, LotterySlotsAndPrizesNameGoodsWithIcons) {
    // The goods ids of the demo server's lottery state, in slot order; its
    // every draw wins 105.
    const int32_t serverSlots[] = {101, 102, 103, 104, 105, 106, 107, 108};
    const int frames = PictureFrame(23, 0).frames;
    clsIniFile draw;
    draw.INIFileName(strIniDir + "draw.ini");
    // Slots 1 to 8 are read from keys goods1 to goods8. The same section is then read again by
    // goods id, for example goods105.
    for (int slot = 1; slot <= 8; ++slot) {
        SCOPED_TRACE(slot);
        const std::optional<DrawGoods> shown = ParseDrawGoods(draw.GetIniKey("drawgoods", "goods" + std::to_string(slot)));
        ASSERT_TRUE(shown);
        EXPECT_GE(shown->picture, 1);
        EXPECT_LE(shown->picture, frames);
        // The prize message looks the won goods up by its id.
        const int32_t goods = serverSlots[slot - 1];
        const std::optional<DrawGoods> won = ParseDrawGoods(draw.GetIniKey("drawgoods", "goods" + std::to_string(goods)));
        ASSERT_TRUE(won);
        EXPECT_EQ(won->name, shown->name);
        EXPECT_EQ(shown->name, GetGoodsName(goods));
        std::vector<std::string> texts(5);
        GetGoodsInfo(goods, texts);
        // The icon shown in the slot must be the goods' icon number from GetGoodsInfo.
        EXPECT_EQ(std::to_string(shown->picture), texts[2]) << "the slot shows the goods' own icon";
    }
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(ShippedDataFiles, RegistrationFilterRemovesItsWords) {
    // Emptied first, so what follows holds only words from this read of the file.
    strFilterWords.clear();
    ASSERT_TRUE(frmRegist.ReadFuckWords());
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"我是管理员", "我是"}, {"ADMIN小王", "小王"}, {"官方客服", ""}, {"小王", "小王"}};
    for (const auto& c : cases) EXPECT_EQ(frmRegist.FiltChatWords(c.typed), c.kept) << c.typed;
    // No empty piece: every line of the file is a word.
    EXPECT_EQ(strFilterWords.find("||"), std::string::npos);
    EXPECT_NE(strFilterWords.back(), '|');
}

TEST_F(ShippedDataFiles, EverySoundIsAFileTheMixerLoads) {
    ASSERT_TRUE(engine::AudioAvailable());
    // Sound is switched on so that PlaySound reaches the engine and records its call.
    bSoundOn = 1;
    for (const char* name : {"点击按钮", "背景", "抽奖", "中奖"}) {
        SCOPED_TRACE(name);
        // Cleared so that the single logged call belongs to this sound.
        engine::ClearCallLog();
        PlaySound(name, 0, 0, 2);
        const auto& calls = engine::CallLog();
        ASSERT_EQ(calls.size(), 1u);
        ASSERT_EQ(calls[0].Name, "JE_PlayUISound");
        const std::string path = calls[0].Args;
        // The played path must lie under the data folder's music directory.
        ASSERT_EQ(path.rfind(strDataDir + "music/", 0), 0u) << path;
        ASSERT_TRUE(fs::is_regular_file(path)) << path;
        // The file must load both as a chunk and as music, and each loaded object is freed.
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        EXPECT_NE(chunk, nullptr) << Mix_GetError();
        if (chunk) Mix_FreeChunk(chunk);
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        EXPECT_NE(music, nullptr) << Mix_GetError();
        if (music) Mix_FreeMusic(music);
    }
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(ShippedDataFiles, SoundSwitchIsReadOn) {
    ASSERT_TRUE(fs::is_regular_file(strIniDir + "GameSetting.ini"));
    clsIniFile setting;
    setting.INIFileName(strIniDir + "GameSetting.ini");
    EXPECT_EQ(setting.GetIniKey("音效", "state"), "1");
    // Starting from 0 means a 1 afterwards can only come from the file's "state" key.
    bSoundOn = 0;
    GetSetting();
    EXPECT_EQ(bSoundOn, 1);
    EXPECT_EQ(ErrorLog(), "");
}

}  // namespace
