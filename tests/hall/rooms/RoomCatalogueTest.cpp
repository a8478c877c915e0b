// The room catalogue read from room_info.xml: field conversions, linking of
// children to parents, ordering and the lookups.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/ProgramState.h"
#include "hall/rooms/Mod_RoomData.h"
#include "support/TempDir.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFileBytes;

class RoomCatalogueTest : public ::testing::Test {
protected:
    // The program state is reset and the log folder is built inside the temporary folder, so
    // ErrorLog() reads only this test's log.
    void SetUp() override {
        ResetProgramState();
        strAppPath = logDir.str();
        strLogDir.clear();
        std::tm day{};
        day.tm_year = 126, day.tm_mon = 4, day.tm_mday = 10;
        InitLogFolder(day, 4242);
    }
    void TearDown() override {
        strAppPath.clear();
        strLogDir.clear();
        ResetProgramState();
    }
    std::string ErrorLog() const { return testing_support::ReadFileBytes(std::filesystem::path(strLogDir) / "log.corvanalog"); }
    TempDir logDir;

    // n is the number of record positions. roominfo gets n + 1 entries, and entry 0 is left
    // unused.
    static void Load(int n, const std::string& rooms) {
        LoadRoomCatalogue("<rooms><room n=\"" + std::to_string(n) + "\">" + rooms + "</room></rooms>");
    }
    // The lists are 1-based: positions 1 to count are turned into room names.
    static std::vector<std::string> Names(const std::vector<int16_t>& list, int16_t count) {
        std::vector<std::string> out;
        for (int16_t i = 1; i <= count; ++i) out.push_back(roominfo[static_cast<size_t>(list[static_cast<size_t>(i)])].roomName);
        return out;
    }
};

TEST_F(RoomCatalogueTest, AttributesConvertAsTheFileSays) {
    // Names and descriptions keep their spaces, but exe is trimmed. gid keeps only the leading
    // digits, giving 12.
    Load(1, "<r id=\"7\" rid=\"88\" na=\" A-b \" pic=\"3\" pid=\"0\" o=\"2.5\" ds=\" tip \" rt=\"3.5\" "
            "mins=\"1000\" exe=\"  ddz  \" gid=\"12abc\"/>");
    ASSERT_EQ(roominfo.size(), 2u);
    const RoomInfo& r = roominfo[1];
    EXPECT_EQ(r.id, 7);
    EXPECT_EQ(r.Roomid, 88);
    EXPECT_EQ(r.roomName, " A-b ");
    EXPECT_EQ(r.description, " tip ");
    // Order 2.5 and rt 3.5 round half to even, giving 2 and 4.
    EXPECT_EQ(r.order, 2);  // half to even
    EXPECT_EQ(r.rt, 4);
    EXPECT_DOUBLE_EQ(r.mins, 1000.0);
    EXPECT_EQ(r.gameExeName, "ddz");
    EXPECT_EQ(r.gid, 12);
}

TEST_F(RoomCatalogueTest, OutOfRangeFieldStaysZeroAndLoadingGoesOn) {
    struct Case {
        std::string attrs;
        int32_t id, pid;
        int16_t order;
    };
    const std::vector<Case> cases = {
        {"id=\"3000000000\" pid=\"5\" o=\"1\"", 0, 5, 1},
        {"id=\"4\" pid=\"-3000000000\" o=\"40000\"", 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attrs);
        Load(1, "<r " + c.attrs + " na=\"n\"/>");
        ASSERT_EQ(roominfo.size(), 2u);
        EXPECT_EQ(roominfo[1].id, c.id);
        EXPECT_EQ(roominfo[1].pid, c.pid);
        EXPECT_EQ(roominfo[1].order, c.order);
        EXPECT_EQ(roominfo[1].roomName, "n");
    }
    const std::string log = ErrorLog();
    for (const char* attr : {"attribute id", "attribute pid", "attribute o"})
        EXPECT_NE(log.find(attr), std::string::npos) << attr;
    // A name with "-" is kept and logged.
    Load(1, "<r exe=\"a-b\"/>");
    EXPECT_EQ(roominfo[1].gameExeName, "a-b");
    EXPECT_NE(ErrorLog().find("a-b"), std::string::npos);
    // So is a room name with ":", which the download question's Tag separates.
    Load(1, "<r na=\"x:y\"/>");
    EXPECT_EQ(roominfo[1].roomName, "x:y");
    EXPECT_NE(ErrorLog().find("room x:y: name holds"), std::string::npos);
}

TEST_F(RoomCatalogueTest, EqualOrdersCanChangePlaces) {
    // The exchange sort swaps C with A at position 1, giving C B A. With no swap between equal
    // keys, B ends up before A.
    Load(3, "<r na=\"A\" o=\"2\"/><r na=\"B\" o=\"2\"/><r na=\"C\" o=\"1\"/>");
    EXPECT_EQ(Names(RoomTopList, RoomTopCount), (std::vector<std::string>{"C", "B", "A"}));
}

TEST_F(RoomCatalogueTest, OrderMatchesThePlainExchangeSort) {
    // Few distinct keys, so equal keys meet often.
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        std::string rooms;
        std::vector<int> keys(1);
        for (int i = 1; i <= 60; ++i) {
            keys.push_back(static_cast<int>(rng() % 5) - 2);
            rooms += "<r na=\"" + std::to_string(i) + "\" o=\"" + std::to_string(keys.back()) + "\"/>";
        }
        Load(60, rooms);
        std::vector<int16_t> expected(61);
        for (int i = 1; i <= 60; ++i) expected[static_cast<size_t>(i)] = static_cast<int16_t>(i);
        // For each position the reference swaps in any later record with a smaller key, and swaps
        // nothing between equal keys. The catalogue's order must match it exactly.
        for (size_t p = 1; p <= 60; ++p)
            for (size_t q = p + 1; q <= 60; ++q)
                if (keys[static_cast<size_t>(expected[q])] < keys[static_cast<size_t>(expected[p])])
                    std::swap(expected[p], expected[q]);
        ASSERT_EQ(RoomTopList, expected) << round;
    }
}

