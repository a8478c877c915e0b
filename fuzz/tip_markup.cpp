// Tooltip texts from outside (goods texts from data files and the server):
// the tip markup scan, line cutting, sizing, text keys, the composed tip
// texture and drawing over arbitrary texts. No input may crash, hang or let
// anything but the runtime's own errors out of the panel, and the layout must
// keep its invariants.
//
// Input: byte 0 is the wrap width (0..255); byte 1 bit 0 gives the panel a
// background picture, bit 1 lays the text out as a tip texture instead of text
// keys, bits 2..4 the row space; the rest is the text in code page 936, as it
// arrives from the server.
#include <FreeImage.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzToolkit.h"
#include "base/RuntimeError.h"
#include "platform/CodePage.h"
#include "ui/richtext/TipImageTable.h"
#include "ui/richtext/UI_clsToolTip.h"

namespace {

FIBITMAP* Background() {
    static FIBITMAP* bitmap = [] {
        FIBITMAP* b = FreeImage_Allocate(12, 12, 32);
        if (!b) std::abort();
        return b;
    }();
    return bitmap;
}

// Runs a member; the runtime's errors (a text too long, a number too large,
// a text holding the key separator) are the caller's by design.
template <typename Fn>
void Call(Fn&& fn) {
    try {
        fn();
    } catch (const RuntimeError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartOffscreenToolkit(32);
    engine::InstallGlyphBackend(std::make_shared<SmallFonts>());
    // The box quads are drawn outside a render pass.
    UIDevice->SetVertexShader(D3DFVF_TLVERTEX);
    // Still, animated, and animations without a frame grid.
    AddTipImage(SolidTexture(8, 4), 1, 2, 8, 4, 0, 4, 0, 0);
    AddTipImage(SolidTexture(16, 8), 3, 4, 16, 8, 4, 4, 6, 0);
    AddTipImage(SolidTexture(4, 4), 5, 0, 4, 4, 0, 4, 2, 0);
    AddTipImage(SolidTexture(4, 4), 6, 0, 4, 4, 9, 4, 2, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::string text = platform::GbkToUtf8(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));

    UI_clsToolTip tip;
    tip.Create(nullptr, 0, 0, (data[1] & 1) ? Background() : nullptr);
    tip.RowSpace = (data[1] >> 2) & 7;
    Call([&] { tip.Width(data[0]); });
    Call([&] {
        if (data[1] & 2) {
            std::string in = text;
            int32_t w = 0, h = 0;
            std::vector<int32_t> spots;
            tip.Text2Texture(in, w, h, spots);
            if (in.find_first_of("\r\n") != std::string::npos) std::abort();
        } else {
            tip.text(text);
        }
    });

    if (tip.Runs().empty()) std::abort();
    const std::vector<int32_t> spots = tip.PictureSpots();
    if (spots.size() % 3 != 1) std::abort();
    for (size_t k = 1; k < spots.size(); k += 3)
        if (spots[k] < 1 || static_cast<size_t>(spots[k]) >= TipImageTable.size()) std::abort();
    Call([&] { tip.Render(); });
    Call([&] { tip.MouseIn(2, 2, true, false, false); });
    Call([&] { tip.Left(3); });
    Call([&] { tip.Render(); });
    // A second text and a shown texture over the first.
    Call([&] { tip.text(text + "<n>x"); });
    Call([&] { tip.ShowTipTexture(nullptr, 20, 10, spots); });
    Call([&] { tip.Render(); });
    tip.Delete();
    return 0;
}
