// The lottery page: the server's lottery state and prize pool, the draw and
// take-prize exchange, and the draw animation the 100-ms duty steps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A draw.ini prize value: the name and the picture number, joined by "|".
struct DrawGoods {
    std::string name;
    int32_t picture = 0;  // picture number; 0 when it is not a positive number
};
// The value split at "|"; nothing unless it has exactly two parts.
std::optional<DrawGoods> ParseDrawGoods(std::string_view value);

// Reply handlers (game type 19, big command 10).
void GetRoomPrizePool(std::vector<std::string>& fields);  // 8
void CheckMsg(std::vector<std::string>& fields);          // 9
void StartCheckPrize(std::vector<std::string>& fields);   // 11
void GetCheckPrize(std::vector<std::string>& fields);     // 12

void SendStartPrize(int64_t userId);
void SendTakePrize(int64_t userId);

// Builds and shows the page from myinfo and draw.ini; stops a running
// animation without asking for its prize.
void ShowRoomCheck();
// Starts the animation of a granted draw towards the slot holding the prize.
void RoomCheckStartTakePrize(int64_t prizeId);
// 1 closes (taking a pending prize), 2 asks for a draw.
void RoomCheck_ButtonClick(int16_t index);

// The animation state, for the duty and for tests.
struct DrawAnimation {
    bool bPrizePending = false;
    int16_t iDrawStartSlot = 0;
    int16_t iDrawCurSlot = 0;
    int16_t iDrawTargetSlot = 0;
    int64_t lngDrawStartTime = 0;
    int64_t lngDrawStepTime = 0;
    int16_t iDrawSteps = -1;
    int64_t lngDrawInterval = 0;
    int16_t iDrawFlight = 0;
};
extern DrawAnimation CheckPrizeState;

// Slots from the current one to the target at the end of the spin: at least
// one full lap, ending on the target.
int16_t DrawRunLength(int16_t current, int16_t target);

// Fills the hall windows' hook for the lottery window's buttons.
void InstallRoomCheckHooks();
