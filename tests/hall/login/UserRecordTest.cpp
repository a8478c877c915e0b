// Emptying the user record when the player leaves the hall.
#include <gtest/gtest.h>

#include "base/GameGlobals.h"
#include "hall/login/UserInfo.h"
#include "hall/login/frmRegist.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/windows/Mod_Form.h"

namespace {

// Every field is first given a non-default value, so the checks after the reset show which fields
// survive (MachineId, RemarkSeq and HallState) and which are cleared. The download list and the
// goods list are both cut back to one entry.
TEST(UserRecord, ResetKeepsOnlyTheMachineAndInstallationValues) {
    myinfo.MachineId = "0123456789abcdef0123456789abcdef";
    myinfo.RemarkSeq = 5;
    myinfo.UserName = "player1";
    myinfo.Token = "tok";
    myinfo.Gold = 1000;
    myinfo.GameExe = "ddz.exe";
    myinfo.CurloadDown = 2;
    myinfo.strMacList = "00-11-22-33-44-55";
    myinfo.LoadDownList.resize(3);
    HallState = 2;
    frmRegist.Tag.assign(1, '1');
    bRegistConnected = true;
    ReclaimGoods.resize(4);
    FormTable.resize(2);
    FormIndexPiFu = 1;
    FormTable[1].ComboBoxs.push_back(std::make_shared<UI_clsComboBox>());
    // The combo box read back at index 1 belongs to the form at FormIndexPiFu; the reset must
    // empty its tag.
    FormTable[1].ComboBoxs[1]->Tag = "123456";

    ResetUserInfo();

    EXPECT_EQ(myinfo.MachineId, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(myinfo.RemarkSeq, 5);
    EXPECT_EQ(myinfo.UserName, "");
    EXPECT_EQ(myinfo.Token, "");
    EXPECT_EQ(myinfo.Gold, 0);
    EXPECT_EQ(myinfo.GameExe, "");
    EXPECT_EQ(myinfo.CurloadDown, 0);
    EXPECT_EQ(myinfo.strMacList, "");
    EXPECT_EQ(myinfo.LoadDownList.size(), 1u);
    EXPECT_EQ(HallState, 2);
    // The reset also empties the registration window's tag and drops its connected flag.
    EXPECT_EQ(frmRegist.Tag, "");
    EXPECT_FALSE(bRegistConnected);
    EXPECT_EQ(ReclaimGoods.size(), 1u);
    EXPECT_EQ(FormTable[1].ComboBoxs[1]->Tag, "");
}

}  // namespace