TEST_F(RoomCatalogueTest, ChildrenLinkToTheFirstMatchingIdInOrder) {
    Load(6,
         "<r id=\"1\" na=\"Cards\" o=\"1\"/>"
         "<r id=\"1\" na=\"Twin\" o=\"0\" pid=\"0\"/>"
         "<r id=\"3\" na=\"Late\" pid=\"1\" o=\"9\"/>"
         "<r id=\"4\" na=\"Early\" pid=\"1\" o=\"-1\"/>"
         "<r id=\"5\" na=\"Self\" pid=\"5\"/>"
         "<r id=\"6\" na=\"Orphan\" pid=\"77\"/>");
    // Only records with pid 0 that link to nothing are top entries. The two id-1 records sort Twin
    // (0) before Cards (1).
    EXPECT_EQ(Names(RoomTopList, RoomTopCount), (std::vector<std::string>{"Twin", "Cards"}));
    // Children with pid 1 all go to the first id-1 record, sorted by order: Early (-1), then Late
    // (9). Twin gets none.
    EXPECT_EQ(Names(roominfo[1].childList, roominfo[1].childCount), (std::vector<std::string>{"Early", "Late"}));
    EXPECT_EQ(roominfo[2].childCount, 0);
    EXPECT_EQ(roominfo[3].parentName, "Cards");
    // Its own child, and so no top entry.
    EXPECT_EQ(Names(roominfo[5].childList, roominfo[5].childCount), (std::vector<std::string>{"Self"}));
    EXPECT_EQ(roominfo[5].parentName, "Self");
    // A parent id that no record holds leaves the name empty, and the record is in no list.
    EXPECT_EQ(roominfo[6].parentName, "");
    EXPECT_EQ(GetRoomIndexById(1), 1);
    // A lookup returns the first matching index, and 0 when nothing matches.
    EXPECT_EQ(GetRoomIndexById(77), 0);
}

TEST_F(RoomCatalogueTest, CountAgainstChildNodes) {
    // More positions than nodes: empty records become top entries of order 0.
    Load(3, "<r na=\"A\" o=\"5\"/>");
    ASSERT_EQ(roominfo.size(), 4u);
    // The two empty records have order 0 and sort before A's 5.
    EXPECT_EQ(Names(RoomTopList, RoomTopCount), (std::vector<std::string>{"", "", "A"}));
    // Fewer: later nodes are ignored.
    Load(1, "<r na=\"A\"/><r na=\"B\"/>");
    EXPECT_EQ(roominfo.size(), 2u);
    EXPECT_EQ(RoomTopCount, 1);
    // The largest count: every position is linked, the one room sorts last.
    Load(32767, "<r na=\"A\" o=\"1\"/>");
    ASSERT_EQ(RoomTopCount, 32767);
    EXPECT_EQ(roominfo[static_cast<size_t>(RoomTopList[32767])].roomName, "A");
    // Whitespace between elements is not a position.
    LoadRoomCatalogue("<x>\n <room n=\"2\">\n  <r na=\"A\"/>\n  <r na=\"B\"/>\n </room>\n</x>");
    EXPECT_EQ(roominfo[2].roomName, "B");
}

TEST_F(RoomCatalogueTest, BadDocumentsGiveAnEmptyCatalogue) {
    for (const std::string text : {"<x><room n=\"-1\"><r/></room></x>", "<x><room n=\"40000\"><r/></room></x>",
                                   "<x><other n=\"1\"><r/></other></x>", "<x><room n=\"1\">"}) {
        SCOPED_TRACE(text);
        // A good catalogue is loaded first so that each bad document is seen to empty it. A
        // negative count, a count over 32767, no room element and an unclosed document all leave
        // only entry 0.
        Load(1, "<r na=\"A\"/>");
        LoadRoomCatalogue(text);
        EXPECT_EQ(roominfo.size(), 1u);
        EXPECT_EQ(RoomTopCount, 0);
    }
}

TEST_F(RoomCatalogueTest, FileIsReadFromTheIniFolderAndAMissingOneChangesNothing) {
    TempDir dir;
    strIniDir = dir.str() + "/";
    // With no room_info.xml in the ini folder, the catalogue keeps only entry 0, and lookups of 0
    // find nothing.
    GetRoomInfo();
    EXPECT_EQ(roominfo.size(), 1u);
    EXPECT_EQ(GetRoomIndexById(0), 0);
    EXPECT_EQ(GetRoomIndexByRoomid(0), 0);
    WriteFileBytes(dir / "room_info.xml", "<?xml version=\"1.0\" encoding=\"gb2312\"?><a><room n=\"1\">"
                                          "<r id=\"2\" rid=\"88\" na=\"\xB6\xB7\"/></room></a>");
    GetRoomInfo();
    ASSERT_EQ(roominfo.size(), 2u);
    // The document declares gb2312, and the name comes back converted to UTF-8.
    EXPECT_EQ(roominfo[1].roomName, "\xE6\x96\x97");
    EXPECT_EQ(GetRoomIndexByRoomid(88), 1);
    std::filesystem::remove(dir / "room_info.xml");
    GetRoomInfo();
    // Removing the file afterwards keeps the catalogue already loaded.
    EXPECT_EQ(roominfo.size(), 2u);
}

}  // namespace
