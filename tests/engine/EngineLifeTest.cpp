// Engine start and end, clock, frames, recorded scene calls, particles and sound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/RAzozodOz.h"
#include "platform/Clock.h"
#include "support/EngineSupport.h"
#include "support/TempDir.h"

namespace {

// Turns each engine::CallLog() entry into its text form, so a whole run of calls can be compared
// with one EXPECT_EQ.
std::vector<std::string> CallTexts() {
    std::vector<std::string> out;
    for (const auto& c : engine::CallLog()) out.push_back(c.Text());
    return out;
}

TEST(EngineLife, DeviceOnTheMainWindowUntilTheEngineEnds) {
    testing_support::HiddenWindow window(800, 600);  // the back buffer keeps the size asked
    ASSERT_NE(window.Handle(), 0);
    // Clearing the log here makes the rejected call on the next line the first entry, which the
    // check on CallTexts()[0] below relies on.
    engine::ClearCallLog();

    // Handle + 1 names no window, so the start is refused, and the device width still reads 0
    // afterwards.
    EXPECT_EQ(JE_BeginInitializeEx(window.Handle() + 1, -1, 1024, 728, "log/"), nullptr);  // no such window
    EXPECT_EQ(JE_DeviceWidth(), 0);

    DevicePtr device = JE_BeginInitializeEx(window.Handle(), -1, 1024, 728, "log/");
    ASSERT_NE(device, nullptr);
    // A second start on the same window hands back the device it already made, not a new one.
    EXPECT_EQ(JE_BeginInitializeEx(window.Handle(), -1, 1024, 728, "log/"), device);
    EXPECT_EQ(JE_AddDeviceRef(), 1);
    EXPECT_EQ(JE_EndInitialize(), 1);
    EXPECT_EQ(JE_DeviceWidth(), 1024);
    EXPECT_EQ(JE_DeviceHeight(), 728);
    EXPECT_EQ(device->Width(), 1024);
    EXPECT_EQ(device->Height(), 728);

    // Each successful JE_EndRender adds exactly one to the presented-frame count.
    const int64_t frames = engine::FramesPresented();
    EXPECT_EQ(JE_EndRender(), 1);
    EXPECT_EQ(engine::FramesPresented(), frames + 1);

    // The test drops its own reference before ending the engine; after that engine::Device() is
    // expected to be null.
    device.reset();
    EXPECT_EQ(JE_EndEngine(), 1);
    EXPECT_EQ(engine::Device(), nullptr);
    // Once the engine has ended, rendering returns 0 and the device size reads 0.
    EXPECT_EQ(JE_EndRender(), 0);
    EXPECT_EQ(JE_DeviceWidth(), 0);
    // Arguments are logged joined by commas with no spaces, and strings appear unquoted. The last
    // entry is the JE_DeviceWidth query above, so queries are logged as well.
    EXPECT_EQ(CallTexts()[0], "JE_BeginInitializeEx(" + std::to_string(window.Handle() + 1) + ",-1,1024,728,log/)");
    EXPECT_EQ(CallTexts().back(), "JE_DeviceWidth()");
}

TEST(EngineLife, EngineTimeReadsTheInjectedClock) {
    // The fake clock starts at 5000 and ScopedClock installs it for this scope only; engine time
    // follows Advance exactly: 5000 + 25 = 5025.
    auto clock = std::make_shared<platform::FakeClock>(5000);
    platform::ScopedClock scoped(clock);
    EXPECT_EQ(JE_GetEngineTime(), 5000.0);
    clock->Advance(25);
    EXPECT_EQ(JE_GetEngineTime(), 5025.0);
}

TEST(EngineLife, SceneAndParticleCallsAreRecordedWithTheirArguments) {
    testing_support::TempDir dir;
    // Only dating.map exists, so JE_changeMap returns 1 for it and 0 for none.map; both calls are
    // still logged.
    std::ofstream(dir / "dating.map") << "map";
    engine::ClearCallLog();
    EXPECT_EQ(JE_changeMap((dir / "dating.map").string(), 128, 96), 1);
    EXPECT_EQ(JE_changeMap((dir / "none.map").string(), 128, 96), 0);
    JE_SetCameraTrack(8323156, 3);
    // Floats are logged in their shortest form: 867.0f becomes "867" and 54.5f stays "54.5".
    JE_MinMapInit(867.0f, 54.5f, 124);
    JE_SetCursorTag("组队", 5, -1);
    JE_SetClickerTag("", 1, -1);
    // Two effects made with the same argument get distinct positive handles.
    const int32_t a = JE_AddScreenParticleEffect(12);
    const int32_t b = JE_AddScreenParticleEffect(12);
    EXPECT_GT(a, 0);
    EXPECT_NE(a, b);
    JE_SetScreenParticleEffectPos(a, 10, -20);
    JE_RenderScreenParticleEffect(a, 42, 52);
    JE_DeleteScreenParticleEffect(a);
    // Deleting a leaves only b alive; JE_EndEngine then removes the rest.
    EXPECT_EQ(engine::LiveParticleEffects(), 1);
    JE_EndEngine();
    EXPECT_EQ(engine::LiveParticleEffects(), 0);

    const auto calls = CallTexts();
    const std::vector<std::string> expected = {
        "JE_changeMap(" + (dir / "dating.map").string() + ",128,96)",
        "JE_changeMap(" + (dir / "none.map").string() + ",128,96)",
        "JE_SetCameraTrack(8323156,3)",
        "JE_MinMapInit(867,54.5,124)",
        "JE_SetCursorTag(组队,5,-1)",
        "JE_SetClickerTag(,1,-1)",  // an empty name keeps its place
        "JE_AddScreenParticleEffect(12)",
        "JE_AddScreenParticleEffect(12)",
        "JE_SetScreenParticleEffectPos(" + std::to_string(a) + ",10,-20)",
        "JE_RenderScreenParticleEffect(" + std::to_string(a) + ",42,52)",
        "JE_DeleteScreenParticleEffect(" + std::to_string(a) + ")",
        "JE_EndEngine()",
    };
    EXPECT_EQ(calls, expected);
}

TEST(EngineLife, CallLogKeepsOnlyTheNewestCalls) {
    engine::ClearCallLog();
    // 5000 calls go into a log capped at 4096, and the oldest are dropped: the first kept is 5000
    // - 4096 = 904.
    for (int i = 0; i < 5000; ++i) JE_SetNpcTag(i, 0);
    ASSERT_EQ(engine::CallLog().size(), 4096u);
    EXPECT_EQ(engine::CallLog().front().Text(), "JE_SetNpcTag(904,0)");
    EXPECT_EQ(engine::CallLog().back().Text(), "JE_SetNpcTag(4999,0)");
}

// A short silent WAV file.
void WriteWav(const std::filesystem::path& file) {
    // 800 samples of 2 bytes give 1600 data bytes.
    const uint32_t samples = 800, dataBytes = samples * 2;
    std::ofstream out(file, std::ios::binary);
    // Each helper writes the value's bytes as they lie in memory.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // The RIFF size counts everything after this field: 4 bytes for "WAVE", 24 for the fmt chunk
    // and 8 for the data header, so 36 + 1600 = 1636.
    u32(36 + dataBytes);
    out << "WAVEfmt ";
    // The fmt chunk describes mono 16-bit PCM at 8000 samples per second: 16000 bytes per second
    // and 2 bytes per block.
    u32(16), u16(1), u16(1), u32(8000), u32(16000), u16(2), u16(16);
    out << "data";
    u32(dataBytes);
    out << std::string(dataBytes, '\0');
}

// Runs once per audio driver name. SetUp records whether SDL_AUDIODRIVER was set and to what, so
// that TearDown can restore it or unset it.
class SoundTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const char* old = std::getenv("SDL_AUDIODRIVER");
        if (old) oldDriver_ = old;
        hadDriver_ = old != nullptr;
        // The test body expects audio only when this value is "dummy".
        setenv("SDL_AUDIODRIVER", GetParam(), 1);
        WriteWav(dir_ / "click.wav");
    }
    void TearDown() override {
        // Every case ends the engine before the variable is put back.
        JE_EndEngine();
        if (hadDriver_)
            setenv("SDL_AUDIODRIVER", oldDriver_.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }

    testing_support::TempDir dir_;
    std::string oldDriver_;
    bool hadDriver_ = false;
};

