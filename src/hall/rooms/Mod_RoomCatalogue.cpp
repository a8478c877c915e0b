// The room catalogue: room_info.xml read into roominfo, children linked to
// their parents, each list ordered, and the two lookups.
#include <algorithm>
#include <climits>
#include <cstdint>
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
    // The server's room id is a 4-byte field of its messages: it reads as they give it.
    ReadField("rid", [&] { r.Roomid = num::CField4(num::Val(text("rid"))); });
    r.roomName = text("na");
    // The download question keeps the name between ":" separators.
    if (r.roomName.find(':') != std::string::npos)
        LogError(RuntimeError(0, "room " + r.roomName + ": name holds \":\""), "GetRoomInfo", kModule);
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

// Exchange sort over positions 1..count by order: for p = 1 to count, for
// q = p + 1 to count, positions p and q exchange when q's order is smaller.
// Equal keys are never exchanged with each other, but an exchange with a third
// entry can carry one past its equal. The same exchanges are found through a
// tree of minimum keys, so lists of equal keys do not cost quadratic time.
void SortByOrder(std::vector<int16_t>& list, int16_t count) {
    const size_t n = static_cast<size_t>(count);
    size_t size = 1;
    while (size < n + 1) size *= 2;
    std::vector<int16_t> tree(2 * size, INT16_MAX);
    const auto key = [&](size_t pos) { return roominfo[static_cast<size_t>(list[pos])].order; };
    const auto set = [&](size_t pos) {
        size_t i = size + pos;
        tree[i] = key(pos);
        for (i /= 2; i >= 1; i /= 2) tree[i] = std::min(tree[2 * i], tree[2 * i + 1]);
    };
    // The first position from `from` on whose key is below x; 0 when none.
    const std::function<size_t(size_t, size_t, size_t, size_t, int16_t)> first =
        [&](size_t node, size_t lo, size_t hi, size_t from, int16_t x) -> size_t {
        if (hi < from || tree[node] >= x) return 0;
        if (lo == hi) return lo;
        const size_t mid = (lo + hi) / 2;
        const size_t left = first(2 * node, lo, mid, from, x);
        return left != 0 ? left : first(2 * node + 1, mid + 1, hi, from, x);
    };
    for (size_t pos = 1; pos <= n; ++pos) set(pos);
    for (size_t p = 1; p <= n; ++p) {
        for (size_t q = first(1, 0, size - 1, p + 1, key(p)); q != 0; q = first(1, 0, size - 1, q + 1, key(p))) {
            std::swap(list[p], list[q]);
            set(p);
            set(q);
        }
    }
}

void LinkAndSort(int16_t n) {
    // int counters: a 16-bit one would wrap past 32767.
    for (int i = 1; i <= n; ++i) {
        RoomInfo& room = roominfo[static_cast<size_t>(i)];
        if (room.pid <= 0) {
            RoomTopList.push_back(static_cast<int16_t>(i));
            ++RoomTopCount;
            room.parentName.clear();
            continue;
        }
        const int16_t j = GetRoomIndexById(room.pid);
        if (j == 0) continue;
        RoomInfo& parent = roominfo[static_cast<size_t>(j)];
        parent.childList.push_back(static_cast<int16_t>(i));
        ++parent.childCount;
        room.parentName = parent.roomName;
    }
    if (RoomTopCount > 0) SortByOrder(RoomTopList, RoomTopCount);
    for (int k = 1; k <= n; ++k) {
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
    for (int i = 1; i <= n && child; ++i, child = child.next_sibling())
        roominfo[static_cast<size_t>(i)] = ReadRoom(child);
    LinkAndSort(n);
}

template <typename Field>
int16_t FirstIndex(int64_t value, Field field) {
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
int16_t GetRoomIndexByRoomid(int64_t Roomid) { return FirstIndex(Roomid, &RoomInfo::Roomid); }
