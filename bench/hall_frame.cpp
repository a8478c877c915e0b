// Whole hall frames of the shipped data set on the software renderer, beside
// the plain copy of one 1024 × 728 ARGB frame: the hall after login with the
// first category's rooms, the shop and the warehouse shown; then every hall
// window and every control shown at once. Beside them, the cost of one server
// pop-up of 8 KB text shown in the hall's message box.
//
// The hall is started as the program starts it (engine, toolkit, skin, layout,
// the hall's windows and every pop-up) in a temporary program folder that
// links the source tree's data/ and the installed free fonts.
#include "FrameCopy.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>

#include "app/Mod_EngineOperLoop.h"
#include "app/Mod_GameHall.h"
#include "app/Mod_GameStart.h"
#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/mod_RAzozodOz.h"
#include "engine/RAzozodOz.h"
#include "hall/login/Mod_RoomMsg.h"
#include "hall/login/Mod_RoomSession.h"
#include "hall/rooms/Mod_RoomList.h"
#include "hall/windows/Mod_CreateForm.h"
#include "hall/windows/Mod_Form.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"

namespace {

namespace fs = std::filesystem;

double gCopyNs = 0;  // the plain copy, measured once

// The program folder: data/ of the source tree entry by entry, ini/ beside it,
// and the two font files.
fs::path ProgramFolder() {
    char path[] = "/tmp/bench-hall-XXXXXX";
    if (!mkdtemp(path)) std::abort();
    const fs::path folder = path, source = fs::path(HALL_SOURCE_DIR) / "data";
    fs::create_directories(folder / "data/fonts");
    for (const fs::directory_entry& e : fs::directory_iterator(source)) {
        const fs::path name = e.path().filename();
        fs::create_directory_symlink(e.path(), name == "ini" ? folder / "ini" : folder / "data" / name);
    }
    fs::create_symlink("/usr/share/fonts/truetype/arphic/uming.ttc", folder / "data/fonts/simsun.ttc");
    fs::create_symlink("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", folder / "data/fonts/simhei.ttf");
    fs::create_directories(folder / "user");
    fs::create_directories(folder / "log");
    return folder;
}

// Builds the hall once, as after a login; false when something failed.
bool Hall() {
    static const bool built = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
        platform::MessageBox::Install(std::make_shared<platform::FakeMessageBox>());
        const fs::path folder = ProgramFolder();
        strAppPath = folder.string();
        strDataDir = folder.string() + "/data/";
        strIniDir = folder.string() + "/ini/";
        strUserDir = folder.string() + "/user/";
        strLogDir = folder.string() + "/log";
        bTrapError = true;
        engine::SetPictureRoot(strDataDir + "pic");
        if (!StartEngine() || !InitD3D() || !InitHall() || !CreateHallForms()) return false;
        for (void (*build)() : {Create_RoomReclaim, Create_LoadDownShow, Create_loadDownQuery, Create_LastGameQuery,
                                create_chongzhi, create_duihuan})
            build();
        ShowRoom();
        Room_ButtonClick(1);  // the first category's rooms, as after every login
        lngMouseX = 1010;     // the pointer rests on the hall, over no control
        lngMouseY = 712;
        return true;
    }();
    return built;
}

// A timed frame is drawn unless `atRest`: the engine leaves out the drawing of
// a frame that repeats the one on the screen.
bool gAtRest = false;
void Frame() {
    if (!gAtRest) engine::InvalidateFrame();
    UIRender();
    JE_EndRender();
}

template <typename T>
void ShowAll(ControlArray<T>& controls) {
    for (size_t i = 1; i < controls.size(); ++i) {
        if constexpr (std::is_same_v<T, UI_clsAnimation>)
            controls[i]->Visible(true);
        else
            controls[i]->Visible = true;
    }
}

// Times frames of the hall as it stands; the first frames build the textures.
void RunFrames(benchmark::State& state) {
    for (int k = 0; k < 3; ++k) Frame();
    if (gCopyNs == 0) gCopyNs = bench_ref::MeasureFrameCopyNs();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) Frame();
    const double perFrameNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / double(state.iterations());
    state.counters["frame_ms"] = perFrameNs / 1e6;
    state.counters["copy_ms"] = gCopyNs / 1e6;
    state.counters["x_copy"] = perFrameNs / gCopyNs;
    state.counters["budget_share"] = perFrameNs / 25e6;  // of the 25 ms frame budget
}

// The hall with its frame strips, the shop and the warehouse; nothing else.
void ShowHallShopAndWarehouse() {
    for (int16_t w = 1; w <= FormCount; ++w) FormTable[static_cast<size_t>(w)].Form->Visible(false);
    for (int16_t w : {FormIndexHall, FormIndexShop, FormIndexWarehouse, FormIndexBianKuangLeft, FormIndexBianKuangTop,
                      FormIndexBianKuangRight, FormIndexBianKuangBottom})
        FormTable[static_cast<size_t>(w)].Form->Visible(true);
}

void BM_PlainFrameCopy(benchmark::State& state) { bench_ref::PlainFrameCopy(state); }
BENCHMARK(BM_PlainFrameCopy)->Unit(benchmark::kMillisecond);

void BM_HallWithShopAndWarehouse(benchmark::State& state) {
    if (!Hall()) return state.SkipWithError("the hall could not be built");
    ShowHallShopAndWarehouse();
    RunFrames(state);
}
BENCHMARK(BM_HallWithShopAndWarehouse)->Unit(benchmark::kMillisecond);

// The same hall at rest: its frames repeat, so they are neither drawn nor presented.
void BM_HallWithShopAndWarehouseAtRest(benchmark::State& state) {
    if (!Hall()) return state.SkipWithError("the hall could not be built");
    ShowHallShopAndWarehouse();
    gAtRest = true;
    RunFrames(state);
    gAtRest = false;
}
BENCHMARK(BM_HallWithShopAndWarehouseAtRest)->Unit(benchmark::kMillisecond);

void BM_EveryWindowAndControlShown(benchmark::State& state) {
    if (!Hall()) return state.SkipWithError("the hall could not be built");
    for (int16_t w = 1; w <= FormCount; ++w) {
        FormInfo& f = FormTable[static_cast<size_t>(w)];
        f.Form->Visible(true);
        ShowAll(f.Buttons);
        ShowAll(f.Labels);
        ShowAll(f.ListBoxs);
        ShowAll(f.Pictures);
        ShowAll(f.ProgressBars);
        ShowAll(f.TextBoxs);
        ShowAll(f.ComboBoxs);
        ShowAll(f.CmdFormats);
        ShowAll(f.Louvers);
        ShowAll(f.Animations);
    }
    RunFrames(state);
}
BENCHMARK(BM_EveryWindowAndControlShown)->Unit(benchmark::kMillisecond);

// A server pop-up of 8 KB (on the wire) of mixed text, far more than the box
// holds; two texts taken in turn, so that every pop-up shows a new text.
void BM_MessageBoxPopUp8KB(benchmark::State& state) {
    if (!Hall()) return state.SkipWithError("the hall could not be built");
    std::string texts[2];
    for (int k = 0; k < 2; ++k) {
        texts[k] = k ? "第二条：" : "第一条：";
        while (platform::GbkByteLength(texts[k]) < 8192) texts[k] += "系统公告 Notice 2026，欢迎来到游戏大厅！";
    }
    size_t i = 0;
    for (auto _ : state) ShowRoomMsg(texts[i++ % 2]);
}
BENCHMARK(BM_MessageBoxPopUp8KB)->Unit(benchmark::kMillisecond);

}  // namespace