TEST_P(SoundTest, MusicHandlesAndSoundsWorkWithOrWithoutAudio) {
    const bool audio = engine::AudioAvailable();
    EXPECT_EQ(audio, std::string(GetParam()) == "dummy");

    EXPECT_EQ(JE_SetVolume(1, 0.3f), 1);
    // A missing music file still gets a positive handle and becomes the current music.
    const int32_t first = JE_PlayBGMSound((dir_ / "missing.ogg").string());
    EXPECT_GT(first, 0);
    EXPECT_EQ(engine::CurrentMusic(), first);
    const int32_t second = JE_PlayBGMSound((dir_ / "click.wav").string());
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
    // Starting the second track replaced the first. Closing the current handle returns 1 and
    // resets the current music to 0.
    EXPECT_EQ(JE_CloseUserSound(first), 0);  // already replaced
    EXPECT_EQ(JE_CloseUserSound(second), 1);
    EXPECT_EQ(engine::CurrentMusic(), 0);

    EXPECT_EQ(JE_PlayUISound((dir_ / "click.wav").string()), 1);
    EXPECT_EQ(JE_Card_PlayGameSound(0, (dir_ / "click.wav").string(), 0), 1);
    // A missing sound fails quietly when there is audio; without audio nothing is tried.
    EXPECT_EQ(JE_PlayUISound((dir_ / "none.wav").string()), audio ? 0 : 1);
}

// "dummy" is a real SDL driver; "no-such-driver" names none, so the engine runs without audio.
INSTANTIATE_TEST_SUITE_P(Drivers, SoundTest, ::testing::Values("dummy", "no-such-driver"));

}  // namespace
