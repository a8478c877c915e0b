/*
 * Defines the player record myinfo and the two ways of emptying it. The state-layer reset replaces
 * the whole record. ResetUserInfo keeps the machine fingerprint and installation sequence, clears
 * the registration connection markers and the warehouse and reclaim lists, and clears the tag of
 * the skin window's second combo box.
 */
#include "hall/login/UserInfo.h"

#include "base/GameGlobals.h"
#include "base/ProgramState.h"
#include "hall/login/frmRegist.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/windows/Mod_Form.h"

UserInfo myinfo;

namespace {

// Unlike ResetUserInfo, this reset also drops MachineId and RemarkSeq.
const bool kStateReset = RegisterStateReset(StateLayer::HallSession, [] { myinfo = UserInfo{}; });

}  // namespace

void ResetUserInfo() {
    UserInfo fresh;
    fresh.MachineId = myinfo.MachineId;
    fresh.RemarkSeq = myinfo.RemarkSeq;
    myinfo = std::move(fresh);

    // Clearing the tag makes the next BeginLoginRoom open its own connection instead of reusing
    // the registration one.
    frmRegist.Tag.clear();  // the next login opens a new connection
    bRegistConnected = false;
    // Each list is reset to a single empty entry, slot 0, with counts of 0, as the lists are used
    // from index 1.
    WarehouseGoods.assign(1, GoodsInfo{});
    WarehouseStacks.assign(1, GoodsInfo{});
    ReclaimGoods.assign(1, GoodsInfo{});
    WarehouseGoodsNum = 0;
    ReclaimGoodsNum = 0;

    // Stops the timed change of the hall background.
    if (FormIndexPiFu > 0 && FormIndexPiFu < static_cast<int32_t>(FormTable.size())) {
        auto& combos = FormTable[static_cast<size_t>(FormIndexPiFu)].ComboBoxs;
        if (combos.size() > 1) combos[1]->Tag.clear();
    }
}
