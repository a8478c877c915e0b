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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartOffscreenToolkit(32);
    engine::InstallGlyphBackend(std::make_shared<SmallFonts>());
    LoadResFromTexture({nullptr, SolidTexture(6, 4), SolidTexture(3, 9), SolidTexture(1, 1)}, {0, 6, 3, 1},
                       {0, 4, 9, 1});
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
