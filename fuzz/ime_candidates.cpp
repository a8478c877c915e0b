// The input-method window's readers over arbitrary buffers: the candidate
// list as the system lays it out and the composition and result strings.
// Nothing may read outside the buffer.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/RAzozodOz.h"
#include "platform/InputMethod.h"
#include "ui/core/UI_clsInit.h"
#include "ui/textbox/UI_clsIME.h"

namespace {
std::shared_ptr<platform::FakeInputMethod> g_ime;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    UIDevice = Direct3DDevice8::CreateOffscreen(16, 16);
    if (!UIDevice) std::abort();
    engine::InstallGlyphBackend(std::make_shared<engine::FakeGlyphBackend>());
    g_ime = std::make_shared<platform::FakeInputMethod>();
    platform::InputMethod::Install(g_ime);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_ime->Candidates.assign(data, data + size);
    g_ime->Composition.assign(reinterpret_cast<const char*>(data), size);
    g_ime->Result = g_ime->Composition;
    UI_clsIME bar;
    bar.Create(0, 0, 210, 220);
    bar.GetCandidateString(1);
    if (bar.CandidateList().empty() || bar.CandidateList().size() > 255) std::abort();
    bar.OnWM_IME_NOTIFY(1, 5);
    bar.OnWM_IME_COMPOSITION(1, 8 | 2048);
    bar.Delete();
    return 0;
}
