// Label captions from outside (server texts, data files): the markup scan,
// line cutting, finishing pass and drawing over arbitrary captions. No input
// may crash, hang or let an exception out of the label, and the layout must
// keep its invariants.
//
// Input: byte 0 chooses the width (0..255, where 0 and 1 take the first run's
// width), byte 1 bit 0 the centred style and bits 1..3 the row space; the rest
// is the caption in code page 936, as it arrives from the server.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzToolkit.h"
#include "engine/RAzozodOz.h"
#include "platform/CodePage.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modResTables.h"
#include "ui/richtext/UI_clsLabel.h"

namespace {

// Fixed-metric glyphs for the sizes the engine registers; other sizes have no font.
class SmallFonts : public engine::FakeGlyphBackend {
public:
    int32_t Measure(std::string_view key, std::string_view text, int32_t style, int32_t rim, int32_t pointFont,
                    int32_t& width, int32_t& height) override {
        if (!Registered(key)) return -1;
        return FakeGlyphBackend::Measure(key, text, style, rim, pointFont, width, height);
    }
    engine::FiBitmap Render(std::string_view key, std::string_view text, uint32_t colour, int32_t style, int32_t rim,
                            int32_t pointFont, uint32_t rimColour) override {
        if (!Registered(key)) return {};
        return FakeGlyphBackend::Render(key, text, colour, style, rim, pointFont, rimColour);
    }

private:
    static bool Registered(std::string_view key) {
        size_t i = key.size();
        while (i > 0 && key[i - 1] >= '0' && key[i - 1] <= '9') --i;
        if (i == key.size() || key.size() - i > 2) return false;
        const int size = std::stoi(std::string(key.substr(i)));
        return size >= 9 && size <= 24;
    }
};

TexturePtr Solid(int w, int h) {
    TexturePtr t = D3DXCreateTexture(UIDevice, w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    std::fill(t->MutablePixels().begin(), t->MutablePixels().end(), 0xFF336699u);
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartOffscreenToolkit(32);
    engine::InstallGlyphBackend(std::make_shared<SmallFonts>());
    LoadResFromTexture({nullptr, Solid(6, 4), Solid(3, 9), Solid(1, 1)}, {0, 6, 3, 1}, {0, 4, 9, 1});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::string caption =
        platform::GbkToUtf8(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));

    UI_clsLabel label;
    label.Create();
    label.Style((data[1] & 1) ? 8 : 0);
    label.RowSpace = (data[1] >> 1) & 7;
    label.Width(data[0]);
    label.caption(caption);

    const auto& runs = label.Runs();
    if (runs.empty()) std::abort();
    for (const LabelRun& r : runs)
        if (r.LineIndex < 0 || r.LineIndex > label.iLineNum()) std::abort();
    if (label.ImageSpots().size() % 3 != 1) std::abort();
    label.Render();
    label.MouseIn(1, 1, true, false, false);
    // A second caption over the first releases and rebuilds everything.
    label.caption(caption + "<n>x");
    label.Delete();
    if (label.Runs().size() != 1) std::abort();
    return 0;
}
