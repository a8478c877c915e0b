// The room catalogue: room_info.xml read into roominfo, children linked to
// their parents, each list ordered, and the two lookups.
#include <filesystem>
#include <functional>
#include <string>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "base/clsOperXML.h"
#include "hall/rooms/Mod_RoomData.h"

namespace {

constexpr const char* kModule = "Mod_RoomData";

// Stores one converted attribute; a value that does not fit leaves the field
// at 0 and logs the failure.
void ReadField(const char* name, const std::function<void()>& store) {
    try {
        store();
    } catch (const RuntimeError& err) {
        LogError(RuntimeError(err.Number(), err.Description() + " (attribute " + name + ")"), "GetRoomInfo",
                 kModule);
    }
}

RoomInfo ReadRoom(const pugi::xml_node node) {
    RoomInfo r;
    const auto text = [&](const char* name) { return std::string(node.attribute(name).value()); };
    const auto lng = [&](const char* name, int32_t& field) {
        ReadField(name, [&] { field = num::CLng(num::Val(text(name))); });
    };
    const auto integer = [&](const char* name, int16_t& field) {
        ReadField(name, [&] { field = num::CInt(num::Val(text(name))); });
    };
    lng("id", r.id);
    lng("rid", r.Roomid);
    r.roomName = text("na");
    lng("pic", r.pic);
    lng("pid", r.pid);
    integer("o", r.order);
    r.description = text("ds");
    integer("rt", r.rt);
    ReadField("mins", [&] { r.mins = num::Val(text("mins")); });
    r.gameExeName = text::Trim(text("exe"));
    if (r.gameExeName.find('-') != std::string::npos)
        LogError(RuntimeError(0, "room " + r.roomName + ": executable name holds \"-\": " + r.gameExeName),
                 "GetRoomInfo", kModule);
    lng("gid", r.gid);
    return r;
}

// Exchange sort over positions 1..count by order; equal keys are never
// exchanged with each other.
void SortByOrder(std::vector<int16_t>& list, int16_t count) {
    for (int p = 1; p <= count; ++p)
        for (int q = p + 1; q <= count; ++q)
            if (roominfo[static_cast<size_t>(list[static_cast<size_t>(q)])].order <
                roominfo[static_cast<size_t>(list[static_cast<size_t>(p)])].order)
                std::swap(list[static_cast<size_t>(p)], list[static_cast<size_t>(q)]);
}

void LinkAndSort(int16_t n) {
    for (int16_t i = 1; i <= n; ++i) {
        RoomInfo& room = roominfo[static_cast<size_t>(i)];
        if (room.pid <= 0) {
            RoomTopList.push_back(i);
            ++RoomTopCount;
            room.parentName.clear();
            continue;
        }
        const int16_t j = GetRoomIndexById(room.pid);
        if (j == 0) continue;
        RoomInfo& parent = roominfo[static_cast<size_t>(j)];
        parent.childList.push_back(i);
        ++parent.childCount;
        room.parentName = parent.roomName;
    }
    if (RoomTopCount > 0) SortByOrder(RoomTopList, RoomTopCount);
    for (int16_t k = 1; k <= n; ++k) {
        RoomInfo& room = roominfo[static_cast<size_t>(k)];
        if (room.childCount > 0) SortByOrder(room.childList, room.childCount);
    }
}

void LoadFrom(clsOperXML& xml, const XmlNode& root) {
    roominfo.assign(1, RoomInfo{});
    RoomTopList.assign(1, 0);
    RoomTopCount = 0;
    if (!root) return;
    const pugi::xml_node room = xml.GetNode_byName("room");
    if (!room) return;
    int16_t n = 0;
    try {
        n = num::CInt(num::Val(room.attribute("n").value()));
    } catch (const RuntimeError& err) {
        LogError(err, "GetRoomInfo", kModule);
        return;
    }
    if (n <= 0) return;
    roominfo.resize(static_cast<size_t>(n) + 1);
    pugi::xml_node child = room.first_child();
    for (int16_t i = 1; i <= n && child; ++i, child = child.next_sibling())
        roominfo[static_cast<size_t>(i)] = ReadRoom(child);
    LinkAndSort(n);
}

template <typename Field>
int16_t FirstIndex(int32_t value, Field field) {
    for (size_t i = 1; i < roominfo.size(); ++i)
        if (roominfo[i].*field == value) return static_cast<int16_t>(i);
    return 0;
}

}  // namespace

void LoadRoomCatalogue(std::string_view text) {
    clsOperXML xml;
    const XmlNode root = xml.LoadXMLString(text);
    LoadFrom(xml, root);
}

void GetRoomInfo() {
    const std::string path = strIniDir + "room_info.xml";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    clsOperXML xml;
    const XmlNode root = xml.LoadFiles(path);
    LoadFrom(xml, root);
}

int16_t GetRoomIndexById(int32_t id) { return FirstIndex(id, &RoomInfo::id); }
int16_t GetRoomIndexByRoomid(int32_t Roomid) { return FirstIndex(Roomid, &RoomInfo::Roomid); }
