// Banner notices from the hall server: the group prefix ("g" Chr(0) "text")
// and the texts, queued and scrolled through the ring and the group slots.
// No input may crash, hang or raise, and the slot counters stay in range.
//
// Input: byte 0 bit 0 sets IsLoop, bits 1..2 choose the scroll speed; the rest
// is a list of notices in code page 936 separated by "\n", each followed by a
// few frames 10 ms apart.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/Text.h"
#include "FuzzToolkit.h"
#include "engine/RAzozodOz.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "ui/controls/UI_clsLouver.h"
#include "ui/core/UI_clsInit.h"

namespace {

std::shared_ptr<platform::FakeClock> g_clock;

// The notice as the hall hands it over: decoded, with its Chr(0) separators kept.
std::string Decode(const std::string& gbk) {
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t nul = gbk.find('\0', start);
        out += platform::GbkToUtf8(gbk.substr(start, nul == std::string::npos ? std::string::npos : nul - start));
        if (nul == std::string::npos) return out;
        out += '\0';
        start = nul + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartOffscreenToolkit(32);
    engine::InstallGlyphBackend(std::make_shared<engine::FakeGlyphBackend>());
    g_clock = std::make_shared<platform::FakeClock>(1000);
    platform::Clock::Install(g_clock);
    objUIInit.BeginRender();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    UI_clsLouver banner;
    banner.Create(0, 0, 32, 20, true);
    banner.Srcoll(1 + 16 * ((data[0] >> 1) & 3));
    banner.IsLoop = data[0] & 1;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    for (const std::string& notice : text::Split(rest, "\n")) {
        banner.OpenLouver(Decode(notice));
        for (int frame = 0; frame < 3; ++frame) {
            banner.Render(false);
            g_clock->Advance(10);
        }
        if (banner.RingWrite() < 0 || banner.RingWrite() > UI_clsLouver::kSlots || banner.RingRead() < 1 ||
            banner.RingRead() > UI_clsLouver::kSlots || banner.GroupCount() < 0)
            std::abort();
    }
    return 0;
}
