// The services of the login, session and rooms layers that the hall's
// windows call. Those layers lie above this one, so they fill this table when
// they start; a hook nobody filled does nothing and answers 0, false or "".
// Tests fill it with recording fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// A callable slot that does nothing (returns R{}) while empty.
template <typename Sig>
class Hook;

template <typename R, typename... A>
class Hook<R(A...)> {
public:
    Hook() = default;
    template <typename F>
    Hook& operator=(F&& f) {
        fn_ = std::forward<F>(f);
        return *this;
    }
    R operator()(A... args) const {
        if (!fn_) return R();
        return fn_(std::forward<A>(args)...);
    }
    explicit operator bool() const { return static_cast<bool>(fn_); }

private:
    std::function<R(A...)> fn_;
};

// One recipe of synthesize.xml: its id and its materials from 1 (element 0 unused).
struct SynthesizeRecipe {
    struct Material {
        int64_t GoodsId = 0;  // "r" followed by the material number; a 4-byte id
        int64_t Count = 0;    // "n" followed by the material number
    };
    int64_t id = 0;   // a 4-byte id of the synthesis request
    int32_t fid = 0;  // kept, not used by the hall
    int16_t fnu = 0;  // kept, not used by the hall
    int16_t nu = 0;
    std::vector<Material> Materials{Material{}};
};

struct HallServices {
    // ---- button and picture handlers of the pages and pop-ups (index from 1) ----
    Hook<void(int16_t)> Room_ButtonClick;           // hall window
    Hook<void(int16_t)> RoomShop_ButtonClick;       // shop
    Hook<void(int16_t)> RoomReclaim_ButtonClick;    // reclaim
    Hook<void(int16_t)> RoomCheck_ButtonClick;      // lottery
    Hook<void(int16_t)> RoomProp_ButtonClick;       // warehouse
    Hook<void(int16_t)> RoomMsg_ButtonClick;        // hall message box
    Hook<void(int16_t)> loadDownQuery_ButtonClick;  // download question (3 declines)
    Hook<void(int16_t)> LoadDownShow_ButtonClick;   // download progress box (1 cancels)
    Hook<void(int16_t)> Room_PictureMouseClick;     // a game icon of the hall window
    Hook<void(int16_t)> Room_PictureMouseMove;

    // ---- the game start ----
    // Server room id, address and port; true looks the room up in roominfo
    // (gold threshold included), false starts from myinfo's current game.
    Hook<void(const std::vector<std::string>&, bool)> GetGameIp;
    // Makes room r of roominfo (from 1) myinfo's current game, as a game-icon
    // click does.
    Hook<void(int16_t)> SelectCurrentGame;
    // Tells the running game clients of that executable to exit.
    Hook<void(const std::string&, int16_t, const std::string&)> TellGameExit;

    // ---- goods and recipes ----
    Hook<void(int64_t)> SendGoodsListRequest;       // the warehouse list of a user id
    Hook<void()> ShowRoomCheck;                     // opens the lottery page
    Hook<int64_t(int64_t)> getMyNum;                // count held of a goods id
    Hook<void(int64_t, int16_t)> SendSynthesize;    // recipe id, count
    Hook<std::vector<SynthesizeRecipe>()> SynthesizeRecipes;  // the loaded table, from 1

    // ---- the user record ----
    Hook<std::string()> SessionToken;
    Hook<std::string()> CurrentGameExe;  // executable name of the game started from the hall

    // ---- leaving the hall ----
    Hook<void()> SaveUserSkin;
    Hook<void()> GetUserinfo;
    Hook<void()> ResetUserInfo;
    Hook<void(const std::string&)> ExitRoom;  // session token
};

// The one table; emptied by the program-state reset between tests.
extern HallServices HallHooks;
