// Rhythm-game configuration files of arbitrary content: building the game,
// starting runs of music 1 with random and with given directions, moving and
// judging them over frames, and the rainbow row. No input may crash, hang or
// let anything but a run-time error of the set-up out, and the arrows of a
// shown run must match its arrow count.
//
// Input: byte 0 chooses the given directions' count (0..15), the next bytes
// those directions (each -2..13, so some are out of range), byte after them the
// key pressed each frame; the rest is the file's "[1]" section and more.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/RuntimeError.h"
#include "platform/Clock.h"
#include "ui/controls/UI_clsMiniGame.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modResTables.h"
#include "FuzzToolkit.h"

namespace {

std::string g_file;
std::shared_ptr<platform::FakeClock> g_clock = std::make_shared<platform::FakeClock>(1000);

void RemoveFile() { unlink(g_file.c_str()); }

bool RunsMatch(const UI_clsMiniGame& game) {
    return !game.Visible || game.RainbowMode || game.Arrows.size() == static_cast<size_t>(game.LastIndex) + 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartOffscreenToolkit(32);
    platform::Clock::Install(g_clock);
    // Pictures 1..70, small, with a wide panel and goal.
    std::vector<TexturePtr> textures(71);
    std::vector<int32_t> widths(71, 6), heights(71, 6);
    for (int n = 1; n <= 70; ++n) textures[n] = SolidTexture(6, 6);
    widths[2] = 200;
    widths[3] = 30;
    LoadResFromTexture(textures, widths, heights);
    char path[] = "/tmp/fuzz-minigame-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) std::abort();
    close(fd);
    g_file = path;
    std::atexit(RemoveFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t count = data[0] & 15;
    if (size < 2 + count) return 0;
    std::vector<int16_t> arrowhead(count + 1, 0);
    for (size_t i = 0; i < count; ++i) arrowhead[i + 1] = static_cast<int16_t>(data[1 + i] % 16 - 2);
    const int16_t key = static_cast<int16_t>(36 + data[1 + count] % 6);
    {
        std::ofstream file(g_file, std::ios::binary | std::ios::trunc);
        file << "[RES]\nPANEL=2\nGOAL=3\nUP=4\nLEFT=5\nDOWN=6\nRIGHT=7\n[1]\n";
        file.write(reinterpret_cast<const char*>(data + 2 + count), static_cast<std::streamsize>(size - 2 - count));
    }

    UI_clsMiniGame game;
    try {
        game.Create(g_file, 10, 10);
    } catch (const RuntimeError&) {
        return 0;
    }
    auto frames = [&] {
        for (int i = 0; i < 20; ++i) {
            g_clock->Advance(37);
            game.Render(i % 2 == 0);
            game.CheckKey(key);
            if (!RunsMatch(game)) std::abort();
        }
    };
    try {
        game.Play(1);
        frames();
    } catch (const RuntimeError&) {
    }
    try {
        game.PlayEx(1, arrowhead);
        frames();
    } catch (const RuntimeError&) {
    }
    try {
        game.CreateRainbow(10, 10);
        game.LoadRainbow(arrowhead);
        for (int i = 0; i < 10; ++i) {
            g_clock->Advance(40);
            game.Render(false);
            game.CheckRianBow();
        }
    } catch (const RuntimeError&) {
    }
    return 0;
}
