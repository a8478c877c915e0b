// The engine's start and end, settings, frame, clock and screen particles.
#include "engine/RAzozodOz.h"

#include <SDL.h>

#include <filesystem>
#include <set>

#include "engine/EngineInternal.h"
#include "platform/Clock.h"
#include "platform/WindowHandles.h"

using engine::detail::Record;

namespace {

// The single engine state. JE_EndEngine clears the device, refs, size, start flag and particles,
// but leaves frames and nextParticle; frames restarts only at the next JE_BeginInitializeEx, and
// nextParticle is never reset, so handles keep rising across restarts.
struct EngineState {
    DevicePtr device;
    int32_t deviceRefs = 0;
    // 16 bits suffice because JE_BeginInitializeEx accepts only sizes up to 32767.
    int16_t width = 0;
    int16_t height = 0;
    // Set by JE_EndInitialize, cleared at each start and end.
    bool startEnded = false;
    int64_t frames = 0;
    int32_t nextParticle = 0;
    // Handles of live screen effects, added and removed by the JE_ particle calls.
    std::set<int32_t> particles;
};

EngineState gEngine;

}  // namespace

// ---- start and end ------------------------------------------------------------

DevicePtr JE_BeginInitializeEx(int32_t hwnd, int32_t windowed, int32_t width, int32_t height,
                               std::string_view folder) {
    Record("JE_BeginInitializeEx", hwnd, windowed, width, height, folder);
    // A second start returns the existing device unchanged: the new window and size are ignored
    // and the reference count is not raised.
    if (gEngine.device) return gEngine.device;
    SDL_Window* window = platform::WindowFromHandle(hwnd);
    // This bound keeps the casts to int16_t below lossless.
    if (window == nullptr || width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
    try {
        gEngine.device = Direct3DDevice8::CreateWindowed(window, width, height);
    } catch (const std::exception&) {
        gEngine.device.reset();
    }
    if (!gEngine.device) return nullptr;
    // A frame that repeats the one on the screen is neither drawn nor presented.
    gEngine.device->SetSkipUnchangedFrames(true);
    // One reference for the device returned to the caller; JE_AddDeviceRef raises it.
    gEngine.deviceRefs = 1;
    gEngine.width = static_cast<int16_t>(width);
    gEngine.height = static_cast<int16_t>(height);
    gEngine.startEnded = false;
    gEngine.frames = 0;
    return gEngine.device;
}

int32_t JE_AddDeviceRef() {
    Record("JE_AddDeviceRef");
    // Without a device no reference is counted and 0 is returned.
    if (!gEngine.device) return 0;
    ++gEngine.deviceRefs;
    return 1;
}

int32_t JE_EndInitialize() {
    Record("JE_EndInitialize");
    // Set even when no device exists.
    gEngine.startEnded = true;
    return 1;
}

int32_t JE_EndEngine() {
    Record("JE_EndEngine");
    // After this, Device() is empty and JE_DeviceWidth and JE_DeviceHeight return 0.
    gEngine.device.reset();
    gEngine.deviceRefs = 0;
    gEngine.width = 0;
    gEngine.height = 0;
    gEngine.startEnded = false;
    gEngine.particles.clear();
    engine::detail::ResetFonts();
    engine::detail::CloseSound();
    return 1;
}

// ---- registrations and settings --------------------------------------------------

int32_t JE_AddSource2FilePath(std::string_view path, int32_t a, int32_t b, int32_t c, int32_t d) {
    Record("JE_AddSource2FilePath", path, a, b, c, d);
    // Recorded only; every such setting returns 1.
    return 1;
}

int32_t JE_SetNpcTag(int32_t a, int32_t b) {
    Record("JE_SetNpcTag", a, b);
    return 1;
}

int32_t JE_SetCursorTag(std::string_view name, int32_t a, int32_t b) {
    Record("JE_SetCursorTag", name, a, b);
    return 1;
}

int32_t JE_SetClickerTag(std::string_view name, int32_t a, int32_t b) {
    Record("JE_SetClickerTag", name, a, b);
    return 1;
}

int32_t JE_InitStarSource(int32_t n) {
    Record("JE_InitStarSource", n);
    return 1;
}

int32_t JE_SetCursorType(int32_t type) {
    Record("JE_SetCursorType", type);
    return 1;
}

int32_t JE_SetGameStart(int32_t flag) {
    Record("JE_SetGameStart", flag);
    return 1;
}

int32_t JE_SetCameraTrack(int32_t a, int32_t b) {
    Record("JE_SetCameraTrack", a, b);
    return 1;
}

int32_t JE_MinMapInit(float x, float y, int32_t size) {
    Record("JE_MinMapInit", x, y, size);
    return 1;
}

int32_t JE_changeMap(std::string_view path, int32_t a, int32_t b) {
    Record("JE_changeMap", path, a, b);
    // The error_code overload turns a failed check into 0 instead of an exception.
    std::error_code ec;
    return std::filesystem::is_regular_file(platform::NativePath(path), ec) ? 1 : 0;
}

// ---- frame and clock ----------------------------------------------------------------

int16_t JE_DeviceWidth() {
    Record("JE_DeviceWidth");
    // The stored size counts only while a device exists.
    return gEngine.device ? gEngine.width : 0;
}

int16_t JE_DeviceHeight() {
    Record("JE_DeviceHeight");
    return gEngine.device ? gEngine.height : 0;
}

// Not recorded, since it is a per-frame call.
double JE_GetEngineTime() { return static_cast<double>(platform::Clock::Now()); }

int32_t JE_EndRender() {
    // Every call with a device counts a frame, even when the device skips presenting an unchanged
    // one.
    if (!gEngine.device) return 0;
    gEngine.device->Present(nullptr, nullptr, 0, nullptr);
    ++gEngine.frames;
    return 1;
}

// ---- screen particles ----------------------------------------------------------------

int32_t JE_AddScreenParticleEffect(int32_t id) {
    Record("JE_AddScreenParticleEffect", id);
    // Handles stay in 1..INT32_MAX: after INT32_MAX the counter restarts, so the next handle is 1.
    if (gEngine.nextParticle == INT32_MAX) gEngine.nextParticle = 0;
    const int32_t handle = ++gEngine.nextParticle;
    gEngine.particles.insert(handle);
    return handle;
}

void JE_SetScreenParticleEffectPos(int32_t handle, int16_t x, int16_t y) {
    // Position and rendering are only recorded; any handle, known or not, is accepted.
    Record("JE_SetScreenParticleEffectPos", handle, x, y);
}

void JE_RenderScreenParticleEffect(int32_t handle, int16_t x, int16_t y) {
    Record("JE_RenderScreenParticleEffect", handle, x, y);
}

void JE_DeleteScreenParticleEffect(int32_t handle) {
    Record("JE_DeleteScreenParticleEffect", handle);
    // Erasing an unknown or already deleted handle changes nothing.
    gEngine.particles.erase(handle);
}

// ---- inspection -------------------------------------------------------------------------

namespace engine {

int64_t FramesPresented() { return gEngine.frames; }
void InvalidateFrame() {
    // Without a device nothing is invalidated.
    if (gEngine.device) gEngine.device->InvalidateFrame();
}
DevicePtr Device() { return gEngine.device; }
// The count of handles added and not yet deleted since the last JE_EndEngine.
int LiveParticleEffects() { return static_cast<int>(gEngine.particles.size()); }

}  // namespace engine
